/*
 * Lists a dealer's requests to reissue vehicle documents and edits one of them, including its
 * attachment and the final acceptance. The status steers what is allowed: up to 1 a request can be
 * saved and deleted, at 2 it can only be accepted, and acceptance writes 3. The list puts the row
 * in insert or edit state before it builds the editor, which works on that current row. Saving
 * runs through the platform's save with the hooks beforeApply, saveRefused and afterSave, whereas
 * Accept applies its changes directly.
 */
#include "organisation/sczlbb.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>

namespace tarvik {

namespace {

constexpr const char* kReissueEmpty = "sczlbb_empty";

} // namespace

Tsczlbbf::Tsczlbbf()
    : DatedReportList({.formName = QStringLiteral("sczlbbf"),
                       .caption = QStringLiteral("随车资料补办报告"),
                       .dataSet = dm2->cds_sczlbb,
                       .keyFields = QStringLiteral("zyh")},
                      QStringLiteral("申请起止日期"), "sczlbb_search") {
    const ReportListActions actions = AddReportListActions(
        this, QStringLiteral("B0605"), [this] { NewReport(); }, [this] { OpenReport(); },
        [this] { DeleteReport(); });
    SearchAction = actions.search;
    CloseAction = actions.close;
    NewAction = actions.create;
    OpenAction = actions.open;
    DeleteAction = actions.remove;
    // What the export writes is not settled: it checks its right and goes no further.
    ExportAction =
        addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B060505")}, [] {});
    grid()->setColumns({{"zyh", "流水号"},
                        {"zt", "状态"},
                        {"rq", "申请日期"},
                        {"czymc", "申请人"},
                        {"bbnr", "补办内容"},
                        {"dph", "底盘号"},
                        {"url", "附件"},
                        {"clr", "处理人"},
                        {"clrq", "处理日期"},
                        {"bbje", "补办金额"},
                        {"cljg", "处理结果"},
                        {"ysr", "验收人"},
                        {"ysrq", "验收日期"}});
    grid()->setTitleSort(false);
    // The fee with two decimals.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("bbje"), Qt::CaseInsensitive) == 0 && !c.value.isNull())
            style.text = QString::number(c.value.toDouble(), 'f', 2);
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

// The row is appended and prefilled first because the editor's constructor already reads from the
// current row. No number is given yet: that waits for beforeApply, so an abandoned request uses
// none.
void Tsczlbbf::NewReport() {
    AppendReport(dataSet(), kReissueEmpty,
                 {{"rq", ServerDateCompact},
                  {"jxsh", DealerCode},
                  {"jxsjc", DealerShortName},
                  {"czymc", OperatorName}});
    Tsczlbbnrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

void Tsczlbbf::OpenReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    ds->Edit();
    Tsczlbbnrf editor(dataSet(), this);
    editor.OpenMode = QStringLiteral("edit");
    // Compared as text: empty or 1 leaves Save on; 2 turns Save off and acceptance on; 3 turns
    // Save off and leaves acceptance off, so an accepted request can be looked at but not written
    // again.
    const QString status = OrgText(ds, "zt");
    if (status > QLatin1String("1")) editor.SaveAction->setEnabled(false);
    if (status == QLatin1String("2")) editor.AcceptAction->setEnabled(true);
    ExecModal(editor);
}

void Tsczlbbf::DeleteReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // The same limit that turns Save off in OpenReport; the two must stay alike.
    if (OrgText(ds, "zt") > QLatin1String("1")) {
        Say(QStringLiteral("改申请报告已经受理不能删除。"));
        return;
    }
    DeleteCurrentReport(ds, QStringLiteral("确认要删除该补办报告吗？"),
                        QStringLiteral("该份补办报告删除失败，请重试。"),
                        QStringLiteral("该份补办报告删除成功。"), kReissueEmpty, this);
}

Tsczlbbnrf::Tsczlbbnrf(ClientDataSet* requests, QWidget* parent) : DocumentForm(requests, parent) {
    setObjectName(QStringLiteral("sczlbbnrf"));
    setWindowTitle(QStringLiteral("随车资料补办"));
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    AcceptAction = AddToolAction(this, bar, QStringLiteral("验收"), [this] { Accept(); });
    // OpenReport enables this after construction, and only for status 2.
    AcceptAction->setEnabled(false);
    setFieldsPerRow(2);
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("czymc"), .label = QStringLiteral("申请人"), .readOnly = true});
    addField({.field = QStringLiteral("rq"), .label = QStringLiteral("申请日期"), .readOnly = true});
    StatusEdit = new QLineEdit(this);
    StatusEdit->setObjectName(QStringLiteral("zt_edit"));
    StatusEdit->setReadOnly(true);
    // Copied once as plain text, not bound to the field, so it shows the status at opening and
    // does not follow later changes.
    StatusEdit->setText(master()->FieldByName(QStringLiteral("zt")).DisplayText());
    addDisplay(QStringLiteral("状态"), StatusEdit);
    // The body in its order: what and why, the vehicle, the documents supplied, the manufacturer's
    // processing and the acceptance.
    FieldSection(this, 1);
    // The cast is unchecked and relies on addField making a combo box for a field with codes;
    // without the codes it would no longer hold.
    auto* what = static_cast<QComboBox*>(
        addField({.field = QStringLiteral("bbnr"),
                  .label = QStringLiteral("补办内容"),
                  .codes = {QStringLiteral("合格证"), QStringLiteral("说明书"), QStringLiteral("随车工具"),
                            QStringLiteral("保养手册"), QStringLiteral("更改参数")}}));
    // Other documents may be typed in.
    if (auto* combo = qobject_cast<DBComboBox*>(what)) combo->setListOnly(false);
    what->setEditable(true);
    QWidget* reason = addField(
        {.field = QStringLiteral("bbyy"), .label = QStringLiteral("补办原因"), .editor = Editor::Memo});
    // activated fires on the user's choice only, not when the record fills the box, so opening a
    // request does not move the focus to the reason. QOverload picks the int form of the signal
    // where Qt has two.
    connect(what, QOverload<int>::of(&QComboBox::activated), reason, [reason] { reason->setFocus(); });
    FieldSection(this, 2);
    addField({.field = QStringLiteral("dph"), .label = QStringLiteral("底盘号")});
    addField({.field = QStringLiteral("fdjh"), .label = QStringLiteral("发动机号")});
    for (const char* upper : {"dph", "fdjh"})
        if (auto* edit = qobject_cast<QLineEdit*>(control(QString::fromLatin1(upper)))) UpperCaseInput(edit);
    FieldSection(this, 1);
    addField({.field = QStringLiteral("tgzl"), .label = QStringLiteral("提供资料"), .editor = Editor::Memo});
    FieldSection(this, 3);
    addField({.field = QStringLiteral("clr"), .label = QStringLiteral("处理人"), .readOnly = true});
    addField({.field = QStringLiteral("clrq"), .label = QStringLiteral("处理日期"), .readOnly = true});
    QWidget* result =
        addField({.field = QStringLiteral("cljg"), .label = QStringLiteral("处理结果"), .readOnly = true});
    result->setToolTip(QStringLiteral("1表示通过,0表示不通过"));
    addField({.field = QStringLiteral("ysr"), .label = QStringLiteral("验收人"), .readOnly = true});
    addField({.field = QStringLiteral("ysrq"), .label = QStringLiteral("验收日期"), .readOnly = true});
    FieldSection(this, 1);
    // Used in three steps: upload in beforeApply, then withdraw in saveRefused or keep in
    // afterSave. The file goes up before the row is written, so both endings need their call.
    Attachment = new ReportAttachment(this, QStringLiteral("SCZL"),
                                      QStringLiteral("附件上传失败，请检查网络是否正常！"));
    setSaveWords(
        {.failed = QStringLiteral("信息保存失败，请重试。"), .saved = QStringLiteral("信息保存成功。")});
    addRequiredValues({{"bbnr", "补办内容不能为空。"}, {"bbyy", "补办原因不能为空。"}, {"dph", "底盘号不能为空。"}});
}

// The platform's save: content, reason and VIN refused in that order, the attachment uploaded and a
// new report numbered after the checks (the upload removed again when nothing was written), the
// outcome told, the list read again.
void Tsczlbbnrf::Save() {
    save();
}

void Tsczlbbnrf::beforeApply() {
    ClientDataSet* ds = master();
    // Uploading comes before numbering, so a failed upload stops the save with no number drawn. An
    // existing request keeps its number.
    if (!Attachment->upload(ds)) {
        stopSave();
        return;
    }
    if (OpenMode == QLatin1String("new")) NumberNewReport(ds, "zyh", QStringLiteral("sczlbbbg"));
}

void Tsczlbbnrf::saveRefused() {
    Attachment->withdraw(master());
}

void Tsczlbbnrf::afterSave() {
    Attachment->keep();
    // parentWidget is the list here, as NewReport and OpenReport pass themselves as parent.
    RefreshReportList(master(), kReissueEmpty, parentWidget());
}

// Sets status, accepting operator and day without going through save(), so the attachment hooks do
// not run. A failure leaves the editor open; a success reads the list again before closing.
void Tsczlbbnrf::Accept() {
    if (!AskYes(QStringLiteral("确认要对该补办资料进行验收吗？"))) return;
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("3"));
    ds->FieldByName(QStringLiteral("ysr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("ysrq")).SetAsString(ServerDateCompact);
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("补办资料验收失败，请重试。"));
        return;
    }
    Say(QStringLiteral("补办资料验收成功。"));
    RefreshReportList(ds, kReissueEmpty, parentWidget());
    accept();
}

} // namespace tarvik
