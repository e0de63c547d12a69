/*
 * Writes warnings about refused calls and logins to one logging category, each reason squeezed
 * onto one line. CallForLog builds a short name for a call from its kind and a procedure, table or
 * provider; LogRefusedCall prints such a name with a reason that has passed through
 * WithoutSecrets.
 */
#include "appserver/serverlog.h"

#include "appserver/sessionrules.h"
#include "appserver/sqltext.h"

#include <QRegularExpression>

namespace tarvik {

// Warnings lie below this threshold, so they print only once a logging rule enables them.
Q_LOGGING_CATEGORY(lcServer, "tarvik.server", QtCriticalMsg)

namespace {

// Whether the text names a column that holds stored passwords, alone or as "table.column".
bool namesPasswordColumn(const QString& text) {
    // A dot is no part of a word, so "table.column" is tested as two words.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (isHiddenColumn(QStringLiteral("czy_jxs"), w) || isHiddenColumn(QStringLiteral("czy"), w))
            return true;
    }
    return false;
}

QString oneLine(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed().left(500);
}

} // namespace

QString WithoutSecrets(const QString& reason) {
    if (!namesPasswordColumn(reason)) return reason;
    // "Key (czymm)=(abc) exists" becomes "Key (czymm)(…) exists": the column name stays, the value
    // goes.
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”|\"[^\"]*\"|'[^']*'|=\\([^)]*\\)"));
    QString out = reason;
    return out.replace(quoted, QStringLiteral("(…)"));
}

QString CallForLog(const QString& kind, const QString& provider, const QString& commandText,
                   const QString& table) {
    static const QRegularExpression procedure(QStringLiteral("^\\s*exec(?:ute)?\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = procedure.match(commandText); m.hasMatch())
        return kind + QStringLiteral(" exec ") + m.captured(1);
    const QString reached = firstTableOf(commandText);
    if (!reached.isEmpty()) return kind + QLatin1Char(' ') + reached.left(64);
    if (!table.isEmpty()) return kind + QLatin1Char(' ') + table.left(64);
    return provider.isEmpty() ? kind : kind + QStringLiteral(" provider ") + provider.left(64);
}

void LogRefusedCall(const QString& who, const QString& call, const QString& reason) {
    // Quoted values are taken out before the cut to 500 characters, which could otherwise drop a
    // closing quote and leave the value unmatched.
    qCWarning(lcServer).noquote() << "refused:" << who << call
                                  << "because:" << oneLine(WithoutSecrets(reason));
}

void LogRefusedLogin(const QString& dealer, const QString& branch, const QString& name, const QString& peer,
                     const QString& reason) {
    // The three-argument arg() fills its places in one pass, so a "%2" inside a name stays text.
    qCWarning(lcServer).noquote() << "login refused:"
                                  << QStringLiteral("%1/%2/%3").arg(dealer, branch, name).left(120) << "from"
                                  << (peer.isEmpty() ? QStringLiteral("本机") : peer)
                                  << "because:" << oneLine(reason);
}

} // namespace tarvik
