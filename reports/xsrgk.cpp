/*
 * Keeps a dealer's monthly control sheet: one row per KPI code with a column for each day, a
 * total, a target and the progress against it. rebuildClick makes the month's rows anew, carries
 * the targets over and fills in the daily counts; computeClick then derives the rate rows and the
 * progress, so it needs a rebuilt sheet. Targets come in through importClick, and templateClick
 * writes the sheet to fill in for it. The methods share the data set cds_xsrgk and the month in
 * month_, which deriveMonth takes from the month box.
 */
#include "reports/xsrgk.h"

#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"
#include "reports/markedimport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

// Two digits with a leading zero: day 7 gives rq07, the same name rebuildClick puts together from
// the date text.
QString dayField(int day) {
    return QStringLiteral("rq%1").arg(day, 2, 10, QLatin1Char('0'));
}

// Rate rows are told apart because their progress is a difference, not a quotient. Case is
// ignored, as in the Locate calls on the code.
bool isRateRow(const QString& code) {
    for (const KpiRate& r : KpiRates())
        if (code.compare(QLatin1String(r.code), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The target template's columns: field and title, in the order the import reads them.
const std::pair<const char*, const char*> kTargetTemplate[] = {
    {"yf", "月份（如20140101）"}, {"kpi_code", "KPI代码"}, {"kpi", "KPI项"}, {"mbz", "目标值(输入百分比时，直接输入数值部分)"}};

} // namespace

// No rate's code serves as numerator or denominator of another, so computeClick may go through
// them in any order.
const QVector<KpiRate>& KpiRates() {
    // The divisors as the computation has always used them (some explanations name others).
    static const QVector<KpiRate> rates{{"A03", "A02", "A01"}, {"A05", "A04", "A02"}, {"A07", "A06", "A02"},
                                        {"A09", "A08", "A02"}, {"A11", "A10", "A06"}, {"A13", "A12", "A10"},
                                        {"B03", "B02", "B01"}, {"B07", "B06", "B01"}, {"C03", "C02", "C01"},
                                        {"C05", "C04", "A02"}, {"C07", "C06", "A02"}};
    return rates;
}

// A percentage with two decimals. Both values are cut to whole numbers first: 7 of 30 gives 23.33,
// and a denominator of 0.5 counts as zero and gives 0.
double KpiRateValue(double numerator, double denominator) {
    const qint64 n = qint64(numerator), d = qint64(denominator);
    if (d == 0) return 0;
    return std::round(double(n) * 10000.0 / double(d)) / 100.0;
}

Txsrgkf::Txsrgkf() {
    const auto [layout, bar] = MakeStatsFrame(this, "xsrgkf", "销售日管控");
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { searchClick(); });
    rebuild_btn = StatsTool(this, bar, {.caption = S("刷新数据")}, [this] { rebuildClick(); });
    compute_btn = StatsTool(this, bar, {.caption = S("计算")}, [this] { computeClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { exportClick(); });
    template_btn = StatsTool(this, bar, {.caption = S("模板")}, [this] { templateClick(); });
    import_btn = StatsTool(this, bar, {.caption = S("导入目标值")}, [this] { importClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "年月", "MaskEdit1");
    panel->addStretch(1);
    layout->addLayout(panel);
    cds_xsrgk = NewListDataSet(this, QStringLiteral("cds_xsrgk"), QStringLiteral("dsp_pub"));
    ShowTwoDecimals(cds_xsrgk, {"mbz", "sjz", "jd", "hj"});
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(cds_xsrgk);
    QVector<GridColumn> columns{{"kpi_code", S("KPI代码"), 60}, {"kpi", S("KPI项"), 200},      {"kpi_desc", S("指标说明"), 200},
                                {"mbz", S("目标值"), 70},       {"sjz", S("实际值"), 70},
                                {"jd", S("进度\n（日累计/目标，%）"), 110}};
    for (int d = 1; d <= 31; ++d) {
        columns << GridColumn(dayField(d), QStringLiteral("%1号").arg(d), 50);
        // A null day shows as an empty cell, unlike a stored 0, which shows as 0.00.
        cds_xsrgk->DeclareField(dayField(d)).SetDisplayDecoder(
            [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); });
    }
    columns << GridColumn(QStringLiteral("hj"), S("合计或平均"), 80);
    cxGrid1->setColumns(columns);
    layout->addWidget(cxGrid1, 1);
}

void Txsrgkf::firstShown() {
    RunGuarded([this] {
        PresetMonth(MaskEdit1);
        deriveMonth();
    });
}

void Txsrgkf::deriveMonth() {
    // An empty box also keeps the month last derived, so the buttons then go on working with that
    // one.
    if (MaskEdit1->digits().isEmpty()) return;
    QString month;
    if (!ReadMonth(MaskEdit1, &month)) return; // the month last derived stays
    month_ = month;
    previous_ = ShiftMonth(month, -1);
}

void Txsrgkf::searchClick() {
    BusyScope busy(this, S("操作进行中，请稍候…… "));
    deriveMonth();
    OpenWith(*cds_xsrgk, FunnelSql("control_sheet"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month_}});
}

void Txsrgkf::rebuildClick() {
    // Held by pointer so that it can end before the closing message; an exception ends it too.
    auto busy = std::make_unique<BusyScope>(this, S("操作进行中，请稍候…… "));
    deriveMonth();
    const Params month{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month_}};
    // The targets of the month stay: the sheet is made anew and they are written back in one transaction.
    SqlBatch batch{{FunnelSql("control_rebuild"), month}};
    {
        // The targets must be read before the batch runs, since its first statement makes their
        // rows anew.
        PrivateQuery targets;
        targets.open(FunnelSql("control_targets"), month);
        for (targets->First(); !targets->Eof(); targets->Next())
            batch.append({FunnelSql("control_set_target"),
                          month + Params{{QStringLiteral("kpi_code"), targets->FieldByName(QStringLiteral("kpi_code")).AsString()},
                                         {QStringLiteral("mbz"), targets->FieldByName(QStringLiteral("mbz")).AsFloat()}}});
    }
    const QString answer = RunSqlBatch(cds_xsrgk->RemoteServer(), batch);
    if (answer != QLatin1String("1")) {
        const ServerError refused(answer);
        if (IsRightsRefusal(answer)) refused.setTold(); // a refusal: told as received
        throw refused;
    }
    OpenWith(*cds_xsrgk, FunnelSql("control_sheet"), month);
    try {
        PrivateQuery counts;
        counts.open(FunnelSql("control_counts"), month + Params{{QStringLiteral("p"), previous_}});
        // One row per code and day is expected: the day cell is overwritten while hj adds up, so
        // days with 3 and 4 end with hj 7. The sheet was opened afresh above, so the sum starts
        // from the new rows. A code without a row in the sheet is passed over.
        for (counts->First(); !counts->Eof(); counts->Next()) {
            const QString code = counts->FieldByName(QStringLiteral("kpi_code")).AsString().trimmed();
            if (!cds_xsrgk->Locate(QStringLiteral("kpi_code"), code, loCaseInsensitive)) continue;
            // Digits seven and eight of the date: 20140107 gives 07 and so the field rq07.
            const QString day = counts->FieldByName(QStringLiteral("rq")).AsString().trimmed().mid(6, 2);
            const double n = counts->FieldByName(QStringLiteral("num")).AsFloat();
            cds_xsrgk->Edit();
            cds_xsrgk->FieldByName(QStringLiteral("rq") + day).SetValue(n);
            const double hj = cds_xsrgk->FieldByName(QStringLiteral("hj")).AsFloat() + n;
            cds_xsrgk->FieldByName(QStringLiteral("hj")).SetValue(hj);
            cds_xsrgk->FieldByName(QStringLiteral("sjz")).SetValue(hj);
            cds_xsrgk->Post();
        }
    } catch (const std::exception&) {
        // The batch has already gone through, so the new rows and their targets stay; the counts
        // posted so far have not been applied.
        LogCaught();
        return; // the step ends without a word
    }
    const bool failed = cds_xsrgk->ApplyUpdates(-1) > 0;
    busy.reset();
    MessageBox(failed ? S("数据保存失败！") : S("数据保存成功！"), S("提示"), MsgIcon::Information);
}

void Txsrgkf::computeClick() {
    searchClick();
    auto busy = std::make_unique<BusyScope>(this, S("操作进行中，请稍候…… "));
    ClientDataSet* ds = cds_xsrgk;
    // Moves the cursor to the code's row and returns 32 numbers: days 1 to 31 at index 0 to 30 and
    // hj at 31. A missing row throws before ApplyUpdates is reached, so nothing of the computation
    // is saved.
    auto values = [ds](const char* code) {
        if (!ds->Locate(QStringLiteral("kpi_code"), QLatin1String(code), loCaseInsensitive))
            throw DataSetError(S("该月的KPI数据不存在，请先刷新数据。"));
        QVector<double> v;
        for (int d = 1; d <= 31; ++d)
            v << ds->FieldByName(dayField(d)).AsFloat();
        v << ds->FieldByName(QStringLiteral("hj")).AsFloat();
        return v;
    };
    for (const KpiRate& r : KpiRates()) {
        const QVector<double> num = values(r.numerator), den = values(r.denominator);
        // Called for the cursor only: the reads above left it on the denominator's row, and Edit
        // must act on the rate's row.
        values(r.code);
        ds->Edit();
        for (int d = 1; d <= 31; ++d)
            ds->FieldByName(dayField(d)).SetValue(KpiRateValue(num[d - 1], den[d - 1]));
        // The rate of the monthly totals, not the mean of the daily rates: 1 of 2 and 3 of 10 make
        // 4 of 12, which is 33.33 and not 40.
        const double total = KpiRateValue(num[31], den[31]);
        ds->FieldByName(QStringLiteral("hj")).SetValue(total);
        ds->FieldByName(QStringLiteral("sjz")).SetValue(total);
        ds->Post();
    }
    // Has to follow the rates, because it reads the sjz they have just set.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString code = ds->FieldByName(QStringLiteral("kpi_code")).AsString().trimmed();
        const double target = ds->FieldByName(QStringLiteral("mbz")).AsFloat();
        const double actual = ds->FieldByName(QStringLiteral("sjz")).AsFloat();
        ds->Edit();
        // A rate row shows its distance from the target in points, 33.33 against 40 giving -6.67;
        // the other rows show the share reached, 45 of 60 giving 75. With a target of 0 these keep
        // the jd they had.
        if (isRateRow(code))
            ds->FieldByName(QStringLiteral("jd")).SetValue(std::round((actual - target) * 100) / 100);
        else if (target != 0)
            ds->FieldByName(QStringLiteral("jd")).SetValue(std::round(actual / target * 10000) / 100);
        ds->Post();
    }
    const bool failed = ds->ApplyUpdates(-1) > 0;
    busy.reset();
    MessageBox(failed ? S("计算失败。") : S("计算成功。"), S("提示"), MsgIcon::Information);
}

void Txsrgkf::exportClick() {
    if (cds_xsrgk->Active() && !cds_xsrgk->IsEmpty()) ExportGridToFile(cds_xsrgk, cxGrid1);
}

void Txsrgkf::templateClick() {
    deriveMonth();
    OpenWith(*dm->cds_tmp, FunnelSql("control_template"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month_}});
    // Not shown to the user; it lends the export its titles and column order, which are those
    // importClick reads.
    DataGrid hidden;
    hidden.setDataSet(dm->cds_tmp);
    QVector<GridColumn> columns;
    for (const auto& [field, title] : kTargetTemplate)
        columns << GridColumn(QLatin1String(field), S(title));
    hidden.setColumns(columns);
    ExportGridToFile(dm->cds_tmp, &hidden);
}

void Txsrgkf::importClick() {
    QStringList titles;
    for (const auto& column : kTargetTemplate)
        titles << S(column.second);
    MarkedImport sheet;
    if (!sheet.open(S("导入目标值"), titles)) return;
    PrivateQuery table;
    // Returns no rows; the query is there for the column widths that the cells are checked
    // against.
    table.open(QStringLiteral("select * from xsrgk where 1 = 0"));
    const ImportColumnWidths widths(table.ds());
    const int rows = sheet.rowCount();
    QString lastMonth;
    for (int r = 1; r <= rows; ++r) {
        // The numbers are sheet columns: yf stands in column 0 and kpi_code in column 1. A refused
        // row is skipped and the import goes on.
        if (const QString tooWide = sheet.tooWide(r, widths, {{"yf", 0}, {"kpi_code", 1}}); !tooWide.isEmpty()) {
            sheet.refuse(r, tooWide);
            continue;
        }
        const QString target = sheet.cell(r, 3);
        bool number = true;
        // An empty cell sets the target to 0. Other text that is no number ends the whole import,
        // though the rows before it have already been sent.
        const double value = target.isEmpty() ? 0.0 : target.toDouble(&number);
        if (!number) {
            MessageBox(S("目标值只能输入数值！"), S("提示"), MsgIcon::Warning);
            break;
        }
        // Set before the update, so a row whose update fails still decides the month shown
        // afterwards.
        lastMonth = sheet.cell(r, 0);
        bool ok = false;
        try {
            // Done means that at least one row was affected; an error counts as not done and the
            // loop goes on.
            ok = ExecuteWith(*dm->cds_tmp, FunnelSql("control_set_target"),
                             {{QStringLiteral("mbz"), value}, {QStringLiteral("jxsh"), DealerCode},
                              {QStringLiteral("yf"), lastMonth}, {QStringLiteral("kpi_code"), sheet.cell(r, 1)}}) > 0;
        } catch (const std::exception&) {
            LogCaught();
            ok = false;
        }
        sheet.mark(r, UpdateMark(ok));
    }
    // The box takes the month of the last row tried, 20140101 becoming 201401. If it is cleared
    // instead, searchClick opens the month derived earlier.
    if (lastMonth.isEmpty())
        MaskEdit1->clear();
    else
        MaskEdit1->setMonth(lastMonth.left(6));
    searchClick();
    sheet.showMarked();
}

} // namespace tarvik
