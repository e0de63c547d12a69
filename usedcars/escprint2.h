#pragma once

// "二手车采购打印": the trade-in contract (置换合同) and the purchase inspection hand-over
// (验车交接书) of the acquisition list's current deal, filled from the templates in "excel" beside
// the program with the deal's and its dealer's values, saved on the desktop as the title and the
// seller's name in parentheses, and opened through the desktop.

#include <QWidget>

class QPushButton;

namespace tarvik {

class Tescprintf2 : public QWidget {
    Q_OBJECT
  public:
    explicit Tescprintf2(QWidget* parent = nullptr);
    QPushButton *ContractButton, *HandOverButton;
    void ContractClick();
    void HandOverClick();
};

// Fills the deal document: false when the template is missing (after its message) or the file could
// not be written; the written file's path in *written.
bool PrintDealDocument(bool handOver, QString* written = nullptr);

} // namespace tarvik
