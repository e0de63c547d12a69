/*
 * Adds a receiver to a briefing plan. The plan comes from the list of stored names and the
 * receiver from the staff finder, so neither is typed freely. pickReceiver() puts the name in the
 * box and the code in staffCode; save() needs both and writes them with the plan name into the
 * caller's dataset row. done() drops the row if it was not saved.
 */
#include "devices/dxjsr_u.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "devices/devicesql.h"
#include "devices/formwords.h"
#include "devices/zyxz_u.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

Tdxjsr_f::Tdxjsr_f(ClientDataSet* receivers, QWidget* parent) : QDialog(parent), ds_(receivers) {
    setObjectName(QStringLiteral("dxjsr_f"));
    setWindowTitle(QStringLiteral("接收人"));
    auto* form = new QFormLayout(this);
    auto* plans = new DBComboBox(this);
    plans->setListOnly(true);
    // The names are read by a query of their own when the list is filled, not when the dialog is
    // built, so a plan stored in between can appear.
    plans->setDropDownFill([] {
        QStringList names;
        PrivateQuery q;
        q.open(DeviceSql("briefing_plan_names"));
        for (q->First(); !q->Eof(); q->Next())
            names << q->Fields(0).AsString().trimmed();
        return names;
    });
    lb = plans;
    lb->setObjectName(QStringLiteral("lb"));
    form->addRow(QStringLiteral("方案名称"), lb);
    jsr = new QLineEdit(this);
    jsr->setObjectName(QStringLiteral("jsr"));
    jsr->setToolTip(QStringLiteral("双击选择接收人"));
    jsr->setReadOnly(true); // the receiver is a staff member chosen in the finder
    // A QLineEdit has no double-click signal, so the dialog watches the box's events itself.
    jsr->installEventFilter(this);
    form->addRow(QStringLiteral("接收人"), jsr);
    memo = new QLineEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    form->addRow(QStringLiteral("备注"), memo);
    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setAutoDefault(false);
    form->addRow(saveButton);
    connect(saveButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { save(); }); });
}

// The event is passed on after the finder closes, so the box still handles the double-click in its
// usual way.
bool Tdxjsr_f::eventFilter(QObject* watched, QEvent* event) {
    if (watched == jsr && event->type() == QEvent::MouseButtonDblClick) RunGuarded([this] { pickReceiver(); });
    return QDialog::eventFilter(watched, event);
}

void Tdxjsr_f::pickReceiver() {
    Tzyxz_f finder;
    const QString name = finder.PickStaff(QString(), true);
    // Leaving the finder without a choice keeps the receiver picked before, name and code alike.
    if (name.isEmpty()) return;
    jsr->setText(name);
    // Read here because the finder and its dataset end with this method. Name and code have to
    // change together, or the row would pair one person's name with another's code.
    staffCode = finder.zy_cds->FieldByName(QStringLiteral("zydm")).AsString().trimmed();
}

void Tdxjsr_f::save() {
    if (lb->currentText().trimmed().isEmpty()) {
        Tell(QStringLiteral("方案名称不能为空。"));
        return;
    }
    // The code is required as well as the name: it becomes the row's dm, the column that tells
    // receivers from plans.
    if (jsr->text().trimmed().isEmpty() || staffCode.isEmpty()) {
        Tell(QStringLiteral("接收人不能为空。"));
        return;
    }
    if (ds_->State() == dsBrowse) ds_->Edit();
    ds_->FieldByName(QStringLiteral("lb")).SetAsString(lb->currentText().trimmed());
    ds_->FieldByName(QStringLiteral("dm")).SetAsString(staffCode);
    ds_->FieldByName(QStringLiteral("jsr")).SetAsString(jsr->text().trimmed());
    ds_->FieldByName(QStringLiteral("memo")).SetAsString(memo->text().trimmed());
    // briefing_receivers selects by jxsh, so the dealer's code is what brings the row back into
    // this dealer's list.
    ds_->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    if (SaveRowAndTell(ds_)) accept();
}

// Runs after a successful save as well as on cancel, since accept() and reject() both end here.
void Tdxjsr_f::done(int result) {
    DropUnsaved(ds_);
    QDialog::done(result);
}

} // namespace tarvik
