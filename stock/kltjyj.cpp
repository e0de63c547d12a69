/*
 * Edits one row of the shared dataset dm->cds_pub in a dialog. The opener sets EditMode before
 * showing it; showEvent then appends a row for "new" or stays on the current one. The edits are
 * bound to the dataset, so saving copies no values from them: it posts the row, applies it and
 * reloads the list.
 */
#include "stock/kltjyj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "platform/text/utf8.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {


ClientDataSet& bands() {
    return *dm->cds_pub;
}

} // namespace

Tkltjyj_new::Tkltjyj_new(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kltjyj_new"));
    setWindowTitle(S("新建"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto bound = [&](const char* label, const char* field) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(dm->cds_pub, QLatin1String(field));
        form->addRow(S(label), e);
        return e;
    };
    ts_edit = bound("天数上限", "ts");
    ts2_edit = bound("天数下限", "ts2");
    kl_edit = bound("库龄", "kl");
    fa_edit = bound("库龄方案", "fa");
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    new_btn = new QPushButton(S("新建"), this);
    save_btn = new QPushButton(S("保存"), this);
    close_btn = new QPushButton(S("关闭"), this);
    for (QPushButton* b : {new_btn, save_btn, close_btn}) {
        // Keeps Enter in an edit from pressing one of these buttons, which QDialog would otherwise
        // allow.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(new_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { new_btnClick(); }); });
    connect(save_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { save_btnClick(); }); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs at each showing, so a dialog that is shown again sets its buttons and row by the EditMode
// of that moment.
void Tkltjyj_new::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (EditMode == QLatin1String("new"))
        new_btnClick();
    else {
        new_btn->setEnabled(false);
        save_btn->setEnabled(true);
    }
}

void Tkltjyj_new::new_btnClick() {
    bands().Append();
    new_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

void Tkltjyj_new::save_btnClick() {
    ClientDataSet& ds = bands();
    ds.CheckBrowseMode();
    // The row must be in an editing state before jxsh can be written, even if the user changed
    // nothing.
    if (ds.State() == dsBrowse && !ds.IsEmpty()) ds.Edit();
    // No edit shows the dealer number, so it is filled in here for new and opened rows alike.
    ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds.Post();
    const bool ok = ApplyChanges(ds);
    MessageBox(ok ? S("   信息保存成功！    ") : S("   信息保存失败！    "), S("信息"), MsgIcon::Information);
    ReopenQuietly(ds);
    accept();
}

// Both accept and reject of QDialog end here, so the cleanup also follows a save, after the
// reload.
void Tkltjyj_new::done(int result) {
    // Whatever was not saved leaves no trace in the list.
    ClientDataSet& ds = bands();
    if (ds.Active()) {
        // Cancel drops the row still being edited; CancelUpdates then drops changes that were
        // posted but not applied.
        ds.Cancel();
        if (ds.ChangeCount() > 0) ds.CancelUpdates();
    }
    QDialog::done(result);
}

} // namespace tarvik
