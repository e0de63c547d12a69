/*
 * Reacts to the showroom's visitor counter and to two kinds of telephone box, turning their
 * signals into visit and call records. The handlers share no call object: progress is kept in
 * flags on the main window, and each handler first checks them to see whether its event fits the
 * current state. For the first box a call runs from ring or lift to hang-up, with later events
 * arriving while the modal entry is open. The second box is read by a polling routine that steps
 * through its own set of flags. Their order of change matters, because saving depends on them.
 */
#include "prospects/showroomdevices.h"

#include "core/datam.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/devices/devices.h"
#include "platform/devices/phonepoller.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "prospects/callpopup.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/klml.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <cmath>

namespace tarvik {

namespace {

IniFile configureIni() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

// Missing or unreadable text counts as 0, so a configuration without a stored total works like a
// counter starting from nothing.
int wholeNumberOrZero(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

int CallMinutesBetween(const QDateTime& from, const QDateTime& to) {
    if (!from.isValid() || !to.isValid()) return 0;
    // Seconds are rounded before the minutes are: 60.4 s becomes 60 and gives 1 minute, 60.5 s
    // becomes 61 and gives 2. An invalid time gives 0.
    return CallMinutes(std::llround(double(from.msecsTo(to)) / 1000.0));
}

ShowroomDevices::ShowroomDevices(Tmainf& main) : QObject(&main), main_(main) {
    // AttachShowroomDevices finds the object by this name. If the two differed, a second object
    // would be created and each event handled twice.
    setObjectName(QStringLiteral("showroom_devices"));
    // Qt does not support exceptions leaving a slot, and getklxxTimer throws when an insert is
    // refused, so the handlers are run through RunGuarded.
    if (main.getklxx)
        connect(main.getklxx, &QTimer::timeout, this, [this] { RunGuarded([this] { getklxxTimer(); }); });
    if (main.qinuo)
        connect(main.qinuo, &QTimer::timeout, this, [this] { RunGuarded([this] { qinuoTimer(); }); });
    connectPhoneBox();
}

void ShowroomDevices::connectPhoneBox() {
    // May be called repeatedly: it does nothing until the box's event object exists, and the flag
    // keeps a later call from connecting the signals a second time.
    if (phoneBoxConnected_ || !main_.PhoneEvents) return;
    phoneBoxConnected_ = true;
    PhoneBoxEvents* events = main_.PhoneEvents;
    connect(events, &PhoneBoxEvents::ringing, this, [this] { RunGuarded([this] { ring(); }); });
    connect(events, &PhoneBoxEvents::offHook, this, [this] { RunGuarded([this] { offHook(); }); });
    connect(events, &PhoneBoxEvents::onHook, this, [this] { RunGuarded([this] { onHook(); }); });
    if (PhoneBoxPoller* poller = main_.GetInNum) {
        connect(poller, &PhoneBoxPoller::ringWatch, this, [this] { RunGuarded([this] { ringWatch(); }); });
        connect(poller, &PhoneBoxPoller::callerIdRead, this,
                [this](const QString& text) { RunGuarded([&] { callerIdRead(text); }); });
        connect(poller, &PhoneBoxPoller::digit, this, [this](int code) { RunGuarded([&] { digit(code); }); });
    }
}

void AttachShowroomDevices(Tmainf& main) {
    // The new object is a child of the main window, which owns and deletes it; the pointer is not
    // kept.
    if (auto* devices =
            main.findChild<ShowroomDevices*>(QStringLiteral("showroom_devices"), Qt::FindDirectChildrenOnly))
        devices->connectPhoneBox();
    else
        new ShowroomDevices(main);
}

// ---------------------------------------------------------------- the counter

void ShowroomDevices::getklxxTimer() {
    IniFile ini = configureIni();
    const QString login = QStringLiteral("login");
    int stored = wholeNumberOrZero(ini.ReadString(login, QStringLiteral("zjkll")));
    const bool inPair13 = ini.ReadString(login, QStringLiteral("klfx")).trimmed() == QLatin1String("1");
    std::array<int, 4> c{};
    const bool read = TrafficCounter().FluxGetCounter(main_.CounterHandle, c);
    // The setting klfx picks which two of the four counts make up the total. With counts 5, 2, 4,
    // 3 the value "1" gives 5 + 4 = 9, and other values give 2 + 3 = 5.
    const int total = inPair13 ? c[0] + c[2] : c[1] + c[3];
    // With 120 stored, a total of 125 means 5 new visitors. A total of 3 is below the stored
    // value, which then counts as 0, so 3 visitors are new.
    if (stored > total) stored = 0; // the counter was cleared since the total was stored
    if (!read) return;
    int persons = 0;
    // The first successful reading takes the whole total as new, whatever is stored. Later
    // readings take the difference, and an unchanged total ends the poll without writing.
    if (main_.CounterFirstRead)
        persons = total;
    else if (stored < total)
        persons = total - stored;
    else
        return;
    if (persons > 0) {
        // The visits go in together; the total is stored once they are in, so that a failed
        // insert counts the same visitors again at the next poll.
        SqlBatch rows;
        for (int i = 0; i < persons; ++i) {
            QString number;
            // Each visitor gets a document number of his own, which goes into both zyh and pch.
            NewDocumentNo(DealerCode, QStringLiteral("klb"), number);
            const ServerClock now = TakeServerClock();
            rows.append({TrafficSql("klb_insert_counted"),
                         {{QStringLiteral("zyh"), number},
                          {QStringLiteral("pch"), number},
                          {QStringLiteral("jdr"), OperatorName},
                          {QStringLiteral("czsj"), now.date + now.time},
                          {QStringLiteral("jxsh"), DealerCode},
                          {QStringLiteral("jxsjc"), DealerShortName},
                          {QStringLiteral("czymc"), OperatorName},
                          {QStringLiteral("fgsh"), BranchCode},
                          {QStringLiteral("fgsjc"), BranchShortName},
                          {QStringLiteral("pcname"), PcName},
                          {QStringLiteral("rq"), now.date},
                          {QStringLiteral("sj"), now.time}}});
        }
        const QString answer = RunSqlBatch(dm->SocketConnection1, rows);
        // The batch answers "1" on success. Anything else is thrown as the error text, which
        // leaves the stored total and CounterFirstRead unchanged.
        if (answer != QLatin1String("1")) {
            const Error refused(answer);
            if (IsRightsRefusal(answer)) refused.setTold(); // a refusal: told as received
            throw refused;
        }
    }
    ini.WriteString(login, QStringLiteral("zjkll"), QString::number(total));
    main_.CounterFirstRead = false;
    // The visits are already stored at this point; while a traffic entry is open, just the switch
    // to the list and the classification are left out.
    if (persons == 0 || main_.TrafficEntryOpen) return;
    auto* list = qobject_cast<Tklmlf*>(main_.FindForm(QStringLiteral("klmlf")));
    if (!list) {
        list = new Tklmlf;
        main_.addForm(list);
    }
    main_.showForm(list);
    list->classifyCountedVisits();
}

// ---------------------------------------------------------------- the first telephone box

Tdhjlmlf* ShowroomDevices::callList() {
    // Reuses the open call list or creates one, and brings it to the front in both cases.
    auto* list = qobject_cast<Tdhjlmlf*>(main_.FindForm(QStringLiteral("dhjlmlf")));
    if (!list) {
        list = new Tdhjlmlf;
        main_.addForm(list);
    }
    main_.showForm(list);
    return list;
}

ClientDataSet* ShowroomDevices::currentCalls() {
    // Unlike callList, this neither creates nor shows anything. It gives null when the list is
    // closed or its data set inactive, so callers must check.
    auto* list = qobject_cast<Tdhjlmlf*>(main_.FindForm(QStringLiteral("dhjlmlf")));
    return list && list->cds_dhjlml->Active() ? list->cds_dhjlml : nullptr;
}

void ShowroomDevices::ring() {
    if (main_.CallAnswered || !main_.AwaitingCallerId || !main_.PhoneBoxReady) return;
    // Updated on each accepted ring, before the test for a repeated one, because ringWatch
    // measures the silence since the latest ring.
    main_.LastRingTime = WorkstationNow();
    if (main_.Ringing) return; // a later ring of the same call
    main_.Ringing = true;
    main_.CallKind = 1;
    Tdhjlmlf* list = callList();
    list->appendCall();
    main_.CallStartTime = main_.LastRingTime;
    const ServerClock now = TakeServerClock();
    ClientDataSet* ds = list->cds_dhjlml;
    // The record starts as missed (未接); startRecording changes it to 已接 if the handset is lifted.
    const QVector<QPair<const char*, QString>> values{{"rq", now.date},
                                                      {"sj", now.time},
                                                      {"thsj", now.date + now.time},
                                                      {"hjfs", QStringLiteral("呼入")},
                                                      {"srfs", QStringLiteral("自动")},
                                                      {"pcname", PcName},
                                                      {"zt", QStringLiteral("未接")}};
    for (const auto& v : values)
        ds->FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
    Tdhjlnrf entry(ds);
    entry.OpenMode = QStringLiteral("new");
    // ExecModal returns only when the entry closes, so the pointer must be set first for the
    // events of this call to find it. It is a QPointer and becomes null when the local entry is
    // destroyed.
    entry_ = &entry;
    ExecModal(entry);
}

void ShowroomDevices::callerIdRead(const QString& text) {
    main_.CallerIdText = text.left(33);
    if (main_.CallAnswered || !main_.AwaitingCallerId || main_.CallerIdText.trimmed().isEmpty() ||
        main_.CallKind == 2 || main_.CallerIdShown)
        return;
    // A number that comes while no incoming record is open has no row to go to.
    ClientDataSet* ds = currentCalls();
    if (main_.CallKind != 1 || !entry_ || !ds) return;
    // Marked shown before the box, so that a number the box delivers while it is open is not
    // shown again.
    main_.CallerIdShown = true;
    ShowPlainMessage(QStringLiteral("laidian"));
    // "01088776655" splits into area code "010" and number "88776655"; a mobile number leaves the
    // area code empty.
    SplitCallerNumber(main_.CallerIdText, &main_.CallerAreaCode, &main_.CallerNumber);
    SetFieldText(ds, QStringLiteral("dhqh"), main_.CallerAreaCode);
    SetFieldText(ds, QStringLiteral("dh"), main_.CallerNumber);
}

void ShowroomDevices::startRecording(bool incoming) {
    // While this flag is set the entry refuses to save or close a new record. onHook must clear it
    // before it saves.
    main_.RecordingCall = true;
    main_.RecordingFolder = Tdhjlmlf::RecordingFolder();
    PhoneBox().StopPlayFile(0);
    // Down to the millisecond, so that recordings started in quick succession get different names.
    // Both paths share the stamp.
    const QString stamp = WorkstationNow().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    main_.RecordingMsgPath = main_.RecordingFolder + stamp + QStringLiteral(".msg");
    main_.RecordingWavPath = main_.RecordingFolder + stamp + QStringLiteral(".wav");
    ClientDataSet* ds = currentCalls();
    if (incoming && ds) SetFieldText(ds, QStringLiteral("zt"), QStringLiteral("已接"));
    if (PhoneBox().StartRecordFile(0, main_.RecordingMsgPath)) {
        // The row stores the bare file name, without the folder. If recording cannot start, wjm is
        // not written.
        if (ds) SetFieldText(ds, QStringLiteral("wjm"), stamp + QStringLiteral(".msg"));
        return;
    }
    MessageBox(QStringLiteral("无法录音，请检查设备是否正常！"), QStringLiteral("提示"), MsgIcon::Information);
}

void ShowroomDevices::stopRecording() {
    PhoneBox().StopRecordFile(0);
    // Uses the two paths set by startRecording, and converts after the recording has been stopped,
    // when the source file is finished.
    PhoneBox().RecordFileToWaveFile(main_.RecordingMsgPath, main_.RecordingWavPath);
}

void ShowroomDevices::offHook() {
    // From here on ring, callerIdRead and ringWatch ignore their events, while digit begins to
    // accept dialled keys.
    main_.AwaitingCallerId = false;
    // A shown caller number is enough to treat the lift as an answer, even if Ringing is not set.
    if (main_.Ringing || main_.CallerIdShown) {
        main_.CallAnswered = true;
        main_.Ringing = false;
        startRecording(true);
        return;
    }
    // The operator makes a call: the handset lifted without a ring.
    main_.CallKind = 2;
    Tdhjlmlf* list = callList();
    list->appendCall();
    main_.OutgoingStartTime = WorkstationNow();
    const ServerClock now = TakeServerClock();
    ClientDataSet* ds = list->cds_dhjlml;
    // An outgoing record leaves sj empty and carries its date and time in thsj.
    ds->FieldByName(QStringLiteral("sj")).Clear();
    const QVector<QPair<const char*, QString>> values{{"rq", now.date},
                                                      {"thsj", now.date + now.time},
                                                      {"hjfs", QStringLiteral("呼出")},
                                                      {"srfs", QStringLiteral("自动")},
                                                      {"pcname", PcName}};
    for (const auto& v : values)
        ds->FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
    Tdhjlnrf entry(ds);
    entry.OpenMode = QStringLiteral("new");
    entry_ = &entry;
    // Must come before ExecModal, which blocks until the entry is closed; otherwise the call would
    // be over before recording began.
    startRecording(false);
    ExecModal(entry);
}

void ShowroomDevices::digit(int code) {
    if (main_.CallAnswered || main_.AwaitingCallerId || main_.CallKind != 2) return;
    // The row gets the whole number so far with each key: after 1, 0 and 8 the field holds "1",
    // "10" and then "108".
    main_.DialledNumber += QString::number(code);
    if (ClientDataSet* ds = currentCalls()) SetFieldText(ds, QStringLiteral("dh"), main_.DialledNumber);
}

void ShowroomDevices::clickSave() {
    // Does nothing once the user has closed the entry, so a hang-up after that saves no second
    // time.
    if (entry_ && entry_->isVisible()) entry_->saveAction->run();
}

void ShowroomDevices::onHook() {
    PhoneBox().ResetCallerIDBuffer(0);
    main_.AwaitingCallerId = false;
    ClientDataSet* ds = currentCalls();
    // An answered incoming call. Its length counts from the first ring, where ring set
    // CallStartTime: 130 s between that ring and the hang-up give 3 minutes.
    if (main_.CallAnswered) {
        main_.CallAnswered = false;
        stopRecording();
        if (ds)
            SetFieldText(ds, QStringLiteral("thsc"),
                         QString::number(CallMinutesBetween(main_.CallStartTime, WorkstationNow())));
        // Cleared before clickSave, since the entry turns down a save while the call is marked as
        // running.
        main_.RecordingCall = false;
        clickSave();
    } else if (main_.CallKind == 2) {
        // Only an outgoing call is open here; a hang-up without a call leaves every row alone.
        main_.DialledNumber.clear();
        stopRecording();
        main_.OutgoingEndTime = WorkstationNow();
        if (ds)
            SetFieldText(ds, QStringLiteral("thsc"),
                         QString::number(CallMinutesBetween(main_.OutgoingStartTime, main_.OutgoingEndTime)));
        main_.RecordingCall = false;
        clickSave();
        // ring ignores its event while this is false.
        main_.PhoneBoxReady = false;
        if (main_.gjzl) main_.gjzl->start(); // rings of the next 2 s are ignored
        // No number was dialled or typed, so the record has no use: the entry is closed if still
        // open and the pending row is dropped.
        if (ds && FieldText(ds, QStringLiteral("dh")).isEmpty()) {
            if (entry_ && entry_->isVisible()) entry_->closeAction->run();
            ds->CancelUpdates();
        }
    }
    // Reached on each path, also by a hang-up without a call, after the length is written and the
    // save has run.
    main_.InitGetNumber();
}

void ShowroomDevices::ringWatch() {
    if (main_.CallAnswered || !main_.AwaitingCallerId || !main_.Ringing) return;
    // The gap is rounded to whole seconds, so the record is saved from 5.5 s after the latest
    // ring; each further ring restarts the wait.
    if (std::llround(double(main_.LastRingTime.msecsTo(WorkstationNow())) / 1000.0) < 6) return;
    // Nobody lifted the handset: the record is saved as missed.
    main_.InitGetNumber();
    clickSave();
}

// ---------------------------------------------------------------- the second telephone box

QString ShowroomDevices::getdhbzyh() {
    // The year and month of the server date just fetched, not of the one fetched at the start.
    const ServerClock now = TakeServerClock();
    PrivateQuery q;
    q.open(QStringLiteral("exec sp_getddh :kind, :yymm, :jxsh"),
           {{QStringLiteral("kind"), QStringLiteral("dhjl")},
            {QStringLiteral("yymm"), now.date.mid(2, 4)},
            {QStringLiteral("jxsh"), DealerCode}});
    return QStringLiteral("H") + q.text(QStringLiteral("ddh"));
}

void ShowroomDevices::phoneappend(const QString& fileName) {
    // The second box writes to the data module's own data set, not to the one in the call list,
    // which is why qinuoTimer searches the list again after a hang-up.
    ClientDataSet* ds = dm->cds_dhjlml;
    const QString number = getdhbzyh();
    const ServerClock now = TakeServerClock();
    AppendWithValues(ds, TrafficSql("dhjl_empty"),
                     {{"zyh", number},
                      {"jxsh", DealerCode},
                      {"jxsjc", DealerShortName},
                      {"fgsh", BranchCode},
                      {"fgsjc", BranchShortName},
                      {"czymc", OperatorName},
                      {"pcname", PcName},
                      {"rq", now.date},
                      {"thsj", now.date + now.time},
                      {"hjfs", QStringLiteral("呼入")},
                      {"srfs", QStringLiteral("自动")},
                      {"lb", QStringLiteral("顾客")},
                      {"xb", QStringLiteral("男")},
                      {"dhqh", main_.CallerAreaCode},
                      {"dh", main_.CallerNumber},
                      {"wjm", fileName}});
}

void ShowroomDevices::phonesave() {
    ClientDataSet* ds = dm->cds_dhjlml;
    // ApplyUpdates sends posted rows, so a row still being inserted or edited is posted first.
    if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Post();
    if (ds->ApplyUpdates(0) > 0)
        MessageBox(QStringLiteral("电话记录保存失败。"), QStringLiteral("提示"), MsgIcon::Information);
}

void ShowroomDevices::qinuoTimer() {
    // The first tick is skipped without touching the box.
    if (main_.SwindFirstTick) {
        main_.SwindFirstTick = false;
        return;
    }
    SecondPhoneBoxLibrary& box = SecondPhoneBox();
    if (!main_.SwindRecording) {
        if (box.SW_CheckOffHook(0) == 1) {
            // A lift without a caller number before it, such as an outgoing call, starts no file
            // and appends no record. It is still marked below as in progress, so the hang-up
            // resets the flags.
            if (main_.SwindCallerIdShown) {
                const QString file =
                    WorkstationNow().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".wav");
                if (box.SW_StartFileRecord(0, main_.RecordingFolder + file, 6553600) == -1) {
                    MessageBox(QStringLiteral("无法录音，请检查录音路径是否设置正确。"), QStringLiteral("提示"),
                               MsgIcon::Information);
                    // The flags are unchanged, so the next tick tries again while the handset is
                    // still up.
                    return;
                }
                main_.SwindCallerIdShown = false;
                phoneappend(file);
                main_.SwindCallAppended = true;
                if (popup_) popup_->Label3->setText(QStringLiteral("接起电话，正在录音……"));
            }
            main_.SwindRecording = true;
        } else {
            // The handset is down: look for a caller number. -1 ends the tick, 0 means there is
            // none, and other answers fill the buffer.
            QByteArray buffer(17, '\0');
            const int cid = box.SW_ReceiveCID(0, buffer);
            if (cid == -1) return;
            if (cid != 0) {
                SplitCallerNumber(DeviceBufferText(buffer, 17), &main_.CallerAreaCode, &main_.CallerNumber);
                // A new number replaces the pop-up of the previous call.
                if (popup_) popup_->close();
                popup_ = new TForm2;
                popup_->Label1->setText(QStringLiteral("区号:") + main_.CallerAreaCode +
                                        QStringLiteral("     电话:") + main_.CallerNumber);
                popup_->popUp();
                main_.SwindCallerIdShown = true;
            }
        }
    }
    if (!main_.SwindRecording) return;
    const int end = box.SW_CheckFileRecordEnd(0);
    if (end == -1) return;
    if (end == 0) box.SW_StopFileRecord(0);
    const int hook = box.SW_CheckOffHook(0);
    // The call goes on while the handset is up (1), and an answer of -1 does not count as a
    // hang-up, so the record is not saved early.
    if (hook == -1 || hook == 1) return;
    box.SW_StopFileRecord(0);
    // Only a call that got a record has one to save; this flag is reset below, after the test.
    if (main_.SwindCallAppended) phonesave();
    main_.SwindRecording = false;
    main_.SwindCallerIdShown = false;
    main_.SwindCallAppended = false;
    if (popup_) popup_->Label3->setText(QStringLiteral("挂机，录音已保存"));
    if (auto* list = qobject_cast<Tdhjlmlf*>(main_.FindForm(QStringLiteral("dhjlmlf"))))
        list->searchAction->run();
}

} // namespace tarvik
