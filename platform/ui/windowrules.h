#pragma once

// The rules every window of the client follows, installed once on the application object:
// - no push button is pressed by Enter unless a form makes it the default button itself: buttons
//   never become default on their own (auto-default) or because they stand first in a dialog;
// - Enter that nothing in the window took (a field whose form gives Enter no meaning) moves on to
//   the next control; on a focused button it presses that button; where a form's own Enter handler
//   has moved the focus, the key moves no further (one Enter, one field on);
// - a window opens inside the available area of its screen, no larger than that area, centred on
//   the window it opens over unless it places itself, and owned by that window, so that it opens in
//   front of it; a window opened while a modal form is open is modal over that form (which would
//   otherwise block it: it would open behind the form and could not be used);
// - the list a combo box drops down is as wide as its longest item (inside the screen), however
//   narrow the box.
// Forms taller than a small screen put their fields into a FittingScrollArea.

#include <QScrollArea>

class QApplication;

namespace tarvik {

void InstallWindowRules(QApplication& app);

// Moves and shrinks a window (down to its minimum size) into the available area of its screen.
void FitWindowOnScreen(QWidget* window);

// A frameless scroll area around a form's content: it asks for the content's full size, so that the
// form opens as large as its content and the screen allow, and scrolls when the screen is smaller.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
  public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tarvik
