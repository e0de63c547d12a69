/*
 * Lists the dealer's price schemes, opens them for editing, deletes them and imports them from a
 * workbook. The form creates its own dataset and hands it to the list base class, the edit dialog
 * and the import, so all of them work on the same rows and cursor. One column table drives the
 * import layout, the template header and most of the grid. Creating, editing and importing each
 * end in `find()`, which runs the query again with the current filters, while a delete is applied
 * to the loaded rows directly.
 */
#include "contracts/xsjgfa.h"

#include "contracts/xsht.h"
#include "contracts/xsjgfaxj.h"
#include "core/datam.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/statuscodes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tarvik {

namespace {

// The order here is the column order of the import sheet and of the template, so moving an entry
// changes which cell is read into which field. The grid takes its captions from here too.
const std::pair<const char*, const char*> kImportColumns[21] = {
    {"yf", "月份"},          {"jxsh", "经销商号(不必填)"}, {"lb", "计划类别"},       {"cx", "车系"},
    {"xh", "型号"},          {"kcl", "库存量"},            {"syxl", "上月销量"},       {"kcl3", "上个月以上库存车辆"},
    {"jj", "采购单价"},      {"zdj", "厂家指导价"},        {"scj", "市场价格"},        {"xsj", "销售价格"},
    {"zsbxf", "赠送保险金额"}, {"zszhf", "赠送装潢金额"},  {"zsqtf", "赠送其他金额"},   {"dczscb", "单车赠送成本"},
    {"dcfl", "厂家单车待返金额"}, {"dcml", "单车盈利"},     {"rq", "创建日期"},         {"czy", "创建人"},
    {"memo", "备注"}};

// Fields named here are imported as numbers. The others, apart from the date `rq`, stay text,
// including the month `yf`, which is part of the key.
bool isAmount(const char* field) {
    static const QStringList amounts{"kcl", "syxl", "kcl3", "jj", "zdj", "scj", "xsj", "zsbxf", "zszhf", "zsqtf",
                                     "dczscb", "dcfl", "dcml"};
    return amounts.contains(QLatin1String(field));
}

// Returns a dataset without an owner; the form that receives it deletes it in its destructor. Rows
// rejected on applying are reported in a message.
ClientDataSet* newSchemeDataSet() {
    auto* ds = new ClientDataSet(QStringLiteral("cds_jgfa"));
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QStringLiteral("dsp_httj"));
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    // The quantities `kcl`, `syxl` and `kcl3` count as numbers in the import but are left out
    // here, so they do not get the two-decimal display.
    for (const char* amount : {"jj", "zdj", "scj", "xsj", "zsbxf", "zszhf", "zsqtf", "dczscb", "dcfl", "dcml"})
        ds->DeclareField(QString::fromLatin1(amount)).SetDisplayDecoder(TwoDecimalAmount);
    // The scheme's review state as words; other codes show blank.
    AttachCodeDecoder(*ds, QStringLiteral("zt"), [](const QString& code, const RowReader&) {
        // Trimming lets a padded code such as "1 " still match.
        const QString c = code.trimmed();
        return c == QLatin1String("0") ? S("未审核") : c == QLatin1String("1") ? S("已审核") : QString();
    });
    return ds;
}

} // namespace

QStringList PriceSchemeImportTitles() {
    QStringList titles;
    for (const auto& [field, title] : kImportColumns)
        titles << S(title);
    return titles;
}

// Only describes the sheet and the per-line check; `ImportKeyedRows` does the reading and storing.
// The result is passed on unchanged.
bool ImportPriceSchemes(const QString& path, bool overwrite, ClientDataSet& list, ClientDataSet& scratch) {
    KeyedImportLayout layout;
    layout.table = QStringLiteral("xsjgfa");
    layout.titles = PriceSchemeImportTitles();
    for (const auto& [field, title] : kImportColumns) {
        layout.columns.append({field, isAmount(field)                     ? ImportCellKind::Number
                                    : QLatin1String(field) == "rq" ? ImportCellKind::Date
                                                                        : ImportCellKind::Text});
        // The dealer number is the one column not overwritten in an existing scheme, since
        // `prepare` below always sets it to this dealer.
        if (QLatin1String(field) != QLatin1String("jxsh")) layout.overwritten << QLatin1String(field);
    }
    // Month, plan kind, series and model together identify a scheme. The form's `keyFields` names
    // the same four, so a change here belongs there too.
    layout.keyFields = {QStringLiteral("yf"), QStringLiteral("lb"), QStringLiteral("cx"), QStringLiteral("xh")};
    // Counted from zero, and clear of the 21 data columns, which take 0 to 20.
    layout.verdictColumn = 25; // column 26 of the sheet
    const QString today = ContractToday();
    const QString dealer = DealerCode;
    // Returns an empty string to accept the line, or the reason for refusing it. An accepted line
    // leaves with the dealer number filled in and, if `rq` was blank, with today's date. Dealer
    // and date are captured by value, so every line of one import gets the same ones.
    layout.prepare = [today, dealer](ImportLine& line) {
        // The dealer column may be empty; a scheme of another dealer is not this dealer's to import.
        const QString jxsh = line.value(QStringLiteral("jxsh")).toString();
        if (!jxsh.isEmpty() && jxsh != dealer) return S("“经销商号(不必填)”%1不是本店的经销商号。").arg(jxsh);
        line.insert(QStringLiteral("jxsh"), dealer);
        if (line.value(QStringLiteral("rq")).toString().isEmpty()) line.insert(QStringLiteral("rq"), today);
        return QString();
    };
    return ImportKeyedRows(layout, {.path = path, .overwrite = overwrite, .dealerCode = dealer}, list, scratch);
}

Txsjgfa_f::Txsjgfa_f()
    : ListForm({.formName = QStringLiteral("xsjgfa_f"),
                .caption = S("销售价格方案"),
                .dataSet = newSchemeDataSet(),
                .layoutKey = QString(),
                .keyFields = QStringLiteral("yf;lb;cx;xh")}) {
    // The form deletes itself when closed, so it must be created with `new`; its dataset goes with
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    Dates = MakeDateRange();
    addFilter(S("创建日期"), Dates.row);
    Edit1 = addFilter(S("创建人"), new QLineEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = addFilter(S("型号"), new QLineEdit);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ComboBox1 = addFilter(S("计划类别"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The blank first entry lets the operator search without choosing a plan kind, since the box
    // accepts list entries only.
    ComboBox1->setItems({QString(), S("上半月计划"), S("下半月计划")});
    ComboBox1->setListOnly(true);
    auto* modes = new QWidget;
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    // Both buttons share the parent `modes`, which makes them exclude each other. The import
    // therefore needs to read only `RadioButton1`.
    RadioButton1 = new QRadioButton(S("覆盖导入"), modes);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    rb2 = new QRadioButton(S("跳过导入"), modes);
    rb2->setObjectName(QStringLiteral("rb2"));
    RadioButton1->setChecked(true);
    modeRow->addWidget(RadioButton1);
    modeRow->addWidget(rb2);
    addFilter(S("导入模式"), modes);
    countText = [](int rows) { return S("共检索到【 %1 】条销售价格方案").arg(rows); };
    // These three lead the grid, so the loop skips `yf` and `lb`. It also skips `jxsh`, which is
    // the same in every row because the query is limited to one dealer. That leaves 18 columns
    // from the table, and with the three review columns the grid has 24.
    QVector<GridColumn> columns{{"yf", S("月份")}, {"lb", S("计划类别")}, {"zt", S("状态")}};
    for (const auto& [field, title] : kImportColumns) {
        const QString f = QLatin1String(field);
        if (f == QLatin1String("yf") || f == QLatin1String("jxsh") || f == QLatin1String("lb")) continue;
        columns.append(GridColumn(f, S(title)));
    }
    columns += {{"shr", S("审核人")}, {"shsj", S("审核时间")}, {"shyj", S("审核意见")}};
    // A column is at least as wide as its title ("上个月以上库存车辆").
    const QFontMetrics titles(grid()->horizontalHeader()->font());
    // A caption 120 pixels wide gives a column of 136; one of 40 pixels gets the minimum of 100.
    for (GridColumn& c : columns)
        c.width = qMax(100, titles.horizontalAdvance(c.caption) + 16);
    grid()->setColumns(columns);
    searchAction = addAction({.caption = S("检索"), .shortcut = QStringLiteral("F5")}, [this] { find(); });
    closeAction = addAction({.caption = S("关闭")}, [this] { close(); });
    openAction = addAction({.caption = S("打开"), .needsRow = dataSet()}, [this] { openScheme(); });
    exportAction = addExportAction(S("导出"));
    newAction = addAction({.caption = S("新建")}, [this] { newScheme(); });
    deleteAction = addAction({.caption = S("删除"), .needsRow = dataSet()}, [this] { deleteScheme(); });
    importAction = addAction({.caption = S("导入")}, [this] { importSchemes(); });
    importAction->setToolTip(S("通过excel导入到系统"));
    templateAction = addAction({.caption = S("模板")}, [this] { writeTemplate(); });
    templateAction->setToolTip(S("导入的EXCEL格式模板"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunAction({}, [this] { openScheme(); }); });
}

Txsjgfa_f::~Txsjgfa_f() {
    delete dataSet();
}

// The list is searched at once with the default filters, so it does not open empty.
void Txsjgfa_f::firstShown() {
    ListForm::firstShown();
    find();
    Edit1->setFocus();
}

void Txsjgfa_f::find() {
    // The wait text lasts as long as `busy` is in scope, so it also goes away when the search
    // throws.
    BusyScope busy(grid(), S("正在检索数据，请稍候…… "));
    search();
}

QueryBuilder Txsjgfa_f::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from xsjgfa"));
    // Only the first eight characters of `rq` are compared, so a value that carries a time after
    // the date still falls within the last day of the range.
    q.where(QStringLiteral("substr(rq, 1, 8) >= :rq1 and substr(rq, 1, 8) <= :rq2"),
            {{QStringLiteral("rq1"), Dates.fromValue()}, {QStringLiteral("rq2"), Dates.toValue()}});
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("lb = :lb"), QStringLiteral("lb"), ComboBox1->text());
    q.optional(QStringLiteral("czy like :czy"), QStringLiteral("czy"), Contains(Edit1->text().trimmed()));
    q.optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), Contains(Edit2->text().trimmed()));
    q.orderBy(QStringLiteral("lb, rq desc"));
    return q;
}

void Txsjgfa_f::newScheme() {
    ClientDataSet* ds = dataSet();
    // `Append` needs an open dataset, so a search comes first if none has run yet.
    if (!ds->Active()) find();
    Txsjgfa_xj_f form(ds, this);
    ds->Append();
    const QString today = ContractToday();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("0"));
    ds->FieldByName(QStringLiteral("czy")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("rq")).SetAsString(today);
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    // The plan month is preset from the date: 20240517 gives 202405.
    ds->FieldByName(QStringLiteral("yf")).SetAsString(today.left(6));
    ExecModal(form);
    // Runs whether or not the scheme was saved, so the list again shows what is stored. The new
    // row appears only if it meets the filters.
    find();
}

// The row is put into edit state before the dialog runs. A reviewed scheme (`zt` "1") can be
// opened for reading, but its save button is disabled.
void Txsjgfa_f::openScheme() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Txsjgfa_xj_f form(ds, this);
    ds->Edit();
    form.save_btn->setEnabled(ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() != QLatin1String("1"));
    ExecModal(form);
    find();
}

void Txsjgfa_f::deleteScheme() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // "No" is the default button, so pressing Enter by habit deletes nothing.
    if (MessageBox(S("确认要删除选中的单据吗？                "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo},
                   mbNo) != mbYes)
        return;
    // Removes the row only from the local dataset; the server learns of it through `ApplyUpdates`.
    ds->Delete();
    bool applied = false;
    try {
        // The call returns the number of rejected rows, so only zero counts as success. An
        // exception is logged and leaves `applied` false, so both kinds of failure end in the same
        // branch below.
        applied = ds->ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
    }
    if (!applied) {
        // Brings the row back into the list. Otherwise the deletion would stay pending and go out
        // with the next `ApplyUpdates`.
        ds->CancelUpdates();
        MessageBox(S("单据删除出错，请重试。            "), S("出错信息"), MsgIcon::Error);
        return;
    }
    MessageBox(S("单据删除成功！            "), S("提示信息"), MsgIcon::Information);
}

// An empty path means that no file was chosen. The data module's `cds_tmp` serves as scratch
// space, so its previous contents should not be relied on afterwards. The list is searched again
// even if the import reports failure, but the workbook is opened only on success.
void Txsjgfa_f::importSchemes() {
    const QString path = OpenFileDialog(FileDialogRequest{});
    if (path.trimmed().isEmpty()) return;
    const bool done = ImportPriceSchemes(path, RadioButton1->isChecked(), *dataSet(), *dm->cds_tmp);
    find();
    if (done) ShellOpen(path); // the workbook with its verdicts
}

// Uses the same titles as the import layout, so a filled-in template has the columns the import
// expects.
void Txsjgfa_f::writeTemplate() {
    WriteImportTemplate(DesktopDir, S("销售价格方案导入模板"), QStringLiteral("sheet1"), PriceSchemeImportTitles());
}

} // namespace tarvik
