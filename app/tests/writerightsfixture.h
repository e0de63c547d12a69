#pragma once

// The fixture of the tests that take the writing actions whose rights the server holds through their
// forms over the socket server, with every form of the client registered: as the administrator each
// write goes through; as an operator holding every right but the action's own, whose client is made
// to believe it holds them all (so that its own check lets the action through), the server refuses
// the write and nothing changes. The client tells the server's refusal as it receives it (expectRefused,
// expectRefusal), before whatever the form then says of its failure.
//
// Every declared right is driven through its form by some test of the program: a test names the
// rights it refuses with TARVIK_DRIVES_WRITE_RIGHTS, and logInWithout takes only rights so named.
//
//   TARVIK_DRIVES_WRITE_RIGHTS(TheStockListsDelete, "B050304");
//   TEST_F(FormWriteRights, TheStockListsDelete) {
//       const auto remove = [this](bool refused) { ... expectRefused(refused);
//           dialogs().expectInfo(told(refused, "删除失败", ...));
//       }; refusedThenAllowed({S("B050304")}, remove, S("select count(*) from ..."), 1, 0);
//   }

#include "testing/formstest.h"
#include "testing/loggedintransport.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

class QDialog;

namespace tarvik {
struct ActionSpec;
class ClientDataSet;
class FormAction;
class Tbxdlf;
class Tgkjdshf;
class Tgkjdxjf;
} // namespace tarvik

namespace tarvik::testing {

// The texts of the tests, written in UTF-8.
inline QString S(const char* s) {
    return QString::fromUtf8(s);
}

class FormWriteRights : public OverSocket<FormsTest> {
  protected:
    void registerForms(FormRegistry&) override;

    // Logs in again as an operator of the demo dealer holding every right of the catalogue and every
    // declared one but those given (a copy of the sales manager, who sees every salesperson's rows);
    // his client takes him for the administrator in its own checks.
    void logInWithout(const QStringList& without);
    void logInAsAdministrator();
    // The server's refusals of the declared writes that need one of the rights (exactly those, in
    // their order), as the client shows them: each names, for each right, the action whose line
    // declares the write, so writes of different actions that need the same rights differ.
    static QStringList refusals(const QStringList& rights);
    // The one refusal of refusals(rights); a test whose rights several actions' writes need takes
    // expectRefusal, which allows for each of them.
    static QString refusal(const QStringList& rights);
    // As the main window reads them after the login.
    void readVisibleSalespeople();

    // An attempt at a writing action as the operator logged in; refused says whether the server is
    // to refuse it (and so which words the form is to tell).
    using Attempt = std::function<void(bool refused)>;
    // What an attempt writes, read back: a query's value trimmed, or a reading of the test's own.
    class Reading {
      public:
        Reading(const QString& query) : query_(query) {}
        template <class F>
        requires std::is_invocable_r_v<QString, F> Reading(F read) : read_(std::move(read)) {}

      private:
        friend class FormWriteRights;
        QString query_;
        std::function<QString()> read_;
    };
    // Takes the attempt as an operator without the rights given, whom the server refuses, and then as
    // the administrator, whom it lets through: after each no expected box is left unshown, and read
    // reads whileRefused after the first and afterAllowed after the second.
    void refusedThenAllowed(const QStringList& without, const Attempt& attempt, const Reading& read,
                            const QString& whileRefused, const QString& afterAllowed,
                            std::source_location where = std::source_location::current());
    // The same with a query counting rows.
    void refusedThenAllowed(const QStringList& without, const Attempt& attempt, const QString& countQuery,
                            int whileRefused, int afterAllowed,
                            std::source_location where = std::source_location::current());
    // Only the first half of refusedThenAllowed: the attempt refused to an operator without the rights.
    void refusedWithout(const QStringList& without, const Attempt& attempt, const Reading& read,
                        const QString& whileRefused,
                        std::source_location where = std::source_location::current());
    // Takes the attempt as an operator without the rights given, which are not the write's: the server
    // lets it through, no expected box is left unshown and read reads afterAllowed.
    void allowedWithout(const QStringList& without, const Attempt& attempt, const Reading& read,
                        const QString& afterAllowed,
                        std::source_location where = std::source_location::current());

    // The words a form tells of an attempt: its failure when refused, else its success.
    static QString told(bool refused, const char* failed, const char* done) {
        return S(refused ? failed : done);
    }
    // The box telling the server's refusal of a write that needs one of the rights (one of
    // refusals(rights)), which the client shows as it receives the refusal (before whatever the
    // form then says of its failure).
    void expectRefusal(const QStringList& rights);
    // When refused, that box for the rights the operator was logged in without, in their order.
    void expectRefused(bool refused);
    // The rights of saving a table's documents (its insert's and its update's) and the box telling the
    // server's refusal of a number drawn for one of them to an operator holding none of those rights.
    static QStringList savingRights(const char* table);
    void expectNumberDrawRefused(const char* table);
    // The same, then the form's words: its failure as an error when refused, else its success as
    // information.
    void expectToldAsError(bool refused, const char* failed, const char* done);

    // The lists several folders' cases open on the demo's rows, searched as an operator does: the
    // policy list over December standing on the demo's open policy; and 结清 of the receipt the
    // payments' receipt list, searched over every payment date, stands on by its field's value.
    static std::unique_ptr<Tbxdlf> policyList();
    void settleReceipt(const char* field, const QString& value, bool refused);
    // The prospect editor that 打开 of the prospect list (over every date) opens on a prospect, with
    // the script run in it.
    void inProspectEditor(const char* zyh, const std::function<void(Tgkjdxjf&)>& script);
    // The prospect audit list searched for its one prospect 钱 (G261200004), audited or not; and the
    // editor its action (打开 where none is given) opens on him, with the script run in it.
    static void searchForQian(Tgkjdshf& list);
    void inAuditListEditor(const std::function<void(Tgkjdxjf&)>& script,
                           FormAction* Tgkjdshf::*action = nullptr);

    // Opens a modal dialog by open, the dialog of that class or form name, and runs the script in it;
    // a dialog the script leaves shown is rejected, unless it was left by leave(). The dialog must
    // have been shown and no expected box is left unshown.
    void inDialog(const QString& className, const std::function<void()>& open,
                  const std::function<void(QDialog&)>& script);
    void inDialog(const QString& className, FormAction* open, const std::function<void(QDialog&)>& script);
    // The same with the dialog as its own class.
    template <class Dialog, class Open, class Script>
    void inDialogOf(const QString& className, Open&& open, Script&& script) {
        inDialog(className, std::forward<Open>(open), [&](QDialog& d) { script(static_cast<Dialog&>(d)); });
    }
    // Leaves a dialog its script left shown, as the operator does after a refused save: what stays
    // unsaved in changed is dropped, and the dialog's question about dropping it is answered with its
    // default (which may keep it shown; inDialog then leaves it so).
    void leave(QDialog& dialog, ClientDataSet* changed = nullptr);

  private:
    // The attempt as the operator logged in, refused or not, checked as refusedThenAllowed says.
    void checkedAttempt(const Attempt& attempt, bool refused, const Reading& read, const QString& expected,
                        const char* what, std::source_location where);

    const QDialog* left_ = nullptr;
    QStringList without_; // the rights of the last logInWithout
};

// Stands on the row of ds whose field holds value: ASSERT_TRUE(standOn(ds, "zyh", S("…"))).
::testing::AssertionResult standOn(ClientDataSet* ds, const char* field, const QString& value);
// Runs the list's search first.
::testing::AssertionResult standOn(FormAction* search, ClientDataSet* ds, const char* field,
                                   const QString& value);
// Sets a field of the row ds stands on, editing it first.
void put(ClientDataSet* ds, const char* field, const QString& value);
// Fields and their values written in UTF-8: a vector rather than an initializer list, so that a
// script kept for a dialog that opens later owns its copy (an initializer list's elements end with
// the statement that wrote it).
using FieldValues = std::vector<std::pair<const char*, const char*>>;
// The same with fields and values written in UTF-8.
void put(ClientDataSet* ds, const FieldValues& values);

// What finds the row a form works on before it is made, and what is given back after.
using FindRow = std::function<std::shared_ptr<void>()>;
// Makes every registered form (those made only by their list aside, those working on a row their
// caller finds given one; `more` finds it for forms of a check's own) and hands each to each, as the
// operator logged in; the form is deleted after, unless each has ended it.
void ForEachRegisteredForm(const std::function<void(const QString& formClass, QWidget& form)>& each,
                           const QHash<QString, FindRow>& more = {});
// The same, handing each of every form's actions' declarations to each.
void ForEachActionOfTheRegisteredForms(
    const std::function<void(const QString& formClass, const ActionSpec& action)>& each);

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
