/*
 * Builds a zip archive by hand and writes it as a workbook package whose one sheet inflates to far
 * more bytes than it takes on disk. The sheet's head, one block of blanks and its tail pass
 * through a single deflate stream, and the block's compressed bytes are then written once for each
 * copy wanted. The sheet's CRC and sizes are worked out from those three pieces before the file is
 * opened, because its local header stands ahead of its data. Entries collect in write order with
 * their offsets, and the central directory and end record are made from them last.
 */
#include "platform/office/testing/bombworkbook.h"

#include <QByteArray>
#include <QFile>
#include <QVector>
#include <zlib.h>

namespace tarvik::testing {

namespace {

// Low byte first, as zip fields are laid out, whatever the machine's own byte order; bits above
// the sixteenth are dropped.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
// The low half goes first: 0x04034b50 comes out as the bytes 50 4b 03 04, the "PK" mark that opens
// a local header.
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// One record feeds both headers of a part, so the local and the central copy agree. Method 0 means
// stored and 8 deflated; `offset` is where the part's local header starts in the archive.
struct Entry {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0, compressed = 0, size = 0, offset = 0;
};

// Thirty fixed bytes, then the name. The flags announce no descriptor after the data, so CRC and
// both sizes must already be set in `e`.
QByteArray localHeader(const Entry& e) {
    QByteArray h;
    put32(h, 0x04034b50);
    put16(h, 20);
    put16(h, 0x0800); // names in UTF-8
    put16(h, e.method);
    put16(h, 0);
    put16(h, 0x21); // 1980-01-01
    put32(h, e.crc);
    put32(h, e.compressed);
    put32(h, e.size);
    put16(h, quint32(e.name.size()));
    put16(h, 0);
    return h + e.name;
}

// Forty-six fixed bytes, then the name. It repeats the local fields and adds the offset, by which
// a reader finds the part.
QByteArray centralHeader(const Entry& e) {
    QByteArray h;
    put32(h, 0x02014b50);
    put16(h, 20);
    put16(h, 20);
    put16(h, 0x0800);
    put16(h, e.method);
    put16(h, 0);
    // Month 1 shifted left by five bits plus day 1 gives 0x21, with the year counted from 1980. A
    // fixed date keeps the clock out of the output.
    put16(h, 0x21);
    put32(h, e.crc);
    put32(h, e.compressed);
    put32(h, e.size);
    put16(h, quint32(e.name.size()));
    put16(h, 0);
    put16(h, 0);
    put16(h, 0);
    put16(h, 0);
    put32(h, 0);
    put32(h, e.offset);
    return h + e.name;
}

QByteArray inlineCell(const QString& ref, const QString& text) {
    // The text sits in the cell itself, so the package needs no shared strings part. Both values
    // go into one arg() call, so a "%1" inside the text is not taken for a place to fill.
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
        .arg(ref, text.toHtmlEscaped())
        .toUtf8();
}

QByteArray rowXml(int row, const QStringList& texts) {
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 0; c < texts.size(); ++c)
        xml += inlineCell(QString(QChar(u'A' + c % 26)) + QString::number(row), texts[c]);
    return xml + "</row>";
}

// Deflates `data` as blocks that refer to nothing before them (a full flush), or ends the stream.
QByteArray deflateBlock(z_stream& z, const QByteArray& data, int flush) {
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    char buf[65536];
    // A full output buffer may mean that more is pending, so deflate runs again with the same
    // flush until it leaves room in the buffer and has taken in the whole input.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        deflate(&z, flush);
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
    return out;
}

} // namespace

bool WriteBombWorkbook(const QString& path, const QStringList& titles, const QStringList& line,
                       const BombShape& shape) {
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    // The r:id here is looked up in workbookRels below, where rId1 leads to the sheet; the two
    // must change together.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // Style 1 has a border, so that a cell of it is kept though it holds nothing.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        "<borders count=\"2\"><border/><border><left style=\"thin\"/></border></borders>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\"/></cellXfs></styleSheet>";

    // The sheet: its head, a block of blanks repeated, its tail.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData>" +
                            rowXml(1, titles) + (shape.blanks == BombShape::Spaces ? "" : "<row r=\"3\">");
    // For the cell shapes the head leaves row 3 open, so the tail has to close it before row 2 can
    // start. Row 2 comes after the blanks in each shape, so a reader going in file order meets
    // them first.
    const QByteArray tail = QByteArray(shape.blanks == BombShape::Spaces ? "" : "</row>") + rowXml(2, line) +
                            "</sheetData></worksheet>";
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray block;
    switch (shape.blanks) {
    case BombShape::Spaces:
        block = QByteArray(kBlock, ' ');
        break;
    case BombShape::EmptyCells:
        // "<c/>" is four bytes, so a quarter of kBlock repeats fills the block exactly.
        block = QByteArray("<c/>").repeated(kBlock / 4);
        break;
    case BombShape::StyledCells: // rows of cells that hold nothing but are kept for their look
        // Each piece closes the row before it and opens the next, so copies join without a seam:
        // the first closes the head's row 3 and the tail closes the last one opened.
        block = "</row><row>" + QByteArray("<c s=\"1\"/>").repeated(1000);
        // A piece is 11 + 1000 * 10 = 10011 bytes, so 104 of them fit and the block is 1041144
        // bytes, a little under kBlock.
        block = block.repeated(kBlock / block.size());
        break;
    }
    // Rounded down to whole blocks, but at least one: the default 1 GiB of spaces gives 1024
    // copies, and a blankBytes of 0 still gives one.
    const qint64 copies = qMax<qint64>(1, shape.blankBytes / block.size());

    z_stream z{};
    // Negative window bits ask for raw deflate without the zlib header and checksum, which is the
    // form a zip entry holds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The order matters. The flush after the head ends on a byte boundary and forgets earlier
    // data, so the block can be repeated as bytes; the flush after the block does the same for the
    // tail. Only the tail carries the end mark, or a reader would stop early.
    const QByteArray headZ = deflateBlock(z, head, Z_FULL_FLUSH);
    const QByteArray blockZ = deflateBlock(z, block, Z_FULL_FLUSH);
    const QByteArray tailZ = deflateBlock(z, tail, Z_FINISH);
    deflateEnd(&z);

    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
    // Joins the CRCs by length alone, so the blanks are checksummed once however many copies there
    // are.
    for (qint64 i = 0; i < copies; ++i)
        crc = crc32_combine(crc, blockCrc, z_off_t(block.size()));
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(tail.constData()), uInt(tail.size())),
                        z_off_t(tail.size()));
    const qint64 size = head.size() + copies * block.size() + tail.size();
    const qint64 compressed = headZ.size() + copies * blockZ.size() + tailZ.size();
    // The headers hold 32-bit sizes. Checking before the file is opened leaves an existing file as
    // it was when the shape is too large.
    if (size > 0xffffffffLL || compressed > 0xffffffffLL) return false;

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QVector<Entry> entries;
    // Writes a small part uncompressed, so both sizes are the same. The offset has to be taken
    // before the header is written.
    auto stored = [&](const char* name, const QByteArray& data) {
        Entry e;
        e.name = name;
        e.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        e.compressed = e.size = quint32(data.size());
        e.offset = quint32(out.pos());
        out.write(localHeader(e));
        out.write(data);
        entries << e;
    };
    stored("[Content_Types].xml", contentTypes);
    stored("_rels/.rels", rels);
    stored("xl/workbook.xml", workbook);
    stored("xl/_rels/workbook.xml.rels", workbookRels);
    stored("xl/styles.xml", styles);
    Entry sheet;
    sheet.name = "xl/worksheets/sheet1.xml";
    sheet.method = 8;
    sheet.crc = quint32(crc);
    sheet.compressed = quint32(compressed);
    // Only the declared inflated size changes; the CRC and the compressed size still describe the
    // real data. Both headers are made from `sheet`, so they give the same 4096.
    sheet.size = shape.honestSizes ? quint32(size) : quint32(4096);
    sheet.offset = quint32(out.pos());
    out.write(localHeader(sheet));
    out.write(headZ);
    for (qint64 i = 0; i < copies; ++i)
        out.write(blockZ);
    out.write(tailZ);
    entries << sheet;

    // The end record needs the directory's start, so it is noted before the directory is written.
    const quint32 directory = quint32(out.pos());
    QByteArray central;
    for (const Entry& e : entries)
        central += centralHeader(e);
    out.write(central);
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(central.size()));
    put32(end, directory);
    put16(end, 0);
    out.write(end);
    // Flushing pushes out what is still buffered, so a failure at that point counts in the result
    // too.
    return out.error() == QFileDevice::NoError && out.flush();
}

} // namespace tarvik::testing
