/*
 * Shows which way the traffic counter counts a person walking through the door, and lets the
 * operator turn the direction setting round. showEvent takes the reading over from the main
 * window's timer; each tick compares the counter with the total stored in configure.ini and marks
 * the direction that rose. accept and the window's close button both pass through done, which
 * gives the reading back. The total and the direction are kept in configure.ini, not in the
 * dialog.
 */
#include "prospects/klfxsd.h"

#include "core/mainwindow.h"
#include "platform/devices/devices.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A fresh object at each use, over the one file beside the executable, whatever the working
// directory is.
IniFile configureIni() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

const QString kLogin = QStringLiteral("login");

} // namespace

Tklfxsdf::Tklfxsdf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("klfxsdf"));
    setWindowTitle(QStringLiteral("客流探测器方向设定"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("探测器已就绪，请从门外往门内走进一人"), this));
    auto* radios = new QHBoxLayout;
    rbIn = new QRadioButton(QStringLiteral("进来"), this);
    rbOut = new QRadioButton(QStringLiteral("出去"), this);
    // They only show what the counter saw.
    rbIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    rbOut->setAttribute(Qt::WA_TransparentForMouseEvents);
    radios->addWidget(rbIn);
    radios->addWidget(rbOut);
    layout->addLayout(radios);
    auto* buttons = new QHBoxLayout;
    auto* right = new QPushButton(QStringLiteral("方向正确"), this);
    auto* reverse = new QPushButton(QStringLiteral("方向相反"), this);
    // Inside a QDialog a push button answers Enter by default; without these two lines a stray
    // Enter could confirm or swap the direction.
    right->setAutoDefault(false);
    reverse->setAutoDefault(false);
    connect(right, &QPushButton::clicked, this, [this] { rightClick(); });
    connect(reverse, &QPushButton::clicked, this, [this] { RunGuarded([this] { reverseClick(); }); });
    buttons->addWidget(right);
    buttons->addWidget(reverse);
    layout->addLayout(buttons);
    // Only prepared here: it starts in showEvent, once the main window's timer has been stopped.
    getklxx = new QTimer(this);
    getklxx->setInterval(5000);
    connect(getklxx, &QTimer::timeout, this, [this] { RunGuarded([this] { getklxxTimer(); }); });
}

void Tklfxsdf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (MainWindowBase* main = MainWindowBase::current(); main && main->getklxx) main->getklxx->stop();
    getklxx->start();
}

void Tklfxsdf::getklxxTimer() {
    IniFile ini = configureIni();
    const QString stored = ini.ReadString(kLogin, QStringLiteral("zjkll")).trimmed();
    bool ok = false;
    const int last = stored.toInt(&ok);
    if (!ok) return; // no total stored yet: nothing to compare with
    std::array<int, 4> counters{};
    if (!TrafficCounter().FluxGetCounter(
            MainWindowBase::current() ? MainWindowBase::current()->CounterHandle : 0, counters))
        return;
    // Storing the new total keeps one person from being noticed twice: with 120 stored and a
    // reading of 121, 进来 is marked and 121 stored, so the next tick's 121 > 121 fails.
    if (counters[2] > last) {
        ini.WriteString(kLogin, QStringLiteral("zjkll"), QString::number(counters[2]));
        rbIn->setChecked(true);
    }
    if (counters[3] > last) {
        ini.WriteString(kLogin, QStringLiteral("zjkll"), QString::number(counters[3]));
        rbOut->setChecked(true);
    }
}

void Tklfxsdf::rightClick() {
    accept();
}

void Tklfxsdf::reverseClick() {
    if (MessageBox(QStringLiteral("您要调整客流探测器进出方向吗？"), QStringLiteral("提示"),
                   MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    IniFile ini = configureIni();
    // "1" turns into "0"; any other text, empty included, turns into "1".
    const bool wasOne = ini.ReadString(kLogin, QStringLiteral("klfx")).trimmed() == QLatin1String("1");
    ini.WriteString(kLogin, QStringLiteral("klfx"), wasOne ? QStringLiteral("0") : QStringLiteral("1"));
    accept();
}

void Tklfxsdf::done(int result) {
    // The dialog's timer stops before the main window's starts again, so the two do not read the
    // counter side by side.
    getklxx->stop();
    if (MainWindowBase* main = MainWindowBase::current(); main && main->getklxx) main->getklxx->start();
    QDialog::done(result);
}

} // namespace tarvik
