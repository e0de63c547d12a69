#pragma once

// The application server's logging category, off by default like the client's
// (platform/data/logcategories.h): nothing is printed unless a support person switches it on,
// QT_LOGGING_RULES="tarvik.server=true" (or "tarvik.*=true" with the client's). It logs why a call
// of a session did not go through where the server meets it: a statement, procedure call, apply or
// method refused or failed (who, which call, the reason), each row an apply refused, and a login
// refused (the dealer, outlet and operator name it named). Never a password, a stored password's
// text, or any value a call binds: a statement is named by its kind and the table or procedure it
// reaches, not by its text, and a reason that names a password column has its quoted values taken out.
#include <QLoggingCategory>
#include <QString>

namespace tarvik {

Q_DECLARE_LOGGING_CATEGORY(lcServer)

// A call that was refused or failed: `who` ("dealer/code(name)", "未登录" before the login), the call
// ("execute czy_jxs", "call ChangePassword"), the reason (WithoutSecrets applied).
void LogRefusedCall(const QString& who, const QString& call, const QString& reason);
// A login the server refused: what it named (no password), from where, and why.
void LogRefusedLogin(const QString& dealer, const QString& branch, const QString& name, const QString& peer,
                     const QString& reason);
// A call named for the log: its kind, then the procedure it runs ("exec name …"), else the first table
// its text reaches, else `table` (a change log's own), else its provider; never the text itself,
// which may hold literal values.
QString CallForLog(const QString& kind, const QString& provider, const QString& commandText,
                   const QString& table = QString());
// The reason without the values it quotes when it names a stored password's column (a database's
// duplicate "Key (czymm)=(…)", a refused value “…”); any other reason unchanged.
QString WithoutSecrets(const QString& reason);

} // namespace tarvik
