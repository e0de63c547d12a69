/*
 * Lists the stock-age bands of the shared dataset dm->cds_pub and lets the user add, edit or
 * delete them. Adding and editing go through one Tkltjyj_new that works on the same dataset, so
 * only the mode is handed over and the grid's current row is the one edited. Deleting is done here
 * directly. The dataset is not opened here and must be loaded beforehand.
 */
#include "stock/klts.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kltjyj.h"
#include "platform/text/utf8.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {


ClientDataSet& ageBandRows() {
    return *dm->cds_pub;
}

} // namespace

Tkltsf::Tkltsf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kltsf"));
    setWindowTitle(S("库龄条件设置"));
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(dm->cds_pub);
    grid->setColumns(
        {{"ts2", S("天数下限")}, {"ts", S("天数上限")}, {"kl", S("库龄")}, {"fa", S("库龄方案")}});
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    add_btn = new QPushButton(S("增加"), this);
    edit_btn = new QPushButton(S("编辑"), this);
    delete_btn = new QPushButton(S("删除"), this);
    close_btn = new QPushButton(S("退出"), this);
    for (QPushButton* b : {add_btn, edit_btn, delete_btn, close_btn}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(add_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { add_btnClick(); }); });
    connect(edit_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { edit_btnClick(); }); });
    connect(delete_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { delete_btnClick(); }); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tkltsf::openEditor(const QString& mode) {
    // One editor, shown again while it lives.
    static QPointer<Tkltjyj_new> editor;
    // The editor is a child of this dialog and is destroyed with it; the QPointer then turns null,
    // and the next dialog creates its own editor instead of using a dangling pointer.
    if (!editor) editor = new Tkltjyj_new(this);
    // Must be set before the dialog is shown, because its showEvent reads the mode.
    editor->EditMode = mode;
    ExecModal(*editor);
}

void Tkltsf::add_btnClick() {
    // An open dataset is enough, so the first band can be added to an empty list; editing needs an
    // existing row.
    if (ageBandRows().Active()) openEditor(QStringLiteral("new"));
}

void Tkltsf::edit_btnClick() {
    if (HasRows(&ageBandRows())) openEditor(QStringLiteral("open"));
}

void Tkltsf::delete_btnClick() {
    ClientDataSet& ds = ageBandRows();
    if (!HasRows(&ds)) return;
    if (!AskYes(S("您确定要删除该记录吗？"), S("提示"), false)) return;
    ds.Delete();
    const bool ok = ApplyChanges(ds);
    MessageBox(ok ? S("   信息删除成功！    ") : S("   信息删除失败！    "), S("信息"), MsgIcon::Information);
    // Drops a deletion that could not be applied, so it does not stay pending in the shared
    // dataset and go out with a later apply.
    ds.CancelUpdates();
    ReopenQuietly(ds);
}

} // namespace tarvik
