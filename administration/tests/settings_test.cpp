// The system settings ("configure.ini" and the dealer's message, sharing and update parameters)
// and the base settings' lists on the demo database.

#include "administration/adminforms.h"
#include "administration/jcxx.h"
#include "administration/xtsz.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/publogin.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "platform/ui/picklistdelegate.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "testing/loggedinclient.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// These strings serve both as keys in the "login" section of the ini file and as keys into the
// form's IniBoxes, so a switch added to the form needs its key here to be tested.
const QStringList kIniKeys{"xsl", "cdzk", "kltcq", "dhbtcq", "ic", "pfq"};
// Saving asks this question before anything else; the answer decides whether the outlets get the
// head office's message settings.
const QString kAskSync = QStringLiteral("是否将欢迎短信方案同步到下属网点？");
const QString kSaved = QStringLiteral("信息保存成功! ");

// What the settings tests read from the database of a logged-in client.
struct SettingsProbe {
    // Borrowed, so a probe must not outlive its client. Taking the client as a member lets the
    // same queries run against either database backend.
    LoggedInClient& client;
    QVariant scalar(const QString& sql) { return client.server().scalar(sql); }
    // The stored value (mc or memo) of a parameter of a branch; "<none>" when there is no row.
    QString parameter(const QString& branch, const QString& code, const char* column = "mc") {
        // An empty branch means the head office: coalesce makes a null fgsh and an empty one match
        // the same ''.
        const QString where =
            QStringLiteral(" from jxs_cssz where jxsh = '100001' and coalesce(fgsh, '') = '%1' "
                           "and bh = '%2'")
                .arg(branch, code);
        // Counting first tells a missing row from a row whose value is empty or null; both would
        // otherwise come back as an empty string.
        if (scalar(QStringLiteral("select count(*)") + where).toInt() == 0) return QStringLiteral("<none>");
        // The column name is spliced in as SQL text, so it must be a real column. Trimming makes a
        // blank-padded column compare equal to the plain text.
        return scalar(QStringLiteral("select %1").arg(QLatin1String(column)) + where).toString().trimmed();
    }
    // Counts over all branches, since fgsh is not in the condition. A result of 1 therefore also
    // proves that no outlet holds a copy.
    int rows(const QString& code) {
        return scalar(QStringLiteral("select count(*) from jxs_cssz where jxsh = '100001' and bh = '%1'")
                          .arg(code))
            .toInt();
    }
    // Lists the dealer's outlet numbers in ascending order.
    QStringList outlets() {
        QStringList out;
        const int n = scalar(QStringLiteral("select count(*) from jxs_fgs where jxsh = '100001'")).toInt();
        // scalar() yields one value per query, so the rows are fetched one by one. The order by
        // keeps the offsets stable: offset 0 is the lowest number, offset n - 1 the highest.
        for (int i = 0; i < n; ++i)
            out << scalar(
                       QStringLiteral("select fgsh from jxs_fgs where jxsh = '100001' order by fgsh limit 1 "
                                      "offset %1")
                           .arg(i))
                       .toString()
                       .trimmed();
        return out;
    }
    // The answers are queued before the click because the boxes open while the save is running:
    // first the sync question, then the success message. The tests do not touch a form again after
    // this call; they build a new one to see what was stored.
    void saveAnswering(Txtszf& form, bool sync) {
        client.dialogs().expectAnswer(QStringLiteral("提示"), kAskSync, sync);
        client.dialogs().expect(QStringLiteral("提示"), kSaved);
        form.SpeedButton1Click();
    }
};

// Gives the tests the probe's queries under short names. The queries live in SettingsProbe and not
// here because the helpers shared with the Postgres tests have no fixture to call.
class SettingsTest : public LoggedInTest {
  protected:
    // Made anew for each call, which costs nothing as the probe holds just a reference.
    SettingsProbe probe() { return {client()}; }
    QVariant scalar(const QString& sql) { return probe().scalar(sql); }
    // Opens the real file in the folder GetExeDir() returns, the same one the form uses. A test
    // that needs a key to be missing has to delete it first.
    IniFile ini() { return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini"))); }
    QString parameter(const QString& branch, const QString& code, const char* column = "mc") {
        return probe().parameter(branch, code, column);
    }
    int rows(const QString& code) { return probe().rows(code); }
    QStringList outlets() { return probe().outlets(); }
    void saveAnswering(Txtszf& form, bool sync) { probe().saveAnswering(form, sync); }
};

} // namespace

// A missing key counts as on, and saving then writes each switch out as an explicit "1".
TEST_F(SettingsTest, ANewWorkstationShowsEverySwitchOnAndSavesThemAsOne) {
    // Without its keys in the "login" section the file looks like that of a workstation where
    // nothing was ever saved.
    IniFile file = ini();
    for (const QString& key : kIniKeys)
        file.DeleteKey(QStringLiteral("login"), key);
    auto* form = new Txtszf;
    for (const QString& key : kIniKeys)
        EXPECT_TRUE(form->IniBoxes.value(key)->isChecked()) << key.toStdString();
    EXPECT_EQ(form->IniBoxes.value("dhbtcq")->text(), QStringLiteral("启用Vornel电话宝"));
    saveAnswering(*form, false);
    // The form has written the file since this object was opened, so it must be read again before
    // the checks.
    file.Reload();
    for (const QString& key : kIniKeys)
        EXPECT_EQ(file.ReadString(QStringLiteral("login"), key), QStringLiteral("1")) << key.toStdString();

    // "0" shows off (blanks around it too); anything else on; unticking writes "0".
    file.WriteString(QStringLiteral("login"), QStringLiteral("xsl"), QStringLiteral(" 0 "));
    // A value that is neither "0" nor "1" shows the box ticked, and the next save replaces it by a
    // plain "1".
    file.WriteString(QStringLiteral("login"), QStringLiteral("pfq"), QStringLiteral("x"));
    form = new Txtszf;
    EXPECT_FALSE(form->IniBoxes.value("xsl")->isChecked());
    EXPECT_TRUE(form->IniBoxes.value("pfq")->isChecked());
    // Three ways to a stored value are checked after this save: xsl goes from " 0 " to "0"
    // untouched, cdzk from ticked to "0" by hand, and pfq from "x" to "1".
    form->IniBoxes.value("cdzk")->setChecked(false);
    saveAnswering(*form, false);
    file.Reload();
    EXPECT_EQ(file.ReadString(QStringLiteral("login"), QStringLiteral("xsl")), QStringLiteral("0"));
    EXPECT_EQ(file.ReadString(QStringLiteral("login"), QStringLiteral("cdzk")), QStringLiteral("0"));
    EXPECT_EQ(file.ReadString(QStringLiteral("login"), QStringLiteral("pfq")), QStringLiteral("1"));
}

// Follows the parameters through two saves. The first writes switches, minutes and bodies, a new
// form reads them back, and the second save takes some away again.
TEST_F(SettingsTest, TheMessageParametersAreWrittenAgainAndReadBack) {
    // A row of a switch counts whatever it holds.
    client().server().exec(
        QStringLiteral("delete from jxs_cssz where jxsh = '100001' and bh in ('DXFS', 'GXKH', "
                       "'DXSJ', 'DXNR', 'SJDXNR', 'DCDXNR', 'JCDXNR', 'SJDXFS', 'DCDXFS', "
                       "'JCDXFS')"));
    client().server().exec(
        QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'SJDXFS', 'x')"));
    // Set before the form is built, as the visibility of the folder field is checked right after
    // construction.
    DeployKind = QStringLiteral("1");
    auto* form = new Txtszf;
    EXPECT_TRUE(form->ParameterBoxes.value("SJDXFS")->isChecked());
    EXPECT_FALSE(form->ParameterBoxes.value("DXFS")->isChecked());
    // The form is not shown in this test, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the field itself is hidden.
    EXPECT_FALSE(form->FolderEdit->isVisibleTo(form)); // only for deployment type "2"

    form->ParameterBoxes.value("DXFS")->setChecked(true);
    form->ParameterBoxes.value("GXKH")->setChecked(true);
    form->ParameterBoxes.value("SJDXFS")->setChecked(false);
    form->MinutesEdit->setFocus();
    // Real key strokes are needed here, since setText() goes past a line edit's input checks. Of
    // the four characters typed, "a" and "-" are refused and "30" remains.
    QTest::keyClicks(form->MinutesEdit, QStringLiteral("3a0-"));
    EXPECT_EQ(form->MinutesEdit->text(), QStringLiteral("30"));
    // The outer blanks must be gone when the next form shows the text, and the apostrophe must
    // survive the trip through the SQL.
    form->Bodies.value("DXNR")->setPlainText(QStringLiteral("  欢迎光临，王's 店  "));
    form->Bodies.value("JCDXNR")->setPlainText(QStringLiteral("   "));
    saveAnswering(*form, false);

    // A ticked switch is stored as a row holding a fixed phrase; an unticked one has no row at
    // all, as SJDXFS shows, whose row from the setup must be gone.
    EXPECT_EQ(parameter("", "DXFS"), QStringLiteral("发送短信"));
    EXPECT_EQ(parameter("", "GXKH"), QStringLiteral("共享客户资料"));
    EXPECT_EQ(parameter("", "SJDXFS"), QStringLiteral("<none>"));
    EXPECT_EQ(parameter("", "DXSJ"), QStringLiteral("30"));
    EXPECT_EQ(parameter("", "DXNR", "memo"), QStringLiteral("欢迎光临，王's 店"));
    EXPECT_EQ(parameter("", "JCDXNR", "memo"), QStringLiteral("<none>")); // a blank body leaves no row
    // The sync question was answered with no, so the outlets must have stayed without a row.
    for (const QString& outlet : outlets())
        EXPECT_EQ(parameter(outlet, "DXFS"), QStringLiteral("<none>"));

    // A second form gets its contents from the database, which proves that reading and writing
    // agree on codes and columns.
    form = new Txtszf;
    EXPECT_TRUE(form->ParameterBoxes.value("DXFS")->isChecked());
    EXPECT_TRUE(form->ParameterBoxes.value("GXKH")->isChecked());
    EXPECT_EQ(form->MinutesEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(form->Bodies.value("DXNR")->toPlainText(), QStringLiteral("欢迎光临，王's 店"));

    // Saving again keeps one row each; unticking sharing removes its row.
    form->ParameterBoxes.value("GXKH")->setChecked(false);
    // Empty minutes behave like a blank body: the row goes away instead of being stored empty.
    form->MinutesEdit->clear();
    saveAnswering(*form, false);
    // Had the second save inserted without replacing the first save's row, this would be 2.
    EXPECT_EQ(rows("DXFS"), 1);
    EXPECT_EQ(rows("DXNR"), 1);
    EXPECT_EQ(parameter("", "GXKH"), QStringLiteral("<none>"));
    EXPECT_EQ(parameter("", "DXSJ"), QStringLiteral("<none>"));
}

namespace {

// Syncing replaces the outlets' message settings by the head office's; sharing and the update
// folder stay per branch.
void SyncToOutlets(SettingsProbe p) {
    // Read before the save, so that the checks run over the same outlets that were prepared.
    const QStringList branches = p.outlets();
    // Two outlets are needed: the first gets rows of its own beforehand, the second serves as the
    // untouched one to compare with. On a failure the assertion leaves just this helper.
    ASSERT_GE(branches.size(), 2);
    DeployKind = QStringLiteral("2");
    // An outlet's own message settings are replaced, its sharing switch stays.
    p.client.server().exec(
        QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, memo) values ('100001', '%1', "
                       "'SJDXNR', 'old')")
            .arg(branches[0]));
    // This outlet shares its customers by its own choice. The row must still be there after the
    // sync, although the sync rewrites the outlet's message rows.
    p.client.server().exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '%1', "
                                          "'GXKH', '共享客户资料')")
                               .arg(branches[0]));
    auto* form = new Txtszf;
    ASSERT_TRUE(form->FolderEdit->isVisibleTo(form));
    form->FolderEdit->setText(QStringLiteral("\\\\server\\update"));
    form->ParameterBoxes.value("JCDXFS")->setChecked(true);
    // Sharing is also ticked at the head office, so a sync that wrongly copied it would show up at
    // the second outlet, which has no such row.
    form->ParameterBoxes.value("GXKH")->setChecked(true);
    form->MinutesEdit->setText(QStringLiteral("15"));
    form->Bodies.value("DCDXNR")->setPlainText(QStringLiteral("感谢订车"));
    // The head office thus has no SJDXNR text. The sync has to carry this absence over too, which
    // means deleting the 'old' row of the first outlet.
    for (QPlainTextEdit* body : {form->Bodies.value("DXNR"), form->Bodies.value("SJDXNR")})
        body->clear();
    p.saveAnswering(*form, true);

    // The empty string in front stands for the head office in parameter(), so the loop checks the
    // source of the sync and all its targets alike.
    for (const QString& branch : QStringList{QString()} + branches) {
        SCOPED_TRACE(branch.toStdString());
        EXPECT_EQ(p.parameter(branch, "JCDXFS"), QStringLiteral("发送短信"));
        EXPECT_EQ(p.parameter(branch, "DXSJ"), QStringLiteral("15"));
        EXPECT_EQ(p.parameter(branch, "DCDXNR", "memo"), QStringLiteral("感谢订车"));
        EXPECT_EQ(p.parameter(branch, "SJDXNR", "memo"), QStringLiteral("<none>"));
    }
    // The folder is stored for the head office and must not reach the outlets, unlike the message
    // rows checked in the loop.
    EXPECT_EQ(p.parameter("", "GXSJ"), QStringLiteral("\\\\server\\update"));
    EXPECT_EQ(p.parameter(branches[1], "GXSJ"), QStringLiteral("<none>"));
    // The first outlet keeps the row it had and the second gets none, so the head office's tick
    // has changed neither.
    EXPECT_EQ(p.parameter(branches[0], "GXKH"), QStringLiteral("共享客户资料"));
    EXPECT_EQ(p.parameter(branches[1], "GXKH"), QStringLiteral("<none>"));

    // An emptied folder removes the row.
    form = new Txtszf;
    EXPECT_EQ(form->FolderEdit->text(), QStringLiteral("\\\\server\\update"));
    form->FolderEdit->clear();
    p.saveAnswering(*form, false);
    EXPECT_EQ(p.parameter("", "GXSJ"), QStringLiteral("<none>"));
}

} // namespace

TEST_F(SettingsTest, SyncingHandsTheMessagesToEveryOutletButNotSharingOrTheFolder) {
    // Runs on the fixture's own client; the Postgres test below repeats the same checks on the
    // other backend.
    SyncToOutlets(probe());
}

TEST(SettingsOnPostgres, SyncingHandsTheMessagesToEveryOutletButNotSharingOrTheFolder) {
    // With fewer than two backends configured there is no Postgres server to log in to, so the
    // test is skipped and not failed.
    if (testBackends().size() < 2) GTEST_SKIP() << "TARVIK_TEST_PG is not set";
    LoggedInClient client(LoginAs(), TestBackend::Postgres);
    // Everything that follows needs a logged-in session, so the test stops here when the login did
    // not work.
    ASSERT_TRUE(client.loggedIn());
    SyncToOutlets({client});
}

// A save has to be all or nothing. One text is made to fail at the database, and the other, which
// would be accepted by itself, must keep its old value.
TEST_F(SettingsTest, ASaveThatFailsHalfWayLeavesTheOldParametersWhole) {
    // Clears both texts first, so the row inserted next is the single DXNR row and its "old
    // welcome" is the value to be kept.
    client().server().exec(
        QStringLiteral("delete from jxs_cssz where jxsh = '100001' and bh in ('DXNR', 'DCDXNR')"));
    client().server().exec(QStringLiteral(
        "insert into jxs_cssz (jxsh, fgsh, bh, memo) values ('100001', '', 'DXNR', 'old welcome')"));
    // Makes the database refuse any insert of DCDXNR. raise(abort, ...) is SQLite's trigger
    // syntax, so this test cannot run on Postgres as it stands.
    client().server().exec(
        QStringLiteral("create trigger refuse_dcdxnr before insert on jxs_cssz when new.bh = "
                       "'DCDXNR' begin select raise(abort, 'refused by test'); end"));
    auto* form = new Txtszf;
    form->Bodies.value("DXNR")->setPlainText(QStringLiteral("new welcome"));
    form->Bodies.value("DCDXNR")->setPlainText(QStringLiteral("order thanks"));
    // No success message is queued here, which is why saveAnswering() is not used: after the sync
    // question comes an error box instead.
    dialogs().expectAnswer(QStringLiteral("提示"), kAskSync, false);
    dialogs().answer(mbOk); // the database's refusal
    form->OkButton->click();
    // The wording around the refusal is left open; it is enough that the last box passes on the
    // trigger's own text.
    EXPECT_TRUE(dialogs().boxes().last().text.contains(QStringLiteral("refused by test")));
    EXPECT_EQ(parameter("", "DXNR", "memo"), QStringLiteral("old welcome"));
    // After the refused save the form still exists and belongs to the test, which has to free it.
    delete form;
}

TEST_F(SettingsTest, TheDispatcherHasEveryAdministrationForm) {
    FormRegistry registry;
    // The registry is a local variable, so the global pointer is set just for the registration and
    // reset to null before the registry goes out of scope.
    SetFormRegistry(&registry);
    RegisterAdminForms();
    SetFormRegistry(nullptr);
    for (const char* cls : {"Txtszf", "Tjcxx_f", "Tshszf", "Tycclf"})
        EXPECT_TRUE(registry.contains(QString::fromLatin1(cls))) << cls;
    // The caller owns the created form, hence the unique_ptr. The cast then proves that the name
    // leads to the right class and not merely to some widget.
    std::unique_ptr<QWidget> form(registry.create(QStringLiteral("Tjcxx_f")));
    EXPECT_TRUE(qobject_cast<Tjcxx_f*>(form.get()));
}

// ---------------------------------------------------------------- base settings

namespace {

// One list to try out: the caption selects its page, and the values are used twice, once as input
// for the new row and once as the condition that finds it in the table.
struct ListCase {
    const char* caption;
    const char* table;
    QList<QPair<const char*, QVariant>> values; // typed into the new row
    bool own;                                   // saved with the dealer number
};

// Drives the lists through dm->cds_pub, the one dataset that holds whichever list is open. A list
// must therefore be shown before a row is added.
class BaseListsTest : public SettingsTest {
  protected:
    // Post() leaves the row in the client's dataset; the table gets it when SaveAction runs.
    // Calling this twice before a save collects two new rows.
    void addRow(Tjcxx_f& form, const QList<QPair<const char*, QVariant>>& values) {
        ASSERT_TRUE(form.Cycle->AddAction->run());
        ClientDataSet* ds = dm->cds_pub;
        for (const auto& [field, value] : values)
            ds->FieldByName(QString::fromLatin1(field)).SetValue(value);
        ds->Post();
    }
    // Queues the confirmation and the closing message before running the save. The blanks around
    // the outcome are part of the expected text.
    void save(Tjcxx_f& form, const QString& outcome = QStringLiteral("   信息保存成功！    ")) {
        dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要保存您所做的修改吗？"), true);
        dialogs().expect(QStringLiteral("信息"), outcome);
        form.Cycle->SaveAction->run();
    }
};

} // namespace

TEST_F(BaseListsTest, EveryPageShowsItsListAndItOpensOnTheBrandSeries) {
    Tjcxx_f form;
    EXPECT_EQ(form.Groups->tabText(0), QStringLiteral(" 专用"));
    EXPECT_EQ(form.Groups->tabText(1), QStringLiteral(" 公用"));
    EXPECT_EQ(form.OwnPages->count(), 16);
    EXPECT_EQ(form.SharedPages->count(), 19);
    // No ShowList() has been called yet, so this checks the page the form opens by itself.
    ASSERT_TRUE(form.CurrentList());
    EXPECT_EQ(form.CurrentList()->caption, QStringLiteral("品牌车系"));
    EXPECT_EQ(dm->cds_pub->RecordCount(), scalar(QStringLiteral("select count(*) from ppcx")).toInt());
    EXPECT_EQ(form.CurrentGrid()->visibleCaptions(),
              QStringList({QStringLiteral("品牌"), QStringLiteral("车系")}));
    // A list opens for reading: saving is disabled and the grid takes no input until an add or
    // edit action starts.
    EXPECT_FALSE(form.Cycle->SaveAction->isEnabled());
    EXPECT_EQ(form.CurrentGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Every list opens on its table (own lists with the dealer's rows only).
    for (const auto* lists : {&Tjcxx_f::OwnLists(), &Tjcxx_f::SharedLists()})
        for (const BaseList& list : *lists) {
            SCOPED_TRACE(list.caption.toStdString());
            // Boxes left over from an earlier list are dropped, so one found below belongs to the
            // list named in the trace.
            dialogs().clear();
            ASSERT_TRUE(form.ShowList(list.caption));
            EXPECT_EQ(form.CurrentList()->caption, list.caption);
            EXPECT_TRUE(dm->cds_pub->Active());
            EXPECT_TRUE(dialogs().boxes().isEmpty())
                << dialogs().texts().join(QLatin1Char('|')).toStdString();
        }

    // Only editable system parameters, by code.
    ASSERT_TRUE(form.ShowList(QStringLiteral("参数设置")));
    ClientDataSet* ds = dm->cds_pub;
    EXPECT_EQ(ds->RecordCount(), scalar(QStringLiteral("select count(*) from cssz where bz = '1'")).toInt());
    // Guards against an empty list, with which the loop below would check nothing and still pass.
    EXPECT_GT(ds->RecordCount(), 0);
    QString previous;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        EXPECT_EQ(ds->FieldByName("bz").AsString(), QStringLiteral("1"));
        // Equal neighbours are allowed, a falling code is not. The empty starting value sorts
        // before any code, so the first row passes.
        EXPECT_LE(previous, ds->FieldByName("bh").AsString());
        previous = ds->FieldByName("bh").AsString();
    }
}

namespace {

// Adds a row to lists of every kind, saves, checks it stored (with the dealer number on the
// dealer's own lists) and deletes it again.
void AddAndDeleteOnEveryKindOfList(LoggedInClient& client) {
    // Covers text and number fields as well as dealer-owned and shared lists. The rows must not
    // occur in the demo data, because exactly one match is expected after the save.
    const QList<ListCase> cases{
        {"潜在客户类别", "b_khlb", {{"lb", QStringLiteral("试验类")}, {"ms", QStringLiteral("说明")}}, true},
        // The visible dealer column is overwritten with the logged-in dealer.
        {"竞争品牌", "b_jzpp", {{"jxsh", QStringLiteral("999999")}, {"pp", QStringLiteral("某品牌")}}, true},
        {"优惠审核级别", "yhshjb", {{"shjb", 9}, {"zw", QStringLiteral("总经理")}}, true},
        {"车辆延保", "b_clyb", {{"dm", QStringLiteral("T9")}, {"mc", QStringLiteral("三年")}}, true},
        {"品牌车系", "ppcx", {{"pp", QStringLiteral("试验牌")}, {"cx", QStringLiteral("试验系")}}, true},
        {"银行", "b_yh", {{"yh", QStringLiteral("试验银行")}}, false},
        {"销售类型", "b_xslx", {{"dm", QStringLiteral("T9")}, {"mc", QStringLiteral("试验")}}, false},
    };
    // Counts the case's row in its table. Starting from "1=1" lets each condition be added with "
    // and": for the discount levels it becomes 1=1 and shjb = '9' and zw = '总经理' and trim(jxsh) =
    // '100001'. A typed jxsh is left out, as the save replaces it.
    const auto stored = [&](const ListCase& c) {
        QString where = QStringLiteral("1=1");
        for (const auto& [field, value] : c.values)
            if (QLatin1String(field) != QLatin1String("jxsh"))
                where += QStringLiteral(" and %1 = '%2'").arg(QLatin1String(field), value.toString());
        if (c.own) where += QStringLiteral(" and trim(jxsh) = '100001'");
        return client.server()
            .scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.table), where))
            .toInt();
    };
    ScriptedDialogs& dialogs = client.dialogs();
    // A single form walks through all the cases, so each list also has to open properly after an
    // add and a delete on the one before.
    Tjcxx_f form;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(form.ShowList(QString::fromUtf8(c.caption)));
        ClientDataSet* ds = dm->cds_pub;
        const int before = ds->RecordCount();
        ASSERT_TRUE(form.Cycle->AddAction->run());
        for (const auto& [field, value] : c.values)
            ds->FieldByName(QString::fromLatin1(field)).SetValue(value);
        ds->Post();
        // With an unsaved row in the list, deleting and editing are locked and the grid accepts
        // input; the save brings the list back to reading.
        EXPECT_FALSE(form.Cycle->DeleteAction->isEnabled());
        EXPECT_FALSE(form.Cycle->EditAction->isEnabled());
        EXPECT_NE(form.CurrentGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        dialogs.expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要保存您所做的修改吗？"), true);
        dialogs.expect(QStringLiteral("信息"), QStringLiteral("   信息保存成功！    "));
        form.Cycle->SaveAction->run();
        EXPECT_EQ(stored(c), 1);
        EXPECT_FALSE(form.Cycle->SaveAction->isEnabled());
        // The saved row must be in the open list too, without the page being shown again.
        EXPECT_EQ(ds->RecordCount(), before + 1);

        // Deleting works on the current row, so the new row is looked up by its last value first.
        // That value has to be unique in the list; if another row were hit, stored() would still
        // give 1 below.
        const auto& [field, value] = c.values.last();
        ASSERT_TRUE(ds->Locate(QString::fromLatin1(field), value));
        dialogs.expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要删除该记录吗？"), true);
        dialogs.expect(QStringLiteral("信息"), QStringLiteral("   信息删除成功！    "));
        form.Cycle->DeleteAction->run();
        EXPECT_EQ(stored(c), 0);
    }
    // stored() passes over the typed dealer number, so this looks for it directly: 999999 must not
    // have reached the table.
    EXPECT_EQ(
        client.server().scalar(QStringLiteral("select count(*) from b_jzpp where jxsh = '999999'")).toInt(),
        0);
}

} // namespace

TEST_F(BaseListsTest, RowsAreAddedAndDeletedOnEveryKindOfList) {
    AddAndDeleteOnEveryKindOfList(client());
}

TEST(BaseListsOnPostgres, RowsAreAddedAndDeletedOnEveryKindOfList) {
    if (testBackends().size() < 2) GTEST_SKIP() << "TARVIK_TEST_PG is not set";
    LoggedInClient client(LoginAs(), TestBackend::Postgres);
    ASSERT_TRUE(client.loggedIn());
    AddAndDeleteOnEveryKindOfList(client);
}

// Two new rows share the level 8 and the database rejects the save. The first row would be fine by
// itself, so a count of 0 shows that the rows are stored together or not at all.
TEST_F(BaseListsTest, ARefusedRowKeepsTheListInEditAndStoresNothing) {
    Tjcxx_f form;
    ASSERT_TRUE(form.ShowList(QStringLiteral("优惠审核级别")));
    addRow(form, {{"shjb", 8}, {"zw", QStringLiteral("总经理")}});
    addRow(form, {{"shjb", 8}, {"zw", QStringLiteral("销售经理")}});
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要保存您所做的修改吗？"), true);
    dialogs().answer(mbOk); // the database's message about the rejected row
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("   信息保存失败！    "));
    form.Cycle->SaveAction->run();
    // The list stays in edit after the failure, so the rows can be corrected and saved again.
    EXPECT_TRUE(form.Cycle->SaveAction->isEnabled());
    EXPECT_TRUE(form.Cycle->editing());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from yhshjb where shjb = 8")).toInt(), 0);
}

TEST_F(BaseListsTest, AStoredRowIsEditedAfterEdit) {
    client().server().exec(
        QStringLiteral("insert into yhshjb (jxsh, shjb, zw) values ('100001', 7, '财务')"));
    Tjcxx_f form;
    ASSERT_TRUE(form.ShowList(QStringLiteral("优惠审核级别")));
    // Makes the inserted row the current one, since the field set further down belongs to
    // whichever row is current.
    ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("shjb"), 7));
    ASSERT_TRUE(form.Cycle->EditAction->run());
    EXPECT_FALSE(form.Cycle->DeleteAction->isEnabled());
    EXPECT_TRUE(form.Cycle->SaveAction->isEnabled());
    // Unlike addRow(), nothing is posted here, so the save itself has to take up the change still
    // pending in the row.
    dm->cds_pub->FieldByName("zw").SetAsString(QStringLiteral("前台"));
    save(form);
    EXPECT_EQ(scalar(QStringLiteral("select zw from yhshjb where jxsh = '100001' and shjb = 7")).toString(),
              QStringLiteral("前台"));
}

// All pages share dm->cds_pub, so opening another list replaces its contents. The posted but
// unsaved row must be gone on return, and the table must not have received it.
TEST_F(BaseListsTest, AnotherPageDropsTheUnsavedRows) {
    Tjcxx_f form;
    ASSERT_TRUE(form.ShowList(QStringLiteral("车辆延保")));
    const int before = dm->cds_pub->RecordCount();
    addRow(form, {{"dm", QStringLiteral("T8")}, {"mc", QStringLiteral("五年")}});
    ASSERT_TRUE(form.ShowList(QStringLiteral("银行")));
    ASSERT_TRUE(form.ShowList(QStringLiteral("车辆延保")));
    EXPECT_EQ(dm->cds_pub->RecordCount(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from b_clyb where dm = 'T8'")).toInt(), 0);
}

// Three price rows differ in dealer and state, and just one of them may feed the pick lists of the
// new row.
TEST_F(BaseListsTest, DiscountLimitsOfferTheDealersActivePriceList) {
    const QString insert =
        QStringLiteral("insert into pzjg (jxsh, wlh, cx, xh, ys, zt) values ('%1', '%2', '%3', "
                       "'%4', '%5', '%6')");
    // T1 is active and its dealer field is a comma-separated list that contains 100001, so it has
    // to be offered; comparing the whole field with the number would miss it.
    client().server().exec(insert.arg("100009,100001", "T1", "甲系", "甲型", "甲色", "1"));
    // T2 belongs to the dealer but has zt 0, and T3 is active but belongs to 100002. Each fails
    // exactly one of the two conditions.
    client().server().exec(insert.arg("100001", "T2", "乙系", "乙型", "乙色", "0"));
    client().server().exec(insert.arg("100002", "T3", "丙系", "丙型", "丙色", "1"));
    Tjcxx_f form;
    ASSERT_TRUE(form.ShowList(QStringLiteral("优惠金额")));
    ASSERT_TRUE(form.Cycle->AddAction->run());
    DataGrid* grid = form.CurrentGrid();
    const QList<QPair<QString, QString>> offered{{"cx", "甲系"}, {"xh", "甲型"}, {"ys", "甲色"}};
    for (const auto& [field, mine] : offered) {
        // The cast gives null when a column has no pick list, and the assertion below stops the
        // test before the pointer is used.
        auto* list = qobject_cast<PickListDelegate*>(grid->itemDelegateForColumn(grid->modelColumnOf(field)));
        ASSERT_TRUE(list) << field.toStdString();
        EXPECT_TRUE(list->items().contains(mine));
        // The first character alone marks the rows to be kept out: 乙 for the inactive one, 丙 for
        // the other dealer's. Other demo entries may appear.
        for (const QString& other : list->items())
            EXPECT_FALSE(other.startsWith(QStringLiteral("乙")) || other.startsWith(QStringLiteral("丙")))
                << other.toStdString();
    }
}
