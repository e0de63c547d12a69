/*
 * Lets the dealer record its own equipment counts beside the standard ones and look at the
 * standard library. ShowEquipment loads the dealer's rows, creating them on the server when there
 * are none, and leaves the grid locked. StartEditing unlocks it, and Upload sends the changes and
 * locks it again. The rows live in the shared fwzzb_cds, which is closed with the form, so changes
 * that were not uploaded are lost.
 */
#include "organisation/fwzzb.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

ClientDataSet* equipment() {
    return dm->fwzzb_cds;
}

// A row without an item number (the grid's empty row below the last) is never kept.
bool withoutItemNumber(const ClientDataSet* ds) {
    return ds->Active() && !ds->IsEmpty() && OrgText(ds, "bh").isEmpty();
}

// Cancel undoes the changes of an edited row and removes a row that was just being inserted. In
// browse state there is nothing to undo.
void cancelPendingRow(ClientDataSet* ds) {
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
}

} // namespace

Tfwzzb::Tfwzzb() {
    setObjectName(QStringLiteral("fwzzb"));
    setWindowTitle(QStringLiteral("场地设备"));
    auto* outer = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, outer);
    EditAction =
        AddToolAction(this, bar, {.caption = QStringLiteral("修改"), .rightCode = QStringLiteral("B070201")},
                      [this] { StartEditing(); });
    UploadAction =
        AddToolAction(this, bar, {.caption = QStringLiteral("上传"), .rightCode = QStringLiteral("B070202")},
                      [this] { Upload(); });
    LibraryAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("标准库"), .rightCode = QStringLiteral("B070203")}, [this] {
            Tzbbzk library(this);
            ExecModal(library);
        });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { close(); });
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("fwzzb_grid"));
    Grid->setDataSet(equipment());
    Grid->setColumns(
        {{"bh", "序号"}, {"xm", "项目", 220}, {"bzs", "标准数"}, {"yss", "本站数量"}, {"memo", "备注", 220}});
    Grid->installEventFilter(this);
    outer->addWidget(Grid, 1);
    resize(760, 520);
    // A row added in the grid is the dealer's own, as the seeded ones are: without it the dealer
    // would never read it back.
    equipment()->BeforePost.connect(this, [](ClientDataSet& ds) {
        // Edited rows keep their dealer code; only an insert with a blank one is stamped. The
        // trimmed code is the same value ShowEquipment searches by.
        if (ds.State() == dsInsert && OrgText(&ds, "fwzh").isEmpty())
            ds.FieldByName(QStringLiteral("fwzh")).SetAsString(DealerCode.trimmed());
    });
    ShowEquipment();
}

// Editing and uploading exclude each other: 修改 is enabled while the grid is locked, 上传 while it is
// open.
void Tfwzzb::setGridEditable(bool on) {
    Grid->setEditable(on);
    EditAction->setEnabled(!on);
    UploadAction->setEnabled(on);
}

void Tfwzzb::ShowEquipment() {
    setGridEditable(false);
    ClientDataSet* ds = equipment();
    const Params dealer{{QStringLiteral("fwzh"), DealerCode.trimmed()}};
    // For a new dealer this finds no rows, the seed statement creates them on the server, and the
    // second OpenWith brings them into the grid.
    OpenWith(*ds, OrgSql("equipment_search"), dealer);
    if (ds->IsEmpty()) {
        // Seeded on the server in one statement, so that two workstations opening the form at once
        // cannot seed twice.
        try {
            ExecuteWith(*dm->cds_tmp, OrgSql("equipment_seed"), dealer);
        } catch (const Error&) {
            // A failed seed is logged and told but does not stop the form; the query below then
            // runs all the same and may again find nothing.
            LogCaught();
            Say(QStringLiteral("数据上传出错。"));
        }
        // The seed ran through cds_tmp, so fwzzb_cds knows nothing of the new rows until it is
        // read again.
        OpenWith(*ds, OrgSql("equipment_search"), dealer);
    }
    ds->First();
}

void Tfwzzb::StartEditing() {
    setGridEditable(true);
    Grid->setFocus();
}

void Tfwzzb::Upload() {
    ClientDataSet* ds = equipment();
    // A row still being typed is not yet in the change log. Posting it first makes ChangeCount see
    // it and sends it with the rest.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    // With no changes ApplyChanges is skipped and the form simply locks again. On failure the grid
    // stays open, so the operator can try once more.
    if (ds->ChangeCount() > 0 && !ApplyChanges(*ds)) {
        Say(QStringLiteral("上传数据失败，请重新上传。"));
        return;
    }
    setGridEditable(false);
    Say(QStringLiteral("数据已成功上传。"));
}

// Sees events sent to the grid widget itself, not those of a cell editor inside it. A key pressed
// on a row without a number drops that row and goes no further, while a focus change is still
// passed on after the cleanup.
bool Tfwzzb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid) {
        ClientDataSet* ds = equipment();
        if (event->type() == QEvent::KeyPress && withoutItemNumber(ds)) {
            cancelPendingRow(ds);
            return true;
        }
        if (event->type() == QEvent::FocusOut && withoutItemNumber(ds)) cancelPendingRow(ds);
    }
    return WorkForm::eventFilter(watched, event);
}

void Tfwzzb::closeEvent(QCloseEvent* event) {
    ClientDataSet* ds = equipment();
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        if (!AskYes(QStringLiteral("你已对此记录做了一些修改，要放弃修改吗？"), QStringLiteral("提示"),
                    false)) {
            // Ignoring the event keeps the form open with the unfinished row untouched.
            event->ignore();
            return;
        }
        ds->Cancel();
    }
    // Rows posted but not uploaded go with it.
    ds->Close();
    WorkForm::closeEvent(event);
}

// The library is read afresh whenever the dialog is built. The query takes no parameters, so the
// rows do not depend on the dealer.
Tzbbzk::Tzbbzk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zbbzk"));
    setWindowTitle(QStringLiteral("装备标准库"));
    auto* outer = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("zbbzk_grid"));
    OpenWith(*dm->zbbzk_cds, OrgSql("equipment_library"));
    Grid->setDataSet(dm->zbbzk_cds);
    Grid->setColumns({{"bh", "序号"},
                      {"xm", "名称", 200},
                      {"bz1", "大型站"},
                      {"bz2", "中型站"},
                      {"bz3", "小型站"},
                      {"bz4", "社区站"},
                      {"bz5", "连锁站"},
                      {"memo", "备注", 200}});
    outer->addWidget(Grid, 1);
    resize(820, 480);
}

} // namespace tarvik
