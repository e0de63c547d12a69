/*
 * Builds the filter panel, toolbar and grid of a contract money list and runs its search. A
 * derived form hands over its columns through setColumns and its SQL through statement and alias;
 * search adds the filters to that SQL and opens the result in dm->cds_pub, which the grid shows
 * and the export reads. That dataset is shared through the data module, so another user of it
 * replaces the rows seen here.
 */
#include "reports/contractmoneyform.h"

#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "reports/figuresql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

// The virtual statement and alias are not called here, since the derived part does not exist yet;
// search is the first to use them.
ContractMoneyForm::ContractMoneyForm(const char* name, const char* caption, QWidget* parent) : WorkForm(parent) {
    setObjectName(QLatin1String(name));
    setWindowTitle(S(caption));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    SearchAction = new FormAction({.caption = S("检索")}, [this] { search(); }, this);
    ExportAction = new FormAction({.caption = S("导出")}, [this] { exportGrid(); }, this);
    ExportAction->setToolTip(S("将数据导出到Excel表格"));
    ChartAction = new FormAction({.caption = S("图表")}, [] {}, this);
    ChartAction->setVisible(false);
    CloseAction = new FormAction({.caption = S("关闭")}, [this] { close(); }, this);
    for (FormAction* a : {SearchAction, ExportAction, ChartAction, CloseAction})
        a->addTo(bar);

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    // The slash is for display only: firstShown and search exchange plain digits with the box,
    // such as 202405.
    from_edt = new MaskEdit(QStringLiteral("!9999/99;0;_"), this);
    from_edt->setObjectName(QStringLiteral("from_edt"));
    to_edt = new MaskEdit(QStringLiteral("!9999/99;0;_"), this);
    to_edt->setObjectName(QStringLiteral("to_edt"));
    auto edit = [this](const char* editName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(editName));
        TypeInCapitals(e);
        return e;
    };
    xsy_edt = edit("xsy_edt");
    khmc_edt = edit("khmc_edt");
    dph_edt = edit("dph_edt");
    // Five label and box pairs take columns 0 to 9, which leaves column at 10 for the stretch that
    // absorbs the spare width.
    int column = 0;
    for (const auto& [text, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"签约日期", from_edt}, {"至", to_edt}, {"销售员", xsy_edt}, {"客户名称", khmc_edt}, {"底盘号", dph_edt}}) {
        panel->addWidget(new QLabel(S(text), this), 0, column++, Qt::AlignRight);
        panel->addWidget(w, 0, column++);
    }
    panel->setColumnStretch(column, 1);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setDataSet(dm->cds_pub);
    grid->setFooterVisible(true);
    layout->addWidget(grid, 1);
    setFocusProxy(from_edt);
}

// The sums are given by field name, so renaming a field in columns means renaming it there as
// well.
void ContractMoneyForm::setColumns(const QVector<GridBand>& bands, const QVector<GridColumn>& columns,
                                   const QStringList& sums) {
    grid->setColumns(columns);
    grid->setBands(bands);
    for (const QString& f : sums)
        grid->addFooterSummary(SummaryItem(f, SummaryKind::Sum, QString(), 2));
}

// Only the first month is preset, to the server's current one; the end month stays empty, which
// leaves the period open.
void ContractMoneyForm::firstShown() {
    RunGuarded([this] { from_edt->setValue(ServerToday().toString(QStringLiteral("yyyyMM"))); });
}

void ContractMoneyForm::search() {
    const QString a = alias();
    QueryBuilder q(statement(), {{QStringLiteral("jxsh"), DealerCode}});
    const QString from = from_edt->value().trimmed(), to = to_edt->value().trimmed();
    // The first month becomes its first day: 202405 gives 20240501. An empty box must yield a null
    // value here, or the appended 01 would turn it into a condition.
    q.optional(a + QStringLiteral("qyrq >= :qyrq1"), QStringLiteral("qyrq1"),
               from.isEmpty() ? QVariant() : QVariant(from + QStringLiteral("01")));
    // Comparing only the first six characters takes in the whole end month: 20240531 is cut to
    // 202405 and passes, with no need to know the month's last day.
    q.optional(QStringLiteral("substr(%1qyrq, 1, 6) <= :qyrq2").arg(a), QStringLiteral("qyrq2"), ValueOrNull(to));
    q.optional(a + QStringLiteral("xsy like :xsy"), QStringLiteral("xsy"), Contains(xsy_edt->text().trimmed()));
    q.optional(a + QStringLiteral("yhmc like :yhmc"), QStringLiteral("yhmc"), Contains(khmc_edt->text().trimmed()));
    q.optional(a + QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edt->text().trimmed()));
    q.applyTo(*dm->cds_pub);
    dm->cds_pub->Open();
}

void ContractMoneyForm::exportGrid() {
    // A closed dataset exports nothing, but an open one without rows still goes to the export.
    if (!dm->cds_pub->Active()) return;
    ExportGridToFile(dm->cds_pub, grid);
}

} // namespace tarvik
