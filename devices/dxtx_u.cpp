/*
 * Builds a list screen with two grids, briefing plans above and their receivers below, and runs
 * the adding, deleting and searching for both. The plans are opened here from their own statement,
 * while the receivers go through the inherited search and buildQuery(). Adding appends a row to
 * the shared dataset of the data module and hands it to a modal dialog; deleting asks first and
 * then reads the lists again. The add and delete methods do nothing while their dataset is closed.
 */
#include "devices/dxtx_u.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "devices/devicesql.h"
#include "devices/dxfa_u.h"
#include "devices/dxjsr_u.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The grid is the action's parent and the connection's context, so both end with the grid.
// Qt::ActionsContextMenu makes Qt build the pop-up menu from the widget's own actions, so adding
// the action is enough to show it.
QAction* popupAction(DataGrid* grid, const QString& caption, std::function<void()> body) {
    auto* action = new QAction(caption, grid);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(action);
    QObject::connect(action, &QAction::triggered, grid, [body] { RunGuarded(body); });
    return action;
}

} // namespace

Tdxtx_f::Tdxtx_f(QWidget* parent)
    : ListForm({.formName = QStringLiteral("dxtx_f"),
                .caption = QStringLiteral("短信简报"),
                .dataSet = dm->cds_dxtx2,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("lb;dm")},
               parent),
      cds_dxtx(dm->cds_dxtx),
      cds_dxtx2(dm->cds_dxtx2) {
    setOpensMaximised(true);
    Receiver = addFilter(QStringLiteral("接收人"), new QLineEdit);
    Receiver->setObjectName(QStringLiteral("jsr"));
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    AddReceiverAction = addAction({.caption = QStringLiteral("添加接收人")}, [this] { addReceiver(); });
    SearchAction = addAction({.caption = QStringLiteral("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { searchBoth(); });
    AddPlanAction = addAction({.caption = QStringLiteral("添加短信方案")}, [this] { addPlan(); });
    planGrid = new DataGrid(this);
    planGrid->setObjectName(QStringLiteral("plan_grid"));
    planGrid->setDataSet(cds_dxtx);
    planGrid->setColumns({{QStringLiteral("lb"), QStringLiteral("类别"), 200}, {QStringLiteral("jsr"), QStringLiteral("接收时间")}});
    // Inserting at the index of the inherited grid pushes that grid down one place, which puts the
    // plans above the receivers.
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout()))
        layout->insertWidget(layout->indexOf(grid()), planGrid, 1);
    grid()->setColumns({{QStringLiteral("lb"), QStringLiteral("类别"), 200},
                        {QStringLiteral("dm"), QStringLiteral("代码")},
                        {QStringLiteral("jsr"), QStringLiteral("接收人")},
                        {QStringLiteral("memo"), QStringLiteral("备注"), 240}});
    countText = [](int rows) { return QStringLiteral("共检索到【%1】条信息！").arg(rows); };
    deletePlanAction = popupAction(planGrid, QStringLiteral("删除"), [this] { deletePlan(); });
    deleteReceiverAction = popupAction(grid(), QStringLiteral("删除"), [this] { deleteReceiver(); });
}

void Tdxtx_f::firstShown() {
    RunGuarded([this] { searchBoth(); });
}

void Tdxtx_f::searchBoth() {
    OpenWith(*cds_dxtx, DeviceSql("briefing_plans"));
    search();
}

QueryBuilder Tdxtx_f::buildQuery() {
    // The plans are shared; the receivers are the dealer's own.
    QueryBuilder q(DeviceSql("briefing_receivers"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("jsr = :jsr"), QStringLiteral("jsr"), ValueOrNull(Receiver->text()));
    return q;
}

void Tdxtx_f::addPlan() {
    if (!cds_dxtx->Active()) return;
    cds_dxtx->Append();
    // The dialog gets the dataset already standing on the new, unposted row, so the append has to
    // come first.
    Tdxfa_f dialog(cds_dxtx);
    ExecModal(dialog);
}

void Tdxtx_f::addReceiver() {
    if (!cds_dxtx2->Active()) return;
    cds_dxtx2->Append();
    Tdxjsr_f dialog(cds_dxtx2);
    ExecModal(dialog);
}

void Tdxtx_f::deletePlan() {
    if (!cds_dxtx->Active() || cds_dxtx->IsEmpty()) return;
    if (MessageBox(QStringLiteral("删除类别将删除改方案下的所有接收人，你确定要删除选中的类别吗？"), QStringLiteral("警告"),
                   MsgIcon::Warning, {mbYes, mbNo}, mbNo) == mbYes)
        ExecServerSql(DeviceSql("briefing_delete_plan"),
                      {{QStringLiteral("lb"), cds_dxtx->FieldByName(QStringLiteral("lb")).AsString()}});
    // Runs after a No as well. Both lists are read again because the statement removes receivers
    // together with their plan.
    searchBoth();
}

void Tdxtx_f::deleteReceiver() {
    if (!cds_dxtx2->Active() || cds_dxtx2->IsEmpty()) return;
    if (MessageBox(QStringLiteral("你确定要删除选中的接收人吗？"), QStringLiteral("警告"), MsgIcon::Warning, {mbYes, mbNo},
                   mbNo) == mbYes) {
        cds_dxtx2->Delete();
        // Delete() only changes the client's copy; ApplyUpdates() sends the deletion to the
        // server. It must come before search(), which reads the rows anew.
        cds_dxtx2->ApplyUpdates(0);
    }
    search();
}

} // namespace tarvik
