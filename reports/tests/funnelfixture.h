#pragma once

// The sales-funnel report forms on the demo database, with rows of the test's own added in months
// the demo leaves empty (2025), on the backend of the test's parameter.

#include "testing/formstest.h"
#include "testing/loggedintransport.h"

#include <QStringList>

namespace tarvik::testing {

class FunnelTest : public FormsTest {
  protected:
    void registerForms(FormRegistry& registry) override;
    // A prospect of dealer 100001: "column=value" pairs beside its number (values quoted as given;
    // "null" stays null).
    void addProspect(const QString& zyh, const QStringList& values);
    void addTraffic(const QString& zyh, const QString& rq, const QString& lb, const QString& jdr);
    void addCall(const QString& zyh, const QString& rq, const QString& lb, const QString& hjfs, const QString& jdr);
};

using FunnelOnBackend = OnBackend<FunnelTest>;

} // namespace tarvik::testing
