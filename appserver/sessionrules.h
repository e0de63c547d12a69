#pragma once

// What a client's session may do. Before its operator has logged in, a session may run only what
// the login form needs: the dealer and outlet lists, the system parameters, the schema upgrade,
// the version check and the server's clock. A logged-in session reads everything but the stored
// passwords, and writes operators, their rights and roles and the system parameters only when its
// operator holds the administration right of the forms that keep them; a write or procedure the
// subsystems declare with function rights (writerights.h) only when he holds one of them; the login
// record never. No client statement changes
// the schema or a connection's settings (DDL, ATTACH, PRAGMA, SET).

#include "appserver/backend/database.h"
#include "appserver/sessionoperator.h"
#include "appserver/writerights.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvik {

// The right that lets an operator write a table (in capitals), empty for a table anyone may write.
QString protectedTableRight(const QString& table);
// Tables that stand in for another system's views, which every session only reads.
bool readOnlyForClients(const QString& table);
// Columns that are read as null by every client statement: the stored operator passwords.
bool isHiddenColumn(const QString& table, const QString& column);
// The protected tables a statement text writes (for the server's log); empty for reads.
QStringList protectedTablesWritten(const QString& sql);

class ServerTestSwitches;
// The image of the schema copy that client statements for PostgreSQL are prepared on: a file the
// tests' processes load the copy from instead of each building the same one. Only the tests'
// switches name it (ServerTestSwitches); a production server never reads one, and builds its copy
// from the schema it installs, as a doctored image would change what the rules judge.
class SchemaCopyImage {
  public:
    // Empty: none.
    static QString path();

  private:
    friend class ServerTestSwitches;
    // With a path the copy is loaded from the file when it holds a whole image, else built and
    // stored there.
    static void setPath(const QString& path);
    // The process's copy made afresh (and the judgements made on the old one forgotten): the rows of
    // its catalogues, and whether it was loaded from the image.
    static QStringList remake(bool* loaded);
};

class SessionRules : public StatementGuard {
  public:
    bool loggedIn() const { return loggedIn_; }
    const SessionOperator& op() const { return op_; }
    void logIn(const SessionOperator& op);
    void logOut();

    GuardVerdict judge(const GuardQuestion& q) override;
    QString tag() const override;
    QString refusal() const override { return refusal_; }
    QVector<int> judgeText(const QString& sql) override;

    // Each throws ServerError when the session may not do it now.
    void checkMethod(const QString& method) const;
    // A procedure called with its arguments (the first may name the table it writes); a number draw
    // with the table whose documents its numbers number (ProcedureRegistry::numberedTable), which
    // the session must be allowed to save as well (WriteRights::savePermit): a kind whose documents
    // no client's statement inserts is drawn by no client.
    void checkProcedure(const QString& name, const QVariantList& args = {},
                        const QString& numberedTable = QString()) const;
    // A dataset's change log written to table.
    void checkWrite(const QString& table) const;
    // The statements a change log of table comes to (rows inserted, deleted, and updated in the
    // columns given), judged as a client's statements are: the table's triggers may write others
    // (the staff table keeps the operators in step), prepared on db as a client's statement.
    // Throws ServerError with the rules' refusal; a column the table lacks is the apply's to refuse.
    void checkChangeLogStatements(Database& db, const QString& table, const QStringList& updatedColumns,
                                  bool inserts, bool deletes);

    // Whether writes are held to the declared function rights (AppServer::setWriteRightsHeld).
    void setWriteRightsHeld(bool on) { writeRightsHeld_ = on; }

  private:
    GuardVerdict refuse(const QString& why);
    // Whether the write's declaration permits it to this session; when not, refusal_ says why.
    bool permits(WriteRights::Write write, const QString& table, const QString& column);
    // The tag of the rights held (tag() without the login's and the declarations' marks).
    QString heldTag() const;
    // The administrator, or an operator holding one of the rights; true for none.
    bool holdsOneOf(const QStringList& rights) const;
    // Whether the permit gives this session the write: it is open, or the session holds one of its
    // rights; a permit of no right and not open (a "none" line, or no line) gives it to no one.
    bool grants(const WriteRights::Permit& p) const;
    bool loggedIn_ = false;
    bool writeRightsHeld_ = true;
    SessionOperator op_;
    QString refusal_;
};

} // namespace tarvik
