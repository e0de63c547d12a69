#pragma once

// "基础信息设置": the code lists and small parameter tables that other forms offer or read, the
// dealer's own lists on " 专用" and the lists every dealer shares on " 公用", each edited in place
// in its grid through one add / edit / save / delete cycle.

#include "administration/grideditcycle.h"
#include "platform/ui/workforms.h"

#include <QVector>
#include <memory>

class QTabWidget;

namespace tarvik {

class DataGrid;

struct BaseList {
    QString caption;
    const char* statement; // named statement of the administration set
    QVector<GridColumn> columns;
    bool own; // a list of the dealer: its rows carry the dealer number
};

class Tjcxx_f : public WorkForm {
    Q_OBJECT
  public:
    Tjcxx_f();
    ~Tjcxx_f() override;

    static const QVector<BaseList>& OwnLists();
    static const QVector<BaseList>& SharedLists();

    QTabWidget *Groups, *OwnPages, *SharedPages;
    QVector<DataGrid*> OwnGrids, SharedGrids;
    std::unique_ptr<GridEditCycle> Cycle;

    // Shows a list by its caption (the group's page too); answers false when there is none.
    bool ShowList(const QString& caption);
    const BaseList* CurrentList() const;
    DataGrid* CurrentGrid() const;

    void PageControl1Change(); // a page of " 专用"
    void PageControl2Change(); // a page of " 公用"

  private:
    void load(const BaseList& list);
    void offerPriceList(); // pick lists of 优惠金额
    bool loading_ = false;
};

} // namespace tarvik
