#pragma once

// Keyboard rules of the message forms' boxes: a box that takes digits only (with backspace and
// Enter), with or without a beep for a refused key, and Enter moving the focus to the next control.

class QLineEdit;
class QWidget;

namespace tarvik {

void AcceptDigitsOnly(QLineEdit* box, bool beepOnRefusal = false);
void EnterMovesTo(QLineEdit* box, QWidget* next);

} // namespace tarvik
