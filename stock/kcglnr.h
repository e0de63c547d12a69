#pragma once

// "库存车辆修改": edits the current row of the stock list and carries the vehicle's data on to its
// receiving line, daily snapshots, vehicle record and sales contract; a changed purchase price is
// logged.

#include <QDialog>
#include <QHash>

class QPushButton;
class QWidget;

namespace tarvik {

class Tkcglnrf : public QDialog {
    Q_OBJECT
  public:
    explicit Tkcglnrf(QWidget* parent = nullptr);

    QString OriginalPrice;             // the purchase price as shown when the dialog opened
    QHash<QString, QWidget*> controls; // by field name
    QPushButton *save_btn, *close_btn;

    void save_btnClick();
    // The names of the decoration codes that occur in the option text, joined by ",".
    static QString OptionNames(const QString& options);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString value(const char* field) const;
    void pickDate(const char* field, bool stamp);
};

} // namespace tarvik
