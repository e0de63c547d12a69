#pragma once
// The broken files every spreadsheet import is tried with, and a workbook writer for the tests that
// also writes cells longer than the spreadsheet writer takes (32,767 characters).
//
//   for (const BrokenWorkbook& b : WriteBrokenWorkbooks(dir.path(), "Sheet1", StaffImportTitles())) ...

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik::testing {

// One sheet: the titles in row 1, the lines below; true when it was written.
bool SaveTestWorkbook(const QString& path, const QString& sheetName, const QStringList& titles,
                      const QVector<QStringList>& lines);

enum class BrokenKind {
    OtherTitles,    // titles a, b, c over the line 1, 2, 3
    ReversedTitles, // the template's titles in reverse order over a line
    TitlesOnly,     // the template's titles and nothing under them
    HugeCells,      // the template's titles over a line of 100,000-character cells
};

struct BrokenWorkbook {
    BrokenKind kind;
    const char* what;
    QString path;
};

// The four broken files of the template's titles, written into the folder as .xlsx files.
QVector<BrokenWorkbook> WriteBrokenWorkbooks(const QString& folder, const QString& sheetName,
                                             const QStringList& titles);

} // namespace tarvik::testing
