/*
 * Runs the damage list: the filters are turned into a query whose rows land in the shared dataset
 * dm->cds_zsxx, which the grid displays. Opening and sending to repair both act on that dataset's
 * current row, so a search has to come first; without rows they do nothing. A new entry needs only
 * the check type chosen in the filter. The constructor builds the form, firstShown presets the
 * filters, and closing the form closes the dataset.
 */
#include "stock/xxcl.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/xxclxb.h"
#include "stock/xxclxj.h"
#include "stock/zssql.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Each entry gives field name, caption and, for some, a width. The field names must be columns
// that the list statement returns.
const GridColumn kDamageColumns[] = {
    {"jclb", "检查类别"},   {"dph", "底盘号", 150}, {"xh", "型号", 170},       {"fdjh", "发动机号"}, {"ys", "颜色"},
    {"jcxmmc", "检查项目"}, {"gzlbmc", "故障类别"}, {"gzcd", "故障程度"}, {"gzsm", "故障说明"}, {"clqk", "处理情况"},
    {"zt", "处理状态"},     {"gsf", "工时费"},     {"clf", "材料费"},    {"glf", "管理费"},    {"je", "金额"},
    {"clbmdm", "处理部门"}, {"clrmc", "处理人"},   {"clrq", "处理日期"}, {"shrmc", "确认人"},  {"shrq", "确认日期"},
    {"zrdw", "责任单位"},   {"szck", "所在库"},    {"jcrq", "检查日期"}, {"jcrmc", "检查人"},  {"memo", "备注"},
};

} // namespace

Txxclf::Txxclf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("xxclf"));
    setWindowTitle(S("质损处理"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    // Builds a toolbar action from its caption, the code of the right it needs and its body; 退出 is
    // given no right code.
    auto act = [&](const char* caption, const char* right, std::function<void()> body) {
        return AddToolAction(this, bar, ActionSpec{.caption = S(caption), .rightCode = S(right)}, std::move(body));
    };
    search_btn = act("检索", "B050701", [this] { search_btnClick(); });
    exit_btn = act("退出", "", [this] { close(); });
    new_btn = act("新建", "B050702", [this] { new_btnClick(); });
    open_btn = act("打开", "B050703", [this] { open_btnClick(); });
    repair_btn = act("修送", "B050704", [this] { repair_btnClick(); });
    export_btn = act("导出", "B050707", [this] { export_btnClick(); });

    auto* filters = new QGridLayout;
    layout->addLayout(filters);
    StockPanel panel(this, filters);
    dph_edt = panel.edit("底盘号", "dph_edt");
    dph_edt->setToolTip(S("回车进行检索数据"));
    jclb_cmb = new QComboBox(this);
    jclb_cmb->setObjectName(QStringLiteral("jclb_cmb"));
    // Being editable, the box also takes a type outside these three, or none at all.
    jclb_cmb->setEditable(true);
    jclb_cmb->addItems({S("入库检查"), S("库间检查"), S("出库检查")});
    panel.place("检查类别", jclb_cmb);
    ksrq = new DBDateEdit(this);
    ksrq->setObjectName(QStringLiteral("ksrq"));
    panel.place("检查日期", ksrq);
    jsrq = new DBDateEdit(this);
    jsrq->setObjectName(QStringLiteral("jsrq"));
    panel.place("至", jsrq);
    xm_edt = panel.edit("项目", "xm_edt");
    xm_edt->setToolTip(S("鼠标双击进行检查项目查询，回车进行检索数据"));
    zrdw_cmb = new QComboBox(this);
    zrdw_cmb->setObjectName(QStringLiteral("zrdw_cmb"));
    // The empty first entry is the choice for not filtering by party.
    zrdw_cmb->addItems({QString(), S("部件厂"), S("装配"), S("仓库"), S("物流")});
    panel.place("责任单位", zrdw_cmb);
    clbm_edt = panel.edit("处理部门", "clbm_edt");
    clbm_edt->setToolTip(S("回车进行检索数据"));
    cx_cmb = panel.list(
        "车系", "cx_cmb", [] { return DistinctValues(DamageSql("zs_series"), {{QStringLiteral("jxsh"), DealerCode}}); },
        true);
    // Enter runs the search action, not the method behind it, so it takes the same way as the
    // toolbar button.
    for (QLineEdit* e : {dph_edt, xm_edt, clbm_edt})
        connect(e, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    grid = new DataGrid(PageControl1);
    grid->setObjectName(QStringLiteral("grid"));
    // The handling form works on this same dataset, which is how it knows the row chosen here.
    grid->setDataSet(dm->cds_zsxx);
    grid->setColumns(QVector<GridColumn>(std::begin(kDamageColumns), std::end(kDamageColumns)));
    PageControl1->addTab(grid, S("查询结果"));
    layout->addWidget(PageControl1, 1);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    releaseWhenClosed([] { dm->cds_zsxx->Close(); });
}

// Presets receiving checks from the first of the month until today: on 17 December 2026 the range
// is 20261201 to 20261217. It overwrites whatever the three filters held before.
void Txxclf::firstShown() {
    const QDate today = StockToday();
    jclb_cmb->setCurrentText(S("入库检查"));
    ksrq->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    jsrq->setValue(today.toString(QStringLiteral("yyyyMMdd")));
}

// Dealer and date range are fixed parts of the query, while an empty filter leaves its condition
// out. Chassis number and check item match on any part of the text; the other filters must match
// exactly. The order by date, vehicle and number keeps a vehicle's records of one day in sequence.
void Txxclf::search_btnClick() {
    QueryBuilder q(DamageSql("zs_list"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("jcrq"), ksrq->value(), jsrq->value())
        .optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edt->text().trimmed()))
        .optional(QStringLiteral("jclb = :jclb"), QStringLiteral("jclb"), ValueOrNull(jclb_cmb->currentText()))
        .optional(QStringLiteral("jcxmmc like :jcxmmc"), QStringLiteral("jcxmmc"), Contains(xm_edt->text().trimmed()))
        .optional(QStringLiteral("zrdw = :zrdw"), QStringLiteral("zrdw"), ValueOrNull(zrdw_cmb->currentText()))
        .optional(QStringLiteral("clbmdm = :clbmdm"), QStringLiteral("clbmdm"), ValueOrNull(clbm_edt->text()))
        .optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ValueOrNull(cx_cmb->text()))
        .orderBy(QStringLiteral("jcrq, dph, bh"));
    q.applyTo(*dm->cds_zsxx);
    dm->cds_zsxx->Open();
}

void Txxclf::new_btnClick() {
    Txxclxjf entry(this);
    // The type has to be handed over before the dialog runs, because the entry takes it up when it
    // is shown.
    entry.CheckType = jclb_cmb->currentText().trimmed();
    ExecModal(entry);
}

void Txxclf::open_btnClick() {
    if (!HasRows(dm->cds_zsxx)) return;
    // No key is passed: the form handles the row on which dm->cds_zsxx stands.
    Txxclxbf handling(this);
    ExecModal(handling);
}

void Txxclf::repair_btnClick() {
    ClientDataSet& ds = *dm->cds_zsxx;
    if (!HasRows(&ds)) return;
    if (MessageBox(S("确认要对该车进行送修吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) == mbNo) return;
    // Blanks that pad the stored number are cut off, as it serves as a parameter and appears in
    // the message.
    const QString dph = ds.FieldByName(QStringLiteral("dph")).AsString().trimmed();
    // A vehicle already sent is no longer among the candidates, so a second attempt ends here
    // without a write.
    if (!QueryHasRows(DamageSql("zs_repair_candidates"),
                      {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}})) {
        MessageBox(S("此车已经被送修！"), S("提示"), MsgIcon::Warning);
        return;
    }
    try {
        // The statement runs through cds_tmp, so the rows of the list and the current position
        // stay as they are.
        ExecuteWith(*dm->cds_tmp, DamageSql("zs_send_to_repair"), {{QStringLiteral("dph"), dph}});
    } catch (const Error&) {
        MessageBox(FailureWords(S("信息修改失败，请重试！")), S("提示"), MsgIcon::Warning);
        // Leaving here keeps the success message from following a failed update.
        return;
    }
    MessageBox(S("该车[") + dph + S("]已标为【故障车】！"), S("提示"), MsgIcon::Information);
}

void Txxclf::export_btnClick() {
    if (!HasRows(dm->cds_zsxx)) return;
    Tshuchu_f dialog(this);
    // The export is given the grid, not the dataset, and so starts from the list as it is
    // displayed.
    dialog.ExecuteExport(grid, QStringLiteral("zscl"), S("质损处理"));
}

} // namespace tarvik
