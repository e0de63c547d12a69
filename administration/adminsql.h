#pragma once

// The named statements of the administration forms: operators, their rights, the roles, the
// settings, the base lists and the approval flow.

#include "core/sharedroutines.h"
#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QStringList>

namespace tarvik {

const StatementSet& AdminStatements();
inline QString AdminSql(const char* name) {
    return AdminStatements().text(name);
}

// Statements of one save sent together: the server runs them in one transaction, so that the save
// takes effect whole or not at all. Each statement carries its own bound values, so the same named
// statement may stand several times with other values.
class AdminBatch {
  public:
    AdminBatch& add(const char* name, const Params& params = {});
    bool isEmpty() const { return statements_.isEmpty(); }
    // Runs them; a statement the database refuses undoes all and throws its message.
    void run() const;

  private:
    SqlBatch statements_;
};

} // namespace tarvik
