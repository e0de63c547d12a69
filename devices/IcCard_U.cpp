/*
 * Reads and writes a service card's fields through the card reader library, keeping each field as
 * scrambled hexadecimal digits at a fixed place on the card. ReadCard and WriteCard recover the
 * sector key, reopen the reader and go sector by sector, loading the key and finding the card
 * before they touch its blocks. One layout table drives both directions, so a field is read from
 * where it was written. The card's serial feeds the scrambling and must be known before a field is
 * coded. The reader handle and the last card read are shared by the whole process.
 */
#include "devices/IcCard_U.h"

#include "platform/data/logcategories.h"
#include "platform/devices/devices.h"
#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <array>

namespace tarvik {

namespace {

struct CardState {
    int readerHandle = 0;
    CardFields lastCard;
};

CardState& state() {
    static CardState s;
    return s;
}

// The layout: sector, first block, number of blocks, the field.
struct Slot {
    int sector, block, blocks;
    // Null marks a block that belongs to no field: a read skips it and a write stores an encoded
    // "1" there.
    QString CardFields::*field;
};

// Reading and writing both walk this table, so moving a slot changes where fields of already
// written cards are looked for. Slots of one sector must not overlap, and together they cover each
// block that blocksOf counts.
const std::array<Slot, 23>& layout() {
    static const std::array<Slot, 23> table{{
        {6, 0, 2, &CardFields::DPH},     {6, 2, 1, &CardFields::CPH},       {8, 0, 2, &CardFields::Sector8},
        {9, 0, 1, &CardFields::FKRQ},    {9, 1, 1, &CardFields::FKR},       {9, 2, 1, nullptr},
        {10, 0, 1, &CardFields::LJJF},   {10, 1, 1, &CardFields::KYJF},     {10, 2, 1, &CardFields::JFRQ},
        {11, 0, 1, &CardFields::ICLB},   {11, 1, 1, &CardFields::KHH},      {11, 2, 1, &CardFields::CL_DM},
        {12, 0, 2, &CardFields::KHMC},   {12, 2, 1, &CardFields::KHJB},     {13, 0, 1, &CardFields::GFYH},
        {13, 1, 1, &CardFields::CLYH},   {13, 2, 1, &CardFields::LJCZYE},   {14, 0, 1, &CardFields::KYYE},
        {14, 1, 1, &CardFields::ZJCZRQ}, {14, 2, 1, &CardFields::ZJCZSJ},   {15, 0, 1, &CardFields::ZJKKRQ},
        {15, 1, 1, &CardFields::ZJKKSJ}, {15, 2, 1, &CardFields::Password},
    }};
    return table;
}

constexpr std::array<int, 9> kSectors{6, 8, 9, 10, 11, 12, 13, 14, 15};

// Sector 8 uses blocks 0 and 1, the other sectors in kSectors blocks 0 to 2; the fourth block of a
// sector is never read or written here.
int blocksOf(int sector) {
    return sector == 8 ? 2 : 3;
}

QString zeros() {
    return QString(32, QLatin1Char('0'));
}

// The sector key, unscrambled from the system parameter; empty unless it is twelve characters.
QString sectorKey(const QString& scrambled) {
    // Scrambling is its own inverse, so the same call that scrambled the key also recovers it.
    // Twelve hexadecimal digits make a six-byte key.
    const QString key = ScrambleText(scrambled, CardScrambler().keyNumber);
    return key.size() == 12 ? key : QString();
}

// Each operation starts with a fresh handle: the one left open by the previous operation is closed
// first. A failed open leaves a handle that is not positive, so the next call does not try to
// close it.
bool reopen() {
    CardReaderLibrary& reader = CardReader();
    if (state().readerHandle > 0) reader.close_reader(state().readerHandle);
    state().readerHandle = reader.open_reader(0, 57600);
    return state().readerHandle > 0;
}

} // namespace

// The file is read again on each call. The alphabet and modulus shape every field's key, so cards
// written under other values no longer decode to their text.
ScramblerSettings CardScrambler() {
    IniFile ini(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
    const QString section = QStringLiteral("iccard");
    ScramblerSettings s;
    s.alphabet = ini.ReadString(section, QStringLiteral("alphabet"), QStringLiteral("!#$%&()*+,-./")).toLatin1();
    s.modulus = ini.ReadInteger(section, QStringLiteral("modulus"), 16);
    s.keyNumber = ini.ReadString(section, QStringLiteral("keynumber"), QStringLiteral("19750623"));
    // The rotation in ScrambleBytes works modulo 13, so an alphabet of another length is replaced
    // as a whole; a modulus of zero would divide by zero there.
    if (s.alphabet.size() != 13) s.alphabet = QByteArrayLiteral("!#$%&()*+,-./");
    if (s.modulus <= 0) s.modulus = 16;
    return s;
}

QByteArray ScrambleBytes(const QByteArray& text, const QString& number) {
    if (text.isEmpty()) return QByteArray();
    const ScramblerSettings s = CardScrambler();
    bool ok = false;
    qint32 n = number.trimmed().toInt(&ok); // a serial above 2147483647 does not convert: 0
    if (!ok) n = 0;
    // The serial picks where the alphabet starts: 123 % 13 = 6, so the rotated text begins with
    // its seventh character. The extra + 13 keeps the shift positive for a negative number.
    const int shift = int(((n % 13) + 13) % 13);
    const QByteArray rotated = s.alphabet.mid(shift) + s.alphabet.left(shift);
    const QByteArray digits = QByteArray::number(n);
    const int m = s.modulus;
    // A text no longer than the serial's digits gets one more key byte in front. The choice
    // depends on the text's length, so decoding must pass the same number of bytes as encoding
    // did.
    const QByteArray key = digits.size() < text.size()
                               ? digits + rotated
                               : QByteArray(1, char(((n % m) + m) % m)) + digits + rotated;
    QByteArray out(text.size(), '\0');
    // Each key byte is reduced by the modulus before the XOR. With modulus 16 only the low four
    // bits change, so a printable byte never turns into the zero byte used as padding.
    for (int j = 0; j < text.size(); ++j)
        out[j] = char((uchar(key[j % key.size()]) % m) ^ uchar(text[j]));
    return out;
}

QString ScrambleText(const QString& text, const QString& number) {
    return GbkToString(ScrambleBytes(GbkBytes(text), number));
}

QString TextToHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A pair that is not hexadecimal becomes a zero byte, and an odd last digit is dropped.
QByteArray HexToText(const QString& hex) {
    QByteArray out;
    for (int i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int b = hex.mid(i, 2).toInt(&ok, 16);
        out.append(char(ok ? b : 0));
    }
    return out;
}

// A block holds 16 bytes as 32 digits; longer text is cut and shorter text padded with zeros. For
// "A" with serial "123" the first key byte is 123 % 16 = 11, and 0x41 XOR 0x0B gives "4A" followed
// by 30 zeros. Empty text gives only zeros, which DecodeCardField answers as empty.
QStringList EncodeCardField(const QString& text, const QString& serial, int blocks) {
    const QString digits = TextToHex(ScrambleBytes(GbkBytes(text.trimmed()), serial)).left(32 * blocks);
    QStringList out;
    for (int b = 0; b < blocks; ++b)
        out << digits.mid(32 * b, 32).leftJustified(32, QLatin1Char('0'));
    return out;
}

QString DecodeCardField(const QStringList& blocks, const QString& serial) {
    const QString digits = blocks.join(QString());
    if (digits.count(QLatin1Char('0')) == digits.size()) return QString(); // an empty field
    QByteArray bytes = HexToText(digits);
    // Only the zero padding goes; a blank the scrambler made at either end is part of the field.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return GbkToString(ScrambleBytes(bytes, serial)).trimmed();
}

// The reference points at shared state that the next ReadCard clears, so a caller that needs the
// values longer must copy them.
const CardFields& LastCard() {
    return state().lastCard;
}

// Any failure, including an exception, is answered with an empty text, so callers test for that
// instead of a message.
QString ReadCardSerial(const QString& scrambledKey) {
    try {
        const QString key = sectorKey(scrambledKey);
        if (key.isEmpty() || !reopen()) return QString();
        CardReaderLibrary& reader = CardReader();
        quint32 serial = 0;
        if (reader.load_key_hex(state().readerHandle, 0, 0, key) != 0) return QString();
        if (reader.find_card(state().readerHandle, 1, serial) != 0) return QString();
        return QString::number(serial);
    } catch (...) {
        LogCaught();
        return QString();
    }
}

QString ReadCard(const QString& scrambledKey) {
    // A failed read leaves no card behind, whichever way it fails.
    state().lastCard = CardFields();
    try {
        const QString key = sectorKey(scrambledKey);
        if (key.isEmpty()) return QStringLiteral("密码验证失败！");
        if (!reopen()) return QStringLiteral("串口初始化失败！");
        CardReaderLibrary& reader = CardReader();
        const int h = state().readerHandle;
        quint32 serial = 0;
        if (reader.load_key_hex(h, 0, 0, key) != 0) return QStringLiteral("下载密码失败！");
        if (reader.find_card(h, 1, serial) != 0) return QStringLiteral("读写器寻卡失败！");
        const QString cardSerial = QString::number(serial);
        QMap<int, QString> blocks; // by block number
        for (int sector : kSectors) {
            if (reader.load_key_hex(h, 0, sector, key) != 0) return QStringLiteral("下载密码失败！");
            if (reader.find_card(h, 1, serial) != 0) return QStringLiteral("读写器寻卡失败！");
            for (int b = 0; b < blocksOf(sector); ++b) {
                QString hex;
                // Blocks are numbered through the whole card, four to a sector: sector 13, block 2
                // is 13 * 4 + 2 = 54.
                if (reader.read_block_hex(h, 0, sector * 4 + b, hex) != 0) return QStringLiteral("读数据失败！");
                blocks.insert(sector * 4 + b, hex);
            }
        }
        reader.sleep_card(h);
        CardFields card;
        card.CardSerial = cardSerial;
        for (const Slot& slot : layout()) {
            if (!slot.field) continue;
            QStringList hex;
            for (int b = 0; b < slot.blocks; ++b)
                hex << blocks.value(slot.sector * 4 + slot.block + b);
            card.*slot.field = DecodeCardField(hex, cardSerial);
        }
        // Stored only after every sector was read and decoded, so LastCard never shows a partly
        // read card.
        state().lastCard = card;
        reader.cmd_beep(h, 20, 2);
        return kCardRead;
    } catch (...) {
        LogCaught();
        return QStringLiteral("异常出错！");
    }
}

QString WriteCard(const QString& scrambledKey, const CardFields& fields) {
    try {
        const QString key = sectorKey(scrambledKey);
        if (key.isEmpty()) return QStringLiteral("密码验证失败！");
        if (!reopen()) return QStringLiteral("串口初始化失败！");
        CardReaderLibrary& reader = CardReader();
        const int h = state().readerHandle;
        for (int sector : kSectors) {
            quint32 serial = 0;
            if (reader.find_card(h, 1, serial) != 0) return QStringLiteral("读写器寻卡失败！");
            // The fields are coded with the serial of the card on the reader, not with
            // fields.CardSerial, so data taken from another card's row can be written as it is.
            const QString cardSerial = QString::number(serial);
            QMap<int, QString> blocks;
            for (const Slot& slot : layout()) {
                if (slot.sector != sector) continue;
                const QStringList hex = slot.field ? EncodeCardField(fields.*slot.field, cardSerial, slot.blocks)
                                                   : EncodeCardField(QStringLiteral("1"), cardSerial, 1);
                for (int b = 0; b < slot.blocks; ++b)
                    blocks.insert(slot.block + b, hex[b]);
            }
            if (reader.load_key_hex(h, 0, sector, key) != 0) return QStringLiteral("下载密码失败！");
            // The card is found again before each block write. The first failure ends the
            // operation, and blocks written before it keep their new content.
            for (int b = 0; b < blocksOf(sector); ++b) {
                if (reader.find_card(h, 1, serial) != 0 ||
                    reader.write_block_hex(h, 0, sector * 4 + b, blocks.value(b, zeros())) != 0)
                    return QStringLiteral("写数据失败！");
            }
        }
        reader.sleep_card(h);
        reader.cmd_beep(h, 20, 2);
        return kCardWritten;
    } catch (...) {
        LogCaught();
        return QStringLiteral("异常出错！");
    }
}

} // namespace tarvik
