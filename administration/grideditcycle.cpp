/*
 * Runs in-place editing for grids that share one dataset, switching between browsing and editing.
 * Adding or editing opens the grids, and they stay open until a save succeeds. Saving sends the
 * collected changes in one apply, while a deletion is applied at once. Both end in a refresh that
 * reloads the rows only when no change is pending. A dataset must be set before the actions do
 * anything.
 */
#include "administration/grideditcycle.h"

#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"

#include <QToolBar>

namespace tarvik {

GridEditCycle::GridEditCycle(QWidget* owner, QToolBar* toolBar, const GridEditRights& rights,
                             std::function<void()> close)
    : owner_(owner) {
    const auto make = [&](const QString& caption, const QString& right, std::function<void()> body) {
        auto* a = new FormAction({.caption = caption, .rightCode = right}, std::move(body), owner);
        a->addTo(toolBar);
        return a;
    };
    DeleteAction = make(QStringLiteral("删除"), rights.remove, [this] { remove(); });
    AddAction = make(QStringLiteral("增加"), rights.add, [this] { add(); });
    EditAction = make(QStringLiteral("修改"), rights.edit, [this] { edit(); });
    // Without a close callback there is no such button and CloseAction stays null, so callers must
    // test it before use.
    if (close) CloseAction = make(QStringLiteral("退出"), QString(), std::move(close));
    SaveAction = make(QStringLiteral("保存"), rights.save, [this] { save(); });
    SaveAction->setEnabled(false);
}

void GridEditCycle::addGrid(DataGrid* grid) {
    grids_ << grid;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Adding stays enabled in both states, so several rows can be entered before one save. Deleting is
// offered only while browsing.
void GridEditCycle::setEditing(bool on) {
    editing_ = on;
    for (DataGrid* g : grids_)
        if (g)
            g->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    DeleteAction->setEnabled(!on);
    EditAction->setEnabled(!on);
    AddAction->setEnabled(true);
    SaveAction->setEnabled(on);
}

void GridEditCycle::add() {
    if (!ds_ || !ds_->Active()) return;
    // Runs before the row is inserted, so whatever it prepares is in place when the grids open for
    // editing.
    if (beforeAdd) beforeAdd();
    ds_->Insert();
    setEditing(true);
}

void GridEditCycle::edit() {
    if (!ds_ || !ds_->Active() || ds_->IsEmpty()) return;
    ds_->Edit();
    setEditing(true);
}

void GridEditCycle::refresh() {
    try {
        // Reopening would lose the change log, so rows with pending changes, such as those left
        // after a rejected save, are not reloaded.
        if (ds_ && ds_->ChangeCount() == 0) {
            ds_->Close();
            ds_->Open();
        }
    } catch (const Error&) {
        LogCaught();
        // A refresh that fails leaves the rows as they are.
    }
}

void GridEditCycle::save() {
    if (!ds_ || !ds_->Active()) return;
    if (MessageBox(QStringLiteral("您确定要保存您所做的修改吗？"), QStringLiteral("提示"), MsgIcon::Question,
                   {mbYes, mbNo}, mbYes) == mbYes) {
        // The row still being edited is posted first, so that it joins the change log and the loop
        // below can move through the rows.
        if (ds_->State() == dsEdit || ds_->State() == dsInsert) ds_->Post();
        if (!dealerField_.isEmpty()) {
            for (ds_->First(); !ds_->Eof(); ds_->Next()) {
                // Rows that already carry the dealer number are passed over, which keeps unchanged
                // rows out of the change log.
                if (ds_->FieldByName(dealerField_).AsString() == DealerCode) continue;
                ds_->Edit();
                ds_->FieldByName(dealerField_).SetAsString(DealerCode);
                ds_->Post();
            }
        }
        // The result is the number of rejected rows. Above zero the grids stay in edit mode, so
        // the user can correct the rows and save again.
        if (ds_->ApplyUpdates(0) > 0) {
            MessageBox(QStringLiteral("   信息保存失败！    "), QStringLiteral("信息"), MsgIcon::Warning);
        } else {
            MessageBox(QStringLiteral("   信息保存成功！    "), QStringLiteral("信息"), MsgIcon::Information);
            setEditing(false);
        }
    }
    refresh();
}

void GridEditCycle::remove() {
    if (!ds_ || !ds_->Active() || ds_->IsEmpty()) return;
    if (MessageBox(QStringLiteral("您确定要删除该记录吗？"), QStringLiteral("提示"), MsgIcon::Question,
                   {mbYes, mbNo}, mbYes) == mbYes) {
        ds_->Delete();
        int rejected = 0;
        try {
            rejected = ds_->ApplyUpdates(0);
        } catch (...) {
            // A deletion the server refuses brings the row back, as it is kept, after its words.
            ds_->CancelUpdates();
            ReportError(std::current_exception());
            // Counts the exception as a rejection, so the code below shows the failure message and
            // not the success one. The second CancelUpdates then finds nothing left to undo.
            rejected = 1;
        }
        if (rejected > 0) {
            MessageBox(QStringLiteral("   信息删除失败！    "), QStringLiteral("信息"), MsgIcon::Warning);
            ds_->CancelUpdates();
        } else {
            MessageBox(QStringLiteral("   信息删除成功！    "), QStringLiteral("信息"), MsgIcon::Information);
        }
    }
    refresh();
}

} // namespace tarvik
