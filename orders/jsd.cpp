/*
 * Builds the settlement list and prepares a printed statement for its current order. The
 * constructor lays out filters, grid and actions, and buildQuery turns the filters into the SQL
 * that fills the shared dataset dm->cds_ddml. Grid, export and statement all work from those rows.
 * printStatement reads the current row, loads the order's lines into lines_, gathers the fees for
 * the account text and passes datasets and variables to the report preview. lines_ and
 * lastAccount_ outlive that call, so the accessors show what was last prepared.
 */
#include "orders/jsd.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tarvik {

namespace {

// Fields totalled as money in the grid footer. Each name must also be a column in setColumns
// below; the counts dhs and ghs are kept out because they are added with a different last
// argument.
const char* const kMoneyColumns[] = {"syckje", "dhje", "slje", "flf",  "khzcf", "yjjlf", "ggf",  "ssdzcf",
                                     "xzf",    "cxf",  "cjf",  "tpyhf", "qtf",  "tzje",  "kkje", "kpje"};

} // namespace

Tjsdf::Tjsdf()
    : ListForm({.formName = QStringLiteral("jsdf"),
                .caption = QStringLiteral("结算单"),
                .dataSet = dm->cds_ddml,
                .keyFields = QStringLiteral("xszyh"),
                .filtersPerRow = 3}),
      lines_(std::make_unique<PrivateQuery>(dm->SocketConnection1, QStringLiteral("dsp_pub"))) {
    // cds_ddml belongs to the data module and outlives this form, so it has to be closed
    // explicitly. The lambda captures nothing and therefore does not depend on the form's members.
    releaseWhenClosed([] { dm->cds_ddml->Close(); });
    NumberEdit = addFilter(QStringLiteral("作业号"), new QLineEdit);
    NumberEdit->setObjectName(QStringLiteral("Edit1"));
    auto* range = new QWidget;
    range->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(range);
    row->setContentsMargins(0, 0, 0, 0);
    // The group keeps the four buttons mutually exclusive, which lets buildQuery treat
    // CustomButton as the case left over when the other three are off.
    auto* group = new QButtonGroup(this);
    auto radio = [&](const char* caption) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), range);
        group->addButton(b);
        row->addWidget(b);
        return b;
    };
    TodayButton = radio("今天");
    MonthButton = radio("本月");
    YearButton = radio("本年");
    CustomButton = radio("自定义");
    // With UnsettledBox clear as well, an untouched form searches from the first day of the
    // current month.
    MonthButton->setChecked(true);
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    row->addWidget(dates.row);
    addFilter(QStringLiteral("结算日期"), range);
    UnsettledBox = addFilter(QString(), new QCheckBox(QStringLiteral("未结算")));
    UnsettledBox->setObjectName(QStringLiteral("CheckBox1"));

    grid()->setObjectName(QStringLiteral("cxGrid1"));
    grid()->setColumns(WideColumns({{"xszyh", "销售作业号"}, {"khyd", "考核月度"},   {"gzr", "结算人"},     {"gzsj", "结算时间"},
                        {"syckje", "上月打款金额"}, {"dhlx", "订货类型"}, {"dhsj", "订货时间"},   {"dhs", "订货数"},
                        {"dhje", "订货金额"},     {"slje", "受理金额"},   {"ghs", "供货数"},      {"flf", "基本返利"},
                        {"khzcf", "信息奖励"},    {"yjjlf", "业绩奖励费"}, {"ggf", "广宣费用"},   {"ssdzcf", "建店补贴"},
                        {"xzf", "选装费"},        {"cxf", "促销费用"},    {"cjf", "冲减费"},      {"tpyhf", "特批优惠费"},
                        {"qtf", "其他费用"},      {"tzje", "调整金额"},   {"kkje", "扣款金额"},   {"kpr", "开票人"},
                        {"kpsj", "开票时间"},     {"fph", "发票号"},      {"kpje", "开票金额"}}));
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) { PaintStamp(c, s); });
    grid()->setFooterVisible(true);
    grid()->addFooterSummary(SummaryItem(QStringLiteral("xszyh"), SummaryKind::Count, QStringLiteral("共%1份")));
    for (const char* f : kMoneyColumns)
        grid()->addFooterSummary(SummaryItem(QString::fromLatin1(f), SummaryKind::Sum, QString(), 2));
    for (const char* f : {"dhs", "ghs"})
        grid()->addFooterSummary(SummaryItem(QString::fromLatin1(f), SummaryKind::Sum, QString(), 0));
    grid()->setNavigatorButtons(NavAll);
    grid()->setGroupPanelVisible(true);

    CloseAction = addCloseAction(QStringLiteral("关闭"));
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { runSearch(); });
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] { exportOrders(); });
    StatementAction = addAction({.caption = QStringLiteral("结算单")}, [this] { printStatement(); });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
}

Tjsdf::~Tjsdf() = default;

void Tjsdf::firstShown() {
    grid()->setFocus();
}

// The pointer leads into lines_, so it must not be kept longer than the form lives.
ClientDataSet* Tjsdf::SettlementLines() const {
    return &lines_->ds();
}

// The dealer is a fixed parameter, and exactly one of the conditions in the chain below is added.
// UnsettledBox is tested first and so overrides the date buttons. In the custom range both ends
// are included: only the first eight characters of shsj are compared, so any time of day on the
// last date still matches.
QueryBuilder Tjsdf::buildQuery() {
    QueryBuilder q(FollowSql("settlement_search"), {{QStringLiteral("jxsh"), DealerCode}});
    // The number is compared for equality, so blanks typed around it would prevent a match. It is
    // added beside the period or unsettled condition, not in place of it.
    q.optional(QStringLiteral("xszyh = :xszyh"), QStringLiteral("xszyh"), NumberEdit->text().trimmed());
    // The date is a string of four year, two month and two day digits. left(6) plus 01 therefore
    // gives the first day of the month and left(4) plus 0101 the first of the year, and comparing
    // such strings orders them as dates.
    const QString today = ServerDateCompact;
    // Unsettled is judged here by shr: coalesce turns null into an empty string and rtrim removes
    // padding, so null and blanks count alike. printStatement judges by shsj instead.
    if (UnsettledBox->isChecked())
        q.where(QStringLiteral("rtrim(coalesce(shr, '')) = ''"));
    else if (TodayButton->isChecked())
        q.where(QStringLiteral("substr(shsj, 1, 8) = :d1"), {{QStringLiteral("d1"), today}});
    else if (MonthButton->isChecked())
        q.where(QStringLiteral("substr(shsj, 1, 8) >= :d1"), {{QStringLiteral("d1"), today.left(6) + QStringLiteral("01")}});
    else if (YearButton->isChecked())
        q.where(QStringLiteral("substr(shsj, 1, 8) >= :d1"), {{QStringLiteral("d1"), today.left(4) + QStringLiteral("0101")}});
    else
        q.where(QStringLiteral("substr(shsj, 1, 8) >= :d1 and substr(shsj, 1, 8) <= :d2"),
                {{QStringLiteral("d1"), DateFrom->value()}, {QStringLiteral("d2"), DateTo->value()}});
    return q.orderBy(QStringLiteral("xszyh"));
}

void Tjsdf::runSearch() {
    // The object needs a name: it lasts until the function returns and so covers the whole search,
    // whereas an unnamed temporary would be gone before search() began.
    BusyScope busy(grid(), QStringLiteral("正在统计数据，请稍候…… "));
    search();
}

void Tjsdf::exportOrders() {
    if (!HasRows(dataSet())) return;
    const QString file = SaveFileDialog(QStringLiteral("Excel文档（*.xls）|*.xls"));
    if (file.isEmpty()) return;
    ExportDBGridToXls(dataSet(), grid(), file);
}

void Tjsdf::printStatement() {
    ClientDataSet* order = dataSet();
    if (!HasRows(order)) return;
    const QString xszyh = PlanText(order, "xszyh");
    // The fee month is derived from shsj and doubles as the test for a settled order. The check
    // comes before any query, so a refused order leaves lines_ and lastAccount_ as they were.
    const QString feeMonth = SettlementFeeMonth(PlanText(order, "shsj"));
    // An order not settled yet has no fee month to state.
    if (feeMonth.isEmpty()) {
        ShowInfo(QStringLiteral("该订单还未结算，不能打印结算单。"));
        return;
    }
    lines_->open(FollowSql("settlement_lines"), {{QStringLiteral("xszyh"), xszyh}});
    PrivateQuery dealer;
    dealer.open(FollowSql("settlement_dealer"), {{QStringLiteral("jxsh"), PlanText(order, "jxsh")}});

    SettlementFees fees;
    fees.sls = PlanNumber(order, "sls");
    fees.xzf = PlanNumber(order, "xzf");
    fees.feeMonth = feeMonth;
    // The fees are stored by position: slot i holds the field named at place i of
    // SettlementFeeColumns(). Reordering that list changes what each slot means, and fees.fees
    // needs at least as many slots as the list has names.
    for (int i = 0; i < SettlementFeeColumns().size(); ++i)
        fees.fees[i] = PlanNumber(order, SettlementFeeColumns()[i].toLatin1().constData());
    // Option details are fetched only if both numbers are non-zero. With sls 5 and xzf 0, for
    // example, both queries are skipped and lineOptions and configurations stay empty.
    if (fees.sls != 0 && fees.xzf != 0) {
        PrivateQuery orderLines;
        orderLines.open(FollowSql("order_lines"), {{QStringLiteral("xszyh"), xszyh}});
        for (orderLines->First(); !orderLines->Eof(); orderLines->Next())
            fees.lineOptions << orderLines.text(QStringLiteral("xzj"));
        PrivateQuery configurations;
        configurations.open(FollowSql("settlement_configurations"), {{QStringLiteral("xszyh"), xszyh}});
        for (configurations->First(); !configurations->Eof(); configurations->Next())
            fees.configurations.append({configurations.text(QStringLiteral("cxzt")), configurations.text(QStringLiteral("xh")),
                                        configurations->FieldByName(QStringLiteral("sls")).AsFloat()});
    }
    // Stored before the report template is loaded, so LastAccount() matches this order even if
    // LoadReport fails and no preview appears.
    lastAccount_ = SettlementAccountText(fees);

    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(QStringLiteral("\\report\\Xstzd_KV.rmf"))) return;
    // The report receives pointers to datasets it does not own: the lines held by this form and
    // the live list itself. The dealer query is local and ends with this function, so its values
    // are handed over as variables instead.
    host->DB_jsdcl->DataSet = &lines_->ds();
    host->DB_ddml->DataSet = order;
    host->SetVariable(QStringLiteral("rq"), ServerDate);
    host->SetVariable(QStringLiteral("jxsmc"), dealer.text(QStringLiteral("jxsmc")));
    host->SetVariable(QStringLiteral("jxsdz"), dealer.text(QStringLiteral("dz")));
    host->SetVariable(QStringLiteral("jxsdh"), dealer.text(QStringLiteral("lxrdh")));
    host->SetVariable(QStringLiteral("memo"), lastAccount_);
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    // Ownership of the host moves to the preview here; on the early return above, the unique_ptr
    // deletes it.
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
