/*
 * Talks to a card through PC/SC by sending it APDUs. open_reader gets a context and the first
 * reader's name, find_card connects to the card there and reads its serial, and load_key_hex gives
 * the reader a key. A block read or write then authenticates that block before touching it. The
 * context, card handle and key flag kept in Impl carry this state from one call to the next, so
 * the calls depend on that order. open_reader answers 1 for success, while the card and block
 * calls answer 0.
 */
#include "platform/devices/pcscreader.h"

#include "platform/win/sharedlibrary.h"

#include <PCSC/winscard.h>
#include <QByteArray>
#include <QString>

namespace tarvik {

namespace {

// pcsclite, loaded when the reader is first opened (platform/win/sharedlibrary.h); a workstation
// without it has no reader.
const SharedLibrary& pcscLibrary() {
    static const SharedLibrary library({"libpcsclite.so.1", "libpcsclite.so"},
                                       {"SCardConnect", "SCardDisconnect", "SCardEstablishContext", "SCardListReaders", "SCardReleaseContext", "SCardTransmit", "g_rgSCardT0Pci", "g_rgSCardT1Pci"});
    return library;
}
#define PCSC(name) TARVIK_LIBRARY_FUNCTION(pcscLibrary, name)

} // namespace

struct PcscCardReader::Impl {
    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    QByteArray readerName;
    // Result of the last load_key_hex; blocks are neither read nor written while it is false.
    bool keyLoaded = false;

    // Sends an APDU; the answer without its status word, or empty with ok = false.
    QByteArray transmit(const QByteArray& apdu, bool* ok) {
        *ok = false;
        if (!card) return {};
        // The protocol header has to match the protocol that SCardConnect settled on.
        const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? PCSC(g_rgSCardT1Pci) : PCSC(g_rgSCardT0Pci);
        // Room for 256 data bytes and the two status bytes.
        unsigned char answer[258];
        DWORD length = sizeof answer;
        if (PCSC(SCardTransmit)(card, pci, reinterpret_cast<const unsigned char*>(apdu.constData()), DWORD(apdu.size()),
                          nullptr, answer, &length) != SCARD_S_SUCCESS ||
            length < 2)
            return {};
        *ok = answer[length - 2] == 0x90 && answer[length - 1] == 0x00;
        return QByteArray(reinterpret_cast<const char*>(answer), int(length) - 2);
    }
    bool authenticate(int block) {
        bool ok = false;
        // Key A (60) from key slot 0, where load_key_hex puts it. Block 4 gives FF 86 00 00 05 01
        // 00 04 60 00.
        transmit(QByteArray::fromHex("FF860000050100") + char(block) + QByteArray::fromHex("6000"), &ok);
        return ok;
    }
    void disconnect() {
        if (card) PCSC(SCardDisconnect)(card, SCARD_LEAVE_CARD);
        card = 0;
    }
};

PcscCardReader::PcscCardReader() : d_(std::make_unique<Impl>()) {}

PcscCardReader::~PcscCardReader() {
    close_reader(1);
}

int PcscCardReader::open_reader(int, int) {
    // Without the library the context stays 0, which keeps find_card, transmit and close_reader
    // from making any PC/SC call.
    if (!pcscLibrary().loaded()) return 0;
    if (PCSC(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &d_->context) != SCARD_S_SUCCESS) {
        d_->context = 0;
        return 0;
    }
    DWORD size = 0;
    // With no buffer given, this call only reports the length that the list needs.
    if (PCSC(SCardListReaders)(d_->context, nullptr, nullptr, &size) != SCARD_S_SUCCESS || size == 0) {
        close_reader(1);
        return 0;
    }
    QByteArray names(int(size), '\0');
    if (PCSC(SCardListReaders)(d_->context, nullptr, names.data(), &size) != SCARD_S_SUCCESS) {
        close_reader(1);
        return 0;
    }
    // The list holds names that each end in a null byte, and this constructor stops at the first
    // one.
    d_->readerName = QByteArray(names.constData()); // the first reader
    return d_->readerName.isEmpty() ? 0 : 1;
}

int PcscCardReader::close_reader(int) {
    d_->disconnect();
    if (d_->context) PCSC(SCardReleaseContext)(d_->context);
    d_->context = 0;
    return 0;
}

int PcscCardReader::load_key_hex(int, int, int, const QString& key) {
    bool ok = false;
    // The key travels over the card connection, so one is made first if there is none; the serial
    // is not needed here.
    if (!d_->card) {
        quint32 ignored = 0;
        if (find_card(1, 1, ignored) != 0) return 1;
    }
    // The final 06 announces six key bytes, so the key has to be twelve hexadecimal digits.
    d_->transmit(QByteArray::fromHex("FF82000006") + QByteArray::fromHex(key.toLatin1()), &ok);
    d_->keyLoaded = ok;
    return ok ? 0 : 1;
}

int PcscCardReader::find_card(int, int, quint32& serial) {
    if (!d_->context || d_->readerName.isEmpty()) return 1;
    // A connection already held is used again. Otherwise both protocols are offered and the chosen
    // one is stored for transmit.
    if (!d_->card &&
        PCSC(SCardConnect)(d_->context, d_->readerName.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                     &d_->card, &d_->protocol) != SCARD_S_SUCCESS) {
        d_->card = 0;
        return 1;
    }
    bool ok = false;
    // Asks for the card's UID. Bytes 04 A1 B2 C3 become serial 0xC3B2A104, and bytes after the
    // fourth are ignored.
    const QByteArray uid = d_->transmit(QByteArray::fromHex("FFCA000000"), &ok);
    if (!ok || uid.size() < 4) {
        // Dropping the handle makes the next find_card connect afresh, for instance after the card
        // was taken away.
        d_->disconnect();
        return 1;
    }
    // The serial as the card sends it, least significant byte first.
    serial = quint32(uchar(uid[0])) | quint32(uchar(uid[1])) << 8 | quint32(uchar(uid[2])) << 16 |
             quint32(uchar(uid[3])) << 24;
    return 0;
}

int PcscCardReader::read_block_hex(int, int, int block, QString& hex) {
    if (!d_->keyLoaded || !d_->authenticate(block)) return 1;
    bool ok = false;
    const QByteArray data = d_->transmit(QByteArray::fromHex("FFB000") + char(block) + char(16), &ok);
    if (!ok || data.size() != 16) return 1;
    hex = QString::fromLatin1(data.toHex().toUpper());
    return 0;
}

int PcscCardReader::write_block_hex(int, int, int block, const QString& hex) {
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    // The length is checked before anything is sent, because the command below announces exactly
    // 16 bytes.
    if (data.size() != 16 || !d_->keyLoaded || !d_->authenticate(block)) return 1;
    bool ok = false;
    d_->transmit(QByteArray::fromHex("FFD600") + char(block) + char(16) + data, &ok);
    return ok ? 0 : 1;
}

int PcscCardReader::cmd_beep(int, int, int) {
    return 0; // PC/SC readers beep by themselves when a card is seen
}

int PcscCardReader::sleep_card(int) {
    d_->disconnect();
    return 0;
}

} // namespace tarvik
