/*
 * Runs three similar boards from one declaration each: BoardList builds the filters, tabs, grids
 * and buttons out of a BoardDecl, and the small subclasses supply the declaration and, where rows
 * can be written, an editor. One query fills one dataset that the grids of a board share; a page
 * is merely a row filter on it, so changing pages reads nothing from the server. BoardEditor works
 * directly on the dataset's current row, which NewClick appends before the editor opens. Its Save
 * applies the row and its closeQuery throws away what was not applied.
 */
#include "organisation/zxdy.h"

#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

const QString kBoardTip = QStringLiteral("提示");

// The pages' row filters: everything but the withdrawn "-1", the open ones, the settled ones.
const char* const kPageFilters[] = {"zt<>'-1'", "zt='0'", "zt='1'"};

// An empty text hides the label, so passing one is how the callers clear a stale count.
void showBoardCount(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

// Builds the board in dependency order: filters, grids, tabs, buttons, then the starting dates and
// the first search. The declaration is copied into decl_ because buildQuery needs it on later
// searches.
BoardList::BoardList(const BoardDecl& decl)
    : ListForm({.formName = QString::fromUtf8(decl.formName),
                .caption = QString::fromUtf8(decl.caption),
                .dataSet = decl.dataSet,
                .keyFields = QStringLiteral("bh"),
                .filtersPerRow = 4}),
      decl_(decl) {
    ClientDataSet* ds = decl.dataSet;
    // The dataset belongs to the data module and outlives this form, so its filter is taken off
    // and it is closed for the next user. Only the pointer is captured, nothing of the form
    // itself.
    releaseWhenClosed([ds] {
        ds->SetFiltered(false);
        ds->Close();
    });
    FromEdit = addFilter(QString::fromUtf8(decl.dateCaption), new DBDateEdit);
    FromEdit->setObjectName(QStringLiteral("ksrq"));
    ToEdit = addFilter(QStringLiteral("至"), new DBDateEdit);
    ToEdit->setObjectName(QStringLiteral("jsrq"));
    TextEdit = addFilter(QString::fromUtf8(decl.textCaption), new QLineEdit);
    TextEdit->setObjectName(QStringLiteral("nr_edit"));

    grid()->setColumns(decl.firstColumns);
    // The grid's own sorting is off because a click on a title is answered by SortDataSetByColumn
    // on the dataset's named index.
    grid()->setTitleSort(false);
    grid()->setToolTip(QStringLiteral("鼠标双击打开信息"));
    const QString index = QString::fromUtf8(decl.indexName);
    connect(grid(), &DataGrid::titleClicked, this,
            [ds, index](const QString& field) { SortDataSetByColumn(ds, index, field); });
    Grids << grid();
    if (!decl.pages.isEmpty()) {
        // Only a board with pages gets tabs. The first grid is the list form's own and moves into
        // the stack, which afterSearch relies on when it takes the grid's parent for the stack.
        const ListTabPages pages = PutTabsOverGrid(this, "PageControl1", decl.pages, TabPlace::Below);
        Pages = pages.tabs;
        Pages->setToolTip(QStringLiteral("双击查看明细！"));
        pages.stack->addWidget(grid());
        // Starts at 1 since the first page already has its grid; the added ones are named grid2,
        // grid3 and so on and show the same dataset.
        for (int i = 1; i < decl.pages.size(); ++i) {
            auto* g = new DataGrid;
            g->setObjectName(QStringLiteral("grid%1").arg(i + 1));
            g->setDataSet(ds);
            g->setColumns(decl.otherColumns);
            g->setTitleSort(false);
            g->setToolTip(QStringLiteral("鼠标双击打开信息"));
            pages.stack->addWidget(g);
            Grids << g;
        }
        QStackedWidget* stack = pages.stack;
        // The stack must follow the tab bar by hand, and only then is the filter changed to suit
        // the page.
        connect(Pages, &QTabBar::currentChanged, this, [this, stack](int page) {
            stack->setCurrentIndex(page);
            pageChanged();
        });
        // OpenAction does not exist yet at this point. The handler reaches it through the form
        // when the double click comes, by which time it has been made.
        connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    }

    SearchAction =
        addAction({.caption = QStringLiteral("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                  [this] { RunSearch(); });
    // Without pages both pointers stay null, so code that uses NewAction or OpenAction from
    // outside must check them.
    if (!decl.pages.isEmpty()) {
        NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { NewClick(); });
        OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenClick(); });
    }
    CloseAction = addCloseAction(QStringLiteral("关闭"));

    // A board with pages starts at the first of the month, one without at the first of the year:
    // on 20240315 that gives 20240301 or 20240101.
    const QString today = ProspectToday();
    FromEdit->setValue(decl.pages.isEmpty() ? today.left(4) + QStringLiteral("0101")
                                            : today.left(6) + QStringLiteral("01"));
    ToEdit->setValue(today);
    TextEdit->setFocus();
    // Comes last because the search reads the date boxes and writes to the tabs. Virtual calls
    // made during this constructor stop at BoardList, so an override of buildQuery or afterSearch
    // in a derived board would not be reached from here.
    SearchAction->run();
}

// Both dates are bound as the statement's own parameters. The text condition is added apart from
// them: only the column name from the declaration becomes part of the SQL, and the typed text
// travels as the parameter nr.
QueryBuilder BoardList::buildQuery() {
    QueryBuilder q(SiteSql(decl_.statement),
                   {{QStringLiteral("ksrq"), FromEdit->value()}, {QStringLiteral("jsrq"), ToEdit->value()}});
    // instr matches the typed text literally ("%" and "_" included).
    q.optional(QStringLiteral("instr(%1, :nr) > 0").arg(QLatin1String(decl_.textColumn)),
               QStringLiteral("nr"), ValueOrNull(TextEdit->text()));
    // Only the board without pages has an order added here, by its date column.
    if (decl_.pages.isEmpty()) q.orderBy(QLatin1String(decl_.dateColumn));
    return q;
}

// The old count goes before the search starts, so it cannot stand beside rows it does not
// describe.
void BoardList::RunSearch() {
    showBoardCount(countLabel(), QString());
    search();
}

// Brings a fresh result back to the first page and its filter, whatever page was open before, and
// then reports the count.
void BoardList::afterSearch() {
    ClientDataSet* ds = dataSet();
    if (Pages) {
        // With signals on, resetting the tab would run pageChanged, which filters and counts by
        // itself. Blocking them also silences the handler that turns the stack, hence the explicit
        // switch of the stack below.
        const QSignalBlocker block(Pages);
        Pages->setCurrentIndex(0);
        static_cast<QStackedWidget*>(grid()->parentWidget())->setCurrentIndex(0);
        ds->SetFilter(QString::fromLatin1(kPageFilters[0]));
        ds->SetFiltered(true);
    }
    // Counted after the filter is set, so that withdrawn rows are not meant to be included; a
    // board without pages sets no filter.
    showBoardCount(countLabel(), QStringLiteral("共检索到【%1】条信息！").arg(ds->RecordCount()));
}

// Goes through the tab bar so that its signal turns the stack and changes the filter; on a board
// without pages it does nothing.
void BoardList::SetPage(int page) {
    if (Pages) Pages->setCurrentIndex(page);
}

// Swaps the filter on the shared dataset and recounts. The filter is set even while the dataset is
// closed, but a count is shown only when it is open.
void BoardList::pageChanged() {
    ClientDataSet* ds = dataSet();
    showBoardCount(countLabel(), QString());
    // The index is held within the three entries of kPageFilters. A fourth page would need its own
    // filter there and a higher bound here, or it would show the rows of the third.
    ds->SetFilter(QString::fromLatin1(kPageFilters[qBound(0, Pages->currentIndex(), 2)]));
    ds->SetFiltered(true);
    if (ds->Active())
        showBoardCount(countLabel(), QStringLiteral("共检索到[ %1 ]条记录").arg(ds->RecordCount()));
}

// The row is appended first because the editor has no data of its own and fills in whatever row is
// current. If the operator gives up, the editor's closeQuery removes it again.
void BoardList::NewClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) return;
    ds->Append();
    // The editor is dereferenced without a test, so a board declared with pages must override
    // makeEditor; the base version returns null.
    std::unique_ptr<EntryForm> editor(makeEditor());
    editor->OpenMode = QStringLiteral("new");
    ExecModal(*editor);
}

// Opens the row under the cursor of the shared dataset, whichever page's grid displays it; an
// empty page has none to open.
void BoardList::OpenClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    std::unique_ptr<EntryForm> editor(makeEditor());
    editor->OpenMode = QStringLiteral("open");
    ExecModal(*editor);
}

// The page captions stand in the order of kPageFilters: all, open, settled. The other pages' grids
// add the branch column fgsh, which the first leaves out.
Tzxdy_u::Tzxdy_u()
    : BoardList({.formName = "zxdy_u",
                 .caption = "在线答疑",
                 .dataSet = dm->cds_zxdy,
                 .statement = "questions",
                 .dateColumn = "twsj",
                 .textColumn = "wt",
                 .dateCaption = "提问日期",
                 .textCaption = "问题",
                 .indexName = "cds_zxdyIndex1",
                 .pages = {QStringLiteral("全部"), QStringLiteral("未解答"), QStringLiteral("已解答")},
                 .firstColumns = QVector<GridColumn>({{"jxsh", "经销商号"},
                                                      {"jxsmc", "经销商名称"},
                                                      {"czymc", "提问人"},
                                                      {"wt", "问题"},
                                                      {"twsj", "提问时间"},
                                                      {"zt", "状态"},
                                                      {"jd", "解答"},
                                                      {"jdr", "解答人"},
                                                      {"jdsj", "解答时间"},
                                                      {"memo", "备注"},
                                                      {"bh", "编号"}}),
                 .otherColumns = QVector<GridColumn>({{"jxsh", "经销商号"},
                                                      {"jxsmc", "经销商名称"},
                                                      {"fgsh", "分管商号"},
                                                      {"czymc", "操作员名称"},
                                                      {"wt", "问题"},
                                                      {"twsj", "提问时间"},
                                                      {"zt", "状态"},
                                                      {"jd", "解答"},
                                                      {"jdr", "解答人"},
                                                      {"jdsj", "解答时间"},
                                                      {"memo", "备注"},
                                                      {"bh", "编号"}})}) {}

EntryForm* Tzxdy_u::makeEditor() {
    return new Tzxdy_newf(this);
}

// The same three pages as the question board. Here the first grid omits the person in charge, fzr,
// which the other pages show.
Txtgj_u::Txtgj_u()
    : BoardList({.formName = "xtgj_u",
                 .caption = "系统改进建议",
                 .dataSet = dm->cds_xtgj,
                 .statement = "suggestions",
                 .dateColumn = "tjsj",
                 .textColumn = "gjnr",
                 .dateCaption = "提交日期",
                 .textCaption = "改进内容",
                 .indexName = "cds_xtgjIndex1",
                 .pages = {QStringLiteral("全部"), QStringLiteral("未解决"), QStringLiteral("已解决")},
                 .firstColumns = QVector<GridColumn>({{"jxsh", "经销商号"},
                                                      {"jxsmc", "经销商名称"},
                                                      {"czy", "提交人"},
                                                      {"tjsj", "提交时间"},
                                                      {"xqlx", "需求类型"},
                                                      {"gnmk", "功能模块"},
                                                      {"gjnr", "改进内容"},
                                                      {"zt", "状态"},
                                                      {"wcsj", "完成时间"},
                                                      {"xgsm", "改进说明"}}),
                 .otherColumns = QVector<GridColumn>({{"jxsh", "经销商号"},
                                                      {"jxsmc", "经销商名称"},
                                                      {"czy", "提交人"},
                                                      {"tjsj", "提交时间"},
                                                      {"zt", "状态"},
                                                      {"xqlx", "需求类型"},
                                                      {"gnmk", "功能模块"},
                                                      {"gjnr", "改进内容"},
                                                      {"fzr", "负责人"},
                                                      {"wcsj", "完成时间"},
                                                      {"xgsm", "改进说明"}})}) {}

EntryForm* Txtgj_u::makeEditor() {
    return new Txtgj_newf(this);
}

// The empty page list is what makes this board read-only: it gets one grid and neither a New nor
// an Open button, so no editor is declared.
Tsjsm_u::Tsjsm_u()
    : BoardList({.formName = "sjsm_u",
                 .caption = "升级说明 ",
                 .dataSet = dm->cds_sjsm,
                 .statement = "upgrade_notes",
                 .dateColumn = "sj",
                 .textColumn = "nr",
                 .dateCaption = "升级日期",
                 .textCaption = "内容",
                 .indexName = "CDS_sjsmIndex1",
                 .pages = {},
                 .firstColumns = QVector<GridColumn>({{"sj", "日期"}, {"nr", "内容"}, {"memo", "备注"}}),
                 .otherColumns = {}}) {}

// The three field names are kept as bare pointers, not copies, so callers must pass text that
// outlives the editor, as the string literals of the two editors do.
BoardEditor::BoardEditor(ClientDataSet* ds, const char* textField, const char* operatorField,
                         const char* dateField, QWidget* parent)
    : DocumentForm(ds, parent), textField_(textField), operatorField_(operatorField), dateField_(dateField) {
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { Save(); });
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] { reject(); });
}

// Stamps a new row with dealer, branch, operator and date; a row opened from the list keeps the
// values it has.
void BoardEditor::firstShown() {
    ClientDataSet* ds = master();
    if (OpenMode == QLatin1String("new")) {
        // After NewClick the row is still being inserted and can be written at once. Edit is
        // needed only if it has dropped back to browsing.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        ds->FieldByName(QStringLiteral("jxsmc")).SetAsString(DealerShortName);
        ds->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
        ds->FieldByName(QString::fromUtf8(operatorField_)).SetAsString(OperatorName);
        ds->FieldByName(QString::fromUtf8(dateField_)).SetAsString(ProspectToday());
    }
    if (QWidget* memo = control(QString::fromUtf8(textField_))) memo->setFocus();
    // A settled row, status "1", cannot be saved from here, which matters because Save would set
    // it back to open. A new row has no such status and may be saved.
    SaveAction->setEnabled(OrgText(ds, "zt") != QLatin1String("1"));
}

// Not the platform save: the editor closes after a refused save as well, its changes dropped.
void BoardEditor::Save() {
    // Sets the status, posts, applies and closes. The list is reopened only after a successful
    // save; after a refusal the posted row is still waiting in the dataset for closeQuery to drop.
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    // Each save marks the row as open, so it appears under the second filter, zt='0'.
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("0"));
    // The row has to be posted before ApplyChanges, which works on the dataset's recorded changes.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    if (!ApplyChanges(*ds)) {
        MessageBox(QStringLiteral("信息保存失败"), kBoardTip, MsgIcon::Information);
    } else {
        MessageBox(QStringLiteral("信息保存成功."), kBoardTip, MsgIcon::Information);
        ReopenQuietly(*ds);
    }
    reject();
}

bool BoardEditor::closeQuery() {
    // Whatever was not applied goes: an abandoned new row leaves the list.
    ClientDataSet* ds = master();
    // Two steps for two kinds of leftovers: Cancel ends an edit or insert still in progress, and
    // CancelUpdates takes back rows that were posted but not applied, as after a refused save.
    if (ds->Active()) {
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
        ds->CancelUpdates();
    }
    // Closing is never refused and no question is asked, so unsaved typing is lost.
    return true;
}

// Names the fields the base class works with: the question text gets the focus, and the asker and
// the asking date are stamped on a new row.
Tzxdy_newf::Tzxdy_newf(QWidget* parent) : BoardEditor(dm->cds_zxdy, "wt", "czymc", "twsj", parent) {
    setObjectName(QStringLiteral("zxdy_newf"));
    setWindowTitle(QStringLiteral("在线提问"));
    addField({.field = QStringLiteral("jxsh"), .label = QStringLiteral("经销商号"), .readOnly = true});
    addField({.field = QStringLiteral("jxsmc"), .label = QStringLiteral("经销商名称"), .readOnly = true});
    addField({.field = QStringLiteral("twsj"),
              .label = QStringLiteral("提问时间"),
              .readOnly = true,
              .editMask = QStringLiteral("!9999/99/00;0;_")});
    // From here on each field has a row to itself, giving the two memos the full width.
    setFieldsPerRow(1);
    addField({.field = QStringLiteral("wt"), .label = QStringLiteral("提问内容"), .editor = Editor::Memo});
    addField({.field = QStringLiteral("jd"),
              .label = QStringLiteral("解决方案"),
              .editor = Editor::Memo,
              .readOnly = true});
}

// Differs from the question editor in its two extra inputs, the kind of request and the module
// concerned, and in the fields it hands to the base class.
Txtgj_newf::Txtgj_newf(QWidget* parent) : BoardEditor(dm->cds_xtgj, "gjnr", "czy", "tjsj", parent) {
    setObjectName(QStringLiteral("xtgj_newf"));
    setWindowTitle(QStringLiteral("改进建议"));
    addField({.field = QStringLiteral("jxsh"), .label = QStringLiteral("经销商号"), .readOnly = true});
    addField({.field = QStringLiteral("jxsmc"), .label = QStringLiteral("经销商名称"), .readOnly = true});
    addField({.field = QStringLiteral("tjsj"),
              .label = QStringLiteral("提交时间"),
              .readOnly = true,
              .editMask = QStringLiteral("!9999/99/00;0;_")});
    auto* kind = qobject_cast<QComboBox*>(
        addField({.field = QStringLiteral("xqlx"),
                  .label = QStringLiteral("需求类型"),
                  .editor = Editor::Combo,
                  .codes = {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("其他")}}));
    addField({.field = QStringLiteral("gnmk"), .label = QStringLiteral("功能模块")});
    setFieldsPerRow(1);
    QWidget* content = addField(
        {.field = QStringLiteral("gjnr"), .label = QStringLiteral("改进内容"), .editor = Editor::Memo});
    addField({.field = QStringLiteral("xgsm"),
              .label = QStringLiteral("修改结果"),
              .editor = Editor::Memo,
              .readOnly = true});
    // Choosing a kind moves the operator straight on to the text. The memo is the connection's
    // context object, so the handler goes when the memo does.
    if (kind)
        connect(kind, qOverload<int>(&QComboBox::activated), content, [content] { content->setFocus(); });
}

} // namespace tarvik
