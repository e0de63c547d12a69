/*
 * Draws document numbers made of a four-digit month and a six-digit serial. The handler checks the
 * month and the kind, highestSerial finds the largest serial already stored, and reserveNextSerial
 * takes that as its starting point and reserves the next one. The handler and the registration
 * both look the kind up through kindOf, so they agree on its table.
 */
#include "appserver/procedures/contractnumber.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

constexpr int kSerialWidth = 6;
// The largest serial that fits into kSerialWidth digits; the two constants must change together.
constexpr qint64 kMaxSerial = 999999;

struct NumberedKind {
    const char* kind;
    const char* table;
    const char* column;
};

// A further kind needs only a row here. The kind must be in lower case, because kindOf lowers the
// argument before it compares.
constexpr NumberedKind kTables[] = {
    {"xsht", "xsht", "htbh"},
};

// Accepts ASCII digits only and refuses empty text; QChar::isDigit would also let other scripts'
// digits through.
bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The highest serial of the month among the stored numbers of the table (numbers of another shape
// are passed over).
qint64 highestSerial(Database& db, const NumberedKind& t, const QString& prefix) {
    if (!db.tableExists(QLatin1String(t.table))) return 0;
    const QString col = db.quoteIdentifier(QLatin1String(t.column));
    // For prefix "2405" this takes six characters from position 5 of numbers exactly 10 long, so
    // "2405000012" gives "000012". With equal widths, descending text order is also descending
    // numeric order.
    auto st =
        db.prepare(QStringLiteral("select substr(rtrim(%1), %2, %3) from %4 where substr(%1, 1, %5) = ?1 "
                                  "and length(rtrim(%1)) = %6 order by 1 desc")
                       .arg(col)
                       .arg(prefix.size() + 1)
                       .arg(kSerialWidth)
                       .arg(db.quoteIdentifier(QLatin1String(t.table)))
                       .arg(prefix.size())
                       .arg(prefix.size() + kSerialWidth));
    st->bind(1, prefix);
    while (st->step()) {
        const QString serial = st->textValue(0);
        // Serials with letters can sort ahead of the digits, so the loop goes on to the first
        // purely numeric one.
        if (isDigits(serial)) return serial.toLongLong();
    }
    return 0;
}

// The table of the kind named first; null for a kind not numbered here.
const NumberedKind* kindOf(const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed().toLower();
    for (const NumberedKind& t : kTables)
        if (kind == QLatin1String(t.kind)) return &t;
    return nullptr;
}

std::optional<DataPacket> spGetLongZyh(ProcedureContext& ctx, const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed().toLower();
    const QString yymm = procArgText(args, 1).trimmed();
    if (yymm.size() != 4 || !isDigits(yymm))
        throw ServerError(QStringLiteral("编号月份不正确：%1").arg(yymm));
    const NumberedKind* table = kindOf(args);
    if (!table) throw ServerError(QStringLiteral("没有这种编号：%1").arg(kind));
    const qint64 next = reserveNextSerial(ctx.db, QStringLiteral("sp_get_longzyh"), kind, yymm, QString(),
                                          highestSerial(ctx.db, *table, yymm), kMaxSerial);
    // Zero padding keeps the length fixed, which highestSerial relies on: 13 in month 2405 becomes
    // "2405000013".
    return singleTextRow(QStringLiteral("zyh"),
                         yymm + QStringLiteral("%1").arg(next, kSerialWidth, 10, QLatin1Char('0')), 10);
}

} // namespace

void registerContractNumberProcedures(ProcedureRegistry& registry) {
    // The second function names the table behind the requested kind, or gives an empty string for
    // an unknown kind.
    registry.addNumberDraw(QStringLiteral("sp_get_longzyh"), spGetLongZyh, [](const QVariantList& args) {
        const NumberedKind* k = kindOf(args);
        return k ? QString::fromLatin1(k->table) : QString();
    });
}

} // namespace tarvik
