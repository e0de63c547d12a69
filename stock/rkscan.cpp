#include "stock/rkscan.h"

#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <QSerialPort>
#include <QStringDecoder>
#include <QTimer>

namespace tarvik {

namespace {

// 9600 baud, 8 data bits, no parity, one stop bit, XON/XOFF, DTR and RTS on; the bytes of one scan
// are handed on after 100 ms without a new byte.
class SerialScannerPort : public ScannerPort {
  public:
    SerialScannerPort() {
        silence_.setSingleShot(true);
        silence_.setInterval(100);
        connect(&port_, &QSerialPort::readyRead, this, [this] {
            pending_ += port_.readAll();
            silence_.start();
        });
        connect(&silence_, &QTimer::timeout, this, [this] {
            const QByteArray chunk = pending_;
            pending_.clear();
            if (!chunk.isEmpty()) emit received(chunk);
        });
    }
    bool open(const QString& portName) override {
        if (portName.trimmed().isEmpty() || port_.isOpen()) return false;
        port_.setPortName(portName.trimmed());
        port_.setBaudRate(QSerialPort::Baud9600);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::SoftwareControl);
        if (!port_.open(QIODevice::ReadWrite)) return false;
        port_.setDataTerminalReady(true);
        port_.setRequestToSend(true);
        return true;
    }
    void close() override {
        silence_.stop();
        pending_.clear();
        if (port_.isOpen()) port_.close();
    }
    bool isOpen() const override { return port_.isOpen(); }

  private:
    QSerialPort port_;
    QTimer silence_;
    QByteArray pending_;
};

ScannerPortFactory& factory() {
    static ScannerPortFactory f;
    return f;
}

} // namespace

std::unique_ptr<ScannerPort> CreateScannerPort() {
    if (factory()) return factory()();
    return std::make_unique<SerialScannerPort>();
}

ScannerPortFactory SetScannerPortFactory(ScannerPortFactory f) {
    ScannerPortFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

QString ScannerPortName() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
        .ReadString(QStringLiteral("login"), QStringLiteral("comk"));
}

QString ScanChunkText(const QByteArray& data) {
    const int nul = data.indexOf('\0');
    const QByteArray bytes = nul >= 0 ? data.left(nul) : data;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return GbkToString(bytes);
}

} // namespace tarvik
