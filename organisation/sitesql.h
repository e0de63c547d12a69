#pragma once

// The named statements of the dealer's exchange with the manufacturer and the people who run the
// system: question and suggestion boards, upgrade notes, rectification notices, staff change
// applications, on-site evaluations, the deployment's own profile and outlets, fund plans and
// attendance sheets.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& SiteStatements();
inline QString SiteSql(const char* name) {
    return SiteStatements().text(name);
}

} // namespace tarvik
