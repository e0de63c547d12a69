#pragma once

// Small construction helpers of the core's dialogs and entry forms: a named button in a button row,
// a named read-only display edit, an edit wide enough for its text, a widget beside a field's control.

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

// A button named `name` added to `row`, calling `slot` of `owner` when clicked. Buttons of these
// dialogs never take the Enter key as default buttons.
template <class Owner, class Slot>
QPushButton* AddRowButton(QBoxLayout* row, Owner* owner, const char* name, const char* caption, Slot slot) {
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, slot);
    row->addWidget(b);
    return b;
}

// A read-only edit named `name` that shows a value.
inline QLineEdit* DisplayEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// An edit never narrower than the text it is meant to show whole (a chassis number, an identity
// card number), with room for its frame.
inline void WideEnoughFor(QLineEdit* edit, const QString& sample) {
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(sample) + 16);
}

// Puts the widget into the grid cell of an entry form's field control, right of the control (which
// keeps the width the cell gives); the grid may be nested in the control's parent layout.
void PutBesideControl(QWidget* control, QWidget* extra);

class ClientDataSet;

// The "..." button beside a date field's control: while the dataset is open it picks a day and,
// on OK, stores its eight digits in the field (the record put into edit mode); a cancelled pick
// changes nothing. Named field + "_btn"; bound to the field (a FieldLink of its own) as its control is.
QPushButton* AddDateButton(QWidget* control, ClientDataSet* dataSet, const QString& field);

} // namespace tarvik
