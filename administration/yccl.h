#pragma once

// "异常处理记录": the dealer's anomaly records that server procedures write (a stock vehicle
// deleted, ...), searched by date and content.

#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class DBDateEdit;

class Tycclf : public ListForm {
    Q_OBJECT
  public:
    Tycclf();
    ~Tycclf() override;

    DBDateEdit *FromDate, *ToDate;
    QLineEdit* ContentEdit;
    FormAction *SearchAction, *CloseAction;

    void SpeedButton5Click(); // 检索

  protected:
    QueryBuilder buildQuery() override;
};

} // namespace tarvik
