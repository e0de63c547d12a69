#include "platform/devices/simulatorwindow.h"

#include "platform/devices/fakedevices.h"
#include "platform/devices/loopbackgateway.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

QPushButton* button(QWidget* parent, QLayout* layout, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// A wave file of a quiet tone as long as the call was recorded (at most a minute): 8 kHz, 8 bits, mono.
bool writeToneWave(const QString& path, qint64 ms) {
    const int rate = 8000;
    const qint64 samples = rate * std::clamp<qint64>(ms, 500, 60000) / 1000;
    QByteArray data(samples, '\x80');
    for (qint64 i = 0; i < samples; ++i)
        data[i] = char(128 + int(24 * std::sin(2 * M_PI * 440 * double(i) / rate)));
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate) << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(data.size());
    out.writeRawData(data.constData(), int(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(wave) == wave.size();
}

// The first telephone box of a demonstration records into the file it is given, as the box does: the
// file is made when the recording starts (a folder that does not exist fails it), holds the call
// when it stops, and its wave copy is written beside it.
class RecordingPhoneBox : public FakePhoneBox {
  public:
    bool StartRecordFile(int line, const QString& file) override {
        if (!FakePhoneBox::StartRecordFile(line, file)) return false;
        QFile made(file);
        if (!made.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        recording_ = file;
        clock_.start();
        return true;
    }
    void StopRecordFile(int line) override {
        FakePhoneBox::StopRecordFile(line);
        if (recording_.isEmpty()) return;
        writeToneWave(recording_, clock_.elapsed());
        recording_.clear();
    }
    void RecordFileToWaveFile(const QString& recording, const QString& wave) override {
        FakePhoneBox::RecordFileToWaveFile(recording, wave);
        if (!QFileInfo::exists(recording)) return;
        QFile::remove(wave);
        QFile::copy(recording, wave);
    }

  private:
    QString recording_;
    QElapsedTimer clock_;
};

} // namespace

DeviceSimulatorWindow::DeviceSimulatorWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      counter_(std::make_unique<FakeTrafficCounter>()),
      phoneBox_(std::make_unique<RecordingPhoneBox>()),
      secondBox_(std::make_unique<FakeSecondPhoneBox>()),
      sms_(std::make_unique<FakeSmsGateway>()),
      cards_(std::make_unique<FakeCardReader>()),
      webGateway_(std::make_unique<LoopbackHttpServer>()) {
    // The bulk sender's web gateway accepts every message as the library gateway does.
    webGateway_->answers = {QByteArrayLiteral("1,")};
    SetSimulatedWebGateway(webGateway_->host());
    setObjectName(QStringLiteral("device_simulator"));
    setWindowTitle(QStringLiteral("模拟设备"));
    secondBox_->count = 0; // the first box type answers
    auto* layout = new QVBoxLayout(this);

    auto* phone = new QGroupBox(QStringLiteral("电话"), this);
    auto* phoneLayout = new QFormLayout(phone);
    number_ = new QLineEdit(QStringLiteral("02187654321"), phone);
    number_->setObjectName(QStringLiteral("number"));
    digits_ = new QLineEdit(QStringLiteral("13912345678"), phone);
    digits_->setObjectName(QStringLiteral("digits"));
    auto* line = new QHBoxLayout;
    connect(button(phone, line, QStringLiteral("振铃"), "ring"), &QPushButton::clicked, this, [this] { ring(); });
    connect(button(phone, line, QStringLiteral("摘机"), "lift"), &QPushButton::clicked, this, [this] { lift(); });
    connect(button(phone, line, QStringLiteral("挂机"), "hang"), &QPushButton::clicked, this, [this] { hangUp(); });
    phoneLayout->addRow(line);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(number_);
    connect(button(phone, numberRow, QStringLiteral("送来电号码"), "send_number"), &QPushButton::clicked, this,
            [this] { sendNumber(number_->text()); });
    phoneLayout->addRow(QStringLiteral("来电号码"), numberRow);
    auto* dialRow = new QHBoxLayout;
    dialRow->addWidget(digits_);
    connect(button(phone, dialRow, QStringLiteral("拨号"), "dial"), &QPushButton::clicked, this,
            [this] { dial(digits_->text()); });
    phoneLayout->addRow(QStringLiteral("拨出号码"), dialRow);
    layout->addWidget(phone);

    auto* counter = new QGroupBox(QStringLiteral("客流探测器"), this);
    auto* counterLayout = new QHBoxLayout(counter);
    people_ = new QSpinBox(counter);
    people_->setObjectName(QStringLiteral("people"));
    people_->setRange(1, 50);
    counterLayout->addWidget(people_);
    connect(button(counter, counterLayout, QStringLiteral("进店"), "count"), &QPushButton::clicked, this,
            [this] { countVisitors(people_->value()); });
    layout->addWidget(counter);

    // The card reader holds the chosen card of the wallet until it is taken away; "新卡" adds a blank
    // card with a serial of its own (a reissue writes onto another card than the old one), and each
    // card keeps what was written on it.
    auto* reader = new QGroupBox(QStringLiteral("读卡器"), this);
    auto* readerLayout = new QHBoxLayout(reader);
    auto* card = new QCheckBox(QStringLiteral("服务卡放在读卡器上"), reader);
    card->setObjectName(QStringLiteral("card_on_reader"));
    card->setChecked(true);
    connect(card, &QCheckBox::toggled, this, [this](bool on) { cards_->cardPresent = on; });
    readerLayout->addWidget(card);
    wallet_ = new QComboBox(reader);
    wallet_->setObjectName(QStringLiteral("cards"));
    readerLayout->addWidget(wallet_, 1);
    cardBlocks_ << cards_->blocks;
    wallet_->addItem(QString::number(cards_->serial), cards_->serial);
    connect(wallet_, &QComboBox::currentIndexChanged, this, [this](int index) { layCard(index); });
    connect(button(reader, readerLayout, QStringLiteral("新卡"), "new_card"), &QPushButton::clicked, this,
            [this] { newCard(); });
    layout->addWidget(reader);
    layout->addStretch();
}

DeviceSimulatorWindow::~DeviceSimulatorWindow() {
    SetSimulatedWebGateway(QString());
}

bool DeviceSimulatorWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked) followModalWindow();
    return QWidget::event(event);
}

void DeviceSimulatorWindow::followModalWindow() {
    // The devices are driven while a modal form is open (a ring opens the call record modally): the
    // modal window on top becomes this one's transient parent, which a modal window does not block.
    // Modal windows come and go (message boxes over a dialog), so the window on top is looked for
    // again while any is open.
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* top = modal ? modal->windowHandle() : nullptr;
    if (windowHandle() && windowHandle()->transientParent() != top) windowHandle()->setTransientParent(top);
    if (top && !modalWatch_.isActive()) modalWatch_.start(250, this);
    if (!top) modalWatch_.stop();
}

void DeviceSimulatorWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == modalWatch_.timerId()) return followModalWindow();
    QWidget::timerEvent(event);
}

void DeviceSimulatorWindow::ring() {
    emit phoneBox_->events.ringing();
}

void DeviceSimulatorWindow::sendNumber(const QString& number) {
    phoneBox_->queueCallerId(number.trimmed());
}

void DeviceSimulatorWindow::lift() {
    phoneBox_->handsetLifted = true;
    emit phoneBox_->events.offHook();
}

void DeviceSimulatorWindow::dial(const QString& digits) {
    for (const QChar c : digits)
        if (c.isDigit()) phoneBox_->queueDigit(c.digitValue());
}

void DeviceSimulatorWindow::hangUp() {
    phoneBox_->handsetLifted = false;
    emit phoneBox_->events.onHook();
}

void DeviceSimulatorWindow::newCard() {
    // New cards are numbered above the serials the demonstration's card rows hold.
    const quint32 serial = qMax(wallet_->itemData(wallet_->count() - 1).toUInt() + 1, 305420001u);
    cardBlocks_ << QMap<int, QString>();
    wallet_->addItem(QString::number(serial), serial);
    wallet_->setCurrentIndex(wallet_->count() - 1);
}

void DeviceSimulatorWindow::layCard(int index) {
    if (index < 0 || index >= cardBlocks_.size()) return;
    // What the card on the reader holds now stays with it.
    for (int i = 0; i < wallet_->count(); ++i)
        if (wallet_->itemData(i).toUInt() == cards_->serial) cardBlocks_[i] = cards_->blocks;
    cards_->serial = wallet_->itemData(index).toUInt();
    cards_->blocks = cardBlocks_[index];
}

void DeviceSimulatorWindow::countVisitors(int people) {
    // Visitors coming in are counted on the counter's second output (the usual direction).
    counter_->counters[1] += people;
}

} // namespace tarvik
