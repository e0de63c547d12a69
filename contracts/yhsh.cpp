/*
 * Lists one dealer's discount requests and lets the user open or delete the current one. The
 * filter controls feed buildQuery, which selects the rows for the shared dataset dm2->cds_yhsh;
 * openRequest and deleteRequest then work on that dataset's current row. Opening needs a fixed
 * order: load the contract, put the request into edit, then run the modal form, which reads both
 * datasets. A finished opening or a successful deletion ends with a refresh.
 */
#include "contracts/yhsh.h"

#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "contracts/yhshnr.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLineEdit>

namespace tarvik {

using prompts::ask;
using prompts::tell;

// A request is keyed by htbh and bh together, since bh alone does not identify a row; the approval
// looks a request up by the same pair plus the dealer code.
Tyhshf::Tyhshf()
    : ListForm({.formName = QStringLiteral("yhshf"),
                .caption = S("优惠审批"),
                .dataSet = dm2->cds_yhsh,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("htbh;bh")}) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The dataset belongs to dm2 and outlives this form, so it is closed here explicitly. The
    // lambda captures nothing and therefore does not depend on the form still existing.
    releaseWhenClosed([] { dm2->cds_yhsh->Close(); });
    Edit4 = addFilter(S("合同编号"), new QLineEdit);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    ComboBox1 = addFilter(S("状态"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({S("所有"), S("未审批"), S("已审批")});
    ComboBox1->setListOnly(true);
    ComboBox1->setText(S("所有"));
    Dates = MakeDateRange(S("申请日期"));
    Dates.enabled->setObjectName(QStringLiteral("CheckBox1"));
    Dates.enabled->setChecked(false);
    addFilter(QString(), Dates.row);
    grid()->setColumns({{"htbh", S("合同编号")},
                        {"bh", S("编号")},
                        {"lb", S("类别")},
                        {"je", S("金额")},
                        {"spje", S("审批金额")},
                        {"sqrq", S("申请日期")},
                        {"sqnr", S("申请内容")},
                        {"zt", S("状态")},
                        {"shjg", S("审批结果")},
                        {"shjb", S("审核级别")},
                        {"shr", S("审批人")},
                        {"shsj", S("审批时间")},
                        {"shyj", S("审批意见")},
                        {"memo", S("备注")}});
    searchAction = addSearchAction(S("检索"));
    helpAction = addAction({.caption = S("帮助")}, [] {});
    closeAction = addAction({.caption = S("关闭")}, [this] { close(); });
    openAction = addAction({.caption = S("打开"), .needsRow = dataSet()}, [this] { openRequest(); });
    deleteAction = addAction({.caption = S("删除"), .needsRow = dataSet()}, [this] { deleteRequest(); });
    exportAction = addExportAction(S("导出"));
    // A double-click does not pass through the button's needsRow condition, so openRequest checks
    // for itself that there is a row.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunAction({}, [this] { openRequest(); }); });
}

// The dealer condition is unconditional, while the others narrow it. Choosing 所有 matches neither
// status test and adds no zt condition; 未审批 adds zt = '0' and 已审批 adds zt = '1'. The dates count
// only while their check box is set.
QueryBuilder Tyhshf::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from yhsh"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    if (Dates.enabled->isChecked()) q.dateRange(QStringLiteral("sqrq"), Dates.fromValue(), Dates.toValue());
    if (ComboBox1->text() == S("未审批")) q.where(QStringLiteral("zt = '0'"));
    if (ComboBox1->text() == S("已审批")) q.where(QStringLiteral("zt = '1'"));
    q.optional(QStringLiteral("htbh like :htbh"), QStringLiteral("htbh"), Contains(Edit4->text().trimmed()));
    return q;
}

void Tyhshf::deleteRequest() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("1"))
        return tell(S("该优惠申请信息已经审批不能删除."));
    if (!ask(S("确认要删除这份优惠申请信息吗？"))) return;
    // Delete removes the row only from the local dataset; ApplyChanges sends the removal to the
    // server. If that fails, CancelUpdates drops the pending change and the row reappears in the
    // list.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        ds->CancelUpdates();
        return tell(S("该份优惠申请信息删除失败，请重试。"));
    }
    tell(S("该份优惠申请信息删除成功。"));
    refresh();
}

void Tyhshf::openRequest() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The contract must be loaded before the form runs, because the form takes the contract's cx
    // value from this dataset for its list of positions.
    OpenWith(*dm->cds_xsht, HtFollowSql("contract_of_request"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("htbh"), ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed()}});
    ds->Edit();
    Tyhshnrf form(this);
    ExecModal(form);
    // A completed approval has already posted the row, so its state is no longer dsEdit and
    // nothing is cancelled. Closing the form while the edit is still pending leaves dsEdit, and
    // Cancel discards the typed values.
    if (ds->State() == dsEdit) ds->Cancel();
    refresh();
}

} // namespace tarvik
