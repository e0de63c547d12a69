/*
 * Shows the files published for download, lists the tasks given to the dealer and lets the dealer
 * report on one task. The file list builds its query from the typed category, and Download hands
 * the address in the current row to the HTTP downloader. The task list opens with a search already
 * done, and OpenTask shows the task form on the same dataset, so the form works on the list's
 * current row. There ShowRow decides from zt whether the answer boxes can be written, and Upload
 * sets the date and the state and sends the row.
 */
#include "organisation/wjxz.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/downloads.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace tarvik {

namespace {

// Builds columns in the order of the fields given, taking the titles from one shared table, so
// both task layouts name a field alike. A field missing from the table gets an empty title.
QVector<GridColumn> taskColumns(std::initializer_list<const char*> fields) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("lb"), QStringLiteral("类别")},
        {QStringLiteral("rwyq"), QStringLiteral("任务要求")},
        {QStringLiteral("czwj"), QStringLiteral("参照文件")},
        {QStringLiteral("zt"), QStringLiteral("状态")},
        {QStringLiteral("yqwcrq"), QStringLiteral("要求完成日期")},
        {QStringLiteral("zdrmc"), QStringLiteral("指定人")},
        {QStringLiteral("zdbm"), QStringLiteral("指定部门")},
        {QStringLiteral("rq"), QStringLiteral("发布日期")},
        {QStringLiteral("cljg"), QStringLiteral("处理过程及结果")},
        {QStringLiteral("clrmc"), QStringLiteral("处理人")},
        {QStringLiteral("clrq"), QStringLiteral("处理日期")},
        {QStringLiteral("memo"), QStringLiteral("备注")},
        {QStringLiteral("shrmc"), QStringLiteral("审核人")},
        {QStringLiteral("shrq"), QStringLiteral("审核日期")},
        {QStringLiteral("shsm"), QStringLiteral("审核说明")},
        {QStringLiteral("swdb"), QStringLiteral("代表处")},
        {QStringLiteral("fwdb"), QStringLiteral("服务代表")},
        {QStringLiteral("fwzh"), QStringLiteral("服务站号")},
    };
    QVector<GridColumn> out;
    for (const char* f : fields)
        out << GridColumn(QString::fromUtf8(f), captions.value(QString::fromUtf8(f)));
    return out;
}

} // namespace

// ---------------------------------------------------------------- published files

Twjxzgl::Twjxzgl()
    : ListForm({.formName = QStringLiteral("wjxzgl"),
                .caption = QStringLiteral("文件下载"),
                .dataSet = dm->cds_wjxz,
                .keyFields = QStringLiteral("bh")}) {
    // The dataset belongs to the data module and not to this form, so it is closed here; dm is
    // tested because the module may be gone by then.
    releaseWhenClosed([] {
        if (dm) dm->cds_wjxz->Close();
    });
    fl_cmb = addFilter(QStringLiteral("分类"), new DBComboBox);
    fl_cmb->setObjectName(QStringLiteral("fl_cmb"));
    fl_cmb->setListOnly(false);
    fl_cmb->setDropDownFill([] { return ColumnOf(ExchangeSql("file_categories")); });
    if (QLineEdit* typed = fl_cmb->lineEdit())
        connect(typed, &QLineEdit::textEdited, typed, [typed](const QString& t) {
            // textEdited fires for user input only, so setting the text here does not call this
            // handler again. Typing "ab" leaves "AB".
            if (t != t.toUpper()) typed->setText(t.toUpper());
        });
    wait_pbx = addFilter(QString(), new QLabel);
    wait_pbx->setObjectName(QStringLiteral("wait_pbx"));
    wait_pbx->setMinimumWidth(240);
    grid()->setColumns({{"fl", "分类"},
                        {"xmmc", "项目名称"},
                        {"rq", "发布日期"},
                        {"fbbm", "发布部门"},
                        {"fbr", "发布人"},
                        {"memo", "备注"}});
    grid()->setEditable(false);
    // The argument is ignored and the count is read from the dataset, which is why RunSearch can
    // pass 0.
    countText = [](int) {
        return QStringLiteral("共计文件数：") + QString::number(dm->cds_wjxz->RecordCount());
    };
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B070701")},
                             [this] { RunSearch(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    DownloadAction = addAction(
        {.caption = QStringLiteral("下载"), .rightCode = QStringLiteral("B070702"), .needsRow = dm->cds_wjxz},
        [this] { Download(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Twjxzgl::firstShown() {
    ListForm::firstShown();
    fl_cmb->setItems({});
    fl_cmb->setText(QString());
}

QueryBuilder Twjxzgl::buildQuery() {
    QueryBuilder q(ExchangeSql("files"));
    // The text is upper-cased again because a category picked from the list does not pass through
    // the textEdited handler. rtrim lets a value stored with trailing blanks match.
    q.optional(QStringLiteral("rtrim(fl) = :fl"), QStringLiteral("fl"),
               ValueOrNull(fl_cmb->text().toUpper()));
    q.orderBy(QStringLiteral("fl, bh"));
    return q;
}

void Twjxzgl::RunSearch() {
    dataSet()->Close();
    wait_pbx->setText(QStringLiteral("正在检索数据，请稍候 …… "));
    // Lets the wait text be painted before the query blocks the window; leaving out user input
    // keeps a second click from starting another search inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QueryBuilder q = buildQuery();
    // A failed query must not leave the wait text standing, so it is cleared before the error goes
    // on to the caller.
    try {
        OpenWith(*dataSet(), q.sql(), q.params());
    } catch (...) {
        wait_pbx->clear();
        throw;
    }
    wait_pbx->clear();
    countLabel()->setText(countText(0));
    countLabel()->setVisible(true);
    grid()->setFocus();
}

void Twjxzgl::Download() {
    const QString url = RowText(dataSet(), "url");
    if (url.isEmpty()) {
        MessageBox(QStringLiteral("没有附件。                "), QStringLiteral("提示信息"),
                   MsgIcon::Information);
        return;
    }
    StartHttpDownload(url);
}

// ---------------------------------------------------------------- tasks

Txmgl::Txmgl()
    : ExchangeList({.list = {.formName = QStringLiteral("xmgl"),
                             .caption = QStringLiteral("项目管理"),
                             .dataSet = dm->cds_xmgl,
                             .keyFields = QStringLiteral("bh")},
                    .fromLabel = QStringLiteral("起始发布日期"),
                    .countCaption = QStringLiteral("共计单据数："),
                    .searchRight = QStringLiteral("B070801")}) {
    releaseWhenClosed([] {
        if (dm) dm->cds_xmgl->Close();
    });
    // Each tab is a title with a condition on zt, and the first has none. The second set of
    // columns adds swdb, fwdb and fwzh, orders the rest differently and leaves out zt.
    setStatusTabs({{"所  有", ""}, {"未处理", "zt='1'"}, {"已处理", "zt='2'"}, {"已审核", "zt='3'"}},
                  taskColumns({"lb", "rwyq", "czwj", "zt", "yqwcrq", "zdrmc", "zdbm", "rq", "cljg", "clrmc",
                               "clrq", "memo", "shrmc", "shrq", "shsm"}),
                  taskColumns({"swdb", "fwdb", "fwzh", "czwj", "rwyq", "yqwcrq", "zdrmc", "zdbm", "rq",
                               "cljg", "clrmc", "clrq", "lb", "memo", "shrmc", "shrq", "shsm"}));
    // State 1 is painted as blanks, so that only handled and checked tasks carry a word.
    grid()->setCellPainter(
        ExchangeCellPainter({.statusField = QStringLiteral("zt"),
                             .statusLabels = {{QStringLiteral("1"), QStringLiteral("      ")},
                                              {QStringLiteral("2"), QStringLiteral("已处理")},
                                              {QStringLiteral("3"), QStringLiteral("已审核")}}}));
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070802")},
                           [this] { OpenTask(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    RunSearch();
}

QueryBuilder Txmgl::buildQuery() {
    // The tasks are asked for with this dealer's code as fwzh, and the two date boxes limit rq,
    // the publishing date.
    QueryBuilder q(ExchangeSql("tasks"), {{QStringLiteral("fwzh"), DealerCode}});
    q.dateRange(QStringLiteral("rq"), rq1_dtp->value(), rq2_dtp->value());
    return q;
}

void Txmgl::OpenTask() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Txmglbj form(this);
    ExecModal(form);
}

// ---------------------------------------------------------------- the task form

Txmglbj::Txmglbj(QWidget* parent) : ExchangeEditor(dm->cds_xmgl, "xmglbj", "项目管理", parent) {
    addCloseTool();
    UploadAction = addTool("上传", [this] { Upload(); });
    addMoveTools(QStringLiteral("确实要放弃修改吗？"), QStringLiteral("确实要放弃修改吗？"));
    badge_lbl = new QLabel(this);
    badge_lbl->setObjectName(QStringLiteral("badge_lbl"));
    badge_lbl->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    bodyLayout()->addWidget(badge_lbl);
    setFieldsPerRow(3);
    // These twelve fields describe the task and stay read-only whatever its state.
    const std::pair<const char*, const char*> shown[] = {
        {"swdb", "代表处"},  {"fwdb", "服务代表"}, {"czwj", "参照文件"}, {"fwzh", "经销商号"},
        {"zdrmc", "指定人"}, {"zdbm", "指定部门"}, {"rwyq", "任务要求"}, {"yqwcrq", "要求完成日期"},
        {"lb", "类别"},      {"fbbm", "发布部门"}, {"fbrmc", "发布人"},  {"rq", "发布日期"}};
    for (const auto& [f, c] : shown)
        addField({.field = QString::fromUtf8(f),
                  .label = QString::fromUtf8(c),
                  .editor = Editor::Text,
                  .readOnly = true});
    // cljg, clrmc and memo are the dealer's answer. They carry no fixed readOnly, because ShowRow
    // opens or locks them for each row.
    addField(
        {.field = QStringLiteral("cljg"), .label = QStringLiteral("处理过程及结果"), .editor = Editor::Text});
    addField({.field = QStringLiteral("clrmc"), .label = QStringLiteral("处理人"), .editor = Editor::Text});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Text});
    // Read-only because Upload sets this date itself from the server's date.
    addField({.field = QStringLiteral("clrq"),
              .label = QStringLiteral("处理日期"),
              .editor = Editor::Text,
              .readOnly = true});
    startGroup("审核");
    for (const auto& [f, c] : {std::pair{"shrq", "审核日期"}, {"shrmc", "审核人"}, {"shsm", "审核说明"}})
        addField({.field = QString::fromUtf8(f),
                  .label = QString::fromUtf8(c),
                  .editor = Editor::Text,
                  .readOnly = true});
    setFieldGrid(nullptr);
    // The filter can be installed only after addField has created the clrmc control.
    control(QStringLiteral("clrmc"))->installEventFilter(this);
}

bool Txmglbj::eventFilter(QObject* watched, QEvent* event) {
    // A double click on 处理人 fills in the operator.
    if (event->type() == QEvent::MouseButtonDblClick && watched == control(QStringLiteral("clrmc")) &&
        editable_ && OnRow(master()))
        PutText(master(), "clrmc", OperatorName);
    // The event goes on to the base class even after the name was filled in, so its normal
    // handling still follows.
    return DocumentForm::eventFilter(watched, event);
}

void Txmglbj::firstShown() {
    ShowRow();
}

void Txmglbj::ShowRow() {
    const QString zt = RowText(master(), "zt");
    // Comes first because editable_ is read below. A row with no state or with "1" can be edited;
    // "2" locks the boxes and the upload and shows 已处理.
    setEditableFor({QString(), QStringLiteral("1")});
    for (const char* f : {"cljg", "clrmc", "memo"})
        SetBoxWritable(control(QString::fromUtf8(f)), editable_);
    UploadAction->setEnabled(editable_);
    badge_lbl->setText(zt == QLatin1String("2")   ? QStringLiteral("已处理")
                       : zt == QLatin1String("3") ? QStringLiteral("已审核")
                                                  : QString());
    // A locked row whose state is neither 2 nor 3 has no text and so shows no badge.
    badge_lbl->setVisible(!editable_ && !badge_lbl->text().isEmpty());
}

// Not the platform save: the processing date and state are set before the checks, one message for either gap.
void Txmglbj::Upload() {
    ClientDataSet* ds = master();
    if (!editable_ || !OnRow(ds)) return;
    // Text still being typed has to reach the row and be posted before the date, state and checks
    // below work on it.
    leaveBox();
    PostPending(ds);
    PutText(ds, "clrq", ServerDateCompact);
    PutText(ds, "zt", QStringLiteral("2"));
    ds->Post();
    if (RowText(ds, "cljg").isEmpty() || RowText(ds, "clrmc").isEmpty()) {
        MessageBox(QStringLiteral("单据信息不完整，请修改。       "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return;
    }
    // The apply is handed over as a function together with the message for a failure; a false
    // result skips the success message below.
    if (!SaveSucceeds([&] { return ApplyChanges(*ds); },
                      {QStringLiteral("数据上传出错，请修改。            "), QStringLiteral("出错信息"),
                       MsgIcon::Error})) {
        return;
    }
    MessageBox(QStringLiteral("数据上传成功。           "), QStringLiteral("提示信息"), MsgIcon::Information);
}

} // namespace tarvik
