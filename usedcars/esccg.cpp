/*
 * Runs the list window for acquisition deals: a tab bar over two stacked grids, the first tab for
 * seller prospects and the rest for deals. A search fills one of two client data sets held by dm2,
 * and the deal tabs then narrow the loaded rows with a client-side filter instead of asking the
 * server again. Open, void and delete work on the current deal, while new appends a row and hands
 * the same data set to the modal editor. Import turns a sheet into one JSON document, checks its
 * cell widths, sends it in a single statement and lists the deals that come back.
 */
#include "usedcars/esccg.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/importchecks.h"
#include "core/listscope.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectlinks.h"
#include "usedcars/esccgxj.h"
#include "usedcars/escdeal.h"
#include "usedcars/escdeallist.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"
#include "usedcars/escprint2.h"
#include "usedcars/escxsparts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// The first tab's caption. Code recognises this tab by its position, index 0, and not by this
// text.
const char* const kProspectTab = "未建档";

// The columns of the acquisition sheet, in their order (column 1 to 55).
const char* const kImportColumns[] = {
    "kh_mc", "kh_dh", "kh_xb", "kh_sfzh", "kh_lxr", "kh_lxdh", "kh_address", "kh_memo", "sglx",  "xsymc", "memo",
    "bj",    "ygj",   "scj",   "pgj",     "dj",     "cm",      "dph",        "cx1",     "cx",    "cph",   "fdjh",
    "fdjlx", "scrq",  "gcrq",  "cllb",    "ys",     "nsys",    "bslx",       "pl",      "cqzl",  "cp",    "cd",
    "cjqk",  "yyt",   "zscs",  "syxz",    "xslc",   "zzs",     "sdrq",       "tcdd",    "xsz",   "ks",    "qtzz",
    "ck",    "ll",    "ylqx",  "byqx",    "kcrq",   "ssdq",    "sg",         "scpgrq",  "mcpgrq", "jhgcrq", "jhscrq"};

QVector<GridColumn> prospectColumns() {
    QVector<GridColumn> c = EscColumns({{"zyh", "流水号"},    {"zhjg", "状态"},     {"rq", "接洽日期"},   {"sj", "接洽时间"},
                       {"lffs", "客户来源"}, {"khlb", "客户级别"}, {"cx", "车型"},       {"khmc", "客户名称"},
                       {"lxdh", "联系人手机"}, {"sgy", "收购员"},  {"qrr", "审核人"},    {"qrsj", "审核时间"},
                       {"xb", "性别"},       {"sf", "身份"},       {"cs", "城市"},       {"xq", "兴趣"},
                       {"yb", "邮编"},       {"dh", "电话"},       {"nl", "年龄"},       {"grah", "个人爱好"},
                       {"lxr", "联系人"},    {"email", "邮箱"},    {"address", "地址"},  {"lxdh", "联系电话"},
                       {"sfzh", "身份证号"}, {"gzdw", "工作单位"}, {"memo", "备注"}});
    WidenColumns(c, {QStringLiteral("qrsj"), QStringLiteral("sfzh")});
    return c;
}

// The date columns of the sheet.
bool dateColumn(const char* column) {
    // Has to follow kImportColumns: a date column missing here would send a typed "2024-5-7" on as
    // written instead of as "20240507".
    static const QSet<QString> dates{"scrq", "gcrq", "sdrq", "kcrq", "scpgrq", "mcpgrq", "jhgcrq", "jhscrq"};
    return dates.contains(QLatin1String(column));
}

// A cell as the deal takes it: its trimmed text; in a date column a date cell, or a text written
// "yyyy-M-d" or "yyyy/M/d", as "yyyymmdd".
QString cellText(const Sheet& sheet, int row, int col) {
    // A true date cell is converted by its type, whatever column it stands in; the column name
    // matters just for typed text.
    const QVariant v = sheet.value(row, col);
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    const QString text = sheet.text(row, col).trimmed();
    // In scrq the text "2024/5/7" fails the first format, fits the second and becomes "20240507".
    // The same text in memo is left alone.
    if (dateColumn(kImportColumns[col]))
        for (const char* format : {"yyyy-M-d", "yyyy/M/d"}) {
            const QDate d = QDate::fromString(text, QLatin1String(format));
            if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
        }
    // Also reached by a date text that fits neither format, such as "20240507" or "2024-2-30": it
    // goes on as typed.
    return text;
}

} // namespace

// Builds {"jxsh", "czy", "rows": [...]}, where each row object carries all 55 column keys with
// string values, blank cells as empty strings. Column order in the sheet decides the key, so the
// sheet's headings are not looked at.
QString DealSheetDocument(const Sheet& sheet, const QString& dealer, const QString& operatorName, int* rows) {
    QJsonArray lines;
    // Row 0 is the heading. The first row with a blank first column ends the data: with rows 1 and
    // 2 filled, row 3 blank there and row 4 filled, two lines are taken. DealSheetRefusal has to
    // stop by the same condition, or it would judge other rows than those sent.
    for (int r = 1; r < sheet.rowCount() && !sheet.text(r, 0).trimmed().isEmpty(); ++r) {
        QJsonObject row;
        for (int c = 0; c < int(std::size(kImportColumns)); ++c)
            row.insert(QLatin1String(kImportColumns[c]), cellText(sheet, r, c));
        lines.append(row);
    }
    // The count is optional; a null pointer skips it.
    if (rows) *rows = int(lines.size());
    const QJsonObject doc{{QStringLiteral("jxsh"), dealer}, {QStringLiteral("czy"), operatorName}, {QStringLiteral("rows"), lines}};
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// Answers the first refusal, going row by row and left to right, or an empty string when every
// cell fits. It measures the converted text, the same that goes into the document: "2024-5-17" in
// a date column counts as the eight characters of "20240517".
QString DealSheetRefusal(const Sheet& sheet, const ImportColumnWidths& widths) {
    for (int r = 1; r < sheet.rowCount() && !sheet.text(r, 0).trimmed().isEmpty(); ++r)
        for (int c = 0; c < int(std::size(kImportColumns)); ++c) {
            // Columns are told to the user counting from 1, so dph at index 17 is named "第18列".
            const QString refused =
                widths.refusal(QLatin1String(kImportColumns[c]), S("第%1列").arg(c + 1), cellText(sheet, r, c));
            if (!refused.isEmpty()) return ImportLinePrefix(r) + refused;
        }
    return {};
}

Tesc_cg_f::Tesc_cg_f()
    : ListForm({.formName = QStringLiteral("esc_cg_f"),
                .caption = S("收购车辆"),
                .dataSet = dm2->cds_esc_jy,
                .keyFields = QStringLiteral("jxsh;zyh"),
                .filtersPerRow = 4}),
      Search(new DealSearchPanel) {
    // The data set is reached through dm2 and not owned by the window, so the tab's filter and the
    // loaded rows are cleared on closing instead of staying behind for its next use.
    releaseWhenClosed([] {
        dm2->cds_esc_jy->SetFiltered(false);
        dm2->cds_esc_jy->Close();
    });
    addFilter(S("创建日期"), Search->dates());
    addFilter(S("客户名称"), Search->CustomerEdit);
    addFilter(S("销售员"), Search->SalespersonEdit);
    addFilter(S("底盘号"), Search->VinEdit);
    addFilter(S("流水号"), Search->NumberEdit);
    addFilter(S("车牌号"), Search->PlateEdit);
    countText = [](int rows) { return S("共检索到【 %1 】份收购信息").arg(rows); };

    // The prospect tab has to stay first, since prospectTab() tests for index 0. The other
    // captions are also the keys handed to DealTabFilter, so rewording one here without that
    // function changes what the tab shows.
    const ListTabPages pages =
        PutTabsOverGrid(this, "tabs",
                        {S(kProspectTab), S("全部"), S("未确认"), S("已确认"), S("审核通过"), S("审核未通过"),
                         S("已作废"), S("已入库"), S("撤销寄售"), S("已结账")});
    Tabs = pages.tabs;
    pages_ = pages.stack;
    ProspectGrid = new DataGrid;
    ProspectGrid->setObjectName(QStringLiteral("ProspectGrid"));
    ProspectGrid->setDataSet(dm2->cds_esc_kh_sg);
    ProspectGrid->setColumns(prospectColumns());
    pages_->addWidget(ProspectGrid);
    pages_->addWidget(grid());
    grid()->setColumns(DealColumns(false));
    // Tab and page are set before currentChanged is connected, so this choice does not run
    // tabChanged() during construction.
    Tabs->setCurrentIndex(1);
    pages_->setCurrentWidget(grid());
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    // Double-clicking a prospect starts a new deal filled from it. The lambda reads NewAction when
    // clicked, so it may be connected before the action exists.
    connect(ProspectGrid, &DataGrid::rowDoubleClicked, this, [this] { NewAction->run(); });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    auto action = [this](const char* caption, const char* right, std::function<void()> body) {
        return addAction({.caption = S(caption), .rightCode = right ? QLatin1String(right) : QString()},
                         std::move(body));
    };
    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090201"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] {
                                 // One button serves both lists; the tab in front decides which
                                 // data set is filled.
                                 if (prospectTab())
                                     searchProspects();
                                 else
                                     search();
                             });
    NewAction = action("新建", "B090202", [this] { NewClick(); });
    OpenAction = action("打开", "B090203", [this] { OpenClick(); });
    DeleteAction = action("删除", "B090205", [this] { DeleteClick(); });
    VoidAction = action("作废", "B090206", [this] { VoidClick(); });
    PrintAction = action("打印", "B090208", [this] { PrintClick(); });
    ExportAction = action("导出", "B090207", [this] {
        if (hasDeals()) ExportGridToFile(dataSet(), grid());
    });
    ImportAction = action("导入", "B010809", [this] { ImportClick(); });
    HelpAction = action("帮助", nullptr, [] {});
    CloseAction = addCloseAction(S("关闭"));
    setFocusProxy(Search->NumberEdit);
}

Tesc_cg_f::~Tesc_cg_f() {
    delete Search;
}

void Tesc_cg_f::firstShown() {
    RunGuarded([this] {
        // 1. The head-office link; 2. the month to date and the search; 3. the approval switch.
        EnsureHeadOfficeLink();
        // The dates go in before the search runs, because the query reads them from the panel.
        Search->setThisMonth();
        SearchAction->run();
        Search->NumberEdit->setFocus();
        // Kept in the window and copied into each editor that NewClick and OpenClick create.
        HeadOfficeApproval = ReadHeadOfficeApproval(HeadOfficeApproval);
    });
}

void Tesc_cg_f::RunSearch() {
    SearchAction->run();
}

bool Tesc_cg_f::prospectTab() const {
    return Tabs->currentIndex() == 0;
}

bool Tesc_cg_f::hasDeals() const {
    // Active() comes first so that a list not yet searched answers false without being asked for
    // its rows. The commands on the current deal start with this test.
    return dataSet()->Active() && !dataSet()->IsEmpty();
}

QueryBuilder Tesc_cg_f::buildQuery() {
    return Search->dealQuery();
}

void Tesc_cg_f::afterSearch() {
    // The filter is off while counting, so the label tells what the search found: 12 deals found
    // and 3 of them on the current tab still reads 12. The tab's filter is put back afterwards.
    dataSet()->SetFiltered(false);
    countLabel()->setText(countText(dataSet()->RecordCount()));
    countLabel()->setVisible(true);
    const QString filter = DealTabFilter(Tabs->tabText(Tabs->currentIndex()));
    dataSet()->SetFilter(filter);
    // A tab with an empty filter text shows the whole result, so filtering is switched off for it.
    dataSet()->SetFiltered(!filter.isEmpty());
}

// Switching tabs runs no query: deal tabs refilter the rows already loaded, and the prospect tab
// shows what its last search left.
void Tesc_cg_f::tabChanged() {
    const bool prospects = prospectTab();
    pages_->setCurrentWidget(prospects ? static_cast<QWidget*>(ProspectGrid) : grid());
    // The date caption is found through its buddy, the date range field. Its wording changes
    // because the same range limits rq, the contact date, in a prospect search.
    for (QLabel* caption : queryPanel()->findChildren<QLabel*>())
        if (caption->buddy() == Search->dates()) caption->setText(prospects ? S("接洽日期") : S("创建日期"));
    // The deals keep their previous filter while the prospect tab is in front; returning to a deal
    // tab sets it anew.
    if (prospects) return;
    const QString filter = DealTabFilter(Tabs->tabText(Tabs->currentIndex()));
    ClientDataSet* ds = dataSet();
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

void Tesc_cg_f::searchProspects() {
    QueryBuilder q(EscDealSql("sellers"));
    // Keeps prospects that have a reviewer and are not yet closed as won. In SQL a null zhjg fails
    // "<>" too, so such a row is not listed.
    q.where(QStringLiteral("coalesce(rtrim(qrr), '') <> '' and zhjg <> :won"), {{QStringLiteral("won"), S("已成交")}});
    q.where(QStringLiteral("rq >= :from_rq and rq <= :to_rq"),
            {{QStringLiteral("from_rq"), Search->fromDate()}, {QStringLiteral("to_rq"), Search->toDate()}});
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.optional(QStringLiteral("khmc like :khmc"), QStringLiteral("khmc"), Contains(Search->CustomerEdit->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Search->VinEdit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(Search->PlateEdit->text().trimmed()));
    ListScope scope;
    // The dealer condition is already set above with rtrim, so the scope is left to restrict by
    // the salesperson column jqr.
    scope.dealerColumn.clear();
    scope.salespersonColumns = {QStringLiteral("jqr")};
    ScopeToOperator(q, scope);
    q.orderBy(QStringLiteral("zyh"));
    ClientDataSet* ds = dm2->cds_esc_kh_sg;
    q.applyTo(*ds);
    ds->SetFiltered(false);
    ds->Open();
    countLabel()->setText(S("共检索到【 %1 】份客户接待纪录").arg(ds->RecordCount()));
    countLabel()->setVisible(true);
}

void Tesc_cg_f::NewClick() {
    ClientDataSet* ds = dataSet();
    // Append needs an open data set; before any search, the deals_empty query opens it.
    if (!ds->Active()) OpenWith(*ds, EscDealSql("deals_empty"));
    ds->Append();
    SetNewDealDefaults(*ds);
    ClientDataSet* sellers = dm2->cds_esc_kh_sg;
    // Copies from the current prospect, and just when the command is given on the prospect tab
    // with a prospect loaded. It comes after Append and the defaults, since it writes into that
    // new row.
    if (prospectTab() && sellers->Active() && !sellers->IsEmpty()) CopySellerProspect(*sellers, *ds);
    Tesc_cg_xj_f editor(dataSet());
    // Set before ExecModal, as is the approval switch; the editor works on the row appended above
    // through the shared data set.
    editor.EditMode = QStringLiteral("xj");
    editor.HeadOfficeApproval = HeadOfficeApproval;
    ExecModal(editor);
}

void Tesc_cg_f::OpenClick() {
    if (!hasDeals()) return;
    Tesc_cg_xj_f editor(dataSet());
    editor.HeadOfficeApproval = HeadOfficeApproval;
    // An existing deal opens for reading: saving is disabled and the fields are locked, in the
    // button colour.
    editor.save_btn->setEnabled(false);
    editor.SetControlsEditable(false, editor.palette().color(QPalette::Button));
    ExecModal(editor);
}

void Tesc_cg_f::VoidClick() {
    if (!hasDeals()) return;
    ClientDataSet* ds = dataSet();
    if (EscText(ds, "zt") != QLatin1String(kDealSaved)) {
        MessageBox(S("只能作废未确认的收购单。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("确认要作废该收购单吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        // Names both the state the deal is expected to be in and the new one, since the zt tested
        // above comes from the loaded list, which may be older than the table.
        MoveDeal(EscText(ds, "jxsh"), EscText(ds, "zyh"), kDealSaved, kDealVoided);
    } catch (const Error&) {
        MessageBox(FailureWords(S("该收购单作废失败。")), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该收购单作废成功。"), S("提示"), MsgIcon::Information);
    refresh();
}

void Tesc_cg_f::DeleteClick() {
    if (!hasDeals()) return;
    ClientDataSet* ds = dataSet();
    // The codes are compared as text, so they must sort in the order of a deal's progress; as text
    // "10" would come before "2". Codes up to and including the confirmed one may be deleted.
    if (EscText(ds, "zt") > QLatin1String(kDealConfirmed)) {
        MessageBox(S("不能删除已审核的收购单。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("确认要删除该收购单吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // The state is a condition of the statement: a deal approved meanwhile stays.
    qint64 deleted = 0;
    try {
        HeadOfficeQuery q;
        deleted = ExecuteWith(q.ds(),
                              EscDealSql("deal_delete"),
                              {{QStringLiteral("jxsh"), EscText(ds, "jxsh")}, {QStringLiteral("zyh"), EscText(ds, "zyh")}});
    } catch (const Error&) {
        LogCaught();
        // An error ends in the same message as a statement that matched no row; the log keeps the
        // cause.
        deleted = 0;
    }
    // The two keys name one deal, so one deleted row is success; 0 means that the deal was gone or
    // its state no longer allowed it.
    if (deleted != 1) {
        MessageBox(S("该收购单删除失败。"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该收购单删除成功。"), S("提示"), MsgIcon::Information);
    refresh();
}

void Tesc_cg_f::PrintClick() {
    if (!hasDeals()) return;
    // Not modal: it prints whatever deal is current when a button is pressed.
    auto* print = new Tescprintf2(this);
    // Nothing keeps the pointer, so the window frees itself on closing; as a child of the list it
    // also goes when the list does.
    print->setAttribute(Qt::WA_DeleteOnClose);
    // Centres it over the list: with the list's centre at (800, 500) and a window of 400 by 300,
    // the corner goes to (600, 350).
    print->move(mapToGlobal(rect().center()) - QPoint(print->width() / 2, print->height() / 2));
    print->show();
}

void Tesc_cg_f::ImportClick() {
    FileDialogRequest request;
    request.filter = S("Excel文档（*.xls）|*.xls");
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return;
    qsizetype stored = 0;
    try {
        Workbook book;
        QString error;
        // A workbook without sheets may leave the error text empty; the handler below then shows
        // its heading alone.
        if (!book.load(path, &error) || book.sheets.isEmpty()) throw DataSetError(error);
        ClientDataSet* ds = dataSet();
        // Opened without rows because ImportColumnWidths is built from this data set. The earlier
        // list is gone from here on, even if the import is refused later.
        OpenWith(*ds, EscDealSql("deals_empty"));
        int rows = 0;
        const QString doc =
            DealSheetDocument(book.sheets.first(), DealerCode.trimmed(), OperatorName.trimmed(), &rows);
        if (rows == 0) {
            MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
            return;
        }
        // The file goes in whole or not at all: a cell wider than its column refuses it.
        const QString tooLong = DealSheetRefusal(book.sheets.first(), ImportColumnWidths(*ds));
        // Thrown before the import statement is sent, so nothing has been stored; the handler
        // below shows the words.
        if (!tooLong.isEmpty()) throw DataSetError(tooLong);
        HeadOfficeQuery q;
        q.open(EscDealSql("deal_import"),
               {{QStringLiteral("doc"), doc}});
        // Kept in the order the statement returns them, because the first and last number are what
        // the list is reloaded by.
        QStringList numbers;
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->Fields(0).AsString().trimmed();
        // Counts the numbers returned, not the lines read from the sheet, for the closing message.
        stored = numbers.size();
        // The list shows the rows just imported.
        if (!numbers.isEmpty())
            OpenWith(*ds,
                     EscDealSql("deals_imported"),
                     {{QStringLiteral("jxsh"), DealerCode.trimmed()},
                      {QStringLiteral("first"), numbers.first()},
                      {QStringLiteral("last"), numbers.last()}});
    } catch (const Error& e) {
        LogCaught();
        // The detail is added on a second line unless it is empty or RefusalTold(e) holds.
        MessageBox(S("收购信息导入失败！") + (e.message().isEmpty() || RefusalTold(e)
                                                  ? QString()
                                                  : QLatin1Char('\n') + e.message()),
                   S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("收购信息导入完毕！") + QLatin1Char('\n') + S("共导入%1行。").arg(stored), S("提示"),
               MsgIcon::Information);
}

} // namespace tarvik
