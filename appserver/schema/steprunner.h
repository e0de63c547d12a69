#pragma once

// Running a step's pieces: the guards answered, the ops applied in order, and on SQLite the changes of
// one table's columns held back so that the table is built anew once for them (see runStep and
// runStepFolding in schemaops.h).
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

// Runs a step's ops in order, holding back a run of ops on one table's columns so that SQLite builds
// the table anew once for the whole run rather than once per op.
class OpRunner {
  public:
    explicit OpRunner(Database& db) : db_(db) {}

    void add(const Op& op);
    // Whether what is held changes one table's key and none of its columns.
    bool holdsOnlyKeyChanges() const;
    // Whether every op of a step could join what is held without making it: changes of the held
    // table's key and statements independent of keys, no piece guarded.
    bool canHoldOver(const Step& next) const;
    // Makes the held ops before a guard is answered that they could change: the held table itself,
    // one of its columns they touch, or a key while they replace one. Other guards (other tables,
    // views, routines) read the catalogue as it stands, which the held column changes do not touch.
    void flushFor(const Guard& g);
    // Makes the held ops; before anything reads the catalogue.
    void flush();

  private:
    Database& db_;
    QVector<Op> held_;
};

} // namespace tarvik::schema
