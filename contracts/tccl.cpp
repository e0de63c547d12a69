/*
 * Lists the vehicle return requests of the current dealer and lets the operator search, create,
 * open, delete and export them. The form, its grid and the editing dialog Ttcclnrf work on one
 * shared dataset, cds_tccl: newReturn and openReturn put a row into insert or edit state first,
 * and the dialog is then shown for that row. The field zt drives the list's behaviour, as the
 * filter, the painted captions and the permission to delete all depend on it.
 */
#include "contracts/tccl.h"

#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "contracts/tcclnr.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QLineEdit>

namespace tarvik {

using prompts::ask;
using prompts::tell;

Ttcclf::Ttcclf()
    : ListForm({.formName = QStringLiteral("tcclf"),
                .caption = S("退车处理"),
                .dataSet = dm->cds_tccl,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("zyh")}) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The dataset belongs to the data module and outlives this form, so it's closed explicitly.
    // The callback captures nothing and doesn't rely on the form still existing.
    releaseWhenClosed([] { dm->cds_tccl->Close(); });
    Dates = MakeDateRange();
    addFilter(S("申请日期"), Dates.row);
    ComboBox1 = addFilter(S("状态"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({S("所有"), S("未审核"), S("已审核"), S("已审批")});
    ComboBox1->setListOnly(true);
    ComboBox1->setText(S("所有"));
    Edit4 = addFilter(S("底盘号"), new QLineEdit);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    countText = [](int rows) { return S("共检索到【 %1 】份记录").arg(rows); };
    grid()->setColumns({{"zt", S("状态")},       {"shzt", S("审核状态")}, {"dph", S("底盘号")},   {"xh", S("车型")},
                        {"ys", S("车辆颜色")},   {"pzlx", S("配置")},     {"ns", S("内饰")},       {"sqr", S("申请人")},
                        {"sqrq", S("申请日期")}, {"sqly", S("申请理由")}, {"shrq", S("审核日期")}, {"shr", S("审核人")},
                        {"fyr", S("发运人")},    {"fyrq", S("发运日期")}, {"dhrq", S("到货日期")}, {"ysr", S("验收人")},
                        {"memo", S("备注")}});
    // Only the display changes, not the field: a zt of "2" is shown as 已审核. A value without a
    // caption here keeps its own text, but is red as well.
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        const QString name = cell.field.FieldName().toLower();
        const QString v = cell.value.toString().trimmed();
        if (name == QLatin1String("zt")) {
            if (v == QLatin1String("1")) style.text = S("未审核");
            if (v == QLatin1String("2")) style.text = S("已审核");
            if (v == QLatin1String("3")) style.text = S("已审批");
            style.foreground = Qt::red;
        } else if (name == QLatin1String("shzt")) {
            if (v == QLatin1String("1")) style.text = S("已通过");
            if (v == QLatin1String("0")) style.text = S("未通过");
            style.foreground = Qt::red;
        }
    });
    searchAction = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B050901")}, [this] { search(); });
    helpAction = addAction({.caption = S("帮助")}, [] {});
    closeAction = addAction({.caption = S("关闭")}, [this] { close(); });
    newAction = addAction({.caption = S("新建"), .rightCode = QStringLiteral("B050902")}, [this] { newReturn(); });
    openAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B050903"), .needsRow = dataSet()},
                           [this] { openReturn(); });
    deleteAction = addAction({.caption = S("删除"), .rightCode = QStringLiteral("B050904"), .needsRow = dataSet()},
                             [this] { deleteReturn(); });
    exportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B050906"), .needsRow = dataSet()}, [this] {
        Tshuchu_f dialog(this);
        dialog.ExecuteExport(grid(), QStringLiteral("tccl"), S("退车处理"));
    });
    // A double-click goes through the same right as the open action, which it would otherwise
    // bypass. It can also arrive without a row, so openReturn checks for that itself.
    connect(grid(), &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({.rightCode = QStringLiteral("B050903")}, [this] { openReturn(); }); });
}

void Ttcclf::firstShown() {
    ListForm::firstShown();
}

// The dealer and date conditions always apply, the others add to them. Choosing 未审核 adds zt = '1',
// while 所有 matches none of the comparisons and so adds nothing. The captions compared here must
// stay equal to the items given to ComboBox1.
QueryBuilder Ttcclf::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from jxs_tccl"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.where(QStringLiteral("sqrq >= :rq1 and sqrq <= :rq2"),
            {{QStringLiteral("rq1"), Dates.fromValue()}, {QStringLiteral("rq2"), Dates.toValue()}});
    const QString state = ComboBox1->text();
    if (state == S("未审核")) q.where(QStringLiteral("zt = '1'"));
    if (state == S("已审核")) q.where(QStringLiteral("zt = '2'"));
    if (state == S("已审批")) q.where(QStringLiteral("zt = '3'"));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit4->text().trimmed()));
    return q;
}

void Ttcclf::newReturn() {
    ClientDataSet* ds = dataSet();
    // Append needs an open dataset. Before the first search there is none, so a statement opens it
    // for the columns.
    if (!ds->Active()) OpenWith(*ds, HtFollowSql("returns_empty"));
    ds->Append();
    ds->FieldByName(QStringLiteral("sqr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("sqrq")).SetAsString(ContractToday());
    ds->FieldByName(QStringLiteral("tclx")).SetAsString(S("客户退车"));
    ds->FieldByName(QStringLiteral("tcly")).SetAsString(S("客户档案"));
    // A new request starts as 未审核, the one state in which deleteReturn accepts it.
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    Ttcclnrf form(this);
    form.ReturnFormMode = QStringLiteral("new");
    ExecModal(form);
    // Runs however the dialog ended, so the list is read again from the database. A new request
    // shows up only if it meets the current filters.
    search();
}

void Ttcclf::openReturn() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The row is in edit state before the dialog is built, and ReturnFormMode keeps its default,
    // unlike for a new request.
    ds->Edit();
    Ttcclnrf form(this);
    ExecModal(form);
}

void Ttcclf::deleteReturn() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // Only zt "1" may be deleted; "2", "3" and also an empty state are refused with the message.
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() != QLatin1String("1"))
        return tell(S("该退车申请已经审核不能删除."));
    if (!ask(S("确认要删除这份退车申请吗？"))) return;
    // Removes the row only from the local dataset; ApplyChanges sends the deletion to the
    // database.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        // Discards the pending deletion, so the row returns to the list and isn't sent again with
        // a later change.
        ds->CancelUpdates();
        return tell(S("该份退车申请删除失败，请重试。"));
    }
    tell(S("该份退车申请删除成功。"));
    refresh();
}

} // namespace tarvik
