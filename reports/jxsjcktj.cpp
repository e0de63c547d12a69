/*
 * Shows the monthly stock and sales report in a banded grid and writes it to a file or to a
 * printable workbook. The table in monthReportBands gives the constructor both the columns and the
 * bands over them; search reads the month, adds the optional series and model conditions and opens
 * cds_jxsjxc. exportGrid and print work on the rows of the last search and do nothing without
 * them. The pick lists are refilled from the price list each time they open.
 */
#include "reports/jxsjcktj.h"

#include "core/datam.h"
#include "core/login.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "reports/figuresql.h"
#include "reports/funnelparts.h"
#include "reports/stocksalesbooks.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Both texts are plain literals; the caption is converted with S() when the grid is built.
struct MonthReportColumn {
    const char* field;
    const char* caption;
};

// The bands of the month's grid and their columns, in order.
struct MonthReportBand {
    // Empty for the first band, whose columns identify the row and need no heading of their own.
    const char* caption;
    QVector<MonthReportColumn> columns;
};

const QVector<MonthReportBand>& monthReportBands() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order here is the order on screen, and a field name must match one in the result
    // of "monthly_stock_sales".
    static const QVector<MonthReportBand> bands = {
        {"", {{"yd", "月份"}, {"fl", "分类"}, {"cx", "车系"}, {"xh", "型号"}, {"ys", "颜色"}}},
        {"提车",
         {{"byjh", "本月进货"},
          {"byjhje", "本月进货金额(元)"},
          {"bnjh", "累计进货"},
          {"bnjhje", "累计进货金额(元)"},
          {"syjh", "上月进货"},
          {"jhhb", "进货环比(%)"}}},
        {"销售",
         {{"byxs", "本月销售"},
          {"byxsje", "本月销售金额(元)"},
          {"bnxs", "累计销售"},
          {"bnxsje", "累计销售金额(元)"},
          {"syxs", "上月销售"},
          {"xshb", "销售环比(%)"}}},
        {"库存",
         {{"qckc", "期初库存"},
          {"qckcje", "期初库存金额(元)"},
          {"ztcl", "在途车辆"},
          {"kc", "库存"},
          {"kc90", "三个月内库存"},
          {"kc90180", "三个月至半年库存"},
          {"kc180", "半年以上库存"},
          {"kcje", "库存金额(元)"},
          {"sykc", "上月库存"},
          {"kchb", "库存环比(%)"}}},
        {"按销售途径分(辆)",
         {{"xstj1", "外销"},
          {"xstjje1", "外销金额(元)"},
          {"xstj2", "报批"},
          {"xstj3", "本品牌置换"},
          {"xstj4", "非本品牌置换"},
          {"xstj5", "军车"},
          {"xstj6", "其他"},
          {"xstj7", "他店置换"},
          {"xstj8", "摇号"}}},
        {"按客户性质分类(辆)", {{"clyt1", "出租"}, {"clyt2", "个人"}, {"clyt3", "公务"}}},
        {"按客户性质分类(辆)",
         {{"xslx1", "展厅"},
          {"xslx2", "非定点二级网店"},
          {"xslx3", "大客"},
          {"xslx4", "电话营销"},
          {"xslx5", "内部介绍"}}},
    };
    return bands;
}

} // namespace

Tjxsjcktjf::Tjxsjcktjf(QWidget* parent) : WorkForm(parent) {
    setOpensMaximised(true);
    setObjectName(QStringLiteral("jxsjcktjf"));
    setWindowTitle(S("进销存月报"));
    cds_jxsjxc = FigureDataSet(this, "cds_jxsjxc", "dsp_pub");

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    SpeedButton1 = new FormAction({.caption = S("检索")}, [this] { search(); }, this);
    SpeedButton3 = new FormAction({.caption = S("退出")}, [this] { close(); }, this);
    SpeedButton7 = new FormAction({.caption = S("导出")}, [this] { exportGrid(); }, this);
    SpeedButton5 = new FormAction({.caption = S("图表")}, [] {}, this);
    SpeedButton5->setVisible(false);
    dy_btn = new FormAction({.caption = S("打印")}, [this] { print(); }, this);
    for (FormAction* a : {SpeedButton1, SpeedButton7, SpeedButton5, dy_btn, SpeedButton3})
        a->addTo(bar);

    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    panel->addWidget(new QLabel(S("月份"), this));
    MaskEdit1 = new MonthEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    panel->addWidget(MaskEdit1);
    auto combo = [this, panel](const char* caption, const char* name) {
        panel->addWidget(new QLabel(S(caption), this));
        auto* box = new DropDownComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(120);
        panel->addWidget(box);
        return box;
    };
    cx_cmb = combo("车系", "cx_cmb");
    xh_cmb = combo("型号", "xh_cmb");
    // A function instead of a fixed string, so the dealer code is read when a list opens. The
    // handlers copy it because they outlive the constructor; a captured reference would point to a
    // local that is gone.
    const auto dealerLike = [] { return QStringLiteral("%") + DealerCode + QStringLiteral("%"); };
    cx_cmb->onDropDown = [this, dealerLike] {
        // Kept across the refill, as clear() also empties the edit line; the text returns even if
        // the list no longer has it.
        const QString text = cx_cmb->currentText();
        cx_cmb->clear();
        // Every value of the series list, an empty one too.
        PrivateQuery q;
        q.open(FigureSql("price_series") + QStringLiteral(" order by cx"), {{QStringLiteral("jxsh"), dealerLike()}});
        for (q->First(); !q->Eof(); q->Next())
            cx_cmb->addItem(q->Fields(0).AsString().trimmed());
        cx_cmb->setEditText(text);
        return true;
    };
    xh_cmb->onDropDown = [this, dealerLike] {
        const QString text = xh_cmb->currentText();
        const QString series = cx_cmb->currentText().trimmed();
        xh_cmb->clear();
        // With no series chosen, another statement without the cx parameter lists all models. With
        // one, only its models are fetched. Series and branch are thus independent choices: the
        // order by is joined to either text.
        if (series.isEmpty())
            xh_cmb->addItems(FigureValues(FigureSql("price_models_all") + QStringLiteral(" order by xh"),
                                          {{QStringLiteral("jxsh"), dealerLike()}}));
        else
            xh_cmb->addItems(
                FigureValues(FigureSql("price_models") + QStringLiteral(" order by xh"),
                             {{QStringLiteral("jxsh"), dealerLike()}, {QStringLiteral("cx"), series}}));
        xh_cmb->setEditText(text);
        return true;
    };
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    panel->addWidget(Label2);
    panel->addStretch(1);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(cds_jxsjxc);
    QVector<GridColumn> columns;
    QVector<GridBand> bands;
    for (const MonthReportBand& b : monthReportBands()) {
        // Starts with no fields; the inner loop adds each name as it makes the column, so the
        // bands and the columns come from one pass and cannot differ.
        GridBand band{S(b.caption), {}};
        for (const MonthReportColumn& c : b.columns) {
            // Amounts and the model need room for their captions and values.
            const QString caption = S(c.caption);
            // The model is tested first, since its two-character caption would otherwise give 80.
            // 本月进货金额(元) gets 130 for its amount, and 进货环比(%) gets 130 for its seven characters.
            // 三个月内库存 has exactly six and stays at 80.
            const int width = QLatin1String(c.field) == QLatin1String("xh")   ? 170
                              : caption.contains(S("金额")) || caption.size() > 6 ? 130
                                                                                  : 80;
            GridColumn column(QLatin1String(c.field), caption, width);
            column.alignment = Qt::AlignCenter;
            columns << column;
            band.fields << QLatin1String(c.field);
        }
        bands << band;
    }
    cxGrid1->setColumns(columns);
    // The bands name their columns by field, so they are set after the columns they refer to.
    cxGrid1->setBands(bands);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setNavigatorButtons(NavAll);
    layout->addWidget(cxGrid1, 1);
    setFocusProxy(MaskEdit1);
}

void Tjxsjcktjf::firstShown() {
    RunGuarded([this] {
        MaskEdit1->setMonth(ServerToday().toString(QStringLiteral("yyyyMM")));
        // No count is shown until a search has produced one.
        Label2->clear();
    });
}

void Tjxsjcktjf::search() {
    QString month;
    // Without a readable month the method ends here, and the rows and the count of the last search
    // stay.
    if (!ReadMonth(MaskEdit1, &month)) return;
    QueryBuilder q(FigureSql("monthly_stock_sales"), {{QStringLiteral("yd"), month}, {QStringLiteral("jxsh"), DealerCode}});
    // Each optional condition goes in with its SQL, its parameter name and its value. The name
    // must be the same in the first two, and a blank box is turned into a null value by
    // ValueOrNull.
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ValueOrNull(cx_cmb->currentText()));
    q.optional(QStringLiteral("xh = :xh"), QStringLiteral("xh"), ValueOrNull(xh_cmb->currentText()));
    // Gives the dataset the finished statement and its parameters, so it has to come before Open.
    q.applyTo(*cds_jxsjxc);
    cds_jxsjxc->Open();
    // The fields are looked up after opening, and the display settings are applied again for each
    // new result.
    ShowThroughDateMask(cds_jxsjxc->FindField(QStringLiteral("yd")));
    if (Field* f = cds_jxsjxc->FindField(QStringLiteral("xstjje1")))
        f->SetDisplayDecoder([](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); });
    // With 12 rows the label reads 共检索到<12>条数据.
    Label2->setText(S("共检索到<") + QString::number(cds_jxsjxc->RecordCount()) + S(">条数据"));
    CountLine::follow(Label2, cds_jxsjxc);
}

void Tjxsjcktjf::exportGrid() {
    // The active test comes first, because before any search there is no open result to ask for
    // rows.
    if (!cds_jxsjxc->Active() || cds_jxsjxc->IsEmpty()) return;
    ExportGridToFile(cds_jxsjxc, cxGrid1);
}

void Tjxsjcktjf::print() {
    if (!cds_jxsjxc->Active() || cds_jxsjxc->IsEmpty()) return;
    // The file name is fixed and carries no month, so each print goes to the same path on the
    // desktop.
    const QString target = DesktopFile(S("汽车销售报表.xls"));
    QString error;
    // Takes the rows from the dataset and not from the grid, so column widths and bands have no
    // bearing on the workbook; its layout comes from the template.
    if (!WriteMonthlyStockSalesBook(*cds_jxsjxc, ExcelTemplatePath(S("汽车销售报表_模板.xls")), target, &error)) {
        MessageBox(S("单个打印失败！"), S("错误"), MsgIcon::Error);
        return;
    }
    ShowInfo(S("打印完成！"));
}

} // namespace tarvik
