#pragma once

// Documents that the save procedures take as JSON text (a header and its lines): reading the text,
// the columns of a table a document may write, and writing a row of a document into its table.
// Texts longer than their column are refused as every save of the server refuses them.

#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvik {

class Database;

// The columns of a table a document may write: lower-case name -> (quoted column, text width, or
// one of the kinds of number column below).
constexpr int kWholeNumberColumn = -1; // integer, bigint, smallint
constexpr int kNumberColumn = -2;      // numeric, real, double precision
struct DocumentColumns {
    QHash<QString, QPair<QString, int>> byName;
};
DocumentColumns documentColumns(Database& db, const QString& table);

// The document of a procedure argument; ServerError(refusal) when it is not a JSON object.
QJsonObject parseDocument(const QString& text, const QString& refusal);

// A JSON value as the column takes it: whole numbers as integers, texts cut to the column's width
// when only blanks go; a longer text is refused. A column of numbers takes a blank text (an empty
// cell of a sheet) as no value and a text of a number as that number; another text, or a fraction
// for a column of whole numbers, is refused, so that both backends store the same or nothing.
QVariant documentValue(const QString& table, const QString& column, int width, const QJsonValue& v);

// Inserts the row's values of the table's columns (other keys are left out).
void insertDocumentRow(Database& db, const QString& table, const DocumentColumns& cols, const QJsonObject& row);

// Updates the row's values of the table's columns, except the given ones, in the rows the condition
// finds (SQL text with ? marks, its values after). Answers the rows written.
qint64 updateDocumentRow(Database& db, const QString& table, const DocumentColumns& cols, const QJsonObject& row,
                         const QStringList& except, const QString& condition, const QVariantList& conditionValues);

} // namespace tarvik
