#pragma once

// Named statements: each subsystem keeps the SQL of its forms in one file, as a set of names and
// texts with :name parameters, and calls them by name. One test prepares every statement of every
// set on each backend, so that a typo in a form's SQL fails the build's tests, not the operator.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <utility>
#include <vector>

namespace tarvik {

struct NamedStatement {
    const char* name;
    const char* text; // UTF-8
};

class StatementSet {
  public:
    StatementSet(const char* subsystem, std::initializer_list<NamedStatement> statements);
    // A set whose texts are made at start (the texts must live as long as the set).
    StatementSet(const char* subsystem, QVector<NamedStatement> statements);
    const char* subsystem() const { return subsystem_; }
    const QVector<NamedStatement>& statements() const { return statements_; }
    // The text of a statement; DataSetError naming the subsystem when there is none.
    QString text(const char* name) const;

  private:
    const char* subsystem_;
    QVector<NamedStatement> statements_;
};

// A statement set of texts made at start (name and UTF-8 text), which it keeps for the program's life.
using StatementTexts = std::vector<std::pair<QByteArray, QByteArray>>;
const StatementSet& KeptStatementSet(const char* subsystem, StatementTexts texts);

// The register of every statement set of the program, which the test that prepares them all walks.
// A set's file registers its accessor beside its definition:
//   const StatementSet& TrafficStatements() { ... }
//   TARVIK_REGISTER_STATEMENT_SET(TrafficStatements);
using StatementSetAccessor = const StatementSet& (*)();
struct RegisteredStatementSet {
    const char* accessor; // the accessor's name
    StatementSetAccessor set;
};
bool RegisterStatementSet(const char* accessor, StatementSetAccessor set);
const std::vector<RegisteredStatementSet>& RegisteredStatementSets();

#define TARVIK_REGISTER_STATEMENT_SET(accessor)                                                              \
    [[maybe_unused]] static const bool accessor##IsRegistered =                                              \
        ::tarvik::RegisterStatementSet(#accessor, &accessor)

} // namespace tarvik
