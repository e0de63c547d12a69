#pragma once

// The operator's login on the application server. The login form sends the typed dealer, outlet,
// operator and password to the server's "Login" method, which checks them against the stored
// password and binds the session to the operator; the server lets a session do little else before.
// Once the login succeeded, every connection of the run logs in again with the same values
// whenever it (re)connects: the data module's connections, those worker threads build, and a
// connection that reconnects after its session was closed.

#include <QString>

namespace tarvik {

class AppServerConnection;

// The server's answer to a login.
struct SessionLogin {
    QString result;          // "0" logged in, "1" no such dealer, "2" wrong password, "3" disabled
    QString operatorCode;    // the operator's code, found by name whatever the password
    QString passwordChanged; // the date of the last password change
    QString operatorName;    // the operator's name as stored (for the disabled message)
};

// Logs the connection's session in. Throws what the connection throws.
SessionLogin LogInSession(AppServerConnection& connection, const QString& dealer, const QString& branchCode,
                          const QString& operatorName, const QString& password);

// The values connections log in with from now on; ForgetSessionLogin stops it.
void RememberSessionLogin(const QString& dealer, const QString& branchCode, const QString& operatorName,
                          const QString& password);
void ForgetSessionLogin();

// Makes the connection log in with the remembered values whenever it connects.
void AttachSessionLogin(AppServerConnection* connection);

} // namespace tarvik
