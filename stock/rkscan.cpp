#include "stock/rkscan.h"

#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tarvik {

namespace {

// 9600 baud, 8 data bits, no parity, one stop bit, XON/XOFF, DTR and RTS on; the bytes of one scan
// are handed on after 100 ms without a new byte. The port is the terminal device itself (a bare
// name such as "ttyS0" is one of /dev), read as the bytes arrive on the GUI thread.
class SerialScannerPort : public ScannerPort {
  public:
    SerialScannerPort() {
        silence_.setSingleShot(true);
        silence_.setInterval(100);
        connect(&silence_, &QTimer::timeout, this, [this] {
            const QByteArray chunk = pending_;
            pending_.clear();
            if (!chunk.isEmpty()) emit received(chunk);
        });
    }
    ~SerialScannerPort() override { close(); }
    bool open(const QString& portName) override {
        const QString name = portName.trimmed();
        if (name.isEmpty() || fd_ >= 0) return false;
        const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        termios t{};
        if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
            ::close(fd);
            return false;
        }
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag |= IXON | IXOFF;
        // Reads never wait (the port is non-blocking); one byte at least, so that a read of nothing
        // says the device went away rather than that no byte is there yet.
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &t) != 0) {
            ::close(fd);
            return false;
        }
        ioctl(fd, TIOCEXCL); // no second program reads the scans
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &lines); // a device without modem lines (a pseudo-terminal) has none to set
        fd_ = fd;
        reader_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(reader_.get(), &QSocketNotifier::activated, this, [this] { readAvailable(); });
        return true;
    }
    void close() override {
        silence_.stop();
        pending_.clear();
        reader_.reset();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const override { return fd_ >= 0; }

  private:
    void readAvailable() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, int(n));
                silence_.start();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A device that went away (unplugged, hung up) reads nothing more: it stays quiet until
            // the window closes the port, rather than waking the GUI thread for ever.
            if (n == 0 || errno != EAGAIN) reader_->setEnabled(false);
            return;
        }
    }

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> reader_;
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
