// The plan editors: the date boxes, the save's checks in their order, new plans' numbers and what
// each editor does after saving, the remote family's rows and total (saved with the plan or not at
// all), the close question, the pictures and the attachment through a loopback FTP server.
#include "core/datam.h"
#include "core/datecheck.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackftp.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "pricing/pzjg.h"
#include "programmes/planeditor.h"
#include "programmes/tests/planfixture.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// A file of exactly `size` bytes holding a picture of the format ("JPEG", "BMP"), padded after the
// picture's own end.
QString pictureFile(const QTemporaryDir& dir, const QString& name, const char* format, qint64 size) {
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Only pads and does not cut, so size must be at least the length of the encoded picture. The
    // sizes used below are far above that of a plain 200 x 120 image.
    if (bytes.size() < size) bytes += QByteArray(size - bytes.size(), '\0');
    const QString path = dir.filePath(name);
    // The QFile closes when the function returns, which flushes the bytes before the caller hands
    // the path to an editor.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QString plainFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'a'));
    return path;
}

// Fixture for the editor tests. The editor works on the current row of its list's data set, so
// tests fill fields through the list while the dialog is open and read the outcome from the
// database after it has closed.
class PlanEditors : public PlanForms {
  protected:
    // Runs "新建" or "打开" of the list and the script inside the editor.
    void inEditor(PlanListForm* list, bool isNew, const std::function<void(PlanEditor&)>& script) {
        // The checks live inside the script, so a dialog that did not open would let a test pass
        // without checking anything. The flag turns that into a failure.
        bool ran = false;
        dialogs().expectModal([&](QDialog& d) {
            ran = true;
            script(static_cast<PlanEditor&>(d));
        });
        (isNew ? list->NewAction : list->OpenAction)->run();
        EXPECT_TRUE(ran);
    }
    // What every editor needs to save: planner, theme, dates (the remote one its station too).
    static void fill(PlanListForm* list) {
        // Writes to the current row, so it is called inside the editor, when that row is already
        // being inserted or edited. Tests that need a refusal call it first and then spoil one
        // field.
        ClientDataSet* ds = list->planSet();
        ds->FieldByName(QStringLiteral("qhfzr")).SetAsString(U("李娜"));
        ds->FieldByName(QStringLiteral("hdzt")).SetAsString(U("元旦活动"));
        ds->FieldByName(QStringLiteral("hdksrq")).SetAsString(QStringLiteral("20261228"));
        ds->FieldByName(QStringLiteral("hdjsrq")).SetAsString(QStringLiteral("20270103"));
        if (list->family().kind == PlanKind::Remote)
            ds->FieldByName(QStringLiteral("fwzjc")).SetAsString(U("服务站"));
    }
    // Leaves bh unset, because the save numbers the rows. A row adds cls x gls x dczcfy to the
    // plan's total, so (2, 10, 3) counts 60.
    static void addItem(PlanListForm* list, int cls, double gls, double rate) {
        ClientDataSet* items = list->itemSet();
        items->Append();
        items->FieldByName(QStringLiteral("xczt")).SetAsString(U("下乡"));
        items->FieldByName(QStringLiteral("cls")).SetAsInteger(cls);
        items->FieldByName(QStringLiteral("gls")).SetAsFloat(gls);
        items->FieldByName(QStringLiteral("dczcfy")).SetAsFloat(rate);
        items->Post();
    }
    static void addRoute(PlanListForm* list, const char* to) {
        ClientDataSet* routes = list->mediaSet();
        routes->Append();
        routes->FieldByName(QStringLiteral("dddd")).SetAsString(U(to));
        routes->Post();
    }
    // The attachment server of the test, as the login's settings name it.
    void useFtp(LoopbackFtpServer& server) { UseAttachmentServer(server.port()); }
    void TearDown() override {
        // Tests point the port of the shared dm at their own server or at a closed port. It is put
        // back before the base class tears down, and dm may already be null here.
        if (dm) dm->FtpPort = 21;
        PlanForms::TearDown();
    }
    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- dates

TEST(PlanDates, TheDateBoxesRefuseFormatDateAndRange) {
    // The refusals end in twelve blanks, which the comparison below must include.
    const QString blanks(12, QLatin1Char(' '));
    const struct {
        const char *text, *refusal, *corrected;
    } cases[] = {
        {"20261228", "", "20261228"},
        {"2026 2 5", "", "20260205"}, // blanks are zeros
        {"19000101", "", "19000101"},
        {"20790606", "", "20790606"},
        {"18991231", "日期范围不正确，请修改。", ""},
        {"20790607", "日期范围不正确，请修改。", ""},
        {"20260230", "非法日期，请修改。", ""},
        {"2026ab01", "非法日期，请修改。", ""},
        {"2026123", "日期格式不正确，请修改。", ""},
        {"202612311", "日期格式不正确，请修改。", ""},
    };
    // The accepted range is 19000101 to 20790606, both ends included. Seven or nine characters
    // fail on the format; eight characters that form no date, such as 20260230 or 2026ab01, are
    // refused as an illegal date instead. The corrected text is compared only for accepted input.
    for (const auto& c : cases) {
        QString corrected;
        const QString refusal = DateTextRefusal(U(c.text), &corrected);
        EXPECT_EQ(refusal, *c.refusal ? U(c.refusal) + blanks : QString()) << c.text;
        if (!*c.refusal) {
            EXPECT_EQ(corrected, U(c.corrected)) << c.text;
        }
    }
}

TEST_F(PlanEditors, ADateBoxIsCheckedWhenLeftAfterAChange) {
    PlanListForm* list = searched(PlanKind::QuotaAd);
    standOn(list, "2026120001");
    inEditor(list, false, [&](PlanEditor& editor) {
        auto* box = editor.findChild<QLineEdit*>(QStringLiteral("hdksrq"));
        ASSERT_NE(box, nullptr);
        // Sends the event straight to the box, so the check runs at once and does not depend on
        // the test window really having the focus.
        const auto leave = [box] {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(box, &out);
        };
        // Not changed since entered: nothing is checked.
        leave();
        box->selectAll();
        // Typed key by key, because QLineEdit::setText emits no textEdited and clears the modified
        // flag, so it does not look like a user's change. The selection made before lets the new
        // text replace the old one.
        QTest::keyClicks(box, QStringLiteral("2026 2 5"));
        leave();
        // Leaving the box puts the corrected text into the field: 2026 2 5 becomes 20260205.
        EXPECT_EQ(list->planSet()->FieldByName(QStringLiteral("hdksrq")).AsString(), QStringLiteral("20260205"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("2026023"));
        dialogs().expect(U("警告信息"), U("日期格式不正确，请修改。") + QString(12, QLatin1Char(' ')));
        leave();
        // Still changed: leaving again checks again.
        dialogs().expect(U("警告信息"), U("日期格式不正确，请修改。") + QString(12, QLatin1Char(' ')));
        leave();
        // The field was changed by the first, valid entry, so closing asks. Yes throws that change
        // away, and the table keeps 20261215.
        dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
        editor.reject();
    });
    EXPECT_EQ(plan(PlanKind::QuotaAd, "hdksrq", "2026120001"), QStringLiteral("20261215"));
    delete list;
}

// ---------------------------------------------------------------- saving

class PlanEditorsOnBackend : public OnBackend<PlanEditors> {};

TEST_P(PlanEditorsOnBackend, ANewPlanIsNumberedSubmittedAndTheEditorFinishesAsItsFamilyDoes) {
    struct Case {
        PlanKind kind;
        const char *zyh, *jxszyh, *done;
        const char* shzt; // "null": the editor does not write it
    };
    // A zyh is the month 202612 and a four-digit number. The jxszyh carries the family's letters
    // and the short month, as in 10000 + EW + 2612 + 0005; the remote family gets the plain text
    // wx. The roadshow family expects 0006 and the remote one 0004, where the others expect 0005.
    const Case cases[] = {
        {PlanKind::Promotion, "2026120005", "10000EW26120005", "信息保存成功.", ""},
        {PlanKind::Roadshow, "2026120006", "10000EW26120006", "信息保存成功.", ""},
        {PlanKind::QuotaAd, "2026120005", "10000CG26120005", "信息保存成功.", ""},
        {PlanKind::Special, "2026120005", "10000ZX26120005", "终端专项推广信息保存成功.", "null"},
        {PlanKind::Opening, "2026120005", "10000KY26120005", "终端开业推广信息保存成功.", "null"},
        {PlanKind::Remote, "2026120004", "wx", "信息保存成功.", ""},
    };
    for (const Case& c : cases) {
        const PlanFamily& f = Family(c.kind);
        SCOPED_TRACE(f.prefix);
        PlanListForm* list = openList(c.kind);
        inEditor(list, true, [&](PlanEditor& editor) {
            EXPECT_TRUE(editor.SaveAction->isEnabled());
            // Not every editor need have these members, so each pointer is tested before use. In a
            // new plan the buttons for items and media stay disabled.
            if (editor.ItemsAction) {
                EXPECT_FALSE(editor.ItemsAction->isEnabled());
            }
            if (editor.MediaAction) {
                EXPECT_FALSE(editor.MediaAction->isEnabled());
            }
            if (editor.CompanyBox) {
                EXPECT_EQ(editor.CompanyBox->text(), U("远澜汽车销售有限公司"));
            }
            fill(list);
            // A remote plan is refused without at least one item and one route, so both are added
            // before the save.
            if (c.kind == PlanKind::Remote) {
                addItem(list, 2, 10, 3);
                addRoute(list, "临安");
            }
            dialogs().expectInfo(U(c.done));
            editor.SaveAction->trigger();
        });
        EXPECT_EQ(plan(c.kind, "jxszyh", c.zyh), U(c.jxszyh));
        // None of these values is entered by the script; the save supplies state, date, submitter,
        // dealer and time of change. The expected stamps are fixed at 10:00:00 on 20261217.
        EXPECT_EQ(plan(c.kind, "zt", c.zyh), QStringLiteral("1"));
        EXPECT_EQ(plan(c.kind, "tjrq", c.zyh), QStringLiteral("20261217"));
        EXPECT_EQ(plan(c.kind, "tjr", c.zyh), U("管理员"));
        EXPECT_EQ(plan(c.kind, "jxsh", c.zyh), QStringLiteral("100001"));
        EXPECT_EQ(plan(c.kind, "jxszhxgsj", c.zyh), QStringLiteral("20261217100000"));
        // Counted in SQL with is null, so that a column left NULL is told apart from one written
        // as an empty string.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where zyh = '%2' and shzt is null")
                            .arg(QLatin1String(f.headerTable), QLatin1String(c.zyh))),
                  QLatin1String(c.shzt) == QLatin1String("null") ? 1 : 0);
        delete list;
    }
}

TARVIK_ON_EVERY_BACKEND(PlanEditorsOnBackend);

// Two workstations at once: numbers another workstation drew meanwhile are not handed out again.
class PlanEditorsOverSocket : public OverSocket<PlanEditors> {};

TEST_F(PlanEditorsOverSocket, NumbersDrawnByAnotherWorkstationAreNotGivenAgain) {
    PlanListForm* list = openList(PlanKind::Roadshow);
    inEditor(list, true, [&](PlanEditor& editor) {
        fill(list);
        // The other workstation draws while the editor is already open. Both counters are
        // advanced, since zyh and jxszyh are numbered separately. The next roadshow number would
        // have been 0006, so the save must now arrive at 0007.
        OtherWorkstation other(client().server());
        EXPECT_EQ(other.run(U("exec sp_getzyh 'jxs_xzcxml', '202612'")), QStringLiteral("1"));
        EXPECT_EQ(other.run(U("exec sp_getjxszyh 'jxs_xzcxml', '100001', '2612'")), QStringLiteral("1"));
        dialogs().expectInfo(U("信息保存成功."));
        editor.SaveAction->trigger();
    });
    EXPECT_EQ(plan(PlanKind::Roadshow, "jxszyh", "2026120007"), QStringLiteral("10000EW26120007"));
    // The number drawn elsewhere stays a gap; the editor did not use it for a row.
    EXPECT_EQ(count(U("select count(*) from jxs_xzcxml where zyh = '2026120006'")), 0);
    delete list;
}

TEST_F(PlanEditors, TheSaveRefusesInItsOrderAndKeepsTheInput) {
    struct Case {
        PlanKind kind;
        const char* field; // emptied (or made wrong) before saving
        const char* value;
        const char* caption;
        const char* message;
    };
    // Each case spoils one field of an otherwise complete plan and names the message that must
    // come. Two blanks count as an empty theme, and 20261332 is refused for its month 13. An empty
    // message marks a field the family does not require.
    const Case cases[] = {
        {PlanKind::Roadshow, "hdzt", "", "提示", "请输入活动主题。"},
        {PlanKind::QuotaAd, "hdzt", "", "提示", "请输入活动主题。"},
        {PlanKind::Opening, "hdzt", "  ", "提示", "请输入活动主题。"},
        {PlanKind::Promotion, "hdzt", "", "警告", ""}, // no required text: the next check speaks
        {PlanKind::Promotion, "hdksrq", "", "警告", "活动开始日期输入有误，请重新输入！"},
        {PlanKind::Special, "hdksrq", "20261332", "警告", "活动开始日期输入有误，请重新输入！"},
        {PlanKind::Special, "hdjsrq", "", "警告", "活动结束日期输入有误，请重新输入！"},
        {PlanKind::Remote, "qhfzr", "", "提示", "请输入企划人。"},
        {PlanKind::Remote, "fwzjc", "", "提示", "请输入服务站名称。"},
        {PlanKind::Remote, "bh", "", "警告", "项目内容不能为空。！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + " " + c.field);
        PlanListForm* list = openList(c.kind);
        inEditor(list, true, [&](PlanEditor& editor) {
            fill(list);
            // The entry bh stands for the item rows, not for a field of the plan. Nothing is
            // changed for it: fill adds no items, and that alone causes the refusal.
            if (QLatin1String(c.field) != QLatin1String("bh"))
                list->planSet()->FieldByName(QLatin1String(c.field)).SetAsString(U(c.value));
            if (*c.message) {
                dialogs().expect(U(c.caption), U(c.message));
            } else {
                // The theme is empty but not required here, so the start date is emptied too. The
                // message about the date shows that the save got past the theme.
                list->planSet()->FieldByName(QStringLiteral("hdksrq")).SetAsString(QString());
                dialogs().expect(U("警告"), U("活动开始日期输入有误，请重新输入！"));
            }
            editor.SaveAction->trigger();
            EXPECT_TRUE(editor.isVisible() || !editor.result());
            // The refused plan is still an unsaved new row, so the input can be corrected and
            // saved again. Closing therefore asks as well.
            EXPECT_EQ(list->planSet()->State(), dsInsert);
            dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
            editor.reject();
        });
        // Saved plans carry the submission date 20261217, so a count of 0 shows that no refused
        // save left a row behind.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where tjrq = '20261217'")
                            .arg(QLatin1String(Family(c.kind).headerTable))),
                  0);
        delete list;
    }
}

TEST_F(PlanEditors, TheRemotePlanNumbersItsRowsAndSavesTheirTotalWithIt) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    const QString attachment = plainFile(dir_, QStringLiteral("路线.rar"), 1000);
    PlanListForm* list = openList(PlanKind::Remote);
    inEditor(list, true, [&](PlanEditor& editor) {
        fill(list);
        // The attachment is named before any save, so that the empty upload lists below prove the
        // checks on the rows come before the transfer.
        editor.AttachmentBox->setText(attachment);
        // Routes without items: refused before the attachment leaves.
        addRoute(list, "临安");
        dialogs().expect(U("警告"), U("项目内容不能为空。！"));
        editor.SaveAction->trigger();
        EXPECT_TRUE(server.uploads().isEmpty());
        addItem(list, 2, 10, 3);
        addItem(list, 1, 5, 3);
        // Removes the only route. With two items now present the save passes the first check on
        // the rows and stops at the second.
        list->mediaSet()->First();
        list->mediaSet()->Delete();
        dialogs().expect(U("警告"), U("活动计划不能为空。！"));
        editor.SaveAction->trigger();
        EXPECT_TRUE(server.uploads().isEmpty());
        // Entered in this order on purpose: 昌化 must become row 1 and 临安 row 2. The route deleted
        // above leaves no gap in the numbers.
        addRoute(list, "昌化");
        addRoute(list, "临安");
        dialogs().expectInfo(U("信息保存成功."));
        editor.SaveAction->trigger();
    });
    // The total of both items: 2 x 10 x 3 = 60 plus 1 x 5 x 3 = 15 gives 75.
    EXPECT_EQ(plan(PlanKind::Remote, "hjfy", "2026120004"), QStringLiteral("75"));
    EXPECT_EQ(rows(QStringLiteral("select bh, cls from jxs_yccxxmnr where zyh = '2026120004' order by bh"),
                   QStringLiteral(":")),
              QStringLiteral("1:2,2:1"));
    EXPECT_EQ(rows(QStringLiteral("select bh, dddd from jxs_yccxmtnr where zyh = '2026120004' order by bh"),
                   QStringLiteral(":")),
              U("1:昌化,2:临安"));
    // The stored name is built from the family's letters and the time of the save. Only the
    // extension of the local file 路线.rar survives.
    EXPECT_EQ(plan(PlanKind::Remote, "url", "2026120004"), QStringLiteral("fj/yccx20261217100000.rar"));
    delete list;
}

class PlanFault : public OnBackend<OverSocket<PlanEditors>> {
  protected:
    // The item table refuses every new row.
    void refuseItems() {
        // SQLite can raise the error inside the trigger itself, while PostgreSQL needs a trigger
        // function that the trigger then calls. Both report the same text.
        if (backend() == TestBackend::Sqlite)
            exec(U("create trigger refuse_item before insert on jxs_yccxxmnr begin select raise(abort, 'injected failure'); end"));
        else
            exec(U("create function t_refuse_item() returns trigger language plpgsql as $$ begin raise exception "
                   "'injected failure'; end $$; create trigger refuse_item before insert on jxs_yccxxmnr for each row "
                   "execute function t_refuse_item();"));
    }
};

// A remote plan whose item rows the server refuses leaves neither the plan nor any of its rows, through
// the socket server, on both backends.
TEST_P(PlanFault, ARefusedItemRowLeavesNothingOfTheRemotePlan) {
    refuseItems();
    PlanListForm* list = openList(PlanKind::Remote);
    inEditor(list, true, [&](PlanEditor& editor) {
        fill(list);
        addItem(list, 2, 10, 3);
        addRoute(list, "临安");
        dialogs().setLenient(true); // the row's own refusal may be told first
        editor.SaveAction->trigger();
        EXPECT_TRUE(dialogs().texts().contains(U("信息保存失败")));
        dialogs().setLenient(false);
        // After the failed save the plan is still unsaved, so closing asks before the input is
        // dropped.
        dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
        editor.reject();
    });
    // The plan, its items and its routes are saved together or not at all, so the refusal of one
    // item row must leave all three tables without this number.
    for (const char* table : {"jxs_yccxml", "jxs_yccxxmnr", "jxs_yccxmtnr"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where zyh = '2026120004'").arg(QLatin1String(table))), 0)
            << table;
    delete list;
}

TARVIK_ON_EVERY_BACKEND(PlanFault);

TEST_F(PlanEditors, AfterSavingARejectedOpeningPlanTheEditorStaysWithItsItemsOpen) {
    exec(U("update jxs_kycxml set zt = '2', shzt = '2' where zyh = '2026120002'"));
    // Prepares the special plan used in the table of cases further down, where saving must not be
    // offered. The line before puts the opening plan into the rejected state.
    exec(U("update jxs_zxcxml set zt = '3', shzt = '1' where zyh = '2026120002'"));
    struct Case {
        PlanKind kind;
        const char* zyh;
        bool saveEnabled;
    };
    PlanListForm* list = searched(PlanKind::Opening);
    standOn(list, "2026120002");
    inEditor(list, false, [&](PlanEditor& editor) {
        ASSERT_TRUE(editor.SaveAction->isEnabled()); // rejected: may be changed
        list->planSet()->FieldByName(QStringLiteral("hdzt")).SetAsString(U("余杭开业（修改）"));
        dialogs().expectInfo(U("终端开业推广信息保存成功."));
        editor.SaveAction->trigger();
        // Saving ends the editing of the plan but not the dialog: the save is switched off, while
        // items and media can be worked on. The following reject finds no pending change.
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(editor.ItemsAction->isEnabled());
        EXPECT_TRUE(editor.MediaAction->isEnabled());
        editor.reject(); // nothing left to save: no question
    });
    EXPECT_EQ(plan(PlanKind::Opening, "hdzt", "2026120002"), U("余杭开业（修改）"));
    delete list;
    // "保存" is offered while a plan waits for its first review (and after a rejection in two families).
    for (const Case& c : {Case{PlanKind::Roadshow, "2026120001", true}, Case{PlanKind::Roadshow, "2026120002", false},
                          Case{PlanKind::Special, "2026120002", false}, Case{PlanKind::Promotion, "2026120001", true}}) {
        // A fresh list for each case, since the state of the save button is decided from the row
        // the editor is opened on.
        list = searched(c.kind);
        standOn(list, c.zyh);
        inEditor(list, false, [&](PlanEditor& editor) {
            EXPECT_EQ(editor.SaveAction->isEnabled(), c.saveEnabled) << Family(c.kind).prefix << c.zyh;
            editor.reject();
        });
        delete list;
    }
}

TEST_F(PlanEditors, ClosingANewPlanAsksAndYesLeavesNoRow) {
    PlanListForm* list = searched(PlanKind::Promotion);
    const int before = list->planSet()->RecordCount();
    inEditor(list, true, [&](PlanEditor& editor) {
        fill(list);
        // Answering No must keep both the dialog and the new row, or the second reject would have
        // nothing to ask about.
        dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbNo);
        editor.reject();
        // No is the default button, so pressing Enter by habit does not lose the input.
        EXPECT_EQ(dialogs().boxes().last().defaultButton, mbNo);
        dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
        editor.reject();
    });
    EXPECT_EQ(list->planSet()->RecordCount(), before);
    // The list was searched without narrowing it, so its row count equals that of the whole table,
    // and one number serves for both comparisons.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_ewcxml")), before);
    delete list;
}

// ---------------------------------------------------------------- pictures

TEST_F(PlanEditors, PicturesAreLimitedStoredAsJpegAndClearedWithTheMarker) {
    struct Pick {
        const char* name;
        const char* format;
        qint64 size;
        const char* refusal;
    };
    // The limits are inclusive and checked to the byte: 204800 is 200 x 1024 for JPEG, 2048000 is
    // 2000 x 1024 for BMP. The mixed spellings of the extensions show that case does not matter.
    const Pick picks[] = {
        {"a.jpg", "JPEG", 204800, ""},
        {"b.JPG", "JPEG", 204801, "JPG文件大于200K，请处理后再上传！             "},
        {"c.Jpeg", "JPEG", 204801, "JPG文件大于200K，请处理后再上传！             "},
        {"d.bmp", "BMP", 2048000, ""},
        {"e.BMP", "BMP", 2048001, "BMP文件大于2M，请处理后再上传！            "},
    };
    PlanListForm* list = searched(PlanKind::Roadshow);
    standOn(list, "2026120001");
    inEditor(list, false, [&](PlanEditor& editor) {
        EXPECT_FALSE(editor.Pictures->isVisible());
        editor.PicturesToggle->click();
        EXPECT_TRUE(editor.Pictures->isVisible());
        int slot = 0;
        for (const Pick& p : picks) {
            SCOPED_TRACE(p.name);
            dialogs().expectOpenFile(pictureFile(dir_, QLatin1String(p.name), p.format, p.size));
            if (*p.refusal) dialogs().expect(U("警告信息"), U(p.refusal));
            editor.Pictures->choose(slot);
            // Slots count from 0 and the first column has no digit: slot 0 is pic, slot 3 is pic3.
            // A refused file uses up its slot too, so d.bmp lands in pic3.
            const QString column = slot == 0 ? QStringLiteral("pic") : QStringLiteral("pic%1").arg(slot);
            const QVariant stored = list->planSet()->FieldByName(column).Value();
            if (*p.refusal) {
                EXPECT_TRUE(stored.isNull());
            } else {
                // A JPEG file starts with the bytes FF D8 and a BMP file with the letters BM, so
                // this also proves that the bitmap was converted.
                EXPECT_TRUE(stored.toByteArray().startsWith("\xFF\xD8")) << "stored as JPEG";
                EXPECT_FALSE(editor.Pictures->picture(slot).isNull());
            }
            ++slot;
        }
        // Slot 3 (pic2) is cleared alone.
        editor.Pictures->clear(2);
        dialogs().expectInfo(U("信息保存成功."));
        editor.SaveAction->trigger();
    });
    // Only the two accepted pictures are stored. The refused slots that were not cleared stay
    // NULL, unlike pic2, which is looked at next.
    EXPECT_EQ(count(U("select count(*) from jxs_xzcxml where zyh = '2026120001' and pic is not null and pic1 is null "
                      "and pic3 is not null and pic4 is null")),
              1);
    // Clearing writes the six characters 0xffff as text, not two bytes and not NULL, even though
    // the slot held no picture.
    EXPECT_EQ(
        client().server().scalar(U("select pic2 from jxs_xzcxml where zyh = '2026120001'")).toByteArray(),
        QByteArray("0xffff"));
    delete list;
    // Opened again: the pictures come from the server, the cleared slot shows nothing; the third slot
    // at full size shows the third picture.
    list = searched(PlanKind::Roadshow);
    standOn(list, "2026120001");
    // The list itself does not fetch pictures, so the column is NULL in its row although the
    // server has one. The editor loads them when it opens.
    EXPECT_TRUE(list->planSet()->FieldByName(QStringLiteral("pic")).IsNull());
    inEditor(list, false, [&](PlanEditor& editor) {
        EXPECT_FALSE(editor.Pictures->picture(0).isNull());
        EXPECT_TRUE(editor.Pictures->picture(1).isNull());
        EXPECT_TRUE(editor.Pictures->picture(2).isNull());
        EXPECT_FALSE(editor.Pictures->picture(3).isNull());
        // The viewer opens from within actualSize, so its script must be queued before that call.
        // The size is that of the image made by pictureFile, which shows the picture unscaled.
        dialogs().expectModal(QStringLiteral("viewform"), [&](QDialog& d) {
            EXPECT_EQ(static_cast<Tviewform&>(d).Image1->pixmap().size(), QSize(200, 120));
            d.reject();
        });
        editor.Pictures->actualSize(3);
        editor.reject();
    });
    delete list;
}

TEST_F(PlanEditors, APictureIsChosenOnlyWhileThePlanIsInEditing) {
    PlanListForm* list = searched(PlanKind::Roadshow);
    standOn(list, "2026120002");
    inEditor(list, false, [&](PlanEditor& editor) {
        // Leaves the data set browsing while the dialog stays open. Neither choosing nor clearing
        // may then touch the row, so pic remains NULL.
        list->planSet()->Cancel(); // as after a save that left the editor open
        editor.Pictures->choose(0); // no dialog is opened
        editor.Pictures->clear(0);
        EXPECT_TRUE(list->planSet()->FieldByName(QStringLiteral("pic")).IsNull());
        editor.reject();
    });
    delete list;
}

// ---------------------------------------------------------------- the attachment

TEST_F(PlanEditors, TheAttachmentIsUploadedUnderItsStoredNameInTheFamilysMode) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    struct Case {
        PlanKind kind;
        const char *zyh, *file, *url, *mode;
    };
    // The stored name is the family's folder and letters, the time of the save, and the local
    // extension with its case kept; readme has none and gets none. The last two cases save the
    // same plan in the same second, so the second file is stored with _1.
    const Case cases[] = {
        {PlanKind::Promotion, "2026120001", "方案.rar", "fj/EWCX20261217100000.rar", "passive"},
        {PlanKind::Special, "2026120001", "方案.Doc", "fj/picgx/zxcx20261217100000.Doc", "active"},
        {PlanKind::QuotaAd, "2026120001", "readme", "fj/encx20261217100000", "passive"},
        // The same second again: the stored name is taken and gets a suffix.
        {PlanKind::Opening, "2026120001", "a.rar", "fj/picgx/kycx20261217100000.rar", "active"},
        {PlanKind::Opening, "2026120001", "b.rar", "fj/picgx/kycx20261217100000_1.rar", "active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // 504800 bytes is the largest size the families with a limit accept; the next test has
        // 504801 refused.
        const QString local = plainFile(dir_, U(c.file), 504800);
        PlanListForm* list = searched(c.kind);
        standOn(list, c.zyh);
        inEditor(list, false, [&](PlanEditor& editor) {
            EXPECT_TRUE(editor.AttachmentBox->text().isEmpty());
            // A plan that already has a stored attachment asks before another is chosen. The
            // second opening case gets here because the first one filled url. The box itself
            // starts empty even then.
            if (!PlanField(list->planSet(), "url").isEmpty())
                dialogs().expectAnswer(U("提示"), U("要重新上传附件吗？"), true);
            dialogs().expectOpenFile(local);
            editor.chooseAttachment();
            EXPECT_EQ(editor.AttachmentBox->text(), local);
            dialogs().expectInfo(U(Family(c.kind).saveDone));
            editor.SaveAction->trigger();
        });
        EXPECT_EQ(plan(c.kind, "url", c.zyh), U(c.url));
        server.wait();
        // Read only after wait, not straight after the save. The name on the server must equal the
        // url stored with the plan, and the length shows that the whole file arrived.
        const LoopbackFtpServer::Upload last = server.uploads().last();
        EXPECT_EQ(last.name, U(c.url).toUtf8());
        EXPECT_EQ(last.mode, QLatin1String(c.mode));
        EXPECT_EQ(last.bytes.size(), 504800);
        delete list;
    }
}

TEST_F(PlanEditors, TheAttachmentsRefusalsStopTheSaveBeforeAnythingIsWritten) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    struct Case {
        PlanKind kind;
        const char* file; // "" missing
        qint64 size;
        const char *caption, *message;
        bool failTransfer = false;
        bool noServer = false;
    };
    // The order of the last two fields is failTransfer, noServer. With no server to reach, the
    // promotion editor reports the connection and the special editor the upload. The opening
    // editor has no size limit, so its 1514403 bytes go through and the save succeeds.
    const Case cases[] = {
        {PlanKind::Promotion, "", 0, "警告", "找不到指定的附件，请检查路径！"},
        {PlanKind::Special, "", 0, "警告", "找不到指定的附件，请检查路径！"},
        {PlanKind::Roadshow, "big.rar", 504801, "警告信息", "文件大于500K，请处理后再上传！            "},
        {PlanKind::Remote, "big.rar", 504801, "警告信息", "文件大于500K，请处理后再上传！            "},
        {PlanKind::Opening, "big.rar", 504801 * 3, "", ""}, // no limit: uploaded
        {PlanKind::Promotion, "a.rar", 10, "警告", "附件上传失败，请检查网络是否畅通！", true},
        {PlanKind::Promotion, "a.rar", 10, "提示", "连接ftp服务器失败，请检查网络。", false, true},
        {PlanKind::Special, "a.rar", 10, "警告", "附件上传失败，请检查网络是否畅通！", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + " " + c.message);
        const QString local = *c.file ? plainFile(dir_, U(c.file), c.size) : dir_.filePath(QStringLiteral("none.rar"));
        server.setFailTransfers(c.failTransfer);
        // Set anew for each case, as is the failure switch, so that one case does not carry over
        // into the next. Nothing of this test listens on port 1.
        dm->FtpPort = c.noServer ? 1 : server.port();
        PlanListForm* list = searched(c.kind);
        standOn(list, "2026120001");
        // The time of the last change is written by a successful save, so finding it unchanged
        // afterwards shows that the refusal came before the plan was stored.
        const QString before = plan(c.kind, "jxszhxgsj", "2026120001");
        inEditor(list, false, [&](PlanEditor& editor) {
            editor.AttachmentBox->setText(local);
            if (*c.message) {
                dialogs().expect(U(c.caption), U(c.message));
                editor.SaveAction->trigger();
                EXPECT_EQ(list->planSet()->State(), dsEdit);
                // Only the attachment box was filled, not a field of the plan, so closing is
                // expected to ask nothing even though the row is still in edit state.
                editor.reject();
            } else {
                dialogs().expectInfo(U(Family(c.kind).saveDone));
                editor.SaveAction->trigger();
            }
        });
        if (*c.message) {
            EXPECT_EQ(plan(c.kind, "jxszhxgsj", "2026120001"), before);
        }
        delete list;
    }
    server.setFailTransfers(false);
}

} // namespace
