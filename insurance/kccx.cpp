/*
 * Lists the station's accessory stock, replaces it from a spreadsheet and shows one part's stock
 * in the branches. An import runs from importClick through StockSheetRows, which turns the sheet
 * into rows, and StockSheetRefusals, which checks them, to ReplaceStationStock, which writes them
 * as one batch; a single refused row stops it before the write. searchClick looks for the exact
 * part number first and then for a partial match, telling buildQuery which by way of exact_.
 * Twdkc_f takes category and part number from the list's current row and runs its query while
 * being built.
 */
#include "insurance/kccx.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/gridcolumns.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"

#include <QScrollBar>
#include <QHeaderView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// How many sheet rows one insert statement carries, and its start.
constexpr int kRowsPerInsert = 20;
// The values are matched to these columns by position, so the list must keep the same order as
// cells in ReplaceStationStock.
const char* const kStockInsert = "insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, sl, dw, ckj, sycx, hwh, zjghdw) values ";

} // namespace

// Reads from row index 1 down to the first row whose column 1 is blank, so rows below a gap are
// not read. Columns 1 to 10 are taken by position; the headings are not looked at.
QVector<StockSheetRow> StockSheetRows(const Sheet& sheet) {
    QVector<StockSheetRow> rows;
    for (int r = 1; !sheet.text(r, 1).trimmed().isEmpty(); ++r) {
        StockSheetRow row;
        row.fc = sheet.text(r, 1);
        row.cldl = sheet.text(r, 2).trimmed();
        row.clh = sheet.text(r, 3).trimmed();
        row.clmc = sheet.text(r, 4).trimmed();
        bool ok = false;
        // The quantity must be a whole number: "12" gives 12, while "12.5", "abc" or an empty cell
        // gives 0. The price below accepts decimals and also falls back to 0. Neither case refuses
        // the row.
        row.sl = sheet.text(r, 5).trimmed().toLongLong(&ok);
        if (!ok) row.sl = 0;
        row.dw = sheet.text(r, 6).trimmed();
        row.ckj = sheet.text(r, 7).trimmed().toDouble(&ok);
        if (!ok) row.ckj = 0;
        row.sycx = sheet.text(r, 8).trimmed();
        row.hwh = sheet.text(r, 9).trimmed();
        row.zjghdw = sheet.text(r, 10).trimmed();
        rows.append(row);
    }
    return rows;
}

// On failure *rows is left untouched. A reason given by the loader is kept, and the general text
// fills in only when there is none, as for a workbook without sheets.
bool ReadStockSheet(const QString& path, QVector<StockSheetRow>* rows, QString* error) {
    Workbook wb;
    if (!wb.load(path, error) || wb.sheets.isEmpty()) {
        if (error && error->isEmpty()) *error = S("无法读取该文件。");
        return false;
    }
    *rows = StockSheetRows(wb.sheets[0]);
    return true;
}

// Gives at most one reason for each row, the first one found: the text widths are tried in column
// order, then the category. Rows are counted from 1 in the messages, and an empty list means that
// the whole sheet may be imported.
QStringList StockSheetRefusals(const QVector<StockSheetRow>& rows, const ImportColumnWidths& widths) {
    QStringList reasons;
    for (int i = 0; i < rows.size(); ++i) {
        const StockSheetRow& r = rows[i];
        QString reason;
        // texts and captions belong together by index, so a column added to one needs its partner
        // at the same place in the other. The column names are those of t_pj_kc, by which the
        // widths are looked up.
        const std::pair<const char*, const QString*> texts[] = {
            {"fc", &r.fc},     {"cldl", &r.cldl}, {"clh", &r.clh},   {"clmc", &r.clmc},
            {"dw", &r.dw},     {"sycx", &r.sycx}, {"hwh", &r.hwh},   {"zjghdw", &r.zjghdw}};
        const char* const captions[] = {"分厂", "类别", "配件号", "名称", "单位", "适用车型", "货位号", "供货单位"};
        for (int c = 0; c < int(std::size(texts)) && reason.isEmpty(); ++c)
            reason = widths.refusal(QLatin1String(texts[c].first), S(captions[c]), *texts[c].second);
        if (reason.isEmpty() && r.cldl != S("精品") && r.cldl != S("养护品"))
            reason = S("“类别”应为“精品”或“养护品”，文件中为“%1”。").arg(r.cldl);
        if (!reason.isEmpty()) reasons << ImportLinePrefix(i + 1) + reason;
    }
    return reasons;
}

// Replaces the stock of just those branches that occur in the rows; the station's other branches
// keep theirs. The deletes stand before the inserts in the batch, since the other order would
// remove the new rows again. The result of RunSqlBatch is passed on, and importClick takes "1" as
// success.
QString ReplaceStationStock(AppServerConnection* afterSales, const QString& station,
                            const QVector<StockSheetRow>& rows) {
    SqlBatch batch;
    QStringList branches;
    for (const StockSheetRow& r : rows)
        if (!branches.contains(r.fc)) branches << r.fc;
    for (const QString& fc : branches)
        batch.append({BxSql("stock_delete_branch"), {{QStringLiteral("fwzh"), station}, {QStringLiteral("fc"), fc}}});
    // 45 rows make three statements of 20, 20 and 5 rows.
    for (int first = 0; first < rows.size(); first += kRowsPerInsert) {
        QStringList tuples;
        Params values;
        for (int i = first; i < qMin(int(rows.size()), first + kRowsPerInsert); ++i) {
            const StockSheetRow& r = rows[i];
            // The number is counted within the statement, which keeps parameter names unique
            // there: row 20 opens the second statement and uses "clh0" again. A full statement has
            // 20 times 11, or 220, parameters.
            const QString n = QString::number(i - first);
            QStringList marks;
            const std::pair<const char*, QVariant> cells[] = {
                {"fwzh", station}, {"fc", r.fc},   {"cldl", r.cldl}, {"clh", r.clh},   {"clmc", r.clmc},
                {"sl", r.sl},      {"dw", r.dw},   {"ckj", r.ckj},   {"sycx", r.sycx}, {"hwh", r.hwh},
                {"zjghdw", r.zjghdw}};
            for (const auto& [name, value] : cells) {
                const QString param = QLatin1String(name) + n;
                marks << QStringLiteral(":") + param;
                values.push_back({param, value});
            }
            tuples << QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        batch.append({QString::fromLatin1(kStockInsert) + tuples.join(QStringLiteral(", ")), values});
    }
    return RunSqlBatch(afterSales, batch);
}

// ---------------------------------------------------------------- the stock list

Tkccx_f::Tkccx_f()
    : ListForm({.formName = QStringLiteral("kccx_f"),
                .caption = S("精品库存查询"),
                .dataSet = new ClientDataSet(QStringLiteral("kccx_cds")),
                .keyFields = QStringLiteral("fc;cldl;clh")}) {
    // The dataset is created in the argument to the base constructor, where it gets no parent.
    // Setting the form as parent here makes Qt delete it together with the form.
    kccx_cds = dataSet();
    kccx_cds->setParent(this);
    kccx_cds->SetProviderName(QStringLiteral("kccx_dsp"));
    kccx_cds->SetRemoteServer(dm->main_sktcnt);
    auto edit = [this](const char* label, const char* name, bool upper) {
        auto* e = addFilter(S(label), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        if (upper) UpperCaseInput(e);
        return e;
    };
    clh_edit = edit("配件号", "clh_edit", true);
    clmc_edit = edit("配件名称", "clmc_edit", true);
    cldl_cmb = addFilter(S("品牌"), new QComboBox);
    cldl_cmb->setObjectName(QStringLiteral("cldl_cmb"));
    cldl_cmb->addItems({QString(), S("精品"), S("养护品")});
    sycx_edit = edit("适用车型", "sycx_edit", false);
    clzbm_edit = edit("自编码", "clzbm_edit", true);
    // cz_spbtn is assigned only further down. The lambda captures this and reads the member when
    // Enter is pressed, by which time the action exists.
    for (QLineEdit* e : {clh_edit, clmc_edit})
        connect(e, &QLineEdit::returnPressed, this, [this] { cz_spbtn->run(); });
    grid()->setColumns(TitledColumns({{"cldl", "类别"},  {"clh", "编号"},  {"clmc", "名称"},
                                     {"sl", "库存数量"}, {"dw", "单位"},   {"ckj", "出库价"},
                                     {"sycx", "适用车型"}, {"hwh", "货位号"}, {"zjghdw", "供货单位"}}));
    PaintNumberedCurrentRow(grid(), QString());
    connect(grid(), &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(kccx_cds, QString(), field); });
    cz_spbtn = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B050501")}, [this] { searchClick(); });
    wdkc_spbtn = addAction({.caption = S("网点库存"), .rightCode = QStringLiteral("B050502")},
                           [this] { branchStockClick(); });
    import_spbtn = addAction({.caption = S("导入"), .rightCode = QStringLiteral("B050503")}, [this] { importClick(); });
    gb_spbtn = addCloseAction(S("关闭"));
    releaseWhenClosed([stock = kccx_cds] { stock->Close(); });
}

Tkccx_f::~Tkccx_f() = default;

void Tkccx_f::firstShown() {
    ListForm::firstShown();
    clh_edit->setFocus();
}

// The station is always part of the query, so the list stays within DealerCode's stock. exact_
// affects only the condition on the part number; the other filters are the same in both searches.
QueryBuilder Tkccx_f::buildQuery() {
    QueryBuilder q(BxSql("stock"), {{QStringLiteral("fwzh"), DealerCode}});
    if (exact_)
        q.optional(QStringLiteral("clh = :clh"), QStringLiteral("clh"), ValueOrNull(clh_edit->text()));
    else
        q.optional(QStringLiteral("clh like :clh"), QStringLiteral("clh"), Contains(clh_edit->text().trimmed()));
    q.optional(QStringLiteral("clmc like :clmc"), QStringLiteral("clmc"), Contains(clmc_edit->text().trimmed()));
    q.optional(QStringLiteral("cldl = :cldl"), QStringLiteral("cldl"), ValueOrNull(cldl_cmb->currentText()));
    q.optional(QStringLiteral("sycx like :sycx"), QStringLiteral("sycx"), Contains(sycx_edit->text().trimmed()));
    q.optional(QStringLiteral("CLZBM like :clzbm"), QStringLiteral("clzbm"), Contains(clzbm_edit->text()));
    q.orderBy(QStringLiteral("cldl, clh, fc"));
    return q;
}

// With a part number typed in, a first search that fails or finds nothing is followed by a second
// one using "like". Without a part number there is no second run, because exact_ changes only that
// condition and the result would be the same. exact_ is set back at the end so that the next query
// built starts from the exact form.
void Tkccx_f::searchClick() {
    exact_ = true;
    const bool found = search() && !kccx_cds->IsEmpty();
    if (!found && !clh_edit->text().trimmed().isEmpty()) {
        exact_ = false;
        search();
    }
    exact_ = true;
}

// Needs a current row, whose category and part number select what the dialog shows.
void Tkccx_f::branchStockClick() {
    if (!HasRows(kccx_cds)) return;
    Twdkc_f dialog(PolicyText(kccx_cds, "cldl"), PolicyText(kccx_cds, "clh"), this);
    ExecModal(dialog);
}

void Tkccx_f::importClick() {
    const QString path = OpenFileDialog(S("Excel文件|*.xls;*.xlsx"));
    if (path.trimmed().isEmpty()) return;
    // The sheet is read and checked whole first; the stock of its branches is then replaced in one
    // transaction, or nothing is when a row is refused.
    Workbook wb;
    if (!LoadImportWorkbook(path, &wb)) return;
    const QVector<StockSheetRow> rows = StockSheetRows(wb.sheets[0]);
    if (rows.isEmpty()) {
        MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
        return;
    }
    PrivateQuery stockTable(dm->main_sktcnt, QStringLiteral("temp_dsp"));
    // The condition 1 = 0 returns no rows but still the table's columns, and these are all that
    // ImportColumnWidths needs for the check.
    stockTable.open(QStringLiteral("select * from t_pj_kc where 1 = 0"));
    const QStringList refused = StockSheetRefusals(rows, ImportColumnWidths(stockTable.ds()));
    if (!refused.isEmpty()) {
        TellRefusedFile(refused);
        return;
    }
    // The station comes from DealerCode and not from the sheet, so an import cannot touch another
    // station's stock.
    if (ReplaceStationStock(dm->main_sktcnt, DealerCode, rows) != QLatin1String("1")) {
        ShowError(S("精品库存导入失败！  "));
        return;
    }
    ShowInfo(S("精品库存导入成功！  "));
    // The list is reloaded only if a search has opened it; otherwise it stays empty until the
    // first search.
    if (kccx_cds->Active()) refresh();
}

// ---------------------------------------------------------------- stock per branch

Twdkc_f::Twdkc_f(const QString& category, const QString& partNumber, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("wdkc_f"));
    setWindowTitle(S("网点库存"));
    wdkc_cds = new ClientDataSet(QStringLiteral("wdkc_cds"), this);
    wdkc_cds->SetProviderName(QStringLiteral("temp_dsp"));
    wdkc_cds->SetRemoteServer(dm->main_sktcnt);
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("wdkc_grid"));
    grid->setDataSet(wdkc_cds);
    // xh is a client-side field and no column of the query. PaintNumberedCurrentRow gets it by
    // name below, so the name must be the same in both places.
    wdkc_cds->AddCalcField(QStringLiteral("xh"), FieldType::Integer, 0, S("序号"));
    grid->setColumns(TitledColumns({{"xh", "序号"}, {"fc", "分厂"}, {"dwmc", "分厂名称"}, {"dw", "单位"},
                                    {"sl", "数量"}, {"clh", "配件号"}, {"clmc", "配件名称"}, {"cldl", "品牌"}}));
    PaintNumberedCurrentRow(grid, QStringLiteral("xh"));
    connect(grid, &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(wdkc_cds, QString(), field); });
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddRowButton(buttons, this, "close_btn", "关闭", [this] { reject(); });
    layout->addLayout(buttons);
    // The list is keyed by branch, category and part number. Leaving the branch out of the
    // conditions here is what brings in the station's other branches.
    OpenWith(*wdkc_cds, BxSql("stock_per_branch"),
             {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("cldl"), category}, {QStringLiteral("clh"), partNumber}});
}

// The width is fitted on the first showing only; widened_ keeps a later one from undoing a size
// the user has chosen.
void Twdkc_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (widened_) return;
    widened_ = true;
    const QMargins m = layout()->contentsMargins();
    // Adds up what the columns need to be seen without scrolling sideways: columns of 600, a row
    // header of 20, a frame of 1 on each side, a scroll bar of 17 and margins of 9 and 9 make 657.
    // qMax lets the dialog grow to that but not shrink, and sets a height of at least 320.
    const int columns = grid->horizontalHeader()->length() + grid->verticalHeader()->width() + 2 * grid->frameWidth() +
                        grid->verticalScrollBar()->sizeHint().width() + m.left() + m.right();
    resize(qMax(width(), columns), qMax(height(), 320));
}

} // namespace tarvik
