#pragma once

// Helpers of the step tables (steps_*.cpp).
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

inline QVariant textOrNull(const char* s) {
    return s ? QVariant(u(s)) : QVariant();
}

// One insert of many rows: `head` names the table and columns ("insert into t (a, b)"), `values` holds
// the rows one after another, `width` values each.
inline Op insertRows(const char* head, int width, const QVariantList& values) {
    QStringList marks(width, QStringLiteral("?"));
    const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList rows;
    for (qsizetype i = 0; i < values.size() / width; ++i)
        rows << row;
    return data(u(head) + QStringLiteral(" values ") + rows.join(QStringLiteral(", ")), values);
}

// A row of the dealer function catalogue.
inline Op menu(const char* gndm, const char* gnmc, const char* qxdm, const char* sfcd = nullptr,
               const char* gnpy = nullptr, const char* memo = nullptr) {
    return data(
        QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) values (?, ?, ?, ?, ?, ?)"),
        {u(gndm), u(gnmc), textOrNull(memo), textOrNull(sfcd), textOrNull(gnpy), u(qxdm)});
}

// A system parameter.
inline Op parameter(const char* bh, const char* mc, const char* memo, const char* bz) {
    return data(QStringLiteral("insert into cssz (bh, mc, memo, bz) values (?, ?, ?, ?)"),
                {u(bh), u(mc), u(memo), textOrNull(bz)});
}

// The pieces of the batch steps, for the units that take them with `using namespace pieces;` (a
// namespace of their own, so that the units with pieces of the same names keep theirs).
namespace pieces {

// A piece run whatever the catalogue holds.
inline Piece plain(QVector<Op> ops) {
    return Piece{Guard{}, std::move(ops)};
}

// A column added only when the table lacks it.
inline Piece addMissing(const char* table, Column c) {
    return Piece{Guard{CheckKind::Column, u(table), c.name, false}, {addColumn(table, c)}};
}

inline QVector<Piece> addMissing(const char* table, QVector<Column> cs) {
    QVector<Piece> out;
    for (Column& c : cs)
        out << addMissing(table, std::move(c));
    return out;
}

// A table made only when the database lacks it.
inline Piece createMissing(Op create) {
    const QString name = create.table;
    return Piece{Guard{CheckKind::Table, name, QString(), false}, {std::move(create)}};
}

// Columns of one type (and default), nullable.
inline QVector<Column> typed(const char* type, std::initializer_list<const char*> names,
                             const char* defaultSql = nullptr) {
    QVector<Column> out;
    for (const char* n : names)
        out << col(n, type, false, defaultSql);
    return out;
}

inline QVector<Piece> addMissing(const char* table, const char* type,
                                 std::initializer_list<const char*> names) {
    return addMissing(table, typed(type, names));
}

// A step whose guarded pieces the client leaves out when their object is there already.
inline Step batchStep(const char* version, QVector<Piece> pieces) {
    Step st;
    st.version = st.stores = u(version);
    st.batch = true;
    st.pieces = std::move(pieces);
    return st;
}

} // namespace pieces

// The contracts with their dealer's short name and authorisation, as the head office reads them.
QString contractsView(bool withBrand);

// The vehicle-return trigger in the form of a step: an approved customer return deletes the archive
// and marks the handed-over contract returned, voiding its receipts and marking its prospect lost as
// the form says.
Op customerReturnTrigger(bool voidReceipts, bool loseProspect);

// The archive insert trigger in the form of a step: the sold vehicle leaves the dealer's stock; the
// forms up to 1.13.0409.01 also copy the archive into the after-sales system while D9 is "1" (a vehicle
// it knows is changed there, a new one is added with a new customer, from 1.12.1231.01 on of class
// "一般客户").
enum class ArchiveCopy { None, AfterSales, AfterSalesWithClass };
Op archiveInsertTrigger(ArchiveCopy copy);

} // namespace tarvik::schema
