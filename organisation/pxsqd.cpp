/*
 * Lists a dealer's training applications and edits one of them in a modal dialog. Both forms use
 * the same dataset, so the editor works directly on the list's current row or appends to the
 * list's rows. The status zt steers them: "1" waits for approval, "2" is approved, "0" is void;
 * the list's tabs and actions go by it, and so does whether the editor's boxes take input. Staff
 * data reaches the row through takeStaff, whether a name was typed or picked. Upload() starts the
 * platform's save, for which checkRules, beforeApply and afterSave supply the steps.
 */
#include "organisation/pxsqd.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/slct.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace tarvik {

namespace {

// Shared by closing, the move tools and starting a new application, so the wording has to suit all
// of them.
const QString kApplicationQuestion = QStringLiteral("您确认放弃修改吗？             ");

// With `first` set, the status column follows the date, for the tab that mixes all statuses. On
// the other tabs every row has the same status.
QVector<GridColumn> applicationColumns(bool first) {
    QVector<GridColumn> out{GridColumn(QStringLiteral("rq"), QStringLiteral("报告日期"))};
    if (first) out << GridColumn(QStringLiteral("zt"), QStringLiteral("处理状态"));
    const std::pair<const char*, const char*> rest[] = {
        {"yf", "申请培训月份"}, {"xm", "姓名"},       {"xb", "性别"},
        {"zw", "职务"},         {"pxxm", "培训项目"}, {"shr", "审核人"},
        {"shrq", "审核日期"},   {"shyj", "审核意见"}, {"memo", "备注"}};
    for (const auto& [f, c] : rest)
        out << GridColumn(QString::fromUtf8(f), QString::fromUtf8(c));
    return out;
}

QStringList texts(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* t : list)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

// Offers the months from the given date to the end of its year: "20241015" gives 202410, 202411
// and 202412, and a December date gives one entry. Text without a month from 1 to 12 gives an
// empty list.
QStringList TrainingMonths(const QString& yyyymmdd) {
    QStringList out;
    const int year = yyyymmdd.left(4).toInt();
    for (int month = yyyymmdd.mid(4, 2).toInt(); month >= 1 && month <= 12; ++month)
        out << QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    return out;
}

// ---------------------------------------------------------------- the list

Tpxsqdgl::Tpxsqdgl()
    : ExchangeList({.list = {.formName = QStringLiteral("pxsqdgl"),
                             .caption = QStringLiteral("培训申请"),
                             .dataSet = dm->pxsqdtmp_cds,
                             .keyFields = QStringLiteral("bh")},
                    .monthSoFar = false,
                    .searchRight = QStringLiteral("B070405")}) {
    releaseWhenClosed([] {
        // The form may be released when the data module is already gone, hence the test of dm.
        if (dm) dm->pxsqdtmp_cds->Close();
    });
    // The order is fixed by tabShown, which knows the tabs by index: 1 is waiting, 3 is void.
    setStatusTabs({{"所  有", ""}, {"未审批", "zt='1'"}, {"已审批", "zt='2'"}, {"已作废", "zt='0'"}},
                  applicationColumns(true), applicationColumns(false));
    // Waiting applications are labelled with blanks, so only approved and void ones show a word in
    // the status column.
    grid()->setCellPainter(
        ExchangeCellPainter({.statusField = QStringLiteral("zt"),
                             .statusLabels = {{QStringLiteral("1"), QStringLiteral("      ")},
                                              {QStringLiteral("2"), QStringLiteral("已审批")},
                                              {QStringLiteral("0"), QStringLiteral("已作废")}}}));
    ClientDataSet* ds = dataSet();
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新单"), .rightCode = QStringLiteral("B070401")},
                          [this] { OpenApplication(true); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070402")},
                           [this] { OpenApplication(false); });
    VoidAction =
        addAction({.caption = QStringLiteral("作废"), .rightCode = QStringLiteral("B070403"), .needsRow = ds},
                  [this] { SetApplicationState(false); });
    RestoreAction =
        addAction({.caption = QStringLiteral("还原"), .needsRow = ds}, [this] { SetApplicationState(true); });
    DeleteAction =
        addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B070404"), .needsRow = ds},
                  [this] { DeleteApplication(); });
    FindAction =
        addAction({.caption = QStringLiteral("查找"), .rightCode = QStringLiteral("B070406")}, [] {});
    FilterAction =
        addAction({.caption = QStringLiteral("筛选"), .rightCode = QStringLiteral("B070407")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // Must come after the actions are made, because tabShown uses three of their pointers. Index 0
    // starts with voiding, restoring and deleting switched off.
    tabShown(0);
}

void Tpxsqdgl::firstShown() {
    ExchangeList::firstShown();
    RunSearch();
}

// Limits the rows to this dealer and to the report dates in the two boxes. The status is left out,
// since the tabs' conditions take care of it.
QueryBuilder Tpxsqdgl::buildQuery() {
    QueryBuilder q(ExchangeSql("applications"), {{QStringLiteral("fwzh"), DealerCode}});
    q.dateRange(QStringLiteral("rq"), rq1_dtp->value(), rq2_dtp->value());
    return q;
}

// Only a waiting application can be voided, and only a void one restored or deleted. Deleting a
// waiting one thus takes two steps: void it, then delete it on the last tab.
void Tpxsqdgl::tabShown(int index) {
    VoidAction->setEnabled(index == 1);
    RestoreAction->setEnabled(index == 3);
    DeleteAction->setEnabled(index == 3);
}

void Tpxsqdgl::OpenApplication(bool fresh) {
    ClientDataSet* ds = dataSet();
    // Opening needs a current row. A new application does not, as NewApplication opens a closed
    // set itself.
    if (!fresh && (!ds->Active() || ds->IsEmpty())) return;
    Tpxsqd editor(ds, this);
    // Set before the dialog runs, because firstShown reads it to choose between a new and an
    // existing row.
    if (fresh) editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

// Compares operator codes, not names, both trimmed. It tells the operator about a refusal itself,
// so callers simply return on false.
bool Tpxsqdgl::byCreator() {
    if (RowText(dataSet(), "czydm") == OperatorCode.trimmed()) return true;
    MessageBox(QStringLiteral("对不起，您不能操作其他操作员的报告单！                    "),
               QStringLiteral("警告信息"), MsgIcon::Warning);
    return false;
}

// Moves zt between "1" and "0" only; approval, "2", is never set from this list. A restored
// application waits for approval again.
void Tpxsqdgl::SetApplicationState(bool restore) {
    if (!byCreator()) return;
    if (restore)
        ChangeStatus(QStringLiteral("1"), QStringLiteral("报告单还原出错，请重试。            "));
    else
        ChangeStatus(QStringLiteral("0"), QStringLiteral("报告单作废出错，请重试。            "));
}

void Tpxsqdgl::DeleteApplication() {
    if (!byCreator()) return;
    DeleteCurrent(QStringLiteral("报告单作废出错，请重试。            "));
}

// ---------------------------------------------------------------- the editor

Tpxsqd::Tpxsqd(ClientDataSet* applications, QWidget* parent)
    : ExchangeEditor(applications, "pxsqd", "培训申请报告", parent) {
    setCloseQuestion(kApplicationQuestion);
    SetUploadSave(*this, QStringLiteral("数据保存成功。           "));
    NewAction = addTool("新单", [this] { NewApplication(); });
    UploadAction = addTool("上传", [this] { Upload(); });
    addMoveTools(kApplicationQuestion, kApplicationQuestion);
    addCloseTool();

    rq_dtp = addDatePicker("报告日期", "rq_dtp", "rq");

    startGroup("申请内容");
    // Has no codes of its own: NewApplication fills in the months, counted from the server's date.
    yf_cmb = static_cast<DBComboBox*>(addField(
        {.field = QStringLiteral("yf"), .label = QStringLiteral("申请培训月份"), .editor = Editor::Combo}));
    auto* name = new QWidget(this);
    auto* row = new QHBoxLayout(name);
    row->setContentsMargins(0, 0, 0, 0);
    // Built by hand instead of with addField, so that the pick button can share the line with the
    // box. It is still bound to the row's xm.
    xm_edt = static_cast<QLineEdit*>(
        CreateBoundControl(master(), {.field = QStringLiteral("xm"), .editor = Editor::Text}, name));
    auto* pick = new QToolButton(name);
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("选择职员"));
    // The button goes through an action so that ShowRow can switch picking on and off with the
    // rest. PickStaff tests editable_ again by itself.
    PickAction = new FormAction(
        {.caption = QStringLiteral("…")}, [this] { PickStaff(); }, this);
    connect(pick, &QToolButton::clicked, PickAction, [this] { PickAction->run(); });
    row->addWidget(xm_edt, 1);
    row->addWidget(pick);
    addDisplay(QStringLiteral("姓名"), name);
    // Qt sends textEdited for the user's typing but not for text set by code, so a name filled in
    // by takeStaff does not cause another lookup.
    connect(xm_edt, &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
    WhenLeft(xm_edt, [this] {
        // Just passing through the box must not look the person up again, as that would overwrite
        // details corrected by hand. The flag is cleared before the lookup, so a focus change
        // during it does not start a second one.
        if (!nameTyped_) return;
        nameTyped_ = false;
        RunGuarded([this] { FindStaffMember(); });
    });
    addField({.field = QStringLiteral("xb"),
              .label = QStringLiteral("性别"),
              .editor = Editor::Combo,
              .codes = texts({"男", "女"})});
    csrq_edt = addDateBox("出生日期", "csrq_edt", "csrq");
    auto* whcd = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("whcd"),
                  .label = QStringLiteral("学历"),
                  .editor = Editor::Combo,
                  .codes = texts({"博士", "硕士", "本科", "大专", "中专", "高中", "初中", "小学"})}));
    auto* zw = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("zw"),
                  .label = QStringLiteral("职务"),
                  .editor = Editor::Combo,
                  .codes = texts({"总经理", "销售经理", "网络经理", "市场经理", "行政经理", "财务经理",
                                  "订货计划员", "销售顾问"})}));
    auto* pxxm = static_cast<DBComboBox*>(addField(
        {.field = QStringLiteral("pxxm"),
         .label = QStringLiteral("培训项目"),
         .editor = Editor::Combo,
         .codes = texts({"销售经理 经销商经营管理", "销售顾问 业务接待管理", "订单计划员 订单计划管理",
                         "库存管理员 库存管理", "网络经理 网络业务管理", "网络管理员 网络业务管理",
                         "市场经理 市场业务管理", "促销管理员 促销业务管理", "信息员 信息反馈管理"})}));
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Text});
    // These boxes also accept text outside their lists, since an education or position taken from
    // the staff record need not be among the entries.
    for (DBComboBox* box : {yf_cmb, whcd, zw, pxxm})
        box->setListOnly(false);
    // For reading only: the approval fields are shown here, and nothing in this editor writes
    // them.
    startGroup("审批意见");
    for (const auto& [f, c] : {std::pair{"shr", "审批"}, {"shrq", "审批日期"}, {"shyj", "审批意见"}})
        addField({.field = QString::fromUtf8(f),
                  .label = QString::fromUtf8(c),
                  .editor = Editor::Text,
                  .readOnly = true});
    setFieldGrid(nullptr);
    // Choosing an entry moves the focus on to the next box. The box for xb was not kept in a
    // variable, so it is found by its field name.
    for (DBComboBox* box : {yf_cmb, whcd, zw, pxxm, static_cast<DBComboBox*>(control(QStringLiteral("xb")))})
        connect(box, &DBComboBox::valueChosen, this, [this] { focusNextChild(); });
}

// NewApplication calls ShowRow itself, so only an existing row needs the direct call.
void Tpxsqd::firstShown() {
    if (OpenMode == QLatin1String("new")) {
        NewAction->run();
        return;
    }
    ShowRow();
}

void Tpxsqd::ShowRow() {
    ClientDataSet* ds = master();
    // Comes first because everything below reads editable_. A blank status, "1" or "0" leaves the
    // boxes open, while an approved row, "2", turns them read-only and switches off picking and
    // uploading.
    setEditableFor({QString(), QStringLiteral("1"), QStringLiteral("0")});
    showOnly([&] {
        rq_dtp->setValue(RowText(ds, "rq"));
        csrq_edt->setText(RowText(ds, "csrq"));
    });
    for (const char* f : {"yf", "xb", "whcd", "zw", "pxxm", "memo"})
        SetBoxWritable(control(QString::fromUtf8(f)), editable_);
    SetBoxWritable(xm_edt, editable_);
    SetBoxWritable(csrq_edt, editable_);
    rq_dtp->setEnabled(editable_);
    PickAction->setEnabled(editable_);
    UploadAction->setEnabled(editable_);
}

// Starts an application after pending changes are settled; a "No" to the question leaves the
// current row and the boxes as they are.
void Tpxsqd::NewApplication() {
    ClientDataSet* ds = master();
    if (!MayDiscardChanges(ds, kApplicationQuestion)) return;
    yf_cmb->setItems(TrainingMonths(ServerDateCompact));
    // A closed set is opened without rows just to have columns to append to. An open list keeps
    // its rows and gets one more.
    if (!ds->Active()) OpenWith(*ds, ExchangeSql("application_none"));
    ds->Append();
    PutText(ds, "fwzh", DealerCode);
    PutText(ds, "zt", QStringLiteral("1"));
    PutText(ds, "czydm", OperatorCode);
    PutText(ds, "czymc", OperatorName);
    // Needs zt in the row already, as the status decides whether the boxes open. It also fills the
    // date box from the still unset rq, so today's date is put in afterwards, into both the box
    // and the row.
    ShowRow();
    rq_dtp->setValue(ServerDateCompact);
    PutText(ds, "rq", ServerDateCompact);
    // When this runs while the dialog is still being shown, the box cannot take the focus yet.
    if (isVisible()) yf_cmb->setFocus();
}

// Replaces all five values together, so no detail of a previously chosen person stays behind;
// empty arguments clear them.
void Tpxsqd::takeStaff(const QString& name, const QString& sex, const QString& birth,
                       const QString& education, const QString& position) {
    ClientDataSet* ds = master();
    PutText(ds, "xm", name);
    PutText(ds, "xb", sex);
    PutText(ds, "csrq", birth);
    PutText(ds, "whcd", education);
    PutText(ds, "zw", position);
    // The birth date box is filled by hand, here and in ShowRow, so writing the field alone is not
    // relied on to update it.
    csrq_edt->setText(birth);
}

void Tpxsqd::FindStaffMember() {
    ClientDataSet* ds = master();
    if (!editable_ || !OnRow(ds)) return;
    const QString typed = xm_edt->text().trimmed();
    // An emptied name clears the details that belonged to it.
    if (typed.isEmpty()) {
        for (const char* f : {"xb", "csrq", "whcd", "zw"})
            PutText(ds, f, QString());
        csrq_edt->clear();
        return;
    }
    PrivateQuery q;
    // The typed text is tried both as a code and as a name. On a match the row gets the name on
    // record, so a typed code is replaced by the person's name.
    if (!q.open(ExchangeSql("staff_by_code_or_name"), {{QStringLiteral("fwzh"), DealerCode},
                                                       {QStringLiteral("code"), typed},
                                                       {QStringLiteral("name"), typed}})) {
        // Without a match the typed name goes too, so an unknown person cannot stay in the
        // application.
        takeStaff(QString(), QString(), QString(), QString(), QString());
        return;
    }
    takeStaff(q.text(QStringLiteral("zymc")), q.text(QStringLiteral("xb")), q.text(QStringLiteral("csrq")),
              q.text(QStringLiteral("whcd")), q.text(QStringLiteral("zw")));
}

void Tpxsqd::PickStaff() {
    if (!editable_ || !OnRow(master())) return;
    if (!PickStaffMember(this)) return;
    // The selector leaves the chosen person as the current row of this shared set, so the values
    // are read straight away.
    ClientDataSet* staff = dm->zg_cds;
    takeStaff(RowText(staff, "zymc"), RowText(staff, "xb"), RowText(staff, "csrq"), RowText(staff, "whcd"),
              RowText(staff, "zw"));
    master()->Post();
}

// The platform's save, from 上传: "没有数据需要保存" before the checks, one "单据信息不完整" for any
// missing value, the dealer's next number drawn last; the editor stays open on the application.
void Tpxsqd::Upload() {
    // Finishes the box still being typed in, so that its text, and a name lookup it sets off,
    // reach the row before the checks.
    leaveBox();
    if (!editable_ || !OnRow(master())) return;
    save();
}

// Stops at the first missing value. RowText trims, so blanks count as missing; the remark, memo,
// is not required.
bool Tpxsqd::checkRules() {
    for (const char* f : {"xm", "xb", "csrq", "pxxm", "whcd", "zw", "yf"})
        if (RowText(master(), f).isEmpty()) {
            MessageBox(QStringLiteral("单据信息不完整，请修改。       "), QStringLiteral("出错信息"),
                       MsgIcon::Error);
            return false;
        }
    return true;
}

void Tpxsqd::beforeApply() {
    // The dealer's next number, reserved on the server for this application; a number not drawn is a
    // failed save.
    runSaveStep([this] {
        // The list uses bh as its key field, so the number has to be in the row before the changes
        // are sent. Each run draws anew: a save repeated after a refusal gets another number.
        ClientDataSet* ds = master();
        QString number;
        QueryString(ExchangeSql("application_number"), QStringLiteral("bh"), number,
                    {{QStringLiteral("fwzh"), DealerCode}});
        ds->Edit();
        ds->FieldByName(QStringLiteral("bh")).SetAsInteger(number.toInt());
        ds->Post();
    });
}

// The dialog stays open, so the boxes and their writable state are set again from the saved row.
void Tpxsqd::afterSave() {
    ShowRow();
}

} // namespace tarvik
