/*
 * Diverts one logging category into a list by swapping in its own Qt message handler, which passes
 * other messages on to the handler it replaced. A Qt handler is a plain function, so the state is
 * global and overlapping objects would overwrite each other's.
 */
#include "platform/testing/capturedlog.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>

namespace tarvik {

namespace {

QByteArray g_category;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Categories are compared by content; a message with a null category goes to the previous
    // handler.
    if (context.category && g_category == context.category)
        g_lines << text;
    else if (g_previous)
        g_previous(type, context, text);
}

} // namespace

CapturedLog::CapturedLog(const char* category) {
    g_category = category;
    g_lines.clear();
    g_previous = qInstallMessageHandler(keep);
    QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".warning=true"));
}

CapturedLog::~CapturedLog() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_category.clear();
}

const QStringList& CapturedLog::lines() const {
    return g_lines;
}

bool CapturedLog::contains(const QString& text) const {
    for (const QString& line : g_lines)
        if (line.contains(text)) return true;
    return false;
}

} // namespace tarvik
