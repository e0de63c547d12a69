#pragma once

#include <QString>

namespace tarvik {

class Database;
struct ProcedureContext;

// Reserves the next serial of a numbering series (procedure, kind, prefix, dealer scope): the larger
// of highestExisting and the last serial handed out, plus 1. Must run inside a write transaction,
// so that two callers never receive the same serial. Throws ServerError beyond maxSerial.
qint64 reserveNextSerial(Database& db, const QString& series, const QString& kind, const QString& prefix,
                         const QString& dealer, qint64 highestExisting, qint64 maxSerial);

// The next work number of a kind as sp_getzyh answers it (prefix and a four-digit serial).
QString nextWorkNumber(ProcedureContext& ctx, const QString& kind, const QString& prefix, const QString& dealer);

// The next order number of a kind as sp_getddh answers it (yymm and a five-digit serial). sp_getbh
// answers the next line number of a document ('fpxg': an invoice change request of a contract),
// reserved the same way, or proposes the next service card number of an outlet ('t_icxx'), which the
// save takes in its transaction (sp_takebh), so that a dialog closed without saving burns no number.
QString nextOrderNumber(ProcedureContext& ctx, const QString& kind, const QString& yymm, const QString& dealer);

} // namespace tarvik
