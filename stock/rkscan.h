#pragma once

// The barcode scanner of the receiving note: a serial port that delivers each scan as one chunk of
// bytes (a chunk ends after 100 ms of silence), behind an interface so that tests feed scans through
// a fake port. The port belongs to the window that opened it; its data arrives on the GUI thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tarvik {

class ScannerPort : public QObject {
    Q_OBJECT
  public:
    ~ScannerPort() override = default;
    // Opens the named port with the scanner's settings; false when there is no such port, it is
    // already open or the name is empty.
    virtual bool open(const QString& portName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

  signals:
    // One received chunk (never empty).
    void received(const QByteArray& data);
};

// The port a form gets: the serial port, or what a test installed.
using ScannerPortFactory = std::function<std::unique_ptr<ScannerPort>()>;
std::unique_ptr<ScannerPort> CreateScannerPort();
// Installs a factory; an empty one puts the serial port back. Answers the previous one.
ScannerPortFactory SetScannerPortFactory(ScannerPortFactory factory);

// The scanner's port name: configure.ini beside the program, [login] comk ("" when missing).
QString ScannerPortName();

// The text of a received chunk: the bytes up to the first NUL, read as UTF-8 when they are valid
// UTF-8, else as GBK.
QString ScanChunkText(const QByteArray& data);

} // namespace tarvik
