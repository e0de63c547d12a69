// The customer archive: the record's date checks, its save and audit refusals in order, the family
// members, the referral counts, the audit with its copy into the after-sales system (and a failing
// copy that keeps the audit), the read-only audited record; the list's visibility rule, its marks and
// text message, and the import with its verdicts.
#include "care/bdpz.h"
#include "care/careforms.h"
#include "care/caresql.h"
#include "care/hfxx.h"
#include "care/khda.h"
#include "care/khdacxtj2.h"
#include "care/khdanr.h"
#include "care/khdarules.h"
#include "care/khdascfj.h"
#include "care/khdatj.h"
#include "care/khdatx.h"
#include "care/khgh.h"
#include "care/khghtx.h"
#include "care/khhf.h"
#include "care/khhff.h"
#include "care/khhfnr.h"
#include "care/khyjgl.h"
#include "care/tsxx.h"
#include "care/visitrules.h"
#include "care/wjwh.h"
#include "care/xsl.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/fakedevices.h"
#include "platform/office/spreadsheet.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"
#include "platform/win/system.h"
#include "testing/brokenworkbooks.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/statementcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

#include "buildpaths.h"
#include "platform/remote/appserverconnection.h"
#include "testing/testparams.h"
#include "testing/testserver.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

const QString kOpen = QStringLiteral("LYLS5CA26TK000101");    // not yet audited, sold by 王芳
const QString kAudited = QStringLiteral("LYLE3CA26TK000199"); // first-audited, sold by 张伟

// The check reaches as far as the list that CareStatements returns, so a new statement of the care
// forms has to stand in that list to be covered here.
TEST(CareStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(CareStatements());
}

// The expected results fix the order of the checks. "202612" has the wrong length and is Format;
// "2026121x" and "2026-1-8" have eight characters but give no date, so they are Illegal; a real
// date is then held against the range, whose ends 19000101 and 20790606 still pass. A blank inside
// stands for a zero, so "2026 115" becomes 20260115, and blanks around the date are dropped.
TEST(ArchiveRules, TypedDates) {
    const struct {
        const char* typed;
        ArchiveDateCheck check;
        const char* stored;
    } cases[] = {
        {"20261208", ArchiveDateCheck::Ok, "20261208"},   {"20230231", ArchiveDateCheck::Illegal, ""},
        {"18991231", ArchiveDateCheck::Range, ""},        {"19000101", ArchiveDateCheck::Ok, "19000101"},
        {"20790606", ArchiveDateCheck::Ok, "20790606"},   {"20790607", ArchiveDateCheck::Range, ""},
        {"202612", ArchiveDateCheck::Format, ""},         {"2026 115", ArchiveDateCheck::Ok, "20260115"},
        {" 20261208 ", ArchiveDateCheck::Ok, "20261208"}, {"2026-1-8", ArchiveDateCheck::Illegal, ""},
        {"2026121x", ArchiveDateCheck::Illegal, ""},
    };
    for (const auto& c : cases) {
        const ArchiveDate d = CheckArchiveDate(QLatin1String(c.typed));
        EXPECT_EQ(d.check, c.check) << c.typed;
        // A refused text comes back with an empty value, which is why the third column is filled
        // for the Ok cases alone.
        EXPECT_EQ(d.value, QLatin1String(c.stored)) << c.typed;
    }
    // The trailing blanks belong to the messages and are compared too; the form test for the date
    // boxes expects the very same strings.
    EXPECT_EQ(ArchiveDateWarning(ArchiveDateCheck::Illegal), S("非法日期，请修改。            "));
    EXPECT_EQ(ArchiveDateWarning(ArchiveDateCheck::Range), S("日期范围不正确，请修改。            "));
    EXPECT_EQ(ArchiveDateWarning(ArchiveDateCheck::Format), S("日期格式不正确，请修改。            "));
    // A delivery stamp is a date and a time in fourteen digits. Hour 25 fails, a date without a
    // time fails, and 30 February fails although its time is good.
    EXPECT_TRUE(IsDeliveryStamp(QStringLiteral("20261210103045")));
    EXPECT_FALSE(IsDeliveryStamp(QStringLiteral("20261210253045")));
    EXPECT_FALSE(IsDeliveryStamp(QStringLiteral("20261231")));
    EXPECT_FALSE(IsDeliveryStamp(QStringLiteral("20260230103045")));
    // The birthday is the eight characters from the seventh on: 330106 19900101 0022 gives
    // 19900101. A number of ten characters gives what is left, "1990", without padding, so the
    // result need not be a full date.
    EXPECT_EQ(BirthdayOfIdentity(QStringLiteral("330106199001010022")), QStringLiteral("19900101"));
    EXPECT_EQ(BirthdayOfIdentity(QStringLiteral("3301061990")), QStringLiteral("1990"));
    // An empty birthday passes, today passes, and one day later is Later. 20261332 would also sort
    // after today, yet it is Wrong, so a birthday is tested for being a real date before it is
    // compared.
    EXPECT_EQ(CheckFamilyBirthday(QString(), QStringLiteral("20261217")), FamilyBirthday::Ok);
    EXPECT_EQ(CheckFamilyBirthday(QStringLiteral("20261217"), QStringLiteral("20261217")), FamilyBirthday::Ok);
    EXPECT_EQ(CheckFamilyBirthday(QStringLiteral("20261218"), QStringLiteral("20261217")), FamilyBirthday::Later);
    EXPECT_EQ(CheckFamilyBirthday(QStringLiteral("20261332"), QStringLiteral("20261217")), FamilyBirthday::Wrong);
    EXPECT_TRUE(SourceTakesReferrer(S("朋友推荐")));
    EXPECT_TRUE(SourceTakesReferrer(S("用户推荐")));
    // This source differs from the first one in its last word alone and does not count as a
    // recommendation. The referrer test relies on it, because the open archive starts with this
    // source and its referrer box locked.
    EXPECT_FALSE(SourceTakesReferrer(S("朋友介绍")));
}

// The list loads dm->cds_khda and the record form works on the current row of that same dataset,
// so a test can set a field with put and the form sees it. What was really stored is read back
// through archive. Most fixtures further down derive from this one to reuse the registered forms
// and these helpers.
class Archive : public FormsTest {
  protected:
    // RegisterCareForms takes no registry, so r is made the current one before it is called. A
    // fixture that overrides this has to call it first, as the one for the calendar's rights does.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterCareForms();
        // The text-message dialog of the devices stands in as a plain dialog that keeps what it was given.
        r.add(QStringLiteral("Tfdx"), [] { return new QDialog; });
    }
    // The caller deletes the list. The purchase-date limit is taken off by default because it
    // hides archives: with it on, the test of the list's limits finds one of the two.
    Tkhdaf* openList(bool allDates = true) {
        auto* list = new Tkhdaf;
        list->show();
        QApplication::processEvents();
        if (allDates) list->gcrq_check->setChecked(false);
        list->searchClick();
        return list;
    }
    // The record of an archive of the list, as 打开 shows it; the script works the form.
    void withRecord(Tkhdaf* list, const QString& dph, const std::function<void(Tkhdanrf&)>& script) {
        // The row located here is the one openClick opens. A failing ASSERT leaves this helper and
        // not the test, so the script is then skipped while the checks after the call still run.
        ASSERT_TRUE(dm->cds_khda->Locate(QStringLiteral("dph"), dph));
        // The script has to be queued before openClick, since that call returns after the modal
        // record form has closed. The references it captures stay valid because this helper
        // outlasts the form.
        dialogs().expectModal(QStringLiteral("khdanrf"), [&](QDialog& d) { script(static_cast<Tkhdanrf&>(d)); });
        list->openClick();
    }
    // Edit is called from browse state only, so several puts gather in one pending edit and a row
    // being inserted stays an insert. Nothing is posted here; that is left to the form's save or
    // audit.
    static void put(const char* field, const QString& value) {
        ClientDataSet* ds = dm->cds_khda;
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(value);
    }
    // Reads the database and not the dataset, so an edit that is still pending does not show. This
    // is what lets the tests tell a saved value from a typed one.
    QString archive(const char* column, const QString& dph) {
        return text(QStringLiteral("select %1 from khda where dph = '%2'").arg(QLatin1String(column), dph));
    }
};

// Empties all required fields at once and then refills them one by one in the order of
// SaveRequirements. Each save must complain about the first field that is still empty, so two
// checks swapped in the form would bring up the wrong message.
TEST_F(Archive, TheSaveRefusesEmptyValuesInOrder) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        // Within the script this name hides the list form of the outer scope and stands for the
        // requirements.
        const QVector<ArchiveRequirement>& list = SaveRequirements();
        QHash<QString, QString> kept;
        for (const ArchiveRequirement& r : list) {
            if (QLatin1String(r.field) == QLatin1String("dph")) continue; // the key cannot be emptied here
            // The old values are kept before the fields are emptied, so the final save works on a
            // complete record again.
            kept.insert(QLatin1String(r.field), dm->cds_khda->FieldByName(QLatin1String(r.field)).AsString());
            put(r.field, QString());
        }
        for (const ArchiveRequirement& r : list) {
            if (QLatin1String(r.field) == QLatin1String("dph")) continue;
            dialogs().expectInfo(S(r.message));
            EXPECT_FALSE(form.saveClick()) << r.field;
            // The field is refilled after its refusal was seen, which makes the next requirement
            // the first empty one. After the last round nothing is missing and the save below goes
            // through.
            put(r.field, kept.value(QLatin1String(r.field)));
        }
        put("memo", S("已回访"));
        dialogs().expectInfo(S("    已成功保存客户档案！     "));
        EXPECT_TRUE(form.saveClick());
    });
    EXPECT_EQ(archive("memo", kOpen), S("已回访"));
    // The tests run at a fixed time, 10:00:00 on 20261217, so the stamp of the last change can be
    // compared as a whole. The same moment turns up in the audit and opinion tests.
    EXPECT_EQ(archive("zhxgsj", kOpen), QStringLiteral("20261217100000"));
    // No announced box is left over, so each expected refusal really came up.
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Calls the form's own check for leaving a box instead of moving the focus, which keeps the test
// free of window activation. A refused text makes leaveDate answer false and shows the warning
// that belongs to its kind of error.
TEST_F(Archive, LeavingADateBoxChecksWhatWasTyped) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        auto* box = qobject_cast<QLineEdit*>(form.control(QStringLiteral("kprq")));
        const struct {
            const char* typed;
            const char* warning;
        } cases[] = {{"20230231", "非法日期，请修改。            "},
                     {"18991231", "日期范围不正确，请修改。            "},
                     {"202301", "日期格式不正确，请修改。            "}};
        for (const auto& c : cases) {
            box->setText(QLatin1String(c.typed));
            dialogs().expect(S("警告信息"), S(c.warning));
            EXPECT_FALSE(form.leaveDate(QStringLiteral("kprq"))) << c.typed;
        }
        // The box holds a blank where the month's zero would be. Leaving it must put the completed
        // date, 20260208, into the dataset and not the text as typed.
        box->setText(QStringLiteral("2026 208"));
        EXPECT_TRUE(form.leaveDate(QStringLiteral("kprq")));
        EXPECT_EQ(dm->cds_khda->FieldByName(QStringLiteral("kprq")).AsString(), QStringLiteral("20260208"));
        box->setText(QString()); // a blank box is not checked
        EXPECT_TRUE(form.leaveDate(QStringLiteral("kprq")));
        // The delivery time is set in the dataset, not typed. Its hour 25 is refused by
        // leaveDelivery; with hour 10 the same stamp passes.
        put("tcrq", QStringLiteral("20261210253045"));
        dialogs().expectInfo(S("交车日期输入有误，请重新输入！  "));
        EXPECT_FALSE(form.leaveDelivery());
        put("tcrq", QStringLiteral("20261210103045"));
        EXPECT_TRUE(form.leaveDelivery());
        form.reject();
    });
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// One save is refused three times for the same family member: for the missing name, for a birthday
// after today and for one that is no date. The dialogs are announced one at a time, so each
// correction must clear exactly the complaint before it.
TEST_F(Archive, FamilyMembersAreCheckedAndSavedWithTheArchive) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        ClientDataSet* family = form.family();
        form.familyAdd();
        dialogs().expectInfo(S("   家庭成员姓名不允许为空!   "));
        EXPECT_FALSE(form.saveClick());
        family->Edit();
        family->FieldByName(QStringLiteral("jtcyxm")).SetAsString(S("吴小宝"));
        family->FieldByName(QStringLiteral("jtcycw")).SetAsString(S("儿子"));
        // One day after the test's today, 20261217, so this is the smallest birthday that counts
        // as too late.
        family->FieldByName(QStringLiteral("jtcysr")).SetAsString(QStringLiteral("20261218"));
        family->Post();
        dialogs().expectInfo(S(" 家庭成员生日不能大于今天，请重新输入！  "));
        EXPECT_FALSE(form.saveClick());
        family->Edit();
        // Eight characters, the last of them no digit, so the length alone would not catch it.
        family->FieldByName(QStringLiteral("jtcysr")).SetAsString(QStringLiteral("2020013x"));
        family->Post();
        dialogs().expectInfo(S(" 家庭成员生日输入有误，请重新输入！  "));
        EXPECT_FALSE(form.saveClick());
        family->Edit();
        family->FieldByName(QStringLiteral("jtcysr")).SetAsString(QStringLiteral("20200130"));
        family->Post();
        dialogs().expectInfo(S("    已成功保存客户档案！     "));
        EXPECT_TRUE(form.saveClick());
    });
    // The member is stored under the archive's own dph although the test never set one in the
    // family row; the save or familyAdd fills it.
    EXPECT_EQ(text(QStringLiteral("select jtcyxm || jtcysr from khda_jtcy where dph = '%1'").arg(kOpen)),
              S("吴小宝20200130"));
    delete list;
}

// The trigger lets the server refuse the family member. The archive's changed memo must then not
// be stored either, which holds only if both are written as one unit.
TEST_F(Archive, AFailingSaveWritesNeitherTheArchiveNorItsFamily) {
    exec(QStringLiteral("create trigger jtcy_refuses before insert on khda_jtcy begin select raise(abort, 'refused'); end"));
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        put("memo", S("不会保存"));
        form.familyAdd();
        form.family()->Edit();
        // The member gets a name so that the form's own check passes and the refusal comes from
        // the database.
        form.family()->FieldByName(QStringLiteral("jtcyxm")).SetAsString(S("吴小宝"));
        form.family()->Post();
        // Lenient, because the failing save may show further boxes besides the one that matters;
        // the texts are searched afterwards instead.
        dialogs().setLenient(true);
        EXPECT_FALSE(form.saveClick());
        EXPECT_TRUE(dialogs().texts().contains(S("    保存客户档案失败！     ")));
        form.reject();
    });
    // This is the memo the archive had before the test, so the edit left no trace.
    EXPECT_EQ(archive("memo", kOpen), S("演示数据"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from khda_jtcy where jtcyxm = '吴小宝'")), 0);
    delete list;
}

// Two archives of the dealer share one referrer after the save, so both carry the count 2, also
// the one that was not open. The other dealer's archive names the same referrer and must neither
// be counted nor be updated.
TEST_F(Archive, ReferralCountsAreTheDealersOwn) {
    exec(QStringLiteral("update khda set jsr = '陈先生' where dph = '%1'").arg(kAudited));
    // The count 7 could not come out of this data, so finding it unchanged at the end shows that
    // the row was not touched.
    exec(QStringLiteral("insert into khda (dph, jxsh, yhmc, jsr, jscs) values ('OTHERDEALERVIN00001', '100002', "
                        "'别家客户', '陈先生', 7)"));
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        put("xxly", S("朋友推荐"));
        // The source has to be announced to the form before the referrer is set. With the
        // archive's former source the referrer box is locked, and sourceChosen clears a referrer
        // whenever the chosen source is no recommendation.
        form.sourceChosen();
        put("jsr", S("陈先生"));
        dialogs().expectInfo(S("    已成功保存客户档案！     "));
        EXPECT_TRUE(form.saveClick());
    });
    EXPECT_EQ(archive("jscs", kOpen), QStringLiteral("2"));
    EXPECT_EQ(archive("jscs", kAudited), QStringLiteral("2"));
    EXPECT_EQ(archive("jscs", QStringLiteral("OTHERDEALERVIN00001")), QStringLiteral("7"));
    delete list;
}

// Follows the referrer box through three sources. The stored referrer survives opening the record
// under a source that takes none, and it survives the change to a recommending one; it goes when a
// source without a referrer is chosen.
TEST_F(Archive, AReferrerIsOnlyForRecommendedCustomers) {
    exec(QStringLiteral("update khda set jsr = '陈先生', jsfy = 200 where dph = '%1'").arg(kOpen));
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        auto* jsr = qobject_cast<QLineEdit*>(form.control(QStringLiteral("jsr")));
        EXPECT_TRUE(jsr->isReadOnly()); // "朋友介绍" is no recommendation
        put("xxly", S("用户推荐"));
        form.sourceChosen();
        EXPECT_FALSE(jsr->isReadOnly());
        EXPECT_EQ(jsr->text(), S("陈先生"));
        put("xxly", S("路过"));
        form.sourceChosen();
        EXPECT_TRUE(jsr->isReadOnly());
        // Both values go together: the referrer becomes empty and his fee becomes null, not 0. A
        // fee left behind would belong to nobody.
        EXPECT_TRUE(dm->cds_khda->FieldByName(QStringLiteral("jsr")).AsString().isEmpty());
        EXPECT_TRUE(dm->cds_khda->FieldByName(QStringLiteral("jsfy")).IsNull());
        form.reject();
    });
    delete list;
}

// The audit first looks for empty values and stops there without asking. Once they are filled it
// asks, saves the edits still pending and sets the audit fields, so no separate save comes before
// it.
TEST_F(Archive, TheAuditRefusesEmptyValuesAndSavesPendingEditsFirst) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        put("kprq", QString());
        dialogs().expectInfo(S("   开票日期不允许为空!   "));
        form.auditClick();
        // This date and the memo are only in the dataset when the audit starts. The checks after
        // the script find both in the database, which proves that the audit stored them.
        put("kprq", QStringLiteral("20261209"));
        put("memo", S("审核前的修改"));
        // The boxes are expected in the order they are queued: the question, answered with yes,
        // and then the report of success.
        dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
        dialogs().expectInfo(S("该客户档案初审成功。"));
        form.auditClick();
    });
    EXPECT_EQ(archive("zt", kOpen), QStringLiteral("1"));
    // The state and the audit result are two columns and the audit sets both to 1. The auditor and
    // the time are written with them.
    EXPECT_EQ(archive("shjg", kOpen), QStringLiteral("1"));
    EXPECT_EQ(archive("jxsshr", kOpen), S("管理员"));
    EXPECT_EQ(archive("jxsshsj", kOpen), QStringLiteral("20261217100000"));
    EXPECT_EQ(archive("kprq", kOpen), QStringLiteral("20261209"));
    EXPECT_EQ(archive("memo", kOpen), S("审核前的修改"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// With the synchronisation switched on, the audit carries telephone, plate and salesperson into
// the vehicle row and the telephone into two columns of the customer row. The telephone and the
// plate are typed in the same form and not saved beforehand, so the copy must take the values the
// audit has just stored.
TEST_F(Archive, TheAuditCopiesTheOwnerIntoTheAfterSalesSystem) {
    AfterSalesSync = QStringLiteral("1");
    // The archive is already audited in the demo data and is set back to 0 here, because an
    // audited record is locked and its audit button disabled.
    exec(QStringLiteral("update khda set zt = '0' where dph = '%1'").arg(kAudited));
    Tkhdaf* list = openList();
    withRecord(list, kAudited, [&](Tkhdanrf& form) {
        put("lxdh", QStringLiteral("13900000099"));
        put("cph", QStringLiteral("浙A12345"));
        dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
        dialogs().expectInfo(S("该客户档案初审成功。"));
        form.auditClick();
    });
    // The switch is a global of the program, so it is cleared before the checks and does not reach
    // the tests that follow.
    AfterSalesSync.clear();
    EXPECT_EQ(archive("zt", kAudited), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select sj_sjhm || cph || xsgw from t_clxx where dph = '%1'").arg(kAudited)),
              S("13900000099浙A12345张伟"));
    EXPECT_EQ(text(QStringLiteral("select sj || lxrdh from t_khxx where khh = '100001000001'")),
              QStringLiteral("1390000009913900000099"));
    delete list;
}

// The copy is a step after the audit: when it fails, the audit stays and the operator is warned.
// Within the after-sales system it is all or nothing, so the vehicle row must be back at its old
// telephone when the customer row is refused.
TEST_F(Archive, AFailingAfterSalesCopyKeepsTheAuditAndWarns) {
    AfterSalesSync = QStringLiteral("1");
    exec(QStringLiteral("update khda set zt = '0' where dph = '%1'").arg(kAudited));
    // The customer's update fails after the vehicle's: neither stays.
    exec(QStringLiteral(
        "create trigger aftersales.khxx_refuses before update on t_khxx begin select raise(abort, 'store refused'); end"));
    // Read before the audit, as the later comparison needs the telephone the vehicle had, whatever
    // the demo data hold.
    const QString vehicleBefore = text(QStringLiteral("select sj_sjhm from t_clxx where dph = '%1'").arg(kAudited));
    Tkhdaf* list = openList();
    withRecord(list, kAudited, [&](Tkhdanrf& form) {
        put("lxdh", QStringLiteral("13900000099"));
        dialogs().expectQuestion(S("初审后将不能修改相关信息，确认审核通过吗？"), true);
        // The success is told first and the warning follows, and the warning ends with the
        // server's own words from the trigger. Other boxes, or these in another order, would fail
        // the test.
        dialogs().expectInfo(S("该客户档案初审成功。"));
        dialogs().expectWarning(S("客户档案已初审，但未能复制到售后系统：store refused"));
        form.auditClick();
    });
    AfterSalesSync.clear();
    EXPECT_EQ(archive("zt", kAudited), QStringLiteral("1"));
    // The trigger stands on the customer table alone, so the vehicle's update had succeeded when
    // the failure came. The old value shows that it was taken back.
    EXPECT_EQ(text(QStringLiteral("select sj_sjhm from t_clxx where dph = '%1'").arg(kAudited)), vehicleBefore);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The lock covers the boxes and the audit button, with the remark as the exception. Cancelling the
// audit sets the state back to 0 and removes the auditor, and the record then opens unlocked.
TEST_F(Archive, AnAuditedRecordIsReadOnlyButItsRemarkAndCanBeCancelled) {
    Tkhdaf* list = openList();
    withRecord(list, kAudited, [&](Tkhdanrf& form) {
        EXPECT_TRUE(form.isLocked());
        EXPECT_FALSE(form.audit_btn->isEnabled());
        // A text box is locked by making it read-only while the source combo is disabled, so the
        // two are asked in different ways.
        EXPECT_TRUE(qobject_cast<QLineEdit*>(form.control(QStringLiteral("yhmc")))->isReadOnly());
        EXPECT_FALSE(form.control(QStringLiteral("xxly"))->isEnabled());
        EXPECT_FALSE(qobject_cast<DBMemo*>(form.control(QStringLiteral("memo")))->isReadOnly());
        dialogs().expectInfo(S("该客户档案撤消成功。"));
        form.unauditClick();
    });
    EXPECT_EQ(archive("zt", kAudited), QStringLiteral("0"));
    EXPECT_EQ(archive("jxsshr", kAudited), QString());
    // Searched again so that the second opening works on rows read after the cancelled audit.
    list->searchClick();
    withRecord(list, kAudited, [&](Tkhdanrf& form) {
        EXPECT_FALSE(form.isLocked());
        EXPECT_TRUE(form.audit_btn->isEnabled());
        form.reject();
    });
    delete list;
}

// The two conditions are checked in this order: without a fee the print is refused for the fee,
// though the archive is not audited either. After a fee is put in, the missing audit is the reason
// given.
TEST_F(Archive, TheReferralFeePrintWantsAFeeAndAnAudit) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        dialogs().expectInfo(S("此款项没有转介绍费。"));
        form.referralClick();
        put("jsfy", QStringLiteral("300"));
        dialogs().expectInfo(S("该转介绍费还未确认,不能打印."));
        form.referralClick();
        form.reject();
    });
    delete list;
}

// First the position is varied and then the search fields. A manager sees both archives although
// the visible salespeople name just one of them; the same name list limits a consultant to one.
TEST_F(Archive, TheListLimitsOnlySalesConsultants) {
    exec(QStringLiteral("update jxs_cssz set mc = '0' where bh = 'QKSHGX'")); // the dealer shares nothing
    Tkhdaf* list = openList();
    EXPECT_EQ(dm->cds_khda->RecordCount(), 2);
    // Position and name of the operator are globals, kept here and put back below, because later
    // searches in this test count on the former operator.
    const QString position = OperatorPosition, name = OperatorName;
    OperatorName = S("张伟");
    mainf->VisibleSalespeople = S("张伟");
    OperatorPosition = S("销售经理");
    list->searchClick();
    EXPECT_EQ(dm->cds_khda->RecordCount(), 2);
    OperatorPosition = S("销售顾问");
    list->searchClick();
    // An ASSERT, since the next line reads a field of the row that must be there.
    ASSERT_EQ(dm->cds_khda->RecordCount(), 1);
    EXPECT_EQ(dm->cds_khda->FieldByName(QStringLiteral("dph")).AsString().trimmed(), kAudited);
    OperatorPosition = position;
    OperatorName = name;
    // the purchase dates of the month, and the chassis text as typed
    list->gcrq_check->setChecked(true);
    // With the limit on, the purchase date must lie in the period the form proposes, and one of
    // the two archives has such a date.
    list->searchClick();
    EXPECT_EQ(dm->cds_khda->RecordCount(), 1);
    list->gcrq_check->setChecked(false);
    // The underscore is taken as a character. Read as a wildcard of LIKE it would match K00010 and
    // K00019 and so find both archives; as typed it finds none.
    list->dph_edit->setText(QStringLiteral("K0001_"));
    list->searchClick();
    EXPECT_EQ(dm->cds_khda->RecordCount(), 0);
    // A part of the chassis number is enough to find its archive.
    list->dph_edit->setText(QStringLiteral("000199"));
    list->searchClick();
    EXPECT_EQ(dm->cds_khda->RecordCount(), 1);
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 1 】条纪录."));
    delete list;
}

// Three archives are loaded, two with a mobile number and one with a landline. Marks are counted
// over all three, while the message is prepared for the two that can receive it.
TEST_F(Archive, MarksLiveWithTheLoadedRowsAndChooseTheTextMessage) {
    exec(QStringLiteral("insert into khda (dph, jxsh, yhmc, lxdh, xsrq) values ('LANDLINEVIN000001', '100001', "
                        "'座机客户', '057188880000', '20261101')"));
    Tkhdaf* list = openList();
    // Without a mark the message dialog is not opened; the operator is told to choose first.
    dialogs().expectInfo(S("   客户信息没有选中!   "));
    list->smsClick();
    list->markAll(true);
    EXPECT_EQ(list->markedCount(), 3);
    ASSERT_TRUE(dm->cds_khda->Locate(QStringLiteral("dph"), QStringLiteral("LANDLINEVIN000001")));
    QVariantMap shown;
    dialogs().expectModal([&](QDialog& d) {
        shown.insert(QStringLiteral("mobile"), d.property("RecipientMobile"));
        d.reject();
    });
    // The recipients are gathered in a shared dataset. It is emptied here so that the count after
    // the click comes from this click alone.
    dm->cds_phone->EmptyDataSet();
    list->smsClick();
    EXPECT_EQ(dm->cds_phone->RecordCount(), 2); // the landline is left out
    EXPECT_EQ(dm->cds_khda->ChangeCount(), 0);  // marks are never changes of the rows
    // A search drops the marks and the tick of the select-all box along with the old rows.
    list->searchClick();
    EXPECT_EQ(list->markedCount(), 0);
    EXPECT_FALSE(list->qx_check->isChecked());
    delete list;
}

// Imports the same workbook twice, first skipping and then overwriting archives that exist. Its
// six lines stand for the outcomes: a new archive, a repeated chassis number, an archive of this
// dealer, one of another dealer, a price that is no number and one more new archive. The verdicts
// are read from the result workbook and checked against the database.
TEST_F(Archive, TheImportInsertsOverwritesAndSkipsWithItsVerdicts) {
    exec(QStringLiteral("insert into khda (dph, jxsh, yhmc) values ('OTHERDEALERVIN00001', '100002', '别家客户')"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archives.xls"));
    Workbook book;
    Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList titles = ArchiveImportTitles();
    ASSERT_EQ(titles.size(), 33);
    // The titles fill row 0, so the lines start at row 1. Messages count rows from one and include
    // the titles: the bad price in row 5 is reported as 第6行.
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    // Fills just the chassis number, name, price and purchase date. The other columns stay empty,
    // which the import accepts.
    auto line = [&](int row, const QString& dph, const QString& name, const QVariant& price, const QString& bought) {
        sheet.setValue(row, 0, dph);
        sheet.setValue(row, 2, name);
        sheet.setValue(row, 18, price);
        sheet.setValue(row, 20, bought);
    };
    // The purchase date is written with hyphens here and without them in the next line. Both forms
    // are read, and the archive stores 20261201.
    line(1, QStringLiteral("NEWVIN00000000001"), S("新客户"), 100000.0, QStringLiteral("2026-12-01"));
    // Repeats the chassis number of the line before within the same file, so the verdict speaks of
    // a duplicate and the first name is the one stored.
    line(2, QStringLiteral("NEWVIN00000000001"), S("重复客户"), 100000.0, QStringLiteral("20261201"));
    line(3, kAudited, S("何先生改"), 90000.0, QStringLiteral("20261028"));
    line(4, QStringLiteral("OTHERDEALERVIN00001"), S("别家改"), 90000.0, QStringLiteral("20261028"));
    // The one line with a price that is text. It is refused by itself: the line after it is still
    // imported.
    line(5, QStringLiteral("NEWVIN00000000002"), S("价格不对"), S("九万"), QStringLiteral("20261028"));
    line(6, QStringLiteral("NEWVIN00000000003"), S("第二位"), 80000.0, QStringLiteral("20261130"));
    ASSERT_TRUE(book.save(path));
    // The bytes are read before the first import, for the comparison at the end. The verdicts go
    // into another workbook and the operator's own must not change.
    const QByteArray original = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString opened;
    // Takes the place of the desktop: it notes which file would be shown and answers true, as if
    // it had been opened. It keeps a reference to a local variable, so it has to be removed before
    // the test returns.
    SetShellOpener([&opened](const QUrl& url) {
        opened = url.toLocalFile();
        return true;
    });
    Tkhdaf* list = openList();
    // Loads the result of the latest import anew at each call and collects the verdict column of
    // its six lines, so the same helper serves both rounds.
    auto verdicts = [&] {
        Workbook result;
        EXPECT_TRUE(result.load(list->LastImportResult));
        QStringList out;
        for (int row = 1; row <= 6; ++row)
            out << result.sheets[0].text(row, 35);
        return out;
    };
    const QString refused = S("以下1行未导入：\n第6行：“销售价格(不能空)”不是数字：九万");
    // skipping: the stored archive stays
    dialogs().expectOpenFile(path);
    dialogs().expect(S("提示"), refused);
    list->importClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(opened, list->LastImportResult);
    EXPECT_EQ(verdicts(), (QStringList{S("插入成功"), S("该条数据有重复"), S("系统中已存在,跳过更新"),
                                       S("系统中已存在,跳过更新"), S("导入失败！"), S("插入成功")}));
    EXPECT_EQ(dm->cds_khda->RecordCount(), 2);
    EXPECT_EQ(archive("yhmc", QStringLiteral("NEWVIN00000000001")), S("新客户"));
    EXPECT_EQ(archive("xsrq", QStringLiteral("NEWVIN00000000001")), QStringLiteral("20261201"));
    // The date of the archive's creation is not in the file; the import sets the test's today. The
    // state starts at 0, not audited.
    EXPECT_EQ(archive("jdrq", QStringLiteral("NEWVIN00000000001")), QStringLiteral("20261217"));
    EXPECT_EQ(archive("zt", QStringLiteral("NEWVIN00000000003")), QStringLiteral("0"));
    // The refused line left no archive although the lines around it were stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from khda where dph = 'NEWVIN00000000002'")), 0);
    EXPECT_EQ(archive("yhmc", kAudited), S("何先生"));
    // overwriting: the dealer's own archive returns to "not audited" of today; another dealer's stays
    list->more_check->setChecked(true);
    list->overwrite_radio->setChecked(true);
    // The archives of the first round are removed, so their lines are inserts again and the
    // verdicts of the two rounds differ in the dealer's own archive alone.
    exec(QStringLiteral("delete from khda where dph like 'NEWVIN%'"));
    dialogs().expectOpenFile(path);
    dialogs().expect(S("提示"), refused);
    list->importClick();
    EXPECT_EQ(dialogs().pending(), 0);
    // Overwriting changes one verdict: the dealer's own archive is updated. The archive of the
    // other dealer is skipped in this mode too, and its name is checked below.
    EXPECT_EQ(verdicts(), (QStringList{S("插入成功"), S("该条数据有重复"), S("更新成功"),
                                       S("系统中已存在,跳过更新"), S("导入失败！"), S("插入成功")}));
    EXPECT_EQ(archive("yhmc", kAudited), S("何先生改"));
    // This archive was audited before. Overwriting takes the audit back, so changed data must be
    // audited again.
    EXPECT_EQ(archive("zt", kAudited), QStringLiteral("0"));
    EXPECT_EQ(archive("jdrq", kAudited), QStringLiteral("20261217"));
    EXPECT_EQ(archive("yhmc", QStringLiteral("OTHERDEALERVIN00001")), S("别家客户"));
    // the operator's workbook is left as it was
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    // unticking 更多条件 resets the mode
    list->more_check->setChecked(false);
    // Hiding the further conditions also returns the mode to skipping, so an overwrite cannot stay
    // chosen out of sight.
    EXPECT_TRUE(list->skip_radio->isChecked());
    SetShellOpener(nullptr);
    delete list;
}

// The trigger lets the server refuse the second of two lines that pass the form's own checks. Its
// verdict must be a failure, while the first line keeps its success and stays stored.
TEST_F(Archive, ANewRowTheServerRefusesIsNoSuccess) {
    exec(QStringLiteral("create trigger khda_refuses before insert on khda when new.dph = 'NEWVIN00000000009' "
                        "begin select raise(abort, 'refused'); end"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archives.xls"));
    Workbook book;
    Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList titles = ArchiveImportTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    // Just the chassis number and the price are filled, so nothing but the chassis number tells
    // the two lines apart for the trigger.
    for (int row : {1, 2}) {
        sheet.setValue(row, 0, row == 1 ? QStringLiteral("NEWVIN00000000008") : QStringLiteral("NEWVIN00000000009"));
        sheet.setValue(row, 18, 1000.0);
    }
    ASSERT_TRUE(book.save(path));
    SetShellOpener([](const QUrl&) { return true; });
    Tkhdaf* list = openList();
    // The wording and number of the boxes are not what this test is about; it looks at the
    // verdicts and the database.
    dialogs().setLenient(true);
    dialogs().expectOpenFile(path);
    list->importClick();
    Workbook result;
    ASSERT_TRUE(result.load(list->LastImportResult));
    EXPECT_EQ(result.sheets[0].text(1, 35), S("插入成功"));
    EXPECT_EQ(result.sheets[0].text(2, 35), S("导入失败！"));
    // One row is left of the two, so a refused row does not take back the one written before it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from khda where dph like 'NEWVIN%'")), 1);
    SetShellOpener(nullptr);
    delete list;
}

// Files that are no archive list of the template: refused with the reason before any line is read and
// no outcomes shown; a line whose cells do not fit their columns fails and is told; nothing is stored.
TEST_F(Archive, BrokenFilesAreRefusedWithTheirReasons) {
    // The expected messages are found by the kind of damage, so the order in which the files are
    // written does not matter.
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“底盘号”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“底盘号”，文件中为“车系”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“底盘号”有100000个字符，最多20个。")},
    };
    QTemporaryDir dir;
    const int before = count(QStringLiteral("select count(*) from khda"));
    const auto broken = WriteBrokenWorkbooks(dir.path(), QStringLiteral("Sheet1"), ArchiveImportTitles());
    // One file for each message in the table above. A further kind would need its message there,
    // or it would be compared with an empty text.
    ASSERT_EQ(broken.size(), 4);
    Tkhdaf* list = openList();
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        // Declared within the loop so that each file starts with nothing opened. The opener refers
        // to it and is therefore removed in the same round.
        QString opened;
        SetShellOpener([&opened](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        });
        dialogs().expectOpenFile(b.path);
        dialogs().expect(S("提示"), messages.value(b.kind));
        list->importClick();
        SetShellOpener(nullptr);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from khda")), before);
        // Wrong titles stop the import before a line is read, so there is no result to show. The
        // other two files do open a result: the one with titles alone has no verdict, and the one
        // with an oversized cell has its line marked as failed.
        if (b.kind == BrokenKind::OtherTitles || b.kind == BrokenKind::ReversedTitles) {
            EXPECT_TRUE(opened.isEmpty()) << "a refused file shows no outcomes";
        } else {
            Workbook result;
            ASSERT_TRUE(result.load(opened));
            EXPECT_EQ(result.sheets[0].text(1, 35), b.kind == BrokenKind::HugeCells ? S("导入失败！") : QString());
        }
    }
    delete list;
}

} // namespace

namespace {

// A month that has begun counts as a whole one. Up to 20261217, a purchase on 20261117 gives 1 and
// one a day earlier gives 2; on the day itself it is 0. A date of seven digits and an empty one
// give an empty text.
TEST(ArchiveRules, MonthsOfOwnership) {
    const struct {
        const char* bought;
        const char* months;
    } cases[] = {{"20261217", "0"}, {"20261117", "1"}, {"20261116", "2"}, {"2026111", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(OwnershipMonths(QLatin1String(c.bought), QStringLiteral("20261217")), QLatin1String(c.months))
            << c.bought;
    // The modes are chosen by position in this list, and the tests below use 0, 5, 8 and 15, so a
    // mode inserted in the middle would shift them. Position 8 is also where the form goes when
    // nothing was found.
    EXPECT_EQ(ArchiveStatModes().size(), 16);
    EXPECT_EQ(S(ArchiveStatModes().at(8).caption), S("按用户性别"));
}

// Adds the opening of the statistics form, whose start date is set early enough to take in the
// archives of the demo data. The end of the period stays as the form proposes it.
class ArchiveStatistics : public Archive {
  protected:
    Tkhdatjf* openStats() {
        auto* form = new Tkhdatjf;
        form->show();
        QApplication::processEvents();
        form->jdrq1->setValue(QStringLiteral("20260101"));
        return form;
    }
};

// Runs the free statistics three times through the conditions dialog of the same form: grouped by
// length of ownership, with conditions that first find nothing, and with half a date range. The
// groups are compared as text, such as "2=1" for one vehicle owned for two months.
TEST_F(ArchiveStatistics, TheFreeStatisticsCountsByTheChosenModeAndConditions) {
    exec(QStringLiteral("update khda set xsrq = '20261116' where dph = '%1'").arg(kAudited));
    Tkhdatjf* form = openStats();
    // statClick shows this very dialog, so the scripts set its boxes through c and have no need of
    // the dialog they are handed.
    Tkhdacxtjf2* c = form->Conditions();
    dialogs().expectModal(QStringLiteral("khdacxtjf2"), [&](QDialog&) {
        c->setMode(15); // 按车龄结构
        c->confirmClick();
    });
    form->statClick();
    ClientDataSet* ds = dm->cds_xstj;
    QStringList groups;
    for (ds->First(); !ds->Eof(); ds->Next())
        groups << ds->FieldByName(QStringLiteral("tjfs")).AsString() + QLatin1Char('=') +
                      ds->FieldByName(QStringLiteral("xscs")).AsString();
    // Sorted here because the order in which the server returns the groups is not part of what is
    // tested.
    groups.sort();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("1=1"), QStringLiteral("2=1")}));
    EXPECT_EQ(form->result_label->text(), S("共计记录【2】条，【2】辆车"));
    // a series and an owner together; nothing found keeps the form open on 按用户性别
    dialogs().expectModal(QStringLiteral("khdacxtjf2"), [&](QDialog& d) {
        c->edit("cx")->setText(S("远澜S5"));
        c->edit("yhmc")->setText(S("何"));
        // Announced while the conditions dialog is open, since the search runs from its confirm
        // button. With nothing found the dialog stays, the mode moves from 15 to 8, and the
        // operator can change the conditions and confirm once more.
        dialogs().expectInfo(S("检索完毕，找不到相关记录！"));
        c->confirmClick();
        EXPECT_EQ(c->mode(), 8);
        EXPECT_TRUE(d.isVisible());
        c->edit("yhmc")->setText(S("吴"));
        c->setMode(0);
        c->confirmClick();
    });
    form->statClick();
    ASSERT_EQ(ds->RecordCount(), 1);
    // Mode 0 groups by series, so the group's name is the series asked for.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("tjfs")).AsString().trimmed(), S("远澜S5"));
    // a sale-date range with only its first box is no condition
    dialogs().expectModal(QStringLiteral("khdacxtjf2"), [&](QDialog&) {
        // The audited archive was bought on 20261116. If the first box alone were a condition it
        // would drop out, so the two records counted below show that half a range is ignored.
        c->date("xsrq1")->setValue(QStringLiteral("20261201"));
        c->setMode(5);
        c->confirmClick();
    });
    form->statClick();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(dialogs().pending(), 0);
    delete form;
}

// Three archives have the same referrer and creation date, two of the dealer and one of another.
// The figure of 2 vehicles shows that the dealer is respected, and a start date one day after the
// creation date shows that the period is.
TEST_F(ArchiveStatistics, CrossTablesAndCountsKeepToThePeriodAndTheDealer) {
    exec(QStringLiteral("update khda set jdrq = '20261210', jsr = '陈先生', khtsjh = '★'"));
    exec(QStringLiteral("insert into khda (dph, jxsh, jdrq, jsr) values ('OTHERDEALERVIN00001', '100002', '20261210', "
                        "'陈先生')"));
    Tkhdatjf* form = openStats();
    // The tab decides which statistics statClick runs. The one by referrer fills cds_xstj, while
    // the one by outlet fills cds_pub.
    form->Tabs->setCurrentIndex(Tkhdatjf::ByReferrer);
    form->statClick();
    ASSERT_EQ(dm->cds_xstj->RecordCount(), 1);
    EXPECT_EQ(dm->cds_xstj->FieldByName(QStringLiteral("xscs")).AsInteger(), 2);
    EXPECT_EQ(form->result_label->text(), S("共计记录【1】条，【2】辆车"));
    // The creation date is 20261210, so the period now starts too late by one day.
    form->jdrq1->setValue(QStringLiteral("20261211"));
    form->statClick();
    EXPECT_EQ(form->result_label->text(), S("没有相关统计数据！"));
    form->jdrq1->setValue(QStringLiteral("20260101"));
    form->Tabs->setCurrentIndex(Tkhdatjf::ByOutlet);
    // Choosing another tab clears the label, so the total of the former statistics does not stand
    // above an empty table.
    EXPECT_TRUE(form->result_label->text().isEmpty());
    form->statClick();
    // The columns of this cross table come from the data: one is named after the outlet, and the
    // subtotal has its own. They are therefore looked up by name.
    EXPECT_TRUE(dm->cds_pub->FindField(S("总店")));
    EXPECT_TRUE(dm->cds_pub->FindField(S("小计")));
    delete form;
}

} // namespace

namespace {

// Three months on, with the day cut to the length of the month reached: 30 November leads to 28
// February 2027 and, in the leap year, to 29 February 2028. A day that exists in the new month
// stays, as 17 December to 17 March.
TEST(ReminderRules, TheNextQuarterlyInspectionClampsTheDay) {
    EXPECT_EQ(Tkhgh_tx_f::NextInspection(QStringLiteral("20261130")), QStringLiteral("20270228"));
    EXPECT_EQ(Tkhgh_tx_f::NextInspection(QStringLiteral("20271130")), QStringLiteral("20280229"));
    EXPECT_EQ(Tkhgh_tx_f::NextInspection(QStringLiteral("20261217")), QStringLiteral("20270317"));
}

class Reminders : public Archive {
  protected:
    // The base fixture goes first, because it provides the database that the updates work on.
    // Without them the reminders would lie outside the list's proposed day.
    void SetUp() override {
        Archive::SetUp();
        // The demo's reminders are of the day the demo was made.
        exec(QStringLiteral("update t_khgh set CQRQ = '20261217'; update t_khgh set TXRQ = '20261217' where TXZT = 1"));
    }
    // Searches at once, so the tests start with the reminders of the test's today loaded. The
    // caller deletes the form.
    Tkhgh_f* openReminders() {
        auto* list = new Tkhgh_f;
        list->show();
        QApplication::processEvents();
        list->searchClick();
        return list;
    }
    // Finds a reminder by its kind, which serves as long as there is one of each, as in the demo
    // data. The test of extracting reads all rows of the day instead.
    QString reminder(const char* column, const char* kind) {
        return text(QStringLiteral("select %1 from t_khgh where TXLB = '%2'").arg(QLatin1String(column), S(kind)));
    }
};

// Each of the two date ranges is checked for its order, the second one once the tick for handled
// reminders is set. A refused search leaves the rows of the former search in the list.
TEST_F(Reminders, TheListRefusesRangesTheWrongWayRound) {
    Tkhgh_f* list = openReminders();
    EXPECT_EQ(list->tx_cds->RecordCount(), 2);
    // The end of the range is left at the proposed day, 20261217, so this start lies one day after
    // it.
    list->cqrq1->setValue(QStringLiteral("20261218"));
    dialogs().expectError(S("抽取日期设置错误!"));
    list->searchClick();
    EXPECT_EQ(list->tx_cds->RecordCount(), 2);
    list->cqrq1->setValue(QStringLiteral("20261217"));
    // Turns the second range on and limits the list to reminders already handled, of which there
    // is one.
    list->ytx_check->setChecked(true);
    list->txrq1->setValue(QStringLiteral("20261218"));
    dialogs().expectError(S("提醒日期设置错误!"));
    list->searchClick();
    list->txrq1->setValue(QStringLiteral("20261201"));
    list->searchClick();
    EXPECT_EQ(list->tx_cds->RecordCount(), 1); // the one handled
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Asks before replacing reminders that the day already has. Deleting them and writing the new ones
// belong together: when the new ones are refused, the two old ones must still be there.
TEST_F(Reminders, ExtractingAgainReplacesTheDaysRemindersOrKeepsThem) {
    // The birthday falls two days after the test's today. This is what the successful extraction
    // is to find, as a reminder due on 20261219.
    exec(QStringLiteral("update khda set birthday = '19901219' where dph = '%1'").arg(kAudited));
    Tkhgh_f* list = openReminders();
    setToday(QStringLiteral("20261216"));
    // The day has no reminders, so the click does nothing at all, not even ask. The boxes are
    // counted because nothing else would show it.
    list->extractClick(); // no reminders of that day: nothing happens
    EXPECT_EQ(dialogs().boxes().size(), 0);
    setToday(QStringLiteral("20261217"));
    // a failing extraction keeps the day's reminders
    exec(QStringLiteral("create trigger khgh_refuses before insert on t_khgh begin select raise(abort, 'refused'); end"));
    dialogs().expect(S("提示"), S("该日已进行过抽取，您确定要删除重新抽取吗？"), mbYes);
    dialogs().expectInfo(S("抽取提醒信息失败。"));
    list->extractClick();
    // Two as before, although the operator had agreed to the deletion.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_khgh where cqrq = '20261217'")), 2);
    // The refusal is lifted and the same click repeated. That it now succeeds shows that the
    // failed try left nothing in its way.
    exec(QStringLiteral("drop trigger khgh_refuses"));
    dialogs().expect(S("提示"), S("该日已进行过抽取，您确定要删除重新抽取吗？"), mbYes);
    dialogs().expectInfo(S("抽取提醒信息成功。"));
    list->extractClick();
    // the day's reminders of the server's own procedure: the birthday within the week
    EXPECT_EQ(
        rows(QStringLiteral("select TXLB, DQRQ from t_khgh where cqrq = '20261217' order by TXLB, DQRQ"),
             "/"),
        S("生日提醒/20261219"));
    // The list was filled again by itself after the extraction; the test does not search.
    EXPECT_EQ(list->tx_cds->RecordCount(), 1);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Confirming writes the reminder and the archive in one go: state, date, method, remark and result
// there, and the date of the next inspection here. A reminder that is already handled opens in the
// same form, but only to be looked at.
TEST_F(Reminders, HandlingAQuarterlyInspectionSetsTheArchivesNextDate) {
    // The end of November is chosen so that the proposed date has to be cut to the end of
    // February.
    setToday(QStringLiteral("20261130"));
    exec(QStringLiteral("update t_khgh set cqrq = '20261130'"));
    Tkhgh_f* list = openReminders();
    ASSERT_TRUE(list->tx_cds->Locate(QStringLiteral("TXLB"), S("季审提醒")));
    dialogs().expectModal(QStringLiteral("khgh_tx_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhgh_tx_f&>(d);
        // The box for the next date belongs to the quarterly inspection; for the birthday reminder
        // further down it is hidden.
        EXPECT_TRUE(form.JSTX_edit->isVisibleTo(&form));
        EXPECT_EQ(form.JSTX_edit->text(), QStringLiteral("20270228"));
        // The form works on the list's own dataset, so its fields can be filled from here.
        list->tx_cds->FieldByName(QStringLiteral("BZ")).SetAsString(S("已通知季审"));
        list->tx_cds->FieldByName(QStringLiteral("TXJG")).SetAsString(S("提醒成功"));
        form.confirmClick();
    });
    list->handleClick();
    EXPECT_EQ(reminder("TXZT", "季审提醒"), QStringLiteral("1"));
    EXPECT_EQ(reminder("TXRQ", "季审提醒"), QStringLiteral("20261130"));
    // The method was not touched by the script, so this is the one the form proposes.
    EXPECT_EQ(reminder("TXFS", "季审提醒"), S("电话"));
    EXPECT_EQ(reminder("BZ", "季审提醒"), S("已通知季审"));
    EXPECT_EQ(archive("JSTX", kAudited), QStringLiteral("20270228"));
    // the handled birthday is only viewed: closing changes nothing
    ASSERT_TRUE(list->tx_cds->Locate(QStringLiteral("TXLB"), S("生日提醒")));
    dialogs().expectModal(QStringLiteral("khgh_tx_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhgh_tx_f&>(d);
        EXPECT_FALSE(form.JSTX_edit->isVisibleTo(&form));
        // The method is locked, a sign that the reminder is handled, and its date is unchanged
        // after closing.
        EXPECT_FALSE(form.txfs_combo->isEnabled());
        d.reject();
    });
    list->handleClick();
    EXPECT_EQ(reminder("TXRQ", "生日提醒"), QStringLiteral("20261217"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The trigger refuses the update of the archive. The reminder must then stay unhandled as well,
// since otherwise the next inspection would be lost without anyone being reminded again.
TEST_F(Reminders, AFailingConfirmationLeavesTheReminderAndTheArchive) {
    exec(QStringLiteral("create trigger jstx_refuses before update on khda begin select raise(abort, 'refused'); end"));
    Tkhgh_f* list = openReminders();
    ASSERT_TRUE(list->tx_cds->Locate(QStringLiteral("TXLB"), S("季审提醒")));
    dialogs().expectModal(QStringLiteral("khgh_tx_f"), [&](QDialog& d) {
        dialogs().expectError(S("数据库操作失败！"));
        static_cast<Tkhgh_tx_f&>(d).confirmClick();
    });
    list->handleClick();
    EXPECT_EQ(reminder("TXZT", "季审提醒"), QStringLiteral("0"));
    EXPECT_EQ(archive("JSTX", kAudited), QString());
    delete list;
}

// Picks all archives by hand twice on the same day. Each round adds a reminder for each of the two
// archives, giving four, so earlier reminders are neither replaced nor taken as a reason to skip.
TEST_F(Reminders, ArchivesPickedByHandBecomeOtherReminders) {
    Tkhgh_f* list = openReminders();
    for (int round = 0; round < 2; ++round) {
        dialogs().expectModal(QStringLiteral("khda_txf"), [&](QDialog& d) {
            auto& picker = static_cast<Tkhda_txf&>(d);
            picker.jdrq_check->setChecked(false);
            // Queued for the first extraction, which comes before a row is ticked and must be
            // refused. The second one follows after the select-all tick.
            dialogs().expectInfo(S("没有抽取的客户档案信息。"));
            picker.searchClick();
            picker.extractClick();
            picker.qx_check->setChecked(true);
            dialogs().expectInfo(S("客户档案信息已成功抽取。"));
            picker.extractClick();
        });
        list->customerClick();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_khgh where TXLB = '其它提醒' and cqrq = '20261217' and "
                                   "jxsh = '100001'")),
              4);
    // The picker uses the archive list's dataset and leaves it closed, so its rows do not linger
    // for the next user of that dataset.
    EXPECT_FALSE(dm->cds_khda->Active());
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

} // namespace

namespace {

// The scores show the formula: score by standard times weight, so 8 of 10 at weight 20 gives 16.
// With weight 0 the plain score 8 comes back, a score above the standard gives no value, and a
// standard of 0 gives 0 and no division.
TEST(VisitRules, KindsDueDaysKeysScoresAndRecordings) {
    EXPECT_EQ(VisitKind(QStringLiteral(" 7 ")), S("售后7天"));
    EXPECT_EQ(VisitKind(QString()), QString());
    // Seven days before the test's today. A vehicle delivered on this day is due for the visit
    // after seven days.
    EXPECT_EQ(DueDeliveryDay(QStringLiteral("20261217"), 7), QStringLiteral("20261210"));
    EXPECT_EQ(AnswerOfKey(2), S("满意"));
    EXPECT_EQ(AnswerOfKey(7), S("否"));
    EXPECT_EQ(AnswerOfKey(8), QString());
    const struct {
        double fz, bzf, qz;
        std::optional<double> weighted;
    } scores[] = {{8, 10, 20, 16.0}, {8, 10, 0, 8.0}, {10, 10, 50, 50.0}, {11, 10, 20, std::nullopt}, {0, 0, 5, 0.0}};
    for (const auto& c : scores)
        EXPECT_EQ(WeightedScore(c.fz, c.bzf, c.qz), c.weighted) << c.fz << "/" << c.bzf << "/" << c.qz;
    // The trimmed mobile number is put in front of the time stamp. Without a number the stamp
    // alone makes the name.
    EXPECT_EQ(RecordingName(QStringLiteral(" 13900000002 "), QStringLiteral("20261217103045")),
              QStringLiteral("1390000000220261217103045.wav"));
    EXPECT_EQ(RecordingName(QString(), QStringLiteral("20261217103045")), QStringLiteral("20261217103045.wav"));
}

// Opens the visit list for a number of days after delivery and over November and December 2026. It
// does not search, since some tests change the tab or the data first.
class Visits : public Archive {
  protected:
    Tkhhf_f* openVisits(const char* days = "7") {
        auto* list = new Tkhhf_f;
        list->show();
        QApplication::processEvents();
        list->Edit3->setText(QLatin1String(days));
        list->DateTimePicker1->setValue(QStringLiteral("20261101"));
        list->DateTimePicker2->setValue(QStringLiteral("20261231"));
        return list;
    }
    // Walks the shared dataset to its end, so afterwards its current row is no longer the first
    // one. Call it before locating a row, not after.
    QStringList due(Tkhhf_f* list) {
        QStringList out;
        ClientDataSet* ds = dm->cds_kchf;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("dph")).AsString().trimmed();
        return out;
    }
};

// Adds visits that must not count and searches after each one: the vehicle stays due through a
// visit of another kind and through one by another dealer. It drops out when the number of days no
// longer fits its delivery.
TEST_F(Visits, AVehicleIsDueOnceItsDaysHavePassedWithoutAVisitOfTheKind) {
    Tkhhf_f* list = openVisits();
    list->searchClick();
    EXPECT_EQ(due(list), QStringList{kOpen}); // delivered on 10 December; the earlier sale is marked visited
    exec(QStringLiteral("insert into khhf (jxsh, dph, hflx, hfrq) values ('100001', '%1', '售后3天', '20261214')").arg(kOpen));
    list->searchClick();
    EXPECT_EQ(due(list), QStringList{kOpen}); // a visit of another kind does not count
    exec(QStringLiteral("insert into khhf (jxsh, dph, hflx, hfrq) values ('100002', '%1', '售后7天', '20261214')").arg(kOpen));
    list->searchClick();
    EXPECT_EQ(due(list), QStringList{kOpen}); // nor another dealer's
    // For eight days the delivery would have to be on 9 December, but the vehicle was delivered on
    // the 10th.
    list->Edit3->setText(QStringLiteral("8"));
    list->searchClick();
    EXPECT_TRUE(due(list).isEmpty());
    list->Edit3->clear();
    // A search for due vehicles needs the number of days and is refused without it, whereas the
    // tabs of recorded visits simply show all kinds.
    dialogs().expectWarning(S("请输入回访类型！"));
    list->searchClick();
    // the visit tabs drop an empty kind
    list->Tabs->setCurrentIndex(Tkhhf_f::Visited);
    // The visit from the demo data and the one for three days entered above. The one of the other
    // dealer is not shown.
    EXPECT_EQ(dm->cds_khhf->RecordCount(), 2);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Loads one questionnaire, replaces it by another after a question, answers a single line and
// saves. Visit and answers go into two tables, and both are read back.
TEST_F(Visits, AVisitIsRecordedWithItsAnswers) {
    Tkhhf_f* list = openVisits();
    list->searchClick();
    dialogs().expectModal(QStringLiteral("khhfnr_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhfnr_f&>(d);
        // Loading without a chosen type is refused, so no lines are there before a type is picked.
        dialogs().expectInfo(S("   请先选择问卷类型!   "));
        form.loadQuestionnaire();
        form.wjlx_combo->setCurrentText(S("售后满意度"));
        form.loadQuestionnaire();
        ASSERT_EQ(form.lines()->RecordCount(), 2);
        // the second type replaces the lines after the question
        form.wjlx_combo->setCurrentText(S("交车满意度"));
        // The question comes because lines are already loaded; the first loading did not ask.
        dialogs().expect(S("警告"), S("你确定要更换问卷类型吗？"), mbYes);
        form.loadQuestionnaire();
        ASSERT_EQ(form.lines()->RecordCount(), 3);
        // F2 answers "满意" only in the satisfaction column
        form.lines()->First();
        form.AnswerGrid->setCurrentIndex(form.AnswerGrid->model()->index(0, form.AnswerGrid->modelColumnOf(QStringLiteral("wt"))));
        // On the column of the question text the key does nothing and says so with false, so the
        // key is free for others.
        EXPECT_FALSE(form.answerKey(2));
        form.AnswerGrid->setCurrentIndex(form.AnswerGrid->model()->index(0, form.AnswerGrid->modelColumnOf(QStringLiteral("myd"))));
        EXPECT_TRUE(form.answerKey(2));
        // The key writes the answer into the current line, which is posted here before the visit
        // is saved.
        form.lines()->Post();
        form.jy_check->setChecked(true);
        dm->cds_khhf->FieldByName(QStringLiteral("jynr")).SetAsString(S("希望延长营业时间"));
        dialogs().expectInfo(S("信息保存成功。 "));
        EXPECT_TRUE(form.saveClick());
    });
    list->openClick();
    // Read as one text in the order kind, suggestion, complaint, questionnaire, visitor and day.
    // The ticked suggestion is 1 and the complaint, which was left alone, is 0 and not null.
    EXPECT_EQ(text(QStringLiteral("select hflx || '/' || sfjy || '/' || sfts || '/' || wjlx || '/' || hfr || '/' || hfrq "
                                  "from khhf where dph = '%1'").arg(kOpen)),
              S("售后7天/1/0/交车满意度/管理员/20261217"));
    // Lines without an answer are stored too; they appear with their number alone.
    EXPECT_EQ(rows(QStringLiteral("select bh, myd from hfwj where dph = '%1' order by bh").arg(kOpen), ""),
              S("01满意,02,03"));
    EXPECT_TRUE(due(list).isEmpty()); // the list searched again
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Here the scored form opens instead of the plain one. Each posted score is weighted and the
// visit's total follows at once: 16 after the first line, unchanged by the refused score, and 46
// at the end.
TEST_F(Visits, AScoredVisitWeighsItsScoresAndRefusesOnesAboveTheStandard) {
    // This global chooses the form with scores, as the name of the expected dialog shows. It is
    // cleared after the form has closed, so later tests get the plain form.
    SiteCompanyName = QStringLiteral("Varnholt");
    Tkhhf_f* list = openVisits();
    list->searchClick();
    dialogs().expectModal(QStringLiteral("khhfnr_fz_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhfnr_f&>(d);
        form.wjlx_combo->setCurrentText(S("交车满意度"));
        form.loadQuestionnaire();
        const int fz = form.AnswerGrid->modelColumnOf(QStringLiteral("fz"));
        // Sets the record of the dataset and the current cell of the grid to the same line;
        // records count from 1 and grid rows from 0. Posting is what triggers the check against
        // the standard.
        auto score = [&](int row, int value) {
            form.lines()->SetRecNo(row + 1);
            form.AnswerGrid->setCurrentIndex(form.AnswerGrid->model()->index(row, fz));
            form.lines()->Edit();
            form.lines()->FieldByName(QStringLiteral("fz")).SetAsInteger(value);
            form.lines()->Post();
        };
        score(0, 8);  // 8 of 10 weighted 20: 16
        score(2, 8);  // weight 0: 8, not counted
        // Queued before the score of 11 is posted, because the box appears during the post.
        dialogs().expectInfo(S("你给的评分高于标准分的分数，请重新评分。"));
        score(1, 11);
        EXPECT_EQ(dm->cds_khhf->FieldByName(QStringLiteral("zf")).AsFloat(), 16.0);
        // 10 of 10 at weight 30 gives 30, and with the 16 from the first line the total is 46. The
        // third line has weight 0 and adds nothing.
        score(1, 10); // 10 of 10 weighted 30
        EXPECT_EQ(dm->cds_khhf->FieldByName(QStringLiteral("zf")).AsFloat(), 46.0);
        dialogs().expectInfo(S("信息保存成功。 "));
        EXPECT_TRUE(form.saveClick());
    });
    list->openClick();
    SiteCompanyName.clear();
    EXPECT_EQ(text(QStringLiteral("select zf from khhf where dph = '%1'").arg(kOpen)).toDouble(), 46.0);
    // The weighted value is stored with each answer. The third line keeps its plain 8 here
    // although the total leaves it out.
    EXPECT_EQ(rows(QStringLiteral("select bh, zzdf from hfwj where dph = '%1' order by bh").arg(kOpen), ":"),
              QStringLiteral("01:16,02:30,03:8"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The visit and its three answers are deleted together. While the answers are protected by the
// trigger, the visit has to stay too; without it the deletion takes all four rows.
TEST_F(Visits, ADeletedVisitTakesItsAnswersAlongOrNothingGoes) {
    // The number of days matches the kind of the demo's visit, so the tab shows exactly this one.
    Tkhhf_f* list = openVisits("3");
    list->Tabs->setCurrentIndex(Tkhhf_f::Visited);
    ASSERT_EQ(dm->cds_khhf->RecordCount(), 1);
    exec(QStringLiteral("create trigger hfwj_refuses before delete on hfwj begin select raise(abort, 'refused'); end"));
    dialogs().expect(S("提示"), S("  确认要删除此回访记录吗？  "), mbYes);
    dialogs().expectInfo(S("  删除失败。      "));
    list->deleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from khhf")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from hfwj")), 3);
    exec(QStringLiteral("drop trigger hfwj_refuses"));
    dialogs().expect(S("提示"), S("  确认要删除此回访记录吗？  "), mbYes);
    dialogs().expectInfo(S("  删除成功。      "));
    list->deleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from khhf")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from hfwj")), 0);
    delete list;
}

// The shares are worked out over the dealer's own visits. There are two of them, on two days and
// by the same visitor, hence 100 for the visitor and 50 for the day; with the other dealer's two
// rows in the sum both shares would be smaller.
TEST_F(Visits, StatisticsShareTheDealersOwnVisits) {
    exec(QStringLiteral("insert into khhf (jxsh, dph, hflx, hfrq, hfr) values ('100001', 'V2', '售后7天', '20261103', '李娜'),"
                        " ('100002', 'W1', '售后7天', '20261103', '别人'), ('100002', 'W2', '售后7天', '20261103', '别人')"));
    Tkhhf_f* list = openVisits();
    list->Tabs->setCurrentIndex(Tkhhf_f::ByVisitor);
    ClientDataSet* ds = dm->cds_hftj;
    ASSERT_EQ(ds->RecordCount(), 1);
    // The other dealer's visitor has no row, and the one who remains has made both visits.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("hfr")).AsString().trimmed(), S("李娜"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("hfrbfb")).AsFloat(), 100.0);
    list->Tabs->setCurrentIndex(Tkhhf_f::ByDay);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("rqbfb")).AsFloat(), 50.0);
    // Both visits lie before December, so the narrowed period is empty and the operator is told.
    list->DateTimePicker1->setValue(QStringLiteral("20261201"));
    dialogs().expectInfo(S("      选择的统计范围内没有数据，请重试！        "));
    list->statClick();
    delete list;
}

// The phone box is a fake that notes the calls made to it, and the desktop is replaced by a
// function that notes the file. The name the form stores must be the one given to the box and
// later the one handed to the player.
TEST_F(Visits, ARecordingIsNamedAfterTheMobileAndPlayedByTheDesktop) {
    FakeSecondPhoneBox box;
    QString opened;
    SetShellOpener([&opened](const QUrl& url) {
        opened = url.toLocalFile();
        return true;
    });
    Tkhhf_f* list = openVisits();
    list->searchClick();
    dialogs().expectModal(QStringLiteral("khhfnr_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhfnr_f&>(d);
        form.recordClick();
        const QString file = dm->cds_khhf->FieldByName(QStringLiteral("lywj")).AsString();
        // The number comes from the customer of the due visit. What follows it is the time of the
        // recording, which is left open here.
        EXPECT_TRUE(file.startsWith(QStringLiteral("13900000002"))) << file.toStdString();
        EXPECT_TRUE(file.endsWith(QStringLiteral(".wav")));
        ASSERT_EQ(box.calls.size(), 1);
        EXPECT_TRUE(box.calls.first().startsWith(QStringLiteral("SW_StartFileRecord(0,")));
        // The box is given the file with its path, so the end of the call is compared and the
        // folder does not matter.
        EXPECT_TRUE(box.calls.first().endsWith(file + QStringLiteral(",6553600)")));
        form.playClick();
        // Playing looks in the call folder for the stored name, which has no folder of its own.
        EXPECT_TRUE(opened.endsWith(QStringLiteral("call/") + file)) << opened.toStdString();
        form.reject();
    });
    list->openClick();
    SetShellOpener(nullptr);
    delete list;
}

// The plain form reads its three columns by position, the scored one finds its five by their
// titles. The scored book therefore has its columns in an unusual order, with the weight in front.
TEST_F(Visits, QuestionnairesImportByPositionOrByHeader) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.xls")), scored = dir.filePath(QStringLiteral("scored.xls"));
    {
        Workbook book;
        Sheet& s = book.addSheet(QStringLiteral("Sheet1"));
        // The line without a type ends the reading, so neither it nor the complete line after it
        // is imported. That is why two questions are counted.
        const char* rows[][3] = {{"问卷类型", "编号", "问题"}, {"回访A", "1", "问题一"}, {"回访A", "2", "问题二"},
                                 {"", "3", "不读"}, {"回访A", "4", "之后"}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                s.setValue(r, c, S(rows[r][c]));
        ASSERT_TRUE(book.save(plain));
    }
    // Writes the same file anew at each call, so the three imports differ in nothing but the
    // sheet's name and the weight.
    auto scoredBook = [&](const QString& sheetName, const char* weight) {
        Workbook book;
        Sheet& s = book.addSheet(sheetName);
        const char* rows[][5] = {{"权重", "问卷类型", "编号", "问题", "标准分"}, {weight, "回访B", "1", "问题一", "10"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
                s.setValue(r, c, S(rows[r][c]));
        EXPECT_TRUE(book.save(scored));
    };
    SetShellOpener([](const QUrl&) { return true; });
    {
        Twjwh_f form;
        dialogs().expectOpenFile(plain);
        dialogs().expect(S("信息"), S("   问卷信息保存成功！    "));
        form.importClick();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from wjwh where wjlx = '回访A' and jxsh = '100001'")), 2);
    Twjwh_fz_f form;
    scoredBook(QStringLiteral("问卷"), "20");
    dialogs().expectOpenFile(scored);
    // The sheet's name is checked before its contents, and the import ends there.
    dialogs().expectInfo(S("工作表的名称必须是<sheet1>！"));
    form.importClick();
    // The weight is a word now. The message names the row, the column and the value found, and
    // nothing is stored.
    scoredBook(QStringLiteral("sheet1"), "高");
    dialogs().expectOpenFile(scored);
    dialogs().expectInfo(S("数据上传失败，请检查格式是否正确！\n第2行：“权重”应为整数，文件中为“高”。"));
    form.importClick();
    scoredBook(QStringLiteral("sheet1"), "20");
    dialogs().expectOpenFile(scored);
    dialogs().expect(S("信息"), S("   问卷信息保存成功！    "));
    form.importClick();
    // Standard 10 and weight 20 have landed in their own columns, so the titles were followed and
    // not the positions.
    EXPECT_EQ(text(QStringLiteral("select bh || '/' || bzf || '/' || qz from wjwh where wjlx = '回访B'")), QStringLiteral("1/10/20"));
    // a type is deleted at once; the search quotes what it is given
    form.wjlx_combo->setCurrentText(S("回访'B"));
    // The type contains a quotation mark. Put into the statement as it stands it would end the
    // text early; quoted, the search simply finds no row.
    form.searchClick();
    EXPECT_EQ(dm->cds_wjwh->RecordCount(), 0);
    form.wjlx_combo->setCurrentText(S("回访B"));
    // The report comes without a question before it.
    dialogs().expectInfo(S("该问卷删除成功。"));
    form.deleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from wjwh where wjlx = '回访B'")), 0);
    SetShellOpener(nullptr);
    EXPECT_EQ(dialogs().pending(), 0);
}

// Files that are no questionnaire of the template, through both forms: the plain one reads by position
// and refuses other titles, the scored one reads by header and names the headers it misses; a line
// that cannot be stored refuses the file with its reason; a file without lines or no workbook at all
// is told. Nothing is stored, nothing said saved, no workbook shown.
TEST_F(Visits, BrokenQuestionnairesAreRefusedWithTheirReasons) {
    // The scored form puts this sentence in front of its reasons, but not in front of the message
    // about missing lines.
    const QString badFormat = S("数据上传失败，请检查格式是否正确！\n");
    const QString noLines = S("导入文件的标题下没有数据，未导入任何数据。");
    // The same damage gives different answers in the two forms. With the titles reversed the plain
    // form refuses them by position; the scored form finds all its titles and fails at the first
    // value that does not fit its column, a text where a whole number belongs.
    const struct {
        bool scored;
        const char* sheet;
        QStringList titles;
        QHash<BrokenKind, QString> messages;
    } forms[] = {
        {false, "Sheet1", {S("问卷类型"), S("编号"), S("问题")},
         {{BrokenKind::OtherTitles,
           S("导入文件的标题与模板不符：第1列应为“问卷类型”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
          {BrokenKind::ReversedTitles,
           S("导入文件的标题与模板不符：第1列应为“问卷类型”，文件中为“问题”。请按模板填写后再导入，未导入任何数据。")},
          {BrokenKind::TitlesOnly, noLines},
          {BrokenKind::HugeCells,
           S("导入文件中有1行不能导入，未导入任何数据：\n第2行：“问卷类型”有100000个字符，最多100个。")}}},
        {true, "sheet1", {S("问卷类型"), S("编号"), S("问题"), S("标准分"), S("权重")},
         {{BrokenKind::OtherTitles, badFormat + S("导入文件缺少模板的列：问卷类型、编号、问题、标准分、权重。"
                                                  "请按模板填写后再导入，未导入任何数据。")},
          {BrokenKind::ReversedTitles, badFormat + S("第2行：“标准分”应为整数，文件中为“R2”。")},
          {BrokenKind::TitlesOnly, noLines},
          {BrokenKind::HugeCells, badFormat + S("第2行：“问卷类型”有100000个字符，最多100个。")}}},
    };
    QString opened;
    SetShellOpener([&opened](const QUrl& url) {
        opened = url.toLocalFile();
        return true;
    });
    const int before = count(QStringLiteral("select count(*) from wjwh"));
    for (const auto& f : forms) {
        QTemporaryDir dir;
        const auto broken = WriteBrokenFiles(dir.path(), QLatin1String(f.sheet), f.titles);
        // Four damaged workbooks and one file that is no workbook at all.
        ASSERT_EQ(broken.size(), 5);
        // One class serves both forms, and the flag chooses between reading by position and
        // reading by title.
        Twjwh_f form(nullptr, f.scored);
        for (const BrokenWorkbook& b : broken) {
            SCOPED_TRACE(std::string(b.what) + (f.scored ? " (scored)" : " (plain)"));
            // This message contains the path of the file and so cannot stand in the table above.
            const QString message = b.kind == BrokenKind::NotAWorkbook
                                        ? S("文件 %1 不是电子表格，未导入任何数据。").arg(b.path)
                                        : f.messages.value(b.kind);
            dialogs().expectOpenFile(b.path);
            dialogs().expect(S("提示"), message);
            form.importClick();
            EXPECT_EQ(dialogs().pending(), 0);
            EXPECT_EQ(count(QStringLiteral("select count(*) from wjwh")), before);
            EXPECT_TRUE(opened.isEmpty()) << "a refused file is not shown";
            // Lines read before the refusal must not wait in the dataset, or the next save would
            // store them.
            EXPECT_EQ(dm->cds_wjwh->ChangeCount(), 0);
        }
    }
    SetShellOpener(nullptr);
}

} // namespace

namespace {

// Opens the register of visits after the handover over November and December 2026 and lets the
// test start the search. The numbers are read as pairs of number and opinion.
class DeliveryVisits : public Archive {
  protected:
    Thfxxf* openRegister() {
        auto* list = new Thfxxf;
        list->show();
        QApplication::processEvents();
        list->rq1->setValue(QStringLiteral("20261101"));
        list->rq2->setValue(QStringLiteral("20261231"));
        return list;
    }
    // The numbers are stored as text and are sorted as integers here, so that 10 comes after 9.
    QString numbers() {
        return rows(QStringLiteral("select bh, yhyj from sjhf where dph = '%1' order by cast(bh as integer)")
                        .arg(kOpen),
                    ":");
    }
};

// A vehicle's first visit gets the number 1 and the next one the highest number plus one. The
// number is given when the row is written, and the other dealer's visit numbered 5 plays no part
// in it.
TEST_F(DeliveryVisits, VisitsAreNumberedPerDealerAndVehicleWhereTheyAreWritten) {
    // Two outlets in one field, parted by a comma. The form offers both and starts with the first.
    exec(QStringLiteral("update jxsk set fwzh = 'S01,S02' where jxsh = '100001'"));
    exec(QStringLiteral("insert into sjhf (jxsh, dph, bh) values ('100002', '%1', '5')").arg(kAudited));
    Thfxxf* list = openRegister();
    list->Edit3->setText(QStringLiteral("7"));
    list->searchClick();
    // the earlier sale has a visit of another dealer; the new sale was delivered seven days ago
    ASSERT_EQ(dm->cds_kchf->RecordCount(), 1);
    EXPECT_EQ(dm->cds_kchf->FieldByName(QStringLiteral("dph")).AsString().trimmed(), kOpen);
    list->Edit3->setText(QStringLiteral("8"));
    list->searchClick();
    EXPECT_EQ(dm->cds_kchf->RecordCount(), 0);
    // Without a number of days the delivery day is no condition, and the vehicle that was due
    // before is found again.
    list->Edit3->clear();
    list->searchClick();
    ASSERT_EQ(dm->cds_kchf->RecordCount(), 1);
    dialogs().expectModal(QStringLiteral("khhff"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhff&>(d);
        EXPECT_EQ(list->cds_sjhf->FieldByName(QStringLiteral("fwzh")).AsString(), QStringLiteral("S01"));
        EXPECT_EQ(qobject_cast<QComboBox*>(form.control(QStringLiteral("fwzh")))->count(), 2);
        list->cds_sjhf->Edit();
        list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(S("很好"));
        dialogs().expectInfo(S("     客户回访保存成功！  "));
        EXPECT_TRUE(form.saveClick());
    });
    list->openClick();
    EXPECT_EQ(numbers(), S("1:很好"));
    // The state 0, the dealer and the visitor are filled in by the save; the script set just the
    // opinion.
    EXPECT_EQ(text(QStringLiteral("select zt || jxsh || jxshfr from sjhf where dph = '%1'").arg(kOpen)), S("0100001管理员"));
    // the next visit counts the numbers as numbers
    exec(QStringLiteral("update sjhf set bh = '9' where dph = '%1'").arg(kOpen));
    list->Tabs->setCurrentIndex(Thfxxf::Visited);
    list->dph_edit->setText(kOpen);
    list->searchClick();
    ASSERT_EQ(list->cds_sjhf->RecordCount(), 1);
    dialogs().expectModal(QStringLiteral("khhff"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhff&>(d);
        // The text is changed in the open visit and then saved as another one. Both the visit
        // numbered 9 and the new one numbered 10 carry it afterwards.
        list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(S("再访"));
        dialogs().expectInfo(S("     再次回访保存成功！  "));
        EXPECT_TRUE(form.againClick());
    });
    list->openClick();
    EXPECT_EQ(numbers(), S("9:再访,10:再访"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The vehicles not yet visited show the archive's states by their labels, as the archive list does:
// the state, the audit result and the return-visit state; a return-visit state without a label of
// its own is shown as it is stored.
TEST_F(DeliveryVisits, TheVehiclesNotYetVisitedShowTheArchiveStatesByTheirLabels) {
    // The audit result 0 has a label, while the return-visit state 2 has none and must appear as
    // the bare code.
    exec(QStringLiteral("update khda set shjg = '0', hfzt = '2' where dph = '%1'").arg(kAudited));
    exec(QStringLiteral("delete from sjhf where dph = '%1'").arg(kAudited)); // not yet visited either
    Thfxxf* list = openRegister();
    list->Edit3->clear();
    list->searchClick();
    ASSERT_EQ(dm->cds_kchf->RecordCount(), 2);
    DataGrid* grid = list->DBGrid1;
    // Reads what the grid shows for a vehicle, not what the dataset holds. Records count from 1
    // and the model's rows from 0, so this relies on the grid showing the records in their own
    // order.
    const auto cell = [grid](const QString& dph, const char* field) {
        EXPECT_TRUE(dm->cds_kchf->Locate(QStringLiteral("dph"), dph));
        const int column = grid->modelColumnOf(QLatin1String(field));
        EXPECT_GE(column, 0) << field;
        return grid->model()->index(dm->cds_kchf->RecNo() - 1, column).data().toString();
    };
    const struct {
        const QString& dph;
        const char* field;
        QString shown;
    } cases[] = {{kOpen, "zt", S("未初审")},       {kOpen, "hfzt", S("需回访")}, {kAudited, "zt", S("已初审")},
                 {kAudited, "shjg", S("不合格")}, {kAudited, "hfzt", S("2")}};
    for (const auto& c : cases)
        EXPECT_EQ(cell(c.dph, c.field), c.shown) << c.dph.toStdString() << " " << c.field;
    // The labels are for display; the archive keeps its codes.
    EXPECT_EQ(text(QStringLiteral("select zt || hfzt from khda where dph = '%1'").arg(kOpen)), QStringLiteral("00"))
        << "the stored codes stay";
    delete list;
}

// Opens the second of three visits and records another. The new number follows the highest one, 3,
// and not the one that is open, so it is 4. The changed opinion goes into the open visit as well.
TEST_F(DeliveryVisits, AnotherVisitFromTheSecondOfThreeTakesTheFourthNumber) {
    exec(QStringLiteral("insert into sjhf (jxsh, dph, bh, jxshfrq, yhyj) values ('100001', '%1', '1', '20261201', 'a'),"
                        " ('100001', '%1', '2', '20261202', 'b'), ('100001', '%1', '3', '20261203', 'c')").arg(kOpen));
    Thfxxf* list = openRegister();
    list->Tabs->setCurrentIndex(Thfxxf::Visited);
    list->searchClick();
    ASSERT_TRUE(list->cds_sjhf->Locate(QStringLiteral("bh"), QStringLiteral("2")));
    dialogs().expectModal(QStringLiteral("khhff"), [&](QDialog& d) {
        list->cds_sjhf->FieldByName(QStringLiteral("yhyj")).SetAsString(QStringLiteral("e"));
        dialogs().expectInfo(S("     再次回访保存成功！  "));
        static_cast<Tkhhff&>(d).againClick();
    });
    list->openClick();
    EXPECT_EQ(numbers(), QStringLiteral("1:a,2:e,3:c,4:e"));
    delete list;
}

} // namespace

namespace {

// An opinion with a result is handled, with or without a plan, and blanks alone count as nothing.
// A complaint moves by one step at most: from 1 to 2 even if it has a result already, and from 2
// to 3 only with one; 3 stays 3.
TEST(OpinionAndComplaintRules, StatesFollowThePlanAndTheResult) {
    const struct {
        const char *plan, *result, *state;
    } opinions[] = {{"", "", "未处理"}, {"计划", "", "在处理"}, {"", "结果", "已处理"}, {"计划", "结果", "已处理"}, {" ", " ", "未处理"}};
    for (const auto& c : opinions)
        EXPECT_EQ(OpinionState(S(c.plan), S(c.result)), S(c.state)) << c.plan << "/" << c.result;
    const struct {
        const char* state;
        bool result;
        const char* next;
    } complaints[] = {{"1", true, "2"}, {"1", false, "2"}, {"2", false, "2"}, {"2", true, "3"}, {"3", true, "3"}};
    for (const auto& c : complaints)
        EXPECT_EQ(NextComplaintState(QLatin1String(c.state), c.result), QLatin1String(c.next)) << c.state << c.result;
}

// The list fills its own dataset, which the tests reach through dataSet or as dm2->khyj_cds. A
// stored sheet is read from the table by its number.
class Opinions : public Archive {
  protected:
    Tkhyjgl_f* openOpinions() {
        auto* list = new Tkhyjgl_f;
        list->show();
        QApplication::processEvents();
        list->searchClick();
        return list;
    }
    QString sheet(const char* column, const QString& number) {
        return text(QStringLiteral("select %1 from T_KHYJ where YJDH = '%2'").arg(QLatin1String(column), number));
    }
};

// The first tab shows all states and the other three one state each, so their counts add up to the
// first.
TEST_F(Opinions, TheListLeavesComplaintsOutAndFiltersByState) {
    Tkhyjgl_f* list = openOpinions();
    EXPECT_EQ(list->dataSet()->RecordCount(), 3);
    const int expected[] = {3, 1, 1, 1};
    for (int tab = 0; tab < 4; ++tab) {
        list->Tabs->setCurrentIndex(tab);
        EXPECT_EQ(list->dataSet()->RecordCount(), expected[tab]) << tab;
    }
    delete list;
}

// Covers a new sheet with a plan, an existing one that gets a result, and a new one given up. The
// state and the stamps follow from what is filled in at the save: a plan sets the start, a result
// the completion.
TEST_F(Opinions, ANewSheetTakesTheDealersCustomerAndItsStateAtEachSave) {
    // A customer of the same name at another dealer. The sheet must take the chassis number and
    // model from the dealer's own archive.
    exec(QStringLiteral("insert into khda (dph, jxsh, yhmc, xh) values ('OTHERDEALERVIN00001', '100002', '何先生', '别家车')"));
    Tkhyjgl_f* list = openOpinions();
    QString number;
    dialogs().expectModal(QStringLiteral("khyjgl_khyj_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhyjgl_khyj_f&>(d);
        ClientDataSet* ds = dm2->khyj_cds;
        // The number is already there when the sheet opens, before anything was saved.
        number = ds->FieldByName(QStringLiteral("YJDH")).AsString().trimmed();
        ds->FieldByName(QStringLiteral("DW_CZ")).SetAsString(S("何先生"));
        // Called directly in place of leaving the box with the keyboard.
        form.customerLeft();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("dph")).AsString().trimmed(), kAudited);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("XH")).AsString().trimmed(), S("E3 1.5L 自动精英型"));
        ds->Edit();
        ds->FieldByName(QStringLiteral("KHYJ")).SetAsString(S("希望延长营业时间"));
        ds->FieldByName(QStringLiteral("CLFA")).SetAsString(S("周末延长一小时"));
        dialogs().expectInfo(S("恭喜你，数据信息保存成功！！！            "));
        EXPECT_TRUE(form.saveClick());
    });
    list->newClick();
    // The demo data hold four sheets of the month, so the new one is the fifth.
    EXPECT_EQ(number, QStringLiteral("2026120005"));
    EXPECT_EQ(sheet("ZT", number), S("在处理"));
    EXPECT_EQ(sheet("CLR", number), S("管理员"));
    // Day and time are two columns, joined here into one text. The completion stays empty, as
    // there is no result yet.
    EXPECT_EQ(sheet("CLRQ", number) + sheet("CLSJ", number), QStringLiteral("2026121710:00:00"));
    EXPECT_EQ(sheet("CLWBRQ", number), QString());
    // a result alone: handled, no start stamps
    list->searchClick();
    ASSERT_TRUE(dm2->khyj_cds->Locate(QStringLiteral("YJDH"), QStringLiteral("2026120001")));
    dialogs().expectModal(QStringLiteral("khyjgl_khyj_f"), [&](QDialog& d) {
        dm2->khyj_cds->Edit();
        dm2->khyj_cds->FieldByName(QStringLiteral("CLJG")).SetAsString(S("已安排"));
        dialogs().expectInfo(S("恭喜你，数据信息保存成功！！！            "));
        static_cast<Tkhyjgl_khyj_f&>(d).saveClick();
    });
    list->openClick();
    EXPECT_EQ(sheet("ZT", QStringLiteral("2026120001")), S("已处理"));
    // No plan was entered, so there is no start to stamp even though the sheet is handled.
    EXPECT_EQ(sheet("CLRQ", QStringLiteral("2026120001")), QString());
    EXPECT_EQ(sheet("CLWBRQ", QStringLiteral("2026120001")), QStringLiteral("20261217"));
    // a new sheet cancelled leaves nothing
    dialogs().expectModal(QStringLiteral("khyjgl_khyj_f"), [&](QDialog& d) {
        // A new sheet counts as changed from the moment it opens, so giving it up asks first.
        dialogs().expect(S("警告"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->newClick();
    // The four sheets of the demo data and the one saved above; the cancelled one was not written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_KHYJ")), 5);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Another workstation deletes the sheet while it is open: the save is refused, told by the refused row
// and then as an error in the sheet's own words, the sheet stays open and nothing is written.
TEST_F(Opinions, ASheetDeletedMeanwhileIsRefusedAsAnErrorInItsOwnWordsAndStaysOpen) {
    Tkhyjgl_f* list = openOpinions();
    ASSERT_TRUE(dm2->khyj_cds->Locate(QStringLiteral("YJDH"), QStringLiteral("2026120001")));
    dialogs().expectModal(QStringLiteral("khyjgl_khyj_f"), [&](QDialog& d) {
        // The edit starts before the row is deleted, so the save sends an update for a row that is
        // gone.
        dm2->khyj_cds->Edit();
        dm2->khyj_cds->FieldByName(QStringLiteral("CLJG")).SetAsString(S("已安排"));
        exec(QStringLiteral("delete from T_KHYJ where YJDH = '2026120001'"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectError(S("客户意见单数据信息保存失败！！！            "));
        EXPECT_FALSE(static_cast<Tkhyjgl_khyj_f&>(d).saveClick());
        EXPECT_TRUE(d.isVisible());
        // Both boxes must have come up by now. The next question is queued after this check, so it
        // cannot be mistaken for one of them.
        EXPECT_EQ(dialogs().pending(), 0);
        // The refused edit is still pending, and closing the sheet therefore asks before dropping
        // it.
        dialogs().expect(S("警告"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->openClick();
    // The refused save did not bring the deleted sheet back.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_KHYJ where YJDH = '2026120001'")), 0);
    delete list;
}

// The list loads by itself when it is shown, so there is no search here as in the other fixtures.
class Complaints : public Archive {
  protected:
    Ttsxxglf* openComplaints() {
        auto* list = new Ttsxxglf;
        list->show();
        QApplication::processEvents();
        return list;
    }
    QString complaint(const char* column, const char* bh) {
        return text(QStringLiteral("select %1 from tsxx where bh = '%2'").arg(QLatin1String(column), QLatin1String(bh)));
    }
};

// Takes one complaint from 1 to 3 in two saves within the same form, then shows that a short
// chassis number holds a save up. The first save stops at state 2 although the result is already
// filled in.
TEST_F(Complaints, EachSaveMovesOneStepAndATreatedOneIsOnlyRead) {
    Ttsxxglf* list = openComplaints();
    EXPECT_EQ(list->cds_tsxx->RecordCount(), 3); // the withdrawn one is not listed
    list->Tabs->setCurrentIndex(1);
    EXPECT_EQ(list->cds_tsxx->RecordCount(), 1);
    EXPECT_EQ(list->countLabel()->text(), S("共计记录数：1"));
    dialogs().expectModal(QStringLiteral("tsxxf"), [&](QDialog& d) {
        auto& form = static_cast<Ttsxxf&>(d);
        ClientDataSet* ds = list->cds_tsxx;
        // Opening an untreated complaint fills in the operator as its handler.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("clrmc")).AsString().trimmed(), S("管理员"));
        dialogs().expect(S("出错信息"), S("单据信息不完整，请修改。       "));
        form.saveClick();
        ds->Edit();
        ds->FieldByName(QStringLiteral("cldh")).SetAsString(QStringLiteral("13900000021"));
        ds->FieldByName(QStringLiteral("clqk")).SetAsString(S("上门讲解"));
        ds->FieldByName(QStringLiteral("cljg")).SetAsString(S("已讲解"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        EXPECT_TRUE(form.saveClick());
        EXPECT_EQ(ds->FieldByName(QStringLiteral("zt")).AsString().trimmed(), QStringLiteral("2"));
        // The second save changes no field; with the result present it takes the last step. After
        // it the complaint can be read but not saved.
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        EXPECT_TRUE(form.saveClick());
        EXPECT_FALSE(form.save_btn->isEnabled());
        d.accept();
    });
    list->openClick();
    EXPECT_EQ(complaint("zt", "TS26120001"), QStringLiteral("3"));
    // The start and the completion fall on the same day, as both steps were made in this test.
    EXPECT_EQ(complaint("clrq", "TS26120001") + complaint("wbrq", "TS26120001"), QStringLiteral("2026121720261217"));
    EXPECT_EQ(complaint("clczrmc", "TS26120001"), S("管理员"));
    // a short VIN asks; Yes stops the save
    list->searchClick();
    ASSERT_TRUE(list->cds_tsxx->Locate(QStringLiteral("bh"), QStringLiteral("TS26120002")));
    dialogs().expectModal(QStringLiteral("tsxxf"), [&](QDialog& d) {
        list->cds_tsxx->Edit();
        // Sixteen characters instead of seventeen. Yes means that the operator wants to complete
        // the number, so this save ends without writing, and the full number is still stored at
        // the end.
        list->cds_tsxx->FieldByName(QStringLiteral("dph")).SetAsString(QStringLiteral("LYLS5CA26TK00010"));
        dialogs().expect(S("提示"), S("底盘号信息不全，现在要输入吗？"), mbYes);
        static_cast<Ttsxxf&>(d).saveClick();
        dialogs().expect(S("提示"), S("你确实要放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openClick();
    EXPECT_EQ(complaint("zt", "TS26120002"), QStringLiteral("2"));
    EXPECT_EQ(complaint("dph", "TS26120002"), kOpen);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The tabs stand below the grid; the complaint shows its vehicle's use in words, row by row.
TEST_F(Complaints, TheTabsStandBelowTheGridAndTheFormShowsTheVehicleUse) {
    // Two complaints are given a use and the third keeps its own, so each of the three rows shows
    // another word.
    exec(QStringLiteral("update tsxx set clyt = '1' where bh = 'TS26120002'; "
                        "update tsxx set clyt = '3' where bh = 'TS26120003'"));
    Ttsxxglf* list = openComplaints();
    auto* pages = list->findChild<QStackedWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(list->Tabs->shape(), QTabBar::RoundedSouth);
    // Both positions are translated into the coordinates of the list, because the tabs and the
    // pages may have different parents. The top of the tabs must not lie above the bottom of the
    // pages.
    EXPECT_GE(list->Tabs->mapTo(list, QPoint(0, 0)).y(), pages->mapTo(list, QPoint(0, pages->height())).y());
    ASSERT_TRUE(list->cds_tsxx->Locate(QStringLiteral("bh"), QStringLiteral("TS26120001")));
    dialogs().expectModal(QStringLiteral("tsxxf"), [&](QDialog& d) {
        auto& form = static_cast<Ttsxxf&>(d);
        ClientDataSet* ds = list->cds_tsxx;
        ds->CancelUpdates(); // the handler filled in on opening
        for (int i = 0; i < 3; ++i) {
            const QString bh = ds->FieldByName(QStringLiteral("bh")).AsString().trimmed();
            const char* expected = bh == QLatin1String("TS26120002")   ? "出租"
                                   : bh == QLatin1String("TS26120003") ? "公务"
                                                                       : "个人";
            EXPECT_EQ(form.clyt_edt->text(), S(expected)) << bh.toStdString();
            EXPECT_TRUE(form.clyt_edt->isReadOnly());
            // Moving to a complaint may fill in its handler as well. That change is dropped so
            // that the next move has nothing to save or ask about.
            if (ds->ChangeCount() > 0) ds->CancelUpdates();
            form.move(ds->RecNo() < ds->RecordCount());
        }
        d.accept();
    });
    list->openClick();
    const struct {
        const char* code;
        const char* shown;
    } uses[] = {{"1", "出租"}, {"2", "个人"}, {"3", "公务"}, {"", "公务"}, {" 1", "出租"}};
    // The code is trimmed before it is looked up, and an empty one is shown like code 3.
    for (const auto& u : uses)
        EXPECT_EQ(VehicleUseLabel(QLatin1String(u.code)), S(u.shown)) << u.code;
    delete list;
}

} // namespace

namespace {

// The figures of the board are set up for one salesperson of the staff. Each of the rows that must
// not count has one feature that rules it out: its class, its closed state, its invoiced contract
// or the salesperson who has left.
class Calendar : public Archive {
  protected:
    // With three days for the class, the last contacts on the 14th, 13th and 16th give the
    // follow-ups 17th, 16th and 19th. Seen from the 17th these are due, overdue and later, one of
    // each.
    void SetUp() override {
        Archive::SetUp();
        // 赵六 of the dealer's staff: A级 prospects (3 days) followed up 3, 4 and 1 days ago, one of
        // class O级 (0 days), a closed one; a deposit contract signed 3 days ago and an invoiced one.
        exec(QStringLiteral(
            "insert into zyxx (fwzh, zydm, fgsh, zymc, zbbz, zt) values ('100001', 'Z9', '', '赵六', '2', '1'), "
            "('100001', 'Z8', '', '钱七', '2', '0');"
            "insert into jxs_gkjd (jxsh, zyh, czy, khlb, zhjg, zhgjsj, xcgjrq) values "
            "('100001', 'G9000001', '赵六', 'A级', '待定', '20261214100000', '20261218'), "
            "('100001', 'G9000002', '赵六', 'A级', '待定', '20261213100000', '20261219'), "
            "('100001', 'G9000003', '赵六', 'A级', '待定', '20261216100000', ''), "
            "('100001', 'G9000004', '赵六', 'O级', '待定', '20261201100000', ''), "
            "('100001', 'G9000005', '赵六', 'A级', '已成交', '20261214100000', ''), "
            "('100001', 'G9000006', '钱七', 'A级', '待定', '20261214100000', '');"
            "insert into xsht (jxsh, htbh, xsy, dj, zt, qyrq) values ('100001', '9900000001', '赵六', 5000, '1', '20261214'),"
            " ('100001', '9900000002', '赵六', 5000, '2', '20261214');"));
    }
    Txslf* openCalendar() {
        auto* form = new Txslf;
        form->show();
        QApplication::processEvents();
        return form;
    }
    // The board shows the figures of the current row, so a salesperson is located before the board
    // is read or a figure opened.
    static bool locate(Txslf* form, const char* name) {
        return form->cds_xsl->Locate(QStringLiteral("czy"), S(name));
    }
    // Joins the nine figures group by group: the prospects, the buyers and then the customers,
    // each as due, overdue and later.
    static QString board(Txslf* form) {
        QStringList out;
        for (int g = 0; g < 3; ++g)
            for (int b = 0; b < 3; ++b)
                out << form->Board[g][b]->text();
        return out.join(QLatin1Char(','));
    }
};

// The board is filled for the staff now employed, and the choice of the staff state decides who
// has a row in it.
TEST_F(Calendar, TheBoardCountsDueOverdueAndLaterFromTheServersDay) {
    Txslf* form = openCalendar();
    ASSERT_TRUE(locate(form, "赵六"));
    // prospects 1/1/1 (O级 never counts), the deposit contract due, no customers of his
    EXPECT_EQ(board(form), QStringLiteral("1,1,1,1,0,0,0,0,0"));
    EXPECT_FALSE(locate(form, "钱七")); // left the dealer
    form->state_combo->setCurrentText(S("离职"));
    // The choice takes effect with the refresh.
    form->refreshClick();
    EXPECT_TRUE(locate(form, "钱七"));
    EXPECT_FALSE(locate(form, "赵六"));
    form->state_combo->setCurrentText(S("全部"));
    form->refreshClick();
    EXPECT_TRUE(locate(form, "钱七"));
    EXPECT_TRUE(locate(form, "赵六"));
    delete form;
}

// The reception statistics list the salespeople of the chosen staff state like the board, for the
// administrator as well.
TEST_F(Calendar, TheReceptionStatisticsFollowTheStaffState) {
    // Makes sure that the operator is the administrator, since the statistics must follow the
    // staff state for him too.
    ASSERT_TRUE(IsAdministrator());
    Txslf* form = openCalendar();
    // Reads another dataset than the board's, so this test would notice if just one of the two
    // followed the choice.
    auto listed = [] {
        QStringList out;
        ClientDataSet* ds = dm->cds_ewcxtj;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("czy")).AsString().trimmed();
        return out;
    };
    EXPECT_TRUE(listed().contains(S("赵六")));
    EXPECT_FALSE(listed().contains(S("钱七"))); // left the dealer
    form->state_combo->setCurrentText(S("离职"));
    form->refreshClick();
    EXPECT_EQ(listed(), QStringList{S("钱七")});
    form->state_combo->setCurrentText(S("全部"));
    form->refreshClick();
    EXPECT_TRUE(listed().contains(S("钱七")));
    EXPECT_TRUE(listed().contains(S("赵六")));
    delete form;
}

// A figure opens the list with the rows behind it. The overdue figure must show the prospect last
// contacted on the 13th and nobody else, and the due figure of the buyers the contract that is not
// invoiced.
TEST_F(Calendar, AFigureOpensTheRowsItCounts) {
    Txslf* form = openCalendar();
    ASSERT_TRUE(locate(form, "赵六"));
    dialogs().setLenient(true); // the lists of the other subsystems are not registered here
    form->openFigure(Txslf::Prospects, Txslf::Overdue);
    QStringList numbers;
    for (dm->cds_gkjd->First(); !dm->cds_gkjd->Eof(); dm->cds_gkjd->Next())
        numbers << dm->cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    EXPECT_EQ(numbers, QStringList{QStringLiteral("G9000002")});
    form->openFigure(Txslf::Buyers, Txslf::DueToday);
    ASSERT_EQ(dm->cds_xsht->RecordCount(), 1);
    EXPECT_EQ(dm->cds_xsht->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), QStringLiteral("9900000001"));
    delete form;
}

// The calendar reaches the prospect, contract and archive lists and the prospect editor past the
// function tree, so it checks the right the tree (or the prospect list's 打开) would: an operator
// without it is told so, and no list fills, no editor opens and no remark is marked read; one holding
// it (and every right but another) sees what the administrator sees.
class CalendarRights : public Calendar {
  protected:
    void registerForms(FormRegistry& r) override {
        Calendar::registerForms(r);
        // The prospect editor stands in as a plain dialog of its name.
        r.add(QStringLiteral("Tgkjdxjf"), [] {
            auto* d = new QDialog;
            d->setObjectName(QStringLiteral("gkjdxjf"));
            return d;
        });
    }
    // Adds one row for each thing the calendar can open that the base fixture lacks: a follow-up
    // for tomorrow with an unread remark, and a customer whose delivery was three days ago.
    void SetUp() override {
        Calendar::SetUp();
        // A prospect of the operator due for a follow-up tomorrow with an unread audit remark, and a
        // customer of 赵六 delivered three days ago.
        exec(QStringLiteral(
                 "insert into jxs_gkjd (jxsh, zyh, czy, khlb, zhjg, zhgjsj, xcgjrq, khdw, qrr, shpz) values "
                 "('100001', 'G9000007', '%1', 'A级', '待定', '20261216100000', '20261218', '王五', "
                 "'李娜', '请补充预算');"
                 "insert into khda (jxsh, dph, xsy, hfzt, tcrq) values "
                 "('100001', 'LYLS5CA26TK009901', '赵六', '0', '20261214')")
                 .arg(kOperator));
    }
    // Logs in as an operator of every right but those given (the client's own checks left on), in
    // place of the one of an earlier case.
    void logInWithout(const QStringList& rights) {
        // The operator is created again with other rights for each case, so the one from before
        // goes first together with his rights.
        exec(QStringLiteral(
            "delete from czygn_jxs where czydm = '7990'; delete from czy_jxs where czydm = '7990'"));
        client().server().addOperatorWithEveryRightBut(QStringLiteral("7990"), kOperator, S("李娜"), rights);
        client().logInAgainAs({.op = kOperator, .password = QStringLiteral("123456")});
        ASSERT_EQ(OperatorName, kOperator);
        // The administrator would not show whether a right is missing, so the cases need an
        // ordinary operator.
        ASSERT_FALSE(IsAdministrator());
        // The main window's salespeople, 赵六 among them.
        mainf->VisibleSalespeople = S("赵六,") + kOperator;
    }
    // A mark that was never set and an empty one read the same.
    QString readMark() {
        return text(QStringLiteral("select coalesce(ydbz, '') from jxs_gkjd where zyh = 'G9000007'"));
    }

    inline static const QString kOperator = S("测试员");
};

// Each case names a right, the click that needs it and the row that must then appear. It runs
// twice: without the right there is one error box and nothing else, and with it, but lacking
// another right, the row is shown.
TEST_F(CalendarRights, NoListOrEditorOpensPastItsRight) {
    const struct Case {
        const char* right;
        const char* what;
        std::function<void(Txslf*)> open;
        // The dataset the list or editor shows, its key and the row it is to show.
        ClientDataSet* Tdm::*shown;
        const char* key;
        const char* expected;
    } cases[] = {
        {"B0102", "prospect figure", [](Txslf* f) { f->Board[Txslf::Prospects][Txslf::Overdue]->click(); },
         &Tdm::cds_gkjd, "zyh", "G9000002"},
        {"B0102", "第二天", [](Txslf* f) { f->second_btn->click(); }, &Tdm::cds_gkjd, "zyh", "G9000007"},
        {"B0106", "new-buyer figure", [](Txslf* f) { f->Board[Txslf::Buyers][Txslf::DueToday]->click(); },
         &Tdm::cds_xsht, "htbh", "9900000001"},
        {"B0108", "customer figure", [](Txslf* f) { f->Board[Txslf::Customers][Txslf::DueToday]->click(); },
         &Tdm::cds_khda, "dph", "LYLS5CA26TK009901"},
        {"B010203", "remark", [](Txslf* f) { f->remarkDoubleClick(); }, &Tdm::cds_gkjdxj, "zyh", "G9000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dataset is reached through a pointer to the member, so one function serves all
        // cases. A dataset that was not opened gives an empty text, which stands for a list that
        // did not fill.
        const auto shown = [&c] {
            ClientDataSet* ds = dm->*c.shown;
            return ds->Active() ? ds->FieldByName(QLatin1String(c.key)).AsString().trimmed() : QString();
        };
        const bool remark = QLatin1String(c.right) == QLatin1String("B010203");
        // Without the right: its words, and nothing more (any other box or form fails the test).
        logInWithout({QLatin1String(c.right)});
        Txslf* form = openCalendar();
        ASSERT_TRUE(locate(form, "赵六"));
        // There is one unread remark, so the double click has a row to act on. Without it the
        // refusal could not be told from a click into an empty list.
        ASSERT_EQ(dm->cds_pub->RecordCount(), 1); // the remark
        // Set for each case again, because the second half of the case before has made it lenient.
        dialogs().setLenient(false);
        dialogs().expectError(S("对不起，您没有该功能的操作权限。   "));
        c.open(form);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(shown(), QString());
        // The remark must not count as read when the editor was refused.
        EXPECT_EQ(readMark(), QString());
        delete form;
        // Holding it (but not another right of the calendar): the list, or the editor, as before.
        logInWithout({QLatin1String(remark ? "B0102" : "B010203")});
        form = openCalendar();
        ASSERT_TRUE(locate(form, "赵六"));
        dialogs().setLenient(true); // the lists of the other subsystems are not registered here
        bool edited = false;
        // Announced for the remark alone, as the other cases open lists and no modal editor.
        if (remark) dialogs().expectModal(QStringLiteral("gkjdxjf"), [&](QDialog&) { edited = true; });
        c.open(form);
        EXPECT_EQ(shown(), QLatin1String(c.expected));
        EXPECT_EQ(edited, remark);
        // Opening the editor marks the remark as read; opening a list, even one with the same
        // prospect, does not.
        EXPECT_EQ(readMark(), remark ? QStringLiteral("1") : QString());
        delete form;
        // Takes the mark back so that the next case finds the remark unread again.
        exec(QStringLiteral("update jxs_gkjd set ydbz = null where zyh = 'G9000007'"));
    }
}

} // namespace

namespace {

// A file of exactly 204800 bytes may go and one byte more may not, with a different answer for
// each kind of picture. The extension is compared without regard to case, and a name without one
// is of the wrong kind.
TEST(AttachmentRules, KindsSizesAndTheRemoteName) {
    const struct {
        const char* name;
        qint64 size;
        AttachmentCheck check;
    } files[] = {{"a.jpg", 204800, AttachmentCheck::Ok},        {"a.JPEG", 204801, AttachmentCheck::LargeJpg},
                 {"a.bmp", 204800, AttachmentCheck::Ok},        {"a.Bmp", 204801, AttachmentCheck::LargeBmp},
                 {"a.png", 10, AttachmentCheck::WrongKind},     {"a", 10, AttachmentCheck::WrongKind}};
    for (const auto& f : files)
        EXPECT_EQ(CheckAttachmentFile(QLatin1String(f.name), f.size), f.check) << f.name;
    // The remote name is made of the base folder, the fixed folder, a prefix for the kind, the
    // time stamp and the extension. The extension is taken over as it is written, and the local
    // folder and name are dropped.
    EXPECT_EQ(AttachmentRemoteName(QStringLiteral("/base/"), Tkhdascfjf::Certificate, QStringLiteral("20261217100000"),
                                   QStringLiteral("/home/u/scan.Jpg")),
              QStringLiteral("/base/pickhda/HGZ20261217100000.Jpg"));
    EXPECT_EQ(AttachmentRemoteName(QString(), Tkhdascfjf::Invoice, QStringLiteral("20261217100000"),
                                   QStringLiteral("fp.bmp")),
              QStringLiteral("pickhda/FP20261217100000.bmp"));
}

// Goes through the refusals one by one: delayed invoicing, no file chosen, no such file, wrong
// kind, too large. Each step mends the cause of the one before, so the messages also prove the
// order.
TEST_F(Archive, AttachmentsAreCheckedInOrderBeforeAnythingIsSent) {
    QTemporaryDir dir;
    auto file = [&](const char* name, int size) {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'x'));
        return f.fileName();
    };
    Tkhdaf* list = openList();
    ASSERT_TRUE(dm->cds_khda->Locate(QStringLiteral("dph"), kOpen));
    // This applies to the invoice alone: the certificate of the same archive goes on to the next
    // check.
    put("kpdj", S("延迟开票"));
    Tkhdascfjf form;
    dialogs().expectInfo(S("延迟开票请走正常延迟开票程序。"));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Invoice));
    dialogs().expectInfo(S("请选择要上传得附件。"));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    form.Local[0]->setText(dir.filePath(QStringLiteral("none.jpg")));
    dialogs().expect(S("警告"), S("找不到指定的附件，请检查路径！"));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    form.Local[0]->setText(file("scan.png", 10));
    dialogs().expectInfo(S("上传的文件格式不正确，请核对。"));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    form.Local[0]->setText(file("scan.jpg", 204801));
    dialogs().expect(S("警告信息"), S("JPG文件大于200K，请处理后再上传！             "));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    form.Local[0]->setText(file("scan.bmp", 204801));
    dialogs().expect(S("警告信息"), S("BMP文件大于200K，请处理后再上传！            "));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    // a file that may go, to a server that is not there: nothing is stored
    dm->ServerAddress = QStringLiteral("127.0.0.1:1");
    // This file passes all checks, being exactly as large as is allowed, so the refusal now comes
    // from the connection. The archive must not get an address for a file that was not sent.
    form.Local[0]->setText(file("ok.jpg", 204800));
    dialogs().expectInfo(S("连接ftp服务器失败，请检查网络。"));
    EXPECT_FALSE(form.uploadClick(Tkhdascfjf::Certificate));
    EXPECT_EQ(archive("url1", kOpen), QString());
    // The invoice has no remote file now, and the download says so before it tries to connect.
    form.Remote[1]->clear();
    dialogs().expectWarning(S("    附件为空！    "));
    form.downloadClick(Tkhdascfjf::Invoice);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

} // namespace

namespace {

// Prints three reports of an audited archive and looks for words in the exported pages. The fee of
// 300 must also appear in words, and the audit is needed because the fee is not printed without
// one.
TEST_F(Archive, TheArchiveSheetAndTheReferralFeePrintTheArchive) {
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    for (const char* name : {"khda.rmf", "jsf_sqd.rmf", "zszm_mevo.rmf"}) {
        // QFile::copy does not overwrite, so a template left from an earlier run is removed first.
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name),
                                folder + QLatin1Char('/') + QLatin1String(name)));
    }
    exec(QStringLiteral("update khda set jsr = '陈先生', jsfy = 300 where dph = '%1'").arg(kAudited));
    QTemporaryDir dir;
    Tkhdaf* list = openList();
    // Runs a print and takes the text of its preview through a PDF file. Unless exactly one
    // preview is visible it returns an empty text, and the checks for words then fail.
    auto printed = [&](const std::function<void()>& print) {
        print();
        QList<report::ReportPreview*> previews;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) previews << p;
        if (previews.size() != 1) return QString();
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        previews[0]->ExportToPdf(pdf);
        // Closed and processed before the next print, which would otherwise find two previews.
        previews[0]->close();
        QApplication::processEvents();
        // Line ends and runs of blanks become single blanks, so the words are found wherever the
        // layout breaks the lines.
        return report::testing::PdfPages(pdf).join(QString()).simplified();
    };
    withRecord(list, kAudited, [&](Tkhdanrf& form) {
        const QString sheet = printed([&] { form.printClick(); });
        for (const char* shown : {"客户档案", "何先生", "LYLE3CA26TK000199", "管理员"})
            EXPECT_TRUE(sheet.contains(S(shown))) << shown;
        const QString fee = printed([&] { form.referralClick(); });
        for (const char* shown : {"转介绍费申请单", "陈先生", "叁佰元整"})
            EXPECT_TRUE(fee.contains(S(shown))) << shown;
        EXPECT_TRUE(printed([&] { form.giftClick(); }).contains(S("赠品证明")));
        form.reject();
    });
    delete list;
}

} // namespace

namespace {

// A refusal is stored under two spellings that differ in one character, and the tab has to show
// both. The third row belongs to the customers who could not be reached.
TEST_F(Visits, TheRefusedTabListsBothSpellingsOfARefusal) {
    exec(QStringLiteral("insert into khhf (jxsh, dph, hflx, hfrq, fgbcgyy) values ('100001', 'V1', '售后3天', '20261210', "
                        "'拒绝回访'), ('100001', 'V2', '售后3天', '20261211', '拒接回访'), ('100001', 'V3', '售后3天', "
                        "'20261212', '联系不上')"));
    Tkhhf_f* list = openVisits("3");
    list->Tabs->setCurrentIndex(Tkhhf_f::Refused);
    EXPECT_EQ(dm->cds_khhf->RecordCount(), 2);
    list->Tabs->setCurrentIndex(Tkhhf_f::Unreachable);
    EXPECT_EQ(dm->cds_khhf->RecordCount(), 1);
    delete list;
}

} // namespace

namespace {

// Saves the account through the form, then checks the file and the globals. The password must not
// stand in the file as typed, yet it must be readable through the protected store.
TEST_F(Archive, TheCallCentreAccountIsWrittenWithItsPasswordProtected) {
    QTemporaryDir dir;
    // The key is kept in a temporary folder, so the test does not use or change the key of the
    // machine.
    SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("store.key")));
    const QString ini = QDir(GetExeDir()).filePath(QStringLiteral("configure.ini"));
    // The configuration file lies beside the program and other tests use it too, so its bytes are
    // kept and written back at the end.
    const QByteArray before = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        Tbdpz_f form;
        // The blanks around the number are dropped, both in the file and in the global.
        form.Edit1->setText(QStringLiteral(" 8001 "));
        form.Edit2->setText(QStringLiteral("4008001234"));
        form.Edit3->setText(QStringLiteral("s3cret-400"));
        form.okClick();
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.contains(QStringLiteral("CentrexId=8001")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret-400")));
    EXPECT_EQ(ReadProtected(IniFile(ini), QStringLiteral("login"), QStringLiteral("Password")), QStringLiteral("s3cret-400"));
    EXPECT_EQ(CallCentreId, QStringLiteral("8001"));
    // the file as it was
    if (before.isEmpty()) {
        // There was no file before, or an empty one, so nothing needs to be put back.
        QFile::remove(ini);
    } else if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(before);
    }
    CallCentreId.clear();
    CallCentrePhone.clear();
    CallCentrePassword.clear();
    SetProtectedStoreKeyFile(QString());
}

} // namespace

namespace {

// The number of a visit after the handover is drawn as the row is written, on either backend.
class VisitNumbers : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The server is declared before the connection because members are built in this order and
    // destroyed in the reverse one, and the connection comes from the server.
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
    void insert(const QString& dph) {
        const QStringList columns{QStringLiteral("jxsh"), QStringLiteral("dph"), QStringLiteral("zt"),
                                  QStringLiteral("khdf"), QStringLiteral("yhyj")};
        // The dealer and the vehicle are given twice: once as values of the new row, and once
        // under names with k_ for the part that looks for the highest number.
        Params values{{QStringLiteral("jxsh"), QStringLiteral("A01")}, {QStringLiteral("dph"), dph},
                      {QStringLiteral("zt"), QStringLiteral("0")},     {QStringLiteral("khdf"), QVariant()},
                      {QStringLiteral("yhyj"), S("好")},               {QStringLiteral("k_jxsh"), QStringLiteral("A01")},
                      {QStringLiteral("k_dph"), dph}};
        conn->execute(QStringLiteral("dsp_tmp"), NumberedVisitInsert(columns), values);
    }
    // Gives the count of the vehicle's visits and the highest number, over all dealers. The number
    // is compared as an integer, so 10 is higher than 9.
    QString numbers(const char* dph) {
        return ts.scalar(QStringLiteral("select count(*) || ':' || max(cast(bh as integer)) from sjhf where dph = '%1'")
                             .arg(QLatin1String(dph)))
            .toString();
    }
};

TEST_P(VisitNumbers, TheNextNumberCountsTheDealersVisitsOfTheVehicleAsNumbers) {
    // For the first vehicle the dealer already has the number 9, so 10 must follow. The second one
    // has a visit of another dealer only, and this dealer starts at 1.
    ts.exec(QStringLiteral("insert into sjhf (jxsh, dph, bh) values ('A01', 'V1', '9'), ('B02', 'V2', '5')"));
    insert(QStringLiteral("V1"));
    insert(QStringLiteral("V2"));
    insert(QStringLiteral("V2"));
    EXPECT_EQ(numbers("V1"), QStringLiteral("2:10"));
    EXPECT_EQ(numbers("V2"), QStringLiteral("3:5")); // another dealer's 5 is not counted: its visits are 1 and 2
    EXPECT_EQ(ts.scalar(QStringLiteral("select count(*) from sjhf where jxsh = 'A01' and dph = 'V2' and bh in ('1', '2')"))
                  .toInt(),
              2);
}

// A parameterised test runs only where it is instantiated, so each such fixture needs a line like
// this.
TARVIK_ON_EVERY_BACKEND(VisitNumbers);

} // namespace

namespace {

// The care documents through the socket server, on every backend: a failure injected half-way leaves
// all as it was, and of two workstations on one document, one wins.
using VisitsOverSocket = OnBackend<OverSocket<Visits>>;
using ComplaintsOverSocket = OnBackend<OverSocket<Complaints>>;

// Records the due visit of kOpen with the delivery questionnaire's answers; answers whether it saved.
bool RecordVisit(ScriptedDialogs& dialogs, Tkhhf_f* list) {
    // Set by the script while the form is open. openClick returns after the form has closed, so
    // the value is final by then.
    bool saved = false;
    dialogs.expectModal(QStringLiteral("khhfnr_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhhfnr_f&>(d);
        form.wjlx_combo->setCurrentText(S("交车满意度"));
        form.loadQuestionnaire();
        EXPECT_EQ(form.lines()->RecordCount(), 3);
        // Lenient for the save alone, which may succeed or fail with several boxes. The loading
        // before it is still held to the expected dialogs.
        dialogs.setLenient(true);
        saved = form.saveClick();
        dialogs.setLenient(false);
        // After a refused save the form is still open and has to be closed here, or openClick
        // would not return.
        if (!saved) form.reject();
    });
    list->openClick();
    return saved;
}

TEST_P(VisitsOverSocket, AVisitWhoseAnswersFailWritesNeitherVisitNorAnswers) {
    // The visit is accepted and its answers are refused. Neither may be found afterwards, on
    // whichever backend the test runs.
    InjectFailure(client().server(), GetParam(), "insert", "hfwj");
    Tkhhf_f* list = openVisits();
    list->searchClick();
    ASSERT_EQ(due(list), QStringList{kOpen});
    EXPECT_FALSE(RecordVisit(dialogs(), list));
    EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败。  ")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from khhf where dph = '%1'").arg(kOpen)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from hfwj where dph = '%1'").arg(kOpen)), 0);
    delete list;
}

// The list was loaded while the vehicle was still due. The other workstation then records the same
// kind of visit, so the save from this form comes second and must be refused.
TEST_P(VisitsOverSocket, TwoWorkstationsVisitingOneVehicleOneWins) {
    Tkhhf_f* list = openVisits();
    list->searchClick();
    ASSERT_EQ(due(list), QStringList{kOpen});
    OtherWorkstation other(client().server());
    // The answer "1" is the number of rows written, which makes sure that the rival visit is
    // really there.
    ASSERT_EQ(other.run(QStringLiteral("insert into khhf (jxsh, dph, hflx, hfr, hfrq) values ('100001', :dph, "
                                       "'售后7天', '李娜', '20261217')"),
                        {{QStringLiteral("dph"), kOpen}}),
              QStringLiteral("1"));
    EXPECT_FALSE(RecordVisit(dialogs(), list));
    EXPECT_EQ(text(QStringLiteral("select hfr from khhf where dph = '%1'").arg(kOpen)), S("李娜"));
    // The loser's answers are not stored either; they would otherwise hang on the winner's visit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from hfwj where dph = '%1'").arg(kOpen)), 0);
    delete list;
}

// The form is edited first and the complaint is then changed elsewhere, so the save starts from
// values that are out of date. All three columns of the other workstation must survive.
TEST_P(ComplaintsOverSocket, TwoWorkstationsOnOneComplaintOneWins) {
    Ttsxxglf* list = openComplaints();
    ASSERT_TRUE(list->cds_tsxx->Locate(QStringLiteral("bh"), QStringLiteral("TS26120001")));
    dialogs().expectModal(QStringLiteral("tsxxf"), [&](QDialog& d) {
        auto& form = static_cast<Ttsxxf&>(d);
        ClientDataSet* ds = list->cds_tsxx;
        ds->Edit();
        ds->FieldByName(QStringLiteral("cldh")).SetAsString(QStringLiteral("13900000021"));
        ds->FieldByName(QStringLiteral("clqk")).SetAsString(S("上门讲解"));
        OtherWorkstation other(client().server());
        ASSERT_EQ(other.run(QStringLiteral("update tsxx set zt = '2', clrmc = '李娜', clqk = '电话回访' where bh = "
                                           "'TS26120001'")),
                  QStringLiteral("1"));
        dialogs().setLenient(true);
        EXPECT_FALSE(form.saveClick());
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().contains(S("数据保存出错，请修改。            ")));
        // The edits of the refused save are still there, and leaving the form asks whether to drop
        // them.
        dialogs().expect(S("提示"), S("你确实要放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openClick();
    EXPECT_EQ(complaint("clrmc", "TS26120001"), S("李娜"));
    EXPECT_EQ(complaint("clqk", "TS26120001"), S("电话回访"));
    EXPECT_EQ(complaint("zt", "TS26120001"), QStringLiteral("2"));
    delete list;
}

using ArchiveOverSocket = OnBackend<OverSocket<Archive>>;

// Both workstations change the same telephone of the same archive. The second save is refused with
// two messages, one on the changed record and one on the failed save, and the first telephone
// stays.
TEST_P(ArchiveOverSocket, ASaveOfATelephoneChangedOnAnotherWorkstationIsRefusedInWords) {
    Tkhdaf* list = openList();
    withRecord(list, kOpen, [&](Tkhdanrf& form) {
        put("lxdh", QStringLiteral("13900000222"));
        OtherWorkstation other(client().server());
        ASSERT_EQ(other.run(QStringLiteral("update khda set lxdh = '13900000111' where dph = :dph"),
                            {{QStringLiteral("dph"), kOpen}}),
                  QStringLiteral("1"));
        dialogs().setLenient(true);
        EXPECT_FALSE(form.saveClick());
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().contains(S("该记录已被其他用户修改或删除，请重新读取后再保存。")))
            << dialogs().texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs().texts().contains(S("    保存客户档案失败！     ")));
        // Closing with the refused edit still pending may bring up a box, which is of no interest
        // here.
        dialogs().setLenient(true);
        form.reject();
        dialogs().setLenient(false);
    });
    EXPECT_EQ(archive("lxdh", kOpen).trimmed(), QStringLiteral("13900000111"));
    delete list;
}

// These three fixtures run on each backend as well; they reuse the helpers of their local
// counterparts through the socket server.
TARVIK_ON_EVERY_BACKEND(VisitsOverSocket);
TARVIK_ON_EVERY_BACKEND(ComplaintsOverSocket);
TARVIK_ON_EVERY_BACKEND(ArchiveOverSocket);

} // namespace
