/*
 * Keeps a list of the dealer's contracts in the shared cds_xsht and starts finance work on its
 * current row. FormShow derives the filters from the main window's function code and searches once
 * with stepList_ set, so that buildQuery hands over to stepQuery; later searches are built from
 * the filter boxes. The contract actions test hasRows first and then read the current row,
 * directly or through ContractText. The dialogs they open get their data from shared datasets and
 * from fields filled here.
 */
#include "contracts/htxzcw.h"

#include "contracts/dsdj.h"
#include "contracts/shjl.h"
#include "contracts/xsht.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dbgrid.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectlinks.h"
#include "platform/text/utf8.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

namespace {


void info(const char* text) {
    MessageBox(S(text), S("提示"), MsgIcon::Information, {mbOk}, mbOk);
}

// Empty when there is no main window. stepOf finds no entry for an empty code, so FormShow then
// leaves the status boxes alone and stepQuery adds no step condition.
QString currentCode() {
    return MainWindowBase::current() ? MainWindowBase::current()->CurrentFunctionCode : QString();
}

// The step of a function code: its condition and the two combo boxes it sets.
struct Step {
    const char* code;
    // stepQuery puts this text into the where clause as it stands, without parameters, so it has
    // to remain a constant of this table. The codes are compared as text, which orders them
    // correctly while they have one digit.
    const char* condition;
    // This text and payment must equal an entry of their combo box letter for letter, because
    // buildQuery compares texts and adds no condition for one it does not find.
    const char* status;
    const char* payment;
};
// The condition and the boxes are not the same query. For KPCL the list of the show handler takes
// zt below '2' with cwzt from '2' up, while a later 检索 with the preset boxes asks for zt = '1' and
// cwzt = '2'.
const Step kSteps[] = {
    {"YSCL", "cwzt = '1' and zt < '5'", "所有", "未预收"},
    {"JZCL", "cwzt = '2' and zt < '5'", "所有", "已预收"},
    {"KPCL", "cwzt >= '2' and zt < '2'", "已确认", "已预收"},
    {"TKCL", "zt = '5'", "已退车", "所有"},
};

// The result points into the static table, so it stays valid and is not freed. It is null for a
// code without a step, which both callers test.
const Step* stepOf(const QString& code) {
    for (const Step& s : kSteps)
        if (code == QLatin1String(s.code)) return &s;
    return nullptr;
}

// The position is the stored zt: "已交车" stands at index 4 and is searched as zt = '4'. The order
// must therefore stay, and a new entry also needs the literal 7 changed in the constructor and in
// buildQuery.
const char* const kStatuses[] = {"未确认", "已确认", "已开票", "已检查", "已交车", "已退车", "已退款"};
// Here the stored cwzt is the position plus one: "已预收" at index 1 is cwzt = '2', the value the
// JZCL step asks for.
const char* const kPaymentStates[] = {"未预收", "已预收", "已结帐", "已结审"};

QLineEdit* upperCaseEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    // textEdited reports typing only, not setText, so the setText below does not call this handler
    // again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end; without restoring the position, a letter typed in
        // the middle of the text would throw the operator out of place.
        const int at = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

DBComboBox* listCombo(const char* name, const QStringList& items, const QString& initial) {
    auto* c = new DBComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setItems(items);
    c->setListOnly(true);
    c->setText(initial);
    return c;
}

// Puts the leading entries before the table. With "所有" in front, the combo index of a status is
// one higher than its zt, which is why buildQuery matches by text and not by index.
QStringList texts(std::initializer_list<const char*> first, const char* const* rest, size_t n) {
    QStringList l;
    for (const char* f : first)
        l << S(f);
    for (size_t i = 0; i < n; ++i)
        l << S(rest[i]);
    return l;
}

} // namespace

Thtxzf::Thtxzf()
    : ListForm({.formName = QStringLiteral("htxzf"),
                .caption = S("合同选择"),
                .dataSet = dm->cds_xsht,
                .layoutKey = QStringLiteral("htxz"),
                .keyFields = QStringLiteral("htbh"),
                .filtersPerRow = 4}) {
    // cds_xsht is shared with other forms, so this list does not stay open in it after the chooser
    // is gone.
    releaseWhenClosed([] { dm->cds_xsht->Close(); });
    SetUpContractRecord();
    DateTimePicker1 = addFilter(S("签约日期"), new DBDateEdit);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = addFilter(S("至"), new DBDateEdit);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    Edit1 = addFilter(S("客户名称"), new QLineEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = addFilter(S("销售员"), new QLineEdit);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = addFilter(S("合同编号"), upperCaseEdit("Edit3"));
    Edit6 = addFilter(S("底盘号"), upperCaseEdit("Edit6"));
    ComboBox1 = addFilter(S("状态"), listCombo("ComboBox1", texts({"所有"}, kStatuses, 7), S("所有")));
    ComboBox2 =
        addFilter(S("购车类型"), listCombo("ComboBox2", {S("所有"), S("现车"), S("订车")}, S("所有")));
    ComboBox3 =
        addFilter(S("收款状态"), listCombo("ComboBox3", texts({"所有"}, kPaymentStates, 4), S("所有")));
    ywlx_cmb = addFilter(S("业务类型"),
                         listCombo("ywlx_cmb", {S("新车销售"), S("装潢"), S("保险"), S("虚拟")}, QString()));
    fgsh_edt = addFilter(S("销售网点"), new QLineEdit);
    fgsh_edt->setObjectName(QStringLiteral("fgsh_edt"));
    tskp_cmb = addFilter(S("特殊开票"), listCombo("tskp_cmb", {QString(), S("是"), S("否")}, QString()));
    CheckBox1 = addFilter(QString(), new QCheckBox(S("保险返还")));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = addFilter(QString(), new QCheckBox(S("介绍费")));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Label6 = countLabel();
    Label6->setObjectName(QStringLiteral("Label6"));
    countText = [](int rows) { return S("共计[ ") + QString::number(rows) + S(" ]份订单"); };

    const auto action = [this](const char* name, const char* caption, std::function<void()> body) {
        FormAction* a = addAction({.caption = S(caption), .busyText = QString()}, std::move(body));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    search_spbtn = action("search_spbtn", "检索", [this] { search_spbtnClick(); });
    help_spbtn = action("help_spbtn", "帮助", [] {});
    close_spbtn = action("close_spbtn", "关闭", [this] { close(); });
    open_spbtn = action("open_spbtn", "打开", [this] { openContract(); });
    bsSkinSpeedButton3 = action("bsSkinSpeedButton3", "审核记录", [this] { approvalRecords(); });
    bsSkinSpeedButton4 = action("bsSkinSpeedButton4", "待审", [this] { waitingDocuments(); });
    bsSkinSpeedButton5 = action("bsSkinSpeedButton5", "导出", [this] {
        if (hasRows()) ExportGridToFile(dm->cds_xsht, grid());
    });
    btn_title = action("btn_title", "列", [this] {
        LoadGridLayout(QStringLiteral("htxz"), grid(), true);
        ChooseGridColumns(QStringLiteral("htxz"), grid());
    });
    dj_tn = action("dj_tn", "定金", [this] { receiveDeposit(); });
    btn_fp = action("btn_fp", "发票更改", [this] { invoiceChange(); });
    // A double-click does not come through addAction like the buttons, so it is wrapped in
    // RunAction here.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunAction({}, [this] { openContract(); }); });

    QVector<GridColumn> columns;
    // The names are fields of xsht, which the query selects with *. These columns are set before
    // FormShow loads the layout kept under "htxz".
    for (const char* f : {"cwzt", "htbh", "yhmc", "sfzh", "zt",   "ygzje", "yfk", "qkje",  "yszje", "sjzje",
                          "tkje", "cx",   "xh",   "clys", "rq",   "qyrq",  "lxr", "lxrdh", "xsy",   "yjjcrq",
                          "gclx", "fkfs", "fph",  "memo", "fgsh", "fgsjc", "cph", "spr",   "sprq",  "spdd"})
        columns.append(GridColumn(QString::fromLatin1(f)));
    grid()->setColumns(columns);
    // Giving the focus to the form puts the cursor into the contract number.
    setFocusProxy(Edit3);
}

Thtxzf::~Thtxzf() = default;

// A closed dataset counts as having no rows; Active is tested first so that IsEmpty is not asked
// of a closed one.
bool Thtxzf::hasRows() const {
    return dm->cds_xsht->Active() && !dm->cds_xsht->IsEmpty();
}

void Thtxzf::firstShown() {
    RunAction({}, [this] { FormShow(); });
}

// Runs at the first showing and again through FormShowAgain for the shared instance, so the dates
// the operator entered are overwritten each time. With a known step the status and payment boxes
// are overwritten too; the other boxes keep their text.
void Thtxzf::FormShow() {
    const QString today = ContractToday();
    // The first six characters are year and month, so appending "01" gives the first day of the
    // current month. This relies on a date text without separators.
    DateTimePicker1->setValue(today.left(6) + QStringLiteral("01"));
    DateTimePicker2->setValue(today);
    // The read-only box keeps later searches of a branch operator within the branch, because
    // buildQuery takes the branch from this box. stepQuery uses BranchCode itself.
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    if (const Step* step = stepOf(currentCode())) {
        ComboBox1->setText(S(step->status));
        ComboBox3->setText(S(step->payment));
    }
    // Must be set around this one search only. While it is set, buildQuery ignores the boxes
    // except the two dates, so the texts set above do not shape this first list.
    stepList_ = true;
    search();
    stepList_ = false;
    LoadGridLayout(QStringLiteral("htxz"), grid());
    Edit3->setFocus();
}

// Combines dealer, step, branch and signing dates. It reads the date boxes, so FormShow has to set
// them before it searches.
QueryBuilder Thtxzf::stepQuery() const {
    QueryBuilder q(QStringLiteral("select * from xsht where jxsh = :jxsh"),
                   {{QStringLiteral("jxsh"), DealerCode}});
    if (const Step* step = stepOf(currentCode())) q.where(QString::fromLatin1(step->condition));
    if (!BranchCode.isEmpty())
        q.where(QStringLiteral("fgsh = :branch"), {{QStringLiteral("branch"), BranchCode}});
    q.dateRange(QStringLiteral("qyrq"), DateTimePicker1->value(), DateTimePicker2->value());
    return q;
}

void Thtxzf::search_spbtnClick() {
    search();
    Edit3->setFocus();
}

// Conditions are joined to the dealer's own, so each filled box narrows the list further.
// Customer, salesperson, contract and chassis number are compared with like, the branch and the
// choice boxes with equality.
QueryBuilder Thtxzf::buildQuery() {
    if (stepList_) return stepQuery();
    QueryBuilder q(QStringLiteral("select * from xsht where jxsh = :jxsh"),
                   {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("qyrq"), DateTimePicker1->value(), DateTimePicker2->value());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edt->text()));
    q.optional(QStringLiteral("yhmc like :yhmc"), QStringLiteral("yhmc"), Contains(Edit1->text().trimmed()));
    q.optional(QStringLiteral("xsy like :xsy"), QStringLiteral("xsy"), Contains(Edit2->text().trimmed()));
    q.optional(QStringLiteral("htbh like :htbh"), QStringLiteral("htbh"), Contains(Edit3->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit6->text().trimmed()));
    q.optional(QStringLiteral("tskp = :tskp"), QStringLiteral("tskp"), ValueOrNull(tskp_cmb->currentText()));
    // At most one entry matches. "所有" is not in the table, so it adds no condition and leaves zt
    // open.
    for (int i = 0; i < 7; ++i)
        if (ComboBox1->currentText() == S(kStatuses[i]))
            q.where(QStringLiteral("zt = :zt"), {{QStringLiteral("zt"), QString::number(i)}});
    if (ComboBox2->currentText() != S("所有"))
        q.optional(QStringLiteral("gclx = :gclx"), QStringLiteral("gclx"),
                   ValueOrNull(ComboBox2->currentText()));
    // The index is shifted by one: "未预收" at index 0 is searched as cwzt = '1'.
    for (int i = 0; i < 4; ++i)
        if (ComboBox3->currentText() == S(kPaymentStates[i]))
            q.where(QStringLiteral("cwzt = :cwzt"), {{QStringLiteral("cwzt"), QString::number(i + 1)}});
    q.optional(QStringLiteral("ywlx = :ywlx"), QStringLiteral("ywlx"), ValueOrNull(ywlx_cmb->currentText()));
    // Takes contracts whose insurance record has a bxfh above zero and for which no "保险返还" entry
    // exists in htsk yet. The coalesce matters: a single null htbh inside "not in" would make the
    // test unknown for the rows it does not match, and the list would come back empty.
    if (CheckBox1->isChecked())
        q.where(QStringLiteral(
                    "htbh in (select htbh from bxdl where jxsh = :bx_jxsh and bxfh > 0) and htbh not in "
                    "(select coalesce(htbh, '') from htsk where jxsh = :bx_jxsh2 and fklb = :bx_fklb)"),
                {{QStringLiteral("bx_jxsh"), DealerCode},
                 {QStringLiteral("bx_jxsh2"), DealerCode},
                 {QStringLiteral("bx_fklb"), S("保险返还")}});
    // The same pattern for the referral fee: the vehicle has a jsfy above zero in khda and the
    // contract has no "转介绍费支出" entry yet. The parameter names differ from those above, so both
    // boxes can be ticked together.
    if (CheckBox2->isChecked())
        q.where(
            QStringLiteral("dph in (select dph from khda where jsfy > 0) and htbh not in "
                           "(select coalesce(htbh, '') from htsk where jxsh = :js_jxsh and fklb = :js_fklb)"),
            {{QStringLiteral("js_jxsh"), DealerCode}, {QStringLiteral("js_fklb"), S("转介绍费支出")}});
    return q;
}

void Thtxzf::afterSearch() {
    Label6->setText(S("共计[ ") + QString::number(dm->cds_xsht->RecordCount()) + S(" ]份订单"));
}

// Returns the dialog filled but not yet shown, so that receiveDeposit can restrict it first; the
// caller has to call show(). The title is passed on because it carries the caption of the step.
Txskpf* Thtxzf::openPayment() {
    auto* form = new Txskpf(this);
    // show() returns at once and no caller keeps the pointer, so the dialog has to delete itself
    // when it is done.
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QDialog::finished, form, &QObject::deleteLater);
    form->setWindowTitle(windowTitle());
    form->Edit2->setText(OperatorName);
    form->Edit4->setText(ContractText("htbh"));
    return form;
}

void Thtxzf::openContract() {
    if (!hasRows()) return;
    // zt '0' is "未确认", the first entry of kStatuses; no payment is taken before the sales manager
    // has confirmed the contract.
    if (ContractText("zt") == QLatin1String("0")) return info("销售经理还没确认，请确认后再收款。");
    openPayment()->show();
}

void Thtxzf::receiveDeposit() {
    if (!hasRows()) return;
    if (ContractText("ywlx") != S("新车销售")) return info("不是新车销售不用收定金。");
    if (dm->cds_xsht->FieldByName(QStringLiteral("dj")).AsFloat() == 0) return info("该合同无定金。");
    // The contract has passed the checks for kind and deposit, so the payment dialog is now
    // narrowed to the deposit. This comes before show(), so the operator does not see the full
    // form first.
    Txskpf* form = openPayment();
    form->Panel4->setEnabled(false);
    form->cxButton5->hide();
    form->Edit1->setEnabled(false);
    form->DepositMode = QStringLiteral("1");
    form->show();
}

// Loads the approval records of the contract, oldest first, into the shared cds_shjl before the
// dialog runs. Here bh holds the contract number.
void Thtxzf::approvalRecords() {
    if (!hasRows()) return;
    OpenWith(*dm->cds_shjl, QStringLiteral("select * from shjlb where bh = :bh order by shsj"),
             {{QStringLiteral("bh"), ContractText("htbh")}});
    Tshjl_f records(this);
    const QString caption = windowTitle();
    // The window title serves as the name of the step, so these texts must equal the captions
    // given by the main window. Under other titles StepName keeps its default.
    if (caption == S("预收处理") || caption == S("结帐处理")) records.StepName = caption;
    records.PendingStep = ContractText("dshj");
    ExecModal(records);
}

void Thtxzf::waitingDocuments() {
    if (!hasRows()) return;
    Tdsdj_f waiting(this);
    const QString caption = windowTitle();
    // For these three steps the list holds the dealer's contracts that wait at this step (dshj)
    // for the operator's position (dszw), whichever contract is current.
    if (caption == S("预收处理") || caption == S("结帐处理") || caption == S("开票处理")) {
        OpenWith(*dm->cds_pub,
                 QStringLiteral("select * from xsht where jxsh = :jxsh and dszw = :dszw and (dszt = '1' or "
                                "dszt = '4') and dshj = :dshj"),
                 {{QStringLiteral("jxsh"), DealerCode},
                  {QStringLiteral("dszw"), OperatorPosition},
                  {QStringLiteral("dshj"), caption}});
    } else if (!dm->cds_pub->CommandText().isEmpty()) {
        // Under other titles the statement last left in cds_pub is run again to refresh its rows;
        // with no statement there is nothing to open.
        dm->cds_pub->Close();
        dm->cds_pub->Open();
    }
    ExecModal(waiting);
}

void Thtxzf::invoiceChange() {
    if (!hasRows()) return;
    if (ContractText("ywlx") != S("新车销售")) return info("不是新车销售不能改发票。");
    if (ContractText("fph").isEmpty()) return info("无发票信息,不能改发票。");
    ClientDataSet* c = dm->cds_xsht;
    ShowFormModal({.className = QStringLiteral("Tfpxgnrf")}, [c](QWidget*) {
        ClientDataSet* f = dm2->cds_fpxg;
        // The condition is never true, so this fetches the columns of fpxg without rows and the
        // Append below starts from an empty set.
        OpenWith(*f, QStringLiteral("select * from fpxg where 1=2"));
        f->Append();
        for (const char* name :
             {"yhmc", "dph", "htbh", "cx", "xh", "clys", "kprq", "fplx", "kpmc", "kpje", "fph"})
            f->FieldByName(QString::fromLatin1(name))
                .SetValue(c->FieldByName(QString::fromLatin1(name)).Value());
        f->FieldByName(QStringLiteral("htbh")).SetAsString(ContractText("htbh"));
        // The new amount starts equal to the invoiced one, so the operator only has to change it
        // when the amount differs.
        f->FieldByName(QStringLiteral("kpje_new")).SetValue(c->FieldByName(QStringLiteral("kpje")).Value());
        f->Post();
    });
}

} // namespace tarvik
