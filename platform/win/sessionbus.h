#pragma once

// The D-Bus session bus of the start. Qt asks for the session bus with the first widget (the
// accessibility bridge of the X11 platform); where the session has none, D-Bus looks for
// dbus-launch along the whole search path first, and the start waits for that search.

class QProcessEnvironment;

namespace tarvik {

// Whether a program of this environment could reach a session bus: an address given, the session's
// bus socket in the runtime folder, or dbus-launch to start one.
bool SessionBusReachable(const QProcessEnvironment& environment);

// Before QApplication: where no session bus can be reached, gives D-Bus an address that fails at
// once, so that the start does not wait for the search for dbus-launch that would find nothing.
// Where one can be reached, nothing changes.
void SkipSessionBusSearchWhenThereIsNone();

} // namespace tarvik
