/*
 * Lists the dealer's violation reports and edits one of them in a modal form. List and editor work
 * on the same dataset: the list first puts the row into insert or edit state, and the editor then
 * changes that current row in place. Saving goes through the platform's save(), which calls back
 * into beforeApply, saveRefused and afterSave, while confirming writes the state, the operator and
 * the date straight to the row and applies them. OpenMode has to be set between constructing the
 * editor and showing it, because beforeApply reads it.
 */
#include "organisation/wgjbbg.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr const char* kViolationEmpty = "wgjbbg_empty";

} // namespace

Twgjbbgf::Twgjbbgf()
    : DatedReportList({.formName = QStringLiteral("wgjbbgf"),
                       .caption = QStringLiteral("违规举报报告"),
                       .dataSet = dm2->cds_wgjbbg,
                       .keyFields = QStringLiteral("zyh")},
                      QStringLiteral("举报起止日期"), "wgjbbg_search") {
    const ReportListActions actions = AddReportListActions(
        this, QStringLiteral("B0604"), [this] { NewReport(); }, [this] { OpenReport(); },
        [this] { DeleteReport(); });
    SearchAction = actions.search;
    CloseAction = actions.close;
    NewAction = actions.create;
    OpenAction = actions.open;
    DeleteAction = actions.remove;
    grid()->setColumns({{"zyh", "流水号"},
                        {"zt", "状态"},
                        {"jbr", "举报人"},
                        {"jbrq", "举报日期"},
                        {"bjhjxsjc", "被举报方名称"},
                        {"ms", "描述"},
                        {"qrr", "确认人"},
                        {"qrrq", "确认日期"}});
}

// The row exists before the editor opens, already carrying date, dealer and operator. The editor
// shows 举报人 and 举报日期 read-only, so the user cannot fill them in there and depends on these
// defaults.
void Twgjbbgf::NewReport() {
    AppendReport(dataSet(), kViolationEmpty,
                 {{"jbrq", ServerDateCompact},
                  {"jxsh", DealerCode},
                  {"jxsjc", DealerShortName},
                  {"jbr", OperatorName}});
    Twgjbbgnrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

// The state is compared as text: an empty state or "1" leaves saving enabled, while "2", which
// Confirm writes, sorts after "1" and disables it.
void Twgjbbgf::OpenReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    ds->Edit();
    Twgjbbgnrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("edit");
    // Confirmed reports are the manufacturer's to move on.
    if (OrgText(ds, "zt") > QLatin1String("1")) editor.SaveAction->setEnabled(false);
    ExecModal(editor);
}

void Twgjbbgf::DeleteReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    DeleteCurrentReport(ds, QStringLiteral("确认要删除这份举报报告吗？"),
                        QStringLiteral("该份举报报告删除失败，请重试。"),
                        QStringLiteral("该份举报报告删除成功。"), kViolationEmpty, this);
}

Twgjbbgnrf::Twgjbbgnrf(ClientDataSet* reports, QWidget* parent) : DocumentForm(reports, parent) {
    setObjectName(QStringLiteral("wgjbbgnrf"));
    setWindowTitle(QStringLiteral("违规举报"));
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    ConfirmAction = AddToolAction(this, bar, QStringLiteral("确认"), [this] { Confirm(); });
    // Row width and target grid are settings of the form: they hold for the addField calls that
    // follow until set again.
    setFieldsPerRow(3);
    addField({.field = QStringLiteral("jbr"), .label = QStringLiteral("举报人"), .readOnly = true});
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("jbrq"), .label = QStringLiteral("举报日期"), .readOnly = true});
    addField({.field = QStringLiteral("bjhjxsjc"), .label = QStringLiteral("被举报方名称")});
    // This box is not bound to zt; its text is copied from the field at the end of the constructor
    // and again in afterSave.
    StatusEdit = new QLineEdit(this);
    StatusEdit->setObjectName(QStringLiteral("zt_edit"));
    StatusEdit->setReadOnly(true);
    addDisplay(QStringLiteral("状态"), StatusEdit);
    setFieldsPerRow(1);
    addField({.field = QStringLiteral("ms"), .label = QStringLiteral("事件描述"), .editor = Editor::Memo});
    // The manufacturer's opinions, read-only; the fifth level is not shown here.
    const struct {
        const char *title, *opinion, *approver, *date;
    } levels[] = {{"办事处意见", "swdbspyj", "swdbspr", "swdbsprq"},
                  {"大区意见", "zxjlspyj", "zxjlspr", "zxjlsprq"},
                  {"督导部意见", "ppzjlspyj", "ppzjlspr", "ppzjlsprq"},
                  {"总经理审批", "wlbspyj", "wlbspr", "wlbsprq"}};
    auto* blocks = new QGridLayout;
    int n = 0;
    for (const auto& level : levels) {
        auto* box = new QGroupBox(QString::fromUtf8(level.title), this);
        auto* grid = new QGridLayout(box);
        // Sends the next fields into this box; the setFieldGrid(nullptr) further down ends the
        // redirection.
        setFieldGrid(grid);
        setFieldsPerRow(1);
        addField({.field = QString::fromUtf8(level.opinion),
                  .label = QStringLiteral("意见"),
                  .editor = Editor::Memo,
                  .readOnly = true});
        setFieldsPerRow(2);
        addField({.field = QString::fromUtf8(level.approver),
                  .label = QStringLiteral("审批人"),
                  .readOnly = true});
        addField(
            {.field = QString::fromUtf8(level.date), .label = QStringLiteral("审批日期"), .readOnly = true});
        // Two boxes to a row: n / 2 gives the row and n % 2 the column, so the third level (n = 2)
        // lands at row 1, column 0.
        blocks->addWidget(box, n / 2, n % 2);
        ++n;
    }
    bodyLayout()->addLayout(blocks);
    FieldSection(this, 1);
    Attachment = new ReportAttachment(this, QStringLiteral("WGJB"),
                                      QStringLiteral("附件上传失败，请检查网络是否畅通！"));
    setSaveWords(
        {.failed = QStringLiteral("信息保存失败，请重试。"), .saved = QStringLiteral("信息保存成功。")});
    addRequiredValues({{"bjhjxsjc", "被举报方名称不能为空。"}, {"ms", "事件描述不能为空。"}});
    // Because the form stays open after a save, afterSave itself has to stop a second one.
    setClosedBySave(false);
    setFieldGrid(nullptr);
    StatusEdit->setText(master()->FieldByName(QStringLiteral("zt")).DisplayText());
}

// The platform's save: the reported party and the description refused in that order, the attachment
// uploaded and a new report numbered after the checks (the upload removed again when nothing was
// written), the outcome told, the editor left open.
void Twgjbbgnrf::Save() {
    save();
}

// The upload comes before the numbering, so a failed upload stops the save without a number being
// drawn.
void Twgjbbgnrf::beforeApply() {
    ClientDataSet* ds = master();
    if (!Attachment->upload(ds)) {
        stopSave();
        return;
    }
    // A row that already got its number in an earlier attempt keeps it, since only an empty zyh is
    // filled.
    if (OpenMode == QLatin1String("new") && OrgText(ds, "zyh").isEmpty())
        NumberNewReport(ds, "zyh", QStringLiteral("wgjbbg"));
}

void Twgjbbgnrf::saveRefused() {
    Attachment->withdraw(master());
}

void Twgjbbgnrf::afterSave() {
    Attachment->keep();
    StatusEdit->setText(master()->FieldByName(QStringLiteral("zt")).DisplayText());
    SaveAction->setEnabled(false);
}

// Applies the row directly instead of calling save(), so the hooks above do not run and the
// attachment is not uploaded here.
void Twgjbbgnrf::Confirm() {
    // Both tests are needed: beforeApply can number a new row whose write then fails, and that row
    // has a zyh but still counts as inserted.
    ClientDataSet* ds = master();
    // Only a saved report (one with its number) can be confirmed.
    if (OrgText(ds, "zyh").isEmpty() || ds->GetUpdateStatus() == UpdateStatus::usInserted) {
        Say(QStringLiteral("请先保存该举报报告。"));
        return;
    }
    // After a save the dataset may be back in browse state, where fields cannot be set; a row
    // still being edited is left as it is.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds->FieldByName(QStringLiteral("qrr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("qrrq")).SetAsString(ServerDateCompact);
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("信息确认失败，请重试。"));
        return;
    }
    Say(QStringLiteral("信息确认成功。"));
    RefreshReportList(ds, kViolationEmpty, parentWidget());
    accept();
}

} // namespace tarvik
