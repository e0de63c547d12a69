/*
 * Logs a session in with the server's "Login" call and repeats that login whenever an attached
 * connection connects again. One login is remembered for the whole process, guarded by a mutex;
 * RememberSessionLogin replaces it, and after ForgetSessionLogin new connects log nothing in.
 */
#include "core/sessionlogin.h"

#include "platform/data/connection.h"
#include "platform/data/logcategories.h"

#include <QMutex>

namespace tarvik {

namespace {

struct Remembered {
    bool valid = false;
    QString dealer, branch, name, password;
};

QMutex g_mutex;
Remembered g_login;

// Returns a copy so that the mutex is not held during the server call.
Remembered remembered() {
    QMutexLocker lock(&g_mutex);
    return g_login;
}

} // namespace

SessionLogin LogInSession(AppServerConnection& connection, const QString& dealer, const QString& branchCode,
                          const QString& operatorName, const QString& password) {
    // The last three places are filled by the call and read back as indexes 4 to 6.
    QVariantList args{dealer, branchCode, operatorName, password, QVariant(), QVariant(), QVariant()};
    const QVariant result = connection.call(QStringLiteral("Login"), args);
    SessionLogin out;
    out.result = result.toString();
    out.operatorCode = args.value(4).toString();
    out.passwordChanged = args.value(5).toString();
    out.operatorName = args.value(6).toString();
    return out;
}

void RememberSessionLogin(const QString& dealer, const QString& branchCode, const QString& operatorName,
                          const QString& password) {
    QMutexLocker lock(&g_mutex);
    g_login = Remembered{true, dealer, branchCode, operatorName, password};
}

void ForgetSessionLogin() {
    QMutexLocker lock(&g_mutex);
    g_login = Remembered();
}

// Attach a connection once: each call adds another handler, and so another login per connect. The
// direct connection runs the login before the signal's emit returns.
void AttachSessionLogin(AppServerConnection* connection) {
    if (!connection) return;
    QObject::connect(
        connection, &AppServerConnection::connectedChanged, connection,
        [connection](bool connected) {
            if (!connected) return;
            const Remembered login = remembered();
            if (!login.valid) return;
            // A refused or failed login leaves the session as the server keeps it: its calls are
            // refused with the server's message.
            try {
                LogInSession(*connection, login.dealer, login.branch, login.name, login.password);
            } catch (...) {
                LogCaught();
            }
        },
        Qt::DirectConnection);
}

} // namespace tarvik
