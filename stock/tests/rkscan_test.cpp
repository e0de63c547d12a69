// The barcode scanner of the receiving note: a scan split into its fields, the port's chunks in
// the scan edit, a scan filling (or refilling) a vehicle line, and scans that are refused; the
// serial port itself on a pseudo-terminal.
#include "platform/data/clientdataset.h"
#include "stock/clrk.h"
#include "stock/rkdxj.h"
#include "stock/rkrules.h"
#include "stock/rkscan.h"
#include "stock/tests/receivingfixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// A scan of 18 fields with the used ones filled.
QString scanOf(const QString& vin, const QString& model = S("S5HHX"), const QString& colour = S("珍珠白")) {
    QStringList f(18);
    f[0] = S("QX");
    f[2] = S("WCH") + vin.right(6);
    f[4] = S("豪华型");
    f[6] = model;
    f[7] = vin;
    f[9] = S("EN") + vin.right(6);
    f[16] = S("2026年11月20日");
    f[17] = colour;
    return f.join(QLatin1Char('|'));
}

TEST(ScanRecord, FieldsOfAScan) {
    const std::optional<ScanRecord> full = ParseScan(S("  ") + scanOf(S("LSCAN000000000001")) + S(" "));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->vin, S("LSCAN000000000001"));
    EXPECT_EQ(full->certificate, S("WCH000001"));
    EXPECT_EQ(full->configuration, S("豪华型"));
    EXPECT_EQ(full->modelCode, S("S5HHX"));
    EXPECT_EQ(full->engine, S("EN000001"));
    EXPECT_EQ(full->productionDate, S("20261120"));
    EXPECT_EQ(full->colour, S("珍珠白"));

    // Seventeen fields are too few; embedded blanks are dropped.
    QStringList seventeen = scanOf(S("LSCAN000000000001")).split(QLatin1Char('|'));
    seventeen.removeLast();
    EXPECT_FALSE(ParseScan(seventeen.join(QLatin1Char('|'))).has_value());
    EXPECT_FALSE(ParseScan(QString()).has_value());
    EXPECT_EQ(ParseScan(scanOf(S("LSCAN 0000000 00001")))->vin, S("LSCAN000000000001"));

    const std::pair<const char*, const char*> dates[] = {
        {"2026年11月20日", "20261120"}, {"2026年1月5日", "20260105"}, {"20261120", "20261120"}, {"", ""}};
    for (const auto& [field, day] : dates)
        EXPECT_EQ(ScanDate(S(field)), S(day)) << field;
}

class FakeScannerPort : public ScannerPort {
  public:
    static inline FakeScannerPort* last = nullptr;
    static inline bool opens = true;
    FakeScannerPort() { last = this; }
    ~FakeScannerPort() override {
        if (last == this) last = nullptr;
    }
    bool open(const QString&) override { return open_ = opens; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void feed(const QString& text) { emit received(text.toUtf8()); }

  private:
    bool open_ = false;
};

class Scanner : public ReceivingTest {
  protected:
    void SetUp() override {
        ReceivingTest::SetUp();
        previous_ = SetScannerPortFactory([] { return std::make_unique<FakeScannerPort>(); });
        FakeScannerPort::opens = true;
        exec(S("update pzjg set xhsh = 'S5HHX' where wlh = 'YLS5015TAT26HHXWHT'"));
    }
    void TearDown() override {
        SetScannerPortFactory(previous_);
        ReceivingTest::TearDown();
    }
    // Runs the script in the editor of a new note.
    void inNewNote(const std::function<void(Trkdxjf&)>& script) {
        Tclrkf form;
        dialogs().expectModal(QStringLiteral("rkdxjf"), [&script, this](QDialog& d) {
            script(static_cast<Trkdxjf&>(d));
            dialogs().expectAnswer(S("警告"), S("您确定要放弃保存吗？"), true);
            d.reject();
        });
        form.NewAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    }
    static void enter(Trkdxjf& e) { QTest::keyClick(e.sm_edt, Qt::Key_Return); }
    static QString field(Trkdxjf& e, const char* f) {
        return e.cds_rknr->FieldByName(QLatin1String(f)).AsString().trimmed();
    }
    ScannerPortFactory previous_;
};

TEST_F(Scanner, AFullScanFillsALineAndARepeatedVinRefillsIt) {
    inNewNote([](Trkdxjf& e) {
        e.scan_chk->setChecked(true);
        ASSERT_NE(FakeScannerPort::last, nullptr);
        EXPECT_TRUE(FakeScannerPort::last->isOpen());
        EXPECT_FALSE(e.sm_edt->isHidden());
        // Two chunks before Enter: only the last one counts.
        FakeScannerPort::last->feed(scanOf(S("LSCAN000000000009")));
        FakeScannerPort::last->feed(scanOf(S("LSCAN000000000001")));
        EXPECT_EQ(e.sm_edt->text(), scanOf(S("LSCAN000000000001")));
        enter(e);
        EXPECT_TRUE(e.sm_edt->text().isEmpty());
        ASSERT_EQ(e.cds_rknr->RecordCount(), 1);
        EXPECT_EQ(field(e, "dph"), S("LSCAN000000000001"));
        EXPECT_EQ(field(e, "wlh"), S("YLS5015TAT26HHXWHT"));
        EXPECT_EQ(field(e, "zt"), S("0")) << "a scan with a price-list row is accepted";
        EXPECT_EQ(field(e, "scrq"), S("20261120"));
        EXPECT_EQ(field(e, "hgzh"), S("WCH000001"));
        EXPECT_EQ(field(e, "pzlx"), S("豪华型"));
        EXPECT_EQ(field(e, "kdrq"), S("20261217"));

        // The same vehicle again updates its line; another one adds a line.
        e.cds_rknr->Edit();
        e.cds_rknr->FieldByName(QStringLiteral("fdjh")).SetAsString(S("typed"));
        e.cds_rknr->Post();
        e.sm_edt->setText(scanOf(S("LSCAN000000000001")));
        enter(e);
        EXPECT_EQ(e.cds_rknr->RecordCount(), 1);
        EXPECT_EQ(field(e, "fdjh"), S("EN000001"));
        e.sm_edt->setText(scanOf(S("LSCAN000000000002")));
        enter(e);
        EXPECT_EQ(e.cds_rknr->RecordCount(), 2);

        e.scan_chk->setChecked(false);
        EXPECT_FALSE(FakeScannerPort::last->isOpen());
        EXPECT_TRUE(e.sm_edt->isHidden());
    });
}

TEST_F(Scanner, ShortUnknownAndVinlessScansChangeNoLine) {
    inNewNote([this](Trkdxjf& e) {
        e.scan_chk->setChecked(true);
        QStringList shortScan = scanOf(S("LSCAN000000000001")).split(QLatin1Char('|')).mid(0, 10);
        e.sm_edt->setText(shortScan.join(QLatin1Char('|')));
        dialogs().expectInfo(S("扫描内容不完整，请重新扫描。"));
        enter(e);
        // A model code without a price-list row needs the material number typed first.
        e.sm_edt->setText(scanOf(S("LSCAN000000000001"), S("NOSUCH")));
        dialogs().expectInfo(S("请先填写物料号"));
        enter(e);
        e.sm_edt->setText(scanOf(QString()));
        dialogs().expectInfo(S("核实扫描内容的底盘号/车架号"));
        enter(e);
        EXPECT_TRUE(e.sm_edt->text().isEmpty());
        EXPECT_EQ(e.cds_rknr->RecordCount(), 0);
        e.sm_edt->clear();
        enter(e); // an empty scan does nothing
    });
}

TEST_F(Scanner, APortThatDoesNotOpenLeavesScanningOnForAKeyboardScanner) {
    FakeScannerPort::opens = false;
    inNewNote([this](Trkdxjf& e) {
        dialogs().expect(S("温馨提示"), S("找不到COM口，请检查。"));
        e.scan_chk->setChecked(true);
        EXPECT_TRUE(e.scan_chk->isChecked());
        EXPECT_FALSE(e.sm_edt->isHidden());
        // A scanner attached as a keyboard types the scan into the edit.
        e.sm_edt->insert(scanOf(S("LSCAN000000000003")));
        enter(e);
        EXPECT_EQ(e.cds_rknr->RecordCount(), 1);
    });
}

// The scanner's own port on a pseudo-terminal standing in for the serial device: the scanner's
// settings, the bytes of one scan handed on as one chunk once the line is quiet, a bare name read as
// a device of /dev, and a device that goes away leaving the port quiet rather than spinning.
TEST(SerialScannerPort, ReadsAScanAsOneChunkWithTheScannersSettings) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString device = QString::fromLocal8Bit(name);
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/")));
    std::unique_ptr<ScannerPort> port = CreateScannerPort();
    QList<QByteArray> chunks;
    QObject::connect(port.get(), &ScannerPort::received, [&](const QByteArray& d) { chunks << d; });
    ASSERT_TRUE(port->open(QStringLiteral(" ") + device.mid(5))) << "a bare name is a device of /dev";
    EXPECT_TRUE(port->isOpen());
    EXPECT_FALSE(port->open(device)) << "already open";
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO)) << "raw bytes, no line editing";
    ::close(slave);

    const QByteArray first = "QX||WCH000001|", second = "|豪华型|LSCAN000000000001\r";
    ASSERT_EQ(::write(master, first.constData(), size_t(first.size())), first.size());
    QCoreApplication::processEvents(); // the first bytes read on their own
    ASSERT_EQ(::write(master, second.constData(), size_t(second.size())), second.size());
    QElapsedTimer waited;
    waited.start();
    while (chunks.isEmpty() && waited.elapsed() < 5000)
        QTest::qWait(10);
    QTest::qWait(150);
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks[0], first + second);

    ::close(master); // the device goes away
    QTest::qWait(50);
    EXPECT_EQ(chunks.size(), 1);
    port->close();
    EXPECT_FALSE(port->isOpen());
}

TEST(SerialScannerPort, NoPortOpensWithoutATerminalDevice) {
    std::unique_ptr<ScannerPort> port = CreateScannerPort();
    for (const char* name : {"", "  ", "/nonexistent/ttyS9", "ttyNoSuchPort", "/dev/null"})
        EXPECT_FALSE(port->open(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(port->isOpen());
}

} // namespace
