// The call log and the call record entry on the demo database: the caller-number split and the
// call minutes of the telephone box, saving and closing during a call refused, the number forms
// of a save and of a save on closing, the delete refusal of a linked record, and the link pickers.

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/klgk.h"
#include "testing/loggedinclient.h"

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QUrl>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

TEST(CallerNumber, SplitIntoAreaCodeAndNumber) {
    struct Case {
        const char *id, *area, *number;
    } cases[] = {
        {"", "", ""},
        {"88776655", "", "88776655"},       // eight digits: a local number
        {"01088776655", "010", "88776655"}, // Beijing
        {"02187654321", "021", "87654321"}, // a two-digit city code
        {"02912345678", "029", "12345678"},
        {"13912345678", "", "13912345678"},   // a mobile
        {"057188776655", "0571", "88776655"}, // a three-digit city code
        {"025112233445", "0251", "12233445"}, // "025" is no two-digit city code
        {"123456789", "", "123456789"},
    };
    for (const Case& c : cases) {
        QString area, number;
        SplitCallerNumber(QString::fromLatin1(c.id), &area, &number);
        EXPECT_EQ(area, QString::fromLatin1(c.area)) << c.id;
        EXPECT_EQ(number, QString::fromLatin1(c.number)) << c.id;
    }
}

TEST(CallerNumber, MinutesAreRoundedUp) {
    EXPECT_EQ(CallMinutes(0), 0);
    EXPECT_EQ(CallMinutes(59), 1);
    EXPECT_EQ(CallMinutes(60), 1);
    EXPECT_EQ(CallMinutes(61), 2);
}

namespace {

class CallsTest : public LoggedInTest {
  protected:
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    void exec(const QString& sql) { client().server().exec(sql); }
    int calls(const QString& where) {
        return scalar(QStringLiteral("select count(*) from dhjl where jxsh = '100001' and ") + where).toInt();
    }
    // The open entry's record zyh deleted by another workstation, then saved: the refused row is told,
    // then the entry's failure and what expectAlso queues, and the entry stays open.
    void saveDeletedMeanwhile(Tdhjlnrf& entry, const QString& zyh, const std::function<void()>& expectAlso) {
        client().server().db().exec(QStringLiteral("delete from dhjl where zyh = ?1"), {zyh});
        dialogs()
            .expect(ApplicationTitle(), QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(QStringLiteral("信息保存失败。"));
        expectAlso();
        entry.saveAction->run();
        EXPECT_TRUE(entry.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
    }
    // A call H1 of today taken from a customer, of a kind the entry does not know.
    void storeIncomingCallH1() {
        exec(QStringLiteral(
            "insert into dhjl (zyh, jxsh, rq, sj, lb, hjfs, xb, dh) values ('H1', '100001', sys_date(), "
            "'100000', '顾客', '呼入', '男', '123')"));
    }
    // The entry that 打开 of the call list opens on the stored call zyh, scripted.
    void onStoredCall(const QString& zyh, const std::function<void(Tdhjlnrf&)>& script) {
        Tdhjlmlf list;
        list.searchAction->run();
        ASSERT_TRUE(list.cds_dhjlml->Locate(QStringLiteral("zyh"), zyh));
        dialogs().expectModal(QStringLiteral("dhjlnrf"),
                              [&](QDialog& d) { script(static_cast<Tdhjlnrf&>(d)); });
        list.openAction->run();
    }
    // Closes the entry, asked before its changes are dropped.
    void closeDroppingTheChanges(Tdhjlnrf& entry) {
        dialogs().expect(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存当前信息吗？             "),
                         mbYes);
        entry.closeAction->run();
    }
};

} // namespace

TEST_F(CallsTest, SavingAndClosingANewRecordAreRefusedDuringACall) {
    Tmainf main;
    main.RecordingCall = true;
    Tdhjlmlf list;
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tdhjlnrf&>(d);
        list.cds_dhjlml->FieldByName("dh").SetAsString(QStringLiteral("88776655"));
        dialogs().expectInfo(QStringLiteral("电话正在通话中，请通话结束后保存。"));
        entry.saveAction->run();
        dialogs().expectInfo(QStringLiteral("电话正在通话中，请通话结束后关闭。"));
        entry.closeAction->run();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(entry.saveAction->isEnabled());
        // The call ends: the save goes through.
        main.RecordingCall = false;
        entry.rbOut->setChecked(true);
        entry.saveAction->run();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    list.newAction->run();
    ASSERT_EQ(calls(QStringLiteral("dh = '88776655'")), 1);
    const QString zyh = scalar(QStringLiteral("select zyh from dhjl where dh = '88776655'")).toString();
    EXPECT_EQ(zyh.size(), 10);
    EXPECT_TRUE(zyh.startsWith(QLatin1Char('0'))) << "a document number";
    EXPECT_EQ(scalar(QStringLiteral("select hjfs from dhjl where dh = '88776655'")).toString(),
              QStringLiteral("呼出"));
    EXPECT_EQ(scalar(QStringLiteral("select lb from dhjl where dh = '88776655'")).toString(),
              QStringLiteral("首次"));
}

TEST_F(CallsTest, ANewRecordWithANumberIsKeptWhenClosedAndOnlyOnce) {
    Tdhjlmlf list;
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tdhjlnrf&>(d);
        list.cds_dhjlml->FieldByName("dh").SetAsString(QStringLiteral("66554433"));
        entry.closeAction->run();
        EXPECT_TRUE(entry.CloseSaveDone);
    });
    list.newAction->run();
    ASSERT_EQ(calls(QStringLiteral("dh = '66554433'")), 1);
    const QString zyh = scalar(QStringLiteral("select zyh from dhjl where dh = '66554433'")).toString();
    const QString today = scalar(QStringLiteral("select sys_date()")).toString();
    EXPECT_EQ(zyh.left(6), today.left(6)) << "yyyymm and a serial over all dealers";
    EXPECT_EQ(zyh.size(), 10);

    // Without a number nothing is kept: the close question discards it.
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        dialogs().expect(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存当前信息吗？             "),
                         mbYes);
        static_cast<Tdhjlnrf&>(d).closeAction->run();
    });
    list.newAction->run();
    EXPECT_EQ(calls(QStringLiteral("(dh is null or dh = '')")), 0);
}

TEST_F(CallsTest, AnExistingRecordKeepsItsNumberAndTakesThePairs) {
    storeIncomingCallH1();
    onStoredCall(QStringLiteral("H1"), [&](Tdhjlnrf& entry) {
        EXPECT_TRUE(entry.rbFirst->isChecked()) << "an unknown kind shows the default";
        entry.rbFemale->setChecked(true);
        entry.saveAction->run();
    });
    EXPECT_EQ(calls(QStringLiteral("zyh = 'H1' and lb = '首次' and xb = '女'")), 1);
}

// Another workstation deletes the record while it is open: the save is refused, told by the refused
// row and then in the entry's own words, the entry stays open with its save button off and nothing
// is written; closing it asks before the changes are dropped.
TEST_F(CallsTest, ARecordDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEntryStaysOpenWithoutItsSave) {
    storeIncomingCallH1();
    onStoredCall(QStringLiteral("H1"), [&](Tdhjlnrf& entry) {
        entry.rbFemale->setChecked(true);
        saveDeletedMeanwhile(entry, QStringLiteral("H1"), [] {});
        EXPECT_FALSE(entry.saveAction->isEnabled());
        closeDroppingTheChanges(entry);
    });
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(calls(QStringLiteral("zyh = 'H1'")), 0);
}

// An outgoing call with a recording of a sold car hands over to the return visit whether its save was
// taken or not: refused, its words come first and the return-visit entry follows.
TEST_F(CallsTest, AnOutgoingCallRefusedMeanwhileStillHandsOverToTheReturnVisit) {
    FormRegistry forms;
    int handedOver = 0;
    forms.add(QStringLiteral("Tkhhff"), [&handedOver] {
        ++handedOver;
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("khhff"));
        return d;
    });
    SetFormRegistry(&forms);
    exec(QStringLiteral("insert into dhjl (zyh, jxsh, rq, sj, lb, hjfs, xb, dh, wjm, dph) values ('H2', "
                        "'100001', sys_date(), "
                        "'100000', '顾客', '呼出', '男', '123', 'H2.wav', 'LYLS5CA26TK000101')"));
    onStoredCall(QStringLiteral("H2"), [&](Tdhjlnrf& entry) {
        entry.rbFemale->setChecked(true);
        saveDeletedMeanwhile(entry, QStringLiteral("H2"), [this] {
            dialogs().expectModal(QStringLiteral("khhff"), [](QDialog& visit) {
                EXPECT_EQ(visit.windowTitle(), QStringLiteral("客户回访--未回访"));
                visit.reject();
            });
        });
        closeDroppingTheChanges(entry);
    });
    SetFormRegistry(nullptr);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(calls(QStringLiteral("zyh = 'H2'")), 0);
}

TEST_F(CallsTest, ARecordLinkedToAProspectCannotBeDeleted) {
    exec(QStringLiteral("insert into dhjl (zyh, jxsh, rq, glzyh) values ('L1', '100001', sys_date(), 'G1')"));
    exec(QStringLiteral("insert into dhjl (zyh, jxsh, rq) values ('L2', '100001', sys_date())"));
    Tdhjlmlf list;
    list.searchAction->run();
    ASSERT_TRUE(list.cds_dhjlml->Locate(QStringLiteral("zyh"), QStringLiteral("L1")));
    dialogs().expectInfo(QStringLiteral("该电话记录已生成潜客，不能删除。"));
    list.deleteAction->run();
    ASSERT_TRUE(list.cds_dhjlml->Locate(QStringLiteral("zyh"), QStringLiteral("L2")));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要删除该客户信息吗？"), mbYes);
    dialogs().expectInfo(QStringLiteral("该客户信息删除成功。"));
    list.deleteAction->run();
    EXPECT_EQ(calls(QStringLiteral("zyh in ('L1', 'L2')")), 1);
}

TEST_F(CallsTest, TheProspectPickerWritesIntoTheCallersRow) {
    const QString zyh =
        scalar(QStringLiteral("select zyh from jxs_gkjd where jxsh = '100001' limit 1")).toString();
    exec(QStringLiteral("update jxs_gkjd set jqrq = sys_date(), xb = '' where zyh = '%1'").arg(zyh));
    Tdhjlmlf list;
    list.appendCall();
    QString sex;
    Tklgkf picker(QStringLiteral("dhjl"), list.cds_dhjlml);
    picker.SetSexPair = [&sex](const QString& s) { sex = s; };
    picker.show();
    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), zyh));
    picker.choose();
    EXPECT_EQ(list.cds_dhjlml->FieldByName("glzyh").AsString().trimmed(), zyh.trimmed());
    EXPECT_EQ(list.cds_dhjlml->FieldByName("gltable").AsString(), QStringLiteral("jxs_gkjd"));
    EXPECT_EQ(sex, QStringLiteral("女")) << "an empty sex selects 女";
}

// 放音 hands the desktop's player the recording inside the recording folder, and nothing else: a
// recording name that climbs out of the folder or names another place is refused with the reason.
TEST_F(CallsTest, PlayOpensOnlyARecordingInsideTheRecordingFolder) {
    struct Case {
        const char* zyh;
        const char* wjm;
        bool inside;
    };
    const Case cases[] = {
        {"W1", "20261224101010123.msg", true}, {"W2", "../../../../etc/passwd", false},
        {"W3", "/etc/passwd", false},          {"W4", "..\\..\\configure.ini", false},
        {"W5", "C:\\Windows\\win.ini", false},
    };
    for (const Case& c : cases)
        exec(QStringLiteral("insert into dhjl (zyh, jxsh, rq, wjm) values ('%1', '100001', sys_date(), '%2')")
                 .arg(QLatin1String(c.zyh), QString::fromLatin1(c.wjm)));
    QList<QUrl> opened;
    SetShellOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    Tdhjlmlf list;
    list.searchAction->run();
    const QString folder = QDir::cleanPath(Tdhjlmlf::RecordingFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wjm);
        opened.clear();
        ASSERT_TRUE(list.cds_dhjlml->Locate(QStringLiteral("zyh"), QLatin1String(c.zyh)));
        if (!c.inside)
            dialogs().expect(QStringLiteral("提示"),
                             QStringLiteral("文件名“%1”指向文件夹 %2 之外，不能使用。")
                                 .arg(QString::fromLatin1(c.wjm), Tdhjlmlf::RecordingFolder()));
        list.playAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        if (c.inside) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(c.wjm)));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
        }
    }
    SetShellOpener(nullptr);
}
