/*
 * Reads a sheet as records below a title row. The constructor indexes the trimmed titles once;
 * lookups by title go through column() to a position, and the record number is shifted past the
 * title row. The sheet is held by reference, so it must outlive this object, and titles changed
 * later are not noticed.
 */
#include "platform/office/sheetrecords.h"

namespace tarvik {

SheetRecords::SheetRecords(const Sheet& sheet, int titleRow) : sheet_(sheet), titleRow_(titleRow) {
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const QString title = sheet.text(titleRow, c).trimmed();
        // The first of two equal titles wins.
        if (!title.isEmpty() && !columns_.contains(title)) columns_.insert(title, c);
    }
}

int SheetRecords::recordCount() const {
    // With titles in row 0 and 5 rows this gives 4; a title row at or past the end gives 0.
    return qMax(0, sheet_.rowCount() - titleRow_ - 1);
}

int SheetRecords::column(const QString& title) const {
    return columns_.value(title.trimmed(), -1);
}

QStringList SheetRecords::missingTitles(const QStringList& wanted) const {
    QStringList out;
    for (const QString& t : wanted)
        if (column(t) < 0) out << t;
    return out;
}

QString SheetRecords::text(int record, int col) const {
    return col < 0 ? QString() : sheet_.text(titleRow_ + 1 + record, col).trimmed();
}

QString SheetRecords::text(int record, const QString& title) const {
    return text(record, column(title));
}

QVariant SheetRecords::value(int record, const QString& title) const {
    const int c = column(title);
    return c < 0 ? QVariant() : sheet_.value(titleRow_ + 1 + record, c);
}

double SheetRecords::number(int record, const QString& title, bool* ok) const {
    // A missing title reads as an empty cell: 0 with *ok true. The text "12.5" gives 12.5, "abc"
    // gives 0 with *ok false.
    const QVariant v = value(record, title);
    if (ok) *ok = true;
    if (v.typeId() == QMetaType::Double) return v.toDouble();
    const QString t = text(record, title);
    if (t.isEmpty()) return 0;
    bool good = false;
    const double d = t.toDouble(&good);
    if (ok) *ok = good;
    return good ? d : 0;
}

bool SheetRecords::isBlank(int record) const {
    for (int c = 0; c < sheet_.columnCount(); ++c)
        if (!text(record, c).isEmpty()) return false;
    return true;
}

} // namespace tarvik
