/*
 * Does the shared work of the dealer's report lists and their editors, with SQL looked up by
 * statement name. A new row is appended, given a number the server reserves, and after saving its
 * list is read again unless it was opened with the empty statement. Number drawing goes through
 * the shared dm->cds_tmp, while pick lists use a private query. An attachment takes three steps:
 * choose() only fills the box, upload() sends the file and writes its remote name into the row,
 * and the caller then ends with keep() after a successful save or withdraw() after a failed one.
 */
#include "organisation/orgreports.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/ftp.h"
#include "pricing/pricingui.h"
#include "prospects/visitforms.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Given to each FTP helper call separately, so it limits a step and not the whole upload.
constexpr int kFtpTimeoutMs = 5000;

// The resolved text also serves as a mark: AppendReport opens a set with it and RefreshReportList
// recognises such a set by comparing it with CommandText, so both must get it here.
QString emptyText(const char* emptyStatement) {
    return ReportSql(emptyStatement);
}

FtpAccount attachmentServer() {
    return {dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword};
}

} // namespace

void AppendReport(ClientDataSet* ds, const char* emptyStatement,
                  const QVector<QPair<const char*, QString>>& values) {
    AppendWithValues(ds, emptyText(emptyStatement), values);
}

// Gives one entry per row: blank and repeated values stay in, and no rows give an empty list.
QStringList ReportColumn(const char* statement, const Params& params) {
    PrivateQuery q;
    q.open(ReportSql(statement), params);
    QStringList values;
    for (q->First(); !q->Eof(); q->Next())
        values << q->Fields(0).AsString().trimmed();
    return values;
}

void RefreshReportList(ClientDataSet* ds, const char* emptyStatement, QWidget* list) {
    // Reading again with the empty statement would return no rows and wipe the reports just
    // entered from the grid.
    if (ds->CommandText() == emptyText(emptyStatement)) return;
    // A list form repeats its own search, with its present filters. A null pointer or another kind
    // of widget fails the cast and falls through to reopening the dataset.
    if (auto* form = qobject_cast<ListForm*>(list))
        form->refresh();
    else
        ReopenQuietly(*ds);
}

// Opening replaces whatever dm->cds_tmp held, so a caller must not be reading that set while it
// draws a number. Every call reserves another number.
QString DrawWorkNumber(const QString& kind, const QString& prefix) {
    OpenWith(*dm->cds_tmp, ReportSql("work_number"),
             {{QStringLiteral("kind"), kind},
              {QStringLiteral("prefix"), prefix},
              {QStringLiteral("jxsh"), DealerCode}});
    return dm->cds_tmp->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
}

QString DrawOrderNumber(const QString& kind, const QString& yymm) {
    OpenWith(*dm->cds_tmp, ReportSql("order_number"),
             {{QStringLiteral("kind"), kind},
              {QStringLiteral("yymm"), yymm},
              {QStringLiteral("jxsh"), DealerCode}});
    return dm->cds_tmp->FieldByName(QStringLiteral("ddh")).AsString().trimmed();
}

void NumberNewReport(ClientDataSet* ds, const char* numberField, const QString& kind) {
    // Drawn before the row is touched: if the server call throws, the row has not been put in edit
    // mode. The row is left unposted at the end, for the caller to finish.
    const QString number = DrawWorkNumber(kind, ServerDateCompact);
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromLatin1(numberField)).SetAsString(number);
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
}

// The picker has no parent yet; the caller has to put it into a form or layout, which then owns
// it.
QDateEdit* NewDatePicker(const char* name) {
    auto* picker = new QDateEdit;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QString PickedDate(const QDateEdit* picker) {
    return picker->date().toString(QStringLiteral("yyyyMMdd"));
}

// Goes by the server's date, not the workstation's clock. On 15 March 2024 the range is 2024-03-01
// to 2024-03-15; on the first of a month both pickers show the same day.
void SetMonthSoFar(QDateEdit* from, QDateEdit* to) {
    const QDate today = ServerToday();
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
}

MaskEdit* NewMonthEdit(const char* name) {
    auto* edit = new MaskEdit(QStringLiteral("9999/99;0; "));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")));
    return edit;
}

// A partly filled box gives a shorter text, "2024/" becoming "2024", so a caller that needs six
// digits has to check the length.
QString MonthText(const MaskEdit* edit) {
    return edit->value().remove(QLatin1Char('/')).trimmed();
}

void FieldSection(DocumentForm* form, int perRow) {
    auto* grid = new QGridLayout;
    form->bodyLayout()->addLayout(grid);
    form->setFieldGrid(grid);
    form->setFieldsPerRow(perRow);
}

QToolBar* EditorToolBar(DocumentForm* form) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (auto* outer = qobject_cast<QVBoxLayout*>(form->layout())) outer->insertWidget(0, bar);
    return bar;
}

// Works on the row the set stands on, so the caller makes sure there is one. The deletion is local
// until ApplyChanges sends it, and only an applied one leads to the success message and the
// refresh.
bool DeleteCurrentReport(ClientDataSet* ds, const QString& question, const QString& failed,
                         const QString& done, const char* emptyStatement, ListForm* list) {
    if (!AskYes(question)) return false;
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        // The row stays in the list as the server still holds it.
        ds->CancelUpdates();
        Say(failed);
        return false;
    }
    Say(done);
    RefreshReportList(ds, emptyStatement, list);
    return true;
}

ReportListActions AddReportListActions(ListForm* list, const QString& rightPrefix,
                                       std::function<void()> create, std::function<void()> open,
                                       std::function<void()> remove) {
    // Prefix "A01" makes "A0103" for opening. The prefix is captured by reference, which holds
    // because the lambda is used only within this call.
    const auto right = [&rightPrefix](const char* action) {
        return rightPrefix.isEmpty() ? QString() : rightPrefix + QLatin1String(action);
    };
    ReportListActions a;
    a.search = list->addAction({.caption = QStringLiteral("检索"), .rightCode = right("01")},
                               [list] { list->search(); });
    a.close = list->addCloseAction(QStringLiteral("关闭"));
    a.create =
        list->addAction({.caption = QStringLiteral("新建"), .rightCode = right("02")}, std::move(create));
    a.open = list->addAction({.caption = QStringLiteral("打开"), .rightCode = right("03")}, std::move(open));
    a.remove =
        list->addAction({.caption = QStringLiteral("删除"), .rightCode = right("04")}, std::move(remove));
    return a;
}

// Only the pointer to the statement name is stored and it is read at each search, so it must
// outlive the form, as a string literal does.
DatedReportList::DatedReportList(const ListFormSetup& setup, const QString& rangeCaption,
                                 const char* searchStatement)
    : ListForm(setup), search_(searchStatement) {
    FromDate = addFilter(rangeCaption, NewDatePicker("rq1_edit"));
    ToDate = addFilter(QStringLiteral("至"), NewDatePicker("rq2_edit"));
    SetMonthSoFar(FromDate, ToDate);
}

void DatedReportList::firstShown() {
    ListForm::firstShown();
    // The constructor set the same range already; doing it again gives a form built before
    // midnight and first shown after it the new day's range.
    SetMonthSoFar(FromDate, ToDate);
}

QueryBuilder DatedReportList::buildQuery() {
    return QueryBuilder(ReportSql(search_), {{QStringLiteral("jxsh"), DealerCode},
                                             {QStringLiteral("from"), PickedDate(FromDate)},
                                             {QStringLiteral("to"), PickedDate(ToDate)}});
}

ReportAttachment::ReportAttachment(DocumentForm* form, QString tag, QString failedText)
    : QObject(form), form_(form), tag_(std::move(tag)), failedText_(std::move(failedText)) {
    row_ = new QWidget(form);
    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(0, 0, 0, 0);
    box_ = new QLineEdit(row_);
    box_->setObjectName(QStringLiteral("url_edit"));
    box_->setReadOnly(true);
    line->addWidget(box_, 1);
    auto* button = new QToolButton(row_);
    button->setObjectName(QStringLiteral("url_btn"));
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("选择附件"));
    line->addWidget(button);
    // An exception must not escape from a slot into Qt's event loop, so the choice runs inside
    // RunGuarded.
    connect(button, &QToolButton::clicked, this, [this] { RunGuarded([this] { choose(); }); });
    form->addDisplay(QStringLiteral("附件"), row_);
}

// Changes the box and nothing else: the row and the server stay as they are until upload(), and a
// cancelled dialog keeps the former text.
void ReportAttachment::choose() {
    ClientDataSet* ds = form_->master();
    // Whether something is stored is decided by the row's url, not by the box, which may already
    // show a newly chosen local file.
    const bool stored = ds && !ds->FieldByName(QStringLiteral("url")).AsString().trimmed().isEmpty();
    if (form_->OpenMode != QLatin1String("new") && stored && !AskYes(QStringLiteral("要重新上传附件吗？")))
        return;
    FileDialogRequest request;
    request.caption = QStringLiteral("选择附件存放位置");
    if (!box_->text().trimmed().isEmpty())
        request.initialDir = QFileInfo(box_->text().trimmed()).absolutePath();
    const QString path = OpenFileDialog(request);
    if (!path.isEmpty()) box_->setText(path);
}

bool ReportAttachment::upload(ClientDataSet* ds, const QString& stored) {
    // Forgets the file of an earlier save first, so that a withdraw() after an early return here
    // cannot delete it.
    uploaded_.clear();
    const QString local = box_->text().trimmed();
    // Nothing to send counts as success. An editor that shows the stored name in the box must pass
    // it as `stored`; otherwise it is taken for a local path and refused below as not found.
    if (local.isEmpty() || (!stored.isEmpty() && local == stored)) return true;
    if (!QFileInfo(local).isFile()) {
        MessageBox(QStringLiteral("找不到指定的附件，请检查路径！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        box_->setFocus();
        return false;
    }
    const auto failed = [this] {
        MessageBox(failedText_, QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    };
    // Two saves in the same second (here or at another workstation) must not replace each other's
    // file: a name the server holds already gets a number before its extension.
    QString date, time;
    GetServerDate(&date, &time);
    const FtpAccount server = attachmentServer();
    const QString extension = FileExtensionOf(local);
    // The stem is built with an empty extension because a number may have to go between the two.
    // The size of url goes along to FreeAttachmentName, since the name ends up in that column.
    const QString stem = AttachmentRemoteName(dm->FtpBaseFolder, tag_, date + time, QString());
    const QString remote = FreeAttachmentName(server, stem, extension,
                                              ds->FieldByName(QStringLiteral("url")).Size(), kFtpTimeoutMs);
    if (remote.isEmpty()) return failed();
    // A connection that never came up, like a failed transfer, leaves the report without the file.
    if (!FtpStoreFile(server, local, remote, FtpMode::Active, kFtpTimeoutMs)) return failed();
    // The row changes only after the transfer succeeded. The former url is kept untrimmed, so
    // withdraw() puts back exactly what was there.
    uploaded_ = remote;
    previousUrl_ = ds->FieldByName(QStringLiteral("url")).AsString();
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("url")).SetAsString(remote);
    return true;
}

// Does nothing without an upload or after keep(). It writes to the current row, so the set must
// still stand on the row that upload() changed.
void ReportAttachment::withdraw(ClientDataSet* ds) {
    if (uploaded_.isEmpty()) return;
    FtpDeleteFile(attachmentServer(), uploaded_, kFtpTimeoutMs);
    // A failed save may have left the set closed or without rows; then there is no url to set
    // back.
    if (ds->Active() && !ds->IsEmpty()) {
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("url")).SetAsString(previousUrl_);
    }
    uploaded_.clear();
}

} // namespace tarvik
