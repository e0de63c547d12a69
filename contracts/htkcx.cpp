#include "contracts/htkcx.h"

#include "contracts/contractlistsetup.h"
#include "contracts/kxsql.h"
#include "contracts/prompts.h"
#include "core/chat.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <optional>

namespace tarvik {

namespace {


using prompts::ask;
using prompts::tell;

// An amount in its shortest decimal form ("1500", "99.5", "-20.25").
QString amountText(double v) {
    QString t = QString::number(v, 'f', 2);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

const QStringList kStockTabCaptions{"查询结果", "按经办人", "按类别",  "按资金分布",
                               "按付款人", "收款日报", "销售日报"};

// Receipt columns of the result grid, with the receipt record's labels.
QVector<GridColumn> receiptColumns() {
    QVector<GridColumn> c;
    for (const auto& [f, label] :
         std::initializer_list<std::pair<const char*, const char*>>{{"zyh", "流水号"},
                                                                    {"htbh", "合同编号"},
                                                                    {"fkr", "付款人"},
                                                                    {"fklb", "款项类别"},
                                                                    {"je", "收入"},
                                                                    {"zcje", "支出"},
                                                                    {"fkfs", "付款方式"},
                                                                    {"skr", "收款人"},
                                                                    {"fksj", "付款时间"},
                                                                    {"pzh", "凭证号"},
                                                                    {"zy", "摘要"},
                                                                    {"memo", "备注"},
                                                                    {"czy", "操作员"},
                                                                    {"zt", "状态"},
                                                                    {"jzr", "结清人"},
                                                                    {"jzsj", "结清时间"}})
        c.append(GridColumn(S(f), S(label)));
    return c;
}

QVector<GridColumn> columnsOf(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<GridColumn> c;
    for (const auto& [f, label] : list)
        c.append(GridColumn(S(f), S(label)));
    return c;
}

} // namespace

QStringList Thtkcxf::FixedKinds() {
    QStringList kinds;
    for (const char* k :
         {"车款-预收", "保险费-预收", "装潢费-预收", "贷款手续费-预收", "上牌费-预收", "其它费-预收",
          "保险费-补款", "保险费-退款", "装潢费-补款", "装潢费-退款", "贷款手续费-补款", "贷款手续费-退款",
          "上牌费-补款", "上牌费-退款", "其它费-补款", "其它费-退款"})
        kinds << S(k);
    return kinds;
}

Thtkcxf::Thtkcxf()
    : ListForm({.formName = QStringLiteral("htkcxf"),
                .caption = S("款项处理"),
                .dataSet = dm->cds_htsk,
                .keyFields = QStringLiteral("zyh")}) {
    releaseWhenClosed([] { dm->cds_htsk->Close(); });
    kxmx_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_kxmx"));
    xsrb_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_xsrb"));
    for (ClientDataSet* ds : {kxmx_.get(), xsrb_.get()}) {
        ds->SetRemoteServer(dm->cds_tmp->RemoteServer());
        ds->SetProviderName(QStringLiteral("dsp_pub"));
    }
    cds_kxmx = kxmx_.get();
    cds_xsrb = xsrb_.get();

    // --- top panel
    PayDates = MakeDateRange();
    PayDates.from->setObjectName(QStringLiteral("DateTimePicker1"));
    PayDates.to->setObjectName(QStringLiteral("DateTimePicker2"));
    addFilter(S("付款日期"), PayDates.row);
    Edit1 = addFilter(S("凭证号"), new QLineEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    fgsh_edt = addFilter(S("销售网点"), new QLineEdit);
    fgsh_edt->setObjectName(QStringLiteral("fgsh_edt"));
    Edit6 = addFilter(S("底盘号"), new QLineEdit);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    KeepUpperCase(Edit6);
    ComboBox1 = addFilter(S("状态"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({S("全部"), S("未结账"), S("已结账"), S("已作废")});
    ComboBox1->setListOnly(true);
    ComboBox1->setText(S("全部"));
    CheckBox1 = addFilter(QString(), new QCheckBox(S("更多条件")));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    countLabel()->setObjectName(QStringLiteral("Label5"));

    // --- Panel2, hidden until "更多条件"
    MoreConditionsPanel more(this);
    Panel2 = more.widget();
    Edit2 = new QLineEdit;
    more.place(S("合同编号"), Edit2, "Edit2");
    KeepUpperCase(Edit2);
    Edit3 = new QLineEdit;
    more.place(S("收款人"), Edit3, "Edit3");
    Edit4 = new QLineEdit;
    more.place(S("付款人"), Edit4, "Edit4");
    Edit5 = new QLineEdit;
    more.place(S("摘要"), Edit5, "Edit5");
    Edit7 = new QLineEdit;
    more.place(S("备注"), Edit7, "Edit7");
    ComboBox9 = new DBComboBox;
    more.place(S("款项类别"), ComboBox9, "ComboBox9");
    ComboBox9->setItems({S("所有")});
    ComboBox9->setText(S("所有"));
    ComboBox9->setDropDownFill([] {
        QStringList kinds{S("所有")};
        PrivateQuery q;
        q.open(KxSql("receipt_kinds"));
        for (q->First(); !q->Eof(); q->Next())
            kinds << q.text(QStringLiteral("lbmc"));
        return kinds + FixedKinds();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { moreConditions(on); });

    // --- the tabs and their grids
    const ListTabPages pages = PutTabsOverGrid(this, "bsSkinPageControl1", kStockTabCaptions);
    Tabs = pages.tabs;
    stack_ = pages.stack;
    auto* results = new QWidget(stack_);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    grid()->setObjectName(QStringLiteral("cxGridDBTableView1"));
    grid()->setColumns(receiptColumns());
    resultsLayout->addWidget(grid(), 1);
    DBGrid1 = new DataGrid(results);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(dm->cds_htsk);
    DBGrid1->setColumns(receiptColumns());
    DBGrid1->setVisible(false); // the export dialog's source; the table view above shows the rows
    resultsLayout->addWidget(DBGrid1);
    stack_->addWidget(results);
    StatGrids[Results] = grid();
    const std::pair<Tab, const char*> statNames[] = {
        {ByReceiver, "cxGrid2"}, {ByKind, "cxGrid3"},       {FundDistribution, "cxGrid4"},
        {ByPayer, "cxGrid5"},    {ReceiptDaily, "cxGrid6"}, {SalesDaily, "cxGridDBTableView2"}};
    for (const auto& [tab, name] : statNames) {
        auto* g = new DataGrid(stack_);
        g->setObjectName(QString::fromLatin1(name));
        g->setDataSet(tabDataSet(tab));
        StatGrids[tab] = g;
        stack_->addWidget(g);
    }
    StatGrids[ByReceiver]->setColumns(
        columnsOf({{"skr", "经办人"}, {"fkfs", "付款方式"}, {"je", "收入"}, {"zcje", "支出"}}));
    StatGrids[ByKind]->setColumns(columnsOf({{"fklb", "款项类别"}, {"je", "收入"}, {"zcje", "支出"}}));
    StatGrids[FundDistribution]->setColumns(columnsOf({{"fbq", "项目"}, {"zj", "金额"}}));
    StatGrids[ByPayer]->setColumns(
        columnsOf({{"fkr", "付款人"}, {"fkfs", "付款方式"}, {"je", "收入"}, {"zcje", "支出"}}));
    StatGrids[ReceiptDaily]->setColumns(columnsOf({{"htbh", "合同编号"},
                                                   {"fkr", "付款人"},
                                                   {"sj", "付款时间"},
                                                   {"fkfs", "付款方式"},
                                                   {"dph", "底盘号"},
                                                   {"ck", "车价"},
                                                   {"cj", "车款"},
                                                   {"bx", "保险"},
                                                   {"zh", "装潢"},
                                                   {"db", "代办"},
                                                   {"sxf", "按揭手续费"},
                                                   {"tk", "退款"},
                                                   {"hj", "合计"},
                                                   {"xsy", "销售员"}}));
    for (Tab tab : {ByReceiver, ByKind})
        for (const char* f : {"je", "zcje"})
            StatGrids[tab]->addFooterSummary(SummaryItem(S(f)));
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { stack_->setCurrentIndex(i); });

    // --- tool bar
    search_spbtn = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B040301"),
                              .busyText = S("正在检索数据，请稍候…… ")},
                             [this] { searchClick(); });
    help_spbtn = addAction({.caption = S("帮助")}, [] {});
    close_spbtn = addCloseAction(S("关闭"));
    new_spbtn =
        addAction({.caption = S("新建"), .rightCode = QStringLiteral("B040302")}, [this] { newReceipt(); });
    map_spbtn =
        addAction({.caption = S("图表"), .rightCode = QStringLiteral("B040304")}, [this] { chart(); });
    sum_spbtn = addAction({.caption = S("统计"),
                           .rightCode = QStringLiteral("B040303"),
                           .busyText = S("正在统计数据，请稍候…… ")},
                          [this] { statistics(); });
    bsSkinSpeedButton1 =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B040306")}, [this] { exportDialog(); });
    bsSkinSpeedButton1->setToolTip(S("导出款项处理"));
    bsSkinSpeedButton2 = addAction({.caption = S("保险返利"), .rightCode = QStringLiteral("B040306")},
                                   [this] { rebateVoucher(); });
    bsSkinSpeedButton3 = addAction({.caption = S("转介绍费"), .rightCode = QStringLiteral("B040306")},
                                   [this] { referralVoucher(); });
    jz_btn = addAction({.caption = S("结清")}, [this] { settle(); });
    cx_spbtn = addAction({.caption = S("撤销")}, [this] { reopen(); });
    zf_btn = addAction({.caption = S("作废")}, [this] { voidReceipt(); });
    pz_btn = addAction({.caption = S("凭证"), .rightCode = QStringLiteral("B040103")}, [this] { voucher(); });
    bsSkinSpeedButton5 =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B040306")}, [this] { exportTab(); });
    bsSkinSpeedButton5->setToolTip(S("导出款项处理"));

    // --- what showing the form sets
    PayDates.from->setValue(ServerDateCompact);
    PayDates.to->setValue(ServerDateCompact);
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    countText = [](int) { return QString(); };
    setFocusProxy(Edit1);
}

Thtkcxf::~Thtkcxf() = default;

Thtkcxf::Tab Thtkcxf::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void Thtkcxf::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
    stack_->setCurrentIndex(tab);
}

ClientDataSet* Thtkcxf::tabDataSet(Tab tab) const {
    switch (tab) {
    case Results:
        return dm->cds_htsk;
    case ByReceiver:
        return dm->cds_htktj;
    case ByKind:
        return dm->cds_htktj_fklb;
    case FundDistribution:
        return dm->cds_zjfb;
    case ByPayer:
        return dm->cds_pub;
    case ReceiptDaily:
        return kxmx_.get();
    case SalesDaily:
        return xsrb_.get();
    }
    return nullptr;
}

bool Thtkcxf::hasRows() const {
    return dm->cds_htsk->Active() && !dm->cds_htsk->IsEmpty();
}

QString Thtkcxf::field(const char* name) const {
    return dm->cds_htsk->FieldByName(QString::fromLatin1(name)).AsString().trimmed();
}

QString Thtkcxf::start() const {
    return PayDates.fromValue();
}

QString Thtkcxf::end() const {
    return PayDates.toValue();
}

void Thtkcxf::moreConditions(bool on) {
    Panel2->setVisible(on);
    if (on) return;
    for (QLineEdit* e : {Edit2, Edit3, Edit4, Edit5, Edit7})
        e->clear();
    ComboBox9->setText(S("所有"));
}

void Thtkcxf::showCount(const QString& text) {
    countLabel()->setText(text);
    countLabel()->setVisible(!text.isEmpty());
}

// ---------------------------------------------------------------- search

void Thtkcxf::searchClick() {
    setCurrentTab(Results);
    search();
}

QueryBuilder Thtkcxf::buildQuery() {
    QueryBuilder q(KxSql("receipts"), {{QStringLiteral("jxsh"), DealerCode},
                                       {QStringLiteral("rq1"), start()},
                                       {QStringLiteral("rq2"), end()}});
    q.optional(QStringLiteral("pzh like :pzh"), QStringLiteral("pzh"), Contains(Edit1->text().trimmed()))
        .optional(QStringLiteral("htbh like :htbh"), QStringLiteral("htbh"),
                  Contains(Edit2->text().trimmed()))
        .optional(QStringLiteral("skr like :skr"), QStringLiteral("skr"), Contains(Edit3->text().trimmed()))
        .optional(QStringLiteral("fkr like :fkr"), QStringLiteral("fkr"), Contains(Edit4->text().trimmed()))
        .optional(QStringLiteral("zy like :zy"), QStringLiteral("zy"), Contains(Edit5->text().trimmed()))
        .optional(QStringLiteral("memo like :memo"), QStringLiteral("memo"),
                  Contains(Edit7->text().trimmed()));
    const QString kind = ComboBox9->text().trimmed();
    if (kind != S("所有"))
        q.optional(QStringLiteral("fklb = :fklb"), QStringLiteral("fklb"), ValueOrNull(kind));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edt->text()));
    q.optional(QStringLiteral("htbh in (select htbh from xsht where dph like :dph)"), QStringLiteral("dph"),
               Contains(Edit6->text().trimmed()));
    const QString state = ComboBox1->text();
    if (state == S("未结账"))
        q.where(QStringLiteral("(zt is null or trim(zt) = '' or zt = '1')")); // empty is not settled either
    else if (state == S("已结账"))
        q.where(QStringLiteral("zt = '2'"));
    else if (state == S("已作废"))
        q.where(QStringLiteral("zt = '0'"));
    return q;
}

void Thtkcxf::afterSearch() {
    const int rows = dm->cds_htsk->RecordCount();
    QString balance;
    try {
        PrivateQuery q;
        if (q.open(KxSql("balance"), {{QStringLiteral("jxsh"), DealerCode}}))
            balance = amountText(q->FieldByName(QStringLiteral("ye")).AsFloat());
    } catch (const Error&) {
        LogCaught();
        balance.clear();
    }
    if (balance.isEmpty())
        showCount(S("共检索到【 ") + QString::number(rows) + S(" 】份纪录."));
    else
        showCount(S("共检索到【 ") + QString::number(rows) + S(" 】份纪录,") + S(" 当前余额【") + balance +
                  S("】元。"));
}

// ---------------------------------------------------------------- new, settle, reopen, void

void Thtkcxf::newReceipt() {
    ClientDataSet& ds = *dm->cds_htsk;
    if (!ds.Active()) OpenWith(ds, KxSql("receipts_empty"));
    ds.Append();
    ds.FieldByName(QStringLiteral("skr")).SetAsString(OperatorName);
    const int shown = ShowFormModal({.className = QStringLiteral("Tkxclnrf"),
                                     .properties = {{QStringLiteral("EntryMode"), QStringLiteral("new")}}});
    // Without the entry form the appended row must not stay behind in the list.
    if (shown < 0 && ds.State() == dsInsert) ds.Cancel();
}

bool Thtkcxf::runReceiptChange(const QVector<QPair<QString, Params>>& statements, const char* done,
                               const char* failed) {
    bool ok = false;
    try {
        ok = RunInOneTransaction(statements);
    } catch (const Error&) {
        LogCaught();
        ok = false;
    }
    if (!ok) {
        tell(S(failed));
        return false;
    }
    tell(S(done));
    search();
    return true;
}

namespace {

// The statement that moves the insurance record or the archive row behind a rebate or a referral
// fee along with its receipt; none for other kinds.
std::optional<QPair<QString, Params>> linkedState(const QString& kind, const QString& pzh, const QString& zy,
                                                  const char* state) {
    const QString zt = QString::fromLatin1(state);
    if (kind == S("保险返还")) {
        bool number = false;
        const int bh = pzh.toInt(&number);
        if (!number) return std::nullopt; // no insurance record has that number
        return QPair<QString, Params>{
            KxSql("rebate_state"),
            {{QStringLiteral("zt"), zt}, {QStringLiteral("bh"), bh}, {QStringLiteral("jxsh"), DealerCode}}};
    }
    if (kind == S("转介绍费支出"))
        return QPair<QString, Params>{
            KxSql("referral_state"),
            {{QStringLiteral("zt"), zt}, {QStringLiteral("dph"), zy}, {QStringLiteral("jxsh"), DealerCode}}};
    return std::nullopt;
}

} // namespace

void Thtkcxf::settle() {
    if (!hasRows() || field("zt") > QLatin1String("1")) return;
    if (!ask(S("要对该客户款项进行结清吗？"))) return;
    QString date, time;
    GetServerDate(&date, &time);
    QVector<QPair<QString, Params>> statements{{KxSql("settle"),
                                                {{QStringLiteral("jzr"), OperatorName},
                                                 {QStringLiteral("jzsj"), date + time},
                                                 {QStringLiteral("zyh"), field("zyh")},
                                                 {QStringLiteral("jxsh"), field("jxsh")}}}};
    if (auto linked = linkedState(field("fklb"), field("pzh"), field("zy"), "2")) statements << *linked;
    runReceiptChange(statements, "该客户款项结账成功。", "该客户款项结账失败");
}

void Thtkcxf::reopen() {
    if (!hasRows()) return;
    const QString zt = field("zt");
    if (zt != QLatin1String("0") && zt != QLatin1String("2")) return;
    const QString kind = field("fklb");
    if (kind != S("保险返还") && kind != S("转介绍费支出")) {
        tell(S("不是保险返还或转介绍费支出不能撤销结账。"));
        return;
    }
    if (!ask(S("要对该客户款项进行撤销结账吗？"))) return;
    QVector<QPair<QString, Params>> statements{
        {KxSql("reopen"), {{QStringLiteral("zyh"), field("zyh")}, {QStringLiteral("jxsh"), field("jxsh")}}}};
    if (auto linked = linkedState(kind, field("pzh"), field("zy"), "1")) statements << *linked;
    runReceiptChange(statements, "该客户款项结账撤销成功。", "该客户款项结账撤销失败");
}

void Thtkcxf::voidReceipt() {
    if (!hasRows()) return;
    if (!field("htbh").isEmpty()) {
        tell(S("合同款项不能作废。"));
        return;
    }
    if (!ask(S("要对该客户款项进行作废吗？"))) return;
    QString date, time;
    GetServerDate(&date, &time);
    runReceiptChange({{KxSql("void"),
                       {{QStringLiteral("jzr"), OperatorName},
                        {QStringLiteral("jzsj"), date + time},
                        {QStringLiteral("zyh"), field("zyh")},
                        {QStringLiteral("jxsh"), field("jxsh")}}}},
                     "该客户款项结账作废成功。", "该客户款项结账作废失败");
}

// ---------------------------------------------------------------- vouchers

void Thtkcxf::voucher() {
    if (!hasRows()) return;
    ClientDataSet& receipt = *dm->cds_htsk;
    OpenWith(*dm->cds_dwgk, KxSql("dealer"), {{QStringLiteral("jxsh"), DealerCode}});
    const bool income = !receipt.FieldByName(QStringLiteral("je")).IsNull();
    const bool expense = !receipt.FieldByName(QStringLiteral("zcje")).IsNull();
    QString name = QStringLiteral("\\report\\skpz.rmf");
    const SiteProfile& site = CurrentSiteProfile();
    if (!site.incomeVoucherTemplate.isEmpty()) {
        if (income) name = site.incomeVoucherTemplate;
        if (expense) name = site.expenseVoucherTemplate;
    }
    const double amount =
        receipt.FieldByName(expense ? QStringLiteral("zcje") : QStringLiteral("je")).AsFloat();
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(name)) return;
    host->SetVariable(QStringLiteral("rq"), ServerDate);
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    host->SetVariable(QStringLiteral("jxsmc"),
                      dm->cds_dwgk->IsEmpty()
                          ? QString()
                          : dm->cds_dwgk->FieldByName(QStringLiteral("jxsmc")).AsString().trimmed());
    host->SetVariable(QStringLiteral("fklb"), field("fklb").remove(S("-预收")));
    host->SetVariable(QStringLiteral("je"), amountText(amount));
    host->SetVariable(QStringLiteral("dxck"), MoneyToChinese(amount));
    ShowReportPreview(std::move(host));
}

namespace {

// The voucher of a rebate or a referral fee: only for a record that was found (open) and confirmed.
struct RecordVoucher {
    ClientDataSet* record;
    const char* missing;
    const char* unconfirmed;
    const char* report;
    const char* variable;
};

void printRecordVoucher(const RecordVoucher& v, bool found, double amount) {
    if (!found) {
        tell(S(v.missing));
        return;
    }
    if (v.record->FieldByName(QStringLiteral("zt")).AsString().trimmed() < QLatin1String("1")) {
        tell(S(v.unconfirmed));
        return;
    }
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(QString::fromLatin1(v.report))) return;
    host->SetVariable(QString::fromLatin1(v.variable), MoneyToChinese(amount));
    ShowReportPreview(std::move(host));
}

} // namespace

void Thtkcxf::rebateVoucher() {
    if (!hasRows()) return;
    bool number = false;
    const int bh = field("pzh").toInt(&number);
    const bool found =
        number && OpenWith(*dm->cds_bxdl, KxSql("rebate_record"), {{QStringLiteral("bh"), bh}});
    printRecordVoucher({dm->cds_bxdl, "此款项没有保险返利。", "该保险返利还未确认,不能打印.",
                        "\\report\\bxzcd.rmf", "dxzcje"},
                       found, dm->cds_htsk->FieldByName(QStringLiteral("zcje")).AsFloat());
}

void Thtkcxf::referralVoucher() {
    if (!hasRows()) return;
    const bool found =
        OpenWith(*dm->cds_khda, KxSql("referral_record"), {{QStringLiteral("dph"), field("zy")}});
    printRecordVoucher(
        {dm->cds_khda, "此款项没有转介绍费。", "该转介绍费还未确认,不能打印.", "\\report\\jsf.rmf", "dxjsfy"},
        found, found ? dm->cds_khda->FieldByName(QStringLiteral("jsfy")).AsFloat() : 0.0);
}

// ---------------------------------------------------------------- exports

void Thtkcxf::exportDialog() {
    const Tab tab = currentTab();
    if (tab == Results && hasRows()) {
        Tshuchu_f dialog;
        dialog.ExecuteExport(DBGrid1, QStringLiteral("kxcl"), S("款项处理"));
    } else if (tab == ReceiptDaily && kxmx_->Active() && !kxmx_->IsEmpty()) {
        Tshuchu_f dialog;
        dialog.ExecuteExport(StatGrids[ReceiptDaily], QStringLiteral("kxmx"), S("款项明细"));
    }
}

void Thtkcxf::exportTab() {
    const Tab tab = currentTab();
    if (tab == SalesDaily) return;
    ExportGridToFile(tabDataSet(tab), StatGrids[tab],
                     tab == Results ? GridKind::TableView : GridKind::DataGrid);
}

// ---------------------------------------------------------------- statistics

void Thtkcxf::statementInto(ClientDataSet& ds, const char* statement, const Params& params) {
    ds.Close();
    OpenWith(ds, KxSql(statement), params);
}

void Thtkcxf::receiverOrKind(Tab tab) {
    ClientDataSet& ds = *tabDataSet(tab);
    statementInto(ds, tab == ByReceiver ? "by_receiver" : "by_kind",
                  {{QStringLiteral("jxsh"), DealerCode},
                   {QStringLiteral("rq1"), start()},
                   {QStringLiteral("rq2"), end()},
                   {QStringLiteral("skr"), Edit3->text().trimmed()},
                   {QStringLiteral("fgsh"), fgsh_edt->text().trimmed()}});
    const QVariant income = ds.Aggregate(AggregateKind::Sum, QStringLiteral("je"));
    const QVariant expense = ds.Aggregate(AggregateKind::Sum, QStringLiteral("zcje"));
    if (ds.IsEmpty() || (income.isNull() && expense.isNull())) {
        showCount(S("共统计到【0】份纪录"));
        return;
    }
    showCount(S("共统计到【 ") + QString::number(ds.RecordCount()) + S(" 】份纪录,") +
              S(" 合计收入金额为【") + amountText(income.toDouble()) + S("】元。") + S(" 合计支出金额为【") +
              amountText(expense.toDouble()) + S("】元。"));
}

void Thtkcxf::statistics() {
    if (currentTab() == Results) setCurrentTab(ByReceiver);
    const Tab tab = currentTab();
    const Params common{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("rq1"), start()},
                        {QStringLiteral("rq2"), end()},
                        {QStringLiteral("fkr"), Edit4->text().trimmed()},
                        {QStringLiteral("fgsh"), fgsh_edt->text().trimmed()}};
    switch (tab) {
    case Results:
    case ByReceiver:
    case ByKind:
        receiverOrKind(tab);
        return;
    case FundDistribution:
        try {
            statementInto(*dm->cds_zjfb, "fund_distribution", {{QStringLiteral("jxsh"), DealerCode}});
        } catch (const Error&) {
            LogCaught();
            // the distribution is a courtesy: an error leaves the tab empty
        }
        break;
    case ByPayer:
        statementInto(*dm->cds_pub, "by_payer", common);
        break;
    case ReceiptDaily:
        statementInto(*kxmx_, "receipt_daily", common);
        break;
    case SalesDaily: {
        statementInto(*xsrb_, "sales_daily",
                      {{QStringLiteral("rq1"), start()},
                       {QStringLiteral("rq2"), end()},
                       {QStringLiteral("fkr"), Edit4->text().trimmed()},
                       {QStringLiteral("jxsh"), DealerCode},
                       {QStringLiteral("fgsh"), BranchCode},
                       {QStringLiteral("htbh"), Edit2->text().trimmed()},
                       {QStringLiteral("dph"), Edit6->text().trimmed()}});
        QVector<GridColumn> columns;
        const int n = xsrb_->FieldCount();
        for (int i = 0; i < n; ++i) {
            GridColumn c(xsrb_->Fields(i).FieldName(), xsrb_->Fields(i).FieldName(), 100);
            if (i < 3 || i >= n - 3) c.alignment = Qt::AlignCenter;
            columns.append(c);
        }
        StatGrids[SalesDaily]->setColumns(columns);
        StatGrids[SalesDaily]->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        break;
    }
    }
    showCount(QString());
}

void Thtkcxf::chart() {
    const Tab tab = currentTab();
    if (tab != FundDistribution && tab != ByKind) return;
    ClientDataSet* ds = tabDataSet(tab);
    if (!ds->Active() || ds->IsEmpty()) return;
    const bool fund = tab == FundDistribution;
    ChartLabelField = fund ? QStringLiteral("fbq") : QStringLiteral("fklb");
    ChartTitle = S("资金分布区统计图");
    ChartCountField = fund ? QStringLiteral("zj") : QStringLiteral("je");
    if (!fund) ChartAmountField = QStringLiteral("zcje");
    Tchatf chart(this);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(ds);
    chart.valuePanel->setVisible(true);
    chart.rb_count->setText(fund ? S("资金") : S("收入"));
    chart.rb_amount->setText(S("支出"));
    chart.rb_amount->setVisible(!fund);
    chart.rb_average->setVisible(false);
    ExecModal(chart);
}

} // namespace tarvik
