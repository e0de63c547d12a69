/*
 * Supplies the window system that the program's desktop steps go through. The built-in backend
 * reads the process list, works the clipboard and raises the client's own windows; for windows of
 * other programs it finds and does nothing. Windows() returns it unless SetWindowSystem has put
 * another in its place, and CountRunningProcesses asks through Windows() too, so a replacement
 * also decides the counts.
 */
#include "platform/win/windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

namespace tarvik {

namespace {

// This desktop shows no window of another maker's program: every lookup finds nothing, and the
// steps that would address a window have nothing to address.
class DesktopWindows : public WindowSystem {
  public:
    QList<ProcessEntry> Processes() override { return RunningProcesses(); }
    WindowId FindWindow(const QString&, const QString&) override { return 0; }
    WindowId FirstChild(WindowId, const QString&) override { return 0; }
    WindowId NextSibling(WindowId) override { return 0; }
    QRect WindowRect(WindowId) override { return {}; }
    void SetForeground(WindowId) override {}
    void BringForward(QWidget* form) override {
        if (!form) return;
        if (QWidget* w = form->window()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    }
    void Send(WindowId, WindowMessage, WindowId) override {}
    QString WindowText(WindowId, int) override { return QString(); }
    void SetWindowText(WindowId, const QString&) override {}
    bool SelectComboEntry(WindowId, const QString&) override { return false; }
    void Key(int, bool) override {}
    void SetCursorPos(const QPoint&) override {}
    void MoveMouseBy(int, int) override {}
    void MouseButton(enum MouseButton, bool) override {}
    QString ClipboardText() override {
        QClipboard* c = QGuiApplication::clipboard();
        return c ? c->text() : QString();
    }
    void SetClipboardText(const QString& text) override {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
    }
    // Blocks the calling thread. A negative time counts as 0, since msleep takes an unsigned
    // number and would sleep for a very long time.
    void Wait(int milliseconds) override { QThread::msleep(qMax(0, milliseconds)); }
};

// Must outlive its use here: the installer keeps it alive until it installs another or passes
// nullptr.
WindowSystem* installed = nullptr;

} // namespace

WindowSystem& Windows() {
    static DesktopWindows desktop;
    return installed ? *installed : desktop;
}

void SetWindowSystem(WindowSystem* system) {
    installed = system;
}

int CountRunningProcesses(const QString& exeName) {
    const QString wanted = exeName.toUpper();
    int n = 0;
    for (const ProcessEntry& p : Windows().Processes())
        if (p.name.toUpper() == wanted) ++n;
    return n;
}

} // namespace tarvik
