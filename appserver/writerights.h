#pragma once

// Which function rights permit which writes. Each subsystem declares the writes of its forms'
// right-checked actions in its own writerights.txt, compiled into the server; the server judges
// every write a logged-in session makes (a statement, a dataset's change log, a procedure call)
// against them. A write no line mentions stays open to every logged-in operator.
//
// A line: the right code, the action's caption, then the writes it makes, separated by ';':
//   B010611  销售合同·确认  exec wx_htqr; update xsht.zt
// "insert T", "delete T", "update T" (any column), "update T.c" (that column), "exec P", and
// "exec P(a)": P called with a as its first argument, for a procedure that takes the table it
// writes as an argument (wx_del 'jxsrkml', …). An update of a column some line names needs one of
// those lines' rights; an update of any other column needs one of the rights of the table's
// "update T" lines, when there are such. A call of P with an argument some line names needs one
// of those lines' rights; with any other, one of the rights of P's plain "exec P" lines.

#include <QHash>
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

    // The rights of which an operator must hold one for the write (in capitals); empty when anyone
    // logged in may make it. For Exec, table is the procedure's name and column its first argument.
    QStringList required(Write write, const QString& table, const QString& column = QString()) const;
    // Every right some line declares, sorted.
    const QStringList& rights() const { return rights_; }
    // The action's caption a right was declared with.
    QString caption(const QString& right) const { return captions_.value(right.toUpper()); }
    // The refusal of a write that needs one of the rights, in the words the client uses for its own
    // right checks, naming the actions.
    QString refusal(const QStringList& rights) const;

    // What a line declares, for checks over the declarations.
    struct Entry {
        QString right;
        Write write;
        QString table;  // lower case; the procedure's name for Exec
        QString column; // lower case, empty for the whole table; for Exec, the first argument
    };
    const QVector<Entry>& entries() const { return entries_; }

  private:
    void add(const Entry& e);
    QVector<Entry> entries_;
    QHash<QString, QStringList> byKey_; // "write\ntable\ncolumn" -> rights
    QHash<QString, QString> captions_;
    QStringList rights_;
};

// Records that stand for what the server itself saw (the login record, the stock snapshots, the
// copies of work orders into the other repair system): written by the server's own
// methods and procedures only, never by a client's statement or change log. The number reservations
// and the saves' records (sys_docno, sys_applied) are the server's tables (sys_), kept alike.
bool keptByServer(const QString& table);
QString keptByServerRefusal(const QString& table);

} // namespace tarvik
