/*
 * Holds what the profit account lists have in common, driven by one column table per account kind.
 * That table supplies the grid's columns and bands, the form's fields, the titles of the import
 * template and the layout of the import, so a column changed there changes in all of them. The
 * list filters by a month range within the operator's dealer, deletes single records through the
 * change log, and imports spreadsheets by key, opening a result file afterwards.
 */
#include "reports/lrhsparts.h"

#include "core/datam.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>

namespace tarvik {

// Each entry gives the database field, the label on screen, the band and the spreadsheet title.
// Labels may repeat, as 当月核算 does in three bands, because the band tells them apart; a sheet has
// one flat title row, so there the title carries the distinction, as in 地租_当月核算. The order is also
// the column order of template and import.
const QVector<ProfitColumn>& NewCarProfitColumns() {
    static const QVector<ProfitColumn> c{
        {"yf", "月份", "", "月份（年月）"},
        {"jxsh", "经销商号", "", "经销商号(不必填)"},
        {"cp", "经销商简称", "", "统计站别"},
        {"yxsml", "原销售毛利", "", "原销售毛利"},
        {"cjfjs", "城建附加税", "回调税金及费用_", "城建附加税"},
        {"sksxf", "刷卡手续费", "回调税金及费用_", "刷卡手续费"},
        {"btml", "补贴毛利（新车上险中商业险的5%）", "", "补贴毛利"},
        {"hsml", "核算毛利", "", "核算毛利"},
        {"dyhsxsml", "当月核算销售毛利", "", "当月核算销售毛利"},
        {"rl", "人力", "部门独立费用_", "人力"},
        {"sc", "市场", "部门独立费用_", "市场"},
        {"xc", "洗车", "部门独立费用_", "洗车"},
        {"cwlx", "财务利息", "部门独立费用_", "财务利息"},
        {"bmdlfy_dyhs", "当月核算", "部门独立费用_", "部门独立费用_当月核算"},
        {"cw", "财务", "公摊费用_", "财务"},
        {"misry", "MIS人员", "公摊费用_", "MIS人员"},
        {"js", "技术", "公摊费用_", "技术"},
        {"xz", "行政", "公摊费用_", "行政"},
        {"xj", "小计", "公摊费用_", "小计"},
        {"gtfy_xshsbl", "销售核算比例", "公摊费用_", "公摊费用_销售核算比例"},
        {"gtfy_dyhs", "当月核算", "公摊费用_", "公摊费用_当月核算"},
        {"ndz", "年地租", "地租_", "年地租"},
        {"dz_xshsbl", "销售核算比例", "地租_", "地租_销售核算比例"},
        {"dz_dyhs", "当月核算", "地租_", "地租_当月核算"},
        {"fyhj", "费用合计", "", "费用合计"},
        {"xshstjlr", "销售核算提奖利润", "", "销售核算提奖利润"},
        {"tzz", "调整值", "", "调整值"},
        {"tzhxshstjlr", "调整后销售核算提奖利润", "", "调整后销售核算提奖利润"}};
    return c;
}

// A static vector is built once and stays valid, so callers can keep a reference or pointer to it.
const QVector<ProfitColumn>& UsedCarProfitColumns() {
    static const QVector<ProfitColumn> c{
        {"yf", "月份", "", "月份（年月）"},
        {"jxsh", "经销商号", "", "核算站别"},
        {"cp", "经销商简称", "", "统计站别"},
        {"escywml", "二手车业务毛利", "", "二手车业务毛利"},
        {"mltz", "毛利调整", "", "毛利调整"},
        {"dyhsxsml", "当月核算销售毛利", "", "当月核算销售毛利"},
        {"rl", "人力", "部门独立费用_", "人力"},
        {"sc", "市场", "部门独立费用_", "市场"},
        {"xc", "洗车", "部门独立费用_", "洗车"},
        {"bmdlfy_dyhs", "当月核算", "部门独立费用_", "部门独立费用_当月核算"},
        {"cw", "财务", "公摊费用_", "财务"},
        {"misry", "MIS人员", "公摊费用_", "MIS人员"},
        {"js", "技术", "公摊费用_", "技术"},
        {"xz", "行政", "公摊费用_", "行政"},
        {"xj", "小计", "公摊费用_", "小计"},
        {"gtfy_xshsbl", "销售核算比例", "公摊费用_", "公摊费用_销售核算比例"},
        {"gtfy_dyhs", "当月核算", "公摊费用_", "公摊费用_当月核算"},
        {"ndz", "年地租", "地租_", "年地租"},
        {"dz_xshsbl", "销售核算比例", "地租_", "地租_销售核算比例"},
        {"dz_dyhs", "当月核算", "地租_", "地租_当月核算"},
        {"fyhj", "费用合计", "", "费用合计"},
        {"eschstjlr", "二手车核算提奖利润", "", "二手车核算提奖利润"}};
    return c;
}

// Lays the fields out four to a row, with a titled box for each run of neighbouring columns in the
// same band. The month is left out. Read-only fields get a text editor, the others a digits
// editor.
void AddProfitFields(DocumentForm& form, const QVector<ProfitColumn>& columns,
                     const std::function<bool(const QString& field)>& readOnly) {
    form.setFieldsPerRow(4);
    QString band;
    for (const ProfitColumn& c : columns) {
        const QString field = QLatin1String(c.field);
        if (field == QLatin1String("yf")) continue;
        // A new box starts only when the band changes. For the new-car table cjfjs opens a box,
        // sksxf joins it, btml returns to the form's own grid and rl opens the next box. A band
        // resumed after a gap would get a second box.
        if (S(c.band) != band) {
            band = S(c.band);
            if (band.isEmpty()) {
                form.setFieldGrid(nullptr);
            } else {
                auto* box = new QGroupBox(band, &form);
                form.bodyLayout()->addWidget(box);
                form.setFieldGrid(new QGridLayout(box));
            }
        }
        const bool ro = readOnly(field);
        form.addField({.field = field, .label = S(c.label), .editor = ro ? Editor::Text : Editor::Digits, .readOnly = ro});
    }
    // Leaves the form on its own grid, so that fields added later do not land in the last box.
    form.setFieldGrid(nullptr);
}

namespace {

// Created without a parent, because the list passes it to its base before the list itself exists.
// It uses the data module's server connection, and rows the server rejects are reported in a
// message.
ClientDataSet* newAccountDataSet(const char* table) {
    auto* ds = new ClientDataSet(QStringLiteral("cds_") + QLatin1String(table));
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QStringLiteral("dsp_pub"));
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    return ds;
}

} // namespace

ProfitAccountList::ProfitAccountList(const ProfitAccountSetup& setup, QWidget* parent)
    : ListForm({.formName = QLatin1String(setup.formName),
                .caption = S(setup.caption),
                .dataSet = newAccountDataSet(setup.table),
                .keyFields = QStringLiteral("yf;jxsh;cp")},
               parent),
      setup_(setup) {
    ClientDataSet* ds = dataSet();
    // From here on the form owns the dataset and deletes it with its other children.
    ds->setParent(this);
    MonthFrom = addFilter(S("月份"), new MaskEdit(QStringLiteral("!9999/99;0;_")));
    MonthFrom->setObjectName(QStringLiteral("MaskEdit1"));
    MonthTo = addFilter(S("至"), new MaskEdit(QStringLiteral("!9999/99;0;_")));
    MonthTo->setObjectName(QStringLiteral("MaskEdit2"));
    // Radio buttons with the same parent exclude each other, which is why both sit in one widget.
    // A list without import hides the widget rather than leaving it out, as it is already a child
    // of the form.
    auto* modes = new QWidget(this);
    auto* row = new QHBoxLayout(modes);
    row->setContentsMargins(0, 0, 0, 0);
    OverwriteRadio = new QRadioButton(S("覆盖导入"), modes);
    OverwriteRadio->setObjectName(QStringLiteral("RadioButton1"));
    SkipRadio = new QRadioButton(S("跳过导入"), modes);
    SkipRadio->setObjectName(QStringLiteral("RadioButton2"));
    OverwriteRadio->setChecked(true);
    row->addWidget(OverwriteRadio);
    row->addWidget(SkipRadio);
    if (setup.withImport)
        addFilter(S("导入模式"), modes);
    else
        modes->hide();
    // Each title whole in its column; the groups' names in a band row above their columns.
    QVector<GridColumn> columns;
    QVector<GridBand> bands;
    const QFontMetrics metrics = grid()->horizontalHeader()->fontMetrics();
    for (const ProfitColumn& c : *setup.columns) {
        const QString label = S(c.label);
        // The title's width plus 24 pixels, but at least 80: a title of 40 pixels gets 80, one of
        // 100 gets 124.
        columns.append(GridColumn(QLatin1String(c.field), label, std::max(80, metrics.horizontalAdvance(label) + 24)));
        // Columns without a band stay out of the band row. Neighbours with the same band extend
        // the last entry; comparing with the last one alone works because the tables keep each
        // band's columns together.
        if (*c.band == '\0') continue;
        if (bands.isEmpty() || bands.last().caption != S(c.band)) bands.append({S(c.band), {}});
        bands.last().fields << QLatin1String(c.field);
    }
    grid()->setColumns(columns);
    grid()->setBands(bands);
    countText = [](int rows) { return S("共检索到【 %1 】份记录").arg(rows); };

    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("S011005"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    CloseAction = addCloseAction(S("关闭"));
    NewAction = addAction({.caption = S("新建"), .rightCode = QStringLiteral("S011003")}, [this] { newClick(); });
    NewAction->setVisible(setup.withNew);
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("S011001")}, [this] { openClick(); });
    DeleteAction =
        addAction({.caption = S("删除"), .rightCode = QStringLiteral("S011004")}, [this] { deleteClick(); });
    ImportAction = addAction({.caption = S("导入"), .rightCode = QStringLiteral("S011004")}, [this] {
        const QString path = OpenFileDialog(QString());
        if (!path.trimmed().isEmpty()) importFile(path);
    });
    ImportAction->setToolTip(S("通过excel导入到系统"));
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("S011004")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(dataSet(), grid());
    });
    ExportAction->setToolTip(S("导出为Excel"));
    TemplateAction =
        addAction({.caption = S("模板"), .rightCode = QStringLiteral("S011004")}, [this] { templateClick(); });
    TemplateAction->setToolTip(S("导入的EXCEL格式模板"));
    for (FormAction* a : {ImportAction, ExportAction, TemplateAction})
        a->setVisible(setup.withImport);
    // Goes through the action, not straight to openClick, so a double click takes the same path as
    // the 打开 button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

void ProfitAccountList::firstShown() {
    RunGuarded([this] {
        QString date, time;
        GetServerDate(&date, &time);
        // Starts from the first of the month so that going back a month cannot hit a day which
        // that month lacks. A server date of 20240115 presets 202312 to 202401.
        const QDate month = QDate::fromString(date.left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        MonthFrom->setValue(month.addMonths(-1).toString(QStringLiteral("yyyyMM")));
        MonthTo->setValue(date.left(6));
    });
}

void ProfitAccountList::RunSearch() {
    SearchAction->run();
}

// Months are six-digit text, so comparing them as text follows the calendar, 202312 before 202401.
// The dealer condition is added whatever the filters hold, which keeps the list to the operator's
// own dealer.
QueryBuilder ProfitAccountList::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from ") + QLatin1String(setup_.table));
    const QString from = MonthFrom->value().trimmed(), to = MonthTo->value().trimmed();
    // An empty start reads "up to" the end; an empty end "from" the start.
    if (from.isEmpty() || !to.isEmpty()) q.where(QStringLiteral("yf <= :yf_to"), {{QStringLiteral("yf_to"), to}});
    if (!from.isEmpty()) q.where(QStringLiteral("yf >= :yf_from"), {{QStringLiteral("yf_from"), from}});
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.orderBy(QStringLiteral("yf desc"));
    return q;
}

void ProfitAccountList::deleteClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (MessageBox(S("确认要删除吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    deleteRecord();
}

// Asks nothing itself; deleteClick does that first. The row goes from the local dataset and then
// from the server. If the server rejects it or an Error is thrown, CancelUpdates brings the row
// back, so the grid does not hide a record that still exists.
void ProfitAccountList::deleteRecord() {
    ClientDataSet* ds = dataSet();
    try {
        ds->Delete();
        if (ds->ApplyUpdates(0) > 0) {
            ds->CancelUpdates();
            MessageBox(S("该信息删除失败。"), S("提示"), MsgIcon::Information);
            return;
        }
    } catch (const Error&) {
        ds->CancelUpdates();
        MessageBox(FailureWords(S("删除失败，请重试。")), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该信息删除成功。"), S("提示"), MsgIcon::Information);
    // Reached only after a successful delete, as both failure paths return earlier.
    refresh();
}

// Writes the same titles in the same order as importFile expects, both being read from the column
// table.
void ProfitAccountList::templateClick() {
    QStringList titles;
    for (const ProfitColumn& c : *setup_.columns)
        titles << S(c.title);
    WriteImportTemplate(DesktopDir, S(setup_.templateName), QStringLiteral("Sheet1"), titles);
}

// Describes the sheet from the column table and leaves the reading and writing to ImportKeyedRows.
// Titles and columns are filled from the same table in the same order, so position n of one
// belongs to position n of the other.
void ProfitAccountList::importFile(const QString& path) {
    KeyedImportLayout layout;
    layout.table = QLatin1String(setup_.table);
    for (const ProfitColumn& c : *setup_.columns)
        layout.titles << S(c.title);
    for (const ProfitColumn& c : *setup_.columns) {
        const QString f = QLatin1String(c.field);
        // Month, dealer and short name are read as text and identify the record. The remaining
        // columns are numbers, and those are the fields an overwriting import may replace.
        const bool text = f == QLatin1String("yf") || f == QLatin1String("jxsh") || f == QLatin1String("cp");
        layout.columns.append({c.field, text ? ImportCellKind::Text : ImportCellKind::Number});
        if (!text) layout.overwritten << f;
    }
    layout.keyFields = {QStringLiteral("yf"), QStringLiteral("cp")};
    // Lies beyond both tables: the new-car sheet fills positions 0 to 27 and the used-car sheet 0
    // to 21, so the verdict covers no figure.
    layout.verdictColumn = 29; // sheet column 30
    const QString dealer = DealerCode, shortName = DealerShortName;
    // Puts the operator's dealer number and short name into each line, so these two do not depend
    // on what was typed in the sheet. The short name is part of the key, which ties the match to
    // this dealer.
    layout.prepare = [dealer, shortName](ImportLine& line) {
        line.insert(QStringLiteral("jxsh"), dealer);
        line.insert(QStringLiteral("cp"), shortName);
        return QString();
    };
    const QFileInfo source(path);
    // The result goes to the desktop under the source's name and type: 利润.2024.xls becomes
    // 利润.2024_导入结果.xls, since completeBaseName cuts off just the last suffix.
    LastImportResult = QDir(DesktopDir).filePath(source.completeBaseName() + S("_导入结果.") + source.suffix());
    if (!ImportKeyedRows(layout,
                         {.path = path,
                          .overwrite = OverwriteRadio->isChecked(),
                          .dealerCode = dealer,
                          .resultPath = LastImportResult},
                         *dataSet(), *dm->cds_tmp)) {
        LastImportResult.clear(); // refused: the operator was told why, no outcomes to show
        return;
    }
    ShellOpen(LastImportResult);
}

} // namespace tarvik
