/*
 * Lists web visits and opens the entry form on them, all over one dataset. A search runs the
 * statement from buildQuery and fills that dataset; the entry form then works on its current row,
 * so list and entry share the same record. For a new visit the row is appended before the entry
 * opens, and OpenMode tells the entry whether the row still needs its number.
 */
#include "prospects/wlklml.h"

#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"
#include "prospects/wlklnr.h"

#include <QLineEdit>

namespace tarvik {

Twlklmlf::Twlklmlf(QWidget* parent)
    : ListForm({.formName = QStringLiteral("wlklmlf"),
                .caption = QStringLiteral("网络客流"),
                .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_wlklml"), QStringLiteral("dsp_pub")),
                .layoutKey = QStringLiteral("wlklml"),
                .keyFields = QStringLiteral("zyh;jxsh")},
               parent),
      cds_wlklml(dataSet()) {
    // The dataset is made in the base initializer, where this form is not yet built and cannot be
    // its parent, so it is taken over here.
    cds_wlklml->setParent(this);
    LabelFields(cds_wlklml, WebVisitLabels());
    dateFrom = addFilter(QStringLiteral("日期"), new DBDateEdit);
    dateTo = addFilter(QStringLiteral("至"), new DBDateEdit);
    SetMonthToDate(dateFrom, dateTo);
    branch = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    timeFrom = addFilter(QStringLiteral("时间"), new MaskEdit(QStringLiteral("!99:99:99;0;_")));
    timeTo = addFilter(QStringLiteral("至"), new MaskEdit(QStringLiteral("!99:99:99;0;_")));
    customer = addFilter(QStringLiteral("客户名称"), new QLineEdit);
    phone = addFilter(QStringLiteral("电话"), new QLineEdit);
    QVector<GridColumn> cols;
    for (const char* f : {"zyh", "jxsh", "jxsjc", "fgsh", "rq", "sj"})
        cols.push_back({QString::fromLatin1(f)});
    // This column has its own caption because the label table calls the field 操作员名称.
    cols.push_back({QStringLiteral("czymc"), QStringLiteral("登记人")});
    for (const char* f : {"xsy", "glzyh", "cx", "xh", "szsf", "szcs", "khmc", "khxb", "khsj", "memo", "lywz"})
        cols.push_back({QString::fromLatin1(f)});
    grid()->setColumns(cols);
    // openAction is assigned only further down; the lambda reads the member when a row is
    // double-clicked, so the order does no harm.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });
    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份来店客户纪录").arg(rows); };

    searchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010)01")},
                             [this] { search(); });
    newAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010)02")},
                          [this] { newVisit(); });
    openAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010)03")},
                           [this] { openVisit(); });
    exportAction =
        addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010)04")}, [this] {
            if (cds_wlklml->Active() && !cds_wlklml->IsEmpty()) ExportGridToFile(cds_wlklml, grid());
        });
    deleteAction =
        addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B010)05")}, [this] {
            DeleteCurrentRow(cds_wlklml, {.linked = QStringLiteral("该网络客流已生成潜客，不能删除。")});
        });
    addCloseAction(QStringLiteral("关闭"));
}

void Twlklmlf::firstShown() {
    LockToBranch(branch);
    customer->setFocus();
}

// The dealer number is bound together with the statement, not as an optional filter, so it is
// supplied even when every box is empty. The branch is compared with = and must be given in full,
// while name and phone use like.
QueryBuilder Twlklmlf::buildQuery() {
    QueryBuilder q(TrafficSql("wlklb_search"), {{QStringLiteral("jxsh"), DealerCode}});
    WhereVisitDates(q, dateFrom->value(), dateTo->value());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()));
    WhereVisitTimes(q, timeFrom->text(), timeTo->text());
    q.optional(QStringLiteral("khmc like :khmc"), QStringLiteral("khmc"), Contains(customer->text()))
        .optional(QStringLiteral("khsj like :khsj"), QStringLiteral("khsj"), Contains(phone->text()));
    return q;
}

// Date and time come from one clock reading: two readings around midnight could pair the old day
// with 00:00:00. No zyh is filled in here; the entry draws it on saving.
void Twlklmlf::newVisit() {
    const ServerClock now = TakeServerClock();
    AppendWithValues(cds_wlklml, TrafficSql("wlklb_empty"),
                     {{"jxsh", DealerCode},
                      {"jxsjc", DealerShortName},
                      {"czymc", OperatorName},
                      {"rq", now.date},
                      {"sj", now.time},
                      {"fgsh", BranchCode}});
    Twlklnrf entry(cds_wlklml);
    // Must be set before the modal run, since beforeApply reads it during a save.
    entry.OpenMode = QStringLiteral("new");
    ExecModal(entry);
}

void Twlklmlf::openVisit() {
    if (!cds_wlklml->Active() || cds_wlklml->IsEmpty()) return;
    Twlklnrf entry(cds_wlklml);
    // In this mode the row keeps the zyh it already has.
    entry.OpenMode = QStringLiteral("open");
    ExecModal(entry);
}

} // namespace tarvik
