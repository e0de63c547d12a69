/*
 * Maintains the dealer's list of check items in one grid that switches between a read-only and an
 * editing state. Opening loads the items and starts browsing; new and edit put the client set into
 * insert or edit state and unlock the grid; save and delete apply the change to the server, reload
 * the rows and return to browsing. Closing asks first while a row is still being edited.
 */
#include "stock/pdixmwf.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "stock/pdisql.h"

#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

ClientDataSet& items() {
    return *dm->cds_pub;
}

} // namespace

Tpdixmwf_F::Tpdixmwf_F(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("pdixmwf_F"));
    setWindowTitle(S("PDI检查项目维护"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { close(); });
    new_btn = AddToolAction(this, bar, S("新建"), [this] { new_btnClick(); });
    edit_btn = AddToolAction(this, bar, S("编辑"), [this] { edit_btnClick(); });
    save_btn = AddToolAction(this, bar, S("保存"), [this] { save_btnClick(); });
    delete_btn = AddToolAction(this, bar, S("删除"), [this] { delete_btnClick(); });
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(&items());
    grid->setColumns({{"jcxmdm", S("代码")},
                      {"jcxmmc", S("检查项目名称")},
                      {"pdirkbz", S("入库检查")},
                      {"pdircbz", S("日常检查")},
                      {"pdibz1", S("一月PDI检查")},
                      {"pdibz3", S("三月PDI检查")},
                      {"pdibz6", S("六月PDI检查")},
                      {"pdibz12", S("十二月PDI检查")},
                      {"pdickbz", S("出库检查")}});
    layout->addWidget(grid, 1);
    new WheelAsArrowKeys(this);
    releaseWhenClosed([] { dm->cds_pub->Close(); });
}

void Tpdixmwf_F::firstShown() {
    FormShow();
}

void Tpdixmwf_F::FormShow() {
    OpenWith(items(), PdiSql("pdi_items"), {{QStringLiteral("jxsh"), DealerCode}});
    browsing();
}

// Must follow each load, since the row count decides whether edit and delete are enabled; an empty
// list leaves only new and close usable.
void Tpdixmwf_F::browsing() {
    grid->setEditable(false);
    const bool any = HasRows(&items());
    new_btn->setEnabled(true);
    edit_btn->setEnabled(any);
    delete_btn->setEnabled(any);
    save_btn->setEnabled(false);
}

void Tpdixmwf_F::editing() {
    grid->setEditable(true);
    delete_btn->setEnabled(false);
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

void Tpdixmwf_F::new_btnClick() {
    items().Append();
    editing();
}

void Tpdixmwf_F::edit_btnClick() {
    if (!HasRows(&items())) return;
    items().Edit();
    editing();
}

void Tpdixmwf_F::save_btnClick() {
    if (MessageBox(S("您确定要保存您所做的修改吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    ClientDataSet& ds = items();
    // The grid has no dealer column, yet the list is selected by dealer, so a new row without the
    // code would not come back after the reload. A field can be written only in edit or insert
    // state, hence the test.
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    if (ApplyChanges(ds)) {
        MessageBox(S("   信息保存成功！    "), S("信息"), MsgIcon::Information);
        ReopenQuietly(ds);
        browsing();
    } else {
        MessageBox(S("   信息保存失败！    "), S("信息"), MsgIcon::Warning);
        // A failed save reloads too, so the grid returns to the server's rows and the rejected
        // entries are gone.
        ReopenQuietly(ds);
        browsing();
    }
}

void Tpdixmwf_F::delete_btnClick() {
    ClientDataSet& ds = items();
    if (!HasRows(&ds)) return;
    if (MessageBox(S("您确定要删除该记录吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // This removes the row from the client set only; ApplyChanges carries the deletion to the
    // server, and the reload below brings the row back if that failed.
    ds.Delete();
    MessageBox(ApplyChanges(ds) ? S("   信息删除成功！    ") : S("   信息删除失败！    "), S("信息"),
               MsgIcon::Information);
    ReopenQuietly(ds);
    browsing();
}

void Tpdixmwf_F::closeEvent(QCloseEvent* event) {
    ClientDataSet& ds = items();
    if (ds.State() == dsEdit || ds.State() == dsInsert) {
        if (MessageBox(S("你已对此记录做了一些修改，要放弃修改吗？"), S("警告"), MsgIcon::Warning, {mbYes, mbNo}) !=
            mbYes) {
            // Ignoring the event keeps the form open with the pending row untouched.
            event->ignore();
            return;
        }
        // The pending row is dropped before the base class goes on with closing, so the set is no
        // longer in edit when it is released.
        ds.Cancel();
    }
    WorkForm::closeEvent(event);
}

} // namespace tarvik
