/*
 * Answers the WindowSystem calls from plain members that a test fills beforehand and reads
 * afterwards. The windows form a tree of ids, which add builds and the find, child and sibling
 * calls walk. Calls that act on a window or on the input devices write their log line first and
 * then change the state they affect, so a step aimed at an unknown window is still recorded. Send
 * and Key share focus and clipboard: a paste by message and one by Ctrl+V leave the same text.
 */
#pragma once

// A window tree that tests build: while a FakeWindows lives, the client drives it instead of the
// desktop. It records what was sent (in `log`, one line per step), keeps the texts that pastes and
// set-text messages leave in the controls, and counts the waits instead of sleeping.

#include "platform/win/windows.h"

#include <QMap>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace tarvik {

class FakeWindows : public WindowSystem {
  public:
    struct Node {
        WindowId parent = 0;
        // FindWindow compares the caption, while WindowText reads and SetWindowText changes the
        // text; neither follows the other.
        QString windowClass, caption, text;
        QRect rect;
        bool readOnly = false;
        QStringList comboEntries; // a combo box's list; text is the chosen entry
        QVector<WindowId> children;
    };

    // Installs itself for the whole program. The destructor sets nullptr and does not bring back a
    // system installed earlier, so the lives of two such objects should not overlap.
    FakeWindows() { SetWindowSystem(this); }
    ~FakeWindows() override { SetWindowSystem(nullptr); }
    FakeWindows(const FakeWindows&) = delete;
    FakeWindows& operator=(const FakeWindows&) = delete;

    QList<ProcessEntry> processes;
    QMap<WindowId, Node> nodes;
    QStringList log;
    QString clipboard;
    WindowId focus = 0, foreground = 0;
    int waited = 0; // milliseconds

    // Adds a window (a top-level one when parent is 0) and answers its id.
    WindowId add(WindowId parent, const QString& windowClass, const QString& caption = QString()) {
        // Ids run 1, 2, 3 and so on, which leaves 0 free for "no window". This relies on nodes not
        // being removed, as the count would then give an id already in use.
        const WindowId id = WindowId(nodes.size() + 1);
        Node n;
        n.parent = parent;
        n.windowClass = windowClass;
        n.caption = caption;
        nodes.insert(id, n);
        // The parent must have been added before: operator[] would create an empty node for an
        // unknown id.
        if (parent) nodes[parent].children << id;
        return id;
    }
    void addProcess(const QString& name) {
        // Process ids count from 100: the first is 100, the second 101.
        processes << ProcessEntry{qint64(processes.size() + 100), name, name};
    }
    QString text(WindowId w) const { return nodes.value(w).text; }

    QList<ProcessEntry> Processes() override { return processes; }
    WindowId FindWindow(const QString& windowClass, const QString& caption) override {
        // Only top-level windows are looked at, in ascending order of id, so among several matches
        // the one added first wins. An empty class or caption matches every window.
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
            if (!it->parent && (windowClass.isEmpty() || it->windowClass == windowClass) &&
                (caption.isEmpty() || it->caption == caption))
                return it.key();
        return 0;
    }
    WindowId FirstChild(WindowId parent, const QString& windowClass) override {
        // Tested first because operator[] on the map would insert the unknown id.
        if (!nodes.contains(parent)) return 0;
        for (WindowId c : nodes[parent].children)
            if (windowClass.isEmpty() || nodes[c].windowClass == windowClass) return c;
        return 0;
    }
    WindowId NextSibling(WindowId window) override {
        // Top-level windows have no siblings here; the walk ends with 0 for them as it does after
        // a last child.
        if (!nodes.contains(window) || !nodes[window].parent) return 0;
        const QVector<WindowId>& sibs = nodes[nodes[window].parent].children;
        const qsizetype at = sibs.indexOf(window);
        return at + 1 < sibs.size() ? sibs[at + 1] : 0;
    }
    void BringForward(QWidget* form) override {
        log << QStringLiteral("forward ") + (form ? form->objectName() : QString());
    }
    QRect WindowRect(WindowId window) override { return nodes.value(window).rect; }
    void SetForeground(WindowId window) override {
        foreground = window;
        log << QStringLiteral("foreground %1").arg(window);
    }
    void Send(WindowId window, WindowMessage message, WindowId parameter) override {
        // Indexed by the numeric value of WindowMessage, so the names must stay in the order of
        // its enumerators.
        static const char* const names[] = {"killfocus", "setfocus",    "activate",  "selectall",
                                            "paste",     "lbuttondown", "lbuttonup", "clearreadonly"};
        log << QStringLiteral("%1 %2 %3").arg(QLatin1String(names[int(message)])).arg(window).arg(parameter);
        if (!nodes.contains(window)) return;
        Node& n = nodes[window];
        // A kill-focus message is only logged; focus keeps its window until another one is set.
        if (message == WindowMessage::SetFocus) focus = window;
        if (message == WindowMessage::ClearReadOnly) n.readOnly = false;
        // The clipboard replaces the whole text instead of being inserted. A read-only control
        // keeps its text until ClearReadOnly has been sent.
        if (message == WindowMessage::Paste && !n.readOnly) n.text = clipboard;
    }
    QString WindowText(WindowId window, int maxChars) override {
        return nodes.value(window).text.left(maxChars);
    }
    // Sets the text of a read-only control too, unlike a paste.
    void SetWindowText(WindowId window, const QString& text) override {
        log << QStringLiteral("settext %1 %2").arg(window).arg(text);
        if (nodes.contains(window)) nodes[window].text = text;
    }
    // Takes the first entry in list order that begins with the prefix, case-sensitively: with the
    // entries "10 A" and "1 B", the prefix "1" chooses "10 A". Without a match the text stays as
    // it was.
    bool SelectComboEntry(WindowId combo, const QString& prefix) override {
        log << QStringLiteral("combo %1 %2").arg(combo).arg(prefix);
        if (!nodes.contains(combo)) return false;
        for (const QString& e : nodes[combo].comboEntries)
            if (e.startsWith(prefix)) {
                nodes[combo].text = e;
                return true;
            }
        return false;
    }
    // Keys are Qt key codes, logged in hexadecimal: pressing Qt::Key_V gives "key 56 down".
    void Key(int key, bool down) override {
        log << QStringLiteral("key %1 %2")
                   .arg(key, 0, 16)
                   .arg(down ? QStringLiteral("down") : QStringLiteral("up"));
        if (key == Qt::Key_Control) control_ = down;
        // Ctrl+V pastes into the control that has the focus.
        if (key == Qt::Key_V && down && control_ && nodes.contains(focus) && !nodes[focus].readOnly)
            nodes[focus].text = clipboard;
    }
    void SetCursorPos(const QPoint& screen) override {
        log << QStringLiteral("cursor %1,%2").arg(screen.x()).arg(screen.y());
    }
    void MoveMouseBy(int dx, int dy) override { log << QStringLiteral("move %1,%2").arg(dx).arg(dy); }
    void MouseButton(enum MouseButton button, bool down) override {
        log << QStringLiteral("%1 %2").arg(button == MouseButton::Left ? QStringLiteral("left")
                                                                       : QStringLiteral("right"),
                                           down ? QStringLiteral("down") : QStringLiteral("up"));
    }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void Wait(int milliseconds) override { waited += milliseconds; }

  private:
    // Whether Ctrl is down after the latest Key call for it; a V pressed after its release does
    // not paste.
    bool control_ = false;
};

} // namespace tarvik
