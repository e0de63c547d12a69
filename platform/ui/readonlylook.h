#pragma once

// Read-only edits look read-only: a line edit, text edit or spin box that takes no typing is drawn
// on the window's face colour instead of the white of an edit the operator can type into, whichever
// form made it so and whenever (an edit that becomes editable again gets its white back). An edit
// whose form gave it a colour of its own keeps it.
class QApplication;
class QWidget;

namespace tarvik {

void InstallReadOnlyLook(QApplication& app);
// Whether the widget is an edit the look applies to and is read-only now.
bool IsReadOnlyEdit(const QWidget* widget);

} // namespace tarvik
