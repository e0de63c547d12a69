/*
 * Turns text into the capital hexadecimal digits of its DES encryption. EncryptToHex takes the
 * key, CipherKey() unless one is given, and passes text and key to DesEncryptString, which works
 * on their GBK bytes. That pads the text to whole blocks of eight bytes and hands them one by one
 * to DesEncryptBlock, where permute and feistel do the bit work on 64-bit integers. The state that
 * outlives a call is the key override, written by SetCipherKey and read by CipherKey.
 */
#include "platform/text/passwordcipher.h"

#include "platform/data/errors.h"
#include "platform/text/gbk.h"

#include <cstdint>

namespace tarvik {

namespace {

// Installation default of the key; the setting or the environment replaces it.
constexpr const char* kDefaultCipherKey = "KmpwTadLoe";

// Built on the first call, so code running during static initialisation can already set a key.
QString& keyOverride() {
    static QString key;
    return key;
}

// Tables of the standard, positions counted from 1 = most significant bit.
constexpr int kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// The inverse of kIP: kIP brings input bit 58 to position 1, and entry 58 here is 1, which puts it
// back.
constexpr int kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48 by using the edge bits of each group of four twice: the first box gets 32,
// 1 to 5, the second 4 to 9.
constexpr int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                        12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                        22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Positions 8, 16, up to 64 do not occur, so the lowest bit of a key byte has no effect. The first
// 28 entries form the half c, the other 28 the half d.
constexpr int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries lie in 1 to 28 and draw on c, the last 24 in 29 to 56 and draw on d.
constexpr int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so both halves are back at their starting position after the last
// round.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box holds four rows of sixteen values laid end to end, which is why feistel indexes it with
// row * 16 + column.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// Picks bits of an inBits-wide value (position 1 = most significant) into a new value.
template <size_t N> uint64_t permute(uint64_t in, int inBits, const int (&table)[N]) {
    uint64_t out = 0;
    // Bits enter from the right, so the first table entry ends as the highest of the N result
    // bits. Position 1 of a 64-bit value is reached by a shift of 63; inBits must be at least the
    // largest entry, or the shift turns negative.
    for (size_t i = 0; i < N; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

uint32_t rotl28(uint32_t v, int n) {
    // Expects v within 28 bits. The mask cuts off what the left shift pushed past bit 27:
    // 0x8000001 by 1 gives 0x10000003 before the mask and 0x3 after it.
    return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFFu;
}

uint32_t feistel(uint32_t r, uint64_t subkey) {
    uint64_t x = permute(r, 32, kE) ^ subkey; // 48 bits
    uint32_t s = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 takes the top six of the 48 bits with a shift of 42, box 7 the lowest six with a
        // shift of 0.
        int six = int((x >> (42 - 6 * box)) & 0x3F);
        // The two outer bits choose the row, the four inner ones the column. With six = 0x2D
        // (101101) that is row 3, column 6, so the first box gives its entry 54, which is 1.
        int row = ((six & 0x20) >> 4) | (six & 1);
        int column = (six >> 1) & 0x0F;
        s = (s << 4) | kS[box][row * 16 + column];
    }
    return uint32_t(permute(s, 32, kP));
}

// Puts byte 0 at the top whatever the machine's byte order, so that position 1 in the tables is
// the first byte's highest bit.
uint64_t load(const unsigned char b[8]) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

} // namespace

QString CipherKey() {
    // Looked up anew on each call, so a changed override or environment counts at once. An
    // environment variable set to empty text counts as not set.
    if (!keyOverride().isEmpty()) return keyOverride();
    QString env = qEnvironmentVariable("TARVIK_CIPHER_KEY");
    if (!env.isEmpty()) return env;
    return QString::fromLatin1(kDefaultCipherKey);
}

void SetCipherKey(const QString& key) {
    keyOverride() = key;
}

// in and key are read completely before out is written, so out may be the same buffer as either.
void DesEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]) {
    // Round keys: permuted choice 1, rotations of the halves, permuted choice 2.
    uint64_t cd = permute(load(key), 64, kPC1);
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFFu;
    uint32_t d = uint32_t(cd) & 0x0FFFFFFFu;
    uint64_t subkeys[16];
    for (int i = 0; i < 16; ++i) {
        // The rotations add up from round to round: c and d carry on from the previous round and
        // do not start again from cd.
        c = rotl28(c, kShifts[i]);
        d = rotl28(d, kShifts[i]);
        subkeys[i] = permute((uint64_t(c) << 28) | d, 56, kPC2);
    }

    uint64_t block = permute(load(in), 64, kIP);
    uint32_t l = uint32_t(block >> 32);
    uint32_t r = uint32_t(block);
    for (int i = 0; i < 16; ++i) {
        // Computed before l is overwritten, because the new right half needs the old left one.
        uint32_t next = l ^ feistel(r, subkeys[i]);
        l = r;
        r = next;
    }
    // The halves are exchanged after the last round.
    uint64_t result = permute((uint64_t(r) << 32) | l, 64, kFP);
    // The mirror of load: the lowest byte of the result belongs at the end of out.
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(result & 0xFF);
        result >>= 8;
    }
}

QByteArray DesEncryptString(const QByteArray& text, const QByteArray& key) {
    // Padding would make "ab" and "ab" followed by a 0 byte the same block, so the second is
    // refused.
    if (!text.isEmpty() && text.back() == '\0') throw Error(QString());

    unsigned char k[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8 && i < key.size(); ++i)
        k[i] = static_cast<unsigned char>(key[i]);

    QByteArray padded = text;
    // Nine bytes grow to sixteen. A length that is already a multiple of eight gets no extra
    // block, so empty text stays empty.
    if (padded.size() % 8 != 0) padded.append(8 - padded.size() % 8, '\0');

    QByteArray out(padded.size(), '\0');
    // Each block is encrypted on its own, so the first block's output does not depend on the text
    // that follows it.
    for (qsizetype at = 0; at < padded.size(); at += 8)
        DesEncryptBlock(k, reinterpret_cast<const unsigned char*>(padded.constData() + at),
                        reinterpret_cast<unsigned char*>(out.data() + at));
    return out;
}

// The key is cut to eight bytes after the conversion: four Chinese characters already fill it.
QByteArray DesEncryptString(const QString& text, const QString& key) {
    return DesEncryptString(GbkBytes(text), GbkBytes(key));
}

QString EncryptToHex(const QString& text, const QString& key) {
    // toHex() gives small letters; stored texts are compared with their case, hence toUpper().
    return QString::fromLatin1(DesEncryptString(text, key).toHex().toUpper());
}

QString EncryptToHex(const QString& text) {
    return EncryptToHex(text, CipherKey());
}

} // namespace tarvik
