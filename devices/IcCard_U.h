#pragma once

// The service cards' contactless card routines: the card layout (which sector and block holds which
// field of T_ICXX), each field scrambled with the card's own serial and written as hexadecimal
// digits, and the three card operations: read the serial, read every field, write every field. The
// reader is the card reader library in force (platform/devices). Failures are answered as result
// texts; nothing here shows a message.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tarvik {

// The fields a write takes, in their order: DPH, the sector-8 text, CPH, LJJF, KYJF, JFRQ, ICLB, KHH,
// CL_DM, KHMC, KHJB, GFYH, CLYH, LJCZYE, KYYE, ZJCZRQ, ZJCZSJ, ZJKKRQ, ZJKKSJ, the discount card's
// password, FKRQ, FKR.
struct CardFields {
    QString DPH, Sector8, CPH, LJJF, KYJF, JFRQ, ICLB, KHH, CL_DM, KHMC, KHJB, GFYH, CLYH, LJCZYE, KYYE, ZJCZRQ,
        ZJCZSJ, ZJKKRQ, ZJKKSJ, Password, FKRQ, FKR;
    QString CardSerial; // filled by a read
};

// The scrambler's constants: settings of the installation (configure.ini, section "iccard", keys
// "alphabet" (thirteen characters), "modulus" and "keynumber"), the built-in values otherwise.
struct ScramblerSettings {
    QByteArray alphabet;
    int modulus = 0;
    QString keyNumber;
};
ScramblerSettings CardScrambler();

// The scrambler (its own inverse) over GBK bytes, with a number text (a card serial).
QByteArray ScrambleBytes(const QByteArray& text, const QString& number);
QString ScrambleText(const QString& text, const QString& number);
QString TextToHex(const QByteArray& bytes);
QByteArray HexToText(const QString& hex);

// One field as the blocks hold it (32 digits a block), and back.
QStringList EncodeCardField(const QString& text, const QString& serial, int blocks);
QString DecodeCardField(const QStringList& blocks, const QString& serial);

// The card operations; the first argument is the scrambled sector key (system parameter "IC").
QString ReadCardSerial(const QString& scrambledKey);
QString ReadCard(const QString& scrambledKey); // "读卡成功！" fills LastCard()
QString WriteCard(const QString& scrambledKey, const CardFields& fields);
const CardFields& LastCard();

inline const QString kCardRead = QStringLiteral("读卡成功！");
inline const QString kCardWritten = QStringLiteral("写卡成功！");

} // namespace tarvik
