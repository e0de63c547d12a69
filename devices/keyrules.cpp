/*
 * Gives line edits their keyboard rules through small event filters. Each filter is a child of its
 * box and so ends with it; returning true swallows a key, returning false lets the box handle it.
 */
#include "devices/keyrules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tarvik {

namespace {

class DigitKeys : public QObject {
  public:
    DigitKeys(QLineEdit* box, bool beep) : QObject(box), beep_(beep) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter)
            return false; // navigation, editing keys and Enter pass
        // A key event can carry several characters, and one that is not a digit refuses the whole
        // key: "7" passes, "a" is swallowed. Only key presses are checked, so text set by code
        // gets through.
        for (const QChar c : text)
            if (!c.isDigit()) {
                if (beep_) QApplication::beep();
                return true;
            }
        return false;
    }

  private:
    bool beep_;
};

// Enter taken by the box itself: the focus moves on, nothing else sees the key.
class EnterMoves : public QObject {
  public:
    EnterMoves(QLineEdit* box, QWidget* next) : QObject(box), next_(next) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        next_->setFocus();
        // Swallowing Enter keeps it from reaching the dialog, where it could press a default
        // button.
        return true;
    }

  private:
    QWidget* next_;
};

} // namespace

void AcceptDigitsOnly(QLineEdit* box, bool beepOnRefusal) {
    box->installEventFilter(new DigitKeys(box, beepOnRefusal));
}

void EnterMovesTo(QLineEdit* box, QWidget* next) {
    box->installEventFilter(new EnterMoves(box, next));
}

} // namespace tarvik
