/*
 * Lets tests find widgets by name or shown text and operate them from code. The finders search the
 * descendants of root, not root itself, and hidden widgets count too. Searches by text or caption
 * share textMatches(), and for clicks and actions the first match decides, even if it is disabled.
 */
#include "platform/testing/ui/widgetfinders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

namespace tarvik::testing {

namespace {

// Drops an ampersand that has a different character after it: "&Save" gives "Save" and "A && B"
// gives "A & B".
QString stripAmpersand(QString s) {
    s.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    return s;
}

// A wanted text with an ampersand must equal the raw text, so a button set to "A && B" is found by
// "A && B" and not by "A & B".
bool textMatches(const QString& shown, const QString& wanted) {
    if (shown == wanted) return true;
    return !wanted.contains(QLatin1Char('&')) && stripAmpersand(shown) == wanted;
}

} // namespace

void typeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else { // QTest knows only ASCII keys: a key event that types the character
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }
}

QString widgetText(const QWidget* w) {
    if (!w) return QString();
    if (auto b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    return w->windowTitle();
}

QWidget* findByName(const QWidget* root, const QString& objectName) {
    if (!root) return nullptr;
    return root->findChild<QWidget*>(objectName);
}

QWidget* findByText(const QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Window titles of plain containers are not "shown text".
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QGroupBox*>(w) &&
            !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w))
            continue;
        if (textMatches(widgetText(w), text)) return w;
    }
    return nullptr;
}

bool clickButton(const QWidget* root, const QString& caption) {
    if (!root) return false;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!textMatches(b->text(), caption)) continue;
        // A later button or an action with the same caption is not tried.
        if (!b->isEnabled()) return false;
        b->click();
        return true;
    }
    // Reached only when no button has the caption, so an action is not triggered on top of its
    // button.
    return triggerAction(root, caption);
}

bool triggerAction(const QWidget* root, const QString& caption) {
    if (!root) return false;
    for (QAction* a : root->findChildren<QAction*>()) {
        if (!textMatches(a->text(), caption)) continue;
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    }
    return false;
}

bool typeText(QWidget* widget, const QString& text) {
    if (auto e = qobject_cast<QLineEdit*>(widget)) {
        // Cleared first, then typed by key events, so a validator or input mask may refuse
        // characters; true does not prove that the field now holds the text.
        e->selectAll();
        e->del();
        typeKeys(e, text);
        return true;
    }
    if (auto p = qobject_cast<QPlainTextEdit*>(widget)) {
        p->selectAll();
        p->insertPlainText(text);
        return true;
    }
    if (auto c = qobject_cast<QComboBox*>(widget)) {
        // An editable box takes free text, which need not be one of its items.
        if (c->isEditable()) return typeText(c->lineEdit(), text);
        // The match is exact and case-sensitive; an unknown item leaves the selection alone.
        int i = c->findText(text);
        if (i < 0) return false;
        c->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated, which Qt keeps for choices made by the user.
        emit c->activated(i);
        return true;
    }
    // Also reached for a null widget and for a QTextEdit.
    return false;
}

} // namespace tarvik::testing
