/*
 * Takes a form's writing action as operators with and without its rights and compares what is
 * shown and stored with what the test expects. The refused and allowed helpers log in first, then
 * hand the attempt to checkedAttempt, which runs it, looks through the boxes it added and reads
 * the data back. An attempt queues its expected boxes with dialogs() before it runs the action
 * that shows them. The rights withheld at login stay in without_, from which expectRefused later
 * derives the refusal to wait for. Its wording comes from WriteRights::declared(), so the tests
 * hold no copy of it.
 */
#include "app/tests/writerightsfixture.h"

#include "app/allforms.h"
#include "appserver/writerights.h"
#include "contracts/htkcx.h"
#include "core/datam.h"
#include "insurance/bxdl.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdxj.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QDialog>
#include <QRegularExpression>
#include <QSet>

namespace tarvik::testing {

namespace {

// The server's refusals of a right or a dealer in a box's text.
QSet<QString> refusalsIn(const QString& text) {
    // Two forms of refusal are matched: a missing right, which runs to the end of its line, and a
    // row of another dealer, which runs lazily to its fixed ending, so that two of them on one
    // line stay separate.
    static const QRegularExpression refusal(
        QString::fromUtf8("对不起，您没有该功能的操作权限：[^\\n]*|表 [\\w$]+ 的这一行属于经销商 "
                          "[^\\n]*?的操作员不能修改，未写入。"));
    QSet<QString> found;
    for (auto m = refusal.globalMatch(text); m.hasNext();)
        found.insert(m.next().captured().trimmed());
    return found;
}

// Where the boxes tell a refusal a second time: the client tells it once, where it receives it, in a
// box of its own, and no box of the form after it repeats it (alone or as the reason of a failure),
// nor does the client tell it again straight after (an import's writes refused one after another).
// An attempt of several actions tells it once for each, each time followed by its failure's words.
QStringList refusalsRepeated(const QVector<ShownBox>& boxes) {
    QStringList repeated;
    QSet<QString> told;     // by the client, so far in the attempt
    QSet<QString> previous; // the refusals in the box before
    for (const ShownBox& box : boxes) {
        const QSet<QString> in = refusalsIn(box.text);
        // A box is the client's own notice only if its whole trimmed text is a single refusal
        // under the application's title. A form's box that quotes the refusal among other words is
        // not.
        const bool notice =
            box.caption == ApplicationTitle() && in.size() == 1 && *in.begin() == box.text.trimmed();
        for (const QString& r : in) {
            // A notice is compared with the box just before it, any other box with everything told
            // so far. So notice A, failure, notice A passes, while notice A, notice A is reported,
            // and so is notice A followed by a failure that quotes A.
            if (notice ? previous.contains(r) : told.contains(r))
                repeated
                    << QStringLiteral("\"%1\" again in the box \"%2\": \"%3\"").arg(r, box.caption, box.text);
            if (notice) told.insert(r);
        }
        // Replaced even by an empty set: a box without a refusal between two equal notices is what
        // makes the second one legitimate.
        previous = in;
    }
    return repeated;
}

} // namespace

QSet<QString>& DrivenWriteRights() {
    // Built on first use, because the entries that fill it are static objects of several test
    // files, whose order of construction across files is not fixed.
    static QSet<QString> rights;
    return rights;
}

// Kept in upper case, as logInWithout and refusals also convert what they are given, so the case a
// test writes does not matter.
DrivenWriteRightsEntry::DrivenWriteRightsEntry(std::initializer_list<const char*> rights) {
    for (const char* r : rights)
        DrivenWriteRights().insert(QString::fromUtf8(r).toUpper());
}

void FormWriteRights::registerForms(FormRegistry&) {
    RegisterAllForms();
}

void FormWriteRights::logInWithout(const QStringList& without) {
    for (const QString& r : without)
        ASSERT_TRUE(DrivenWriteRights().contains(r.toUpper()))
            << r.toStdString() << " is refused here but not named by TARVIK_DRIVES_WRITE_RIGHTS";
    without_ = without;
    TestServer& ts = client().server();
    // Counts through the whole test process, so each login adds an operator with a new code and
    // name: the first is 790001, 测试员1, the second 790002, 测试员2.
    static int serial = 0;
    ++serial;
    const QString code = QStringLiteral("79%1").arg(serial, 4, 10, QLatin1Char('0'));
    const QString name = QString::fromUtf8("测试员") + QString::number(serial);
    ts.addOperatorWithEveryRightBut(code, name, QString::fromUtf8("李娜"), without);
    client().logInAgainAs({.op = name, .password = QStringLiteral("123456")});
    ASSERT_EQ(OperatorName, name);
    // Changes only the client's idea of the operator. The rights the server was given for him stay
    // incomplete, so the refusal has to come from there.
    OperatorPosition = QString::fromUtf8("管理员");
    readVisibleSalespeople();
}

void FormWriteRights::logInAsAdministrator() {
    client().logInAgainAs(LoginAs());
    // The main window's list still belongs to the operator logged in before, so it is read again
    // after each change of login.
    readVisibleSalespeople();
}

// Goes through the declared writes and asks for the permit of each. Equal texts are kept once, so
// several writes of one action that are refused in the same words count as one refusal.
QStringList FormWriteRights::refusals(const QStringList& rights) {
    const WriteRights& declared = WriteRights::declared();
    QStringList upper;
    for (const QString& r : rights)
        upper << r.toUpper();
    QStringList out;
    for (const WriteRights::Entry& e : declared.entries()) {
        const WriteRights::Permit p = declared.permit(e.write, e.table, e.column);
        // The lists must agree in length and order: a write needing A and B is matched neither by
        // A alone nor by B, A.
        if (p.rights != upper) continue;
        if (const QString r = WriteRights::refusal(p); !out.contains(r)) out << r;
    }
    return out;
}

QString FormWriteRights::refusal(const QStringList& rights) {
    const QStringList all = refusals(rights);
    if (all.size() != 1)
        ADD_FAILURE() << all.size() << " refusals name the rights " << rights.join(u' ').toStdString()
                      << " (no declared write needs exactly those, or several actions' writes do: expectRefusal "
                         "allows for each): "
                      << all.join(u'|').toStdString();
    // The test goes on after the failure above, with the first refusal, or with an empty string
    // when there is none.
    return all.value(0);
}

void FormWriteRights::readVisibleSalespeople() {
    // Without a main window there is no list to fill. Otherwise the query takes OperatorName, so
    // this belongs after the login.
    if (!mainf) return;
    QueryString(QStringLiteral("exec xszy :czymc"), QStringLiteral("s"), mainf->VisibleSalespeople,
                {{QStringLiteral("czymc"), OperatorName}});
}

void FormWriteRights::checkedAttempt(const Attempt& attempt, bool refused, const Reading& read,
                                     const QString& expected, const char* what, std::source_location where) {
    // Failures inside the attempt then also name the test's own line and which pass it was, since
    // both passes run the same code.
    const ::testing::ScopedTrace trace(where.file_name(), int(where.line()), what);
    // Only boxes added by this attempt are searched for repeats: with 3 before and 5 after, the
    // last two. If the list has become shorter meanwhile, it is searched from its start.
    const qsizetype before = dialogs().boxes().size();
    attempt(refused);
    EXPECT_EQ(dialogs().pending(), 0);
    const QVector<ShownBox>& shown = dialogs().boxes();
    for (const QString& r : refusalsRepeated(shown.mid(before <= shown.size() ? before : 0)))
        ADD_FAILURE() << "a refusal told twice: " << r.toStdString();
    EXPECT_EQ(read.read_ ? read.read_() : text(read.query_), expected);
}

// The refused pass comes first because it is to leave the data as it was, so the same attempt can
// start again from the same rows as the administrator.
void FormWriteRights::refusedThenAllowed(const QStringList& without, const Attempt& attempt,
                                         const Reading& read, const QString& whileRefused,
                                         const QString& afterAllowed, std::source_location where) {
    refusedWithout(without, attempt, read, whileRefused, where);
    logInAsAdministrator();
    checkedAttempt(attempt, false, read, afterAllowed, "allowed", where);
}

void FormWriteRights::refusedThenAllowed(const QStringList& without, const Attempt& attempt,
                                         const QString& countQuery, int whileRefused, int afterAllowed,
                                         std::source_location where) {
    // The lambda counts anew after each pass. Passing where on keeps the trace at the test's line
    // instead of this one.
    refusedThenAllowed(
        without, attempt, [&] { return QString::number(count(countQuery)); }, QString::number(whileRefused),
        QString::number(afterAllowed), where);
}

void FormWriteRights::refusedWithout(const QStringList& without, const Attempt& attempt, const Reading& read,
                                     const QString& whileRefused, std::source_location where) {
    logInWithout(without);
    checkedAttempt(attempt, true, read, whileRefused, "refused", where);
}

void FormWriteRights::allowedWithout(const QStringList& without, const Attempt& attempt, const Reading& read,
                                     const QString& afterAllowed, std::source_location where) {
    logInWithout(without);
    // With refused false the attempt waits for the success words, and expectRefused queues nothing
    // although without_ is filled.
    checkedAttempt(attempt, false, read, afterAllowed, "allowed without the rights", where);
}

// One matching refusal is expected word for word. With several, which action's text the server
// sends is left open, and with none the declaration and the test disagree.
void FormWriteRights::expectRefusal(const QStringList& rights) {
    const QStringList all = refusals(rights);
    if (all.size() == 1)
        dialogs().expect(ApplicationTitle(), all.front());
    else if (!all.isEmpty())
        dialogs().expectOneOf(ApplicationTitle(), all);
    else
        ADD_FAILURE() << "no declared write needs exactly the rights " << rights.join(u' ').toStdString();
}

std::unique_ptr<Tbxdlf> FormWriteRights::policyList() {
    auto list = std::make_unique<Tbxdlf>();
    list->show();
    list->ksrq_edit->setValue(QStringLiteral("20261201"));
    list->jsrq_edit->setValue(QStringLiteral("20261231"));
    list->searchClick();
    // EXPECT rather than ASSERT, as an ASSERT cannot be used in a function that returns a value.
    // The caller owns the list and works on the row dm->cds_bxdl now stands on.
    EXPECT_TRUE(standOn(dm->cds_bxdl, "bdhm", S("BD2612000002")));
    return list;
}

void FormWriteRights::settleReceipt(const char* field, const QString& value, bool refused) {
    Thtkcxf list;
    list.PayDates.from->setValue(QStringLiteral("20000101"));
    list.PayDates.to->setValue(QStringLiteral("20301231"));
    list.show();
    list.searchClick();
    ASSERT_TRUE(standOn(dm->cds_htsk, field, value));
    // All three boxes are queued before the button runs, in the order they appear: the question,
    // answered yes, then the refusal if there is one, then the form's outcome.
    dialogs().expectAnswer(S("提示"), S("要对该客户款项进行结清吗？"), true);
    expectRefused(refused);
    dialogs().expectInfo(told(refused, "该客户款项结账失败", "该客户款项结账成功。"));
    list.jz_btn->run();
}

void FormWriteRights::inProspectEditor(const char* zyh, const std::function<void(Tgkjdxjf&)>& script) {
    Tgkjdf list;
    list.Dates.enabled->setChecked(false);
    // Standing on the row comes before opening, since the open action is given no prospect of its
    // own.
    ASSERT_TRUE(standOn(list.SearchAction, dm->cds_gkjd, "zyh", S(zyh)));
    inDialogOf<Tgkjdxjf>(QStringLiteral("gkjdxjf"), list.OpenAction, script);
}

void FormWriteRights::searchForQian(Tgkjdshf& list) {
    list.CustomerEdit->setText(S("钱"));
    list.NewUnauditedBox->setChecked(false);
    list.FollowUpUnauditedBox->setChecked(false);
    list.SearchAction->run();
}

void FormWriteRights::inAuditListEditor(const std::function<void(Tgkjdxjf&)>& script,
                                        FormAction* Tgkjdshf::*action) {
    Tgkjdshf list;
    searchForQian(list);
    // The search must leave exactly one row, because the editor is opened without locating the
    // prospect first.
    ASSERT_EQ(dm->cds_gkjd->RecordCount(), 1);
    inDialogOf<Tgkjdxjf>(
        QStringLiteral("gkjdxjf"),
        [&] {
            // The action is a member pointer because the list it belongs to is made only here, out
            // of the test's reach.
            if (action)
                (list.*action)->run();
            else
                list.openClick();
        },
        script);
}

// The flag decides, not without_, which keeps its rights after logInAsAdministrator.
void FormWriteRights::expectRefused(bool refused) {
    if (refused) expectRefusal(without_);
}

QStringList FormWriteRights::savingRights(const char* table) {
    return WriteRights::declared().savePermit(QString::fromUtf8(table)).rights;
}

// Takes the refusal from the table's save permit, so it depends neither on without_ nor on a
// search through the declared writes.
void FormWriteRights::expectNumberDrawRefused(const char* table) {
    dialogs().expect(ApplicationTitle(),
                     WriteRights::refusal(WriteRights::declared().savePermit(QString::fromUtf8(table))));
}

void FormWriteRights::expectToldAsError(bool refused, const char* failed, const char* done) {
    // Queued first, because the client shows the server's refusal before the form reports its
    // failure.
    expectRefused(refused);
    if (refused)
        dialogs().expectError(S(failed));
    else
        dialogs().expectInfo(S(done));
}

::testing::AssertionResult standOn(ClientDataSet* ds, const char* field, const QString& value) {
    if (ds->Locate(QString::fromUtf8(field), value)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no row whose " << field << " is " << value.toStdString();
}

::testing::AssertionResult standOn(FormAction* search, ClientDataSet* ds, const char* field,
                                   const QString& value) {
    search->run();
    return standOn(ds, field, value);
}

void put(ClientDataSet* ds, const char* field, const QString& value) {
    // A row already being edited or inserted is left in that state. Setting two fields therefore
    // calls Edit for the first only, and nothing is posted here.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromUtf8(field)).SetAsString(value);
}

void put(ClientDataSet* ds, const FieldValues& values) {
    for (const auto& [field, value] : values)
        put(ds, field, S(value));
}

void FormWriteRights::inDialog(const QString& className, const std::function<void()>& open,
                               const std::function<void(QDialog&)>& script) {
    bool shown = false;
    // The handler is registered before open() because a modal dialog holds open() until it closes;
    // the script runs inside that call, which is why locals can be captured by reference.
    dialogs().expectModal(className, [&](QDialog& d) {
        shown = true;
        left_ = nullptr;
        script(d);
        // A dialog left visible would keep open() from returning, so it is rejected, except where
        // leave() has already tried that.
        if (d.isVisible() && left_ != &d) d.reject();
        // Cleared so that a later dialog at the same address is not taken for the one left.
        left_ = nullptr;
    });
    open();
    EXPECT_TRUE(shown) << className.toStdString() << " was not shown";
    EXPECT_EQ(dialogs().pending(), 0);
}

void FormWriteRights::inDialog(const QString& className, FormAction* open,
                               const std::function<void(QDialog&)>& script) {
    inDialog(
        className, [open] { open->run(); }, script);
}

void FormWriteRights::leave(QDialog& dialog, ClientDataSet* changed) {
    if (!dialog.isVisible()) return;
    left_ = &dialog;
    // The changes are dropped before the dialog is rejected. Leniency covers only that one call,
    // so boxes shown afterwards are again checked against the expected ones.
    if (changed) changed->CancelUpdates();
    dialogs().setLenient(true);
    dialog.reject();
    dialogs().setLenient(false);
}

} // namespace tarvik::testing
