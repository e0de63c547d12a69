#pragma once

// A client's statement read the way PostgreSQL reads it: with PostgreSQL's own scanner and parser
// (libpg_query, the PostgreSQL 15 grammar as a library). The rules judge a statement by preparing it
// on SQLite (the connection itself, or for PostgreSQL an SQLite copy of the schema); where the two
// grammars read a text differently (an E'' string, a dollar quote, a U& string or name, a nested
// comment, a string run on over a line's end, a "--" comment ended by a lone carriage return, an
// operator of PostgreSQL's own) the rules would judge another statement than PostgreSQL runs.
// readsAlike() holds the text to the reading both agree on: the same tokens, each over the same
// characters, token by token; readAsPostgres() answers what PostgreSQL's parse tree of it names.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QVector>

namespace tarvik {

// What PostgreSQL's parser reads in one statement.
struct PgReading {
    bool parsed = false;
    QString error;        // PostgreSQL's own message when it cannot read the text
    int statements = 0;   // statements in the text
    QString kind;         // the first statement's node ("SelectStmt", "InsertStmt", ...)
    // The functions called, in lower case, as written ("f", "s.f"), a function that PostgreSQL's
    // grammar makes of its own syntax (trim(a), extract(y from d)) by its own name without schema.
    QSet<QString> functions;
    // The SQL value functions used without parentheses (current_user, current_date, ...), by keyword.
    QSet<QString> valueFunctions;
    // The tables and views it names, in lower case, with their schema when it names one.
    QSet<QString> relations;
    // The types cast to ("varchar", "pg_catalog.int4"), lower case.
    QSet<QString> castTypes;
    // Every name of a column or a field the statement reads (every name a column reference, a field
    // selection or a list of column names holds; the names of functions, operators and types come
    // with them), in lower case, except the plain result columns of its outermost select
    // (plainResults).
    QSet<QString> namesUsed;
    // The columns the outermost select hands on as they are (a plain "c" or "t.c" as a result
    // column), each with the name of its result column (lower case).
    QVector<QPair<QString, QString>> plainResults;
};

// Reads sql (one statement, in PostgreSQL's form) with PostgreSQL's parser.
PgReading readAsPostgres(const QString& sql);

// Empty when SQLite and PostgreSQL read sql as the same tokens, each over the same characters;
// otherwise the spelling at which their readings part (a few characters of the text).
// A statement's ';' counts as a parting too: sql is one statement.
QString whereReadingsPart(const QString& sql);
// The refusal of a statement whose readings part at where, in the operator's words.
QString readingsPartRefusal(const QString& where);

} // namespace tarvik
