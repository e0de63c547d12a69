#pragma once

// The date boxes of the plan and document editors: a "yyyymmdd" text checked when the box is left
// after it was changed. An empty text passes; otherwise eight characters, blanks read as "0" (or a
// date typed with its separators, "2026-12-30", "2026/12/30" or "2026.12.30", which the box takes
// although its column is eight wide and which is read as its digits), a valid date from "19000101"
// to "20790606": else "日期格式不正确，请修改。", "非法日期，请修改。" or
// "日期范围不正确，请修改。" (each with twelve trailing blanks, caption "警告信息", warning icon), and
// the focus goes back to the box, which stays changed so that leaving it checks again. A date that
// passes is handed to `store` with its blanks read as "0".

#include <QString>
#include <functional>

class QLineEdit;

namespace tarvik {

// The refusal of a date text ("" when it passes); *corrected holds the text with blanks read as "0".
QString DateTextRefusal(const QString& text, QString* corrected = nullptr);

// Installs the check on the box.
void CheckDateWhenLeft(QLineEdit* box, std::function<void(const QString& corrected)> store);
// Runs the box's check now, as leaving it would (a box changed since it was entered); false when it
// refused the date. A box without the check passes.
bool CheckDateNow(QLineEdit* box);

} // namespace tarvik
