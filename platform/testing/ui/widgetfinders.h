#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

namespace tarvik::testing {

// The text a widget shows: a button's or label's text, a line edit's text, a group box's title,
// a window's title.
QString widgetText(const QWidget* widget);

// First descendant (depth-first, in creation order) with the objectName; nullptr when none.
QWidget* findByName(const QWidget* root, const QString& objectName);
// First descendant whose shown text equals text; ampersand markers ("确定（&O）") are ignored when
// the text given has none.
QWidget* findByText(const QWidget* root, const QString& text);
// Every descendant of the class (or of a subclass), in creation order.
template <class T> QList<T*> findAll(const QWidget* root) {
    return root->findChildren<T*>();
}
template <class T> T* findFirst(const QWidget* root) {
    auto all = findAll<T>(root);
    return all.isEmpty() ? nullptr : all.first();
}
template <class T> T* findByName(const QWidget* root, const QString& objectName) {
    return qobject_cast<T*>(findByName(root, objectName));
}

// Clicks the button (push, tool or check button; also a QAction's tool button) whose caption is
// text. Returns false (and clicks nothing) when none is found or it is disabled.
bool clickButton(const QWidget* root, const QString& caption);
// Triggers the QAction whose text is caption (tool bar buttons that are actions).
bool triggerAction(const QWidget* root, const QString& caption);

// Types text into the widget key by key (any characters, not only ASCII).
void typeKeys(QWidget* widget, const QString& text);
// Puts text into a line edit / plain text edit / combo box (as typed: the edited signals fire).
bool typeText(QWidget* widget, const QString& text);

} // namespace tarvik::testing
