// The showroom counter and the first telephone box driven through their simulators: a counter
// reading becomes unclassified visits shown for classification, an incoming call becomes a call
// record whose entry refuses saving while the call lasts and saves it at hang-up.

#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/testing/loggedinclient.h"
#include "platform/devices/fakedevices.h"
#include "platform/win/inifile.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/klnr.h"
#include "prospects/showroomdevices.h"

#include <QDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class DevicesTest : public LoggedInTest {
  protected:
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    int count(const QString& table, const QString& where) {
        return scalar(
                   QStringLiteral("select count(*) from %1 where jxsh = '100001' and %2").arg(table, where))
            .toInt();
    }
    IniFile ini() { return IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini"))); }
};

} // namespace

TEST_F(DevicesTest, ACounterReadingBecomesVisitsToClassify) {
    FakeTrafficCounter counter;
    Tmainf main;
    main.CounterHandle = counter.handle;
    main.CounterFirstRead = false;
    ini().WriteString(QStringLiteral("login"), QStringLiteral("zjkll"), QStringLiteral("5"));
    ini().WriteString(QStringLiteral("login"), QStringLiteral("klfx"), QStringLiteral("1"));
    counter.counters = {3, 9, 4, 9}; // coming in: counters 1 and 3 = 7, two more than stored
    ShowroomDevices devices(main);
    const int staff = count(QStringLiteral("klb"), QStringLiteral("lb = '员工' and pch = zyh"));
    dialogs().expectModal(QStringLiteral("klnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tklnrf&>(d);
        EXPECT_EQ(entry.OpenMode, QStringLiteral("xg"));
        EXPECT_TRUE(main.TrafficEntryOpen);
        entry.staffKey(); // the first person is staff; the form shows the next one
        EXPECT_TRUE(d.isVisible());
        entry.returnKey();
    });
    devices.getklxxTimer();
    EXPECT_EQ(ini().ReadString(QStringLiteral("login"), QStringLiteral("zjkll")), QStringLiteral("7"));
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")), 0);
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb = '员工' and pch = zyh")), staff + 1);
    EXPECT_FALSE(main.TrafficEntryOpen) << "nothing left to classify";

    // No new person: nothing happens.
    devices.getklxxTimer();
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("lb is null")), 0);
}

TEST_F(DevicesTest, AnIncomingCallIsRecordedAndCannotBeSavedBeforeItEnds) {
    FakePhoneBox box;
    Tmainf main;
    main.PhoneEvents = &box.events;
    ShowroomDevices devices(main);
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tdhjlnrf&>(d);
        emit box.events.callerId(QStringLiteral("02187654321"));
        emit box.events.offHook();
        EXPECT_TRUE(main.RecordingCall);
        dialogs().expectInfo(QStringLiteral("电话正在通话中，请通话结束后保存。"));
        entry.saveAction->run();
        EXPECT_TRUE(d.isVisible());
        emit box.events.onHook(); // the box presses the save
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    emit box.events.ringing();
    EXPECT_FALSE(main.RecordingCall);
    EXPECT_EQ(count(QStringLiteral("dhjl"),
                    QStringLiteral("dhqh = '021' and dh = '87654321' and zt = '已接' and "
                                   "hjfs = '呼入' and srfs = '自动' and thsc = 0 and wjm like '%.msg'")),
              1);
}

TEST_F(DevicesTest, AnOutgoingCallWithoutANumberLeavesNoRecord) {
    FakePhoneBox box;
    Tmainf main;
    main.PhoneEvents = &box.events;
    ShowroomDevices devices(main);
    const int before = count(QStringLiteral("dhjl"), QStringLiteral("1=1"));
    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog&) { emit box.events.onHook(); });
    emit box.events.offHook();
    EXPECT_EQ(count(QStringLiteral("dhjl"), QStringLiteral("1=1")), before);

    dialogs().expectModal(QStringLiteral("dhjlnrf"), [&](QDialog&) {
        emit box.events.digit(QStringLiteral("8"));
        emit box.events.digit(QStringLiteral("9"));
        emit box.events.onHook();
    });
    emit box.events.offHook();
    EXPECT_EQ(count(QStringLiteral("dhjl"), QStringLiteral("dh = '89' and hjfs = '呼出'")), 1);
}
