#include "prospects/showroomdevices.h"

#include "core/mainf.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/devices/devices.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "prospects/dhjlml.h"
#include "prospects/dhjlnr.h"
#include "prospects/klml.h"
#include "prospects/klnr.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace tarvik {

namespace {

IniFile configureIni() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

} // namespace

ShowroomDevices::ShowroomDevices(Tmainf& main) : QObject(&main), main_(main) {
    setObjectName(QStringLiteral("showroom_devices"));
    wjld = new QTimer(this);
    wjld->setSingleShot(true);
    wjld->setInterval(6000);
    connect(wjld, &QTimer::timeout, this, [this] { RunGuarded([this] { wjldTimer(); }); });
    if (main.getklxx)
        connect(main.getklxx, &QTimer::timeout, this, [this] { RunGuarded([this] { getklxxTimer(); }); });
    if (PhoneBoxEvents* events = main.PhoneEvents) {
        connect(events, &PhoneBoxEvents::ringing, this, [this] { RunGuarded([this] { ringing(); }); });
        connect(events, &PhoneBoxEvents::callerId, this,
                [this](const QString& n) { RunGuarded([&] { callerId(n); }); });
        connect(events, &PhoneBoxEvents::digit, this,
                [this](const QString& d) { RunGuarded([&] { digit(d); }); });
        connect(events, &PhoneBoxEvents::offHook, this, [this] { RunGuarded([this] { offHook(); }); });
        connect(events, &PhoneBoxEvents::onHook, this, [this] { RunGuarded([this] { onHook(); }); });
    }
}

void AttachShowroomDevices(Tmainf& main) {
    if (!main.findChild<ShowroomDevices*>(QStringLiteral("showroom_devices"), Qt::FindDirectChildrenOnly))
        new ShowroomDevices(main);
}

// ---------------------------------------------------------------- the counter

void ShowroomDevices::getklxxTimer() {
    IniFile ini = configureIni();
    const QString login = QStringLiteral("login");
    const int last = ini.ReadString(login, QStringLiteral("zjkll")).trimmed().toInt();
    const bool inPair13 = ini.ReadString(login, QStringLiteral("klfx")).trimmed() == QLatin1String("1");
    std::array<int, 4> c{};
    if (!TrafficCounter().FluxGetCounter(main_.CounterHandle, c)) return;
    const int total = inPair13 ? c[2] + c[0] : c[1] + c[3];
    const int persons = main_.CounterFirstRead ? total : total - last;
    main_.CounterFirstRead = false;
    if (persons <= 0) return;
    ini.WriteString(login, QStringLiteral("zjkll"), QString::number(total));
    const ServerClock now = TakeServerClock();
    for (int i = 0; i < persons; ++i) {
        QString number;
        NewDocumentNo(DealerCode, QStringLiteral("klb"), number);
        PrivateQuery insert;
        ExecuteWith(insert.ds(), TrafficSql("klb_insert_counted"),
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
                     {QStringLiteral("sj"), now.time}});
    }
    if (main_.TrafficEntryOpen) return;
    auto* list = qobject_cast<Tklmlf*>(main_.FindForm(QStringLiteral("klmlf")));
    if (!list) {
        list = new Tklmlf;
        main_.addForm(list);
    }
    main_.showForm(list);
    Tklnrf entry(list->cds_klml);
    entry.OpenMode = QStringLiteral("xg");
    ExecModal(entry);
}

// ---------------------------------------------------------------- the telephone

Tdhjlmlf* ShowroomDevices::callList() {
    auto* list = qobject_cast<Tdhjlmlf*>(main_.FindForm(QStringLiteral("dhjlmlf")));
    if (!list) {
        list = new Tdhjlmlf;
        main_.addForm(list);
    }
    main_.showForm(list);
    return list;
}

void ShowroomDevices::openEntry() {
    Tdhjlmlf* list = callList();
    Tdhjlnrf entry(list->cds_dhjlml);
    entry.OpenMode = QStringLiteral("new");
    entry_ = &entry;
    ExecModal(entry);
    entry_ = nullptr;
}

void ShowroomDevices::ringing() {
    wjld->start();
    if (main_.Ringing || main_.RecordingCall || entry_) return; // later rings of the same call
    main_.Ringing = true;
    Tdhjlmlf* list = callList();
    list->appendCall();
    const ServerClock now = TakeServerClock();
    ClientDataSet* ds = list->cds_dhjlml;
    const QVector<QPair<const char*, QString>> values{{"thsj", now.date + now.time},
                                                      {"hjfs", QStringLiteral("呼入")},
                                                      {"srfs", QStringLiteral("自动")},
                                                      {"pcname", PcName},
                                                      {"zt", QStringLiteral("未接")}};
    for (const auto& v : values)
        ds->FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
    openEntry();
}

void ShowroomDevices::callerId(const QString& number) {
    Tdhjlmlf* list = qobject_cast<Tdhjlmlf*>(main_.FindForm(QStringLiteral("dhjlmlf")));
    if (!list || !entry_) return;
    QString area, local;
    SplitCallerNumber(number, &area, &local);
    SetFieldText(list->cds_dhjlml, QStringLiteral("dhqh"), area);
    SetFieldText(list->cds_dhjlml, QStringLiteral("dh"), local);
}

void ShowroomDevices::startRecording() {
    main_.RecordingCall = true;
    callClock_.start();
    Tdhjlmlf* list = callList();
    // The box records under a name of the workstation's clock in the recording folder.
    SetFieldText(list->cds_dhjlml, QStringLiteral("wjm"),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                     QStringLiteral(".msg"));
}

void ShowroomDevices::offHook() {
    if (main_.Ringing) {
        wjld->stop();
        main_.Ringing = false;
        main_.CallAnswered = true;
        startRecording();
        SetFieldText(callList()->cds_dhjlml, QStringLiteral("zt"), QStringLiteral("已接"));
        return;
    }
    // An outgoing call: the handset lifted without a ring.
    main_.CallKind = 2;
    Tdhjlmlf* list = callList();
    list->appendCall();
    const ServerClock now = TakeServerClock();
    ClientDataSet* ds = list->cds_dhjlml;
    ds->FieldByName(QStringLiteral("sj")).Clear();
    const QVector<QPair<const char*, QString>> values{{"thsj", now.date + now.time},
                                                      {"hjfs", QStringLiteral("呼出")},
                                                      {"srfs", QStringLiteral("自动")},
                                                      {"pcname", PcName}};
    for (const auto& v : values)
        ds->FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
    startRecording();
    openEntry();
}

void ShowroomDevices::digit(const QString& d) {
    if (main_.CallKind != 2 || !entry_) return;
    ClientDataSet* ds = callList()->cds_dhjlml;
    SetFieldText(ds, QStringLiteral("dh"), FieldText(ds, QStringLiteral("dh")) + d);
}

void ShowroomDevices::onHook() {
    if (!main_.RecordingCall) return;
    Tdhjlmlf* list = callList();
    ClientDataSet* ds = list->cds_dhjlml;
    SetFieldText(ds, QStringLiteral("thsc"), QString::number(CallMinutes(callClock_.elapsed() / 1000)));
    main_.RecordingCall = false;
    main_.CallAnswered = false;
    const bool outgoing = main_.CallKind == 2;
    main_.CallKind = 0;
    if (!entry_) return;
    QPointer<Tdhjlnrf> entry = entry_;
    if (outgoing && FieldText(ds, QStringLiteral("dh")).isEmpty()) {
        // A handset lifted and put down without a number dialled leaves no record.
        ds->CancelUpdates();
        entry->closeAction->run();
    } else {
        entry->saveAction->run();
    }
    if (main_.gjzl) main_.gjzl->start();
}

void ShowroomDevices::wjldTimer() {
    // Nobody lifted the handset: the record stays "未接".
    if (!main_.Ringing || main_.CallAnswered) return;
    main_.Ringing = false;
    if (entry_) entry_->saveAction->run();
}

} // namespace tarvik
