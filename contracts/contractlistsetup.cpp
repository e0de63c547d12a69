/*
 * Gives contract lists an upper-case entry and a second, initially hidden panel of conditions laid
 * out in a grid.
 */
#include "contracts/contractlistsetup.h"

#include "platform/ui/listform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

// setText() does not emit textEdited, so the handler does not call itself.
void KeepUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text == text.toUpper()) return;
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}

MoreConditionsPanel::MoreConditionsPanel(ListForm* form) : panel_(new QWidget(form)) {
    panel_->setObjectName(QStringLiteral("Panel2"));
    layout_ = new QGridLayout(panel_);
    layout_->setContentsMargins(4, 0, 4, 2);
    panel_->setVisible(false);
    // The form's layout must be a QVBoxLayout, as the cast is unchecked.
    auto* lay = static_cast<QVBoxLayout*>(form->layout());
    lay->insertWidget(lay->indexOf(form->queryPanel()) + 1, panel_);
}

void MoreConditionsPanel::place(const QString& label, QWidget* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    // The sixth control (placed_ 5) gets row 1, its label column 2 and itself column 3.
    const int row = placed_ / 4, column = (placed_ % 4) * 2;
    if (!label.isEmpty()) layout_->addWidget(new QLabel(label, panel_), row, column, Qt::AlignRight);
    control->setParent(panel_);
    layout_->addWidget(control, row, column + 1);
    ++placed_;
}

} // namespace tarvik
