#pragma once

// A database's refusal of a row, in the words every backend answers with: the table and columns
// named as "table.column", so that the client can put the captions of its form's fields in their
// place (platform/data/applyerrors.h reads these texts).
//   字段 t.a, t.b 的值与已有的记录重复，未写入。      a duplicate key or unique value
//   字段 t.c 不能为空，未写入。                        a missing value of a column that needs one
//   字段 t.c 的值有 m 个字符，超过了该列的宽度 n，未写入。  a text longer than its column
//   字段 t.c 的值“v”不是数值，未写入。                 a text where the column holds numbers
// and a row of another dealer than the session's (backend/dealerscope.h):
//   表 t 的这一行属于经销商 d，本经销商（o）的操作员不能修改，未写入。
// and a line whose master row does not exist (backend/dealerscope.h):
//   表 t 的这一行在表 m 中没有所属的行，未写入。
#include <QString>
#include <QStringList>

namespace tarvik {

QString DuplicateRefusal(const QString& table, const QStringList& columns);
QString MissingValueRefusal(const QString& table, const QString& column);
QString WidthRefusal(const QString& table, const QString& column, qsizetype characters, int width);
QString NotANumberRefusal(const QString& table, const QString& column, const QString& value);
QString OtherDealerRefusal(const QString& table, const QString& rowDealer, const QString& ownDealer);
// The same text with %1, %2, %3 standing for the table, the row's dealer and the session's.
QString OtherDealerRefusalPattern();
QString OrphanLineRefusal(const QString& table, const QString& master);

// SQLite's constraint texts ("UNIQUE constraint failed: t.a, t.b", "NOT NULL constraint failed:
// t.c") in those words; any other text unchanged.
QString SqliteRefusal(const QString& message);

} // namespace tarvik
