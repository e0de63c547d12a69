/*
 * Keeps a dealer's monthly staff salaries: a list searched by month, a dialog that creates a
 * month's rows, and an editor for one row. All three work on the shared data set dm->cds_zyxj, so
 * the dialog refills what the list shows and the editor changes the list's current row, with no
 * row passed between them. Changes collect in that data set until they are applied, and what is
 * not applied has to be cancelled, or it would stay visible in the list.
 */
#include "organisation/zyxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kSalaryPad = QStringLiteral("            ");
// The order matters: it matches the captions in the editor's constructor and the parameters of
// SalaryTotal, with the deduction kk last. The loops over it are written for five entries.
const char* const kAmounts[] = {"jbgz", "jj", "fl", "qt", "kk"};

// A month "yyyymm" that exists: six digits, the month 01 to 12.
bool isMonth(const QString& yyyymm) {
    // The first day is appended so that the calendar check judges the month: "202612" becomes
    // 20261201 and passes, "202613" becomes 20261301 and fails.
    return yyyymm.size() == 6 &&
           QDate::fromString(yyyymm + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid();
}

} // namespace

// kk is entered as a positive amount and subtracted: 3000 + 500 + 200 + 100 - 50 gives 3750.
double SalaryTotal(double jbgz, double jj, double fl, double qt, double kk) {
    return jbgz + jj + fl + qt - kk;
}

Tzyxjf::Tzyxjf()
    : ListForm({.formName = QStringLiteral("zyxjf"),
                .caption = QStringLiteral("职员薪金"),
                .dataSet = dm->cds_zyxj,
                .keyFields = QStringLiteral("yd;zydm;zymc")}) {
    MonthEdit = addFilter(QStringLiteral("月度"), NewMonthEdit("yd_edit"));
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B070901")},
                             [this] { search(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070903")},
                           [this] { OpenSalary(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B070904")},
                             [this] { DeleteSalary(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B070902")},
                          [this] { NewMonth(); });
    // Before the first search the data set may not be open, and then the export does nothing.
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        if (dataSet()->Active()) ExportGridToFile(dataSet(), grid());
    });
    grid()->setColumns({{"yd", "月度"},
                        {"zymc", "职员名称"},
                        {"jbgz", "基本工资"},
                        {"jj", "奖金"},
                        {"fl", "福利"},
                        {"qt", "其他"},
                        {"kk", "扣款"},
                        {"hj", "合计"},
                        {"fgsh", "销售网点"},
                        {"fgsjc", "网点简称"}});
    // A double click opens the row without the right check of 打开.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { OpenSalary(); }); });
    setWindowState(windowState() | Qt::WindowMaximized);
    RunGuarded([this] { showServerMonth(); });
}

void Tzyxjf::firstShown() {
    RunGuarded([this] { showServerMonth(); });
}

void Tzyxjf::showServerMonth() {
    // The month of the server's day: a workstation whose clock is off would show another month.
    QString date, time;
    GetServerDate(&date, &time);
    // The server's date starts with year and month, so 20260315 gives 202603.
    MonthEdit->setValue(date.left(6));
}

// The dealer code is bound on every search, while the month is added as an optional condition.
QueryBuilder Tzyxjf::buildQuery() {
    QueryBuilder q(ReportSql("zyxj_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("yd = :yd"), QStringLiteral("yd"), ValueOrNull(MonthText(MonthEdit)));
    return q;
}

// No reload is needed afterwards: on success the dialog has already filled the list's data set
// with the chosen month, and when cancelled it leaves the list as it was.
void Tzyxjf::NewMonth() {
    Tydf dialog(this);
    ExecModal(dialog);
}

void Tzyxjf::OpenSalary() {
    if (!HasRows(dataSet())) return;
    Tzyxzdjf editor(this);
    ExecModal(editor);
}

void Tzyxjf::DeleteSalary() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    if (MessageBox(QStringLiteral("确定要删除该职员薪金信息吗？") + kSalaryPad, QStringLiteral("警告信息"),
                   MsgIcon::Question, {mbYes, mbNo}, mbNo) != mbYes)
        return;
    // The row goes from the local data set first and from the database only when the change is
    // applied. If that fails, cancelling the updates brings the row back, so the list does not
    // hide a row that still exists.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        ds->CancelUpdates();
        MessageBox(QStringLiteral("数据保存出错，请修改。") + kSalaryPad, QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return;
    }
    MessageBox(QStringLiteral("删除信息成功。") + kSalaryPad, QStringLiteral("提示信息"),
               MsgIcon::Information);
}

Tydf::Tydf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ydf"));
    setWindowTitle(QStringLiteral("月度"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入月度"), this));
    auto* row = new QHBoxLayout;
    MonthEdit = NewMonthEdit("yd_edit");
    MonthEdit->setParent(this);
    row->addWidget(MonthEdit);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok_btn"));
    OkButton = ok;
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { Confirm(); }); });
    connect(MonthEdit, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Confirm(); }); });
}

// Can be run again for a month that already has rows: staff members with a row are skipped, so
// entered amounts stay and only missing people are added.
void Tydf::Confirm() {
    const QString month = MonthText(MonthEdit);
    // A blank or impossible month would make rows nobody can find again.
    if (!isMonth(month)) {
        Say(QStringLiteral("请输入正确的月度（如2026/12）。"));
        MonthEdit->setFocus();
        return;
    }
    QueryBuilder staffQuery(ReportSql("zyxj_staff"), {{QStringLiteral("jxsh"), DealerCode}});
    // With a branch code only that branch's staff are read; without one the condition is left out
    // and the query covers the dealer.
    if (!BranchCode.isEmpty())
        staffQuery.where(QStringLiteral("fgsh = :fgsh"), {{QStringLiteral("fgsh"), BranchCode}});
    // A shared scratch data set: nothing called inside the loop may reopen it while its rows are
    // being walked.
    ClientDataSet* staff = dm->cds_tmp;
    staffQuery.applyTo(*staff);
    staff->Open();
    SqlBatch inserts;
    QSet<QString> taken; // staff codes given a row by this run
    for (staff->First(); !staff->Eof(); staff->Next()) {
        const QString code = OrgText(staff, "zydm"), name = OrgText(staff, "zymc");
        // The inserts run only after the loop, so the row count below cannot see a row queued
        // moments ago. Without the set, a code listed twice would count 0 both times and be
        // inserted twice.
        if (code.isEmpty() || taken.contains(code)) continue;
        int rows = 0;
        // Keyed by the staff code: two staff members of one name each get their row.
        QueryInteger(ReportSql("zyxj_has_row"), QStringLiteral("n"), rows,
                     {{QStringLiteral("jxsh"), DealerCode},
                      {QStringLiteral("yd"), month},
                      {QStringLiteral("zydm"), code}});
        if (rows > 0) continue;
        taken.insert(code);
        // Of the amounts, only the base wage is supplied, taken from the staff record.
        inserts.append({ReportSql("zyxj_insert"),
                        {{QStringLiteral("yd"), month},
                         {QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("jxsjc"), DealerShortName},
                         {QStringLiteral("fgsh"), BranchCode},
                         {QStringLiteral("fgsjc"), BranchShortName},
                         {QStringLiteral("zydm"), code},
                         {QStringLiteral("zymc"), name},
                         {QStringLiteral("jbgz"), staff->FieldByName(QStringLiteral("jbgz")).AsFloat()}}});
    }
    staff->Close();
    // Either the whole month's batch is stored or none of it, and after a failure the dialog stays
    // open for another try. An empty batch is no error: the existing rows are simply shown.
    if (!inserts.isEmpty() && !RunInOneTransaction(inserts)) {
        Say(QStringLiteral("信息保存失败。"));
        return;
    }
    OpenWith(*dm->cds_zyxj, ReportSql("zyxj_month"),
             {{QStringLiteral("yd"), month},
              {QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("fgsh"), BranchCode}});
    accept();
}

Tzyxzdjf::Tzyxzdjf(QWidget* parent) : DocumentForm(dm->cds_zyxj, parent) {
    setObjectName(QStringLiteral("zyxzdjf"));
    setWindowTitle(QStringLiteral("职员薪资登记"));
    addField({.field = QStringLiteral("zymc"), .label = QStringLiteral("职员名称"), .readOnly = true});
    addField({.field = QStringLiteral("yd"), .label = QStringLiteral("月度"), .readOnly = true});
    const char* labels[] = {"基本工资", "奖金", "福利", "其他", "扣款"};
    QWidget* previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        QWidget* box = addField({.field = QString::fromLatin1(kAmounts[i]),
                                 .label = QString::fromUtf8(labels[i]),
                                 .editor = Editor::Digits});
        // Fires on Enter and when the box loses focus, so the total follows each amount as it is
        // finished.
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            connect(edit, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { total(); }); });
        if (previous) setTabOrder(previous, box);
        previous = box;
    }
    addField({.field = QStringLiteral("hj"),
              .label = QStringLiteral("合计"),
              .editor = Editor::Digits,
              .readOnly = true});
    SaveAction = addAction({.caption = QStringLiteral("保存(&S)")}, [this] { Save(); });
    CancelAction = addAction({.caption = QStringLiteral("取消(&S)")}, [this] { reject(); });
    // The tab order needs the button widget, which is found by its caption; the save caption must
    // therefore stay unique among the form's buttons.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == SaveAction->text() && previous) setTabOrder(previous, b);
}

void Tzyxzdjf::firstShown() {
    if (QWidget* bonus = control(QStringLiteral("jj"))) bonus->setFocus();
}

void Tzyxzdjf::total() {
    ClientDataSet* ds = master();
    if (!HasRows(ds)) return;
    // Fields can be written only in an edit or insert state; one already begun is kept.
    if (ds->State() == dsBrowse) ds->Edit();
    double v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = ds->FieldByName(QString::fromLatin1(kAmounts[i])).AsFloat();
    ds->FieldByName(QStringLiteral("hj")).SetAsFloat(SalaryTotal(v[0], v[1], v[2], v[3], v[4]));
}

// The platform's save: the total and the staff code written after the checks, the outcome told
// with the staff member's name; a refused save keeps the amounts in the editor for another try.
void Tzyxzdjf::Save() {
    save();
}

void Tzyxzdjf::beforeApply() {
    ClientDataSet* ds = master();
    // Computed once more so that the stored total matches the row's amounts even if no box
    // reported a finished edit.
    total();
    // The row keeps the staff code it was made for; only a row without one looks it up by name.
    if (OrgText(ds, "zydm").isEmpty()) {
        QString code;
        QueryString(ReportSql("zyxj_staff_code"), QStringLiteral("zydm"), code,
                    {{QStringLiteral("zymc"), OrgText(ds, "zymc")}, {QStringLiteral("jxsh"), DealerCode}});
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("zydm")).SetAsString(code);
    }
    // Set on each save because the success text carries the current row's name.
    setSaveWords(
        {.failed = QStringLiteral("信息保存失败。"),
         .saved = QStringLiteral("【") + OrgText(ds, "zymc") + QStringLiteral("】薪资信息已成功保存。")});
}

void Tzyxzdjf::saveRefused() {
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
}

// Closing never asks: unsaved amounts are dropped and the close is always allowed.
bool Tzyxzdjf::closeQuery() {
    discardEdits();
    return true;
}

void Tzyxzdjf::discardEdits() {
    ClientDataSet* ds = master();
    // The open edit is ended first, then changes already posted locally but not applied are
    // dropped. Since the list shares this data set, anything left here would appear there and
    // could go out with its next applied deletion.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
    ds->CancelUpdates();
}

} // namespace tarvik
