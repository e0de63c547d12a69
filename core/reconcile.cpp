/*
 * Builds and runs the modal dialog that asks what to do with one row whose update was refused. The
 * constructor copies the update type, the message and the field values into widgets, and the
 * dataset isn't read after that. The button group stores each action's enum value as its button
 * id, which is what ties the constructor, SetAction and Action together. ShowReconcileErrorDialog
 * asks for the action only after the form has run, because Action depends on the dialog's result
 * code.
 */
#include "core/reconcile.h"

#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {
// Modify leaves the switch instead of returning, so a value outside the enum also ends in
// "Modified" and every path returns a text.
QString kindName(RowChange::Kind kind) {
    switch (kind) {
    case RowChange::Insert:
        return QStringLiteral("Inserted");
    case RowChange::Delete:
        return QStringLiteral("Deleted");
    case RowChange::Modify:
        break;
    }
    return QStringLiteral("Modified");
}
} // namespace

ReconcileErrorForm::ReconcileErrorForm(ClientDataSet& dataSet, const QString& message, RowChange::Kind kind,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Update Error"));
    auto* layout = new QVBoxLayout(this);
    auto* typeLabel = new QLabel(QStringLiteral("Update Type: ") + kindName(kind), this);
    typeLabel->setObjectName(QStringLiteral("UpdateType"));
    layout->addWidget(typeLabel);
    auto* messageEdit = new QPlainTextEdit(message, this);
    messageEdit->setObjectName(QStringLiteral("ErrorMessage"));
    messageEdit->setReadOnly(true);
    messageEdit->setMaximumHeight(80);
    layout->addWidget(messageEdit);

    auto* values = new QTableWidget(this);
    values->setObjectName(QStringLiteral("UpdateData"));
    values->setColumnCount(3);
    values->setHorizontalHeaderLabels(
        {QStringLiteral("Field Name"), QStringLiteral("Modified Value"), QStringLiteral("Original Value")});
    values->verticalHeader()->hide();
    values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        Field& f = dataSet.Fields(i);
        if (f.Kind() != FieldKind::Data) continue;
        // The row comes from the table and not from i, because skipped fields leave no gap: with a
        // data field, another kind and a data field, i = 2 lands in row 1.
        const int row = values->rowCount();
        values->insertRow(row);
        values->setItem(row, 0, new QTableWidgetItem(f.FieldName()));
        values->setItem(row, 1, new QTableWidgetItem(f.AsString()));
        values->setItem(row, 2, new QTableWidgetItem(Field::valueToString(f.OldValue(), f.DataType())));
    }
    layout->addWidget(values);

    auto* box = new QGroupBox(QStringLiteral("Reconcile Action"), this);
    auto* boxLayout = new QHBoxLayout(box);
    actions_ = new QButtonGroup(this);
    const std::pair<const char*, ReconcileAction> choices[] = {{"Skip", ReconcileAction::Skip},
                                                               {"Cancel", ReconcileAction::Cancel},
                                                               {"Correct", ReconcileAction::Correct},
                                                               {"Refresh", ReconcileAction::Refresh},
                                                               {"Merge", ReconcileAction::Merge}};
    for (const auto& [text, action] : choices) {
        auto* radio = new QRadioButton(QLatin1String(text), box);
        boxLayout->addWidget(radio);
        // The explicit id matters: without it the group would hand out negative ids of its own,
        // and Action could not turn checkedId back into an action.
        actions_->addButton(radio, int(action));
    }
    actions_->button(int(ReconcileAction::Skip))->setChecked(true);
    layout->addWidget(box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The result code is Rejected until OK is pressed, so a form that has not run yet also answers
// Abort, whatever radio button is checked.
ReconcileAction ReconcileErrorForm::Action() const {
    if (result() != QDialog::Accepted) return ReconcileAction::Abort;
    const int id = actions_->checkedId();
    return id < 0 ? ReconcileAction::Skip : ReconcileAction(id);
}

// An action without a radio button, such as Abort, changes nothing: the lookup gives null and the
// present choice stays.
void ReconcileErrorForm::SetAction(ReconcileAction action) {
    if (QAbstractButton* b = actions_->button(int(action))) b->setChecked(true);
}

ReconcileAction ShowReconcileErrorDialog(ClientDataSet& dataSet, const QString& message,
                                         RowChange::Kind kind) {
    ReconcileErrorForm form(dataSet, message, kind);
    ExecModal(form);
    return form.Action();
}

} // namespace tarvik
