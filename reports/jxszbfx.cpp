/*
 * Counts lost prospects in two ways, one per tab. The first tab passes a month and a condition to
 * a query and takes its grid columns from the fields that come back. The second builds an
 * in-memory cross table, series down and other brands' models across, from three queries and a
 * date range. sumClick picks the count by the visible tab; switching tabs runs it too and then
 * enables the period boxes which that tab reads. Both counts report into the same label.
 */
#include "reports/jxszbfx.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

Tjxszbfxf::Tjxszbfxf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxszbfxf", "流失客户分析");
    sum_btn = StatsTool(this, bar, {.caption = S("统计"), .rightCode = QStringLiteral("R010201")}, [this] { sumClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出"), .rightCode = QStringLiteral("R010202")}, [this] { exportClick(); });
    quit_btn = StatsTool(this, bar, {.caption = S("退出")}, [this] { CloseStatsForm(this); });
    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "月份", "MaskEdit1");
    panel->addWidget(new QLabel(S("汇总条件"), this));
    ComboBox1 = new DBComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(100);
    // The blank first entry lets the operator return to having no condition.
    FillOnDropDown(ComboBox1, [] { return QStringList{QString()} + ValueList(FunnelSql("lost_conditions")); }, true);
    panel->addWidget(ComboBox1);
    Edit4 = AddTextBox(this, panel, "销售网点", "Edit4");
    DateTimePicker1 = AddDateBox(this, panel, "日期", "DateTimePicker1");
    DateTimePicker2 = AddDateBox(this, panel, "～", "DateTimePicker2");
    Label_count = new QLabel(this);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    panel->addWidget(Label_count, 1);
    layout->addLayout(panel);

    cds_jxszbfx = NewListDataSet(this, QStringLiteral("cds_jxszbfx"), QStringLiteral("dsp_pub"));
    cds1 = new ClientDataSet(QStringLiteral("cds1"), this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setCaptionedFieldsOnly(true);
    DBGrid1->setDataSet(cds_jxszbfx);
    // The columns come from the procedure's result; its values are filtered through the navigator.
    DBGrid1->setNavigatorButtons(NavMoves | NavFilter);
    PageControl1->addTab(DBGrid1, S("按战败原因"));
    cxGrid1 = new DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setCaptionedFieldsOnly(true);
    cxGrid1->setDataSet(cds1);
    PageControl1->addTab(cxGrid1, S("按已购其他品牌车辆"));
    layout->addWidget(PageControl1, 1);
    // Connected after both tabs are added: QTabWidget emits currentChanged when its first tab
    // arrives, and an earlier connection would start a count before the form is set up.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
}

void Tjxszbfxf::firstShown() {
    RunGuarded([this] {
        PresetMonthToDate(DateTimePicker1, DateTimePicker2);
        // The month follows the end date, so 20240315 gives 202403. The date boxes start disabled
        // because the form opens on the reason tab, which reads the month instead.
        MaskEdit1->setMonth(DateTimePicker2->value().left(6));
        Label_count->clear();
        PresetBranch(Edit4);
        DateTimePicker1->setEnabled(false);
        DateTimePicker2->setEnabled(false);
        Edit4->setFocus();
    });
}

void Tjxszbfxf::tabChanged() {
    sumClick();
    const bool other = PageControl1->currentIndex() == ByOtherBrand;
    DateTimePicker1->setEnabled(other);
    DateTimePicker2->setEnabled(other);
    MaskEdit1->setEnabled(!other);
}

void Tjxszbfxf::sumClick() {
    BusyScope busy(this, S("正在检索数据，请稍候…… "));
    if (PageControl1->currentIndex() == ByReason)
        countReasons();
    else
        countOtherBrands();
}

void Tjxszbfxf::countReasons() {
    QString month;
    // An unreadable month ends the count before a query runs, leaving the grid and the label as
    // they were.
    if (!ReadMonth(MaskEdit1, &month)) return;
    Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yd"), month},
                  {QStringLiteral("lx"), ComboBox1->text().trimmed()}};
    // The three authorisation fields are bound in either case, as empty text when the dealer has
    // no such row, so the query gets the same parameter names each time.
    PrivateQuery auth;
    auth.open(FunnelSql("authorisation"), {{QStringLiteral("jxsh"), DealerCode}});
    for (const char* f : {"xsgsdm", "fxc", "swdb"})
        params.append({QLatin1String(f), auth->IsEmpty() ? QString() : auth->FieldByName(QLatin1String(f)).AsString().trimmed()});
    OpenWith(*cds_jxszbfx, FunnelSql("lost_reasons"), params);
    // The fields are known only once the result is open, so the columns are rebuilt after each
    // opening, with the field name doubling as the caption.
    QVector<GridColumn> columns;
    for (int i = 0; i < cds_jxszbfx->FieldCount(); ++i) {
        const QString name = cds_jxszbfx->Fields(i).FieldName();
        columns << GridColumn(name, name, i == 0 ? 100 : 0);
    }
    DBGrid1->setColumns(columns);
    Label_count->setText(S("共检索到<") + QString::number(cds_jxszbfx->RecordCount()) + S(">条数据"));
}

void Tjxszbfxf::countOtherBrands() {
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    const QStringList models = ValueList(FunnelSql("other_brand_models"), dealer);
    const QStringList series = ValueList(FunnelSql("prospect_series"), dealer);
    // The columns depend on the models found, so the table is closed and defined afresh for each
    // count. The cells are text, which lets a pair without a count stay blank.
    cds1->Close();
    cds1->FieldDefs().clear();
    cds1->AddFieldDef(S("车型"), FieldType::String, 10);
    QVector<GridColumn> columns{GridColumn(S("车型"), S("车型"), 80)};
    for (const QString& m : models) {
        cds1->AddFieldDef(m, FieldType::String, 10);
        GridColumn c(m, m, 80);
        c.alignment = Qt::AlignCenter;
        columns << c;
    }
    cds1->CreateDataSet();
    PrivateQuery counts;
    counts.open(FunnelSql("other_brand_counts"), {{QStringLiteral("jxsh"), DealerCode},
                                                   {QStringLiteral("d1"), DateTimePicker1->value()},
                                                   {QStringLiteral("d2"), DateTimePicker2->value()}});
    // Counts by series, then by model. A pair is assigned, not added up, so the query has to
    // return one row per pair; a second would replace the first.
    QHash<QString, QHash<QString, qint64>> cells;
    for (counts->First(); !counts->Eof(); counts->Next())
        cells[counts->FieldByName(QStringLiteral("cx")).AsString().trimmed()]
             [counts->FieldByName(QStringLiteral("ygcx")).AsString()] = counts->FieldByName(QStringLiteral("n")).AsInteger();
    QHash<QString, qint64> totals;
    for (const QString& s : series) {
        cds1->Append();
        cds1->FieldByName(S("车型")).SetAsString(s);
        // A series without counts gets an empty hash here and is still listed, with blank cells.
        // Totals grow from the cells written below, so a count for a series outside the list
        // enters neither the rows nor the totals.
        const QHash<QString, qint64> row = cells.value(s);
        for (const QString& m : models) {
            const auto it = row.constFind(m);
            if (it == row.constEnd()) continue;
            cds1->FieldByName(m).SetAsString(QString::number(*it));
            totals[m] += *it;
        }
        cds1->Post();
    }
    // If two series have 2 and 3 for one model and nothing for another, this row shows 5 and 0:
    // value() returns 0 for a model that was never added.
    cds1->Append();
    cds1->FieldByName(S("车型")).SetAsString(S("合计"));
    for (const QString& m : models)
        cds1->FieldByName(m).SetAsString(QString::number(totals.value(m)));
    cds1->Post();
    // Takes the appended rows as the baseline, so that they do not count as unsaved edits.
    cds1->MergeChangeLog();
    cds1->First();
    cxGrid1->setColumns(columns);
    // The total row is not counted: three series fill four grid rows and report 3.
    Label_count->setText(S("共检索到<") + QString::number(series.size()) + S(">条数据"));
}

void Tjxszbfxf::exportClick() {
    if (PageControl1->currentIndex() == ByReason)
        ExportGridToFile(cds_jxszbfx, DBGrid1);
    else
        ExportGridToFile(cds1, cxGrid1);
}

} // namespace tarvik
