// The staff list and editor: staff codes, the save's checks in order, dates, the leaving date that
// disables the operator account in the staff row's transaction (and leaves it enabled when the row
// is refused), the list's cells, text messages and the reporting tree.
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "organisation/fwzxx.h"
#include "organisation/fwzzy.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/slct.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Exercises the staff list, its editor, the staff selector and the dialogs opened from the list,
// comparing what the forms show with what the database holds. The editor works on the current row
// of dm->zy_cds, which the list shares, so tests place that row with Locate before opening an
// existing member. edit() queues a script and then runs the action; the script runs inside the
// modal dialog and must end by saving or rejecting. Most expectations rest on the demo data of
// dealer 100001, six staff with codes 800001 to 800006. The code and leaving-date tests are
// repeated on every backend.
class Staff : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Fills the editor's required fields with a valid staff member.
    static void fill(Tfwzzy& editor, const char* number, const char* name) {
        set(editor, "ZYGH", S(number));
        set(editor, "zymc", S(name));
        set(editor, "zw", S("销售顾问"));
        set(editor, "xb", S("男"));
        set(editor, "whcd", S("本科"));
        set(editor, "sj", S("13912345678"));
    }
    // A failed ASSERT returns only from this helper, not from the test that called it, so a wrong
    // field name is reported while the caller goes on.
    static void set(Tfwzzy& editor, const char* field, const QString& value) {
        // As the operator's typing or choice writes it: into the row, which the bound control shows.
        ASSERT_NE(editor.control(QString::fromUtf8(field)), nullptr) << field;
        dm->zy_cds->FieldByName(QString::fromUtf8(field)).SetAsString(value);
    }
    // Opens the editor from the list in the mode and runs what the script does inside it.
    void edit(Tfwzxx& list, FormAction* action, const std::function<void(Tfwzzy&)>& script) {
        // The cast relies on the object name "fwzzy" belonging to a Tfwzzy. The script is captured
        // by reference, which holds because the dialog opens and closes within action->run()
        // below.
        dialogs().expectModal(QStringLiteral("fwzzy"), [&](QDialog& d) { script(static_cast<Tfwzzy&>(d)); });
        action->run();
    }
    // Reads the stored row rather than the client dataset, so it shows what a save really wrote.
    // It yields an empty string when no such staff number exists, which the refused cases rely on.
    QString staff(const char* column, const char* zygh) {
        return text(QStringLiteral("select %1 from zyxx where fwzh = '100001' and ZYGH = '%2'")
                        .arg(QLatin1String(column), QLatin1String(zygh)));
    }
    // The operator account is found by the staff member's code (zydm), not by the staff number
    // (ZYGH).
    QString account(const char* czydm) {
        return text(QStringLiteral("select zt from czy_jxs where jxsh = '100001' and czydm = '%1'")
                        .arg(QLatin1String(czydm)));
    }
};

using StaffOnEveryBackend = OnBackend<OverSocket<Staff>>;

} // namespace

// Prepares the module's statements on each backend, so SQL that one of them cannot parse fails
// here.
TEST(OrganisationStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(OrganisationStatements());
}

TEST_P(StaffOnEveryBackend, NewStaffTakeTheNextCodeAndGoOnFrom810000) {
    struct Case {
        const char* existing; // codes of the dealer before the save ("" none)
        const char* expected; // the new code, or "" when refused
    };
    // The new code is one above the highest up to 809999, so 900001 is ignored while that range
    // has room: 800001 with 900001 gives 800002. Once 809999 is taken, the higher codes count:
    // 810004 gives 810005. With 999999 taken the next would be 1000000, seven digits, and the save
    // is refused.
    const Case cases[] = {
        {"", "800001"},
        {"800001 800007", "800008"},
        {"800001 700050 900001", "800002"},
        {"809998", "809999"},
        {"809999", "810000"},
        // Codes given out past "809999" are counted, so none is given twice.
        {"809999 810000", "810001"},
        {"800003 809999 810004 700001", "810005"},
        {"809999 999999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        exec(QStringLiteral("delete from zyxx where fwzh = '100001'"));
        int n = 0;
        // Skipping empty parts makes "" mean no existing staff; otherwise one row with an empty
        // code would be inserted. The counter gives each row its own staff number, OLD1, OLD2 and
        // so on, since numbers may not repeat.
        for (const QString& code :
             QString::fromLatin1(c.existing).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            exec(QStringLiteral("insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc) values ('100001', '%1', "
                                "'2', 'OLD%2', '旧%2')")
                     .arg(code)
                     .arg(++n));
        // Codes are counted per dealer: if this row were included, the first case would give
        // 805001 instead of 800001.
        exec(QStringLiteral(
            "insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc) values ('100002', '805000', '2', 'X', '别家')"));
        // Built after the inserts, because the list loads its rows when it is constructed.
        Tfwzxx list;
        edit(list, list.NewAction, [&](Tfwzzy& editor) {
            fill(editor, "NEW1", "新人");
            if (*c.expected) {
                dialogs().expect(S("提示信息"), S("数据保存成功。           "));
            } else {
                // A refusal shows two messages in this order, first the precise reason and then
                // the general save error.
                dialogs().expect(S("错误"), S("员工代码1000000超过六位，不能再新建员工。"));
                dialogs().expect(S("出错信息"), S("数据保存出错，请检查员工号是否重复。            "));
            }
            editor.SaveAction->run();
            // After a refusal the editor is still open with unsaved edits, so closing it asks for
            // confirmation. A successful save needs no such step.
            if (!*c.expected) {
                dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
                editor.reject();
            }
        });
        EXPECT_EQ(staff("zydm", "NEW1"), QLatin1String(c.expected));
        if (*c.expected) {
            // fill() sets none of these three: the sales staff mark, the active state and the
            // nationality come from the editor's handling of a new row.
            EXPECT_EQ(staff("zbbz", "NEW1"), QStringLiteral("2"));
            EXPECT_EQ(staff("zt", "NEW1"), QStringLiteral("1"));
            EXPECT_EQ(staff("mz", "NEW1"), S("汉族"));
            EXPECT_EQ(OrgText(dm->zy_cds, "ZYGH"), QStringLiteral("NEW1"))
                << "the list stands on the new row";
        }
        exec(QStringLiteral("delete from zyxx where fwzh = '100002'"));
    }
}

TEST_P(StaffOnEveryBackend, ALeavingDateDisablesTheAccountAndARefusedRowLeavesItEnabled) {
    // The test proves nothing unless the account starts enabled, so it stops here if the demo data
    // differ.
    ASSERT_EQ(account("800002"), QStringLiteral("1")) << "the demo's operator of staff code 800002";
    Tfwzxx list;
    ASSERT_TRUE(dm->zy_cds->Locate(QStringLiteral("zydm"), QStringLiteral("800002"), {}));
    // A staff number another staff member carries: refused, nothing written, the account stays.
    edit(list, list.OpenAction, [&](Tfwzzy& editor) {
        set(editor, "ZYGH", QStringLiteral("YL001"));
        set(editor, "lzrq", QStringLiteral("20261201"));
        // YL001 already belongs to someone else. The leaving date is in the same refused save, so
        // neither it nor the account change may remain.
        dialogs().expect(S("错误"), S("员工代码YL001已经存在，不能重复。"));
        dialogs().expect(S("出错信息"), S("数据保存出错，请检查员工号是否重复。            "));
        editor.SaveAction->run();
        EXPECT_TRUE(editor.isVisible() || editor.result() == 0) << "the editor stays open";
        set(editor, "ZYGH", QStringLiteral("YL002"));
        // The same editor saves once the number is put back. The leaving date set before the
        // refusal is still in the row, so this save is the one that sets both states to 0.
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        editor.SaveAction->run();
    });
    EXPECT_EQ(staff("zt", "YL002"), QStringLiteral("0"));
    EXPECT_EQ(staff("lzrq", "YL002"), QStringLiteral("20261201"));
    EXPECT_EQ(account("800002"), QStringLiteral("0"));

    // A new staff member with a leaving date is stored as left; no account is touched.
    exec(QStringLiteral("update czy_jxs set zt = '1' where jxsh = '100001' and czydm = '800002'"));
    // The account was enabled again just above, so a save that wrongly disabled it would show as 0
    // in the last check.
    edit(list, list.NewAction, [&](Tfwzzy& editor) {
        fill(editor, "YL009", "离职新人");
        set(editor, "lzrq", QStringLiteral("20261130"));
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        editor.SaveAction->run();
    });
    EXPECT_EQ(staff("zt", "YL009"), QStringLiteral("0"));
    // The demo staff end at 800006, and the refused and repeated saves above used up no code, so
    // the next is 800007.
    EXPECT_EQ(staff("zydm", "YL009"), QStringLiteral("800007"));
    EXPECT_EQ(account("800002"), QStringLiteral("1"));
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so new tests for every backend
// need this line to stay.
TARVIK_ON_EVERY_BACKEND(StaffOnEveryBackend);

TEST_F(Staff, TheSaveChecksInOrder) {
    struct Case {
        const char* field; // left empty or set to value
        const char* value;
        const char* caption;
        const char* message;
        const char* site;
    };
    // Each case starts from a valid member and spoils one field, so the message identifies the
    // check that stopped the save. A name of one blank counts as empty. Ten and twelve digits are
    // both refused, but the last case saves the same ten digits because the site's company name
    // lifts the length check.
    const Case cases[] = {
        {"ZYGH", "", "出错信息", "单据信息不完整，请修改。       ", ""},
        {"zymc", " ", "出错信息", "单据信息不完整，请修改。       ", ""},
        {"zw", "", "出错信息", "单据信息不完整，请修改。       ", ""},
        {"xb", "", "出错信息", "单据信息不完整，请修改。       ", ""},
        {"whcd", "", "出错信息", "单据信息不完整，请修改。       ", ""},
        // The mobile is not marked ※, yet the check asks for 11 characters: an empty one is refused too.
        {"sj", "", "出错信息", "输入的手机号码有误，请修改。       ", ""},
        {"sj", "1391234567", "出错信息", "输入的手机号码有误，请修改。       ", ""},
        {"sj", "139123456789", "出错信息", "输入的手机号码有误，请修改。       ", ""},
        {"sj", "1391234567", "提示信息", "数据保存成功。           ", "Saltmere"},
    };
    // SiteCompanyName is global and is put back at the end. Adding an early return to this test
    // would leak the last case's company into later ones.
    const QString site = SiteCompanyName;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value + " " + c.site);
        SiteCompanyName = QLatin1String(c.site);
        Tfwzxx list;
        edit(list, list.NewAction, [&](Tfwzzy& editor) {
            fill(editor, "CHK1", "检查");
            set(editor, c.field, S(c.value));
            dialogs().expect(S(c.caption), S(c.message));
            editor.SaveAction->run();
            // The caption tells refusals from the saved case: only a refused editor is still open
            // and has edits to give up.
            if (QLatin1String(c.caption) == QLatin1String("出错信息")) {
                dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
                editor.reject();
            }
        });
        // Removes the row a successful case leaves, so that CHK1 is free again; after a refusal
        // there is nothing to delete.
        exec(QStringLiteral("delete from zyxx where ZYGH = 'CHK1'"));
    }
    SiteCompanyName = site;
}

TEST_F(Staff, DatesAreCheckedWhenLeftAfterAChange) {
    struct Case {
        const char* typed;
        const char* message; // "" when taken
        const char* stored;
    };
    // Blanks in month and day are read as zeros, so "2026 1 5" is stored as 20260105. 20790606 is
    // the last day accepted and the next one is out of range. 20260230 has the right form but
    // names no real day, while 2026015 has only seven characters and fails on form.
    const Case cases[] = {
        {"2026 1 5", "", "20260105"},
        {"20790606", "", "20790606"},
        {"20790607", "日期范围不正确，请修改。            ", ""},
        {"20260230", "非法日期，请修改。            ", ""},
        {"2026015", "日期格式不正确，请修改。            ", ""},
    };
    Tfwzxx list;
    edit(list, list.NewAction, [&](Tfwzzy& editor) {
        auto* box = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("dzrq")));
        ASSERT_TRUE(box);
        // The check hangs on leaving the box, so the focus events are sent directly and do not
        // depend on the test window having the real focus.
        const auto leave = [box] {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(box, &out);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(box, &in);
            // Selecting everything lets the typed text replace the previous case's, including text
            // that was refused and left in the box.
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(c.typed));
            if (*c.message) dialogs().expect(S("警告信息"), S(c.message));
            leave();
            // Nothing may be left pending: the message has to appear on leaving the box, not later
            // at the save.
            EXPECT_EQ(dialogs().pending(), 0);
            if (!*c.message) {
                EXPECT_EQ(OrgText(dm->zy_cds, "dzrq"), QLatin1String(c.stored));
            }
        }
        // Empties the box after the last refused date. No message is queued before leaving, so an
        // empty date has to be accepted silently.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        leave();
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
}

TEST_F(Staff, TheListShowsStateAndPhotoAndTheTreeStopsAtANameOnItsPath) {
    exec(QStringLiteral(
        "update zyxx set lzrq = '20261101', zt = '0' where fwzh = '100001' and zydm = '800005'"));
    Tfwzxx list;
    // Six includes the member just marked as left: the list shows former staff as well, unlike the
    // selector.
    EXPECT_EQ(list.countLabel()->text(), S("职员共【 6 】人"));
    // Both filters accept part of a value and apply together. "YL00" alone would find several
    // members; with 陈 only one remains.
    list.CodeEdit->setText(QStringLiteral("YL00"));
    list.NameEdit->setText(S("陈"));
    list.SearchAction->run();
    ASSERT_EQ(dm->zy_cds->RecordCount(), 1);
    EXPECT_EQ(list.countLabel()->text(), S("职员共【 1 】人"));
    list.NameEdit->clear();
    list.CodeEdit->clear();
    list.SearchAction->run();

    // 王芳 reports to 李娜, 李娜 to 王芳's namesake below her: the tree does not descend for ever.
    exec(QStringLiteral("update zyxx set ssld = '' where fwzh = '100001'"));
    // Superiors are linked by name. 张伟 heads 李娜 and 王芳, and 王芳 heads 刘洋, 陈静 and 赵磊.
    exec(QStringLiteral("update zyxx set ssld = '张伟' where fwzh = '100001' and zymc in ('李娜', '王芳')"));
    exec(QStringLiteral(
        "update zyxx set ssld = '王芳' where fwzh = '100001' and zymc in ('刘洋', '陈静', '赵磊')"));
    // Must come after the links, which address 赵磊 by his old name. Now a second 张伟 stands below
    // 王芳; expanding him by name would bring back 李娜 and 王芳, then himself again, without end.
    exec(QStringLiteral("update zyxx set zymc = '张伟' where fwzh = '100001' and zymc = '赵磊'"));
    dialogs().expectModal(QStringLiteral("zylsf"), [&](QDialog& d) {
        auto* tree = static_cast<Tzylsf&>(d).Tree;
        // Only the first 张伟 has an empty ssld, so he is the single root. His namesake has a
        // superior and must not appear beside him.
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), S("张伟"));
        EXPECT_TRUE(root->isExpanded());
        ASSERT_EQ(root->childCount(), 2);
    });
    list.TreeAction->run();
}

// The photo: a JPEG up to 204,800 bytes and a bitmap up to 2,048,000 bytes are taken, one byte more is
// refused; a photo is chosen only into an empty slot, and the save stores it with the row.
TEST_F(Staff, ThePhotoIsTakenUpToItsLimitsOnlyIntoAnEmptySlot) {
    QTemporaryDir dir;
    // Writes a small real picture and pads it with zeros to exactly the wanted size. The decoder
    // stops at the picture's own end, so the file still loads while its length sits right on the
    // limit or one byte over. The size must not be smaller than the encoded picture.
    const auto file = [&](const char* name, qint64 size, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(&buffer, format);
        bytes.append(QByteArray(int(size - bytes.size()), '\0')); // filled after the picture's end
        const QString path = dir.filePath(QLatin1String(name));
        // The file is closed by its destructor on return, so all bytes are written before the
        // editor opens the path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    const struct {
        const char* name;
        qint64 size;
        const char* format;
        // The order matters. Both refused files come first, while the slot is still empty; then
        // the bitmap is taken and cleared again, which frees the slot for the JPEG that is finally
        // saved.
        const char* warning; // "" taken
    } cases[] = {
        {"a.JPG", 204801, "JPG", "选中的JPG文件大于200K，请处理后再上传。             "},
        {"b.bmp", 2048001, "BMP", "选中的BMP文件大于2M，请处理后再上传。             "},
        {"c.bmp", 2048000, "BMP", ""},
        {"d.jpg", 204800, "JPG", ""},
    };
    Tfwzxx list;
    ASSERT_TRUE(dm->zy_cds->Locate(QStringLiteral("zydm"), QStringLiteral("800004"), {}));
    edit(list, list.OpenAction, [&](Tfwzzy& editor) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const bool empty = editor.Photo->picture(0).isNull();
            dialogs().expectOpenFile(file(c.name, c.size, c.format));
            if (*c.warning) dialogs().expect(S("警告信息"), S(c.warning));
            editor.Photo->choose(0);
            // The slot may be empty afterwards only if the file was refused and it was empty
            // before.
            EXPECT_EQ(editor.Photo->picture(0).isNull(), *c.warning && empty);
            if (!*c.warning) {
                // More than 100 bytes means a picture is in the row and not the six-character
                // marker of a cleared slot.
                EXPECT_GT(dm->zy_cds->FieldByName(QStringLiteral("pic")).Value().toByteArray().size(), 100);
                EXPECT_EQ(dialogs().pending(), 0);
                if (c.size == 2048000) {
                    // Not into a slot that holds one: cleared first.
                    editor.Photo->choose(0);
                    editor.Photo->clear(0);
                    // Clearing writes the text "0xffff" into the field rather than emptying it, so
                    // code that looks for a missing photo has to know this value.
                    EXPECT_EQ(dm->zy_cds->FieldByName(QStringLiteral("pic")).Value().toByteArray(),
                              QByteArray("0xffff"));
                }
            }
        }
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        editor.SaveAction->run();
    });
    // Asks the server's database directly, since the client dataset would hold the picture even if
    // the save had not sent it.
    EXPECT_GT(client()
                  .server()
                  .scalar(QStringLiteral("select length(pic) from zyxx where zydm = '800004'"))
                  .toInt(),
              100);
}

// The selector: all active staff at first, by code or by name from the start, found in the result, and
// the rows kept for the next opening.
TEST_F(Staff, TheSelectorFindsActiveStaffAndKeepsItsRows) {
    exec(QStringLiteral("update zyxx set zt = '0' where fwzh = '100001' and zydm = '800006'"));
    // The selector reuses open rows, so the dataset is closed first to force a query that sees the
    // change above.
    dm->zg_cds->Close();
    dialogs().expectModal(QStringLiteral("slct"), [&](QDialog& d) {
        auto& s = static_cast<Tslct&>(d);
        EXPECT_EQ(dm->zg_cds->RecordCount(), 5) << "the one who left is not offered";
        EXPECT_EQ(s.windowTitle(), S("选择                                  共 5 笔"));
        EXPECT_EQ(s.height(), 404);
        // The selector starts in code mode, and "80000" is the beginning of all five active codes,
        // so the count stays at five.
        QTest::keyClicks(s.KeyEdit, QStringLiteral("80000"));
        QTest::keyClick(s.KeyEdit, Qt::Key_Return);
        EXPECT_EQ(dm->zg_cds->RecordCount(), 5);
        s.KeyEdit->setText(QStringLiteral("800003"));
        s.KeySearch();
        EXPECT_EQ(OrgText(dm->zg_cds, "zymc"), S("王芳"));
        s.NameMode->click();
        EXPECT_TRUE(s.NameMode->isChecked() && !s.CodeMode->isChecked());
        // The search for 800003 had narrowed the rows to one. An empty key loads all active staff
        // again, which the search within the result needs.
        s.KeyEdit->clear();
        s.KeySearch();
        s.InResult->setChecked(true);
        // With InResult checked, typing moves the current row within the loaded rows at once;
        // neither Return nor KeySearch is needed.
        s.KeyEdit->setText(S("李"));
        EXPECT_EQ(OrgText(dm->zg_cds, "zydm"), QStringLiteral("800002"));
        s.KeyEdit->setText(S("无此人"));
        EXPECT_EQ(OrgText(dm->zg_cds, "zydm"), QStringLiteral("800002")) << "no match keeps the place";
        s.accept();
    });
    // Accepting returns true and leaves zg_cds on the chosen row, which is where the caller reads
    // the choice.
    ASSERT_TRUE(PickStaffMember());
    EXPECT_EQ(OrgText(dm->zg_cds, "zymc"), S("李娜"));
    // With 800006 active again a fresh query would give six rows, so five in the next dialog
    // proves the earlier ones were kept.
    exec(QStringLiteral("update zyxx set zt = '1' where fwzh = '100001' and zydm = '800006'"));
    dialogs().expectModal(QStringLiteral("slct"), [&](QDialog& d) {
        EXPECT_EQ(dm->zg_cds->RecordCount(), 5) << "the previous rows, not queried again";
        static_cast<QDialog&>(d).reject();
    });
    EXPECT_FALSE(PickStaffMember());
}

// 薪资 shows the current staff member's months; 短信 collects the eleven-digit numbers beginning with
// "1" of the list and opens the text-message dialog on the current row's number.
TEST_F(Staff, SalaryMonthsAndTextMessages) {
    Tfwzxx list;
    ASSERT_TRUE(dm->zy_cds->Locate(QStringLiteral("zydm"), QStringLiteral("800001"), {}));
    dialogs().expectModal(QStringLiteral("ygxzqkf"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("张伟"));
        EXPECT_EQ(dm->cds_zyxj->RecordCount(), 2);
        d.reject();
    });
    list.SalaryAction->run();

    // The third number has only ten digits and must be left out of the collected phones.
    exec(QStringLiteral("update zyxx set lxdh = '13912345678' where zydm = '800001'; "
                        "update zyxx set lxdh = '15912345678' where zydm = '800002'; "
                        "update zyxx set lxdh = '1391234567' where zydm = '800003'"));
    // Searches again because the list still holds the old numbers; the Locate that follows puts it
    // on the row whose number the dialog should receive.
    list.SearchAction->run();
    ASSERT_TRUE(dm->zy_cds->Locate(QStringLiteral("zydm"), QStringLiteral("800002"), {}));
    // The list opens the message dialog by its registered name, so a plain QDialog is enough here.
    // Its object name is what expectModal matches, and the number arrives as a dynamic property.
    Forms().add(QStringLiteral("Tfdx"), [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("fdx"));
        return d;
    });
    if (dm->cds_phone->Active()) dm->cds_phone->EmptyDataSet();
    dialogs().expectModal(QStringLiteral("fdx"), [&](QDialog& d) {
        EXPECT_EQ(d.property("RecipientMobile").toString(), QStringLiteral("15912345678"));
        d.reject();
    });
    list.SmsAction->run();
    QStringList phones;
    for (dm->cds_phone->First(); !dm->cds_phone->Eof(); dm->cds_phone->Next())
        phones << OrgText(dm->cds_phone, "phone");
    EXPECT_EQ(phones, (QStringList{"13912345678", "15912345678"}));
    // Collecting the numbers walks the whole list, so the action has to return to the row it
    // started from.
    EXPECT_EQ(OrgText(dm->zy_cds, "zydm"), QStringLiteral("800002")) << "back on the current row";
}

// The staff name takes ten bytes, as the editor's field has always held, whatever the column
// holds; typing on beyond them tells the operator why nothing more goes in.
TEST_F(Staff, TheNameKeepsToItsTenBytesAndSaysWhy) {
    Tfwzxx list;
    edit(list, list.NewAction, [&](Tfwzzy& editor) {
        auto* name = qobject_cast<DBEdit*>(editor.control(QStringLiteral("zymc")));
        ASSERT_TRUE(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopq")); // 17 characters
        // Each key is a separate insertion, so the first ten letters go in and the other seven are
        // refused one by one.
        EXPECT_EQ(name->text(), QStringLiteral("abcdefghij"));
        EXPECT_EQ(name->property("tarvik_refusal").toString(),
                  S("“职员姓名”最多能填写 10 个字节（一个汉字占两个字节），超出的内容没有填入。"));
        // From the input method: six characters are twelve bytes, refused, and said so.
        name->clear();
        // Removes the earlier refusal, so that the text found below can only come from the input
        // method's attempt.
        name->setProperty("tarvik_refusal", QVariant());
        QInputMethodEvent six;
        six.setCommitString(S("张三李四王五"));
        QCoreApplication::sendEvent(name, &six);
        // A commit that does not fit is refused whole, not cut to the five characters that would
        // fit.
        EXPECT_EQ(name->text(), QString());
        EXPECT_FALSE(name->property("tarvik_refusal").toString().isEmpty());
        QInputMethodEvent five;
        five.setCommitString(S("张三李四王"));
        QCoreApplication::sendEvent(name, &five);
        // Two bytes are counted for each Chinese character, 5 x 2 = 10; counted as UTF-8 the same
        // name would take 15 and be refused.
        EXPECT_EQ(name->text(), S("张三李四王")) << "five Chinese characters fill the ten bytes";
        EXPECT_TRUE(name->property("tarvik_refusal").isNull()) << "taken whole, nothing to say";
        // Dropping the edits first lets reject() close without the question about giving up
        // changes, so no answer is queued.
        editor.discardEdits();
        editor.reject();
    });
}
