#pragma once

// The fixture of the tests that take the writing actions whose rights the server holds through their
// forms over the socket server, with every form of the client registered: as the administrator each
// write goes through; as an operator holding every right but the action's own, whose client is made
// to believe it holds them all (so that its own check lets the action through), the server refuses
// the write and nothing changes.
//
// Every declared right is driven through its form by some test of the program: a test names the
// rights it refuses with TARVIK_DRIVES_WRITE_RIGHTS, and logInWithout takes only rights so named.
//
//   TARVIK_DRIVES_WRITE_RIGHTS(TheStockListsDelete, "B050304");
//   TEST_F(FormWriteRights, TheStockListsDelete) { logInWithout({"B050304"}); ... }

#include "core/testing/formstest.h"
#include "core/testing/loggedintransport.h"

#include <QSet>
#include <QStringList>

namespace tarvik::testing {

class FormWriteRights : public OverSocket<FormsTest> {
  protected:
    void registerForms(FormRegistry&) override;

    // Logs in again as an operator of the demo dealer holding every right of the catalogue and every
    // declared one but those given (a copy of the sales manager, who sees every salesperson's rows);
    // his client takes him for the administrator in its own checks.
    void logInWithout(const QStringList& without);
    void logInAsAdministrator();
    // The server's refusal of a write that needs one of the rights, as the client shows it.
    static QString refusal(const QStringList& rights);
    // As the main window reads them after the login.
    void readVisibleSalespeople();
};

// The rights the program's tests drive through their forms.
QSet<QString>& DrivenWriteRights();
struct DrivenWriteRightsEntry {
    DrivenWriteRightsEntry(std::initializer_list<const char*> rights);
};

} // namespace tarvik::testing

#define TARVIK_DRIVES_WRITE_RIGHTS(name, ...)                                                                \
    static const ::tarvik::testing::DrivenWriteRightsEntry drivenWriteRights_##name {                        \
        __VA_ARGS__                                                                                          \
    }
