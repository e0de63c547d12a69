#pragma once

// "供应商信息": the supplier of the order kind with its contact data (read-only texts of the
// configuration): for accessories the company, telephone and contact person; for care products also
// the bank and the account number.

#include <QDialog>

class QTabWidget;

namespace tarvik {

class Tjpdd_gysxx_f : public QDialog {
    Q_OBJECT
  public:
    Tjpdd_gysxx_f(const QString& kind, QWidget* parent = nullptr);
    QTabWidget* PageControl1;
};

} // namespace tarvik
