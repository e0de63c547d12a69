#pragma once

// "车辆信息修改": corrects the vehicle record that is current in the vehicle query, has the server
// carry it onto the vehicle's receiving line, stock row, contracts, archive and day snapshots, and
// logs a changed purchase price. Works on the query's own dataset.

#include "stock/recordform.h"

namespace tarvik {

class Tclcxbjf : public RecordEntryForm {
    Q_OBJECT
  public:
    explicit Tclcxbjf(QWidget* parent = nullptr);
    ~Tclcxbjf() override;

    QString OriginalPrice; // the purchase price as shown when the dialog opened
    FormAction *qr_btn, *close_btn;

    void qr_btnClick(); // 确认

  protected:
    void firstShown() override;

  private:
    QString value(const char* field) const;
    QStringList lockedInGrid_; // fields the query's grid keeps read-only, open to this dialog
};

} // namespace tarvik
