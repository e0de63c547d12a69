/*
 * Finds how many cells an old binary Excel workbook declares, without decoding the cells
 * themselves. CompoundFile reads the container: open() gathers the FAT, the directory and the mini
 * stream, and stream() follows a sector chain to collect a named stream.
 * LegacyWorkbookDeclaredCells then walks that stream's records and adds up rows times columns.
 * Chains are followed with a step limit and bounds checks, so one that loops or leaves the file
 * yields no value.
 */
#include "platform/office/compoundfile.h"

#include <QVector>

namespace tarvik {

namespace {

constexpr quint32 kEndOfChain = 0xfffffffe;
constexpr quint32 kLastSector = 0xfffffffa; // numbers above it mark free or special sectors

// Little-endian; the caller makes sure that both bytes lie inside b.
quint16 u16(const QByteArray& b, qint64 at) {
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}
quint32 u32(const QByteArray& b, qint64 at) {
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

class CompoundFile {
  public:
    explicit CompoundFile(const QByteArray& file) : f_(file) {}

    bool open() {
        if (f_.size() < 512 || !f_.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) return false;
        const quint16 shift = u16(f_, 0x1e), miniShift = u16(f_, 0x20);
        // Sectors are 512 or 4096 bytes, and mini sectors 64 bytes, a size that miniChain takes as
        // fixed.
        if ((shift != 9 && shift != 12) || miniShift != 6) return false;
        sector_ = qint64(1) << shift;
        sectors_ = (f_.size() + sector_ - 1) / sector_; // an upper bound on any chain's length
        // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (const quint32 s = u32(f_, 0x4c + 4 * i); s <= kLastSector) fatSectors << s;
        quint32 difat = u32(f_, 0x44);
        for (qint64 steps = 0; difat <= kLastSector; ++steps) {
            // The step limit ends a DIFAT chain that points back into itself.
            if (steps > sectors_ || !inside(difat, sector_)) return false;
            const qint64 at = offset(difat);
            for (qint64 i = 0; i < sector_ / 4 - 1; ++i)
                if (const quint32 s = u32(f_, at + 4 * i); s <= kLastSector) fatSectors << s;
            // The last number in a DIFAT sector leads to the next one, which is why the loop above
            // stops one entry short.
            difat = u32(f_, at + sector_ - 4);
        }
        for (const quint32 s : fatSectors) {
            if (!inside(s, sector_)) return false;
            // fat_[n] names the sector that follows sector n, so the FAT sectors must be appended
            // in order: with 512-byte sectors the second one starts at entry 128.
            for (qint64 i = 0; i < sector_ / 4; ++i)
                fat_ << u32(f_, offset(s) + 4 * i);
        }
        miniCutoff_ = u32(f_, 0x38);
        // chain() looks sectors up in fat_, so this has to come after the FAT is filled.
        std::optional<QByteArray> dir = chain(u32(f_, 0x30), -1);
        if (!dir) return false;
        directory_ = *dir;
        if (directory_.size() < 128) return false;
        // The root entry holds the mini stream; the mini FAT has its own chain.
        if (std::optional<QByteArray> mini = chain(u32(directory_, 0x74), u32(directory_, 0x78)))
            mini_ = *mini;
        // A broken mini stream or mini FAT does not fail open(): larger streams can still be read,
        // and small ones then fail in miniChain.
        if (std::optional<QByteArray> miniFat = chain(u32(f_, 0x3c), -1))
            for (qint64 i = 0; i + 4 <= miniFat->size(); i += 4)
                miniFat_ << u32(*miniFat, i);
        return true;
    }

    // The stream of that name (compared as written), or nothing.
    std::optional<QByteArray> stream(const QString& name) const {
        for (qint64 at = 0; at + 128 <= directory_.size(); at += 128) {
            const int length = u16(directory_, at + 0x40);
            // Only entries of type 2, streams, are considered. The length counts bytes including
            // the closing null, so "Workbook" has 18 and yields 8 characters.
            if (quint8(directory_[at + 0x42]) != 2 || length < 2 || length > 64) continue;
            const QString entry = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(directory_.constData() + at), (length - 2) / 2);
            // Upper and lower case count as equal.
            if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
            const quint32 start = u32(directory_, at + 0x74);
            const qint64 size = u32(directory_, at + 0x78);
            // With a cutoff of 4096, a stream of 4095 bytes lies in the mini stream and one of
            // 4096 in ordinary sectors.
            return size < miniCutoff_ ? miniChain(start, size) : chain(start, size);
        }
        return std::nullopt;
    }

  private:
    // The header takes up the place of one sector, so sector 0 starts at byte 512 when sectors are
    // 512 bytes.
    qint64 offset(quint32 sector) const { return (qint64(sector) + 1) * sector_; }
    bool inside(quint32 sector, qint64 bytes) const { return offset(sector) + bytes <= f_.size(); }

    // The sectors of a chain, cut to `size` (-1: the whole chain).
    std::optional<QByteArray> chain(quint32 start, qint64 size) const {
        QByteArray out;
        quint32 s = start;
        for (qint64 steps = 0; s != kEndOfChain && (size < 0 || out.size() < size); ++steps) {
            if (s > kLastSector || steps > sectors_ || s >= quint32(fat_.size()) || !inside(s, sector_))
                return std::nullopt;
            out.append(f_.constData() + offset(s), sector_);
            s = fat_[s];
        }
        if (size >= 0) {
            // A chain that ends before the declared size counts as damaged, and no partial data is
            // returned.
            if (out.size() < size) return std::nullopt;
            out.truncate(size);
        }
        return out;
    }

    std::optional<QByteArray> miniChain(quint32 start, qint64 size) const {
        QByteArray out;
        quint32 s = start;
        for (qint64 steps = 0; s != kEndOfChain && out.size() < size; ++steps) {
            // Mini sectors are counted from the start of the mini stream, with no header to skip.
            const qint64 at = qint64(s) * 64;
            if (s > kLastSector || steps > sectors_ * 64 || s >= quint32(miniFat_.size()) ||
                at + 64 > mini_.size())
                return std::nullopt;
            out.append(mini_.constData() + at, 64);
            s = miniFat_[s];
        }
        if (out.size() < size) return std::nullopt;
        out.truncate(size);
        return out;
    }

    // Held by reference, so the file's bytes must outlive this object.
    const QByteArray& f_;
    qint64 sector_ = 512, sectors_ = 0, miniCutoff_ = 4096;
    QVector<quint32> fat_, miniFat_;
    QByteArray directory_, mini_;
};

} // namespace

std::optional<qint64> LegacyWorkbookDeclaredCells(const QByteArray& file) {
    CompoundFile cf(file);
    if (!cf.open()) return std::nullopt;
    std::optional<QByteArray> book = cf.stream(QStringLiteral("Workbook"));
    // Older workbooks, BIFF5 among them, name the stream "Book".
    if (!book) book = cf.stream(QStringLiteral("Book"));
    if (!book) return std::nullopt;
    qint64 cells = 0;
    for (qint64 at = 0; at + 4 <= book->size();) {
        const quint16 type = u16(*book, at), length = u16(*book, at + 2);
        const qint64 data = at + 4;
        // A record cut off by the end of the stream stops the walk, and the sum so far is still
        // returned.
        if (data + length > book->size()) break;
        // The fields hold one past the last row and column, so 1000 and 20 add 20000 cells, empty
        // leading rows included.
        if (type == 0x0200 && length >= 14) // BIFF8: rows as 32-bit numbers
            cells += qint64(u32(*book, data + 4)) * u16(*book, data + 10);
        else if (type == 0x0200 && length >= 10) // BIFF5
            cells += qint64(u16(*book, data + 2)) * u16(*book, data + 6);
        // Stepping by the declared length passes over other record types, and further dimension
        // records add to the same sum.
        at = data + length;
    }
    // 0 means a readable workbook that declares no cells, unlike the empty result for a file that
    // could not be read.
    return cells;
}

} // namespace tarvik
