/*
 * Searches the dealer's rebates, lists them by approval state or sums them by day, month, or month
 * and type, and starts their entry, import, export and deletion. The three list tabs share one
 * dataset, so changing between them only alters its local filter, while a statistics tab runs a
 * grouped query. Both take their conditions from addFilters, so list and totals follow the same
 * rules. The datasets belong to the data module and outlive the form, which is why they are
 * released when it closes.
 */
#include "stock/flgl.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/clflcx.h"
#include "stock/flimport.h"
#include "stock/flsql.h"
#include "stock/flxx.h"
#include "stock/kcrules.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Indexed by the Tab value, so the order must follow the enum. The code also relies on the list
// tabs coming first: it tests for them with t <= Approved and for the statistics with tab < ByDay.
const char* const kFlglTabCaptions[Tflgl_f::TabCount] = {"全部",     "未审核",   "已审核",
                                                         "按日统计", "按月统计", "按月+类别统计"};

ClientDataSet& rebateList() {
    return *dm->cds_jxsfl;
}

// The columns of the three list tabs; the dealer and the commission flag are there but hidden.
QVector<GridColumn> rebateColumns() {
    QVector<GridColumn> cols{{"zt", S("状态")},       {"dph", S("底盘号"), 150},    {"fllx", S("返利类型")},
                             {"flrq", S("返利日期")}, {"je", S("金额")},       {"czy", S("操作员")},
                             {"rq", S("操作日期")},   {"shr", S("审核人")},    {"shsj", S("审核时间")},
                             {"tcyf", S("提成月份")}, {"tcsry", S("提成录入人")}, {"memo", S("备注")},
                             {"jxsh", S("经销商号")}, {"tcbz", S("已提成")}};
    // Positions count from zero: 12 is jxsh and 13 is tcbz. A column inserted further up shifts
    // them, and these two lines must then be changed as well.
    cols[12].visible = false;
    cols[13].visible = false;
    return cols;
}

} // namespace

Tflgl_f::Tflgl_f(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("flgl_f"));
    setWindowTitle(S("返利处理"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, const char* hint, std::function<void()> body) {
        return AddToolAction(this, bar, S(caption), S(hint), std::move(body));
    };
    search_btn = act("检索", "", [this] { search_btnClick(); });
    close_btn = act("关闭", "", [this] { close(); });
    open_btn = act("打开", "", [this] { open_btnClick(); });
    import_btn = act("导入",
                     "从Excel导入返利信息，Excel表格式为：底盘号、返利类型、返利日期(格式：2012-12-31)、金额、备注",
                     [this] { import_btnClick(); });
    export_btn = act("导出", "", [this] { export_btnClick(); });
    stat_btn = act("统计", "", [this] { stat_btnClick(); });
    new_btn = act("新建", "新建返利", [this] { new_btnClick(); });
    batch_btn = act("批量", "批量新建返利", [this] { batch_btnClick(); });
    delete_btn = act("删除", "", [this] { delete_btnClick(); });
    template_btn = act("模板", "导入的EXCEL格式模板", [] { WriteRebateImportTemplate(DesktopDir); });

    auto* filters = new QGridLayout;
    layout->addLayout(filters);
    rq_chk = new QCheckBox(S("返利日期"), this);
    rq_chk->setObjectName(QStringLiteral("rq_chk"));
    rq_chk->setChecked(true);
    filters->addWidget(rq_chk, 0, 0);
    ksrq = new DBDateEdit(this);
    ksrq->setObjectName(QStringLiteral("ksrq"));
    filters->addWidget(ksrq, 0, 1);
    filters->addWidget(new QLabel(S("至"), this), 0, 2);
    jsrq = new DBDateEdit(this);
    jsrq->setObjectName(QStringLiteral("jsrq"));
    filters->addWidget(jsrq, 0, 3);
    filters->addWidget(new QLabel(S("底盘号"), this), 0, 4);
    dph_edt = new QLineEdit(this);
    dph_edt->setObjectName(QStringLiteral("dph_edt"));
    dph_edt->setMaxLength(17);
    UpperCaseInput(dph_edt);
    filters->addWidget(dph_edt, 0, 5);
    filters->addWidget(new QLabel(S("返利类型"), this), 0, 6);
    fllx_cmb = new DBComboBox(this);
    fllx_cmb->setObjectName(QStringLiteral("fllx_cmb"));
    fllx_cmb->setListOnly(false);
    // The types are read from the dealer's rebates when the list is opened, so a type booked a
    // moment ago is offered too. The entry for all types is put in front and is no stored value.
    FillOnOpen(fllx_cmb, [] {
        return QStringList{S("所有")} + DistinctValues(RebateSql("fl_types"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    filters->addWidget(fllx_cmb, 0, 7);
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    filters->addWidget(count_label, 0, 8);
    // The count keeps up with the rows the editor adds, removes or refreshes, not only with a search.
    CountLine::follow(count_label, &rebateList());
    filters->setColumnStretch(9, 1);
    connect(dph_edt, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    for (int t = 0; t < TabCount; ++t) {
        auto* grid = new DataGrid(PageControl1);
        grid->setObjectName(QStringLiteral("grid%1").arg(t));
        grids[t] = grid;
        PageControl1->addTab(grid, S(kFlglTabCaptions[t]));
        // These three grids show the same dataset and therefore share its current row, which is
        // the one that opening and deleting act on.
        if (t <= Approved) {
            grid->setDataSet(&rebateList());
            grid->setColumns(rebateColumns());
            grid->setNavigatorButtons(NavAll);
            connect(grid, &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
            continue;
        }
        const bool day = t == ByDay;
        // Day and month statistics have the same columns and take turns in cds_fltj, each query
        // replacing the other's rows. The statistics by type need the extra column c5 and have a
        // dataset of their own.
        grid->setDataSet(t == ByMonthAndType ? dm->cds_fltj1 : dm->cds_fltj);
        // The names c1 to c5 are the aliases given in the select of stat_btnClick; both places
        // must change together.
        QVector<GridColumn> cols{{"c1", day ? S("日期") : S("月份")}};
        if (t == ByMonthAndType) cols.append({"c5", S("返利类型")});
        cols += QVector<GridColumn>{{"c2", S("返利数")}, {"c4", S("车辆数")}, {"c3", S("金额")}};
        grid->setColumns(cols);
        connect(grid, &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    }
    // A tab change can run a query and fail. The guard is needed because an exception must not
    // leave a slot and travel through Qt's signal code.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { tabRule(); }); });
    // The filter has to go as well as the rows: the dataset is shared, and a filter left on would
    // hide rows from the next window that loads it.
    releaseWhenClosed([] {
        dm->cds_jxsfl->Close();
        dm->cds_jxsfl->SetFilter(QString());
        dm->cds_jxsfl->SetFiltered(false);
        dm->cds_fltj->Close();
        dm->cds_fltj1->Close();
    });
}

// Presets the period from the first of the month to today, so 15 March 2024 gives 20240301 to
// 20240315. The dates are set in the compact form in which flrq is stored.
void Tflgl_f::firstShown() {
    const QDate today = StockToday();
    ksrq->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    jsrq->setValue(today.toString(QStringLiteral("yyyyMMdd")));
}

Tflgl_f::Tab Tflgl_f::activeTab() const {
    return Tab(PageControl1->currentIndex());
}

// Adds the filter fields to a query, for the list and the statistics alike. With the date box
// unchecked the period is left out altogether.
void Tflgl_f::addFilters(QueryBuilder& q) const {
    if (rq_chk->isChecked()) q.dateRange(QStringLiteral("flrq"), ksrq->value(), jsrq->value());
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edt->text().trimmed()));
    const QString type = fllx_cmb->text().trimmed();
    // The entry for all types is a word of the list and not a type; passed on as a value, it would
    // be compared with fllx and match nothing of use.
    if (type != S("所有")) q.optional(QStringLiteral("fllx = :fllx"), QStringLiteral("fllx"), ValueOrNull(type));
}

// Reloads the list and then lets tabRule put the active tab's filter and the count back. On a
// statistics tab that also runs the grouped query, so one click refreshes both.
void Tflgl_f::search_btnClick() {
    QueryBuilder q(RebateSql("fl_list"), {{QStringLiteral("jxsh"), DealerCode}});
    addFilters(q);
    q.orderBy(QStringLiteral("rq"));
    q.applyTo(rebateList());
    rebateList().Open();
    tabRule();
}

// Brings the view in line with the active tab, after a search as well as after a tab change. List
// tabs need no new query, as the filter works on the rows already loaded.
void Tflgl_f::tabRule() {
    count_label->clear();
    ClientDataSet& ds = rebateList();
    switch (activeTab()) {
    case All:
        ds.SetFiltered(false);
        break;
    case Unapproved:
        ds.SetFilter(QStringLiteral("zt = '1'"));
        ds.SetFiltered(true);
        break;
    case Approved:
        // Both '2' and '3' count as approved here, and delete_btnClick refuses the same two; a
        // change to one place needs the other.
        ds.SetFilter(QStringLiteral("zt = '2' or zt = '3'"));
        ds.SetFiltered(true);
        break;
    default:
        stat_btnClick();
        break;
    }
    // Counted after the switch, once the tab's filter is in place. Before the first search the
    // dataset is closed and the label stays empty.
    if (ds.Active()) count_label->setText(S("共计[ ") + QString::number(ds.RecordCount()) + S(" ]条记录"));
}

void Tflgl_f::stat_btnClick() {
    const Tab tab = activeTab();
    if (tab < ByDay) return;
    // Cuts the compact date into a readable key: 20240315 becomes 2024-03-15 for a day and 2024-03
    // for a month. Year first, the keys sort by time even as text.
    const QString day = QStringLiteral("substr(flrq, 1, 4) || '-' || substr(flrq, 5, 2) || '-' || substr(flrq, 7, 2)");
    const QString month = QStringLiteral("substr(flrq, 1, 4) || '-' || substr(flrq, 5, 2)");
    const QString key = tab == ByDay ? day : month;
    const bool byType = tab == ByMonthAndType;
    QueryBuilder q(RebateSql("fl_list"), {{QStringLiteral("jxsh"), DealerCode}});
    addFilters(q);
    const QString group = byType ? key + QStringLiteral(", fllx") : key;
    // The four arguments are put in by a single arg call, so the literal "%1" inserted for %3 is
    // not replaced again and remains as the place for the inner select from q. Rebates without a
    // date are left out, and a missing amount counts as 0. Two rebates on one vehicle in the same
    // group give c2 = 2 but c4 = 1.
    OpenOver(byType ? *dm->cds_fltj1 : *dm->cds_fltj,
             QStringLiteral("select %1 as c1, count(*) as c2, sum(coalesce(je, 0)) as c3, count(distinct dph) as c4%2 "
                            "from (%3) v where coalesce(flrq, '') <> '' group by %4 order by %4")
                 .arg(key, byType ? QStringLiteral(", fllx as c5") : QString(), QStringLiteral("%1"), group),
             q);
}

// The editor is told only the mode, not the record. Callers must see to the data first:
// open_btnClick checks that there is a row, new_btnClick prepares a new one.
void Tflgl_f::openEditor(const QString& mode) {
    Tflxx_f editor(this);
    editor.RebateEditorMode = mode;
    ExecModal(editor);
}

void Tflgl_f::open_btnClick() {
    if (!HasRows(&rebateList())) return;
    openEditor(QStringLiteral("edit"));
}

void Tflgl_f::new_btnClick() {
    PrepareNewRebate(QString());
    openEditor(QStringLiteral("new"));
}

void Tflgl_f::batch_btnClick() {
    Tclflcx_f batch(this);
    // Only an accepted batch dialog leads to a new search; after a cancel the list keeps its rows
    // and position.
    if (ExecModal(batch) == QDialog::Accepted) search_btnClick();
}

void Tflgl_f::delete_btnClick() {
    ClientDataSet& ds = rebateList();
    if (!HasRows(&ds)) return;
    auto text = [&ds](const char* f) { return ds.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    // Copied before any message box opens, so the row deleted is the one that was checked and
    // confirmed.
    const QString dph = text("dph"), fllx = text("fllx"), zt = text("zt");
    if (zt == QLatin1String("2") || zt == QLatin1String("3")) {
        MessageBox(S("已审核的返利信息不能删除！"), S("警告"), MsgIcon::Warning);
        return;
    }
    // On a statistics tab the current rebate row is not on screen, so nothing may be deleted from
    // there.
    if (activeTab() != All && activeTab() != Unapproved) return;
    if (MessageBox(S("确认要删除该返利信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    ExecuteWith(*dm->cds_tmp, RebateSql("fl_delete"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}, {QStringLiteral("fllx"), fllx}});
    // The delete statement goes past the loaded rows, so the list still shows the rebate until it
    // is searched again.
    search_btnClick();
}

void Tflgl_f::export_btnClick() {
    // The export pairs the rebate list with the active tab's grid. A statistics grid has the
    // columns c1 to c5 of another dataset, so those tabs are left out.
    if (!HasRows(&rebateList()) || activeTab() > Approved) return;
    ExportGridToFile(&rebateList(), grids[activeTab()]);
}

void Tflgl_f::import_btnClick() {
    const QString file = OpenFileDialog(S("Miscrosoft Excel(*.xls)|*.xls"));
    if (file.isEmpty()) return;
    ImportRebates(file);
}

} // namespace tarvik
