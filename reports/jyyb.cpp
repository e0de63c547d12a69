/*
 * Keeps a dealer's monthly operating report: it is generated by the server, viewed by month or by
 * year, edited row by row, and given its budgets from a spreadsheet. The month box drives search,
 * generation and deletion, and an import sets it to the month it read last. The form and its modal
 * editor work on the same cds_jyyb, so edits made in the editor sit in that dataset's change log
 * until they are saved or cancelled, and closing the form asks about any that remain. The
 * achievement rates are calculated fields, derived again from the row's amounts.
 */
#include "reports/jyyb.h"

#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"
#include "reports/markedimport.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// An achievement as a plain ratio with two decimals; empty when the budget is 0 or missing.
QString ratioText(const QVariant& actual, const QVariant& budget) {
    // An actual of 45 against a budget of 60 gives 0.75, not 75. A null actual converts to 0 and
    // gives 0.00, whereas an absent or zero budget leaves the text empty and avoids the division.
    if (budget.isNull() || budget.toDouble() == 0) return QString();
    return QString::number(actual.toDouble() / budget.toDouble(), 'f', 2);
}

// No is the default button, so pressing Enter without reading keeps the changes.
bool askDropChanges() {
    return MessageBox(S("当前数据信息已被修改，确认放弃吗？             "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo},
                      mbNo) == mbYes;
}

// The budget template's columns: field and title, in the order the import reads them.
const std::pair<const char*, const char*> kBudgetTemplate[] = {
    {"yf", "月份(如201401)"}, {"xmbh", "编号"}, {"xmmc", "项目"}, {"byys", "本月预算"}, {"bnys", "本年预算"}};

} // namespace

Tjyybf::Tjyybf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jyybf", "经营月报");
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { ToolButton6Click(); });
    import_btn = StatsTool(this, bar, {.caption = S("导入")}, [this] { import_btnClick(); });
    import_btn->setToolTip(S("导入预算"));
    new_btn = StatsTool(this, bar, {.caption = S("刷新")}, [this] { new_btnClick(); });
    new_btn->setToolTip(S("新建"));
    edit_btn = StatsTool(this, bar, {.caption = S("修改")}, [this] { edit_btnClick(); });
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { search_spbtnClick(); });
    template_btn = StatsTool(this, bar, {.caption = S("模板")}, [this] { template_btnClick(); });
    del_btn = StatsTool(this, bar, {.caption = S("删除")}, [this] { del_spbtnClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "年月", "MaskEdit1");
    panel->addStretch(1);
    layout->addLayout(panel);

    cds_jyyb = NewListDataSet(this, QStringLiteral("cds_jyyb"), QStringLiteral("dsp_pub"));
    cds_jyyb->AddCalcField(QStringLiteral("bydcl"), FieldType::String, 20, S("本月达成率"));
    cds_jyyb->AddCalcField(QStringLiteral("bndcl"), FieldType::String, 20, S("累计达成率"));
    // Calculated per row from the amounts beside it: the month's rate from bysj and byys, the
    // cumulative one from bnsj and bnys. Editing an amount therefore changes the rate without a
    // new query.
    cds_jyyb->OnCalcFields = [](ClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("bydcl"))
            .SetAsString(ratioText(ds.FieldByName(QStringLiteral("bysj")).Value(), ds.FieldByName(QStringLiteral("byys")).Value()));
        ds.FieldByName(QStringLiteral("bndcl"))
            .SetAsString(ratioText(ds.FieldByName(QStringLiteral("bnsj")).Value(), ds.FieldByName(QStringLiteral("bnys")).Value()));
    };
    ShowTwoDecimals(cds_jyyb, {"bysj", "byys", "bnsj", "bnys"});
    cds_jyybfx = NewListDataSet(this, QStringLiteral("cds_jyybfx"), QStringLiteral("dsp_pub"));
    // The year view has one column per month, yf1 to yf12, between the item and its total. Each
    // field is declared before the dataset is first opened so that its display decoder is in
    // place; a null month shows blank, while a real zero shows 0.00.
    QVector<GridColumn> yearColumns{{"xmbh", S("编号"), 60}, {"xmmc", S("项目"), 220}};
    for (int m = 1; m <= 12; ++m) {
        const QString f = QStringLiteral("yf%1").arg(m);
        yearColumns << GridColumn(f, QStringLiteral("%1月").arg(m), 80);
        cds_jyybfx->DeclareField(f).SetDisplayDecoder(
            [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); });
    }
    ShowTwoDecimals(cds_jyybfx, {"hj"});
    yearColumns << GridColumn(QStringLiteral("hj"), S("合计"), 90);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(cds_jyyb);
    DBGrid1->setColumns({{"xmbh", S("编号"), 60}, {"xmmc", S("项目"), 260}, {"bysj", S("本月实绩"), 90},
                         {"byys", S("本月预算"), 90}, {"bydcl", S("本月达成率"), 80}, {"bnsj", S("本年累计"), 90},
                         {"bnys", S("本年预算"), 90}, {"bndcl", S("累计达成率"), 80}});
    // Double-clicking a row opens the same editor as 修改, which works on the dataset's current row.
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { edit_btnClick(); }); });
    PageControl1->addTab(DBGrid1, S("查询结果"));
    DBGrid2 = new DataGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(cds_jyybfx);
    DBGrid2->setColumns(yearColumns);
    PageControl1->addTab(DBGrid2, S("按月份"));
    layout->addWidget(PageControl1, 1);
}

void Tjyybf::firstShown() {
    RunGuarded([this] { PresetMonth(MaskEdit1); });
}

// Changes are looked for before the dataset is closed, because closing it would discard them
// without a question.
void Tjyybf::closeEvent(QCloseEvent* event) {
    if (cds_jyyb->Active()) {
        // Posts an edit still in progress, since ChangeCount covers posted changes only. It is
        // guarded so that a failing post is reported here and does not escape from the event
        // handler.
        RunGuarded([this] { cds_jyyb->CheckBrowseMode(); });
        if (cds_jyyb->ChangeCount() > 0) {
            if (MessageBox(S("当前数据信息已被修改，确认放弃吗？    "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo}, mbNo) != mbYes) {
                // Ignoring the event keeps the window open with its changes intact.
                event->ignore();
                return;
            }
            cds_jyyb->CancelUpdates();
        }
    }
    cds_jyyb->Close();
    WorkForm::closeEvent(event);
}

bool Tjyybf::readMonth(QString* month) {
    return ReadMonth(MaskEdit1, month);
}

void Tjyybf::search_spbtnClick() {
    BusyScope busy(this, S("正在检索数据，请稍候…… "));
    QString month;
    if (!readMonth(&month)) return;
    // Only the dataset of the visible tab is loaded. The year query needs just the first four
    // digits of the month, so 202403 asks for 2024.
    if (PageControl1->currentIndex() == Month)
        OpenWith(*cds_jyyb, FunnelSql("jyyb_month"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}});
    else
        OpenWith(*cds_jyybfx, FunnelSql("jyyb_year"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("nf"), month.left(4)}});
}

// Loads the month first to find out whether a report exists, and asks before generating it again.
// If the operator declines, the existing report stays on screen.
void Tjyybf::new_btnClick() {
    QString month;
    if (!readMonth(&month)) return;
    const Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}};
    OpenWith(*cds_jyyb, FunnelSql("jyyb_month"), params);
    if (!cds_jyyb->IsEmpty() &&
        MessageBox(S("该月份经营月报已经生成，确认要重新生成吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    // The generating statement runs in a transaction of its own, and a failure is reported without
    // reloading the grid.
    if (!RunInOneTransaction({{FunnelSql("jyyb_generate"), params}})) {
        MessageBox(S("经营月报生成失败，请检查！"), S("警告"), MsgIcon::Warning);
        return;
    }
    // Loads what was generated into the visible tab, which may be the year view.
    search_spbtnClick();
}

void Tjyybf::edit_btnClick() {
    if (!cds_jyyb->Active() || cds_jyyb->IsEmpty()) return;
    // The editor gets the dataset itself, not a copy, so moving or editing there also moves or
    // changes the row in the grid behind it.
    Tjyybnrf editor(cds_jyyb, this);
    ExecModal(editor);
}

// The export works from a grid, so a temporary one that is never shown supplies the template's
// columns and titles. It lives on the stack and is gone when the export returns.
void Tjyybf::template_btnClick() {
    OpenWith(*dm->cds_tmp, FunnelSql("jyyb_template"));
    DataGrid hidden;
    hidden.setDataSet(dm->cds_tmp);
    QVector<GridColumn> columns;
    for (const auto& [field, title] : kBudgetTemplate)
        columns << GridColumn(QLatin1String(field), S(title));
    hidden.setColumns(columns);
    ExportGridToFile(dm->cds_tmp, &hidden);
}

// Updates the budgets of existing report rows, one sheet row at a time. Rows with too wide a key
// are refused with a reason, the others are marked with the outcome of their update, and a failing
// row does not stop those after it. Titles and cell positions both follow kBudgetTemplate: 0
// month, 1 item number, 3 month budget, 4 year budget; the item name in 2 is not read.
void Tjyybf::import_btnClick() {
    QStringList titles;
    for (const auto& column : kBudgetTemplate)
        titles << S(column.second);
    MarkedImport sheet;
    if (!sheet.open(S("导入预算"), titles)) return;
    PrivateQuery table;
    // The condition is false for every row, so this fetches no data, just the column layout from
    // which the widths are taken.
    table.open(QStringLiteral("select * from jyyb where 1 = 0"));
    const ImportColumnWidths widths(table.ds());
    QString lastMonth;
    for (int r = 1, rows = sheet.rowCount(); r <= rows; ++r) {
        // Only the two text keys are checked for width; the amounts are checked by their
        // conversion to numbers.
        if (const QString tooWide = sheet.tooWide(r, widths, {{"yf", 0}, {"xmbh", 1}}); !tooWide.isEmpty()) {
            sheet.refuse(r, tooWide);
            continue;
        }
        // Taken before the amounts are parsed, so a row whose update fails can still decide which
        // month is shown at the end.
        lastMonth = sheet.cell(r, 0);
        bool monthOk = true, yearOk = true;
        const double byys = sheet.cell(r, 3).toDouble(&monthOk), bnys = sheet.cell(r, 4).toDouble(&yearOk);
        bool ok = false;
        if (monthOk && yearOk) try {
                // A row that matches no report row is a failure too.
                ok = ExecuteWith(*dm->cds_tmp, FunnelSql("jyyb_import"),
                                 {{QStringLiteral("byys"), byys}, {QStringLiteral("bnys"), bnys},
                                  {QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), lastMonth},
                                  {QStringLiteral("xmbh"), sheet.cell(r, 1)}}) > 0;
            } catch (const std::exception&) {
                // An exception counts as this row's failure: it is logged and the loop goes on.
                LogCaught();
                ok = false;
            }
        sheet.mark(r, UpdateMark(ok));
    }
    if (lastMonth.isEmpty()) {
        // Every row refused: their reasons say why, not a missing month.
        if (!sheet.tellRefused()) MessageBox(S("月份不能为空！"), S("提示"), MsgIcon::Information);
        return;
    }
    // The month box is set before the search because the search reads its month from there. The
    // marked sheet is shown last, after the grid has the new budgets.
    MaskEdit1->setMonth(lastMonth.left(6));
    search_spbtnClick();
    sheet.showMarked();
}

// Needs a readable month and a loaded, non-empty month dataset before it asks. The search after
// the message runs on success and on failure alike, so the grid shows what the server now holds.
void Tjyybf::del_spbtnClick() {
    QString month;
    if (!readMonth(&month)) return;
    if (!cds_jyyb->Active() || cds_jyyb->IsEmpty()) return;
    if (MessageBox(S("确认要删除该月份经营月报吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) == mbNo) return;
    const bool ok = RunInOneTransaction({{FunnelSql("jyyb_delete"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}}}});
    MessageBox(ok ? S("该月份经营月报删除成功。") : S("该月份经营月报删除失败，请重试。"), S("提示"), MsgIcon::Information);
    search_spbtnClick();
}

// Exports the grid of the visible tab, and does nothing if that tab has not been searched or came
// back empty.
void Tjyybf::ToolButton6Click() {
    if (PageControl1->currentIndex() == Month) {
        if (cds_jyyb->Active() && !cds_jyyb->IsEmpty()) ExportGridToFile(cds_jyyb, DBGrid1);
    } else if (cds_jyybfx->Active() && !cds_jyybfx->IsEmpty()) {
        ExportGridToFile(cds_jyybfx, DBGrid2);
    }
}

// The fields are bound to the caller's dataset, so they follow its current row by themselves. The
// two rate labels are plain text and have to be refreshed by showRates after each move or save.
Tjyybnrf::Tjyybnrf(ClientDataSet* items, QWidget* parent) : QDialog(parent), items_(items) {
    setObjectName(QStringLiteral("jyybnrf"));
    setWindowTitle(S("经营月报"));
    auto* form = new QFormLayout(this);
    auto edit = [&](const char* field, const char* label, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QStringLiteral("ed_") + QLatin1String(field));
        e->setDataField(items_, QLatin1String(field));
        e->setReadOnly(readOnly);
        form->addRow(S(label), e);
        return e;
    };
    ed_xmbh = edit("xmbh", "编码", true);
    ed_xmmc = edit("xmmc", "项目", true);
    ed_byys = edit("byys", "本月预算", false);
    ed_bysj = edit("bysj", "本月实绩", false);
    ed_bnys = edit("bnys", "本年预算", false);
    ed_bnsj = edit("bnsj", "本年累计", false);
    lb_bydcl = new QLabel(this);
    lb_bydcl->setObjectName(QStringLiteral("lb_bydcl"));
    form->addRow(S("本月达成率"), lb_bydcl);
    lb_bndcl = new QLabel(this);
    lb_bndcl->setObjectName(QStringLiteral("lb_bndcl"));
    form->addRow(S("累计达成率"), lb_bndcl);
    auto* row = new QHBoxLayout;
    // Each caption is paired with a member function, so the three buttons share one guarded
    // connection.
    const QPair<const char*, void (Tjyybnrf::*)()> buttons[] = {
        {"保存", &Tjyybnrf::saveClick}, {"上张", &Tjyybnrf::priorClick}, {"下张", &Tjyybnrf::nextClick}};
    for (const auto& [caption, slot] : buttons) {
        auto* b = new QPushButton(S(caption), this);
        // In a dialog, Enter would otherwise press an auto-default button, and typing an amount
        // could save or change the row by accident.
        b->setAutoDefault(false);
        // The init-capture makes an ordinary variable of the structured binding, which a lambda
        // could not capture directly before C++20.
        connect(b, &QPushButton::clicked, this, [this, slot = slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
        row->addWidget(b);
    }
    auto* close = new QPushButton(S("关闭"), this);
    close->setAutoDefault(false);
    // Closing asks nothing and cancels nothing. Unsaved changes stay in the shared dataset, where
    // the form's own closing question finds them.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    form->addRow(row);
    showRates();
}

void Tjyybnrf::showRates() {
    lb_bydcl->setText(items_->FieldByName(QStringLiteral("bydcl")).AsString());
    lb_bndcl->setText(items_->FieldByName(QStringLiteral("bndcl")).AsString());
}

void Tjyybnrf::saveClick() {
    // The edit in progress has to be posted first, or ChangeCount would not see it. With no
    // changes nothing is sent and the save counts as successful; otherwise success means that
    // ApplyUpdates reports zero errors.
    items_->CheckBrowseMode();
    const bool ok = items_->ChangeCount() == 0 || items_->ApplyUpdates(0) == 0;
    MessageBox(ok ? S("信息保存成功。") : S("信息保存失败。"), S("提示"), MsgIcon::Information);
    showRates();
}

// Returns true when the caller may move to another row. Yes drops the whole change log, not just
// the current row's edits; No keeps the changes and the position.
bool Tjyybnrf::leaveRow() {
    items_->CheckBrowseMode();
    if (items_->ChangeCount() == 0) return true;
    if (!askDropChanges()) return false;
    items_->CancelUpdates();
    return true;
}

void Tjyybnrf::priorClick() {
    // Stays on the row if the operator keeps the changes, so a move never carries unsaved edits
    // along.
    if (!leaveRow()) return;
    items_->Prior();
    showRates();
}

void Tjyybnrf::nextClick() {
    if (!leaveRow()) return;
    items_->Next();
    showRates();
}

} // namespace tarvik
