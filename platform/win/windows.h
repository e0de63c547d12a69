#pragma once

// Driving the windows of another program on the desktop: processes, top-level windows by class and
// caption, the walk through child windows, focus and activation messages, text, paste, clicks,
// combo-box choices, synthetic keys and mouse, the clipboard and the waits between steps. The
// desktop of this client has no such windows: the backend of the run lists the processes of
// /proc, finds no window, and leaves everything else without effect. Tests install a window tree
// of their own (fakewindows.h).

#include "platform/win/processes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace tarvik {

using WindowId = quint64; // 0: no window

// The messages the copying sends to a control.
enum class WindowMessage {
    KillFocus,      // parameter: the control itself
    SetFocus,       // parameter: the control itself
    Activate,       // parameter: the control itself
    SelectAll,      // selects the whole text of an edit
    Paste,          // pastes the clipboard over the selection
    LeftButtonDown, // a click on the control, in two messages
    LeftButtonUp,
    ClearReadOnly, // an edit that was read-only takes input again
};

enum class MouseButton { Left, Right };

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    virtual QList<ProcessEntry> Processes() = 0;
    // The first top-level window of that class whose caption is caption (any caption when empty).
    virtual WindowId FindWindow(const QString& windowClass, const QString& caption) = 0;
    // The first child of parent whose class is windowClass (any class when empty); 0 when none.
    virtual WindowId FirstChild(WindowId parent, const QString& windowClass) = 0;
    // The next window of the same parent, whatever its class; 0 after the last.
    virtual WindowId NextSibling(WindowId window) = 0;
    virtual QRect WindowRect(WindowId window) = 0;
    virtual void SetForeground(WindowId window) = 0;
    // One of the client's own windows comes to the foreground again.
    virtual void BringForward(QWidget* form) = 0;
    virtual void Send(WindowId window, WindowMessage message, WindowId parameter = 0) = 0;
    // The control's text, at most maxChars characters of it.
    virtual QString WindowText(WindowId window, int maxChars) = 0;
    virtual void SetWindowText(WindowId window, const QString& text) = 0;
    // Selects the first entry of a combo box that begins with prefix; false when none does.
    virtual bool SelectComboEntry(WindowId combo, const QString& prefix) = 0;
    // Keyboard input to whatever has the keyboard focus: Qt key codes (Qt::Key_Return, Qt::Key_V,
    // Qt::Key_Control).
    virtual void Key(int key, bool down) = 0;
    virtual void SetCursorPos(const QPoint& screen) = 0;
    virtual void MoveMouseBy(int dx, int dy) = 0;
    virtual void MouseButton(MouseButton button, bool down) = 0;
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // Waits without processing the events of the client: the other program keeps up meanwhile.
    virtual void Wait(int milliseconds) = 0;
};

// The window system of the run (or the one a test installed).
WindowSystem& Windows();
void SetWindowSystem(WindowSystem* system); // not owned; nullptr puts back the one of the run

// The number of running processes whose program file name equals exeName, without regard to case
// (the name without folder, as the process list gives it).
int CountRunningProcesses(const QString& exeName);

} // namespace tarvik
