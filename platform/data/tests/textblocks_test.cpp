// Texts written into shared blocks read and behave as texts decoded on their own: the same
// characters, a terminating zero, a change to one leaving the others as they were, and each still
// readable after the blocks' writer and every other text of its block are gone.
#include "platform/data/textblocks.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tarvik;

namespace {

// Bytes as a list sends them: ASCII, Chinese, a text that is not UTF-8, texts on either side of the
// longest kept in a block.
std::vector<QByteArray> someTexts() {
    std::vector<QByteArray> out;
    for (int i = 0; i < 5000; ++i) {
        switch (i % 7) {
        case 0:
            out.push_back(QByteArray("K24") + QByteArray::number(i).rightJustified(7, '0'));
            break;
        case 1:
            out.push_back(QString::fromUtf8("北京市朝阳区建国路%1号院").arg(i).toUtf8());
            break;
        case 2:
            out.push_back(QByteArray("\xe5\x8c\x97\xff\xfe\xe4", 6) + QByteArray::number(i));
            break;
        case 3:
            out.push_back(QByteArray(255 + i % 3, char('a' + i % 26)));
            break;
        case 4:
            out.push_back(QByteArray("\xef\xbb\xbf", 3) + QByteArray::number(i)); // a byte-order mark first
            break;
        case 5:
            out.push_back(QByteArray(1, char(i % 128)));
            break;
        default:
            out.push_back(QByteArray(""));
            break;
        }
    }
    return out;
}

void expectAsDecoded(const QString& got, const QByteArray& bytes, size_t i) {
    const QString want = QString::fromUtf8(bytes);
    EXPECT_EQ(got, want) << i;
    EXPECT_EQ(got.size(), want.size()) << i;
    EXPECT_EQ(got.isNull(), want.isNull()) << i;
    EXPECT_EQ(got.utf16()[got.size()], u'\0') << i;
}

} // namespace

TEST(TextBlocks, TextsReadAsDecodedOnTheirOwnAndOutliveTheirBlocksWriter) {
    const std::vector<QByteArray> bytes = someTexts();
    std::vector<QString> texts;
    {
        TextBlocks blocks;
        for (const QByteArray& b : bytes)
            texts.push_back(blocks.make(b));
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        expectAsDecoded(texts[i], bytes[i], i);
    // Every other text gone: the rest still read as they did, from blocks still held.
    for (size_t i = 0; i < texts.size(); i += 2)
        texts[i] = QString();
    for (size_t i = 1; i < bytes.size(); i += 2)
        expectAsDecoded(texts[i], bytes[i], i);
}

// A writer moved on goes on in its blocks; the one it left makes nothing of them.
TEST(TextBlocks, AMovedWriterGoesOnWhereItWas) {
    TextBlocks a;
    const QString first = a.make(QByteArray("one"));
    TextBlocks b(std::move(a));
    const QString second = b.make(QByteArray("two"));
    a = std::move(b);
    const QString third = a.make(QByteArray("three"));
    EXPECT_EQ(first, QStringLiteral("one"));
    EXPECT_EQ(second, QStringLiteral("two"));
    EXPECT_EQ(third, QStringLiteral("three"));
    EXPECT_EQ(second.constData(), first.constData() + 4); // one block, one text after the other
}

TEST(TextBlocks, AChangedTextLeavesTheOthersOfItsBlockAsTheyWere) {
    TextBlocks blocks;
    const QByteArray a("abc"), b("de"), c(QString::fromUtf8("张三").toUtf8());
    QString x = blocks.make(a), y = blocks.make(b), z = blocks.make(c);
    // Appended, changed in place and resized while its block is shared.
    x.append(QStringLiteral("XYZXYZXYZ"));
    y[0] = QLatin1Char('D');
    z.resize(1);
    EXPECT_EQ(x, QStringLiteral("abcXYZXYZXYZ"));
    EXPECT_EQ(y, QStringLiteral("De"));
    EXPECT_EQ(z, QString::fromUtf8("张"));
    QString w = blocks.make(QByteArray("fgh"));
    const QString copy = w;
    w += QStringLiteral("ij");
    EXPECT_EQ(copy, QStringLiteral("fgh"));
    EXPECT_EQ(w, QStringLiteral("fghij"));
    // The last holder of its block, alone with it, changes it and reads what it wrote.
    QString last;
    {
        TextBlocks other;
        last = other.make(QByteArray("solo"));
        const QString gone = other.make(QByteArray("gone"));
    }
    last.append(QStringLiteral("-and-more"));
    last.prepend(QStringLiteral(">"));
    EXPECT_EQ(last, QStringLiteral(">solo-and-more"));
    EXPECT_EQ(last.utf16()[last.size()], u'\0');
    last.squeeze();
    EXPECT_EQ(last, QStringLiteral(">solo-and-more"));
}
