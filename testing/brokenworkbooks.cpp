/*
 * Writes workbooks for import tests, most of them deliberately unsuitable. SaveTestWorkbook()
 * saves through the spreadsheet writer and, where a cell is too long for it, rewrites the finished
 * package with the real text. WriteBrokenWorkbooks() makes its files that way, and
 * WriteBrokenFiles() adds a plain text file to them. Both return an empty list if a file could not
 * be written, though files already written stay in the folder.
 */
#include "testing/brokenworkbooks.h"

#include "platform/office/spreadsheet.h"
#include "platform/office/zipfile.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace tarvik::testing {

namespace {

constexpr int kWriterLimit = 32767; // characters of a cell the spreadsheet writer takes

} // namespace

bool SaveTestWorkbook(const QString& path, const QString& sheetName, const QStringList& titles,
                      const QVector<QStringList>& lines) {
    Workbook book;
    Sheet& sheet = book.addSheet(sheetName);
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    // Texts past the writer's limit go in as markers, replaced in the package afterwards.
    QHash<QString, QString> markers; // marker -> text
    for (int r = 0; r < lines.size(); ++r)
        for (int c = 0; c < lines[r].size(); ++c) {
            QString text = lines[r][c];
            if (text.isEmpty()) continue;
            // A text of exactly 32,767 characters is still written directly; 32,768 is the first
            // length to get a marker.
            if (text.size() > kWriterLimit) {
                // The closing X keeps one marker from being the start of another: without it,
                // marker 1 would also match inside marker 10.
                const QString marker = QStringLiteral("LONGCELLMARKER%1X").arg(markers.size());
                markers.insert(marker, text);
                text = marker;
            }
            // Row 0 holds the titles, so line r lands in row r + 1.
            sheet.setValue(r + 1, c, text);
        }
    if (!book.save(path)) return false;
    if (markers.isEmpty()) return true;
    QVector<std::pair<QString, QByteArray>> entries;
    {
        // The block ends the reader before the file is removed; Windows may refuse to delete a
        // file that is still open.
        ZipReader in(path);
        if (!in.isOpen()) return false;
        for (const QString& name : in.entryNames()) {
            QByteArray data = in.read(name);
            // Every entry is searched, so it does not matter in which part of the package the
            // writer put the text. Escaping keeps characters such as & and < from breaking the
            // XML.
            for (auto it = markers.begin(); it != markers.end(); ++it)
                data.replace(it.key().toUtf8(), it.value().toHtmlEscaped().toUtf8());
            entries.append({name, data});
        }
    }
    QFile::remove(path);
    ZipWriter out(path);
    for (const auto& [name, data] : entries)
        if (!out.add(name, data)) return false;
    // A zip's directory stands at its end, so the archive is complete only if close() succeeds.
    return out.close();
}

QVector<BrokenWorkbook> WriteBrokenWorkbooks(const QString& folder, const QString& sheetName,
                                             const QStringList& titles) {
    // std::reverse works in place, hence the copy.
    QStringList reversed = titles;
    std::reverse(reversed.begin(), reversed.end());
    QStringList someLine;
    for (int c = 0; c < titles.size(); ++c)
        someLine << QStringLiteral("R%1").arg(c + 1);
    // Well past the writer's limit, so each of these cells takes the marker route.
    const QString huge(100000, QLatin1Char('x'));
    QVector<BrokenWorkbook> files{
        {BrokenKind::OtherTitles, "titles a, b, c", QDir(folder).filePath(QStringLiteral("broken_titles.xlsx"))},
        {BrokenKind::ReversedTitles, "reversed titles", QDir(folder).filePath(QStringLiteral("broken_reversed.xlsx"))},
        {BrokenKind::TitlesOnly, "titles only", QDir(folder).filePath(QStringLiteral("broken_empty.xlsx"))},
        {BrokenKind::HugeCells, "100,000-character cells", QDir(folder).filePath(QStringLiteral("broken_huge.xlsx"))},
    };
    // Combined with &= and not &&, so the remaining files are still attempted after one fails.
    bool written = true;
    for (const BrokenWorkbook& b : files) {
        switch (b.kind) {
        case BrokenKind::OtherTitles:
            written &= SaveTestWorkbook(b.path, sheetName, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
            break;
        case BrokenKind::ReversedTitles:
            written &= SaveTestWorkbook(b.path, sheetName, reversed, {someLine});
            break;
        case BrokenKind::TitlesOnly:
            written &= SaveTestWorkbook(b.path, sheetName, titles, {});
            break;
        case BrokenKind::HugeCells:
            written &= SaveTestWorkbook(b.path, sheetName, titles, {QStringList(titles.size(), huge)});
            break;
        // Not in the list above; WriteBrokenFiles() writes this kind itself.
        case BrokenKind::NotAWorkbook:
            break;
        }
    }
    return written ? files : QVector<BrokenWorkbook>();
}

QVector<BrokenWorkbook> WriteBrokenFiles(const QString& folder, const QString& sheetName, const QStringList& titles,
                                         const QString& name) {
    QVector<BrokenWorkbook> files = WriteBrokenWorkbooks(folder, sheetName, titles);
    if (files.isEmpty()) return files;
    const QString path = QDir(folder).filePath(name);
    QFile text(path);
    // write() answers -1 on an error. The content is tab-separated text, whatever extension the
    // name carries.
    if (!text.open(QIODevice::WriteOnly) || text.write(titles.join(QLatin1Char('\t')).toUtf8() + "\n1\t2\t3\n") < 0)
        return {};
    files.append({BrokenKind::NotAWorkbook, "a file that is not a workbook", path});
    return files;
}

} // namespace tarvik::testing
