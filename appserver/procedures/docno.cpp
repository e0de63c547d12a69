// Document numbering: sp_getddh (prefix letter + yymm + five-digit serial), sp_getzyh
// (yyyymm + four-digit serial) and sp_getbh (the number of a line within its document, a service
// card's number within its outlet). Numbers are reserved in sys_docno inside the caller's write
// transaction, so two workstations asking at once receive different numbers even before either
// has saved its document.
#include "appserver/procedures/docno.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "appserver/schemainstaller.h"

namespace tarvik {

namespace {

struct Kind {
    const char* kind;
    const char* table;
    const char* column;
    const char* dealerColumn; // null: the numbers of all dealers count
};

constexpr Kind kDdhKinds[] = {
    {"ddml", "ddml", "ddh", "jxsh"},
    {"rkml", "rkml", "rkdh", nullptr},
    {"jxs_xsjl", "jxs_xsjl", "xsdh", nullptr},
    {"jxs_scfxbg", "jxs_scfxbg", "zyh", nullptr},
    {"jxs_gkjd", "jxs_gkjd", "zyh", "jxsh"},
    {"jxs_cxjh", "jxs_cxjh", "zyh", nullptr},
    {"jxs_tccl", "jxs_tccl", "zyh", nullptr},
    {"htsk", "htsk", "zyh", "jxsh"},
    {"cwdk", "cwdk", "zyh", "jxsh"},
    {"scsjsqml", "scsjsqml", "zyh", nullptr},
    {"klb", "klb", "zyh", "jxsh"},
    {"dhjl", "dhjl", "zyh", "jxsh"},
    {"wlklb", "wlklb", "zyh", "jxsh"},
    {"schdml", "schdml", "zyh", "jxsh"},
};

constexpr Kind kZyhKinds[] = {
    {"ddml", "ddml", "xszyh", nullptr},
    {"rkml", "rkml", "rkzyh", nullptr},
    {"ysxxml", "ysxxml", "ydh", nullptr},
    {"dhjhml", "dhjhml", "zyh", nullptr},
    {"scddml", "scddml", "sczyh", nullptr},
    {"jhscddml", "jhscddml", "sczyh", nullptr},
    {"xsht", "xsht", "htbh", nullptr},
    {"jqjl", "jqjl", "zyh", nullptr},
    {"jxs_scfxbg", "jxs_scfxbg", "zyh", nullptr},
    {"jxs_encxml", "jxs_encxml", "zyh", nullptr},
    {"jxs_ewcxml", "jxs_ewcxml", "zyh", nullptr},
    {"jxs_xzcxml", "jxs_xzcxml", "zyh", nullptr},
    {"jxs_yccxml", "jxs_yccxml", "zyh", nullptr},
    {"jxs_zxcxml", "jxs_zxcxml", "zyh", nullptr},
    {"jxs_kycxml", "jxs_kycxml", "zyh", nullptr},
    {"dbml", "dbml", "zyh", nullptr},
    {"wlfzsqbg", "wlfzsqbg", "zyh", nullptr},
    {"jzppjc", "jzppjc", "zyh", nullptr},
    {"fgssqbg", "fgssqbg", "zyh", nullptr},
    {"dkhsqbg", "dkhsqbg", "zyh", nullptr},
    {"wgjbbg", "wgjbbg", "zyh", nullptr},
    {"ykjl", "ykjl", "zyh", nullptr},
    {"qdjs", "qdjs", "zyh", nullptr},
    {"ckdbml", "ckdbml", "zyh", nullptr},
    {"tcclml", "tcclml", "zyh", nullptr},
    {"sczlbbbg", "sczlbbbg", "zyh", nullptr},
    {"fgssqml", "fgssqml", "zyh", nullptr},
    {"gkbjml", "gkbjml", "zyh", nullptr},
    {"klb", "klb", "zyh", nullptr},
    {"dhjl", "dhjl", "zyh", nullptr},
    {"khscsj", "khscsj", "zyh", nullptr},
    {"ggcb", "ggcb", "zyh", nullptr},
    {"jxsrkml", "jxsrkml", "zyh", nullptr},
    {"jxszgml", "jxszgml", "zyh", nullptr},
    {"scsjml", "scsjml", "zyh", nullptr},
    {"hjxx", "hjxx", "sqdh", nullptr},
    {"zscddml", "zscddml", "sczyh", nullptr},
    {"tsxx", "tsxx", "bh", nullptr},
    {"zdscxxfk", "zdscxxfk", "bgh", "jxsh"},
    {"khyjgl", "t_khyj", "YJDH", "fwzh"},
};

template <size_t N> const Kind* findKind(const Kind (&kinds)[N], const QString& kind) {
    const QString k = kind.trimmed().toLower();
    for (const Kind& e : kinds)
        if (k == QLatin1String(e.kind)) return &e;
    return nullptr;
}

// The highest serial among the numbers of a kind: the serial is `width` digits starting at
// character `serialStart` (1-based) of the numbers whose characters from `prefixStart` equal prefix.
// Numbers whose serial is not all digits are passed over. 0 when there is none or no table.
qint64 highestSerial(Database& db, const Kind& k, const QString& prefix, int prefixStart, int serialStart,
                     int width, const QString& dealer) {
    if (!db.tableExists(QLatin1String(k.table))) return 0;
    const QString col = db.quoteIdentifier(QLatin1String(k.column));
    QString sql =
        QStringLiteral("select substr(%1, %2, %3) from %4 where substr(%1, %5, %6) = ?1 and length(%1) >= %7")
            .arg(col)
            .arg(serialStart)
            .arg(width)
            .arg(db.quoteIdentifier(QLatin1String(k.table)))
            .arg(prefixStart)
            .arg(prefix.size())
            .arg(serialStart + width - 1);
    if (k.dealerColumn)
        sql += QStringLiteral(" and %1 = ?2").arg(db.quoteIdentifier(QLatin1String(k.dealerColumn)));
    sql += QStringLiteral(" order by 1 desc");
    auto st = db.prepare(sql);
    st->bind(1, prefix);
    if (k.dealerColumn) st->bind(2, dealer);
    while (st->step()) {
        const QString serial = st->textValue(0);
        bool digits = serial.size() == width;
        for (QChar c : serial)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits) return serial.toLongLong();
    }
    return 0;
}

std::optional<DataPacket> spGetDdh(ProcedureContext& ctx, const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed();
    const QString yymm = procArgText(args, 1).trimmed();
    // The numbers are always the session's dealer's: another dealer named is passed over.
    const QString dealer = ctx.dealerOr(procArgText(args, 2));
    const Kind* k = findKind(kDdhKinds, kind);
    if (!k) return singleTextRow(QStringLiteral("ddh"), yymm + QStringLiteral("00001"), 9);
    const QString scope = k->dealerColumn ? dealer : QString();
    const qint64 highest = highestSerial(ctx.db, *k, yymm, 2, 2 + int(yymm.size()), 5, dealer);
    const qint64 next =
        reserveNextSerial(ctx.db, QStringLiteral("sp_getddh"), kind.toLower(), yymm, scope, highest, 99999);
    return singleTextRow(QStringLiteral("ddh"),
                         yymm + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0')), 9);
}

std::optional<DataPacket> spGetZyh(ProcedureContext& ctx, const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed();
    // The month is a char(6) parameter: a whole date given for it is cut to its month.
    const QString prefix = procArgText(args, 1).trimmed().left(6);
    const QString dealer = ctx.dealerOr(procArgText(args, 2));
    const Kind* k = findKind(kZyhKinds, kind);
    if (!k) return singleTextRow(QStringLiteral("zyh"), prefix + QStringLiteral("0001"), 10);
    const QString scope = k->dealerColumn ? dealer : QString();
    const qint64 highest = highestSerial(ctx.db, *k, prefix, 1, 1 + int(prefix.size()), 4, dealer);
    const qint64 next =
        reserveNextSerial(ctx.db, QStringLiteral("sp_getzyh"), kind.toLower(), prefix, scope, highest, 9999);
    return singleTextRow(QStringLiteral("zyh"),
                         prefix + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0')), 10);
}

// The documents the numbers of sp_getddh's and sp_getzyh's kind (named first) number; none for a
// kind they do not know, whose number they answer without reserving it.
template <size_t N> NumberedTable documentsOf(const Kind (&kinds)[N]) {
    return [&kinds](const QVariantList& args) {
        const Kind* k = findKind(kinds, procArgText(args, 0));
        return k ? QString::fromLatin1(k->table) : QString();
    };
}

// The highest card number of an outlet, trimmed; empty when it has no card.
QString highestCardNumber(Database& db, const QString& dealer, const QString& outlet) {
    if (!db.tableExists(QStringLiteral("T_ICXX"))) return QString();
    return db.scalar(QStringLiteral("select max(ICBH) from T_ICXX where FWZH = ?1 and coalesce(FC, '') = ?2"),
                     {dealer, outlet})
        .toString()
        .trimmed();
}

// sp_getbh kind, dealer, key: the next line number of a document (an invoice change request of a
// contract: 'fpxg', the dealer and the contract number; an integer from 1), reserved, or the service
// card number an outlet's issue proposes ('t_icxx', the dealer and the outlet code): the highest card
// number plus one, with leading zeros to its width; empty when there is no card yet or the highest
// number holds a letter (the operator types the number then). The card number is only proposed, not
// reserved: a dialog closed without saving leaves no gap, and the save takes it (sp_takebh).
std::optional<DataPacket> spGetBh(ProcedureContext& ctx, const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed().toLower();
    const QString dealer = ctx.dealerOr(procArgText(args, 1));
    const QString key = procArgText(args, 2).trimmed();
    Database& db = ctx.db;
    if (kind == QLatin1String("fpxg")) {
        const QVariant highest =
            db.tableExists(QStringLiteral("fpxg"))
                ? db.scalar(QStringLiteral("select max(bh) from fpxg where jxsh = ?1 and htbh = ?2"),
                            {dealer, key})
                : QVariant();
        const qint64 next = reserveNextSerial(db, QStringLiteral("sp_getbh"), kind, key, dealer,
                                              std::max<qint64>(0, highest.toLongLong()), 2147483647);
        return singleTextRow(QStringLiteral("bh"), QString::number(next), 10);
    }
    if (kind == QLatin1String("t_icxx")) {
        const QString highest = highestCardNumber(db, dealer, key);
        bool digits = !highest.isEmpty();
        for (QChar c : highest)
            digits = digits && c >= u'0' && c <= u'9';
        bool ok = false;
        const qint64 n = digits ? highest.toLongLong(&ok) : 0;
        if (!ok || n >= 999999999999999999LL) return singleTextRow(QStringLiteral("bh"), QString(), 20);
        return singleTextRow(QStringLiteral("bh"),
                             QStringLiteral("%1").arg(n + 1, int(highest.size()), 10, QLatin1Char('0')), 20);
    }
    throw ServerError(QStringLiteral("未知的编号种类：%1").arg(kind.left(20)));
}

// The documents sp_getbh's reserved numbers number: the invoice change requests; a card number is
// only proposed.
QString lineNumberedTable(const QVariantList& args) {
    return procArgText(args, 0).trimmed().compare(QLatin1String("fpxg"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("fpxg")
               : QString();
}

// sp_takebh 't_icxx', dealer, outlet, number: run first in the transaction that stores a new card's
// row, takes the card number for it; refused when a card of the outlet holds that number already (another
// workstation stored it since the dialog proposed it). An empty number (the outlet numbers no cards)
// takes nothing. The write gate holds every other save until this one commits, so no second card
// can take the number between the check and the insert.
std::optional<DataPacket> spTakeBh(ProcedureContext& ctx, const QVariantList& args) {
    const QString kind = procArgText(args, 0).trimmed().toLower();
    if (kind != QLatin1String("t_icxx"))
        throw ServerError(QStringLiteral("未知的编号种类：%1").arg(kind.left(20)));
    const QString dealer = ctx.dealerOr(procArgText(args, 1));
    const QString outlet = procArgText(args, 2).trimmed();
    const QString number = procArgText(args, 3).trimmed();
    if (number.isEmpty()) return std::nullopt;
    const qint64 taken =
        ctx.db
            .scalar(QStringLiteral("select count(*) from T_ICXX where FWZH = ?1 and coalesce(FC, '') = ?2 and "
                                   "rtrim(ICBH) = ?3"),
                    {dealer, outlet, number})
            .toLongLong();
    if (taken > 0) throw ServerError(QStringLiteral("卡号%1已被使用").arg(number.left(20)));
    return std::nullopt;
}

} // namespace

qint64 reserveNextSerial(Database& db, const QString& series, const QString& kind, const QString& prefix,
                         const QString& dealer, qint64 highestExisting, qint64 maxSerial) {
    SchemaInstaller::ensureDocumentNumberTable(db);
    const QVariantList key{series, kind, prefix, dealer};
    const QVariant last =
        db.scalar(QStringLiteral("select last_serial from sys_docno where series = ?1 and kind = ?2 "
                                 "and prefix = ?3 and dealer = ?4"),
                  key);
    const qint64 next = std::max(highestExisting, last.isNull() ? qint64(0) : last.toLongLong()) + 1;
    if (next > maxSerial)
        throw ServerError(QStringLiteral("编号已用完：%1 %2 已达到 %3").arg(kind, prefix).arg(maxSerial));
    if (last.isNull()) {
        db.exec(QStringLiteral("insert into sys_docno (series, kind, prefix, dealer, last_serial) values "
                               "(?1, ?2, ?3, ?4, ?5)"),
                key + QVariantList{next});
    } else {
        db.exec(QStringLiteral(
                    "update sys_docno set last_serial = ?5 where series = ?1 and kind = ?2 and prefix = ?3 "
                    "and dealer = ?4"),
                key + QVariantList{next});
    }
    return next;
}

QString nextWorkNumber(ProcedureContext& ctx, const QString& kind, const QString& prefix, const QString& dealer) {
    const std::optional<DataPacket> p = spGetZyh(ctx, {kind, prefix, dealer});
    return p->rows.first().first().toString();
}

QString nextOrderNumber(ProcedureContext& ctx, const QString& kind, const QString& yymm, const QString& dealer) {
    const std::optional<DataPacket> p = spGetDdh(ctx, {kind, yymm, dealer});
    return p->rows.first().first().toString();
}

void registerDocumentNumberProcedures(ProcedureRegistry& registry) {
    registry.addNumberDraw(QStringLiteral("sp_getddh"), spGetDdh, documentsOf(kDdhKinds));
    registry.addNumberDraw(QStringLiteral("sp_getzyh"), spGetZyh, documentsOf(kZyhKinds));
    registry.addNumberDraw(QStringLiteral("sp_getbh"), spGetBh, lineNumberedTable);
    registry.add(QStringLiteral("sp_takebh"), spTakeBh);
}

} // namespace tarvik
