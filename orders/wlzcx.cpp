/*
 * Shows account entries of the dealer on one page and balances on another. A search builds its
 * statement from the date range, the category's table and the company and fills dm->cds_wlzcx; the
 * statistics fill dm->cds_pub for the second grid and need a company. The tabs, the stacked pages
 * and the Page values share one order, 0 for results and 1 for balances, and have to be changed
 * together.
 */
#include "orders/wlzcx.h"

#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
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
#include <QHBoxLayout>
#include <QLocale>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// Amounts as "#,###,###.00".
QString money(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Null is tested besides the conversion, so a missing amount stays blank instead of showing as
    // 0.00.
    if (!ok || v.isNull()) return QString();
    QLocale c(QLocale::C);
    // The C locale leaves out the group separators unless told otherwise; the default options
    // bring them back, so 1234567.5 becomes "1,234,567.50".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(d, 'f', 2);
}

QStringList companies() {
    QStringList codes;
    PrivateQuery q;
    q.open(FollowSql("companies"), {{QStringLiteral("jxsh"), DealerCode}});
    for (q->First(); !q->Eof(); q->Next())
        codes << q.text(QStringLiteral("xsgsdm"));
    return codes;
}

} // namespace

// The position of a pair becomes the id of its radio button, and buildQuery finds the table by
// that id. Reordering is possible as long as caption and table stay in one pair, but the first
// pair is the category chosen at the start.
const QList<QPair<QString, QString>>& Twlzcxf::Categories() {
    static const QList<QPair<QString, QString>> c{
        {QStringLiteral("车款往来账"), QStringLiteral("wlz")},     {QStringLiteral("冲减费"), QStringLiteral("wlz_cjf")},
        {QStringLiteral("额内广宣费"), QStringLiteral("wlz_ggf")}, {QStringLiteral("信息奖励"), QStringLiteral("wlz_khzcf")},
        {QStringLiteral("终端促销费"), QStringLiteral("wlz_cxf")}, {QStringLiteral("业绩奖励"), QStringLiteral("wlz_yjjlf")},
        {QStringLiteral("网络运营费"), QStringLiteral("wlz_wlyyf")}};
    return c;
}

Twlzcxf::Twlzcxf()
    : ListForm({.formName = QStringLiteral("wlzcxf"),
                .caption = QStringLiteral("往来帐查询"),
                .dataSet = dm->cds_wlzcx,
                .keyFields = QStringLiteral("bh"),
                .filtersPerRow = 2}) {
    // Both datasets live in dm and not in the form, so they are closed here rather than left open
    // behind it.
    releaseWhenClosed([] {
        dm->cds_wlzcx->Close();
        dm->cds_pub->Close();
    });
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    addFilter(QStringLiteral("起止日期"), dates.row);
    auto* radios = new QWidget;
    radios->setObjectName(QStringLiteral("RadioGroup1"));
    auto* row = new QHBoxLayout(radios);
    row->setContentsMargins(0, 0, 0, 0);
    CategoryGroup = new QButtonGroup(this);
    for (int i = 0; i < Categories().size(); ++i) {
        auto* b = new QRadioButton(Categories()[i].first, radios);
        CategoryGroup->addButton(b, i);
        row->addWidget(b);
    }
    CategoryGroup->button(0)->setChecked(true);
    addFilter(QStringLiteral("类别"), radios);
    CompanyBox = addFilter(QStringLiteral("销售公司"), new DBComboBox);
    CompanyBox->setObjectName(QStringLiteral("ComboBox1"));
    CompanyBox->setEditable(true);
    CompanyBox->setDropDownFill(companies);

    // The captions stand in the order of the Page values, and the two grids must be added to the
    // stack in the same order.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs", {"查询结果", "按余额"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    stack_->addWidget(grid());
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns({{"xsgsdm", "销售公司"}, {"bh", "流水号"}, {"rq", "日期"}, {"pzh", "凭证号"},
                        {"zy", "摘要"},         {"yf", "冲款"},   {"ys", "扣款"}, {"ye", "余额"}});
    // Changes the shown text alone; the dataset keeps its plain values.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("yf") || name == QLatin1String("ys") || name == QLatin1String("ye")) {
            s.text = money(c.value);
            s.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (name == QLatin1String("rq")) {
            const QString v = c.value.toString().trimmed();
            // Eight characters are taken as a date, 20261217 becoming 2026/12/17; text of another
            // length is shown as it is.
            if (v.size() == 8) s.text = v.left(4) + u'/' + v.mid(4, 2) + u'/' + v.mid(6, 2);
        }
    });
    BalanceGrid = new DataGrid(stack_);
    BalanceGrid->setObjectName(QStringLiteral("DBGrid2"));
    BalanceGrid->setDataSet(dm->cds_pub);
    BalanceGrid->setColumns({{"wlz", "类别"}, {"ye", "余额"}});
    stack_->addWidget(BalanceGrid);
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { stack_->setCurrentIndex(i); });

    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B040501")},
                             [this] { runSearch(); });
    SumAction = addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B040502")},
                          [this] { balances(); });
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B040503")},
                             [this] { exportEntries(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
}

Twlzcxf::~Twlzcxf() = default;

// Presets the first company code, or an empty box when the dealer has none, so the statistics
// usually work without a choice being made.
void Twlzcxf::firstShown() {
    const QStringList codes = companies();
    CompanyBox->clear();
    CompanyBox->setText(codes.isEmpty() ? QString() : codes.first());
    grid()->setFocus();
}

// The stack is set as well as the tab because the tab bar signals a change only when its index
// really differs.
void Twlzcxf::showPage(Page p) {
    Tabs->setCurrentIndex(p);
    stack_->setCurrentIndex(p);
}

// With no button checked the group reports -1, which is raised to 0 and so means the first
// category.
QueryBuilder Twlzcxf::buildQuery() {
    // The table is one of the categories' own names, never typed text.
    const QString table = Categories().value(std::max(0, CategoryGroup->checkedId())).second;
    // The time is cut to its first eight characters, so the end date covers its whole day: an
    // entry whose sj starts with 20261217 passes an end date of 20261217 whatever hour follows.
    // The inner select is there so that the outer condition can use the name rq.
    QueryBuilder q(QStringLiteral("select * from (select substr(sj, 1, 8) as rq, pzh, zy, yf, ys, ye, bh, xsgsdm from "
                                  "%1 where jxsh = :jxsh) e where rq >= :d1 and rq <= :d2")
                       .arg(table),
                   {{QStringLiteral("jxsh"), DealerCode},
                    {QStringLiteral("d1"), DateFrom->value()},
                    {QStringLiteral("d2"), DateTo->value()}});
    // Blanks are trimmed on both sides, so a padded code in the table matches the typed one.
    q.optional(QStringLiteral("rtrim(xsgsdm) = :xsgsdm"), QStringLiteral("xsgsdm"), CompanyBox->text().trimmed());
    return q.orderBy(QStringLiteral("bh"));
}

void Twlzcxf::runSearch() {
    showPage(Results);
    search();
}

void Twlzcxf::balances() {
    const QString company = CompanyBox->text().trimmed();
    // Checked before the page changes, so a missing company leaves the user on the page in front
    // with the focus in the box to fill.
    if (company.isEmpty()) {
        ShowInfo(QStringLiteral("请选择一个销售公司。"));
        CompanyBox->setFocus();
        return;
    }
    showPage(Balances);
    QString error;
    // On failure the balance page is already in front, and a fixed message is shown without the
    // text in error.
    if (!RunReporting([&] { OpenWith(*dm->cds_pub, FollowSql("account_balances"),
                                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), company}}); },
                      error))
        ShowInfo(QStringLiteral("统计失败."));
}

void Twlzcxf::exportEntries() {
    // The export takes the entries, so it does nothing while the balance page is in front or when
    // there are no rows.
    if (Tabs->currentIndex() != Results || !HasRows(dataSet())) return;
    ExportGridToFile(dataSet(), grid());
}

} // namespace tarvik
