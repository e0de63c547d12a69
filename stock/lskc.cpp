/*
 * Shows the dealer's past stock on five tabs: by month, by day, and as a ratio per series, model
 * and colour. Both period edits serve all tabs, so TabChange switches their mask between month and
 * full date, and search_btnClick reads them through PeriodText and fills the dataset of the
 * current tab. The month and day lists have a dataset each, while the three ratio tabs share one.
 */
#include "stock/lskc.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"
#include "platform/text/utf8.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Codes are trimmed before the lookup, so "1 " finds the label of "1"; an unknown code gives an
// empty string.
QString decoded(const QHash<QString, QString>& labels, const QVariant& v) {
    return labels.value(v.toString().trimmed());
}

} // namespace

// Defined here because the header only declares PrivateQuery, and destroying the unique_ptr
// members needs the complete type.
Tlskc_f::~Tlskc_f() = default;

ClientDataSet* Tlskc_f::cds_lskc() const {
    return &month_->ds();
}
ClientDataSet* Tlskc_f::cds_lskc_day() const {
    return &day_->ds();
}
// Shared by the three ratio grids: a search on one of those tabs replaces the rows behind the
// other two.
ClientDataSet* Tlskc_f::cds_cxb_tj() const {
    return &ratio_->ds();
}

// The queries are created in the initializer list because the grids built in the body already bind
// to their datasets.
Tlskc_f::Tlskc_f(QWidget* parent)
    : WorkForm(parent), month_(std::make_unique<PrivateQuery>()), day_(std::make_unique<PrivateQuery>()),
      ratio_(std::make_unique<PrivateQuery>()) {
    setObjectName(QStringLiteral("lskc_f"));
    setWindowTitle(S("历史库存"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SearchAction = AddToolAction(this, bar, S("检索"), [this] { search_btnClick(); });
    ExportAction = AddToolAction(this, bar, S("导出"), [this] { export_btnClick(); });
    ExportAction->setToolTip(S("导出为Excel"));
    ChartAction = AddToolAction(this, bar, S("图表"), [] {});
    HelpAction = AddToolAction(this, bar, S("帮助"), [] {});
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { close(); });

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    StockPanel panel(this, grid);
    fgsh_edt = panel.edit("销售网点", "fgsh_edt");
    Edit1 = panel.edit("月份", "Edit1");
    periodLabel = panel.lastLabel();
    Edit2 = panel.edit("至", "Edit2");
    dph_edt = panel.edit("底盘号", "dph_edt");

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    // The calls below must follow the order of the Tab enum: the page index comes from the order
    // of addTab and is compared with Tab values when searching and switching.
    auto make = [&](Tab tab, const char* caption, ClientDataSet* ds, const QVector<GridColumn>& cols) {
        auto* g = new DataGrid(PageControl1);
        g->setObjectName(QStringLiteral("grid%1").arg(int(tab)));
        g->setDataSet(ds);
        g->setColumns(cols);
        PageControl1->addTab(g, S(caption));
        grids[tab] = g;
    };
    make(ByMonth, "按月份", cds_lskc(),
         {{"jxsh", S("经销商号")},
          {"fgsh", S("销售网点")},
          {"yd", S("月度")},
          {"dph", S("底盘号")},
          {"cx", S("车系")},
          {"xh", S("型号")},
          {"ys", S("颜色")}});
    make(ByDay, "按日期", cds_lskc_day(),
         {{"fgsh", S("销售网点")},
          {"cx", S("车系")},
          {"xh", S("型号")},
          {"ys", S("颜色")},
          {"rq", S("日期")},
          {"zt", S("状态")},
          {"sl", S("数量")},
          {"jj", S("进价")},
          {"dph", S("底盘号")},
          {"rkrq", S("入库日期")},
          {"ddrq", S("订单日期(STD)")},
          {"htzt", S("合同状态")}});
    make(BySeries, "按车系", cds_cxb_tj(),
         {{"jxsh", S("经销商号")}, {"cx", S("车系")}, {"cxb", S("存销比")}});
    make(ByModel, "按车型", cds_cxb_tj(),
         {{"jxsh", S("经销商号")}, {"cx", S("车系")}, {"xh", S("车型")}, {"cxb", S("存销比")}});
    make(ByColour, "按颜色", cds_cxb_tj(),
         {{"jxsh", S("经销商号")},
          {"cx", S("车系")},
          {"xh", S("车型")},
          {"ys", S("颜色")},
          {"cxb", S("存销比")}});
    // Changes only the shown text: 202403 appears as 2024/03, and a value that is not six
    // characters long stays as it is.
    grids[ByMonth]->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("yd"), Qt::CaseInsensitive) != 0) return;
        const QString yd = c.value.toString().trimmed();
        if (yd.size() == 6) style.text = yd.left(4) + QLatin1Char('/') + yd.mid(4);
    });
    grids[ByDay]->setCellPainter([](const CellContext& c, CellStyle& style) {
        static const QHash<QString, QString> stock{
            {"0", S("待售")}, {"1", S("已订")}, {"2", S("故障")}, {"3", S("在途")}, {"4", S("检查")}};
        static const QHash<QString, QString> contract{{"0", S("未确认")},
                                                      {"1", S("已确认")},
                                                      {"2", S("已开票")},
                                                      {"3", S("已检查")},
                                                      {"4", S("已交车")}};
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("zt")) style.text = decoded(stock, c.value);
        if (name == QLatin1String("htzt")) style.text = decoded(contract, c.value);
    });
    // Connected after the pages are added, since adding the first page already emits
    // currentChanged and would run TabChange before FormShow has filled the edits.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { RunGuarded([this, i] { TabChange(i); }); });
}

void Tlskc_f::firstShown() {
    FormShow();
}

// The input mask puts its slashes into text(), so 2024/03 comes back as 202403. A half-typed
// period gives fewer digits; the length is not checked here.
QString Tlskc_f::PeriodText(const QLineEdit* edit) {
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit()) digits += c;
    return digits;
}

// A user with a branch code sees that branch filled in and cannot change it. The period starts as
// last month to this month by the server's date: on 15 March 2024 the edits hold 202402 and
// 202403.
void Tlskc_f::FormShow() {
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    const QDate today = ServerToday();
    Edit1->setInputMask(QStringLiteral("9999/99;_"));
    Edit2->setInputMask(QStringLiteral("9999/99;_"));
    Edit1->setText(today.addMonths(-1).toString(QStringLiteral("yyyyMM")));
    Edit2->setText(today.toString(QStringLiteral("yyyyMM")));
}

void Tlskc_f::TabChange(int index) {
    if (index == ByMonth) {
        // Read before the masks change, because a new mask reformats the text. Cutting to six
        // digits keeps the month of a full date: 20240314 becomes 202403.
        const QString a = PeriodText(Edit1).left(6), b = PeriodText(Edit2).left(6);
        for (QLineEdit* e : {Edit1, Edit2})
            e->setInputMask(QStringLiteral("9999/99;_"));
        Edit1->setText(a);
        Edit2->setText(b);
        periodLabel->setText(S("月份"));
        return;
    }
    // Entering any other tab sets both edits to yesterday and discards what was typed, also when
    // moving between two of these tabs. On 1 March 2024 both get 20240229.
    const QString yesterday = ServerToday().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setInputMask(QStringLiteral("9999/99/99;_"));
        e->setText(yesterday);
    }
    periodLabel->setText(S("日期"));
}

void Tlskc_f::search_btnClick() {
    const int tab = PageControl1->currentIndex();
    const QString from = PeriodText(Edit1), to = PeriodText(Edit2);
    // Adds the period and branch conditions for the month and day searches. With 202401 and 202403
    // typed on the month tab, the terms are yd >= 202401 and yd <= 202403; with only a start, the
    // upper term is left out.
    auto period = [&](QueryBuilder& q, const char* column) {
        const QString c = QLatin1String(column);
        if (!from.isEmpty()) q.where(c + QStringLiteral(" >= :p_from"), {{QStringLiteral("p_from"), from}});
        // Without a start the end bounds the period even when empty.
        if (!to.isEmpty() || from.isEmpty())
            q.where(c + QStringLiteral(" <= :p_to"), {{QStringLiteral("p_to"), to}});
        q.optional(QStringLiteral("fgsh = :p_fgsh"), QStringLiteral("p_fgsh"), ValueOrNull(fgsh_edt->text()));
    };
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    if (tab == ByMonth) {
        QueryBuilder q(StockSql("lskc_month"), dealer);
        period(q, "yd");
        q.optional(QStringLiteral("dph like :p_dph"), QStringLiteral("p_dph"),
                   Contains(dph_edt->text().trimmed()));
        q.orderBy(QStringLiteral("yd"));
        q.applyTo(*cds_lskc());
        cds_lskc()->Open();
        return;
    }
    if (tab == ByDay) {
        // Keeps the bounds as typed, while the ratio tabs below work out their start themselves.
        PeriodStart = from;
        PeriodEnd = to;
        QueryBuilder q(StockSql("lskc_day"), dealer);
        period(q, "rq");
        q.orderBy(QStringLiteral("rq"));
        q.applyTo(*cds_lskc_day());
        cds_lskc_day()->Open();
        return;
    }
    // The ratio covers the month up to the end date, so only the end has to be typed and an empty
    // one stops the search.
    PeriodEnd = to;
    if (PeriodEnd.isEmpty()) {
        Say(S("请输入结算日期。 "));
        return;
    }
    const QDate end = QDate::fromString(PeriodEnd, QStringLiteral("yyyyMMdd"));
    // A start typed by the user is overwritten. Qt shortens the day where the earlier month lacks
    // it: 20240331 gives 20240229. An end that is no real date, such as 20240231, leaves the start
    // empty.
    PeriodStart = end.isValid() ? end.addMonths(-1).toString(QStringLiteral("yyyyMMdd")) : QString();
    Edit1->setText(PeriodStart);
    // The month and day tabs have returned by now, so the last choice stands for ByColour.
    const char* statement = tab == BySeries  ? "lskc_ratio_cx"
                            : tab == ByModel ? "lskc_ratio_xh"
                                             : "lskc_ratio_ys";
    OpenWith(*cds_cxb_tj(), StockSql(statement),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("ksrq"), PeriodStart},
              {QStringLiteral("jsrq"), PeriodEnd}});
}

void Tlskc_f::export_btnClick() {
    // Before the first month search the dataset is not open, and there is nothing to export.
    if (PageControl1->currentIndex() == ByMonth && cds_lskc()->Active())
        ExportGridToFile(cds_lskc(), grids[ByMonth]);
}

} // namespace tarvik
