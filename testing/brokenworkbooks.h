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
    NotAWorkbook,   // a text file named as a workbook (WriteBrokenFiles only)
};

struct BrokenWorkbook {
    BrokenKind kind;
    const char* what;
    QString path;
};

// The four broken files of the template's titles, written into the folder as .xlsx files.
QVector<BrokenWorkbook> WriteBrokenWorkbooks(const QString& folder, const QString& sheetName,
                                             const QStringList& titles);
// The four broken workbooks and a file that is no workbook at all ("<name>" its file name).
QVector<BrokenWorkbook> WriteBrokenFiles(const QString& folder, const QString& sheetName, const QStringList& titles,
                                         const QString& name = QStringLiteral("broken_text.xlsx"));

} // namespace tarvik::testing
