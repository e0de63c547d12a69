#pragma once

// The web traffic list "网络客流": customers who came through a car web portal, searched,
// registered and edited in the entry form, exported, and deleted unless turned into a prospect.

#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class DBDateEdit;
class MaskEdit;

class Twlklmlf : public ListForm {
    Q_OBJECT
  public:
    explicit Twlklmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_wlklml;
    DBDateEdit *dateFrom, *dateTo;
    QLineEdit *branch, *customer, *phone;
    MaskEdit *timeFrom, *timeTo;
    FormAction *searchAction, *newAction, *openAction, *exportAction, *deleteAction;

    void newVisit();
    void openVisit();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

// The entry "网络客流内容" of one web visit (the current row of the list's dataset).
class Twlklnrf;

} // namespace tarvik
