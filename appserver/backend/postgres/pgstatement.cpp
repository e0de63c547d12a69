/*
 * Binds a statement's values, runs it and describes its columns. Values become text as they are
 * bound and go out at the first step(): a kept statement by its name, whole or as a stream, an
 * unnamed one with its text. took() receives a whole result, sets the row counters and throws on
 * an error, while a stream is left to nextStreamed(). The destructor hands a kept statement back
 * to its connection.
 */
#include "appserver/backend/postgres/pgdatabase_impl.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace tarvik {

namespace pg {

namespace {

// The declared form of a result column's type, as fieldTypeFromDeclared reads it.
QString declaredType(Oid type, int mod) {
    switch (type) {
    case kVarchar:
        // The server stores the width plus 4, so a modifier of 24 is varchar(20), and -1 stands
        // for no width.
        return mod > 4 ? QStringLiteral("varchar(%1)").arg(mod - 4) : QStringLiteral("varchar");
    case kBpchar:
        return mod > 4 ? QStringLiteral("char(%1)").arg(mod - 4) : QStringLiteral("char");
    case kText:
        return QStringLiteral("text");
    case kInt2:
        return QStringLiteral("smallint");
    case kInt4:
    case kOid:
        return QStringLiteral("integer");
    case kInt8:
        return QStringLiteral("bigint");
    case kNumeric:
        // Precision sits in the high 16 bits and scale in the low ones: 655366 - 4 = 10 * 65536 +
        // 2, which is numeric(10,2).
        if (mod >= 4)
            return QStringLiteral("numeric(%1,%2)").arg(((mod - 4) >> 16) & 0xffff).arg((mod - 4) & 0xffff);
        return QStringLiteral("numeric");
    case kFloat4:
        return QStringLiteral("real");
    case kFloat8:
        return QStringLiteral("double precision");
    case kBool:
        return QStringLiteral("boolean");
    case kTimestamp:
    case kTimestamptz:
        return QStringLiteral("timestamp");
    case kDate:
        return QStringLiteral("date");
    case kBytea:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text");
    }
}

// A value as the text PostgreSQL reads for a parameter of unknown type.
QByteArray textOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Boolean and integer parameters both read "1" and "0", while an integer one would refuse
        // "true".
        return v.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QLatin1String(kDateTimeFormat)).toUtf8();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

qint64 changesOf(const PGresult* res) {
    const char* status = PQcmdStatus(const_cast<PGresult*>(res));
    // A select's command tag carries a count too ("SELECT 3"), so the keyword is checked first;
    // "INSERT 0 3" gives 3.
    for (const char* kw : {"INSERT", "UPDATE", "DELETE", "MERGE"})
        if (qstrncmp(status, kw, qstrlen(kw)) == 0)
            return QByteArray(PQcmdTuples(const_cast<PGresult*>(res))).toLongLong();
    return 0;
}

} // namespace pg

PgStatement::PgStatement(PgDatabase& db, std::unique_ptr<PgDatabase::Kept> kept)
    : db_(db), kept_(std::move(kept)) {
    nparams_ = PQnparams(kept_->desc.res);
    values_.resize(size_t(nparams_));
    isNull_.assign(size_t(nparams_), true);
    readOnly_ = kept_->readOnly;
    sql_ = kept_->text;
}

PgStatement::PgStatement(PgDatabase& db, QString sql, QStringList names)
    : db_(db), sql_(std::move(sql)), names_(std::move(names)) {
    // Nothing is prepared, so there is no description to ask: the text tells whether it only
    // reads, and its names how many parameters it has.
    readOnly_ = pg::readOnlyText(sql_);
    nparams_ = int(names_.size());
    values_.resize(size_t(nparams_));
    isNull_.assign(size_t(nparams_), true);
}

PgStatement::~PgStatement() {
    if (streaming_) abandonStream();
    if (!kept_) return;
    // Runs still queued may name this statement, so their outcomes are heard before
    // keepStatement() may deallocate it; a destructor must not throw, hence the quiet form.
    db_.settleQuietly();
    db_.keepStatement(std::move(kept_));
}

QString PgStatement::parameterName(int index) const {
    const QStringList& names = kept_ ? kept_->names : names_;
    return index >= 1 && index <= names.size() ? names[index - 1] : QString();
}

void PgStatement::bind(int index, const QVariant& v) {
    if (index < 1 || index > nparams_) throw DatabaseError(QStringLiteral("参数序号 %1 超出范围").arg(index));
    const size_t i = size_t(index - 1);
    // Null has a flag of its own, because an empty string also leaves an empty QByteArray and must
    // reach the server as text.
    if (!v.isValid() || v.isNull()) {
        isNull_[i] = true;
        values_[i].clear();
        return;
    }
    isNull_[i] = false;
    values_[i] = pg::textOf(v);
}

void PgStatement::runLater(const std::function<void(qint64)>& check) {
    // Outside a transaction a pipeline would make its statements one: they run one by one.
    if (!kept_ || !db_.inTransaction()) return Statement::runLater(check);
    std::vector<const char*> ptrs = valuePointers();
    db_.runAs(kept_->runAs);
    db_.queueRun(kept_->name.toUtf8(), nparams_, ptrs.data(), check);
}

bool PgStatement::step() {
    if (!executed_) run();
    if (stream_) return nextStreamed();
    // row_ starts at -1: with two rows it goes to 0, 1 and then 2, where it stays until reset().
    if (row_ + 1 < rows_) {
        ++row_;
        return true;
    }
    row_ = rows_;
    return false;
}

// The bindings go too, so every parameter is NULL until bound again; the prepared statement and
// stream_ stay.
void PgStatement::reset() {
    if (streaming_) abandonStream();
    spilled_.clear();
    result_ = PgResult();
    executed_ = false;
    row_ = -1;
    rows_ = 0;
    changes_ = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        isNull_[i] = true;
        values_[i].clear();
    }
}

QString PgStatement::columnDeclType(int i) const {
    // A computed column belongs to no table and so has no declared type here. An unnamed statement
    // has no result to describe before it ran.
    if (PQftable(desc(), i) == InvalidOid) return QString();
    return pg::declaredType(PQftype(desc(), i), PQfmod(desc(), i));
}

QString PgStatement::columnTable(int i) const {
    const Oid t = PQftable(desc(), i);
    return t == InvalidOid ? QString() : db_.relationName(t);
}

QString PgStatement::columnOrigin(int i) const {
    const Oid t = PQftable(desc(), i);
    return t == InvalidOid ? QString() : db_.attributeName(t, PQftablecol(desc(), i));
}

std::vector<const char*> PgStatement::valuePointers() const {
    std::vector<const char*> ptrs(static_cast<size_t>(nparams_));
    for (size_t i = 0; i < ptrs.size(); ++i)
        ptrs[i] = isNull_[i] ? nullptr : values_[i].constData();
    return ptrs;
}

void PgStatement::run() {
    // settle() comes first: the connection must be free, and an earlier failure is thrown before
    // this statement is sent. syncClock() sends the role that runAs() chose, so it has to follow
    // it.
    db_.settle();
    db_.runAs(kept_ ? kept_->runAs : PgDatabase::RunAs::Server);
    db_.syncClock();
    std::vector<const char*> ptrs = valuePointers();
    PgDatabase::countRoundTrip();
    if (stream_) {
        // Asked before sending, since libpq's own transaction status only says that a command is
        // active while one runs.
        const bool inTransaction = db_.inTransaction();
        const QByteArray name = kept_->name.toUtf8();
        if (!PQsendQueryPrepared(db_.handle(), name.constData(), nparams_, ptrs.data(), nullptr, nullptr, 0))
            throw DatabaseError(pg::resultError(nullptr, db_.handle()));
        PQsetSingleRowMode(db_.handle());
        executed_ = true;
        streaming_ = true;
        rows_ = 0;
        row_ = -1;
        changes_ = 0;
        db_.streamStarted(this, inTransaction);
        return;
    }
    if (!kept_) {
        took(PgResult(PQexecParams(db_.handle(), sql_.toUtf8().constData(), nparams_, nullptr, ptrs.data(),
                                   nullptr, nullptr, 0)));
        return;
    }
    PgResult r(PQexecPrepared(db_.handle(), kept_->name.toUtf8().constData(), nparams_, ptrs.data(), nullptr,
                              nullptr, 0));
    // Another process changed the table's columns since the statement was prepared: outside a
    // transaction it is prepared again and run once more, as a statement prepared now would run.
    if (!r.ok() && pg::planChanged(r.res)) {
        db_.planNoLongerFits();
        // Inside a transaction the failure has already aborted it, so a second run would be
        // refused; took() then throws the first error.
        if (!db_.inTransaction() && prepareAgain()) {
            PgDatabase::countRoundTrip();
            r = PgResult(PQexecPrepared(db_.handle(), kept_->name.toUtf8().constData(), nparams_, ptrs.data(),
                                        nullptr, nullptr, 0));
        }
    }
    took(std::move(r));
}

bool PgStatement::prepareAgain() {
    // The old name may still be prepared on the connection, so a new one is taken. kept_ changes
    // only once both steps succeeded.
    const QString name = db_.nextStatementName();
    const QByteArray n = name.toUtf8();
    PgDatabase::countRoundTrip();
    PgDatabase::countRoundTrip();
    PgResult prep(PQprepare(db_.handle(), n.constData(), sql_.toUtf8().constData(), 0, nullptr));
    if (!prep.ok()) return false;
    PgResult desc(PQdescribePrepared(db_.handle(), n.constData()));
    if (!desc.ok() || PQnparams(desc.res) != nparams_) return false;
    kept_->name = name;
    kept_->desc = std::move(desc);
    if (kept_->limitParam > 0 || kept_->limitRows >= 0) kept_->rowBytes = pg::mostRowBytes(kept_->desc.res);
    kept_->note = nullptr;
    ways_.clear();
    return true;
}

void PgStatement::took(PgResult r) {
    result_ = std::move(r);
    executed_ = true;
    db_.statementDone();
    const char* status = PQcmdStatus(result_.res);
    // Settings made inside a transaction are undone with it, so the clock has to be sent again.
    // The server also answers the COMMIT of a failed transaction with this tag.
    if (qstrncmp(status, "ROLLBACK", 8) == 0) db_.clockMayHaveReverted();
    if (!result_.ok()) {
        db_.noteFailure(result_.res);
        // The message is built before the result it is read from is freed. executed_ stays true,
        // so the next step() returns false instead of running again.
        const QString msg = pg::resultError(result_.res, db_.handle());
        result_ = PgResult();
        rows_ = 0;
        row_ = -1;
        throw DatabaseError(msg);
    }
    rows_ = PQresultStatus(result_.res) == PGRES_TUPLES_OK ? PQntuples(result_.res) : 0;
    row_ = -1;
    changes_ = pg::changesOf(result_.res);
}

} // namespace tarvik
