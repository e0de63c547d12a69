// The card layout and the card operations on a simulated reader: fields round-trip through the
// scrambler and the blocks, empty fields stay empty, the key is checked before the reader opens, and
// a card that leaves the field part-way is reported.

#include "devices/IcCard_U.h"
#include "platform/devices/fakedevices.h"
#include "testing/loggedinclient.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The system parameter that unscrambles to the simulated card's key.
QString scrambledKey(const QString& key = QStringLiteral("FFFFFFFFFFFF")) {
    // Scrambling twice with the same number gives the text back, so this one call makes the
    // parameter that the card functions turn back into the plain key. The length is kept as well:
    // twelve characters in, twelve out, which lets the failure test shorten the result to eleven
    // and be refused for its length.
    return ScrambleText(key, CardScrambler().keyNumber);
}

// The Password field is left unset on purpose to go round the card as an empty field, and KHMC is
// longer than its two blocks hold, so a card read back matches this sample except for that name,
// cut to sixteen characters.
CardFields sampleCard() {
    CardFields f;
    f.DPH = QStringLiteral("LYLE3CA26TK000199");
    f.CPH = QStringLiteral("浙A12345");
    f.LJJF = QStringLiteral("120");
    f.KYJF = QStringLiteral("80");
    f.JFRQ = QStringLiteral("20261201");
    f.ICLB = QStringLiteral("1");
    f.KHH = QStringLiteral("100001000001");
    f.CL_DM = QStringLiteral("C0001");
    f.KHMC = QString(20, QChar(0x4F55)); // twenty Chinese characters: 40 bytes
    f.KHJB = QStringLiteral("VIP");
    f.GFYH = QStringLiteral("90");
    f.CLYH = QStringLiteral("95.5");
    f.LJCZYE = QStringLiteral("2000");
    f.KYYE = QStringLiteral("1500.25");
    f.ZJCZRQ = QStringLiteral("20261210");
    f.ZJCZSJ = QStringLiteral("10:30:00");
    f.FKRQ = QStringLiteral("20261201");
    f.FKR = QStringLiteral("管理员");
    return f;
}

class CardTest : public LoggedInTest {};

} // namespace

TEST(CardLayout, TheScramblerIsItsOwnInverseAndSerialsBeyondIntCountAsZero) {
    // Besides ordinary texts the table holds the edges of the serial: 4294967295 lies above the
    // signed 32-bit range, "0" is the plain zero and "-7" is negative. Blanks inside and at the
    // end of a text must survive, as the scrambler itself trims nothing.
    const struct {
        const char* text;
        const char* serial;
    } cases[] = {{"LYLE3CA26TK000199", "305419896"}, {"浙A 12345 ", "1"}, {"x", "4294967295"}, {"0000", "0"},
                 {"Aa", "-7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text), serial = QString::fromLatin1(c.serial);
        EXPECT_EQ(ScrambleText(ScrambleText(text, serial), serial), text);
        EXPECT_EQ(ScrambleText(text, serial).size(), text.size());
    }
    // The round trip above would hold for any number used twice. Only comparing the scrambled
    // forms shows that the oversized serial really works as 0.
    EXPECT_EQ(ScrambleText(QStringLiteral("LYLE3CA26TK000199"), QStringLiteral("4294967295")),
              ScrambleText(QStringLiteral("LYLE3CA26TK000199"), QStringLiteral("0")));
    EXPECT_EQ(ScrambleText(QString(), QStringLiteral("5")), QString());
    EXPECT_EQ(TextToHex("Az"), QStringLiteral("417A"));
    // The pairs are 41, 7G and 7A, and the odd 4 at the end is dropped: "A", a zero byte, "z". The
    // expected array needs its explicit length 3, or it would end at the zero byte.
    EXPECT_EQ(HexToText(QStringLiteral("417G7A4")), QByteArray("A\0z", 3)) << "a pair that is no number gives 0";
}

TEST(CardLayout, FieldsFillTheirBlocksAndEmptyStaysEmpty) {
    const QString serial = QStringLiteral("305419896");
    const QStringList empty = EncodeCardField(QString(), serial, 2);
    // A block is 16 bytes written as 32 hex digits. An empty field becomes zeros without being
    // scrambled, and that is how decoding tells it from a filled one.
    EXPECT_EQ(empty, QStringList({QString(32, QLatin1Char('0')), QString(32, QLatin1Char('0'))}));
    EXPECT_EQ(DecodeCardField(empty, serial), QString());
    // The blanks around the text are cut before scrambling. The 17 characters left fill the first
    // block with 16 bytes and put one byte, two hex digits, into the second, so 30 zeros follow.
    const QStringList vin = EncodeCardField(QStringLiteral(" LYLE3CA26TK000199 "), serial, 2);
    EXPECT_EQ(vin[0].size(), 32);
    EXPECT_TRUE(vin[1].endsWith(QString(30, QLatin1Char('0'))));
    EXPECT_EQ(DecodeCardField(vin, serial), QStringLiteral("LYLE3CA26TK000199"));
    // Twenty Chinese characters are forty bytes: the first thirty-two stay.
    const QString name = QString(10, QChar(0x4F55)) + QString(10, QChar(0x674E));
    // Two blocks hold 32 bytes and each of these characters takes two, so 16 remain: all ten of
    // the first kind and six of the second.
    EXPECT_EQ(DecodeCardField(EncodeCardField(name, serial, 2), serial), name.left(16));
    EXPECT_EQ(DecodeCardField(EncodeCardField(QStringLiteral("12345678901234567"), serial, 1), serial),
              QStringLiteral("1234567890123456"));
    // A field whose scrambled form ends in a blank keeps it.
    for (int n = 0; n < 64; ++n) {
        const QString text = QStringLiteral("0") + QString::number(n);
        EXPECT_EQ(DecodeCardField(EncodeCardField(text, QString::number(n), 1), QString::number(n)), text);
    }
}

TEST_F(CardTest, ACardWrittenReadsBackWhole) {
    FakeCardReader reader;
    // The second serial is above 2147483647. It must still be reported as the unsigned number,
    // though the scrambler counts such a serial as zero.
    for (quint32 serial : {305419896u, 3000000000u}) {
        SCOPED_TRACE(serial);
        reader.serial = serial;
        // Without this the second round could read back blocks that the first one wrote.
        reader.blocks.clear();
        ASSERT_EQ(WriteCard(scrambledKey(), sampleCard()), QStringLiteral("写卡成功！"));
        EXPECT_FALSE(reader.calls.contains(QStringLiteral("write_block_hex(35)"))) << "sector 8 block 2 is never written";
        EXPECT_FALSE(reader.calls.contains(QStringLiteral("write_block_hex(27)"))) << "no key block is written";
        ASSERT_EQ(ReadCard(scrambledKey()), QStringLiteral("读卡成功！"));
        const CardFields& card = LastCard();
        const CardFields want = sampleCard();
        EXPECT_EQ(card.CardSerial, QString::number(serial));
        EXPECT_EQ(card.DPH, want.DPH);
        EXPECT_EQ(card.CPH, want.CPH);
        EXPECT_EQ(card.KHMC, want.KHMC.left(16));
        EXPECT_EQ(card.KYYE, want.KYYE);
        EXPECT_EQ(card.ZJCZSJ, want.ZJCZSJ);
        EXPECT_EQ(card.FKR, want.FKR);
        EXPECT_EQ(card.Password, QString());
        EXPECT_EQ(ReadCardSerial(scrambledKey()), QString::number(serial));
    }
}

TEST_F(CardTest, FailuresAreAnsweredInWords) {
    FakeCardReader reader;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* read;
        const char* write;
    };
    // The expected answers differ between reading and writing only in the last two rows, where the
    // failure comes after the reader has opened and found a card.
    const Case cases[] = {
        {"a key of eleven characters", [] {}, "密码验证失败！", "密码验证失败！"},
        {"no reader", [&] { reader.readerPresent = false; }, "串口初始化失败！", "串口初始化失败！"},
        {"no card", [&] { reader.cardPresent = false; }, "读写器寻卡失败！", "读写器寻卡失败！"},
        {"another key", [&] { reader.cardKey = QStringLiteral("A0A1A2A3A4A5"); }, "读数据失败！", "写数据失败！"},
        {"the card leaves part-way", [&] { reader.searchesBeforeGone = 7; }, "读写器寻卡失败！", "写数据失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a working reader with the right key and an empty call list. The
        // arrange step has to come after these resets, because it breaks one of them.
        reader.readerPresent = reader.cardPresent = true;
        reader.cardKey = QStringLiteral("FFFFFFFFFFFF");
        reader.searchesBeforeGone = -1;
        reader.calls.clear();
        c.arrange();
        // The first case is the only one that differs by its argument and not by the reader's
        // state, so it is picked out by its name.
        const QString key = QString::fromUtf8(c.name).startsWith(QStringLiteral("a key")) ? scrambledKey().left(11)
                                                                                           : scrambledKey();
        EXPECT_EQ(ReadCard(key), QString::fromUtf8(c.read));
        EXPECT_EQ(LastCard().CardSerial, QString()) << "a failed read leaves no card";
        // The read has used up the searches this case allowed, so the card is put back and given a
        // new, smaller allowance for the write.
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("the card"))) {
            reader.cardPresent = true;
            reader.searchesBeforeGone = 5; // after sector 6
        }
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("no card"))) reader.cardPresent = false;
        // Whatever the blocks hold after this can only come from the write that follows.
        reader.blocks.clear();
        EXPECT_EQ(WriteCard(key, sampleCard()), QString::fromUtf8(c.write));
        // The count stands at zero only when the card has left during the write; the other cases
        // keep their -1.
        if (reader.searchesBeforeGone == 0) {
            // A sector has four blocks, so sector 6 starts at 24 (6 × 4) and sector 9 at 36 (9 ×
            // 4). A write that breaks off is not rolled back: the sectors already done keep the
            // new data.
            EXPECT_TRUE(reader.blocks.contains(24) && reader.blocks.contains(26)) << "sector 6 holds the new card";
            EXPECT_FALSE(reader.blocks.contains(36)) << "sector 9 keeps the old one";
        }
        if (key.size() == 11) {
            // The list was emptied before the read, so this covers both the read and the write.
            EXPECT_TRUE(reader.calls.filter(QStringLiteral("open_reader")).isEmpty()) << "the reader stays closed";
            EXPECT_EQ(ReadCardSerial(key), QString());
        }
    }
}
