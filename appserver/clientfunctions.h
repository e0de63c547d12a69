#pragma once

// The functions a client's statement may call: those the forms' statements call, listed in
// clientfunctions.txt (compiled into the server), and no other. The server's settings, its
// session's role, files, large objects and SQLite's own internals stay out of a client's reach on
// both backends: SQLite's authorizer asks about every function a statement calls, and a statement
// for PostgreSQL is read with PostgreSQL's parser as well (pgreading.h). A view's or trigger's
// own calls are the schema's and are not asked about.

#include <QSet>
#include <QString>

namespace tarvik {

class ClientFunctions {
  public:
    // The list compiled into the server.
    static const ClientFunctions& declared();
    // Reads a list: one name a line, "type NAME" for a type a statement may cast to, "#" comments.
    static ClientFunctions parse(const QString& text);

    // Whether a client statement may call the function (name as written, any case).
    bool mayCall(const QString& function) const;
    // Whether a client statement may cast to the type ("varchar", "pg_catalog.int4").
    bool mayCastTo(const QString& type) const;
    const QSet<QString>& functions() const { return functions_; }

    // The refusals, in the operator's words.
    static QString callRefusal(const QString& function);
    static QString castRefusal(const QString& type);

  private:
    QSet<QString> functions_, types_;
};

} // namespace tarvik
