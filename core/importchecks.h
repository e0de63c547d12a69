#pragma once

// What the spreadsheet imports check of a workbook before and while they read it, and how they tell
// the operator what they refused and why. An import whose file does not carry its template's titles
// reads no line of it; a line whose cell does not fit its column is refused, not cut; the reasons of
// the refused lines are told together once the import is done.
//
//   const QString refused = TemplateTitlesRefusal(sheet, StaffImportTitles());
//   if (!refused.isEmpty()) { MessageBox(refused, ...); return; }
//   const ImportColumnWidths widths(list);   // list opened on the table, no rows
//   reasons << ImportLinePrefix(row) + widths.refusal("zymc", "职员名称", value);
//   TellRefusedLines(reasons);
//
// An import that takes its file whole or not at all reads it with LoadImportWorkbook and
// SheetMatchesTemplate and tells the lines that stop it with TellRefusedFile.

#include <QHash>
#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;
class Sheet;
class Workbook;

// The template's titles in row `titleRow`, column by column from the first (compared trimmed); the
// reason naming the first column that differs, or empty.
QString TemplateTitlesRefusal(const Sheet& sheet, const QStringList& titles, int titleRow = 0);
// The reason for a sheet that lacks titles its import finds columns by; empty when none is missing.
QString MissingTitlesRefusal(const QStringList& missing);
// The reason for a sheet with no line under its titles.
QString NoImportLinesText();
// "第n行：" of the sheet row (0-based) in the operator's counting.
QString ImportLinePrefix(int sheetRow);
// The reason for a file that cannot be read as a workbook (`error`: the reader's words).
QString UnreadableImportText(const QString& error);

// Loads the file an import was given; a file that is no readable workbook, or one without sheets,
// is told (caption "提示") and answers false.
bool LoadImportWorkbook(const QString& path, Workbook* book);
// Whether the sheet carries the template's titles and a line under them (a value in `lineColumn` of
// the second row); what is wrong is told (caption "提示") and answers false.
bool SheetMatchesTemplate(const Sheet& sheet, const QStringList& titles, int lineColumn = 0);

// The widths of a table's text columns, as a dataset opened on the table gives them.
class ImportColumnWidths {
  public:
    explicit ImportColumnWidths(const ClientDataSet& table);
    // Why the value does not fit the field's column, naming the sheet's title; empty when it fits
    // (blanks past the width are cut, as the server cuts them).
    QString refusal(const QString& field, const QString& title, const QString& value) const;
    int width(const QString& field) const;

  private:
    QHash<QString, int> widths_; // lower-case field -> characters
};

// Tells the reasons of the refused lines in one message (the first twenty, the rest counted); nothing
// when there are none.
void TellRefusedLines(const QStringList& reasons);
// Tells the reasons of the lines that stop an import taking its file whole: nothing of the file was
// imported. Nothing when there are none.
void TellRefusedFile(const QStringList& reasons);

} // namespace tarvik
