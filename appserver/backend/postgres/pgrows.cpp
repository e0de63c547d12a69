/*
 * Moves a streaming list along and reads values out of libpq's text-format results. nextStreamed()
 * takes each result from the connection or, once spill() has read them ahead, from memory, and
 * abandonStream() ends a list early. The value readers look at row row_ of result_, so they need a
 * step() that returned true. streamRows() chooses between streaming and one whole result by the
 * bound that mostRowBytes() gives.
 */
#include "appserver/backend/postgres/pgdatabase_impl.h"

#include <charconv>

namespace tarvik {

namespace pg {

namespace {

ValueKind kindOf(Oid type) {
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return ValueKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return ValueKind::Real;
    case kBytea:
        return ValueKind::Blob;
    default:
        return ValueKind::Text;
    }
}

} // namespace

// Adds up the widest text each column can have. On a 64-bit build an integer and a varchar(10),
// whose modifier is 14, come to 8 + (11 + 1 + 16) + (40 + 1 + 16) = 93 bytes.
qint64 mostRowBytes(const PGresult* desc) {
    qint64 total = qint64(sizeof(void*));
    for (int i = 0, n = PQnfields(desc); i < n; ++i) {
        const int mod = PQfmod(desc, i);
        qint64 most = -1;
        switch (PQftype(desc, i)) {
        case kBool:
            most = 1;
            break;
        case kInt2:
            most = 6;
            break;
        case kInt4:
        case kOid:
            most = 11;
            break;
        case kInt8:
            most = 20;
            break;
        case kFloat4:
        case kFloat8:
            most = 32;
            break;
        case kNumeric: // its digits, a sign and a point
            // The third extra byte is for a zero before the point: numeric(2,2) can print "-0.12",
            // 5 bytes. Without a width the modifier is -1 and most stays -1.
            if (mod >= 4) most = qint64(((mod - 4) >> 16) & 0xffff) + 3;
            break;
        case kVarchar:
        case kBpchar: // characters, of up to four bytes each in UTF-8
            if (mod > 4) most = qint64(mod - 4) * 4;
            break;
        case kDate:
        case kTimestamp:
        case kTimestamptz:
            most = 64;
            break;
        default:
            break;
        }
        if (most < 0) return -1;
        total += most + 1 + 2 * qint64(sizeof(void*));
    }
    return total;
}

} // namespace pg

// A limit given as a parameter must be bound before this call: an unbound one counts as no limit
// and the list streams. reset() leaves stream_ set, so later runs stream too.
bool PgStatement::streamRows() {
    if (!kept_ || !readOnly_ || PQnfields(kept_->desc.res) == 0 || smallEnoughWhole()) return false;
    stream_ = true;
    return true;
}

// The closing result, which may be an error, is queued behind the rows, so nextStreamed() still
// reports it in its turn. The row in result_ stays readable.
void PgStatement::spill() {
    streaming_ = false;
    while (PGresult* r = PQgetResult(db_.handle()))
        spilled_.emplace_back(r);
}

ValueKind PgStatement::kind(int i) const {
    if (PQgetisnull(result_.res, row_, i)) return ValueKind::Null;
    return pg::kindOf(PQftype(result_.res, i));
}

// Text that is not a whole number goes through realValue(), so a numeric "12.70" gives 12; a null
// has empty text and gives 0.
qint64 PgStatement::intValue(int i) const {
    const char* p = PQgetvalue(result_.res, row_, i);
    if (PQftype(result_.res, i) == pg::kBool) return p[0] == 't' ? 1 : 0;
    bool ok = false;
    const qint64 n = QByteArray::fromRawData(p, PQgetlength(result_.res, row_, i)).toLongLong(&ok);
    return ok ? n : qint64(realValue(i));
}

double PgStatement::realValue(int i) const {
    const char* p = PQgetvalue(result_.res, row_, i);
    if (PQftype(result_.res, i) == pg::kBool) return p[0] == 't' ? 1 : 0;
    return QByteArray::fromRawData(p, PQgetlength(result_.res, row_, i)).toDouble();
}

QString PgStatement::textValue(int i) const {
    if (PQftype(result_.res, i) == pg::kBool) return QString::number(intValue(i));
    if (PQftype(result_.res, i) == pg::kBytea) return QString::fromUtf8(blobValue(i));
    return QString::fromUtf8(textBytes(i));
}

// The view points into result_ and ends with it. Bytea comes as its escaped text here, which
// blobValue() decodes.
QByteArrayView PgStatement::textBytes(int i) const {
    const char* p = PQgetvalue(result_.res, row_, i);
    int n = PQgetlength(result_.res, row_, i);
    if (PQftype(result_.res, i) == pg::kBpchar)
        while (n > 0 && p[n - 1] == ' ')
            --n;
    return QByteArrayView(p, n);
}

QByteArray PgStatement::blobValue(int i) const {
    const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.res, row_, i));
    if (PQftype(result_.res, i) != pg::kBytea)
        return QByteArray(reinterpret_cast<const char*>(p), PQgetlength(result_.res, row_, i));
    size_t n = 0;
    unsigned char* raw = PQunescapeBytea(p, &n);
    if (!raw) return QByteArray();
    QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(n));
    PQfreemem(raw);
    return out;
}

void PgStatement::readRow(StoredValue* out, int count) const {
    const PGresult* r = result_.res;
    if (ways_.empty()) settleWays(r);
    if (count > int(ways_.size())) return Statement::readRow(out, count);
    for (int i = 0; i < count; ++i) {
        StoredValue& o = out[i];
        const char* p = PQgetvalue(r, row_, i);
        int len = PQgetlength(r, row_, i);
        // Both a null and an empty string have length 0, so only then is libpq asked which of them
        // it is.
        if (len == 0 && PQgetisnull(r, row_, i)) {
            o.kind = ValueKind::Null;
            continue;
        }
        switch (ways_[size_t(i)]) {
        case Way::Bool:
            o.kind = ValueKind::Integer;
            o.integer = p[0] == 't' ? 1 : 0;
            o.real = double(o.integer);
            break;
        case Way::Int: {
            o.kind = ValueKind::Integer;
            qint64 v = 0;
            const auto [end, ec] = std::from_chars(p, p + len, v);
            o.integer = ec == std::errc() && end == p + len ? v : intValue(i);
            o.real = double(o.integer);
            break;
        }
        case Way::Real: {
            o.kind = ValueKind::Real;
            // Plain decimals here; anything else ("NaN", "Infinity") as realValue reads it.
            double v = 0;
            // std::from_chars would itself take "nan" and "infinity", so the first characters are
            // looked at before it is called.
            const bool plain =
                (p[0] >= '0' && p[0] <= '9') || (p[0] == '-' && len > 1 && p[1] >= '0' && p[1] <= '9');
            const auto [end, ec] = plain ? std::from_chars(p, p + len, v)
                                         : std::from_chars_result{p, std::errc::invalid_argument};
            o.real = ec == std::errc() && end == p + len ? v : realValue(i);
            break;
        }
        // The shortened length carries on into the text case: char(5) holding "ab" gives a view of
        // 2 bytes.
        case Way::Padded:
            while (len > 0 && p[len - 1] == ' ')
                --len;
            [[fallthrough]];
        case Way::Text:
            o.kind = ValueKind::Text;
            o.text = QByteArrayView(p, len);
            break;
        case Way::Blob:
            o.kind = ValueKind::Blob;
            break;
        }
    }
}

PgStatement::Way PgStatement::wayOf(Oid type) {
    // Booleans and char(n) are picked out first: kindOf() counts them as plain integers and plain
    // text, but "t" is no number and the padding has to go.
    if (type == pg::kBool) return Way::Bool;
    if (type == pg::kBpchar) return Way::Padded;
    switch (pg::kindOf(type)) {
    case ValueKind::Integer:
        return Way::Int;
    case ValueKind::Real:
        return Way::Real;
    case ValueKind::Blob:
        return Way::Blob;
    default:
        return Way::Text;
    }
}

void PgStatement::settleWays(const PGresult* r) const {
    ways_.resize(size_t(PQnfields(r)));
    for (size_t i = 0; i < ways_.size(); ++i)
        ways_[i] = wayOf(PQftype(r, int(i)));
}

// With rows of at most 93 bytes, 1048576 / 93 allows a limit up to 11275, and 11276 streams.
// Dividing keeps a huge limit from overflowing a product. A null limit means no limit to the
// server, so it cannot bound the result.
bool PgStatement::smallEnoughWhole() const {
    const PgDatabase::Kept& k = *kept_;
    if (k.rowBytes < 0) return false;
    qint64 rows = k.limitRows;
    if (k.limitParam > 0) {
        const size_t i = size_t(k.limitParam - 1);
        if (i >= values_.size() || isNull_[i]) return false;
        bool ok = false;
        rows = values_[i].toLongLong(&ok);
        if (!ok) return false;
    }
    return rows >= 0 && rows <= pg::kWholeResultBytes / k.rowBytes;
}

bool PgStatement::nextStreamed() {
    if (!streaming_ && spilled_.empty()) {
        result_ = PgResult();
        row_ = rows_ = 0;
        return false;
    }
    PgResult r;
    if (streaming_) {
        result_.replace(PQgetResult(db_.handle()));
        // In single-row mode each row comes as a PGRES_SINGLE_TUPLE result, and the list closes
        // with an empty PGRES_TUPLES_OK or an error.
        if (PQresultStatus(result_.res) == PGRES_SINGLE_TUPLE) {
            rows_ = 1;
            row_ = 0;
            return true;
        }
        r = std::move(result_);
    } else {
        r = std::move(spilled_.front());
        spilled_.pop_front();
    }
    const ExecStatusType status = PQresultStatus(r.res);
    if (status == PGRES_SINGLE_TUPLE) {
        result_ = std::move(r);
        rows_ = 1;
        row_ = 0;
        return true;
    }
    // The last result: the end of the rows, or an error.
    if (streaming_) {
        while (PGresult* rest = PQgetResult(db_.handle()))
            PQclear(rest);
        streaming_ = false;
        db_.streamEnded(this);
    }
    spilled_.clear();
    result_ = PgResult();
    row_ = rows_ = 0;
    if (status == PGRES_TUPLES_OK) return false;
    db_.noteFailure(r.res);
    // Unlike run(), a stream is not prepared again here: the caller hears of it through
    // StatementOutdated.
    if (pg::planChanged(r.res)) {
        db_.planNoLongerFits();
        throw StatementOutdated(pg::resultError(r.res, db_.handle()));
    }
    throw DatabaseError(pg::resultError(r.res, db_.handle()));
}

void PgStatement::abandonStream() {
    streaming_ = false;
    const bool inTransaction = db_.inTransaction();
    db_.streamEnded(this);
    if (!inTransaction) db_.cancelRunning();
    // libpq takes no new command until PQgetResult has returned null, so the results are read to
    // their end even after a cancel, whose error is dropped with the rows.
    while (PGresult* r = PQgetResult(db_.handle()))
        PQclear(r);
}

} // namespace tarvik
