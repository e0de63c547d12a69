/*
 * Builds the call-log list on the shared visit-list form and supplies what the base class asks
 * for: the search query, the statistics rows and the count texts. Both grids show the one data set
 * cds_dhjlml, so its current row is the one that opening, deleting and playing act on. A new call
 * is first appended as a row with defaults and then handed to the entry dialog, which edits the
 * same data set.
 */
#include "prospects/dhjlml.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/dhjlnr.h"
#include "prospects/klimport.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace tarvik {

// The map is built at the first call and shared after that, so the returned reference stays valid
// for the rest of the program's run. The keys are field names, the values the titles shown to the
// user.
const QHash<QString, QString>& Tdhjlmlf::Labels() {
    static const QHash<QString, QString> labels{
        {"zyh", "流水号"},    {"jxsh", "经销商号"},       {"fgsh", "二网编号"}, {"fgsjc", "网点简称"},
        {"thsj", "通话时间"}, {"rq", "来电日期"},         {"sj", "来电时间"},   {"dhqh", "区号"},
        {"dh", "电话"},       {"thsc", "时长(分钟)"},     {"hjfs", "呼叫方式"}, {"lb", "类别"},
        {"xz", "性质"},       {"thnr", "通话摘要"},       {"khmc", "客户名称"}, {"xb", "性别"},
        {"zw", "职务"},       {"dph", "底盘号"},          {"xh", "型号"},       {"czymc", "操作员"},
        {"glzyh", "关联号"},  {"gltable", "关联表"},      {"memo", "备注"},     {"srfs", "录入方式"},
        {"pcname", "电脑名"}, {"wjm", "录音文件"},        {"zt", "状态"},       {"cx", "关注车系"},
        {"xxly", "信息来源"}, {"xstj", "销售途径"},       {"hcly", "呼出类型"}, {"jdr", "销售顾问"},
        {"ldyy", "来电原因"}, {"yjldrq", "预计来店日期"}, {"gdsj", "挂断时间"}};
    return labels;
}

Tdhjlmlf::Tdhjlmlf(QWidget* parent)
    : VisitListForm(
          {.formName = QStringLiteral("dhjlmlf"),
           .caption = QStringLiteral("电话记录"),
           .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_dhjlml"), QStringLiteral("dsp_dhjlml")),
           .layoutKey = QStringLiteral("dhjlml"),
           .keyFields = QStringLiteral("zyh;jxsh")},
          QStringLiteral("查询结果"), parent),
      cds_dhjlml(dataSet()) {
    // The set was created with a null parent, because the base class needs it before this form is
    // constructed. From here on it belongs to the form and goes with it.
    cds_dhjlml->setParent(this);
    LabelFields(cds_dhjlml, Labels());

    addDateRange(QStringLiteral("通话日期"));
    kind = addFilter(QStringLiteral("类别"), new QComboBox);
    // The empty first entry is the one selected at the start, so a search names no category until
    // the user picks one. The other filter lists begin the same way.
    kind->addItems({QString(), QStringLiteral("首次"), QStringLiteral("再次")});
    branch = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    timeFrom = addTimeFilter(QStringLiteral("通话时间"));
    timeTo = addTimeFilter(QStringLiteral("至"));
    direction = addFilter(QStringLiteral("呼叫方式"), new QComboBox);
    direction->addItems({QString(), QStringLiteral("呼入"), QStringLiteral("呼出")});
    state = addFilter(QStringLiteral("状态"), new QComboBox);
    state->addItems({QString(), QStringLiteral("未接"), QStringLiteral("已接")});

    grid()->setFooterVisible(true);
    grid()->setNavigatorButtons(NavAll);
    QVector<GridColumn> cols;
    for (const char* f : {"zyh",  "khmc",  "dh",    "xb",      "lb",     "rq",   "sj",     "thsj", "gdsj",
                          "thsc", "czymc", "jdr",   "hjfs",    "ldyy",   "thnr", "yjldrq", "zt",   "cx",
                          "xh",   "zw",    "xstj",  "xxly",    "hcly",   "xz",   "srfs",   "dhqh", "dph",
                          "fgsh", "fgsjc", "glzyh", "gltable", "pcname", "wjm",  "memo"})
        cols.push_back({QString::fromLatin1(f)});
    grid()->setColumns(cols);
    plainGrid = new DataGrid(this);
    plainGrid->setObjectName(QStringLiteral("plain_grid"));
    plainGrid->setDataSet(cds_dhjlml);
    QVector<GridColumn> plain;
    for (const char* f : {"zyh", "thsj", "dhqh", "dh", "zt", "thsc", "hjfs", "lb", "xz", "khmc", "wjm", "xb",
                          "zw", "thnr", "dph", "xh", "czymc", "glzyh", "memo"})
        plain.push_back({QString::fromLatin1(f)});
    plain.push_back({QStringLiteral("fgsh"), QStringLiteral("销售网点")});
    plain.push_back({QStringLiteral("fgsjc"), QStringLiteral("网点名称")});
    plainGrid->setColumns(plain);
    // The painter changes what is drawn, not what is stored. A row with a file name in wjm shows
    // "有录音" in red, a blank one "无录音" in blue, while the field keeps the name that playRecording
    // needs. Values are trimmed before the comparison, so padded text from the database still
    // matches.
    plainGrid->setCellPainter([](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("hjfs") && c.value.toString().trimmed() == QStringLiteral("呼出"))
            style.foreground = Qt::red;
        else if (name == QLatin1String("zt") && c.value.toString().trimmed() == QStringLiteral("未接"))
            style.foreground = Qt::red;
        else if (name == QLatin1String("wjm")) {
            const bool recorded = !c.value.toString().trimmed().isEmpty();
            style.text = recorded ? QStringLiteral("有录音") : QStringLiteral("无录音");
            style.foreground = recorded ? Qt::red : Qt::blue;
        }
    });
    addUnderResultGrid(plainGrid);
    // The lambda reads openAction when the double click comes, so it can be connected before the
    // action is created further down. Running the action instead of openCall gives the double
    // click the same route as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });
    connect(plainGrid, &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });

    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份电话纪录").arg(rows); };
    const QString stats = QStringLiteral("电话记录数");
    addStatsPages({{StatsPage::Hours, stats, QStringLiteral("电话记录时段统计图")},
                   {StatsPage::Date, stats, QStringLiteral("电话记录日期统计图")},
                   {StatsPage::Month, stats, QStringLiteral("电话记录月份统计图")},
                   {StatsPage::Week, stats, QStringLiteral("电话记录按周统计图")},
                   {StatsPage::Weekday, stats, QStringLiteral("电话记录星期统计图")}});

    searchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010701")},
                             [this] { searchOnResultTab(); });
    newAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010702")},
                          [this] { newCall(); });
    openAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010703")},
                           [this] { openCall(); });
    deleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { deleteCall(); });
    playAction = addAction({.caption = QStringLiteral("放音"), .rightCode = QStringLiteral("B010704")},
                           [this] { playRecording(); });
    playAction->setToolTip(QStringLiteral("播放电话录音"));
    statsAction = addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B010705")},
                            [this] { runStatistics(); });
    chartAction = addAction({.caption = QStringLiteral("图表"), .rightCode = QStringLiteral("B010706")},
                            [this] { runChart(QStringLiteral("电话记录数")); });
    templateAction = addAction({.caption = QStringLiteral("模板")}, [] { WriteCallTemplate(); });
    templateAction->setToolTip(QStringLiteral("导入的EXCEL格式模板"));
    importAction = addAction({.caption = QStringLiteral("导入")}, [this] { ImportCalls(*this); });
    // Two actions share caption and right code but differ in scope: this one opens the export
    // dialog on the plain grid, the next one exports the page on show.
    exportDialogAction =
        addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010707")},
                  [this] { exportDialog(); });
    exportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010707")},
                             [this] { exportShownPage(); });
    addCloseAction(QStringLiteral("关闭"));
}

// The branch filter is locked before the user can type, and the focus goes to the first filter
// after the dates.
void Tdhjlmlf::firstShown() {
    LockToBranch(branch);
    kind->setFocus();
}

// The dealer code belongs to the base statement, and the filters add their conditions to it. The
// combo texts are compared with the stored values as they are: choosing "呼入" looks for hjfs =
// "呼入". Changing a text in the lists therefore changes what is found.
QueryBuilder Tdhjlmlf::buildQuery() {
    QueryBuilder q(TrafficSql("dhjl_search"), {{QStringLiteral("jxsh"), DealerCode}});
    WhereVisitDates(q, fromDate()->value(), toDate()->value());
    q.optional(QStringLiteral("lb = :lb"), QStringLiteral("lb"), ValueOrNull(kind->currentText()))
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()));
    WhereVisitTimes(q, timeFrom->text(), timeTo->text());
    q.optional(QStringLiteral("hjfs = :hjfs"), QStringLiteral("hjfs"), ValueOrNull(direction->currentText()))
        .optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), ValueOrNull(state->currentText()));
    return q;
}

QVector<StatsRow> Tdhjlmlf::readStatsRows(const QString& from, const QString& to) {
    // Only the dealer and the date span are passed on. The list's category, branch, direction and
    // state filters do not narrow the statistics.
    return ReadStatsRows(TrafficSql("dhjl_stats_rows"), {{QStringLiteral("jxsh"), DealerCode}}, from, to);
}

// rows is the number of lines on the page and sum the total of their counts. On the month page, 12
// lines with a total of 340 give "共【12】条记录，累计电话数【340】个！". The hour page returns an empty string,
// so it supplies no count text, and a page kind added later falls under the default wording.
QString Tdhjlmlf::statsCountText(StatsPage page, int rows, qint64 sum) const {
    switch (page) {
    case StatsPage::Hours:
        return QString();
    case StatsPage::Week:
        return QStringLiteral("共【%1】条记录，累计【%2】人！").arg(rows).arg(sum);
    default:
        return QStringLiteral("共【%1】条记录，累计电话数【%2】个！").arg(rows).arg(sum);
    }
}

// The dialog works on the list's own data set, so its changes are made on the current row. The
// mode must be set before the dialog runs, because its checks read it: "new" draws a number on
// saving, and an empty mode stands for an existing record.
void Tdhjlmlf::openEntry(const QString& mode) {
    Tdhjlnrf entry(cds_dhjlml);
    entry.OpenMode = mode;
    ExecModal(entry);
}

void Tdhjlmlf::appendCall() {
    // Date and time come from one reading of the server's clock, so they belong together even
    // around midnight, and a wrong clock on the workstation does no harm. The row has no zyh yet;
    // the entry dialog draws it when the record is written.
    const ServerClock now = TakeServerClock();
    AppendWithValues(cds_dhjlml, TrafficSql("dhjl_empty"),
                     {{"jxsh", DealerCode},
                      {"jxsjc", DealerShortName},
                      {"czymc", OperatorName},
                      {"rq", now.date},
                      {"sj", now.time},
                      {"fgsh", BranchCode},
                      {"fgsjc", BranchShortName}});
}

void Tdhjlmlf::newCall() {
    appendCall();
    openEntry(QStringLiteral("new"));
}

void Tdhjlmlf::openCall() {
    // Double clicks arrive here too, also before the first search or on an empty result, where
    // there is no row to edit. The active test comes first, so a closed set is not asked for its
    // rows.
    if (cds_dhjlml->Active() && !cds_dhjlml->IsEmpty()) openEntry(QString());
}

void Tdhjlmlf::deleteCall() {
    // The text is the refusal for a call that has already led to a prospect.
    DeleteCurrentRow(cds_dhjlml, {.linked = QStringLiteral("该电话记录已生成潜客，不能删除。")});
}

QString Tdhjlmlf::RecordingFolder() {
    QString folder;
    // A stored folder wins over the default and is returned unchanged.
    if (QueryString(TrafficSql("recording_folder"), QStringLiteral("mc"), folder,
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}}))
        return folder;
    // filePath leaves no separator at the end, so one is added: a program in D:/app gives
    // D:/app/call/.
    return QDir(GetExeDir()).filePath(QStringLiteral("call")) + QLatin1Char('/');
}

void Tdhjlmlf::playRecording() {
    const QString file = FieldText(cds_dhjlml, QStringLiteral("wjm"));
    // A call without a recording has an empty wjm, and the button then does nothing.
    if (file.isEmpty()) return;
    // The folder is used as stored; the desktop's player opens the recording, never a file outside it.
    OpenFileInFolder(RecordingFolder(), file);
}

void Tdhjlmlf::exportDialog() {
    // Without rows, or with a statistics page in front, the command ends silently. The dialog
    // would otherwise export a grid the user is not looking at.
    if (!cds_dhjlml->Active() || cds_dhjlml->IsEmpty() || !resultTabShown()) return;
    Tshuchu_f dialog;
    dialog.ExecuteExport(plainGrid, QStringLiteral("dhjl"), QStringLiteral("电话记录"));
}

} // namespace tarvik
