/*
 * Runs the test-drive list: it searches the dealer's drives and the prospects without one, and
 * starts, opens, deletes, counts, exports and prints them. The filter boxes feed one `filter`
 * method, which the result search and the statistics share, so both work on the same conditions.
 * The entry form edits the current row of `cds_khscsj` itself, and a new drive is appended there
 * before the form opens. Pending prospects live in the data module's `cds_gkjd`. Bookings from the
 * micro web site bypass the form and are inserted directly.
 */
#include "prospects/khscsjml.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/applyerrors.h"
#include "platform/data/logcategories.h"
#include "platform/office/docxtemplate.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/khscsjnr.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The rating fields in grid order. Both grids loop over this array, so a rating added here appears
// in the result grid and in the plain grid.
const char* const kRatings[] = {"ztgj",  "wg",   "kjdx", "nsgj", "ktxg", "zy",
                                "czssx", "yxxg", "zd",   "jz",   "qt",   "jsxn"};

} // namespace

// Builds the filters first, then the grids, pages and actions, and shows the first page last. The
// member `cds_khscsj` is another name for the base form's dataset, which exists by then because
// base classes are constructed first.
Tkhscsjmlf::Tkhscsjmlf(QWidget* parent)
    : VisitListForm(
          {.formName = QStringLiteral("khscsjmlf"),
           .caption = QStringLiteral("客户试乘试驾"),
           .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_khscsj"), QStringLiteral("dsp_dhjlml")),
           .layoutKey = QStringLiteral("khscsj"),
           .keyFields = QStringLiteral("zyh;jxsh")},
          QStringLiteral("查询结果"), parent),
      cds_khscsj(dataSet()) {
    // The dataset was created without a parent, so the form takes ownership here and deletes it
    // with itself.
    cds_khscsj->setParent(this);
    // Labels come from the entry form's table, which lets the grid columns below name just their
    // fields.
    LabelFields(cds_khscsj, TestDriveLabels());

    useDates = addFilter(QString(), new QCheckBox(QStringLiteral("日期")));
    useDates->setChecked(true);
    addDateRange(QString());
    branch = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    timeFrom = addTimeFilter(QStringLiteral("时间"));
    timeTo = addTimeFilter(QStringLiteral("至"));
    satisfaction = addFilter(QStringLiteral("客户满意度"), new QComboBox);
    satisfaction->addItems({QString(), QStringLiteral("非常满意"), QStringLiteral("较满意"),
                            QStringLiteral("一般"), QStringLiteral("不满意"), QStringLiteral("不评价")});
    chassis = addFilter(QStringLiteral("底盘号"), new QLineEdit);
    plate = addFilter(QStringLiteral("车牌号"), new QLineEdit);
    // Chassis and plate numbers are kept in capitals while the user types. `textEdited` does not
    // fire for `setText`, so the correction cannot call itself again, and text already in capitals
    // is left untouched.
    for (QLineEdit* e : {chassis, plate})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
    // Has to follow the creation of the branch box, which it receives.
    LockToBranch(branch);

    grid()->setFooterVisible(true);
    grid()->setNavigatorButtons(NavAll);
    QVector<GridColumn> cols;
    for (const char* f :
         {"zyh",    "rq",     "sj",     "khmc",   "xb",    "zw",    "nl",    "lxdh",  "jjlxr", "jjlxrdh",
          "jszrq1", "jszrq2", "jscx",   "jl",     "dph",   "cx",    "xh",    "clys",  "cph",   "sjlx",
          "sjxyh",  "sjrq",   "sjkssj", "sjjssj", "kslcs", "jslcs", "khmyd", "czymc", "glzyh"})
        cols.push_back({QString::fromLatin1(f)});
    for (const char* f : kRatings)
        cols.push_back({QString::fromLatin1(f)});
    for (const char* f : {"fgsh", "fgsjc", "memo"})
        cols.push_back({QString::fromLatin1(f)});
    grid()->setColumns(cols);
    // A second view of the same dataset with fewer columns. Both grids share one current row, so a
    // double-click in either opens the same drive, and the export dialog writes this one.
    plainGrid = new DataGrid(this);
    plainGrid->setObjectName(QStringLiteral("plain_grid"));
    plainGrid->setDataSet(cds_khscsj);
    QVector<GridColumn> plain;
    for (const char* f : {"zyh", "rq", "sj", "khmc", "xb"})
        plain.push_back({QString::fromLatin1(f)});
    // The explicit title replaces the dataset's label: `xh` is "型号" in the result grid but "车型"
    // here. The two branch columns below do the same.
    plain.push_back({QStringLiteral("xh"), QStringLiteral("车型")});
    for (const char* f : {"khmyd", "czymc", "glzyh"})
        plain.push_back({QString::fromLatin1(f)});
    for (const char* f : kRatings)
        plain.push_back({QString::fromLatin1(f)});
    plain.push_back({QStringLiteral("memo")});
    plain.push_back({QStringLiteral("fgsh"), QStringLiteral("销售网点")});
    plain.push_back({QStringLiteral("fgsjc"), QStringLiteral("网点名称")});
    plainGrid->setColumns(plain);
    addUnderResultGrid(plainGrid);
    // `openAction` is assigned further down. The lambda reads the member when the double-click
    // happens, so the order of construction does no harm.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });
    connect(plainGrid, &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });

    addPendingProspectsPage(QStringLiteral("未试驾潜客"));
    connect(pendingGrid(), &DataGrid::rowDoubleClicked, this, [this] {
        // A double-click bypasses the "新建" button, so it names the same right code, B010502, to
        // put both ways of creating a drive under one permission.
        RunAction({.rightCode = QStringLiteral("B010502")}, [this] { newForPendingProspect(); });
    });

    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份试乘试驾记录").arg(rows); };
    const QString stats = QStringLiteral("试乘试驾数");
    addStatsPages({{StatsPage::Date, stats, QStringLiteral("试乘试驾日期统计图")},
                   {StatsPage::Month, stats, QStringLiteral("试乘试驾月份统计图"), false}});

    searchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010501")},
                             [this] { searchShownPage(); });
    newAction =
        addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010502")}, [this] {
            // The row must exist before the entry form opens, since the form binds to the current
            // row of the list's dataset.
            newTestDrive();
            openEntry(QStringLiteral("new"));
        });
    bookingsAction = addAction({.caption = QStringLiteral("微信")}, [this] { fetchBookings(); });
    openAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010503")},
                           [this] { openTestDrive(); });
    deleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B010508")},
                             [this] { deleteTestDrive(); });
    statsAction = addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B010504")},
                            [this] { runStatistics(); });
    chartAction = addAction({.caption = QStringLiteral("图表"), .rightCode = QStringLiteral("B010505")},
                            [this] { runChart(QStringLiteral("试乘试驾数")); });
    exportDialogAction =
        addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010506")},
                  [this] { exportDialog(); });
    exportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010506")},
                             [this] { exportToFile(); });
    printAction = addAction({.caption = QStringLiteral("打印"), .rightCode = QStringLiteral("B010507")},
                            [this] { printDeclaration(); });
    addCloseAction(QStringLiteral("关闭"));

    // Comes last, because showing a page may use the grids, pages and actions created above.
    showFirstPage();
}

// Adds the user's conditions to a query that already has its dealer term. With the date box off
// there is no date condition at all. Branch and satisfaction must match exactly, while chassis and
// plate are compared with `like`, so part of a number is enough.
void Tkhscsjmlf::filter(QueryBuilder& q) const {
    if (useDates->isChecked()) WhereVisitDates(q, fromDate()->value(), toDate()->value());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()))
        .optional(QStringLiteral("khmyd = :khmyd"), QStringLiteral("khmyd"),
                  ValueOrNull(satisfaction->currentText()));
    WhereVisitTimes(q, timeFrom->text(), timeTo->text());
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(chassis->text()))
        .optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(plate->text()));
}

// The dealer code is bound here and not in `filter`, because it belongs to the statement's fixed
// text.
QueryBuilder Tkhscsjmlf::buildQuery() {
    QueryBuilder q(TrafficSql("khscsj_search"), {{QStringLiteral("jxsh"), DealerCode}});
    filter(q);
    return q;
}

// Searches prospects, not drives, so the dates apply to the prospect's arrival date `jqrq`. Of the
// other boxes just the branch counts: time, satisfaction, chassis and plate describe a drive that
// these prospects do not have.
void Tkhscsjmlf::searchPending() {
    QueryBuilder q(TrafficSql("prospects_without_test_drive"), {{QStringLiteral("jxsh"), DealerCode}});
    if (useDates->isChecked()) q.dateRange(QStringLiteral("jqrq"), fromDate()->value(), toDate()->value());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()));
    // The second argument decides whether a sales manager's search reaches beyond their own
    // prospects.
    searchPendingProspects(q, SalesManagerSeesEverySalesperson());
}

// The visible tab decides what is searched. On a statistics page neither branch applies and the
// call does nothing.
void Tkhscsjmlf::searchShownPage() {
    if (pendingPageShown())
        searchPending();
    else if (resultTabShown())
        search();
}

// The two arguments stay unnamed because `filter` reads the date boxes itself. Each row gives a
// date, a time and a unit, which the base form groups into days and months.
QVector<StatsRow> Tkhscsjmlf::readStatsRows(const QString&, const QString&) {
    QueryBuilder q(TrafficSql("khscsj_stats_rows"), {{QStringLiteral("jxsh"), DealerCode}});
    filter(q);
    // A private query leaves `cds_khscsj` and its current row as they are while the statistics are
    // read.
    PrivateQuery rows;
    rows.open(q.sql(), q.params());
    QVector<StatsRow> out;
    for (rows->First(); !rows->Eof(); rows->Next())
        out.push_back({rows.text(QStringLiteral("rq")), rows.text(QStringLiteral("hms")),
                       rows.text(QStringLiteral("unit"))});
    return out;
}

QString Tkhscsjmlf::statsCountText(StatsPage, int rows, qint64 sum) const {
    return QStringLiteral("共【%1】条记录，累计试乘试驾数【%2】个！").arg(rows).arg(sum);
}

// The mode "new" makes the form draw a number and stamp the time when it saves; an empty mode
// keeps both as stored. The form lives on the stack and is gone when this returns.
void Tkhscsjmlf::openEntry(const QString& mode) {
    Tkhscsjnrf entry(this);
    entry.OpenMode = mode;
    ExecModal(entry);
}

// Uses the list's own dataset, so the empty statement replaces the rows found before; the form's
// `afterSave` runs the search again. The serial number `zyh` and the time `sj` are missing on
// purpose, because `beforeApply` fills them at save.
void Tkhscsjmlf::newTestDrive() {
    AppendWithValues(cds_khscsj, TrafficSql("khscsj_empty"),
                     {{"jxsh", DealerCode},
                      {"jxsjc", DealerShortName},
                      {"czymc", OperatorName},
                      {"rq", TakeServerClock().date},
                      {"fgsh", BranchCode},
                      {"fgsjc", BranchShortName}});
}

void Tkhscsjmlf::newForPendingProspect() {
    ClientDataSet* p = dm->cds_gkjd;
    if (!p->Active() || p->IsEmpty()) return;
    // The row is appended first because the copies below are written into it.
    newTestDrive();
    // Each pair is target then source: the prospect's number `zyh` lands in `glzyh`, its contact
    // `lxr` in `khmc` and its colour `ys` in `clys`.
    const QVector<QPair<const char*, const char*>> copied{{"glzyh", "zyh"}, {"khmc", "lxr"}, {"xb", "xb"},
                                                          {"zw", "zw"},     {"xh", "xh"},    {"clys", "ys"}};
    for (const auto& c : copied)
        cds_khscsj->FieldByName(QString::fromLatin1(c.first))
            .SetAsString(FieldText(p, QString::fromLatin1(c.second)));
    // Records which table the number in `glzyh` belongs to, since the number alone does not say.
    cds_khscsj->FieldByName(QStringLiteral("gltable")).SetAsString(QStringLiteral("jxs_gkjd"));
    openEntry(QStringLiteral("new"));
}

void Tkhscsjmlf::openTestDrive() {
    if (cds_khscsj->Active() && !cds_khscsj->IsEmpty()) openEntry(QString());
}

// The list is searched again just when the deletion reports success; after a refusal or a failure
// the rows on screen stay.
void Tkhscsjmlf::deleteTestDrive() {
    if (DeleteCurrentRow(cds_khscsj, {.question = QStringLiteral("确认要删除吗？"),
                                      .failed = QStringLiteral("信息删除失败。"),
                                      .done = QStringLiteral("信息删除成功。")}))
        refresh();
}

// Works on the result tab alone, because the dialog is given `plainGrid`, which mirrors the search
// result.
void Tkhscsjmlf::exportDialog() {
    if (!cds_khscsj->Active() || cds_khscsj->IsEmpty() || !resultTabShown()) return;
    Tshuchu_f dialog;
    dialog.ExecuteExport(plainGrid, QStringLiteral("scsj"), QStringLiteral("客户试乘试驾"));
}

// The visible page decides what is written: the pending prospects with their own dataset, a
// statistics page through its own exporter, otherwise the full result grid.
void Tkhscsjmlf::exportToFile() {
    if (!cds_khscsj->Active() || cds_khscsj->IsEmpty()) return;
    if (pendingPageShown()) {
        ExportGridToFile(dm->cds_gkjd, pendingGrid());
        return;
    }
    // `statsPageShown` fills this in when it returns true, so it is not read otherwise.
    StatsPage page;
    if (statsPageShown(&page)) {
        stats()->exportPage(page);
        return;
    }
    ExportGridToFile(cds_khscsj, grid());
}

// Needs no form, just a dataset standing on the drive to print. Tags in the template must match
// the names set here; most equal the field name, but the age tag is filled from `nl`. When the
// template cannot be opened it stops before anything is written.
bool WriteTestDriveDeclaration(const ClientDataSet& drive, const QString& dealerName,
                               const QString& templateFile, const QString& target, QString* error) {
    DocxTemplate doc;
    if (!doc.open(templateFile, error)) return false;
    auto text = [&drive](const char* f) { return FieldText(&drive, QString::fromLatin1(f)); };
    // Splits a date stored as eight digits over three tags: "20240315" in `sjrq` gives 2024 for
    // `sjrq-y`, 03 for `sjrq-m` and 15 for `sjrq-d`. `mid` past the end returns an empty string,
    // so a missing date leaves the three places blank.
    auto ymd = [&](const char* tag, const char* field) {
        const QString v = text(field);
        doc.setValue(QString::fromLatin1(tag) + QStringLiteral("-y"), v.mid(0, 4));
        doc.setValue(QString::fromLatin1(tag) + QStringLiteral("-m"), v.mid(4, 2));
        doc.setValue(QString::fromLatin1(tag) + QStringLiteral("-d"), v.mid(6, 2));
    };
    doc.setValue(QStringLiteral("khmc"), text("khmc"));
    doc.setValue(QStringLiteral("age"), text("nl"));
    for (const char* f : {"lxdh", "dz", "jjlxr", "jjlxrdh", "xh", "cph", "sjlx", "jscx", "jl"})
        doc.setValue(QString::fromLatin1(f), text(f));
    ymd("sjrq", "sjrq");
    // The form prints just the hour, the first two characters of the start time: "1430" and
    // "14:30" both give 14.
    doc.setValue(QStringLiteral("sjkssj-h"), text("sjkssj").left(2));
    ymd("jszrq1", "jszrq1");
    ymd("jszrq2", "jszrq2");
    ymd("rq", "rq");
    doc.setValue(QStringLiteral("jxsmc"), dealerName);
    return doc.saveAs(target, error);
}

void Tkhscsjmlf::printDeclaration() {
    if (!resultTabShown() || !cds_khscsj->Active() || cds_khscsj->IsEmpty()) return;
    // The template is a word-processor document of our own format (.docx).
    const QString templateFile = QDir(GetExeDir()).filePath(QStringLiteral("excel/试驾声明_模板.docx"));
    // Checked before the dealer query, so a missing template gets its own message and nothing else
    // is attempted.
    if (!QFile::exists(templateFile)) {
        MessageBox(QStringLiteral("未找到模板文件,请联系管理员!"), QStringLiteral("错误"), MsgIcon::Error);
        return;
    }
    QString dealerName;
    // The dealer name is looked up by the code on the row itself, not by the code of the signed-in
    // dealer.
    QueryString(TrafficSql("dealer_name"), QStringLiteral("jxsmc"), dealerName,
                {{QStringLiteral("jxsh"), FieldText(cds_khscsj, QStringLiteral("jxsh"))}});
    // A configured desktop folder takes precedence over the system one. The customer name becomes
    // part of the file name, so it goes through `SafeFileName` first: characters such as / or :
    // are not allowed in Windows file names.
    const QString target =
        QDir(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir)
            .filePath(QStringLiteral("试驾声明(") +
                      SafeFileName(FieldText(cds_khscsj, QStringLiteral("khmc"))) + QStringLiteral(").docx"));
    QString error;
    if (!WriteTestDriveDeclaration(*cds_khscsj, dealerName, templateFile, target, &error)) {
        MessageBox(QStringLiteral("连接WORD服务器失败，请确定您已经正确安装。"), QStringLiteral("错误框"),
                   MsgIcon::Error);
        return;
    }
    ShellOpen(target);
}

// Moves new bookings into the test drives in two steps per booking: insert the drive here, then
// mark the booking in the other database. No transaction spans the two databases, so the order
// matters: marking first could lose a booking whose insert then failed.
void Tkhscsjmlf::fetchBookings() {
    // The bookings live in the after-sales database, reached through its own server.
    AppServerConnection* aftersales = dm->main_sktcnt;
    // Without a connection to the after-sales server the user gets the same message as with no
    // bookings.
    if (!aftersales) {
        MessageBox(QStringLiteral("微网站没有新预约试驾客户!"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    ClientDataSet* bookings = dm->pub_cds;
    OpenWith(*bookings, TrafficSql("micro_site_bookings"), {{QStringLiteral("fwzh"), ServiceStationNo}});
    if (bookings->IsEmpty()) {
        MessageBox(QStringLiteral("微网站没有新预约试驾客户!"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    for (bookings->First(); !bookings->Eof(); bookings->Next()) {
        // Each drive gets its number before the insert, from the same "khscsj" sequence that the
        // entry form uses.
        const QString zyh = DrawZyh(QStringLiteral("khscsj"));
        try {
            PrivateQuery insert;
            ExecuteWith(insert.ds(), TrafficSql("khscsj_insert_booking"),
                        {{QStringLiteral("zyh"), zyh},
                         {QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("jxsjc"), DealerShortName},
                         {QStringLiteral("khmc"), FieldText(bookings, QStringLiteral("khmc"))},
                         {QStringLiteral("lxdh"), bookings->FieldByName(QStringLiteral("lxdh")).AsString()},
                         {QStringLiteral("rq"), bookings->FieldByName(QStringLiteral("sjrq")).AsString()},
                         {QStringLiteral("cx"), FieldText(bookings, QStringLiteral("sjcx"))},
                         {QStringLiteral("czymc"), OperatorName},
                         {QStringLiteral("memo"), bookings->FieldByName(QStringLiteral("memo")).AsString()}});
        } catch (const Error& e) {
            // A failed insert ends the whole run. With three bookings and a failure at the second,
            // the first stays inserted, while the second and third remain unmarked for a later
            // run.
            LogCaught();
            MessageBox(QStringLiteral("微网站预约试驾客户获取失败，错误原因：") +
                           (RefusalTold(e) ? QString() : e.message()),
                       QStringLiteral("提示"), MsgIcon::Information);
            return;
        }
        try {
            // The update must go to the server the bookings came from, so it reuses that
            // connection and the provider name of the opened dataset.
            PrivateQuery mark(aftersales, bookings->ProviderName());
            ExecuteWith(mark.ds(), TrafficSql("micro_site_booking_fetched"),
                        {{QStringLiteral("lsh"), bookings->FieldByName(QStringLiteral("lsh")).Value()}});
        } catch (const Error&) {
            // A separate try block keeps a failed mark from ending the loop: the drive is already
            // stored, so the remaining bookings still get their turn.
            LogCaught();
            // A booking left unmarked is fetched again next time.
        }
    }
    // Reached when no insert failed, since a failed one returns above.
    MessageBox(QStringLiteral("微网站预约试驾客户获取成功。"), QStringLiteral("提示"), MsgIcon::Information);
}

} // namespace tarvik
