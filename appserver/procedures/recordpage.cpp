/*
 * Cuts delimited text into pieces and serves one page of a table with rank and total columns. Both
 * text functions cut through one helper, so they agree on trimming and on an empty split, and they
 * are offered to SQL text and as procedures alike. The page reader uses them to take the key
 * columns apart, hands the query to UP_GetRecordByPage, then reshapes the packet that comes back.
 */
#include "appserver/procedures/recordpage.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

// Blanks (spaces) at both ends removed; other white space is kept.
QString trimBlanks(const QString& text) {
    // Text of blanks only moves from up to to, the second loop ends at once, and the result is
    // empty.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

QStringList pieces(const QString& text, const QString& split) {
    // Trimming comes before the cut, so blanks next to an inner split stay: " a , b " gives "a "
    // and " b".
    const QString t = trimBlanks(text);
    // QString::split with an empty separator would cut between all characters; here the whole text
    // is one piece.
    if (split.isEmpty()) return {t};
    return t.split(split);
}

int countArg(const QVariantList& args, int i, int fallback) {
    bool ok = false;
    // Absent, null and non-numeric arguments all fail toInt and give the fallback.
    const int v = procArgText(args, i).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The generic page reader does the reading; this one words its order and numbers its rows.
std::optional<DataPacket> recordByPage(ProcedureContext& ctx, const QVariantList& args) {
    const Procedure* reader = otherProcedure(ctx, QStringLiteral("UP_GetRecordByPage"));
    if (!reader) throw ServerError(QStringLiteral("分页处理不可用"));
    const QString key = procArgText(args, 1).trimmed(), sort = procArgText(args, 2).trimmed();
    QString order = sort;
    // Key columns missing from the sort are appended so that rows with equal sort values keep
    // their place from page to page: sort "a desc" with key "a,b" becomes "a desc, b".
    if (!sort.isEmpty()) {
        const int n = splitLength(key, QStringLiteral(","));
        for (int i = 1; i <= n; ++i) {
            const QString k = splitOfIndex(key, QStringLiteral(","), i).trimmed();
            if (!k.isEmpty() && !order.contains(k, Qt::CaseInsensitive)) order += QStringLiteral(", ") + k;
        }
    }
    const int page = qMax(1, countArg(args, 3, 1));
    const int size = countArg(args, 4, 10) >= 1 ? countArg(args, 4, 10) : 10;
    const QString show = procArgText(args, 5).trimmed();
    DataPacket read = *(*reader)(ctx, {procArgText(args, 0), key, page, size,
                                       show.isEmpty() ? QStringLiteral("*") : show, order,
                                       procArgText(args, 6)});
    DataPacket out;
    FieldDef rank;
    rank.name = QStringLiteral("rowRank");
    rank.type = FieldType::LargeInt;
    out.fields.push_back(rank);
    out.fields += read.fields;
    if (!out.fields.isEmpty()) out.fields.last().name = QStringLiteral("recordTotalCount");
    // Ranks continue over pages: page 3 of size 20 starts from 40, so its first row gets 41. The
    // qint64 cast keeps the product from overflowing int.
    qint64 n = qint64(page - 1) * size;
    for (Row& r : read.rows) {
        r.prepend(QVariant(++n));
        out.rows.push_back(r);
    }
    return out;
}

} // namespace

QString splitOfIndex(const QString& text, const QString& split, int index) {
    const QStringList p = pieces(text, split);
    // The list has at least one piece even for empty text, so the bounds hold: of "a,b,c", index 0
    // gives "a" and index 5 gives "c".
    return p.at(qBound(1, index, int(p.size())) - 1);
}

int splitLength(const QString& text, const QString& split) {
    // At most one empty end piece is dropped: "a,b," counts 2, "a,," also 2, and empty text 1.
    QStringList p = pieces(text, split);
    // A split at the very end opens no piece.
    if (p.size() > 1 && p.last().isEmpty()) p.removeLast();
    return int(p.size());
}

QVector<SqlFunction> splitSqlFunctions() {
    return {
        SqlFunction{QStringLiteral("GetSplitOfIndex"), 3,
                    [](Database&, const QVariantList& args) -> QVariant {
                        return splitOfIndex(procArgText(args, 0), procArgText(args, 1), countArg(args, 2, 1));
                    }},
        SqlFunction{QStringLiteral("GetSplitLength"), 2, [](Database&, const QVariantList& args) -> QVariant {
                        return splitLength(procArgText(args, 0), procArgText(args, 1));
                    }}};
}

void registerRecordPageProcedures(ProcedureRegistry& registry) {
    const QString value = QStringLiteral("value");
    registry.add(QStringLiteral("GetSplitOfIndex"), functionAsProcedure(QStringLiteral("GetSplitOfIndex"), 3,
                                                                        resultField(value, FieldType::Memo)));
    registry.add(
        QStringLiteral("GetSplitLength"),
        functionAsProcedure(QStringLiteral("GetSplitLength"), 2, resultField(value, FieldType::Integer)));
    registry.addReader(QStringLiteral("SP_GetRecordByPage"), recordByPage);
}

} // namespace tarvik
