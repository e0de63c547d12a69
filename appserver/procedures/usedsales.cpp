#include "appserver/procedures/usedsales.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "appserver/sessionrules.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace tarvik {

namespace {

// The columns a released deal loses (its sale), besides zyh1, which goes back to "000000".
const char* const kSaleColumns[] = {"kh_zyh1", "xjsj1",   "kh_mc1",      "kh_dh1",   "kh_xb1", "kh_lxdh1",
                                    "kh_lxr1", "kh_sfzh1", "kh_address1", "kh_memo1", "xjczy1", "xsy1",
                                    "qdkh",    "sglx",     "memo1",       "zt1",      "xs",     "khlx"};

QString jsonText(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toVariant().toString().trimmed();
}

// The trimmed sale state of the deal, or null when there is no such deal.
std::optional<QString> saleState(Database& db, const QString& jxsh, const QString& zyh) {
    auto st = db.prepare(QStringLiteral("select coalesce(zt1, '') from esc_jy where rtrim(jxsh) = ?1 and "
                                        "rtrim(zyh) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, zyh);
    if (!st->step()) return std::nullopt;
    return st->textValue(0).trimmed();
}

// Runs another procedure of the server inside the calling transaction.
std::optional<DataPacket> runProcedure(ProcedureContext& ctx, const char* name, const QVariantList& args) {
    const Procedure* proc = otherProcedure(ctx, QLatin1String(name));
    if (!proc) throw ServerError(QStringLiteral("找不到过程 %1").arg(QLatin1String(name)));
    return (*proc)(ctx, args);
}

// The next deal number of the dealer for the server's month, as sp_getzyh_esc reserves it.
QString newDealNumber(ProcedureContext& ctx, const QString& jxsh) {
    const std::optional<DataPacket> p =
        runProcedure(ctx, "sp_getzyh_esc", {QStringLiteral("esc_cg_ddml"), serverToday(), jxsh, QStringLiteral("0")});
    const QString zyh = p && !p->rows.isEmpty() ? p->rows.first().value(0).toString().trimmed() : QString();
    if (zyh.isEmpty()) throw ServerError(QStringLiteral("无法取得二手车流水号。"));
    return zyh;
}

std::optional<DataPacket> saveUsedCarSale(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车销售单数据格式错误"));
    const QString jxsh = jsonText(d, "jxsh"), dph = jsonText(d, "dph"), release = jsonText(d, "release");
    const bool confirm = jsonText(d, "action") == QLatin1String("confirm");
    QString zyh = jsonText(d, "zyh");
    if (jxsh.isEmpty()) throw ServerError(QStringLiteral("经销商号不能为空。"));
    if (dph.isEmpty()) throw ServerError(QStringLiteral("请输入底盘号！"));
    const QString changed = QStringLiteral("该销售单的状态已经改变，请重新检索。");

    if (!zyh.isEmpty()) {
        const std::optional<QString> state = saleState(db, jxsh, zyh);
        if (!state) throw ServerError(QStringLiteral("找不到二手车销售单%1。").arg(zyh));
        const bool startsHere = confirm ? *state == QLatin1String("1")
                                        : state->isEmpty() || *state == QLatin1String("1");
        // The state the client read, when it says: another workstation's sale in between is refused.
        const bool unchanged = !d.contains(QLatin1String("from")) || jsonText(d, "from") == *state;
        if (!startsHere || !unchanged) throw ServerError(changed);
    }
    // One sale per car: no other deal's sale holds it (the deal being left by a change of car aside).
    if (db.scalar(QStringLiteral("select count(*) from esc_jy where rtrim(dph) = ?1 and "
                                 "coalesce(rtrim(xs), '') <> '' and not (rtrim(jxsh) = ?2 and "
                                 "(rtrim(zyh) = ?3 or rtrim(zyh) = ?4))"),
                  {dph, jxsh, zyh, release})
            .toInt() > 0)
        throw ServerError(QStringLiteral("此车辆已有销售合同，不能重复销售！"));

    if (!release.isEmpty() && release != zyh) {
        // Leaving the deal for another car is 换车's: the save is judged as the procedure's call for
        // that action ("hc"), whose declaration names its right, not by the sale's save rights alone.
        if (ctx.rules) ctx.rules->checkProcedure(QStringLiteral("sp_esc_xs_bc"), {QStringLiteral("hc")});
        const std::optional<QString> state = saleState(db, jxsh, release);
        if (!state || !(state->isEmpty() || *state == QLatin1String("1"))) throw ServerError(changed);
        QStringList sets{QStringLiteral("zyh1 = '000000'")};
        for (const char* c : kSaleColumns)
            sets << QStringLiteral("%1 = null").arg(QLatin1String(c));
        db.exec(QStringLiteral("update esc_jy set %1 where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2")
                    .arg(sets.join(QStringLiteral(", "))),
                {jxsh, release});
    }

    QJsonObject row = d.value(QLatin1String("row")).toObject();
    row.insert(QStringLiteral("dph"), dph);
    row.insert(QStringLiteral("xs"), QStringLiteral("1"));
    row.insert(QStringLiteral("zt1"), confirm ? QStringLiteral("2") : QStringLiteral("1"));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("esc_jy"));
    if (zyh.isEmpty()) {
        zyh = newDealNumber(ctx, jxsh);
        row.insert(QStringLiteral("jxsh"), jxsh);
        row.insert(QStringLiteral("zyh"), zyh);
        if (jsonText(row, "zyh1").isEmpty()) row.insert(QStringLiteral("zyh1"), QStringLiteral("000000"));
        insertDocumentRow(db, QStringLiteral("esc_jy"), cols, row);
    } else {
        updateDocumentRow(db, QStringLiteral("esc_jy"), cols, row, {QStringLiteral("jxsh"), QStringLiteral("zyh")},
                          QStringLiteral("rtrim(jxsh) = ? and rtrim(zyh) = ?"), {jxsh, zyh});
    }
    return singleTextRow(QStringLiteral("zyh"), zyh, 10);
}

// The stock row of a car: its state and its deal number, or null.
std::optional<QPair<QString, QString>> stockRow(Database& db, const QString& jxsh, const QString& dph) {
    auto st = db.prepare(QStringLiteral("select coalesce(zt, ''), coalesce(dd_zyh, '') from esc_clkc where "
                                        "rtrim(jxsh) = ?1 and rtrim(dph) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, dph);
    if (!st->step()) return std::nullopt;
    return QPair<QString, QString>{st->textValue(0).trimmed(), st->textValue(1).trimmed()};
}

// Takes a stock car into stock ("in": state "0" to "1", its deal 已入库 with the stock-in day) or
// revokes that ("out": "1" or "2" back to "0", the deal 审核通过 again), with the stock row's own
// edits, and gives every stock car without a vehicle record its record: one transaction.
std::optional<DataPacket> stockIn(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车入库数据格式错误"));
    const QString jxsh = jsonText(d, "jxsh"), dph = jsonText(d, "dph");
    const bool in = jsonText(d, "action") == QLatin1String("in");
    const std::optional<QPair<QString, QString>> stock = stockRow(db, jxsh, dph);
    if (!stock) throw ServerError(QStringLiteral("库存中不存在此车辆！"));
    const bool from = in ? stock->first == QLatin1String("0")
                         : stock->first == QLatin1String("1") || stock->first == QLatin1String("2");
    if (!from) throw ServerError(QStringLiteral("该车辆的库存状态已经改变，请重新检索。"));
    QJsonObject row = d.value(QLatin1String("row")).toObject();
    // The stock-in day: the first eight characters of the stock-in time, read as yyyymmdd.
    const QString day = jsonText(d, "rksj").left(8);
    const bool digits = std::all_of(day.begin(), day.end(), [](QChar c) { return c.isDigit(); });
    if (in && !(digits && QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()))
        throw ServerError(QStringLiteral("入库日期格式错误！"));
    row.insert(QStringLiteral("zt"), in ? QStringLiteral("1") : QStringLiteral("0"));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("esc_clkc"));
    updateDocumentRow(db, QStringLiteral("esc_clkc"), cols, row, {QStringLiteral("jxsh"), QStringLiteral("dph")},
                      QStringLiteral("rtrim(jxsh) = ? and rtrim(dph) = ?"), {jxsh, dph});
    const QString pic = jsonText(d, "pic");
    if (!pic.isEmpty())
        db.exec(QStringLiteral("update esc_clkc set pic = ?1 where rtrim(jxsh) = ?2 and rtrim(dph) = ?3"),
                {QByteArray::fromBase64(pic.toLatin1()), jxsh, dph});
    if (!stock->second.isEmpty())
        db.exec(QStringLiteral("update esc_jy set kcrq = ?1, zt = ?2 where rtrim(jxsh) = ?3 and rtrim(zyh) = ?4"),
                {in ? day : QString(), in ? QStringLiteral("5") : QStringLiteral("3"), jxsh, stock->second});
    runProcedure(ctx, "esc_clmxzk_cr", {});
    return std::nullopt;
}

// Writes the changes of a document's rows into the table: each {"kind": "insert" | "update" |
// "delete", "key": the row's key as it was read, "row": the values written}; an update or delete
// that finds no row is refused.
void applyKeyedChanges(Database& db, const QString& table, const QStringList& keyColumns, const QJsonArray& changes) {
    const DocumentColumns cols = documentColumns(db, table);
    for (const QJsonValue& v : changes) {
        const QJsonObject change = v.toObject();
        const QString kind = jsonText(change, "kind");
        const QJsonObject key = change.value(QLatin1String("key")).toObject();
        const QJsonObject row = change.value(QLatin1String("row")).toObject();
        if (kind == QLatin1String("insert")) {
            insertDocumentRow(db, table, cols, row);
            continue;
        }
        QStringList terms;
        QVariantList values;
        for (const QString& k : keyColumns) {
            terms << QStringLiteral("rtrim(%1) = ?").arg(cols.byName.value(k).first);
            values << jsonText(key, k.toLatin1().constData());
        }
        qint64 written = 0;
        if (kind == QLatin1String("update")) {
            written = updateDocumentRow(db, table, cols, row, {}, terms.join(QStringLiteral(" and ")), values);
        } else {
            QString where = terms.join(QStringLiteral(" and "));
            QString numbered;
            int n = 0;
            for (const QChar c : where)
                numbered += c == QLatin1Char('?') ? QStringLiteral("?%1").arg(++n) : QString(c);
            written = db.exec(QStringLiteral("delete from %1 where %2").arg(db.quoteIdentifier(table), numbered),
                              values);
        }
        if (written == 0) throw ServerError(QStringLiteral("记录已被其他用户修改或删除"));
    }
}

// Saves the cost lines of a stock car and writes the sum of the current deal's lines into its fy:
// one transaction. Answers the new fy.
std::optional<DataPacket> saveCosts(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车费用数据格式错误"));
    const QString jxsh = jsonText(d, "jxsh"), dph = jsonText(d, "dph"), zyh = jsonText(d, "zyh");
    applyKeyedChanges(db, QStringLiteral("esc_fy"), {QStringLiteral("jxsh"), QStringLiteral("dph"), QStringLiteral("fyxm")},
                      d.value(QLatin1String("changes")).toArray());
    const double fy = db.scalar(QStringLiteral("select coalesce(sum(coalesce(je, 0)), 0) from esc_fy where rtrim(dph) = "
                                               "?1 and rtrim(zyh) = ?2 and rtrim(jxsh) = ?3"),
                                {dph, zyh, jxsh})
                          .toDouble();
    db.exec(QStringLiteral("update esc_jy set fy = ?1 where rtrim(dph) = ?2 and rtrim(zyh) = ?3 and rtrim(jxsh) = ?4"),
            {fy, dph, zyh, jxsh});
    DataPacket p;
    p.fields << resultField(QStringLiteral("fy"), FieldType::Float);
    p.rows << Row{fy};
    return p;
}

// The side's net sum of a deal's payment lines into the deal: side "0" yfk = paid - received, side
// "1" yjk = received - paid. Answers the total.
double writeSideTotal(Database& db, const QString& jxsh, const QString& htbh, const QString& side) {
    auto st = db.prepare(QStringLiteral("select coalesce(sum(zcje), 0), coalesce(sum(je), 0) from escsfk where "
                                        "rtrim(jxsh) = ?1 and rtrim(htbh) = ?2 and rtrim(xzbz) = ?3"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    st->bind(3, side);
    st->step();
    const double paid = st->value(0).toDouble(), received = st->value(1).toDouble();
    st.reset();
    const bool purchase = side == QLatin1String("0");
    const double total = purchase ? paid - received : received - paid;
    db.exec(QStringLiteral("update esc_jy set %1 = ?1 where rtrim(jxsh) = ?2 and rtrim(zyh) = ?3")
                .arg(purchase ? QStringLiteral("yfk") : QStringLiteral("yjk")),
            {total, jxsh, htbh});
    return total;
}

// A side of the deal takes lines only while it is open: the purchase until it is settled, the sale
// until it is settled or invoiced; a deal of another dealer takes none.
void requireOpenSide(ProcedureContext& ctx, const QString& jxsh, const QString& htbh, const QString& side) {
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != jxsh)
        throw ServerError(QStringLiteral("只能处理本经销商的二手车款项。"));
    auto st = ctx.db.prepare(QStringLiteral("select coalesce(cwzt, '') from esc_jy where rtrim(jxsh) = ?1 and "
                                             "rtrim(zyh) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    if (!st->step()) throw ServerError(QStringLiteral("找不到二手车销售单%1。").arg(htbh));
    const QString cwzt = st->textValue(0).trimmed();
    const bool open = side == QLatin1String("0") ? cwzt.isEmpty()
                                                 : cwzt != QLatin1String("4") && cwzt != QLatin1String("5");
    if (!open) throw ServerError(QStringLiteral("该车辆款项已经结账，不能再收付款！"));
}

// A payment line of a deal's side: numbered on the server (ten digits per dealer), written with the
// side's new total, in one transaction. Answers the line's number and the total.
std::optional<DataPacket> savePaymentLine(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    QJsonObject line = parseDocument(procArgText(args, 0), QStringLiteral("二手车收付款数据格式错误"));
    const QString jxsh = jsonText(line, "jxsh"), htbh = jsonText(line, "htbh"), side = jsonText(line, "xzbz");
    if (side != QLatin1String("0") && side != QLatin1String("1")) throw ServerError(QStringLiteral("收付款类型无效！"));
    requireOpenSide(ctx, jxsh, htbh, side);
    qint64 highest = 0;
    auto st = db.prepare(QStringLiteral("select rtrim(zyh) from escsfk where rtrim(jxsh) = ?1"));
    st->bind(1, jxsh);
    while (st->step()) {
        bool ok = false;
        const qint64 n = st->textValue(0).toLongLong(&ok);
        if (ok) highest = std::max(highest, n);
    }
    st.reset();
    const qint64 next =
        reserveNextSerial(db, QStringLiteral("sp_esc_sfk"), QStringLiteral("escsfk"), QString(), jxsh, highest,
                          9999999999LL);
    const QString zyh = QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0'));
    line.insert(QStringLiteral("zyh"), zyh);
    line.insert(QStringLiteral("bz"), QStringLiteral("1"));
    insertDocumentRow(db, QStringLiteral("escsfk"), documentColumns(db, QStringLiteral("escsfk")), line);
    const double total = writeSideTotal(db, jxsh, htbh, side);
    DataPacket p;
    p.fields << resultField(QStringLiteral("zyh"), FieldType::String, 10)
             << resultField(QStringLiteral("total"), FieldType::Float);
    p.rows << Row{zyh, total};
    return p;
}

// Deletes a payment line of an open side and writes the side's new total, in one transaction.
std::optional<DataPacket> deletePaymentLine(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1), htbh = argCode(args, 2), side = argCode(args, 3);
    requireOpenSide(ctx, jxsh, htbh, side);
    if (db.exec(QStringLiteral("delete from escsfk where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2 and rtrim(htbh) = ?3 "
                               "and rtrim(xzbz) = ?4"),
                {jxsh, zyh, htbh, side}) == 0)
        throw ServerError(QStringLiteral("记录已被其他用户修改或删除"));
    writeSideTotal(db, jxsh, htbh, side);
    return std::nullopt;
}

// A car entered straight into stock: a confirmed deal of the caller's data, numbered here, approved
// at once through escqr (which makes its stock row in state "0"), in one transaction; refused while
// a deal of the VIN is not handed over or the car stands in stock. Answers the deal's zyh.
std::optional<DataPacket> enterStockCar(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车库存数据格式错误"));
    QJsonObject row = d.value(QLatin1String("row")).toObject();
    const QString jxsh = jsonText(d, "jxsh"), dph = jsonText(row, "dph");
    if (dph.isEmpty()) throw ServerError(QStringLiteral("底盘号不能为空！"));
    if (db.scalar(QStringLiteral("select count(*) from esc_jy where rtrim(dph) = ?1 and (zt1 <> '5' or zt1 is null)"),
                  {dph})
            .toInt() > 0)
        throw ServerError(QStringLiteral("该底盘号对应车辆已在仓库，不能再次购入！"));
    if (db.scalar(QStringLiteral("select count(*) from esc_clkc where rtrim(dph) = ?1 and zt = '1'"), {dph}).toInt() > 0)
        throw ServerError(QStringLiteral("该底盘号对应车辆已在仓库，不能再次入库！"));
    const QString zyh = newDealNumber(ctx, jxsh);
    row.insert(QStringLiteral("jxsh"), jxsh);
    row.insert(QStringLiteral("zyh"), zyh);
    row.insert(QStringLiteral("zyh1"), QStringLiteral("000000"));
    row.insert(QStringLiteral("zt"), QStringLiteral("2"));
    row.insert(QStringLiteral("xjsj"), Clock::stamp());
    insertDocumentRow(db, QStringLiteral("esc_jy"), documentColumns(db, QStringLiteral("esc_jy")), row);
    const QString pic = jsonText(d, "pic");
    if (!pic.isEmpty())
        db.exec(QStringLiteral("update esc_jy set pic = ?1 where rtrim(jxsh) = ?2 and rtrim(zyh) = ?3"),
                {QByteArray::fromBase64(pic.toLatin1()), jxsh, zyh});
    runProcedure(ctx, "escqr", {jxsh, zyh, jsonText(d, "operator")});
    return singleTextRow(QStringLiteral("zyh"), zyh, 10);
}

// The tables a dealer uploads to the head office, with the columns besides jxsh that find a row.
const QHash<QString, QStringList>& uploadKeys() {
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("esc_jy"), {QStringLiteral("zyh"), QStringLiteral("dph")}},
        {QStringLiteral("esc_jxs_gkjd"), {QStringLiteral("zyh"), QStringLiteral("lxdh")}},
        {QStringLiteral("esc_jxs_gkjd_sg"), {QStringLiteral("zyh"), QStringLiteral("lxdh")}},
        {QStringLiteral("esc_jxs_gkjdnr"), {QStringLiteral("zyh"), QStringLiteral("ss"), QStringLiteral("bh")}},
        {QStringLiteral("esc_fy"), {QStringLiteral("zyh"), QStringLiteral("dph"), QStringLiteral("fyxm")}},
        {QStringLiteral("esc_clkc"), {QStringLiteral("dd_zyh"), QStringLiteral("dph")}},
        {QStringLiteral("esc_clmxzk"), {QStringLiteral("sg_zyh"), QStringLiteral("dph")}}};
    return keys;
}

// A value of an uploaded row as its column takes it: a photo comes as {"base64": ...}.
QVariant uploadedValue(const QString& table, const QString& column, int width, const QJsonValue& v) {
    if (v.isObject()) return QByteArray::fromBase64(v.toObject().value(QLatin1String("base64")).toString().toLatin1());
    return documentValue(table, column, width, v);
}

// A key value as the rows are compared: the text, trimmed; a whole number without a fraction.
QString uploadedKey(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return QString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return v.toString().trimmed();
}

// A dealer's rows of one upload table replace the head office's rows of the same keys, in one
// transaction: {"jxsh", "table", "columns": [...], "rows": [[...], ...]}. Rows of the head office
// whose keys the upload does not carry stay. Answers the rows written.
std::optional<DataPacket> uploadUsedCarTable(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车上传数据格式错误"));
    const QString jxsh = jsonText(d, "jxsh"), table = jsonText(d, "table").toLower();
    if (jxsh.isEmpty()) throw ServerError(QStringLiteral("二手车上传数据格式错误"));
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != jxsh)
        throw ServerError(QStringLiteral("只能上传本经销商的二手车数据。"));
    const auto keys = uploadKeys().constFind(table);
    if (keys == uploadKeys().constEnd()) throw ServerError(QStringLiteral("不能上传表 %1。").arg(table));
    const DocumentColumns cols = documentColumns(db, table);
    QStringList names, marks;
    QVector<int> widths;
    int dealerAt = -1;
    QVector<int> keyAt(keys->size(), -1);
    const QJsonArray columns = d.value(QLatin1String("columns")).toArray();
    for (const QJsonValue& c : columns) {
        const QString name = c.toString().toLower();
        const auto col = cols.byName.constFind(name);
        if (col == cols.byName.constEnd()) throw ServerError(QStringLiteral("总部表 %1 没有字段 %2。").arg(table, name));
        if (name == QLatin1String("jxsh")) dealerAt = int(names.size());
        const qsizetype k = keys->indexOf(name);
        if (k >= 0) keyAt[k] = int(names.size());
        names << col->first;
        widths << col->second;
        marks << QStringLiteral("?%1").arg(names.size());
    }
    if (dealerAt < 0 || keyAt.contains(-1)) throw ServerError(QStringLiteral("二手车上传数据格式错误"));
    const QJsonArray rows = d.value(QLatin1String("rows")).toArray();
    // The old rows by their keys, many rows per statement (each statement reads the table once).
    QStringList keyTerms;
    for (const QString& k : *keys)
        keyTerms << QStringLiteral("rtrim(coalesce(cast(%1 as varchar(100)), ''))").arg(db.quoteIdentifier(k));
    const QString remove = QStringLiteral("delete from %1 where rtrim(jxsh) = ?1 and (%2) in (values ")
                               .arg(db.quoteIdentifier(table), keyTerms.join(QLatin1Char(',')));
    constexpr int kRowsPerDelete = 200;
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerDelete) {
        QVariantList values{jxsh};
        QStringList tuples;
        for (qsizetype r = from; r < std::min(rows.size(), from + kRowsPerDelete); ++r) {
            const QJsonArray row = rows[r].toArray();
            if (row.size() != names.size()) throw ServerError(QStringLiteral("二手车上传数据格式错误"));
            if (uploadedKey(row[dealerAt]) != jxsh) throw ServerError(QStringLiteral("只能上传本经销商的二手车数据。"));
            QStringList marksOfRow;
            for (int k : keyAt) {
                values << uploadedKey(row[k]);
                marksOfRow << QStringLiteral("?%1").arg(values.size());
            }
            tuples << QLatin1Char('(') + marksOfRow.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        db.exec(remove + tuples.join(QLatin1Char(',')) + QLatin1Char(')'), values);
    }
    auto insert = db.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(db.quoteIdentifier(table), names.join(QLatin1Char(',')),
                                      marks.join(QLatin1Char(','))));
    for (const QJsonValue& r : rows) {
        const QJsonArray row = r.toArray();
        insert->reset();
        for (qsizetype i = 0; i < names.size(); ++i)
            insert->bind(int(i) + 1, uploadedValue(table, columns[i].toString(), widths[i], row[i]));
        while (insert->step()) {
        }
    }
    return singleTextRow(QStringLiteral("rows"), QString::number(rows.size()), 10);
}

} // namespace

void registerUsedSaleProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_esc_xs_bc"), saveUsedCarSale);
    registry.add(QStringLiteral("sp_esc_rk"), stockIn);
    registry.add(QStringLiteral("sp_esc_fy_bc"), saveCosts);
    registry.add(QStringLiteral("sp_esc_sfk"), savePaymentLine);
    registry.add(QStringLiteral("sp_esc_sfk_sc"), deletePaymentLine);
    registry.add(QStringLiteral("sp_esc_zjrk"), enterStockCar);
    registry.add(QStringLiteral("sp_esc_sc"), uploadUsedCarTable);
}

} // namespace tarvik
