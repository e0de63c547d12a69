#pragma once

// The logged-in client of the contract tests: the demo database, the contract forms registered, a
// stand-in for the strategy rebate procedure when the server has none, and a complete new contract
// on the free stock vehicle "LYLS5CA26TK000103" written in the real editor.

#include "contracts/xshtxj.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"

#include <QString>
#include <QVariant>

namespace tarvik::testing {

inline constexpr const char* kFreeVehicle = "LYLS5CA26TK000103";
inline constexpr const char* kSecondVehicle = "LYLE3CA26TK000203";

class ContractTest : public LoggedInTest {
  public:
    void set(const char* field, const QString& value);

  protected:
    void SetUp() override;
    void TearDown() override;

    // A new direct sale in a shown editor, every field the checks ask for filled.
    Txshtxjf* openNewComplete(const QString& saleKind = QStringLiteral("zjxs"));
    // A stored contract of the dealer in a shown editor.
    Txshtxjf* openStored(const QString& htbh);
    // Saves through the editor's button and expects its boxes; answers the number of the saved contract.
    QString saveExpectingSuccess();
    QVariant scalar(const QString& sql);
    QString text(const QString& sql) { return scalar(sql).toString().trimmed(); }
    // A query's rows as one text, the same on both backends (see TestServer::rows).
    QString rows(const QString& sql, const QString& columnSeparator = QStringLiteral("|"),
                 const QString& rowSeparator = QStringLiteral(",")) {
        return client().server().rows(sql, columnSeparator, rowSeparator);
    }
    int rebateRuns = 0;
    Txshtxjf* form = nullptr;
};

} // namespace tarvik::testing
