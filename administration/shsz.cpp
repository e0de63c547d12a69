/*
 * Lists the approval steps held in the shared dataset cds_shsz and turns the approval flow on or
 * off. To add a step the form appends an empty row, to open one it leaves the cursor on it; the
 * editor then works on the same dataset and saves by itself. When the editor closes, whatever it
 * left unsaved is dropped and the list is read again. The switch is stored apart from the steps,
 * by statements of its own.
 */
#include "administration/shsz.h"

#include "administration/adminsql.h"
#include "administration/shsz_new.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>

namespace tarvik {

namespace {

// Built on each call, so the dealer and branch in force at that moment are used.
Params dealerAndBranch() {
    return {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}};
}

} // namespace

Tshszf::Tshszf()
    : ListForm({.formName = QStringLiteral("shszf"),
                .caption = QStringLiteral("审核流程设置"),
                .dataSet = dm->cds_shsz,
                .keyFields = QStringLiteral("bh")}) {
    // The form only borrows the dataset. The data module may be gone by the time of release, so it
    // is tested first.
    releaseWhenClosed([] {
        if (dm) dm->cds_shsz->Close();
    });
    FlowBox = addFilter(QString(), new QCheckBox(QStringLiteral("启动审核流程")));
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be edited in place; changes to a step go through the editor form.
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"nr", "审核内容"}, {"shjb", "审核级别"}, {"shzw", "审核角色"}, {"memo", "备注"}});
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { SpeedButton5Click(); });
    AddAction = addAction({.caption = QStringLiteral("增加")}, [this] { SpeedButton7Click(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { bsSkinSpeedButton1Click(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { bsSkinSpeedButton2Click(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // Runs the action and not its handler, so a double-click takes the same path as the 打开 button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    search();
    // Showing the stored state writes nothing: only a click of the operator runs a statement.
    RunGuarded([this] { FlowBox->setChecked(QueryHasRows(AdminSql("approval_switch"), dealerAndBranch())); });
    // Qt sends clicked only for the operator's own click and not for setChecked, which is why this
    // signal is used and not toggled.
    connect(FlowBox, &QCheckBox::clicked, this,
            [this](bool checked) { RunAction({}, [this, checked] { FlowBoxClick(checked); }); });
}

Tshszf::~Tshszf() = default;

QueryBuilder Tshszf::buildQuery() {
    return QueryBuilder(AdminSql("approval_steps"));
}

bool Tshszf::isOpen() const {
    return dataSet()->Active();
}

void Tshszf::FlowBoxClick(bool checked) {
    const QString sql = checked ? AdminSql("approval_switch_on") : AdminSql("approval_switch_off");
    // Switching on twice must not store a second row.
    if (checked && QueryHasRows(AdminSql("approval_switch"), dealerAndBranch())) return;
    // The procedure writes the session's dealer's row: the branch alone is given.
    ExecuteWith(*dm->cds_tmp, sql, {{QStringLiteral("fgsh"), BranchCode}});
}

// Does nothing while the dataset is closed, for instance when the first search has not opened it.
void Tshszf::SpeedButton5Click() {
    if (isOpen()) search();
}

// Expects the dataset already on the row to edit, appended or chosen. The mode has to be set
// before the editor is shown, because its showEvent reads it.
void Tshszf::editStep(const QString& mode) {
    Tshsz_new_f editor(this);
    editor.OpenMode = mode;
    ExecModal(editor);
    // Cancel drops a row still being edited; CancelUpdates then drops one that was posted but not
    // stored, as a failed save leaves it. In this order nothing unsaved remains when the list is
    // read again.
    if (dataSet()->State() != dsBrowse) dataSet()->Cancel();
    if (dataSet()->ChangeCount() > 0) dataSet()->CancelUpdates();
    SpeedButton5Click();
}

void Tshszf::SpeedButton7Click() {
    if (!isOpen()) return;
    dataSet()->Append();
    editStep(QStringLiteral("new"));
}

// The row stays in browse state; the editor puts it into edit only when the operator presses 编辑 or
// chooses a value.
void Tshszf::bsSkinSpeedButton2Click() {
    if (!isOpen() || dataSet()->IsEmpty()) return;
    editStep(QStringLiteral("open"));
}

void Tshszf::bsSkinSpeedButton1Click() {
    ClientDataSet* ds = dataSet();
    if (!isOpen() || ds->IsEmpty()) return;
    if (MessageBox(QStringLiteral("确认要删除该步审核吗？？"), QStringLiteral("提示"), MsgIcon::Question,
                   {mbYes, mbNo}, mbYes) != mbYes)
        return;
    // Delete removes the row only locally until ApplyUpdates sends it. If the server refuses,
    // CancelUpdates brings the row back into the list.
    ds->Delete();
    if (ds->ApplyUpdates(0) > 0) {
        ds->CancelUpdates();
        ShowInfo(QStringLiteral("该步审核删除失败。"));
        return;
    }
    ShowInfo(QStringLiteral("该步审核删除成功。"));
    search();
}

} // namespace tarvik
