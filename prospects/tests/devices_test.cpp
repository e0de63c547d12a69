// The showroom counter and the two telephone box types driven through their simulators: counter
// readings become unclassified visits shown for classification; call scripts of the first box
// become call records with the box called in order; the second box's poll records and logs only
// calls that brought a caller number.

#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "platform/devices/fakedevices.h"
#include "platform/devices/phonepoller.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/inifile.h"
#include "prospects/callpopup.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/klml.h"
#include "prospects/klnr.h"
#include "prospects/showroomdevices.h"
#include "testing/loggedinclient.h"

#include "core/queries.h"

#include <QDir>
#include <QSignalSpy>
#include <QLabel>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture with a clock that stands still. now_ is the workstation time the code under test sees,
// so a test lets time pass by changing now_ and waits for nothing.
class DevicesTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        now_ = QDateTime(QDate(2026, 12, 18), QTime(10, 0));
        // The lambda reads now_ at each call, so a later change of now_ takes effect at once,
        // without setting the clock again.
        SetWorkstationClock([this] { return now_; });
    }
    void TearDown() override {
        // The lambda holds a pointer to this fixture, so it is taken out before the fixture goes.
        SetWorkstationClock({});
        LoggedInTest::TearDown();
    }
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    // Counts rows of dealer 100001. The condition is joined on with "and", so one that contains an
    // "or" needs its own parentheses, as in the last check of CounterReadingsBecomeVisits.
    int count(const QString& table, const QString& where) {
        return scalar(
                   QStringLiteral("select count(*) from %1 where jxsh = '100001' and %2").arg(table, where))
            .toInt();
    }
    // Builds an IniFile anew on each call, over the configure.ini in the client's program
    // directory. Tests plant the stored total there and read back what the poll wrote.
    IniFile ini() { return IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini"))); }
    QString iniValue(const char* key) { return ini().ReadString(QStringLiteral("login"), QString::fromLatin1(key)); }
    QDateTime now_;
};

} // namespace

// ---------------------------------------------------------------- the counter

TEST_F(DevicesTest, CounterReadingsBecomeVisits) {
    // One poll: the settings and counter outputs before it, then the number of visits it must add
    // and the total it must leave in zjkll.
    struct Case {
        const char* name;
        const char* direction; // klfx
        const char* stored;    // zjkll before the poll
        bool firstRead;
        std::array<int, 4> outputs;
        bool readSucceeds;
        int newVisits;
        const char* storedAfter;
    };
    // The new visits are the reading less the stored total. With klfx 1 the reading is outputs 1 +
    // 3: 3 + 4 = 7, less 5 stored, gives 2. With klfx 0 it is outputs 2 + 4: 0 + 0 = 0. A stored
    // 12 above a reading of 5 counts as 0, so all 5 are new. The reading then becomes the stored
    // total, 5 here, even where that lowers it.
    const Case cases[] = {
        {"outputs 1 and 3 with klfx 1", "1", "5", false, {3, 9, 4, 9}, true, 2, "7"},
        {"outputs 2 and 4 otherwise", "0", "0", false, {3, 0, 4, 0}, true, 0, "0"},
        {"a stored total above the reading counts as 0", "1", "12", false, {5, 0, 0, 0}, true, 5, "5"},
        {"the first reading counts everything and is stored", "1", "40", true, {3, 0, 0, 0}, true, 3, "3"},
        {"a stored total that is no number counts as 0", "1", "x", false, {1, 0, 1, 0}, true, 2, "2"},
        {"the same total as stored", "1", "7", false, {3, 0, 4, 0}, true, 0, "7"},
        {"a failed reading", "1", "1", true, {3, 0, 4, 0}, false, 0, "1"},
    };
    FakeTrafficCounter counter;
    Tmainf main;
    main.CounterHandle = counter.handle;
    // Declared after main and so destroyed before it, which keeps its reference to main valid for
    // its whole life.
    ShowroomDevices devices(main);
    main.TrafficEntryOpen = true; // the classification is another test's
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ini().WriteString(QStringLiteral("login"), QStringLiteral("klfx"), QString::fromLatin1(c.direction));
        ini().WriteString(QStringLiteral("login"), QStringLiteral("zjkll"), QString::fromLatin1(c.stored));
        main.CounterFirstRead = c.firstRead;
        counter.counters = c.outputs;
        counter.readSucceeds = c.readSucceeds;
        // Visits of earlier cases stay in the table, so each case compares with the count just
        // before its own poll.
        const int before = count(QStringLiteral("klb"), QStringLiteral("lb is null"));
        devices.getklxxTimer();
        EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")) - before, c.newVisits);
        EXPECT_EQ(iniValue("zjkll"), QString::fromLatin1(c.storedAfter));
        // The flag is cleared by a reading that succeeds. After a failed one it stays set, so the
        // next poll is still the first reading.
        EXPECT_EQ(main.CounterFirstRead, c.firstRead && !c.readSucceeds);
    }
    // Counts the rows that break a rule, so 0 is the good result: pch equals zyh, both name
    // columns hold the logged-in operator, and czsj has 14 characters.
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null and (pch <> zyh or jdr <> '管理员' or "
                                                          "pcczymc <> '管理员' or length(czsj) <> 14)")),
              0);
}

TEST_F(DevicesTest, NewVisitorsAreShownForClassificationOnce) {
    FakeTrafficCounter counter;
    Tmainf main;
    main.CounterHandle = counter.handle;
    main.CounterFirstRead = false;
    ini().WriteString(QStringLiteral("login"), QStringLiteral("zjkll"), QStringLiteral("5"));
    ini().WriteString(QStringLiteral("login"), QStringLiteral("klfx"), QStringLiteral("1"));
    counter.counters = {3, 9, 4, 9}; // coming in: counters 1 and 3 = 7, two more than stored
    ShowroomDevices devices(main);
    // The demo data may already hold staff visits, so the check at the end is made against this
    // count.
    const int staff = count(QStringLiteral("klb"), QStringLiteral("lb = '员工' and pch = zyh"));
    QStringList classified;
    // Registered before the poll, because the timer call opens the entry modally and returns after
    // it has closed. The handler runs in between, with the form on screen.
    dialogs().expectModal(QStringLiteral("klnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tklnrf&>(d);
        EXPECT_EQ(entry.OpenMode, QStringLiteral("xg"));
        EXPECT_TRUE(main.TrafficEntryOpen);
        // A poll while the entry is open inserts the newcomer but opens no second entry.
        counter.counters = {4, 9, 4, 9};
        // A poll inside a poll: the outer getklxxTimer is still waiting for the entry. The reading
        // is 4 + 4 = 8 against 7 stored, so one visitor joins the two already shown, and
        // TrafficEntryOpen holds back a second form.
        devices.getklxxTimer();
        EXPECT_EQ(iniValue("zjkll"), QStringLiteral("8"));
        // Reads the number of the visit the form stands on, which moves on with each key. It is
        // taken before each key so that all three visitors can be looked up in the list later.
        const auto shown = [&] { return entry.visits()->FieldByName(QStringLiteral("zyh")).AsString().trimmed(); };
        classified << shown();
        entry.staffKey(); // the first person is staff; the form shows the next one
        EXPECT_TRUE(d.isVisible());
        classified << shown();
        entry.returnKey();
        classified << shown();
        entry.returnKey();
    });
    devices.getklxxTimer();
    // Three visitors and three keys: one staff key and two return keys. The visitor added while
    // the form was open was therefore classified in the same session.
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")), 0);
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb = '员工' and pch = zyh")), staff + 1);
    EXPECT_FALSE(main.TrafficEntryOpen) << "nothing left to classify";

    // The traffic list the counter brought up shows its search again, the classified visitors among
    // its rows and in its count, without a 检索.
    auto* list = qobject_cast<Tklmlf*>(main.FindForm(QStringLiteral("klmlf")));
    // An assertion rather than an expectation, since the lines below use the pointer.
    ASSERT_NE(list, nullptr);
    // The expected count uses the list's own date range, so it holds whatever range the list opens
    // with.
    const int listed = count(QStringLiteral("klb"), QStringLiteral("rq between '%1' and '%2'")
                                                       .arg(list->fromDate()->value(), list->toDate()->value()));
    EXPECT_EQ(list->cds_klml->RecordCount(), listed);
    for (const QString& zyh : classified)
        EXPECT_TRUE(list->cds_klml->Locate(QStringLiteral("zyh"), zyh)) << zyh.toStdString();
    EXPECT_FALSE(list->countLabel()->isHidden());
    EXPECT_EQ(list->countLabel()->text(), QStringLiteral("共检索到【 %1 】份来店客户纪录").arg(listed));

    // No new person: nothing happens.
    devices.getklxxTimer();
    // The outputs are still 4 and 4, a reading of 8 equal to the stored 8, so the difference is 0
    // and no visit is added.
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")), 0);
}

// The reading is 2 + 2 = 4 against 1 stored, so the poll has three visits to insert. They stand or
// fall together, and the total is stored after them: storing it first would lose the visitors of a
// failed poll.
TEST_F(DevicesTest, AFailedVisitInsertKeepsTheStoredTotal) {
    FakeTrafficCounter counter;
    Tmainf main;
    main.CounterHandle = counter.handle;
    main.TrafficEntryOpen = true;
    ShowroomDevices devices(main);
    ini().WriteString(QStringLiteral("login"), QStringLiteral("klfx"), QStringLiteral("1"));
    ini().WriteString(QStringLiteral("login"), QStringLiteral("zjkll"), QStringLiteral("1"));
    // The trigger below looks at the rows already there: the first insert finds 0 unclassified
    // visits, the second 1, and the third finds 2 and is refused.
    counter.counters = {2, 0, 2, 0};
    // The third visit of the poll is refused by the database: none of them is kept.
    client().server().exec(
        "create trigger klb_third before insert on klb when (select count(*) from klb where jxsh = new.jxsh and "
        "lb is null) >= 2 begin select raise(abort, 'refused'); end");
    const int before = count(QStringLiteral("klb"), QStringLiteral("lb is null"));
    // The failure may bring up messages whose wording is not this test's concern, so dialogs that
    // were not announced are let through.
    dialogs().setLenient(true);
    EXPECT_ANY_THROW(devices.getklxxTimer());
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")), before);
    EXPECT_EQ(iniValue("zjkll"), QStringLiteral("1")) << "the same visitors count again at the next poll";
}

// ---------------------------------------------------------------- the first telephone box

namespace {

// Drives the first box without its thread: signals of the fake box stand for line events, and
// pass() does one round of polling on the test's own thread. The outcome then depends on the
// script and now_, not on thread timing.
class FirstBoxTest : public DevicesTest {
  protected:
    void SetUp() override {
        DevicesTest::SetUp();
        // The demo's call records go, so rows() shows just what the test itself caused.
        client().server().exec("delete from dhjl");
        main_ = std::make_unique<Tmainf>();
        main_->PhoneEvents = &box_.events;
        main_->PhoneBoxReady = true;
        main_->AwaitingCallerId = true;
        // The poller is only created here. The thread runs in the one test that calls start(); the
        // others poll through pass().
        main_->GetInNum = new PhoneBoxPoller(
            [this] {
                return PhoneBoxPoller::Flags{main_->Ringing, main_->CallAnswered, main_->AwaitingCallerId};
            },
            main_.get());
        // Created last, when main_ already has the box events, the flags and the poller.
        devices_ = new ShowroomDevices(*main_);
    }
    void TearDown() override {
        // main_ goes first, while the client and the clock set up by the base fixtures still
        // stand.
        main_.reset();
        DevicesTest::TearDown();
    }
    void pass() {
        Tmainf& m = *main_;
        // Hands the poller the current flags, the same three its own lambda would read, so a step
        // that changed one of them is seen by the very next pass.
        m.GetInNum->pass({m.Ringing, m.CallAnswered, m.AwaitingCallerId});
    }
    // Steps of a call, one word each: "RING" / "LIFT" open the record form (the rest of the
    // script runs while it is open), "ring", "lift", "hang", "poll" (a pass of the polling thread),
    // "cid:N" (the box delivers a caller number, then a pass), "CID:N" (the same, the number shown in
    // the box "laidian"), "dial:D" (a digit, then a pass),
    // "wait:S" (seconds go by).
    void play(const QStringList& steps, int from = 0) {
        // A script can be resumed: from is the step to go on with, used when the rest of it has to
        // run inside an open record form.
        for (int i = from; i < steps.size(); ++i) {
            const QString step = steps[i];
            // Takes what follows the first colon: "cid:021" gives "021", and a word without a
            // colon gives an empty argument.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step == QLatin1String("RING") || step == QLatin1String("LIFT")) {
                // Must stand before the signal, which opens the form modally and returns when the
                // form has closed. The handler copies steps and i and plays the rest from i + 1
                // while the form is open.
                dialogs().expectModal(QStringLiteral("dhjlnrf"), [this, steps, i](QDialog&) { play(steps, i + 1); });
                if (step == QLatin1String("RING"))
                    emit box_.events.ringing();
                else
                    emit box_.events.offHook();
                // The rest of the script has already run inside the form by now. Going on with the
                // loop would play it a second time.
                return;
            }
            if (step == QLatin1String("ring")) emit box_.events.ringing();
            if (step == QLatin1String("lift")) emit box_.events.offHook();
            if (step == QLatin1String("hang")) emit box_.events.onHook();
            if (step == QLatin1String("poll")) pass();
            if (step.startsWith(QLatin1String("cid:")) || step.startsWith(QLatin1String("CID:"))) {
                // The message box comes up during the pass below, so it has to be announced first.
                if (step.startsWith(QLatin1String("CID:"))) dialogs().expect(ApplicationTitle(), QStringLiteral("laidian"));
                box_.callerIds << arg;
                pass();
            }
            if (step.startsWith(QLatin1String("dial:"))) {
                box_.digits << arg.toInt();
                pass();
            }
            // Moving the clock triggers nothing by itself. The code notices the time at the next
            // event or pass, which is why a missed call needs a "poll" after its "wait".
            if (step.startsWith(QLatin1String("wait:"))) now_ = now_.addSecs(arg.toInt());
        }
    }
    // One string per call record, in order of zyh, with the columns joined by bars. An empty
    // column shows as two bars side by side, so "呼出||||2|" has no state, area code or number.
    QStringList rows() {
        QStringList out;
        PrivateQuery q;
        q.open(QStringLiteral("select * from dhjl order by zyh"));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList row;
            for (const char* f : {"hjfs", "zt", "dhqh", "dh", "thsc", "wjm", "srfs"})
                row << q.text(QString::fromLatin1(f));
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // The calls the box received, with the recording folder replaced by <LY>, so the expected
    // texts do not depend on where the folder lies on this machine.
    QStringList lineCalls() {
        QStringList out;
        for (const QString& c : box_.calls)
            out << QString(c).replace(Tdhjlmlf::RecordingFolder(), QStringLiteral("<LY>"));
        return out;
    }
    // Declared before main_, which points to its events, so the box outlives main_ even without
    // the reset in TearDown.
    FakePhoneBox box_;
    std::unique_ptr<Tmainf> main_;
    ShowroomDevices* devices_ = nullptr;
};

} // namespace

TEST_F(FirstBoxTest, CallScripts) {
    // The recordings are named by the workstation clock of the pick-up (10:00 plus the waits).
    struct Case {
        const char* name;
        QStringList steps;
        QStringList rows; // hjfs|zt|dhqh|dh|thsc|wjm|srfs
        QStringList calls;
    };
    // The ring is at 10:00:00 and the waits of 2 and 1 seconds put the pick-up at 10:00:03,
    // followed by three digits of milliseconds.
    const QString rec1003 = QStringLiteral("<LY>20261218100003000");
    // The same six calls for each outgoing script, since both lift at 10:00:00. The order counts:
    // the recording is stopped before its file is converted, and the line is put down last.
    const QStringList outgoingCalls{"StopPlayFile(0)", "StartRecordFile(0,<LY>20261218100000000.msg)",
                                    "ResetCallerIDBuffer(0)", "StopRecordFile(0)",
                                    "RecordFileToWaveFile(<LY>20261218100000000.msg,<LY>20261218100000000.wav)",
                                    "HookControl(0,0)"};
    // Lengths are rounded up to minutes: 2 + 1 + 58 = 61 s gives 2, 60 s gives 1. 02187654321
    // splits into 021 and 87654321, 05711234567 into 0571 and 1234567, while a mobile number stays
    // whole with no area code. In the missed call the poll 5 s after the last ring does nothing
    // and the one at 6 s saves the record.
    const Case cases[] = {
        {"answered: the length counts from the first ring, 61 s are 2 minutes",
         {"RING", "CID:02187654321", "wait:2", "ring", "wait:1", "lift", "wait:58", "hang"},
         {"呼入|已接|021|87654321|2|20261218100003000.msg|自动"},
         {"StopPlayFile(0)", "StartRecordFile(0," + rec1003 + ".msg)", "ResetCallerIDBuffer(0)", "StopRecordFile(0)",
          "RecordFileToWaveFile(" + rec1003 + ".msg," + rec1003 + ".wav)", "HookControl(0,0)"}},
        {"missed 6 s after the last ring, a second number ignored",
         {"RING", "CID:05711234567", "cid:01012345678", "wait:4", "ring", "wait:5", "poll", "wait:1", "poll"},
         {"呼入|未接|0571|1234567|||自动"},
         {"HookControl(0,0)"}},
        {"a mobile caller", {"RING", "CID:13912345678", "wait:6", "poll"}, {"呼入|未接||13912345678|||自动"},
         {"HookControl(0,0)"}},
        {"outgoing: digits make the number, a caller number is ignored",
         {"LIFT", "dial:8", "cid:02187654321", "dial:9", "wait:60", "hang"},
         {"呼出|||89|1|20261218100000000.msg|自动"},
         outgoingCalls},
        {"outgoing without digits is saved with an empty number", {"LIFT", "wait:61", "hang"},
         {"呼出||||2|20261218100000000.msg|自动"}, outgoingCalls},
        {"a caller number before any ring has no record to go to", {"cid:02187654321"}, {}, {}},
        {"a hang-up without a call leaves nothing", {"hang"}, {}, {"ResetCallerIDBuffer(0)", "HookControl(0,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().server().exec("delete from dhjl");
        box_.calls.clear();
        now_ = QDateTime(QDate(2026, 12, 18), QTime(10, 0));
        // An outgoing call leaves this false until the gjzl timer fires, and the next case's ring
        // would then be ignored.
        main_->PhoneBoxReady = true;
        play(c.steps);
        EXPECT_EQ(lineCalls(), c.calls);
        EXPECT_EQ(rows(), c.rows);
        if (c.steps.first() == QLatin1String("LIFT")) {
            EXPECT_FALSE(main_->PhoneBoxReady) << "rings of the next 2 s are ignored";
            EXPECT_TRUE(main_->gjzl->isActive());
        }
        // Whatever the script, the line must be back at rest. The next case relies on it, as these
        // three flags are not reset at the top of the loop.
        EXPECT_FALSE(main_->RecordingCall);
        EXPECT_FALSE(main_->Ringing);
        EXPECT_TRUE(main_->AwaitingCallerId);
        EXPECT_EQ(dialogs().pending(), 0);
    }
}

TEST_F(FirstBoxTest, RingsAreIgnoredUnlessTheBoxIsReadyAndIdle) {
    main_->PhoneBoxReady = false; // within 2 s of an outgoing call
    // No form is announced for these rings, because a ring that is ignored opens none.
    play({"ring"});
    main_->PhoneBoxReady = true;
    main_->AwaitingCallerId = false; // the handset is lifted
    play({"ring"});
    EXPECT_FALSE(main_->Ringing);
    EXPECT_EQ(rows(), QStringList());
    // The timer's slot is called directly in place of waiting out the 2 seconds.
    main_->gjzlTimer();
    EXPECT_TRUE(main_->PhoneBoxReady);
}

TEST_F(FirstBoxTest, AnAnsweredCallCannotBeSavedBeforeItEnds) {
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tdhjlnrf&>(d);
        // The form was opened by the signal at the end of the test, so this script has no "RING"
        // and runs wholly inside the open form.
        play({"CID:02187654321", "lift"});
        EXPECT_TRUE(main_->RecordingCall);
        dialogs().expectInfo(QStringLiteral("电话正在通话中，请通话结束后保存。"));
        entry.saveAction->run();
        EXPECT_TRUE(d.isVisible());
        play({"hang"}); // the box presses the save
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    emit box_.events.ringing();
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(FirstBoxTest, ACallGoesOnWhenTheRecordingCannotStart) {
    // The fake refuses to start a recording, but the call itself goes on: the record is saved as
    // answered, 10 s count as 1 minute, and the file name stays empty.
    box_.recordingStarts = false;
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog&) {
        // Played apart from the pick-up, so that the message for the number and the one for the
        // failed recording are announced in the order they appear.
        play({"CID:02187654321"});
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("无法录音，请检查设备是否正常！"));
        play({"lift", "wait:10", "hang"});
    });
    emit box_.events.ringing();
    EXPECT_EQ(rows(), QStringList({"呼入|已接|021|87654321|1||自动"}));
}

TEST_F(FirstBoxTest, ThePollingThreadReportsInOrder) {
    // The thread itself: a caller number delivered by the box reaches the call on the GUI thread.
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        // The spy is in place before the thread starts, or a number read at once could slip past
        // it.
        QSignalSpy read(main_->GetInNum, &PhoneBoxPoller::callerIdRead);
        dialogs().expect(ApplicationTitle(), QStringLiteral("laidian"));
        box_.callerIds << QStringLiteral("02187654321");
        main_->GetInNum->start();
        // Waits in an event loop, for 5 s at most, so that what the thread reports can be
        // delivered on this thread meanwhile.
        EXPECT_TRUE(read.wait(5000));
        // The thread is stopped before the clock is moved and pass() is called by hand, so two
        // rounds of polling cannot overlap.
        main_->GetInNum->stop();
        EXPECT_EQ(main_->CallerNumber, QStringLiteral("87654321"));
        // 6 s after the ring with nobody answering: the pass saves the call as missed and closes
        // the form.
        now_ = now_.addSecs(6);
        pass();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    emit box_.events.ringing();
    EXPECT_EQ(rows(), QStringList({"呼入|未接|021|87654321|||自动"}));
}

// ---------------------------------------------------------------- the second telephone box

namespace {

// Drives the second box by calling its timer slot directly. One tick is one look at the box, so
// the tests can change the fake between two ticks and see each step of a call.
class SecondBoxTest : public DevicesTest {
  protected:
    void SetUp() override {
        DevicesTest::SetUp();
        client().server().exec("delete from dhjl");
        main_ = std::make_unique<Tmainf>();
        main_->SwindFirstTick = true;
        main_->RecordingFolder = QStringLiteral("/rec/");
        devices_ = new ShowroomDevices(*main_);
    }
    void TearDown() override {
        // The pop-up is deleted here, before main_; after a test that showed none the pointer is
        // null and there is nothing to do.
        if (devices_->popup()) delete devices_->popup().data();
        main_.reset();
        DevicesTest::TearDown();
    }
    void tick() { devices_->qinuoTimer(); }
    FakeSecondPhoneBox box_;
    std::unique_ptr<Tmainf> main_;
    ShowroomDevices* devices_ = nullptr;
};

} // namespace

TEST_F(SecondBoxTest, ACallWithACallerNumberIsRecordedAndLogged) {
    // A date deliberately far from the server's, so a record number built from it would show: it
    // would carry 2001 as its year and month.
    ServerDateCompact = QStringLiteral("20200101");
    box_.callerIds << QStringLiteral("02187654321");
    tick(); // the first tick does nothing
    EXPECT_FALSE(main_->SwindFirstTick);
    // The number is still waiting in the box after the first tick, so it is not lost and the
    // second tick shows it.
    EXPECT_EQ(box_.callerIds.size(), 1);
    tick();
    ASSERT_TRUE(devices_->popup());
    EXPECT_EQ(devices_->popup()->Label1->text(), QStringLiteral("区号:021     电话:87654321"));
    EXPECT_EQ(devices_->popup()->Label3->text(), QStringLiteral("来电"));
    // A QPointer becomes null when its window is deleted, so the comparison below holds even if
    // the new pop-up gets the same address as the old one.
    QPointer<TForm2> first = devices_->popup();
    box_.callerIds << QStringLiteral("01012345678"); // a second number replaces the pop-up
    tick();
    EXPECT_NE(devices_->popup(), first);
    box_.offHook = 1;
    now_ = now_.addSecs(5);
    tick();
    // The file is named by the clock at the pick-up, 10:00:00 plus 5 s, inside the folder set up
    // by the fixture.
    EXPECT_EQ(box_.calls.last(), QStringLiteral("SW_StartFileRecord(0,/rec/20261218100005.wav,6553600)"));
    EXPECT_EQ(devices_->popup()->Label3->text(), QStringLiteral("接起电话，正在录音……"));
    tick(); // still talking
    box_.offHook = 0;
    tick();
    EXPECT_EQ(devices_->popup()->Label3->text(), QStringLiteral("挂机，录音已保存"));
    // The record carries the second number, split into 010 and 12345678, with the recording's file
    // name. No length and no state are stored for calls of this box.
    EXPECT_EQ(scalar("select count(*) from dhjl where dhqh = '010' and dh = '12345678' and wjm = "
                     "'20261218100005.wav' and lb = '顾客' and xb = '男' and hjfs = '呼入' and zyh like 'H%' "
                     "and thsc is null and zt is null")
                  .toInt(),
              1);
    // The number's month is that of the server clock asked for the record, not of the date the
    // window fetched earlier.
    EXPECT_EQ(scalar("select substr(zyh, 2, 4) from dhjl").toString(),
              client().server().scalar("select substr(sys_date(), 3, 4)").toString());
}

TEST_F(SecondBoxTest, APickUpWithoutACallerNumberIsNeitherRecordedNorLogged) {
    main_->SwindFirstTick = false;
    box_.offHook = 1;
    tick();
    // The flag follows the handset even when no recording was started: the box gets no start call,
    // just the stop when the handset is back.
    EXPECT_TRUE(main_->SwindRecording);
    box_.offHook = 0;
    tick();
    EXPECT_FALSE(main_->SwindRecording);
    EXPECT_EQ(box_.calls, QStringList({"SW_StopFileRecord(0)"}));
    EXPECT_EQ(scalar("select count(*) from dhjl").toInt(), 0);
}

TEST_F(SecondBoxTest, ARecordingThatCannotStartIsTriedAgain) {
    main_->SwindFirstTick = false;
    box_.callerIds << QStringLiteral("13912345678");
    tick();
    box_.offHook = 1;
    // The start fails, so the flag stays false and the next tick with the handset still lifted
    // tries once more, keeping the caller number it already has.
    box_.recordStartResult = -1;
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("无法录音，请检查录音路径是否设置正确。"));
    tick();
    EXPECT_FALSE(main_->SwindRecording);
    box_.recordStartResult = 0;
    tick();
    EXPECT_TRUE(main_->SwindCallAppended);
    // Errors of the box end the tick without a change.
    box_.recordEndResult = -1;
    // The handset is down but the box reports an error, so the call counts as still running. Only
    // the next tick, with a good result, ends it and leaves the record.
    box_.offHook = 0;
    tick();
    EXPECT_TRUE(main_->SwindRecording);
    box_.recordEndResult = 1;
    tick();
    EXPECT_EQ(scalar("select dh from dhjl").toString(), QStringLiteral("13912345678"));
}
