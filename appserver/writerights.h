#pragma once

// Which function rights permit which writes. Each subsystem declares the writes of its forms'
// right-checked actions in its own writerights.txt, compiled into the server; the server judges
// every write a logged-in session makes (a statement, a dataset's change log, a procedure call)
// against them. A write no line permits is refused, the administrator's too: every table of the
// schema and every registered procedure has its lines (a check over the schema and the procedure
// registry holds it), so that a new one is never born open.
//
// A line: the right code, the action's caption, then the writes it makes, separated by ';':
//   B010611  销售合同·确认  exec wx_htqr; update xsht.zt
// "insert T", "delete T", "update T" (any column), "update T.c" (that column), "exec P", and
// "exec P(a)": P called with a as its first argument, for a procedure that takes the table it
// writes as an argument (wx_del 'jxsrkml', …). An update of a column some line names needs one of
// those lines' rights; an update of any other column needs one of the rights of the table's
// "update T" lines, when there are such. A call of P with an argument some line names needs one
// of those lines' rights; with any other, one of the rights of P's plain "exec P" lines.
// Where no line names the column (or the argument), the table's (the procedure's) own lines
// decide; where none names the write at all, it is refused.
//
// In place of a right a line may say
//   open  <path>    the write is open to every logged-in operator: a path of the forms reaches it
//                   with no right at all (the caption column names that path, a comment says more);
//   none  <why>     no client makes the write: the server's own procedures write the table, or
//                   nothing does (the caption column says which).
// A "none" line counts as the table's (procedure's) declaration and permits nothing.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvik {

class WriteRights {
  public:
    enum Write { Insert, Update, Delete, Exec };

    // The declarations compiled into the server.
    static const WriteRights& declared();
    // Declarations read from text (the lines of one or more files). Throws ServerError naming
    // the line that does not read.
    static WriteRights fromText(const QString& text, const QString& origin = QString());

    // What permits a write: every logged-in operator (open), or one holding one of the rights (in
    // capitals); neither when no line permits it, and then it is refused to everyone.
    struct Permit {
        bool open = false;
        QStringList rights;
        // The caption of the line that declares each right for this write (the first, where several
        // do): the action that makes it, which a refusal names.
        QStringList captions;
        // A "none" line names the write: it is declared, and permitted to no one.
        bool none = false;
        bool declared() const { return open || !rights.isEmpty(); }
    };
    // For Exec, table is the procedure's name and column its first argument.
    Permit permit(Write write, const QString& table, const QString& column = QString()) const;
    // Who may save a table's documents, a new one or a stored one (its insert, its update of whole
    // rows): the two permits as one, open when either is; as its insert's when that is not declared
    // (a procedure saves them, or no client does).
    Permit savePermit(const QString& table) const;
    // The rights of which an operator must hold one for the write (in capitals); empty when it is
    // open or when nothing permits it (permit() tells which).
    QStringList required(Write write, const QString& table, const QString& column = QString()) const;
    // Whether some line (a right's, open or none) names the table or the procedure.
    bool names(const QString& table) const { return named_.contains(table.toLower()); }
    // Every right some line declares, sorted (neither "open" nor "none").
    const QStringList& rights() const { return rights_; }
    // A caption a right was declared with (its last line's), to name the right in a test's message;
    // a refusal names the caption of the write's own line instead.
    QString caption(const QString& right) const { return captions_.value(right.toUpper()); }
    // The refusal of a write that needs one of the permit's rights, in the words the client uses for
    // its own right checks, naming for each right the action whose line declares the write.
    static QString refusal(const Permit& permit);
    // The refusal of a write that no line permits, naming the write.
    static QString undeclaredRefusal(Write write, const QString& table, const QString& column = QString());
    // The refusal of a write the permit does not give, in the same words.
    QString refusal(const Permit& permit, Write write, const QString& table,
                    const QString& column = QString()) const;

    // The words a line gives in place of a right.
    static constexpr const char* kOpen = "OPEN";
    static constexpr const char* kNone = "NONE";

    // What a line declares, for checks over the declarations.
    struct Entry {
        QString right; // in capitals; kOpen or kNone for the lines that say so
        Write write;
        QString table;  // lower case; the procedure's name for Exec
        QString column; // lower case, empty for the whole table; for Exec, the first argument
        QString caption = {};
    };
    const QVector<Entry>& entries() const { return entries_; }

  private:
    void add(const Entry& e);
    // The permit of the lines of one key.
    Permit linesOf(const QString& key) const;
    QVector<Entry> entries_;
    QHash<QString, QStringList> byKey_; // "write\ntable\ncolumn" -> rights
    QHash<QString, QStringList> captionsByKey_; // the same key -> the captions of byKey_'s rights
    QHash<QString, QString> captions_;
    QStringList rights_;
    QSet<QString> named_;
};

// The declarations' audit, for finding the writes a change of the forms makes that no line
// declares yet: while a test names a file for it (testing/serverswitches.h; no setting, environment
// or option of the server reaches it), a write that no line names is let through and appended to
// that file (the write, the table and column or the procedure and its first argument, the program's
// command line) instead of being refused. A write a line names ("none" among them) is judged as
// ever. Returns whether the write was let through so.
bool writeAudit(WriteRights::Write write, const QString& table, const QString& column);

class ServerTestSwitches;
// The audit's file, which only the tests' switches set (ServerTestSwitches); empty: off.
class WriteAudit {
  public:
    static QString file();

  private:
    friend class ServerTestSwitches;
    // Turning it on says so in the server's warnings, at once.
    static void setFile(const QString& path);
};

// Records that stand for what the server itself saw (the login record, the stock snapshots, the
// copies of work orders into the other repair system): written by the server's own
// methods and procedures only, never by a client's statement or change log. The number reservations
// and the saves' records (sys_docno, sys_applied) are the server's tables (sys_), kept alike.
bool keptByServer(const QString& table);
QString keptByServerRefusal(const QString& table);

} // namespace tarvik
