#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>
#include <memory>

namespace tarvik {

// A word-processor template (.docx) filled with values: every "<#name>" placeholder is replaced,
// also when the editor split it across several runs of a paragraph; table rows are filled,
// repeated per record and appended, cells merged. The result is written to a new file only when it
// is complete.
//
//   DocxTemplate doc;
//   if (!doc.open(templateFile, &error)) { ShowError(error); return; }
//   doc.setValue("khxm", "张三");
//   doc.fillTableRows(0, 1, {{{"cx", "朗逸"}, {"sl", "2"}}, ...});
//   doc.saveAs(target, &error);
class DocxTemplate {
  public:
    DocxTemplate();
    ~DocxTemplate();

    // Reads the template; a missing or unreadable file gives a clear message in *error.
    bool open(const QString& templateFile, QString* error = nullptr);
    bool isOpen() const;

    // The value for "<#name>" everywhere in the document (body, headers, footers).
    void setValue(const QString& name, const QString& value);
    void setValues(const QMap<QString, QString>& values);

    int tableCount() const;
    int rowCount(int table) const;
    int columnCount(int table, int row) const;
    // The texts of a table's cells, row by row (tests and checks).
    QStringList rowTexts(int table, int row) const;

    // Repeats row `templateRow` of table `table` once per record, in place of the row, each copy
    // with the record's values for its placeholders; no records removes the row.
    void fillTableRows(int table, int templateRow, const QVector<QMap<QString, QString>>& records);
    // A copy of the last row with the given cell texts, appended to the table.
    void appendTableRow(int table, const QStringList& cells);
    void setCellText(int table, int row, int col, const QString& text);
    // Joins cells of one row [firstCol, lastCol] into one (the first keeps its text).
    void mergeCells(int table, int row, int firstCol, int lastCol);
    // Joins cells of one column over rows [firstRow, lastRow].
    void mergeCellsVertically(int table, int col, int firstRow, int lastRow);
    // Aligns a cell's text: the horizontal part (left, centre, right, justified) on its paragraphs,
    // the vertical part (top, centre, bottom) on the cell; a part not given is left as it is.
    void setCellAlignment(int table, int row, int col, Qt::Alignment alignment);
    // The alignment a cell carries (the first paragraph's and the cell's own; 0 parts when none).
    Qt::Alignment cellAlignment(int table, int row, int col) const;

    // Writes the filled document; false with a message when it could not (nothing is left behind).
    bool saveAs(const QString& target, QString* error = nullptr);

    // The placeholders still present (after setValue, before saving).
    QStringList placeholders() const;

  private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace tarvik
