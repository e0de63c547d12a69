/*
 * Shows the dealer's showroom visits as a searchable list and starts everything that can be done
 * with them. The constructor builds the filters, grid columns, statistics pages and actions around
 * one client data set, cds_klml. buildQuery turns the filters into the search that fills it, while
 * readStatsRows reads the rows for the statistics separately. New visits, opened visits and the
 * classification of counted visitors go through openEntry, which runs the entry dialog on that
 * same data set and then refreshes the list when something may have changed. A new row therefore
 * has to be appended before the dialog opens.
 */
#include "prospects/klml.h"

#include "core/pub.h"
#include "core/publogin.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "prospects/klfxsd.h"
#include "prospects/klimport.h"
#include "prospects/klnr.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTime>
#include <cmath>

namespace tarvik {

const QHash<QString, QString>& Tklmlf::Labels() {
    // Built once on the first call and then shared, so callers may keep the reference. The columns
    // the constructor puts in the grid all have a caption here; a new column needs an entry too.
    // The caption of zdsj also stands in the AddCalcField call, so change both together.
    static const QHash<QString, QString> labels{{"zyh", "流水号"},
                                                {"jxsh", "经销商号"},
                                                {"jxsjc", "经销商简称"},
                                                {"fgsh", "销售网点"},
                                                {"fgsjc", "网点名称"},
                                                {"rq", "日期"},
                                                {"sj", "进店时间"},
                                                {"lb", "类别"},
                                                {"pcname", "操作电脑名"},
                                                {"pcczymc", "操作用户名"},
                                                {"czymc", "操作员"},
                                                {"czsj", "登记时间"},
                                                {"memo", "备注"},
                                                {"glzyh", "关联流水号"},
                                                {"gltable", "关联表名"},
                                                {"pch", "批次号"},
                                                {"jdr", "接待人"},
                                                {"xxly", "信息来源"},
                                                {"lffs", "客户来源"},
                                                {"cx", "关注车系"},
                                                {"ldsj", "离店时间"},
                                                {"khdw", "客户名称"},
                                                {"dh", "电话"},
                                                {"xstj", "销售途径"},
                                                {"cx2", "关注车系2"},
                                                {"lckl", "老车是否开来"},
                                                {"pgyx", "评估意向"},
                                                {"zqrq", "摇号中签日期"},
                                                {"jdsj", "接待时间"},
                                                {"lyb", "录音笔"},
                                                {"gjsj", "跟进时间"},
                                                {"lssj", "流失时间"},
                                                {"sflxx", "是否留信息"},
                                                {"sfsj", "是否试驾"},
                                                {"sfyy", "是否预约"},
                                                {"yybz", "预约备注"},
                                                {"yytcjdsj", "预约提车接待时间"},
                                                {"lybh", "录音笔号"},
                                                {"gbr", "给笔人"},
                                                {"szqy", "销售区域"},
                                                {"xb", "性别"},
                                                {"zdsj", "在店时间(分钟)"}};
    return labels;
}

QVariant MinutesInShowroom(const QString& arrival, const QString& leave) {
    const QString a = arrival.trimmed(), l = leave.trimmed();
    // A visit whose leave time is not stamped yet gives null, so the column stays blank instead of
    // showing a stay of zero minutes.
    if (a.isEmpty() || l.isEmpty()) return QVariant();
    const QTime in = QTime::fromString(a, QStringLiteral("hhmmss"));
    // The entry form stamps the leave time without seconds, so the middle of that minute is
    // assumed. Arrival 101500 and leave 1047 are compared as 101500 and 104730: 1950 seconds, 32.5
    // minutes, result 32.
    const QTime out = QTime::fromString(l.left(4) + QStringLiteral("30"), QStringLiteral("hhmmss"));
    if (!in.isValid() || !out.isValid()) return QVariant();
    // A visitor who leaves within the minute of arrival can give a negative difference: 101550 and
    // 1015 give -20 seconds. The absolute value makes that 0 minutes, where rounding down alone
    // would give -1.
    return qint64(std::floor(std::abs(in.secsTo(out)) / 60.0));
}

Tklmlf::Tklmlf(QWidget* parent)
    : VisitListForm(
          {.formName = QStringLiteral("klmlf"),
           .caption = QStringLiteral("来店客流"),
           .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_klml"), QStringLiteral("dsp_klml")),
           .layoutKey = QStringLiteral("klml"),
           .keyFields = QStringLiteral("zyh;jxsh")},
          QStringLiteral("查询结果"), parent),
      cds_klml(dataSet()) {
    // The data set was created among the base class's arguments, before the form could be its
    // parent. From here on the form owns it.
    cds_klml->setParent(this);
    // The search does not deliver zdsj; it is computed from sj and ldsj of the same row. The field
    // is added before LabelFields and the grid columns below refer to it by name.
    cds_klml->AddCalcField(QStringLiteral("zdsj"), FieldType::Integer, 0, QStringLiteral("在店时间(分钟)"));
    cds_klml->OnCalcFields = [](ClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("zdsj"))
            .SetValue(MinutesInShowroom(ds.FieldByName(QStringLiteral("sj")).AsString(),
                                        ds.FieldByName(QStringLiteral("ldsj")).AsString()));
    };
    LabelFields(cds_klml, Labels());

    addDateRange(QStringLiteral("日期"));
    kind = addFilter(QStringLiteral("类别"), new QComboBox);
    kind->setObjectName(QStringLiteral("kind"));
    // The empty first entry lets the operator search without choosing a kind. The other texts are
    // compared with lb for equality, so they must stay identical to the kinds the entry form
    // stores there.
    kind->addItems(
        {QString(), QStringLiteral("首次到店"), QStringLiteral("再次到店"), QStringLiteral("员工")});
    branch = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    branch->setObjectName(QStringLiteral("branch"));
    timeFrom = addTimeFilter(QStringLiteral("时间"));
    timeTo = addTimeFilter(QStringLiteral("至"));
    customer = addFilter(QStringLiteral("客户名称"), new QLineEdit);
    customer->setObjectName(QStringLiteral("customer"));
    phone = addFilter(QStringLiteral("电话"), new QLineEdit);
    phone->setObjectName(QStringLiteral("phone"));

    grid()->setFooterVisible(true);
    grid()->setGroupPanelVisible(true);
    QVector<GridColumn> cols;
    for (const char* f : {"zyh",  "lb",   "khdw", "dh",    "rq",   "czymc", "cx",   "cx2",      "xxly",
                          "lffs", "xstj", "lckl", "pgyx",  "zqrq", "jdr",   "sj",   "jdsj",     "ldsj",
                          "zdsj", "gjsj", "lssj", "sflxx", "sfsj", "sfyy",  "yybz", "yytcjdsj", "lybh",
                          "gbr",  "lyb",  "pch",  "glzyh", "fgsh", "fgsjc", "czsj", "szqy",     "memo"})
        cols.push_back({QString::fromLatin1(f)});
    grid()->setColumns(cols);
    // Goes through the action and not straight to openVisit, so a double click takes the same way
    // as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });

    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份来店客户纪录").arg(rows); };
    const QString stats = QStringLiteral("到店人数");
    addStatsPages({{StatsPage::Hours, stats, QStringLiteral("来店记录时段统计图"), true, true},
                   {StatsPage::Date, stats, QStringLiteral("来店记录日期统计图")},
                   {StatsPage::Month, stats, QStringLiteral("来店记录月份统计图")},
                   {StatsPage::Week, stats, QStringLiteral("来店记录按周统计图")},
                   {StatsPage::Weekday, stats, QStringLiteral("来店记录星期统计图")}});

    searchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010101")},
                             [this] { searchOnResultTab(); });
    newAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010102")},
                          [this] { newVisit(); });
    openAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010103")},
                           [this] { openVisit(); });
    statsAction = addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B010104")},
                            [this] { runStatistics(); });
    chartAction = addAction({.caption = QStringLiteral("图表"), .rightCode = QStringLiteral("B010105")},
                            [this] { runChart(QStringLiteral("来店记录数")); });
    directionAction =
        addAction({.caption = QStringLiteral("方向"), .rightCode = QStringLiteral("B010106")}, [] {
            // The dialog is given nothing of the list, so the list is not searched again after it
            // closes.
            Tklfxsdf dialog;
            ExecModal(dialog);
        });
    directionAction->setToolTip(QStringLiteral("调整客流探测器进出方向"));
    deleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B010107")},
                             [this] { deleteVisit(); });
    exportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010108")},
                             [this] { exportShownPage(); });
    importAction = addAction({.caption = QStringLiteral("导入")}, [this] { ImportShowroomTraffic(*this); });
    templateAction = addAction({.caption = QStringLiteral("模板")}, [] { WriteShowroomTemplate(); });
    templateAction->setToolTip(QStringLiteral("导入的EXCEL格式模板"));
    addCloseAction(QStringLiteral("关闭"));

    // A click on these captions, the count line or the branch field searches, as does choosing a kind.
    const auto clickSearches = [this](QWidget* widget) {
        OnWidgetEvent(widget, QEvent::MouseButtonRelease, [this] { searchAction->run(); });
    };
    // Captions are recognised by their buddy widget, so this has to run after the filters have
    // been added. A click on the other captions starts no search.
    for (QLabel* caption : queryPanel()->findChildren<QLabel*>())
        if (caption->buddy() == kind || caption->buddy() == branch) clickSearches(caption);
    clickSearches(countLabel());
    clickSearches(branch);
    // Qt emits activated when the user picks an entry, not when code sets the index, so filling or
    // presetting the box starts no search.
    connect(kind, &QComboBox::activated, this, [this] { searchAction->run(); });
}

void Tklmlf::firstShown() {
    // Done when the form is first shown and not in the constructor, so the focus is set on a form
    // that is coming up on the screen.
    LockToBranch(branch);
    kind->setFocus();
}

QueryBuilder Tklmlf::buildQuery() {
    // The dealer is a fixed condition of the search; the filters come on top of it. Their texts
    // travel as named parameters and are not pasted into the statement. Branch and kind must match
    // exactly, while customer name and telephone use like.
    QueryBuilder q(TrafficSql("klb_search"), {{QStringLiteral("jxsh"), DealerCode}});
    WhereVisitDates(q, fromDate()->value(), toDate()->value());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()))
        .optional(QStringLiteral("lb = :lb"), QStringLiteral("lb"), ValueOrNull(kind->currentText()));
    WhereVisitTimes(q, timeFrom->text(), timeTo->text());
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(customer->text()))
        .optional(QStringLiteral("dh like :dh"), QStringLiteral("dh"), Contains(phone->text()));
    return q;
}

QVector<StatsRow> Tklmlf::readStatsRows(const QString& from, const QString& to) {
    // Statistics depend on the dealer and the two dates alone. Kind, branch, time, customer and
    // telephone filters are not passed on, so the figures can count more visits than the list
    // shows.
    return ReadStatsRows(TrafficSql("klb_stats_rows"), {{QStringLiteral("jxsh"), DealerCode}}, from, to);
}

void Tklmlf::openEntry(const QString& mode) {
    bool saved = false;
    {
        // The inner block ends the dialog's life before refresh runs, so no form is still bound to
        // cds_klml while the list is loaded again.
        Tklnrf entry(cds_klml);
        // Must be set before the dialog runs, because the entry form reads it when it is first
        // shown.
        entry.OpenMode = mode;
        // The classification reopens the rows on the visits still to classify: the list searches
        // again whichever way it ends.
        saved = ExecModal(entry) == QDialog::Accepted || mode == QLatin1String("xg");
    }
    // A new or opened visit that was cancelled leaves the list without another search.
    if (saved) refresh();
}

void Tklmlf::classifyCountedVisits() {
    // No row has to be selected: in this mode the entry form loads its own rows into cds_klml, in
    // place of the search result.
    openEntry(QStringLiteral("xg"));
}

void Tklmlf::newVisit() {
    // The clock is read once, so the visit's date, its time and the registration time czsj agree.
    // With a time of 143012, sj is 143012 and czsj is the date text followed by 143012. The number
    // zyh is left out on purpose of order: the entry form draws it when saving, so an abandoned
    // visit uses none up.
    const ServerClock now = TakeServerClock();
    AppendWithValues(cds_klml, TrafficSql("klb_empty"),
                     {{"jxsh", DealerCode},
                      {"jxsjc", DealerShortName},
                      {"pcczymc", OperatorName},
                      {"jdr", OperatorName},
                      {"czymc", OperatorName},
                      {"pcname", PcName},
                      {"rq", now.date},
                      {"sj", now.time},
                      {"czsj", now.date + now.time},
                      {"fgsh", BranchCode},
                      {"fgsjc", BranchShortName}});
    openEntry(QStringLiteral("new"));
}

void Tklmlf::openVisit() {
    // A double click on an empty grid or a click before the first search ends here without effect,
    // since the entry form needs a current row.
    if (cds_klml->Active() && !cds_klml->IsEmpty()) openEntry(QStringLiteral("open"));
}

void Tklmlf::deleteVisit() {
    // Works on the row the grid stands on; the text tells the operator that a visit which has
    // already become a prospect cannot be deleted.
    DeleteCurrentRow(cds_klml, {.linked = QStringLiteral("该来店客流已生成潜客，不能删除。")});
}

} // namespace tarvik
