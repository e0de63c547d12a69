/*
 * Keeps the letters a dealer sends: a list searched by shipping date, an editor that uploads one
 * letter, and a dialog that records its receipt. The three forms share dm->hjxxtmp_cds: the list's
 * search fills it, and the editor and the dialog work on its current row. An upload closes that
 * set, so the list stays empty until it searches again, while a confirmed receipt reads the set
 * again at once. The field zt steers what may be done: "1" awaits receipt, "2" is received and
 * locked in the editor, "0" is voided. Saving runs through the platform's save(), which calls back
 * into checkRules, beforeApply and afterSave.
 */
#include "organisation/hjxx.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/ftp.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"
#include "pricing/pricingui.h"

#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kLetterQuestion = QStringLiteral("确实要放弃修改吗？");

// The first tab mixes all statuses, so it gets the status column and also the attachment column,
// 16 columns in all. The other tabs are each filtered to one status, where that column would
// repeat a single value, and they get 14.
QVector<GridColumn> letterColumns(bool first) {
    QVector<GridColumn> out;
    if (first) out << GridColumn(QStringLiteral("url"), QStringLiteral("附件"));
    out << GridColumn(QStringLiteral("sqdh"), QStringLiteral("函件编号"))
        << GridColumn(QStringLiteral("fyrq"), QStringLiteral("发运日期"));
    if (first) out << GridColumn(QStringLiteral("zt"), QStringLiteral("处理状态"));
    const std::pair<const char*, const char*> rest[] = {
        {"fyfs", "发运方式"},       {"ydh", "运单号"},    {"js", "件数"},
        {"lb", "函件类别"},         {"fysm", "发运说明"}, {"jbr", "经办人"},
        {"yjddrq", "预计到达日期"}, {"jsbm", "接收部门"}, {"sdrq", "收到日期"},
        {"sjr", "收件人"},          {"yssm", "验收说明"}, {"czymc", "操作员"}};
    for (const auto& [f, c] : rest)
        out << GridColumn(QString::fromUtf8(f), QString::fromUtf8(c));
    return out;
}

} // namespace

// ---------------------------------------------------------------- the list

Thjxxgl::Thjxxgl()
    : ExchangeList({.list = {.formName = QStringLiteral("hjxxgl"),
                             .caption = QStringLiteral("函件信息"),
                             .dataSet = dm->hjxxtmp_cds,
                             .keyFields = QStringLiteral("sqdh")},
                    .searchRight = QStringLiteral("B070607")}) {
    // The set belongs to the data module, so closing it is skipped when that module no longer
    // exists.
    releaseWhenClosed([] {
        if (dm) dm->hjxxtmp_cds->Close();
    });
    // The order of these tabs is relied on elsewhere by number: tabShown tests for 1 (未验收) and 3
    // (已作废), and the double click below tests for 0. A tab inserted or moved here needs those
    // numbers changed too.
    setStatusTabs({{"所  有", ""}, {"未验收", "zt='1'"}, {"已验收", "zt='2'"}, {"已作废", "zt='0'"}},
                  letterColumns(true), letterColumns(false));
    // Status "1" is painted as blanks, so on the first tab a letter still awaiting receipt stands
    // out by its empty status cell.
    grid()->setCellPainter(
        ExchangeCellPainter({.statusField = QStringLiteral("zt"),
                             .statusLabels = {{QStringLiteral("1"), QStringLiteral("      ")},
                                              {QStringLiteral("2"), QStringLiteral("已验收")},
                                              {QStringLiteral("0"), QStringLiteral("已作废")}},
                             .attachmentFields = {QStringLiteral("url")}}));
    ClientDataSet* ds = dataSet();
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B070601")},
                          [this] { NewLetter(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070602")},
                           [this] { OpenLetter(); });
    VoidAction =
        addAction({.caption = QStringLiteral("作废"), .rightCode = QStringLiteral("B070603"), .needsRow = ds},
                  [this] { SetLetterState(false); });
    RestoreAction =
        addAction({.caption = QStringLiteral("还原"), .needsRow = ds}, [this] { SetLetterState(true); });
    DeleteAction =
        addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B070604"), .needsRow = ds},
                  [this] { DeleteLetter(); });
    DownloadAction =
        addAction({.caption = QStringLiteral("下载"), .rightCode = QStringLiteral("B070605"), .needsRow = ds},
                  [this] { OpenAttachment(); });
    ReceiveAction =
        addAction({.caption = QStringLiteral("验收"), .rightCode = QStringLiteral("B070606"), .needsRow = ds},
                  [this] { ConfirmReceipt(); });
    FindAction =
        addAction({.caption = QStringLiteral("查找"), .rightCode = QStringLiteral("B070608")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // A double click opens the letter on the first tab alone. It runs the action rather than
    // calling OpenLetter, so it takes the same path as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] {
        if (tab() == 0) OpenAction->run();
    });
    // The first search comes last, once the tabs, the columns and the painter are in place for its
    // rows.
    RunSearch();
}

// The query is limited to the dealer's own letters and to the shipping dates between the two
// pickers. Status is not part of it, because the tabs carry the conditions on zt.
QueryBuilder Thjxxgl::buildQuery() {
    QueryBuilder q(ExchangeSql("letters"), {{QStringLiteral("fwzh"), DealerCode}});
    q.dateRange(QStringLiteral("fyrq"), rq1_dtp->value(), rq2_dtp->value());
    return q;
}

// Voiding is offered for letters awaiting receipt, restoring and deleting for voided ones. A
// letter therefore has to be voided before its delete button becomes available, and on the first
// and third tabs all three are off.
void Thjxxgl::tabShown(int index) {
    VoidAction->setEnabled(index == 1);
    RestoreAction->setEnabled(index == 3);
    DeleteAction->setEnabled(index == 3);
}

// OpenMode has to be set before the form is shown, because firstShown reads it to decide between a
// new letter and the current row. The editor then reopens the set it shares with this list, which
// replaces the rows found by the last search.
void Thjxxgl::NewLetter() {
    Thjxx editor(this);
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
    showCount(); // an upload leaves the list empty until the next search
}

// OpenMode stays unset here, so the editor shows the row the list stands on.
void Thjxxgl::OpenLetter() {
    if (!HasRows(dataSet())) return;
    Thjxx editor(this);
    ExecModal(editor);
    showCount(); // an upload leaves the list empty until the next search
}

// A restored letter returns to "1", awaiting receipt, and can then be received or voided like a
// letter just uploaded.
void Thjxxgl::SetLetterState(bool restore) {
    if (restore)
        ChangeStatus(QStringLiteral("1"), QStringLiteral("报告单还原出错，请重试。            "));
    else
        ChangeStatus(QStringLiteral("0"), QStringLiteral("报告单作废出错，请重试。            "));
}

void Thjxxgl::DeleteLetter() {
    DeleteCurrent(QStringLiteral("报告单作废出错，请重试。            "));
}

void Thjxxgl::OpenAttachment() {
    const QString url = RowText(dataSet(), "url");
    if (url.isEmpty()) {
        MessageBox(QStringLiteral("此通知没有附件！"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    // The field url holds the remote name written by sendAttachment, not a full address. UrlOnHost
    // combines it with the attachment server's address. When the result is invalid, the reason it
    // put into refused is shown and nothing is opened.
    QString refused;
    const QUrl address = UrlOnHost(dm->ServerAddress, url, &refused);
    if (!address.isValid()) {
        MessageBox(refused, QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    (void)ShellOpenUrl(address);
}

// The row is put into edit before the dialog opens, so the dialog's boxes write straight into the
// list's current row. When the dialog was accepted there is nothing to undo, and a set that is no
// longer active has nothing left to cancel.
void Thjxxgl::ConfirmReceipt() {
    ClientDataSet* ds = dataSet();
    if (ds->State() == dsBrowse) ds->Edit();
    Thjsdqrf confirm(this);
    if (ExecModal(confirm) == QDialog::Accepted || !ds->Active()) return;
    // Leaving without confirming keeps nothing of what was typed.
    if (ds->State() != dsBrowse) ds->Cancel();
    // Cancel undoes just the edit still open. Changes already posted but not accepted by the
    // server, such as the "2" that beforeApply puts into zt before a refused save, stay in the
    // change log until this call drops them.
    ds->CancelUpdates();
}

// ---------------------------------------------------------------- the editor

Thjxx::Thjxx(QWidget* parent) : ExchangeEditor(dm->hjxxtmp_cds, "hjxx", "函件信息", parent) {
    setCloseQuestion(QStringLiteral("确实要放弃修改吗？ "));
    SetUploadSave(*this, QStringLiteral("数据保存成功。           "));
    NewAction = addTool("新单", [this] { NewLetter(); });
    UploadAction = addTool("上传", [this] { Upload(); });
    addMoveTools(kLetterQuestion, kLetterQuestion);
    addCloseTool();

    sqdh_lbl = new QLabel(this);
    sqdh_lbl->setObjectName(QStringLiteral("sqdh_lbl"));
    addDisplay(QStringLiteral("函件编号"), sqdh_lbl);
    fyrq_dtp = addDatePicker("发运日期", "fyrq_dtp", "fyrq");

    startGroup("函件信息");
    auto* lb = addField({.field = QStringLiteral("lb"),
                         .label = QStringLiteral("类别"),
                         .editor = Editor::Combo,
                         .codes = {QStringLiteral("信函"), QStringLiteral("包裹"), QStringLiteral("发票")}});
    lb->setObjectName(QStringLiteral("lb_cmb"));
    auto* fyfs =
        addField({.field = QStringLiteral("fyfs"),
                  .label = QStringLiteral("发运方式"),
                  .editor = Editor::Combo,
                  .codes = {QStringLiteral("海运"), QStringLiteral("空运"), QStringLiteral("特快")}});
    fyfs->setObjectName(QStringLiteral("fyfs_cmb"));
    addField({.field = QStringLiteral("ydh"), .label = QStringLiteral("运单号"), .editor = Editor::Text});
    addField({.field = QStringLiteral("js"), .label = QStringLiteral("件数")});
    ddrq_edt = addDateBox("预计到达日期", "ddrq_edt", "yjddrq");
    auto* jsbm = static_cast<DBComboBox*>(addField(
        {.field = QStringLiteral("jsbm"), .label = QStringLiteral("接收部门"), .editor = Editor::Combo}));
    // The departments are queried when the list drops down, not while the editor is being built.
    jsbm->setDropDownFill([] { return ColumnOf(ExchangeSql("departments")); });
    addField({.field = QStringLiteral("jbr"), .label = QStringLiteral("经办人"), .editor = Editor::Text});
    addField({.field = QStringLiteral("fysm"), .label = QStringLiteral("发运说明"), .editor = Editor::Text});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Text});
    auto* attachment = new QWidget(this);
    auto* row = new QHBoxLayout(attachment);
    row->setContentsMargins(0, 0, 0, 0);
    // This box holds the path of a local file still to be sent and is not bound to the row. The
    // row's url field gets the remote name once the file has been transferred. Being read-only,
    // the box takes its path from the file dialog.
    url_edt = new QLineEdit(attachment);
    url_edt->setObjectName(QStringLiteral("url_edt"));
    url_edt->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("选择消息附件"), attachment);
    // This is a plain button, not a form action, and an exception must not escape from a Qt slot,
    // so the call goes through RunGuarded.
    connect(choose, &QPushButton::clicked, this, [this] { RunGuarded([this] { ChooseAttachment(); }); });
    row->addWidget(url_edt, 1);
    row->addWidget(choose);
    addDisplay(QStringLiteral("附件"), attachment);
    startGroup("验收信息");
    // These three are filled in by the receipt dialog and are shown here for reading.
    for (const auto& [f, c] : {std::pair{"sjr", "收件人"}, {"sdrq", "收到日期"}, {"yssm", "验收说明"}})
        addField({.field = QString::fromUtf8(f),
                  .label = QString::fromUtf8(c),
                  .editor = Editor::Text,
                  .readOnly = true});
    setFieldGrid(nullptr);
    // Each choice moves on to the box the operator fills next.
    connect(static_cast<DBComboBox*>(lb), &DBComboBox::valueChosen, this, [this] { focusNextChild(); });
    connect(static_cast<DBComboBox*>(fyfs), &DBComboBox::valueChosen, this,
            [this] { control(QStringLiteral("ydh"))->setFocus(); });
    // The next box, jbr, is passed over, since NewLetter has already filled it with the operator's
    // name.
    connect(jsbm, &DBComboBox::valueChosen, this, [this] { control(QStringLiteral("fysm"))->setFocus(); });
}

// A new letter takes the same route as the 新单 button. An existing one is shown as it stands, and
// the remark gets the focus if the letter already has a number.
void Thjxx::firstShown() {
    if (OpenMode == QLatin1String("new")) {
        NewAction->run();
        return;
    }
    ShowRow();
    if (!RowText(master(), "sqdh").isEmpty()) control(QStringLiteral("memo"))->setFocus();
}

// Letters with no status, with "1" or with "0" can be edited; a received letter ("2") is shown
// locked. The same editable_ flag governs the boxes, the shipping date and the upload button, and
// Upload tests it once more.
void Thjxx::ShowRow() {
    ClientDataSet* ds = master();
    setEditableFor({QString(), QStringLiteral("1"), QStringLiteral("0")});
    showOnly([&] {
        fyrq_dtp->setValue(RowText(ds, "fyrq"));
        ddrq_edt->setText(RowText(ds, "yjddrq"));
    });
    sqdh_lbl->setText(RowText(ds, "sqdh"));
    for (const char* f : {"lb", "fyfs", "ydh", "js", "jsbm", "jbr", "fysm", "memo"})
        SetBoxWritable(control(QString::fromUtf8(f)), editable_);
    SetBoxWritable(ddrq_edt, editable_);
    fyrq_dtp->setEnabled(editable_);
    UploadAction->setEnabled(editable_);
}

// The question about unsaved changes comes first, because reopening the set drops them. The new
// row gets its defaults here but no number; Upload draws that.
void Thjxx::NewLetter() {
    ClientDataSet* ds = master();
    if (!MayDiscardChanges(ds, kLetterQuestion)) return;
    OpenWith(*ds, ExchangeSql("letter_none"));
    ds->Append();
    const QDate today = QDate::fromString(ServerDateCompact, QStringLiteral("yyyyMMdd"));
    PutText(ds, "fwzh", DealerCode);
    PutText(ds, "zt", QStringLiteral("1"));
    PutText(ds, "jbr", OperatorName);
    // The expected arrival defaults to the day after the server date: 20240131 gives 20240201.
    // This also satisfies checkRules, which refuses a date before today.
    PutText(ds, "yjddrq", today.addDays(1).toString(QStringLiteral("yyyyMMdd")));
    ds->FieldByName(QStringLiteral("js")).SetAsInteger(1);
    PutText(ds, "czydm", OperatorCode);
    PutText(ds, "czymc", OperatorName);
    // beforeApply sends whatever file this box names, so a path left from the previous letter
    // would be attached to the new one.
    url_edt->clear();
    ShowRow();
    // The shipping date is set after ShowRow, which loads the picker from the row, where fyrq is
    // still empty. Picker and field are then both given the same date.
    fyrq_dtp->setValue(ServerDateCompact);
    PutText(ds, "fyrq", ServerDateCompact);
    if (isVisible()) control(QStringLiteral("lb"))->setFocus();
}

// The dialog starts in the folder of the file chosen before, if there is one. Cancelling it
// returns an empty name and keeps the earlier choice.
void Thjxx::ChooseAttachment() {
    const QString start = url_edt->text().trimmed();
    const QString file = OpenFileDialog(QString(), QStringLiteral("选择附件存放位置"),
                                        start.isEmpty() ? QString() : QFileInfo(start).absolutePath());
    if (!file.isEmpty()) url_edt->setText(file);
}

// The stamp becomes part of the remote name, so uploads made at different times do not share one.
// The row's url is written after the transfer has succeeded, so a failed one leaves the field as
// it was, and the false result makes beforeApply stop the save.
bool Thjxx::sendAttachment(const QString& path, const QString& stamp) {
    const FtpAccount account{dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword};
    const QString remote = AttachmentRemoteName(dm->FtpBaseFolder, QStringLiteral("Hj"), stamp, path);
    if (!FtpStoreFile(account, path, remote, FtpMode::Active, 5000)) {
        MessageBox(QStringLiteral("附件上传失败，请检查网络是否畅通！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        return false;
    }
    PutText(master(), "url", remote);
    return true;
}

// The platform's save, from 上传: every upload numbers the letter anew first (the number shown at
// once), then "没有数据需要保存" and the checks; the attachment goes to the attachment server last,
// before the row is written.
void Thjxx::Upload() {
    ClientDataSet* ds = master();
    if (!editable_ || !OnRow(ds)) return;
    leaveBox();
    if (ds->State() == dsBrowse) ds->Edit();
    QString number;
    // The number is asked for by month, the first six characters of the date: 20240131 asks for
    // 202401. It is drawn before the checks, so an upload they refuse has already changed the
    // number shown.
    QueryString(ExchangeSql("letter_number"), QStringLiteral("zyh"), number,
                {{QStringLiteral("yyyymm"), ServerDateCompact.left(6)}});
    PutText(ds, "sqdh", number);
    sqdh_lbl->setText(number);
    // Posting the new number puts a change into the set, so save() has something to store even if
    // the operator altered nothing else.
    ds->Post();
    save();
}

// The check stops at the first empty field with one common message. The waybill number, the piece
// count and the remarks may stay empty.
bool Thjxx::checkRules() {
    ClientDataSet* ds = master();
    for (const char* f : {"jbr", "lb", "jsbm", "yjddrq", "fyfs"})
        if (RowText(ds, f).isEmpty()) {
            MessageBox(QStringLiteral("单据信息不完整，请修改。       "), QStringLiteral("出错信息"),
                       MsgIcon::Error);
            return false;
        }
    // Both dates are yyyyMMdd text, which sorts in date order, so comparing strings is enough:
    // "20240131" is less than "20240201". Today's date is accepted.
    if (RowText(ds, "yjddrq") < ServerDateCompact) {
        MessageBox(QStringLiteral("预计到达日期输入不正确，请修改。       "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        ddrq_edt->setFocus();
        return false;
    }
    return true;
}

// Without a chosen file the letter is saved as it is, and a url stored by an earlier upload stays.
// The hook returns nothing, so a missing file or a failed transfer halts the save through
// stopSave. The stamp is read from the server for each save.
void Thjxx::beforeApply() {
    QString date, time;
    GetServerDate(&date, &time);
    const QString path = url_edt->text().trimmed();
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile()) {
        MessageBox(QStringLiteral("找不到指定的附件，请检查路径！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        url_edt->setFocus();
        stopSave();
        return;
    }
    if (!sendAttachment(path, date + time)) stopSave();
}

// Closing the set has to come before ShowRow, so that the editor is refreshed for the closed set
// and does not go on showing the letter just sent.
void Thjxx::afterSave() {
    master()->Close(); // the letters are read again by the list's next search
    ShowRow();
}

// ---------------------------------------------------------------- the receipt confirmation

Thjsdqrf::Thjsdqrf(QWidget* parent) : DocumentForm(dm->hjxxtmp_cds, parent) {
    setObjectName(QStringLiteral("hjsdqrf"));
    setWindowTitle(QStringLiteral("收到函件确认"));
    // No question is asked on leaving, because ConfirmReceipt throws away whatever was typed when
    // the dialog is not accepted.
    setCloseQuestionEnabled(false);
    addField({.field = QStringLiteral("sdrq"), .label = QStringLiteral("收到日期"), .editor = Editor::Text});
    addField({.field = QStringLiteral("sjr"), .label = QStringLiteral("收件人"), .editor = Editor::Text});
    addField({.field = QStringLiteral("yssm"), .label = QStringLiteral("验收说明"), .editor = Editor::Text});
    ConfirmAction = addAction({.caption = QStringLiteral("确认")}, [this] { Confirm(); });
    ExitAction = addAction({.caption = QStringLiteral("退出")}, [this] { reject(); });
    setSaveWords(
        {.failed = QStringLiteral("函件信息确认失败,请重试."), .saved = QStringLiteral("函件信息确认成功.")});
}

// The platform's save: the letter marked received, the outcome told, the set read again.
void Thjsdqrf::Confirm() {
    save();
}

// The status is set at saving time, not when the dialog opens, so it goes to the server together
// with the receipt date, the receiver and the remark.
void Thjsdqrf::beforeApply() {
    PutText(master(), "zt", QStringLiteral("2"));
}

// The row goes back into edit, so the operator can correct the boxes and confirm again.
void Thjsdqrf::saveRefused() {
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
}

// The set is read again so that the list shows the letter under its new status.
void Thjsdqrf::afterSave() {
    ReopenQuietly(*master());
}

} // namespace tarvik
