#pragma once

// A failed action told in the form's own words with the reason behind it. A form that catches an
// error of the server shows its words ("保存失败！") and, on a line of their own after them, what the
// server answered (a refused right, a row of another dealer, a row another workstation changed, a
// refusal of a procedure) in the operator's words, so that no refusal reaches the operator as a bare
// failure. A refusal told already where it was received (TellRefusal) is not told twice: the words
// then stand alone, as they do for an error of the client or of the connection (the error handler
// tells a lost connection) and for a database's own text (never shown to the operator). Every
// failure is logged under tarvik.ui, with the error's text.
//
//   } catch (const Error&) {
//       MessageBox(FailureWords(S("保存失败！")), S("提示"), MsgIcon::Information);
//   }

#include <QString>
#include <exception>

namespace tarvik {

class Error;

// The words, followed by the server's reason when `error` is the server's refusal, in the operator's
// words, not told yet (which is then marked told, so that a handler after this one stays silent).
QString FailureWords(const QString& words, const Error& error);
// The same for the error being handled (inside a catch block) or the one given.
QString FailureWords(const QString& words, const std::exception_ptr& error = std::current_exception());

} // namespace tarvik
