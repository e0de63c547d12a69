/*
 * Shows the sales-strategy lines of the current contract, records the contract's approval, and
 * lets the operator add or edit lines. The forms pass no rows to each other: they share the
 * current row of dm->cds_xsht (the contract) and the dataset dm->cds_htxscl (its lines), so the
 * contract must be open and positioned first. Thtxsclf opens the lines and starts the chooser
 * Txsclxzf, which searches xscl and turns the picked strategies into lines, either locally or
 * through a stored procedure. A single special line then goes to the editor Txscl_addOrModifyf;
 * several picks are saved directly. Both ways of saving end in applyLines, which reads the lines
 * again.
 */
#include "pricing/htxscl.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricelist.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "platform/text/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Reads from whichever contract row is current at the moment of the call, so a value needed after
// cds_xsht is closed or moved has to be copied first.
QString contract(const char* field) {
    return dm->cds_xsht->FieldByName(QLatin1String(field)).AsString();
}

// Decides how a strategy becomes a line: addContractLines builds lines of this category itself and
// leaves the other categories to the stored procedure.
const QString kSpecial = QStringLiteral("特殊");

// The contract fields of the view, read only.
const struct {
    // The column name also serves as the edit's object name and as its key in shown.
    const char* field;
    const char* label;
} kContractFields[] = {
    {"cx", "车系"},       {"xh", "车型"},          {"wlh", "物料号"},       {"clys", "颜色"},
    {"fdjh", "发动机号"}, {"dph", "底盘号"},       {"yhmc", "客户名称"},    {"xsy", "销售顾问"},
    {"pp", "品牌"},       {"jj", "进价"},          {"ygzje", "预估总金额"}, {"ck", "指导价"},
    {"yhje", "优惠金额"}, {"ygck", "开票价"},      {"zszsf", "赠送装潢费"}, {"bxyhje", "保险优惠金额"},
    {"qybt", "企业补贴"}, {"dkhbt", "大客户补贴"}, {"zhbt", "置换补贴"},
};

// The rebate totals of each category: prefix and category name.
const struct {
    // The prefix is joined with "fl" or "flje" and a level from 1 to 3, so "jb" stands for the
    // columns jbfl1 to jbfl3 and jbflje1 to jbflje3.
    const char* prefix;
    const char* category;
} kRebateCategories[] = {{"jb", "基础"}, {"xs", "销售"},    {"jr", "金融"},
                         {"zh", "置换"}, {"dkh", "大客户"}, {"bx", "保险"}};

// Amount of a policy value: points of the base price, or the value itself.
double policyAmount(const QString& kind, double policy, double base) {
    // With 返点, a policy of 2.5 on a base of 200000 gives 5000; with another kind, a policy of 3000
    // stays 3000 whatever the base.
    return kind.trimmed() == S("返点") ? policy * base / 100.0 : policy;
}

// Leaves the work to the server: nothing is appended to cds_htxscl here, so resulting lines show
// up only once OpenContractLines reads them. The call identifies the contract and its signing
// date, not the strategy that was picked.
void runStrategyLines(const QString& contractNo, const QString& signingDate) {
    ExecuteWith(*dm->cds_pub, QStringLiteral("exec sp_xscltz :rqlx, :dph, :htbh, :jxsh, :rq1, :rq2"),
                {{QStringLiteral("rqlx"), QStringLiteral("AAK")},
                 {QStringLiteral("dph"), QString()},
                 {QStringLiteral("htbh"), contractNo},
                 {QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("rq1"), signingDate},
                 {QStringLiteral("rq2"), QString()}});
}

// Saves the lines of cds_htxscl; false after telling the operator.
bool applyLines() {
    bool saved = false;
    try {
        ClientDataSet* lines = dm->cds_htxscl;
        // A row still being edited or inserted must be posted first, or its values would not be
        // among the changes that ApplyUpdates sends.
        if (lines->State() != dsBrowse) lines->Post();
        // The argument allows no errors and the result counts them, so only 0 means that the lines
        // were saved.
        saved = lines->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    // An exception and a non-zero error count both end here. The lines are not read again in that
    // case, so what the operator entered is still in the dataset.
    if (!saved) {
        Say(S("合同策略添加失败."));
        return false;
    }
    // Reading again replaces the local rows by what the server holds, including lines written
    // there by the stored procedure.
    OpenContractLines();
    return true;
}

} // namespace

// Reads the lines of the current contract within its own dealer code. With a vehicle, lines that
// carry the same VIN are taken as well, even under another contract number. The parentheses around
// the "or" keep both halves inside the dealer condition; without them a VIN match could bring in
// another dealer's lines.
void OpenContractLines() {
    QueryBuilder q(QStringLiteral("select * from htxscl where jxsh = :jxsh"),
                   {{QStringLiteral("jxsh"), contract("jxsh")}});
    // A contract without a vehicle has no VIN lines: an empty VIN would match every hand-made line.
    if (contract("dph").trimmed().isEmpty())
        q.where(QStringLiteral("htbh = :htbh"), {{QStringLiteral("htbh"), contract("htbh")}});
    else
        q.where(
            QStringLiteral("(htbh = :htbh or dph = :dph)"),
            {{QStringLiteral("htbh"), contract("htbh")}, {QStringLiteral("dph"), contract("dph").trimmed()}});
    q.applyTo(*dm->cds_htxscl);
    dm->cds_htxscl->Open();
}

// --- the view

Thtxsclf::Thtxsclf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("htxsclf"));
    setWindowTitle(S("合同销售策略"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    ApproveAction = AddToolAction(this, bar, S("审批"), [this] { ApproveClick(); });
    AddAction = AddToolAction(this, bar, S("增加"), [this] { AddClick(); });

    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    int n = 0;
    // Places label and edit as a pair, four pairs to a grid row. The seventh field has n = 6, so
    // its label goes to row 1, column 4 and its edit to column 5.
    auto show = [&](const QString& field, const QString& label) {
        auto* e = new DBEdit(this);
        e->setObjectName(field);
        e->setDataField(dm->cds_xsht, field);
        e->setReadOnly(true);
        shown.insert(field, e);
        fields->addWidget(new QLabel(label, this), n / 4, (n % 4) * 2, Qt::AlignRight);
        fields->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
    };
    for (const auto& f : kContractFields)
        show(QLatin1String(f.field), S(f.label));
    for (const auto& c : kRebateCategories) {
        const QString category = S(c.category);
        const QString labels[] = {S("厂家") + category + S("返点"), S("管理层") + category + S("返点"),
                                  category + S("返点")};
        // For the category "jb", level 2 gives jbfl2 with the label 管理层基础返点 and jbflje2 with
        // 管理层基础返点金额. Six categories with three levels and two columns each add 36 fields to the 19
        // above.
        for (int level = 1; level <= 3; ++level) {
            show(QLatin1String(c.prefix) + QStringLiteral("fl%1").arg(level), labels[level - 1]);
            show(QLatin1String(c.prefix) + QStringLiteral("flje%1").arg(level),
                 labels[level - 1] + S("金额"));
        }
    }

    auto* approval = new QGroupBox(this);
    auto* panel = new QGridLayout(approval);
    shr_edit = new DBEdit(approval);
    // The member is declared with a more general type than DBEdit, so the cast is needed to reach
    // setDataField.
    static_cast<DBEdit*>(shr_edit)->setDataField(dm->cds_xsht, QStringLiteral("shr"));
    shr_edit->setReadOnly(true);
    shsj_edit = new DBEdit(approval);
    static_cast<DBEdit*>(shsj_edit)->setDataField(dm->cds_xsht, QStringLiteral("shsj"));
    shsj_edit->setReadOnly(true);
    // The opinion is a plain edit, not bound to the contract: typing changes nothing in cds_xsht
    // until ApproveClick copies the text over. It is therefore filled by hand here.
    shyj_edit = new QLineEdit(approval);
    shyj_edit->setObjectName(QStringLiteral("shyj"));
    shyj_edit->setText(contract("shyj"));
    pass_radio = new QRadioButton(S("审批通过"), approval);
    pass_radio->setChecked(true);
    fail_radio = new QRadioButton(S("审批不通过"), approval);
    panel->addWidget(new QLabel(S("审批人"), approval), 0, 0);
    panel->addWidget(shr_edit, 0, 1);
    panel->addWidget(new QLabel(S("审批时间"), approval), 0, 2);
    panel->addWidget(shsj_edit, 0, 3);
    panel->addWidget(pass_radio, 0, 4);
    panel->addWidget(fail_radio, 0, 5);
    panel->addWidget(new QLabel(S("审批意见"), approval), 1, 0);
    panel->addWidget(shyj_edit, 1, 1, 1, 5);
    layout->addWidget(approval);

    grid = new DataGrid(this);
    grid->setDataSet(dm->cds_htxscl);
    grid->setColumns({{"zcbh", S("政策编号")},
                      {"cllb", S("策略类别")},
                      {"clmc", S("策略名称")},
                      {"lb", S("类别")},
                      {"xsj", S("销售指导价")},
                      {"jj", S("进价")},
                      {"rqlx", S("日期类型")},
                      {"zc1", S("厂家政策")},
                      {"zcje1", S("厂家政策金额")},
                      {"zc2", S("管理层政策")},
                      {"zcje2", S("管理层政策金额")},
                      {"zc3", S("销售顾问政策")},
                      {"zcje3", S("销售顾问政策金额")},
                      {"zc4", S("赠送费")},
                      {"zcje4", S("赠送费金额")},
                      {"zc5", S("二网政策")},
                      {"zcje5", S("二网政策金额")},
                      {"zc6", S("二网销售服务费")},
                      {"zcje6", S("二网销售服务费金额")},
                      {"memo", S("备注")}});
    ModifyAction = new FormAction(
        {.caption = S("修改")}, [this] { ModifyClick(); }, this);
    // With this policy Qt builds the grid's context menu from the actions added to it, which makes
    // ModifyAction reachable by right click.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(ModifyAction);
    layout->addWidget(grid, 1);

    watchDataSet(dm->cds_xsht);
    setCloseQuestion(S("您确认放弃修改吗？             "), S("警告信息"));
}

// The lines have to be opened here because the constructor only binds the grid to the dataset. A
// status other than "0" or "1" leaves the approval controls as they were built.
void Thtxsclf::FormShow() {
    OpenContractLines();
    const QString status = contract("zt").trimmed();
    if (status == QLatin1String("0")) {
        ApproveAction->setEnabled(true);
    } else if (status == QLatin1String("1")) {
        // Status "1" locks both the approval and the opinion; the grey base colour makes the
        // locked edit recognisable.
        ApproveAction->setEnabled(false);
        shyj_edit->setReadOnly(true);
        QPalette p = shyj_edit->palette();
        p.setColor(QPalette::Base, QColor(0xd4, 0xd0, 0xc8));
        shyj_edit->setPalette(p);
    }
}

void Thtxsclf::ApproveClick() {
    const bool pass = pass_radio->isChecked();
    if (MessageBox(pass ? S("确认审核通过吗？") : S("确认审核不通过吗？"), S("确认"), MsgIcon::Question,
                   {mbYes, mbNo}, mbYes) != mbYes)
        return;
    QString date, time;
    // The time of approval comes from the server, so a wrong clock on the workstation does not get
    // into the contract.
    GetServerDate(&date, &time, true);
    ClientDataSet* ds = dm->cds_xsht;
    // Stays false unless the whole sequence succeeds, so an exception in Edit, Post or
    // ApplyUpdates leads to the same message as a refused update.
    bool saved = false;
    try {
        ds->Edit();
        ds->FieldByName(QStringLiteral("shsj")).SetValue(date + time);
        ds->FieldByName(QStringLiteral("shr")).SetValue(OperatorName);
        ds->FieldByName(QStringLiteral("shjg")).SetValue(pass ? QStringLiteral("1") : QStringLiteral("0"));
        ds->FieldByName(QStringLiteral("shyj")).SetValue(shyj_edit->text());
        ds->Post();
        saved = ds->ApplyUpdates(0) == 0;
    } catch (...) {
        LogCaught();
    }
    if (!saved) {
        Say(S("审核失败."));
        return;
    }
    // The number is copied before Close, because the reopened dataset need not stand on the same
    // contract. Locate then brings the operator's row back for the forms that share cds_xsht.
    const QString htbh = contract("htbh");
    ds->Close();
    ds->Open();
    ds->Locate(QStringLiteral("htbh"), htbh);
    // Reached only after a successful save; a failure leaves the form open with the opinion still
    // typed in.
    accept();
}

void Thtxsclf::AddClick() {
    Txsclxzf chooser(this);
    // CallerForm has to be set before the chooser runs, as its AddClick branches on it. FormShow
    // is called by hand to fill in the dates. The dialog's result is not needed, since the chooser
    // works on the shared cds_htxscl directly.
    chooser.CallerForm = QStringLiteral("htxsclf");
    chooser.FormShow();
    ExecModal(chooser);
}

void Thtxsclf::ModifyClick() {
    // The editor binds to the current line, so there must be one.
    if (!HasRows(dm->cds_htxscl)) return;
    Txscl_addOrModifyf editor(this);
    ExecModal(editor);
}

// --- the chooser

Txsclxzf::Txsclxzf(QWidget* parent)
    : QDialog(parent), owned_(std::make_unique<ClientDataSet>(QStringLiteral("cds_xscl"))) {
    setObjectName(QStringLiteral("xsclxzf"));
    setWindowTitle(S("销售策略选择"));
    // owned_ holds the dataset and frees it with the chooser; cds_xscl is only a plain pointer to
    // it. Having its own dataset keeps the search results apart from dm->cds_pub, whose server
    // connection it shares.
    cds_xscl = owned_.get();
    cds_xscl->SetRemoteServer(dm->cds_pub->RemoteServer());
    cds_xscl->SetProviderName(QStringLiteral("dsp_pub"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SearchAction = AddToolAction(this, bar, S("检索"), [this] { SearchClick(); });
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    AddAction = AddToolAction(this, bar, S("添加"), [this] { AddClick(); });

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    int n = 0;
    auto place = [&](const char* label, QWidget* w) {
        panel->addWidget(new QLabel(S(label), this), n / 4, (n % 4) * 2, Qt::AlignRight);
        panel->addWidget(w, n / 4, (n % 4) * 2 + 1);
        ++n;
    };
    // The column name is put into the statement as text, so only fixed names from this code may be
    // passed; the series is bound as a parameter. An empty series drops the cx condition and lists
    // the values of the whole dealer.
    auto strategies = [](const char* column, const QString& series) {
        QString sql =
            QStringLiteral("select distinct %1 from xscl where jxsh = :jxsh").arg(QLatin1String(column));
        Params params{{QStringLiteral("jxsh"), DealerCode}};
        if (!series.isEmpty()) {
            sql += QStringLiteral(" and cx = :cx");
            params.push_back({QStringLiteral("cx"), series});
        }
        return DistinctValues(sql + QStringLiteral(" order by 1"), params);
    };
    ksrq1 = new DBDateEdit(this);
    ksrq2 = new DBDateEdit(this);
    place("开始日期", ksrq1);
    place("至", ksrq2);
    zcbh_edit = new QLineEdit(this);
    place("政策编号", zcbh_edit);
    zcmc_edit = new QLineEdit(this);
    place("政策名称", zcmc_edit);
    cx_cmb = TypedList([strategies] { return strategies("cx", QString()); });
    place("车系", cx_cmb);
    // The function reads cx_cmb when it runs, so the models follow the series typed by then. This
    // is also why cx_cmb must be created first, as cllb_cmb must be before clmc_cmb.
    xh_cmb = TypedList([this, strategies] { return strategies("xh", cx_cmb->text().trimmed()); });
    place("车型", xh_cmb);
    // The special category is put in front by hand, so it can be chosen whatever b_swzc contains.
    cllb_cmb = TypedList([] {
        return QStringList{kSpecial} +
               DistinctValues(QStringLiteral("select distinct cllb from b_swzc where jxsh = :jxsh "
                                             "order by 1"),
                              {{QStringLiteral("jxsh"), DealerCode}});
    });
    // A first search is thereby limited to special strategies until the operator clears or changes
    // the category.
    cllb_cmb->setText(kSpecial);
    place("策略类别", cllb_cmb);
    clmc_cmb = TypedList([this] {
        return DistinctValues(
            QStringLiteral("select distinct clmc from b_swzc where jxsh = :jxsh and cllb = :cllb order by 1"),
            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cllb"), cllb_cmb->text().trimmed()}});
    });
    place("策略名称", clmc_cmb);
    qx_chk = new QCheckBox(S("全选"), this);
    // Eight controls fill rows 0 and 1 and leave n at 8, so the check box lands in row 3.
    panel->addWidget(qx_chk, n / 4 + 1, 0);
    connect(qx_chk, &QCheckBox::clicked, this, [this] { RunGuarded([this] { SelectAllClick(); }); });
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    layout->addWidget(count_label);

    grid = new DataGrid(this);
    grid->setDataSet(cds_xscl);
    grid->setColumns({{"xz", S("选中")},
                      {"cllb", S("策略类别")},
                      {"clmc", S("策略名称")},
                      {"zc2", S("店内政策")},
                      {"zc3", S("二网政策")},
                      {"zc4", S("二网销售服务费")},
                      {"zcbh", S("政策编号")},
                      {"zcmc", S("政策名称")},
                      {"cx", S("车系")},
                      {"xh", S("车型")},
                      {"ys", S("颜色")},
                      {"xsj", S("销售价")},
                      {"ksrq", S("开始日期")},
                      {"jsrq", S("结束日期")},
                      {"lb", S("类别")},
                      {"memo", S("备注")}});
    layout->addWidget(grid, 1);
    // Only a double click in the xz column changes the mark; elsewhere in the row it does nothing.
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (grid->currentIndex().column() == grid->modelColumnOf(QStringLiteral("xz")))
            RunGuarded([this] { MarkClick(); });
    });
}

// Defined here because destroying owned_ needs the complete ClientDataSet type, which this file
// includes.
Txsclxzf::~Txsclxzf() = default;

// The default range runs from the first day of the server's year to the server's today: on 17 May
// it ends in "0101" and "0517".
void Txsclxzf::FormShow() {
    const QDate today = ServerToday();
    ksrq1->setValue(today.toString(QStringLiteral("yyyy")) + QStringLiteral("0101"));
    ksrq2->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    count_label->clear();
}

void Txsclxzf::SearchClick() {
    QueryBuilder q(QStringLiteral("select * from xscl where jxsh = :jxsh"),
                   {{QStringLiteral("jxsh"), DealerCode}});
    // The range tests the strategy's start date only. One that began before the first day is not
    // found, even if it is still running.
    q.dateRange(QStringLiteral("ksrq"), ksrq1->value(), ksrq2->value());
    const QPair<const char*, QString> criteria[] = {{"zcbh", zcbh_edit->text()}, {"zcmc", zcmc_edit->text()},
                                                    {"cx", cx_cmb->text()},      {"xh", xh_cmb->text()},
                                                    {"cllb", cllb_cmb->text()},  {"clmc", clmc_cmb->text()}};
    // An empty criterion is left out instead of becoming a pattern that matches everything, since
    // "like" would drop the rows where the column is null. The typed text is bound as a parameter,
    // and the escape clause declares the backslash for the pattern.
    for (const auto& [column, typed] : criteria)
        if (!typed.trimmed().isEmpty())
            q.where(QStringLiteral("%1 like :%1 escape '\\'").arg(QLatin1String(column)),
                    {{QLatin1String(column), LikeContaining(typed.trimmed())}});
    {
        // The inner block ends the busy state as soon as the rows are open, or when the query
        // throws.
        BusyScope busy(grid);
        q.applyTo(*cds_xscl);
        cds_xscl->Open();
    }
    count_label->setText(S("共检索到【 ") + QString::number(cds_xscl->RecordCount()) + S(" 】份记录"));
}

void Txsclxzf::MarkClick() {
    if (!HasRows(cds_xscl)) return;
    Field& mark = cds_xscl->FieldByName(QStringLiteral("xz"));
    // In xz the value "0" means picked: addContractLines takes the rows with "0", and the
    // select-all box writes "0" when ticked. This test is true for anything but "1", so "0" turns
    // into "1" and "1" into "0".
    const bool notChosenYet = mark.AsString() != QLatin1String("1");
    cds_xscl->Edit();
    mark.SetValue(notChosenYet ? QStringLiteral("1") : QStringLiteral("0"));
    cds_xscl->Post();
}

void Txsclxzf::SelectAllClick() {
    if (!HasRows(cds_xscl)) return;
    MarkEveryRow(cds_xscl, QStringLiteral("xz"),
                 qx_chk->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

// Walks the search results and makes contract lines of the picked rows. Special strategies are
// appended to cds_htxscl with amounts computed here; the others run the stored procedure. What
// happens afterwards depends on the number of picked rows, not on the number of lines appended.
void Txsclxzf::addContractLines() {
    if (!HasRows(cds_xscl)) return;
    ClientDataSet* lines = dm->cds_htxscl;
    // Locate and Append below need the lines open; if they already are, rows not yet saved are
    // kept.
    if (!lines->Active()) OpenContractLines();
    const QString htbh = contract("htbh");
    // The contract's guide price ck, not the strategy's own xsj, is the base for percentage
    // policies and is stored as the line's price.
    const double price = dm->cds_xsht->FieldByName(QStringLiteral("ck")).AsFloat();
    int marked = 0;
    for (cds_xscl->First(); !cds_xscl->Eof(); cds_xscl->Next()) {
        auto row = [this](const char* f) { return cds_xscl->FieldByName(QLatin1String(f)).AsString(); };
        if (row("xz") != QLatin1String("0")) continue;
        // Counted before the checks below, so a strategy that is already on the contract, or that
        // goes to the server, counts too.
        ++marked;
        // Keeps a strategy name from being added twice. Locate also makes the line it finds the
        // current one, so picking a single special strategy that is already there opens the editor
        // on the existing line.
        if (lines->Locate(QStringLiteral("clmc"), row("clmc"))) continue;
        if (row("cllb").trimmed() != kSpecial) {
            QString error;
            // A failure is reported for this strategy only, and the loop goes on with the next
            // row.
            if (!RunReporting([&] { runStrategyLines(htbh, contract("qyrq")); }, error))
                Say(S("策略返利生成失败，错误原因：") + error);
            continue;
        }
        lines->Append();
        auto set = [lines](const char* f, const QVariant& v) {
            lines->FieldByName(QLatin1String(f)).SetValue(v);
        };
        set("htbh", htbh);
        set("dph", QString());
        set("xsj", price);
        set("jj", dm->cds_xsht->FieldByName(QStringLiteral("jj")).Value());
        set("jxsh", DealerCode);
        // These columns have the same names in xscl and htxscl, so the values are copied over
        // directly.
        for (const char* f : {"zcbh", "clmc", "cllb", "lb", "rqlx"})
            set(f, row(f));
        // Keeps the date type from being stored as null when the strategy has none.
        if (lines->FieldByName(QStringLiteral("rqlx")).IsNull()) set("rqlx", QString());
        // lb tells policyAmount how to read both values. With 返点, zc1 = 1.5, zc2 = 0.5 and a guide
        // price of 100000, zcje1 becomes 1500 and zcje2 becomes 500.
        const double zc1 = cds_xscl->FieldByName(QStringLiteral("zc1")).AsFloat();
        const double zc2 = cds_xscl->FieldByName(QStringLiteral("zc2")).AsFloat();
        set("zc1", zc1);
        set("zc2", zc2);
        set("zcje1", policyAmount(row("lb"), zc1, price));
        set("zcje2", policyAmount(row("lb"), zc2, price));
        lines->Post();
    }
    if (lines->State() != dsBrowse) lines->Post();
    // One special pick goes to the editor, where the amount can be adjusted, and is saved from
    // there. Several picks are saved at once without it. With nothing picked, neither branch runs.
    if (marked == 1 && HasRows(lines) &&
        lines->FieldByName(QStringLiteral("cllb")).AsString().trimmed() == kSpecial) {
        Txscl_addOrModifyf editor(this);
        ExecModal(editor);
    } else if (marked > 1) {
        applyLines();
    }
}

// For the contract forms the marked rows count; for "flxx" and "clflcx" the marks are ignored and
// the name of the current row is handed back. The dialog then closes as accepted, also when there
// was nothing to take.
void Txsclxzf::AddClick() {
    if (CallerForm == QLatin1String("xsht") || CallerForm == QLatin1String("htxsclf")) {
        addContractLines();
    } else if (CallerForm == QLatin1String("flxx")) {
        if (HasRows(cds_xscl)) {
            // The row is left in edit state here; posting and saving it is up to the caller.
            dm->cds_jxsfl->Edit();
            dm->cds_jxsfl->FieldByName(QStringLiteral("fllx"))
                .SetValue(cds_xscl->FieldByName(QStringLiteral("clmc")).AsString());
        }
    } else if (CallerForm == QLatin1String("clflcx")) {
        // The calling form must set CallerList to its own list beforehand; without it the choice
        // is dropped.
        if (HasRows(cds_xscl) && CallerList)
            CallerList->setCurrentText(cds_xscl->FieldByName(QStringLiteral("clmc")).AsString());
    }
    accept();
}

// --- the line editor

Txscl_addOrModifyf::Txscl_addOrModifyf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xscl_addOrModifyf"));
    setWindowTitle(S("销售策略"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    AddAction = AddToolAction(this, bar, S("添加"), [this] { AddClick(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const struct {
        const char* field;
        const char* label;
        bool editable;
    } fields[] = {{"zcbh", "政策编号", false}, {"cllb", "策略类别", false},     {"clmc", "策略名称", false},
                  {"lb", "类别", false},       {"xsj", "销售指导价", false},    {"jj", "进价", false},
                  {"rqlx", "日期类型", false}, {"zcje1", "厂家政策金额", true}, {"memo", "备注", true}};
    int n = 0;
    for (const auto& f : fields) {
        // The controls are bound to the current row of cds_htxscl, so input goes straight into the
        // shared line. Only the manufacturer amount and the memo can be edited.
        QWidget* c = CreateBoundControl(dm->cds_htxscl,
                                        {.field = QLatin1String(f.field), .readOnly = !f.editable}, this);
        controls.insert(QLatin1String(f.field), c);
        grid->addWidget(new QLabel(S(f.label), this), n, 0, Qt::AlignRight);
        grid->addWidget(c, n, 1);
        ++n;
    }
    // The key must stay in the table above: QHash or QMap would return a null pointer for a
    // missing one, and it is used at once.
    controls.value(QStringLiteral("zcje1"))->setFocus();
}

// No Post is needed before the call, as applyLines posts a row still in edit state itself.
void Txscl_addOrModifyf::AddClick() {
    applyLines();
    accept();
}

} // namespace tarvik
