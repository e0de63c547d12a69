/*
 * Takes the name, send time and remark of a briefing plan and writes them into the current row of
 * the dataset handed in by the caller. save() checks the boxes first and touches the row only when
 * they pass; a saved row closes the dialog, a refused one leaves it open. Every way out runs
 * through done(), which drops an unsaved row.
 */
#include "devices/dxfa_u.h"

#include "devices/formwords.h"
#include "devices/keyrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/errorboundary.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

Tdxfa_f::Tdxfa_f(ClientDataSet* plans, QWidget* parent) : QDialog(parent), ds_(plans) {
    setObjectName(QStringLiteral("dxfa_f"));
    setWindowTitle(QStringLiteral("短信方案"));
    auto* form = new QFormLayout(this);
    lb = new QComboBox(this);
    lb->setObjectName(QStringLiteral("lb"));
    lb->setEditable(true);
    lb->addItems({QStringLiteral("当日销售"), QStringLiteral("车辆保险"), QStringLiteral("二手车销售")});
    // Adding items to an empty box selects the first one; -1 clears that, so a name has to be
    // chosen or typed before save() accepts it.
    lb->setCurrentIndex(-1);
    form->addRow(QStringLiteral("方案名称"), lb);
    auto* time = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setMaxLength(2);
        AcceptDigitsOnly(e);
    }
    EnterMovesTo(Edit1, Edit2);
    time->addWidget(Edit1);
    time->addWidget(new QLabel(QStringLiteral(":"), this));
    time->addWidget(Edit2);
    form->addRow(QStringLiteral("发送时间"), time);
    memo = new QLineEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    form->addRow(QStringLiteral("备注"), memo);
    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setAutoDefault(false);
    form->addRow(saveButton);
    connect(saveButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { save(); }); });
}

// The checks run from empty to range to width, and the first that fails ends the save. Hours "9"
// with minutes "75" therefore reports the range, not the missing digit.
void Tdxfa_f::save() {
    const QString name = lb->currentText().trimmed();
    const QString hours = Edit1->text().trimmed(), minutes = Edit2->text().trimmed();
    if (name.isEmpty()) {
        Tell(QStringLiteral("方案名称不能为空。"));
        return;
    }
    if (hours.isEmpty() || minutes.isEmpty()) {
        Tell(QStringLiteral("发送时间不能为空。"));
        return;
    }
    // A time of day: hours 00 to 23, minutes 00 to 59.
    if (hours.toInt() > 23 || minutes.toInt() > 59) {
        Tell(QStringLiteral("发送时间格式错误。"));
        return;
    }
    // Together with the maximum length of 2 this demands exactly two digits in each box, so the
    // stored time has one width: "09" and "30" become "09:30", while "9" and "30" are refused.
    if (hours.size() < 2 || minutes.size() < 2) {
        Tell(QStringLiteral("发送时间格式错误，正确的格式应为“**：**”。"));
        return;
    }
    // An appended row is already open for writing and stays as it is; only a row in browse state
    // has to be put into edit.
    if (ds_->State() == dsBrowse) ds_->Edit();
    ds_->FieldByName(QStringLiteral("lb")).SetAsString(name);
    ds_->FieldByName(QStringLiteral("jsr")).SetAsString(hours + QLatin1Char(':') + minutes);
    ds_->FieldByName(QStringLiteral("memo")).SetAsString(memo->text().trimmed());
    // This dm marks the row as a plan: briefing_plans and briefing_plan_names select by it. The
    // jxsh below gets the same constant instead of a dealer's code.
    ds_->FieldByName(QStringLiteral("dm")).SetAsString(QStringLiteral("AAAAAA"));
    ds_->FieldByName(QStringLiteral("jxsh")).SetAsString(QStringLiteral("AAAAAA"));
    if (SaveRowAndTell(ds_)) accept();
}

// QDialog sends both accept() and reject() through done(), so the cleanup also covers Esc and the
// window's close button.
void Tdxfa_f::done(int result) {
    DropUnsaved(ds_);
    QDialog::done(result);
}

} // namespace tarvik
