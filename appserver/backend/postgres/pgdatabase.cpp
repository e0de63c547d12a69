#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/refusals.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/clock.h"
#include "platform/text/sqlquote.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <libpq-fe.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tarvik {

namespace {

std::atomic<qint64> g_roundTrips{0};
std::atomic<qint64> g_resultBytes{0};
std::atomic<qint64> g_resultBytesPeak{0};
// Counts the schema changes this process made (PgDatabase::schemaChanged).
std::atomic<quint64> g_schemaGeneration{1};

void heldMore(qint64 n) {
    const qint64 now = g_resultBytes.fetch_add(n, std::memory_order_relaxed) + n;
    qint64 peak = g_resultBytesPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_resultBytesPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Type OIDs of the built-in types we map.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kNumeric = 1700,
};

constexpr qint64 kWriterLock = 0x7461727669; // one lock for every write transaction of a database

// A refused row in the words of every backend (backend/refusals.h): a duplicate key names its
// columns from the detail "Key (a, b)=(…) already exists.", a missing value its table and column.
QString refusalOf(const PGresult* res) {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    if (!state) return QString();
    const QString table = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_TABLE_NAME));
    if (qstrcmp(state, "23505") == 0) {
        static const QRegularExpression key(QStringLiteral("^Key \\(([^()]+)\\)="));
        const QRegularExpressionMatch m =
            key.match(QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL)));
        if (m.hasMatch()) return DuplicateRefusal(table, m.captured(1).split(QLatin1Char(',')));
    }
    if (qstrcmp(state, "23502") == 0) {
        const char* column = PQresultErrorField(res, PG_DIAG_COLUMN_NAME);
        if (column && *column) return MissingValueRefusal(table, QString::fromUtf8(column));
    }
    return QString();
}

// The result's own message, without the "ERROR:" prefix and the position details.
QString resultError(const PGresult* res, pg_conn* conn) {
    if (res) {
        if (const QString refusal = refusalOf(res); !refusal.isEmpty()) return refusal;
        const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary) return QString::fromUtf8(primary);
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

// A result of libpq, counted in the bytes of results held (PgDatabase::resultBytesHeld).
struct PgResult {
    PGresult* res = nullptr;
    qint64 bytes = 0;
    explicit PgResult(PGresult* r = nullptr) : res(r) {
        if (res) {
            bytes = qint64(PQresultMemorySize(res));
            heldMore(bytes);
        }
    }
    ~PgResult() {
        if (res) g_resultBytes.fetch_sub(bytes, std::memory_order_relaxed);
        PQclear(res);
    }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult(PgResult&& o) noexcept : res(o.res), bytes(o.bytes) { o.res = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept {
        std::swap(res, o.res);
        std::swap(bytes, o.bytes);
        return *this;
    }
    bool ok() const {
        const ExecStatusType s = PQresultStatus(res);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
    }
    // Takes next in the place of the result held, counting only the difference of their bytes (the
    // rows of a streaming list hold about as many each, and every thread counts in one place).
    void replace(PGresult* next) {
        const qint64 nextBytes = next ? qint64(PQresultMemorySize(next)) : 0;
        if (!res) {
            if (next) heldMore(nextBytes);
        } else if (!next) {
            g_resultBytes.fetch_sub(bytes, std::memory_order_relaxed);
        } else if (nextBytes != bytes) {
            heldMore(nextBytes - bytes);
        }
        PQclear(res);
        res = next;
        bytes = nextBytes;
    }
};

// A statement kept prepared on its connection between uses, with what its use needs again.
struct PgDatabase::Kept {
    QString key;  // the text as translated with its parameters' names: ":a" and ":b" both become "$1"
    QString text; // as translated
    QString name;
    QStringList names;
    PgResult desc;
    bool readOnly = false;
    std::shared_ptr<const StatementNote> note;
    // Its text's closing limit ("limit 100", "limit $2", with an offset before or after it): the
    // parameter's number, or 0 with the number in limitRows; limitRows -1 for none.
    int limitParam = 0;
    qint64 limitRows = -1;
    qint64 rowBytes = -1;   // the most a row of its result holds in libpq (mostRowBytes)
    quint64 generation = 0; // the schema generation it was prepared under
    quint64 epoch = 0;      // the connection's epoch of kept statements
    quint64 lastUse = 0;
};

struct PgDatabase::KeptStatements {
    std::unordered_map<QString, std::unique_ptr<Kept>> byText;
    quint64 uses = 0;
    // Texts of one statement the connection was given, as translated, with the key their statement
    // is kept under and whether running it may change more than rows (noteStatement then looks
    // again): a list opened again is not translated again.
    struct Translated {
        PgStatementText t;
        QString key;
        bool effects = false;
    };
    std::unordered_map<QString, Translated> translated;
};

namespace {

// Statements a connection keeps prepared at most; the one used longest ago goes first.
constexpr size_t kMaxKept = 200;

// Table descriptions read on any connection of the process, for the schema generation they were
// read under; keyed by the database and search path, then the table.
struct SharedDescriptions {
    std::mutex mutex;
    quint64 generation = 0;
    QHash<QString, bool> exists;
    QHash<QString, QVector<ColumnInfo>> columns;
    // The names of relations and of their columns by number, keyed by the database and search
    // path, then the relation's number.
    QHash<QString, QString> relations;
    QHash<QString, QHash<int, QString>> attributes;
    // Under the mutex: empties what an earlier generation read.
    void settle() {
        const quint64 now = g_schemaGeneration.load();
        if (generation == now) return;
        generation = now;
        exists.clear();
        columns.clear();
        relations.clear();
        attributes.clear();
        readAhead.clear();
    }
    // Keys being read now, by the map they are read for.
    QSet<QString> reading[4];
    // The scopes whose every table was read ahead in this generation, or is being read.
    QSet<QString> readAhead;
    std::condition_variable readDone;
    // The description kept under key in one of the maps above, else read (outside the mutex) and
    // kept, unless a schema changed while it was read. While another connection reads the same
    // one, this one waits for it instead of reading it as well (at a server's start every connection
    // asks for the first lists' descriptions at once).
    template <class T, class Read>
    T kept(QHash<QString, T>& map, QSet<QString>& inFlight, const QString& key, Read read) {
        quint64 seen = 0;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                settle();
                if (auto it = map.constFind(key); it != map.constEnd()) return *it;
                if (!inFlight.contains(key)) break;
                readDone.wait_for(lock, std::chrono::milliseconds(50));
            }
            inFlight.insert(key);
            seen = generation;
        }
        const auto done = [&] {
            inFlight.remove(key);
            readDone.notify_all();
        };
        T value;
        try {
            value = read();
        } catch (...) {
            std::lock_guard lock(mutex);
            done();
            throw;
        }
        std::lock_guard lock(mutex);
        done();
        settle();
        if (generation == seen) map.insert(key, value);
        return value;
    }
};
SharedDescriptions& sharedDescriptions() {
    static SharedDescriptions d;
    return d;
}

// What running a statement may change beyond the rows it reads or writes.
enum class Effect { None, Session, Schema };

Effect effectOf(QStringView sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Blanks, comments and opening parentheses before the first word.
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == u'('))
            ++i;
        if (sql.mid(i).startsWith(u"--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i).startsWith(u"/*")) {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype e = i;
    while (e < n && sql[e].unicode() < 0x80 && sql[e].isLetter())
        ++e;
    const QByteArray word = sql.mid(i, e - i).toLatin1().toLower();
    const auto among = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
    };
    if (among({"select", "with", "values", "table", "insert", "update", "delete", "merge", "show",
               "explain"})) {
        // "select ... into" makes a table.
        if ((word == "select" || word == "with") &&
            sql.contains(QLatin1String("into"), Qt::CaseInsensitive) &&
            !sql.contains(QLatin1String("insert"), Qt::CaseInsensitive))
            return Effect::Schema;
        return sql.contains(QLatin1String("set_config"), Qt::CaseInsensitive) ? Effect::Session
                                                                              : Effect::None;
    }
    if (among({"begin", "start", "commit", "end", "rollback", "abort", "savepoint", "release", "notify"}))
        return Effect::None;
    if (among({"set", "reset", "prepare", "deallocate", "listen", "unlisten", "declare", "close", "discard",
               "load", "fetch", "move", "execute", "lock"}))
        return Effect::Session;
    return Effect::Schema;
}

// The failure of a kept statement whose table changed its columns under it.
bool planChanged(const PGresult* res) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* msg = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return state && qstrcmp(state, "0A000") == 0 && msg && strstr(msg, "cached plan");
}

void discardNotice(void*, const char*) {}

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The declared form of a result column's type, as fieldTypeFromDeclared reads it.
QString declaredType(Oid type, int mod) {
    switch (type) {
    case kVarchar:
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

bool readOnlyText(const QString& sql) {
    // The first keyword decides; "with" writes when its body does.
    const QString t = sql.trimmed().toLower();
    auto starts = [&](const char* kw) {
        const QLatin1String k(kw);
        return t.startsWith(k) && (t.size() == k.size() || !isIdentPart(t[k.size()]));
    };
    if (starts("select") || starts("values") || starts("show") || starts("table") || starts("explain"))
        return true;
    if (starts("with")) {
        for (const char* w : {"insert", "update", "delete", "merge"}) {
            qsizetype at = 0;
            while ((at = t.indexOf(QLatin1String(w), at)) >= 0) {
                const bool before = at == 0 || !isIdentPart(t[at - 1]);
                const qsizetype end = at + qsizetype(qstrlen(w));
                const bool after = end >= t.size() || !isIdentPart(t[end]);
                if (before && after) return false;
                at = end;
            }
        }
        return true;
    }
    return false;
}

// A value as the text PostgreSQL reads for a parameter of unknown type.
QByteArray textOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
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

qint64 changesOf(const PGresult* res) {
    const char* status = PQcmdStatus(const_cast<PGresult*>(res));
    for (const char* kw : {"INSERT", "UPDATE", "DELETE", "MERGE"})
        if (qstrncmp(status, kw, qstrlen(kw)) == 0)
            return QByteArray(PQcmdTuples(const_cast<PGresult*>(res))).toLongLong();
    return 0;
}

// The end of a comment that starts at i: of "--" its line's end, of "/*" (nested as PostgreSQL nests
// them) just past its close, or the text's length; i itself when none starts there.
qsizetype endOfComment(QStringView sql, qsizetype i) {
    const qsizetype n = sql.size();
    if (i + 1 >= n) return i;
    if (sql[i] == u'-' && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        return j < 0 ? n : j;
    }
    if (sql[i] != u'/' || sql[i + 1] != u'*') return i;
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') {
            ++depth;
            j += 2;
        } else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') {
            j += 2;
            if (--depth == 0) break;
        } else {
            ++j;
        }
    }
    return std::min(j, n);
}

// The longest text whose translation a connection keeps for its next use.
constexpr qsizetype kTranslatedTextMax = 4 << 10;

bool isBlankText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// A list that holds at most this much in libpq's result is read whole, in one result, instead of a
// row at a time: about what a part of a list holds on its way out (a part of rows read a row at a
// time waits in the server as long). libpq makes a result of its own for every row it streams.
constexpr qint64 kWholeResultBytes = 1 << 20;

// The most bytes a row of a result described by desc holds in libpq's result: each value's text with
// its terminating zero and its slot, and the row's pointer; -1 when a column's values have no bound
// (text, bytea, a varchar or numeric without its width, a type not listed).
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

// The limit a statement's text ends with, at its outermost level: "limit 100" or "limit $2", an
// "offset ..." before or after it. *param is the parameter's number (0 for a number), *rows the
// number. False for any other ending, and for a text read no further than it can be sure of (an
// escape in a string, a dollar quote).
bool endingLimit(const QString& sql, int* param, qint64* rows) {
    QStringList last; // the last tokens at the outermost level, up to four
    const auto add = [&last](QString t) {
        if (last.size() == 4) last.removeFirst();
        last << std::move(t);
    };
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (const qsizetype end = endOfComment(sql, i); end > i) {
            i = end;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = endOfQuoted(sql, i);
            if (QStringView(sql).mid(i, end - i).contains(u'\\')) return false;
            if (depth == 0) add(QStringLiteral("'"));
            i = end;
        } else if (c == u'$') {
            qsizetype j = i + 1;
            while (j < n && sql[j] >= u'0' && sql[j] <= u'9')
                ++j;
            if (j == i + 1) return false;
            if (depth == 0) add(sql.mid(i, j - i));
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            if (depth == 0) add(sql.mid(i, j - i).toLower());
            i = j;
        } else {
            if (c == u')') --depth;
            if (depth == 0) add(QString(c));
            if (c == u'(') ++depth;
            ++i;
        }
    }
    // A number of rows, or the parameter of one.
    const auto count = [](const QString& t, int* param, qint64* rows) {
        bool ok = false;
        if (t.startsWith(u'$')) {
            *param = t.mid(1).toInt(&ok);
            *rows = -1;
            return ok && *param >= 1;
        }
        if (t.isEmpty() || !std::all_of(t.cbegin(), t.cend(), [](QChar d) { return d >= u'0' && d <= u'9'; }))
            return false;
        *param = 0;
        *rows = t.toLongLong(&ok);
        return ok;
    };
    if (depth != 0) return false;
    const qsizetype k = last.size();
    if (k >= 2 && last[k - 2] == QLatin1String("limit")) return count(last[k - 1], param, rows);
    int offsetParam = 0;
    qint64 offsetRows = 0;
    if (k == 4 && last[0] == QLatin1String("limit") && last[2] == QLatin1String("offset") &&
        count(last[3], &offsetParam, &offsetRows))
        return count(last[1], param, rows);
    return false;
}

} // namespace

class PgStatement : public Statement {
  public:
    // A statement prepared now, or kept prepared since an earlier use.
    PgStatement(PgDatabase& db, std::unique_ptr<PgDatabase::Kept> kept) : db_(db), kept_(std::move(kept)) {
        nparams_ = PQnparams(kept_->desc.res);
        values_.resize(size_t(nparams_));
        isNull_.assign(size_t(nparams_), true);
        readOnly_ = kept_->readOnly;
        sql_ = kept_->text;
    }
    // An unnamed statement, run with its values in one round trip at its first step
    // (PgDatabase::query): its description is that of its result.
    PgStatement(PgDatabase& db, QString sql, QStringList names)
        : db_(db), sql_(std::move(sql)), names_(std::move(names)) {
        readOnly_ = readOnlyText(sql_);
        nparams_ = int(names_.size());
        values_.resize(size_t(nparams_));
        isNull_.assign(size_t(nparams_), true);
    }
    ~PgStatement() override {
        if (streaming_) abandonStream();
        if (!kept_) return;
        db_.settleQuietly();
        db_.keepStatement(std::move(kept_));
    }

    int parameterCount() const override { return nparams_; }
    QString parameterName(int index) const override {
        const QStringList& names = kept_ ? kept_->names : names_;
        return index >= 1 && index <= names.size() ? names[index - 1] : QString();
    }

    std::shared_ptr<const StatementNote> note() const override { return kept_ ? kept_->note : nullptr; }
    void setNote(std::shared_ptr<const StatementNote> note) override {
        if (kept_) kept_->note = std::move(note);
    }

    void bind(int index, const QVariant& v) override {
        if (index < 1 || index > nparams_)
            throw DatabaseError(QStringLiteral("参数序号 %1 超出范围").arg(index));
        const size_t i = size_t(index - 1);
        if (!v.isValid() || v.isNull()) {
            isNull_[i] = true;
            values_[i].clear();
            return;
        }
        isNull_[i] = false;
        values_[i] = textOf(v);
    }

    // A prepared select streams: its description is there before it runs. One whose limit keeps its
    // result within kWholeResultBytes is read whole instead.
    bool streamRows() override {
        if (!kept_ || !readOnly_ || PQnfields(kept_->desc.res) == 0 || smallEnoughWhole()) return false;
        stream_ = true;
        return true;
    }

    void runLater(const std::function<void(qint64)>& check) override {
        // Outside a transaction a pipeline would make its statements one: they run one by one.
        if (!kept_ || !db_.inTransaction()) return Statement::runLater(check);
        std::vector<const char*> ptrs = valuePointers();
        db_.queueRun(kept_->name.toUtf8(), nparams_, ptrs.data(), check);
    }

    // Another statement needs the connection: the rest of the rows are read into memory.
    void spill() {
        streaming_ = false;
        while (PGresult* r = PQgetResult(db_.handle()))
            spilled_.emplace_back(r);
    }

    bool step() override {
        if (!executed_) run();
        if (stream_) return nextStreamed();
        if (row_ + 1 < rows_) {
            ++row_;
            return true;
        }
        row_ = rows_;
        return false;
    }
    void reset() override {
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
    bool readOnly() const override { return readOnly_; }
    qint64 changes() const override { return changes_; }

    int columnCount() const override { return PQnfields(desc()); }
    QString columnName(int i) const override { return QString::fromUtf8(PQfname(desc(), i)); }
    QString columnDeclType(int i) const override {
        if (PQftable(desc(), i) == InvalidOid) return QString();
        return declaredType(PQftype(desc(), i), PQfmod(desc(), i));
    }
    QString columnTable(int i) const override {
        const Oid t = PQftable(desc(), i);
        return t == InvalidOid ? QString() : db_.relationName(t);
    }
    QString columnOrigin(int i) const override {
        const Oid t = PQftable(desc(), i);
        return t == InvalidOid ? QString() : db_.attributeName(t, PQftablecol(desc(), i));
    }

    ValueKind kind(int i) const override {
        if (PQgetisnull(result_.res, row_, i)) return ValueKind::Null;
        return kindOf(PQftype(result_.res, i));
    }
    qint64 intValue(int i) const override {
        const char* p = PQgetvalue(result_.res, row_, i);
        if (PQftype(result_.res, i) == kBool) return p[0] == 't' ? 1 : 0;
        bool ok = false;
        const qint64 n = QByteArray::fromRawData(p, PQgetlength(result_.res, row_, i)).toLongLong(&ok);
        return ok ? n : qint64(realValue(i));
    }
    double realValue(int i) const override {
        const char* p = PQgetvalue(result_.res, row_, i);
        if (PQftype(result_.res, i) == kBool) return p[0] == 't' ? 1 : 0;
        return QByteArray::fromRawData(p, PQgetlength(result_.res, row_, i)).toDouble();
    }
    QString textValue(int i) const override {
        if (PQftype(result_.res, i) == kBool) return QString::number(intValue(i));
        if (PQftype(result_.res, i) == kBytea) return QString::fromUtf8(blobValue(i));
        return QString::fromUtf8(textBytes(i));
    }
    // char(n) values come padded with blanks to n; SQLite keeps them as stored, and the padding
    // means nothing to comparisons on this server either.
    QByteArrayView textBytes(int i) const override {
        const char* p = PQgetvalue(result_.res, row_, i);
        int n = PQgetlength(result_.res, row_, i);
        if (PQftype(result_.res, i) == kBpchar)
            while (n > 0 && p[n - 1] == ' ')
                --n;
        return QByteArrayView(p, n);
    }
    QByteArray blobValue(int i) const override {
        const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.res, row_, i));
        if (PQftype(result_.res, i) != kBytea)
            return QByteArray(reinterpret_cast<const char*>(p), PQgetlength(result_.res, row_, i));
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(p, &n);
        if (!raw) return QByteArray();
        QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return out;
    }

    // Each value read once from libpq, as kind(), intValue(), realValue() and textBytes() read it,
    // by its column's type looked up once for the statement.
    void readRow(StoredValue* out, int count) const override {
        const PGresult* r = result_.res;
        if (ways_.empty()) settleWays(r);
        if (count > int(ways_.size())) return Statement::readRow(out, count);
        for (int i = 0; i < count; ++i) {
            StoredValue& o = out[i];
            const char* p = PQgetvalue(r, row_, i);
            int len = PQgetlength(r, row_, i);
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
                const bool plain =
                    (p[0] >= '0' && p[0] <= '9') || (p[0] == '-' && len > 1 && p[1] >= '0' && p[1] <= '9');
                const auto [end, ec] = plain ? std::from_chars(p, p + len, v)
                                             : std::from_chars_result{p, std::errc::invalid_argument};
                o.real = ec == std::errc() && end == p + len ? v : realValue(i);
                break;
            }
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

  private:
    enum class Way : quint8 { Bool, Int, Real, Text, Padded, Blob };
    static Way wayOf(Oid type) {
        if (type == kBool) return Way::Bool;
        if (type == kBpchar) return Way::Padded;
        switch (kindOf(type)) {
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
    void settleWays(const PGresult* r) const {
        ways_.resize(size_t(PQnfields(r)));
        for (size_t i = 0; i < ways_.size(); ++i)
            ways_[i] = wayOf(PQftype(r, int(i)));
    }

    // A kept select whose limit, as bound, keeps its rows within kWholeResultBytes.
    bool smallEnoughWhole() const {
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
        return rows >= 0 && rows <= kWholeResultBytes / k.rowBytes;
    }

    // The statement's description: prepared ones have their own, run ones that of their result.
    const PGresult* desc() const { return kept_ ? kept_->desc.res : result_.res; }

    std::vector<const char*> valuePointers() const {
        std::vector<const char*> ptrs(static_cast<size_t>(nparams_));
        for (size_t i = 0; i < ptrs.size(); ++i)
            ptrs[i] = isNull_[i] ? nullptr : values_[i].constData();
        return ptrs;
    }

    void run() {
        db_.settle();
        db_.syncClock();
        std::vector<const char*> ptrs = valuePointers();
        PgDatabase::countRoundTrip();
        if (stream_) {
            const bool inTransaction = db_.inTransaction();
            const QByteArray name = kept_->name.toUtf8();
            if (!PQsendQueryPrepared(db_.handle(), name.constData(), nparams_, ptrs.data(), nullptr, nullptr,
                                     0))
                throw DatabaseError(resultError(nullptr, db_.handle()));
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
            took(PgResult(PQexecParams(db_.handle(), sql_.toUtf8().constData(), nparams_, nullptr,
                                       ptrs.data(), nullptr, nullptr, 0)));
            return;
        }
        PgResult r(PQexecPrepared(db_.handle(), kept_->name.toUtf8().constData(), nparams_, ptrs.data(),
                                  nullptr, nullptr, 0));
        // Another process changed the table's columns since the statement was prepared: outside a
        // transaction it is prepared again and run once more, as a statement prepared now would run.
        if (!r.ok() && planChanged(r.res)) {
            db_.planNoLongerFits();
            if (!db_.inTransaction() && prepareAgain()) {
                PgDatabase::countRoundTrip();
                r = PgResult(PQexecPrepared(db_.handle(), kept_->name.toUtf8().constData(), nparams_,
                                            ptrs.data(), nullptr, nullptr, 0));
            }
        }
        took(std::move(r));
    }

    // The same text prepared under a new name, described as it stands now; false when it fails.
    bool prepareAgain() {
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
        if (kept_->limitParam > 0 || kept_->limitRows >= 0) kept_->rowBytes = mostRowBytes(kept_->desc.res);
        kept_->note = nullptr;
        ways_.clear();
        return true;
    }

    // The result of running the statement: its rows, or its error thrown.
    void took(PgResult r) {
        result_ = std::move(r);
        executed_ = true;
        db_.statementDone();
        const char* status = PQcmdStatus(result_.res);
        if (qstrncmp(status, "ROLLBACK", 8) == 0) db_.clockMayHaveReverted();
        if (!result_.ok()) {
            db_.noteFailure(result_.res);
            const QString msg = resultError(result_.res, db_.handle());
            result_ = PgResult();
            rows_ = 0;
            row_ = -1;
            throw DatabaseError(msg);
        }
        rows_ = PQresultStatus(result_.res) == PGRES_TUPLES_OK ? PQntuples(result_.res) : 0;
        row_ = -1;
        changes_ = changesOf(result_.res);
    }

    // The next row of a streaming list, from the connection or from what was read into memory.
    bool nextStreamed() {
        if (!streaming_ && spilled_.empty()) {
            result_ = PgResult();
            row_ = rows_ = 0;
            return false;
        }
        PgResult r;
        if (streaming_) {
            result_.replace(PQgetResult(db_.handle()));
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
        if (planChanged(r.res)) {
            db_.planNoLongerFits();
            throw StatementOutdated(resultError(r.res, db_.handle()));
        }
        throw DatabaseError(resultError(r.res, db_.handle()));
    }

    // A streaming list let go before its end: the database stops it, and what it sent is dropped.
    // Inside a transaction a cancel would fail the transaction: there the rest is read instead.
    void abandonStream() {
        streaming_ = false;
        const bool inTransaction = db_.inTransaction();
        db_.streamEnded(this);
        if (!inTransaction) db_.cancelRunning();
        while (PGresult* r = PQgetResult(db_.handle()))
            PQclear(r);
    }

    PgDatabase& db_;
    std::unique_ptr<PgDatabase::Kept> kept_; // null: an unnamed statement
    QString sql_;
    QStringList names_; // of an unnamed statement
    PgResult result_;
    int nparams_ = 0;
    std::vector<QByteArray> values_;
    std::vector<bool> isNull_;
    bool executed_ = false;
    bool readOnly_ = false;
    bool stream_ = false;    // asked to stream (streamRows)
    bool streaming_ = false; // its rows come from the connection now
    std::deque<PgResult> spilled_;
    mutable std::vector<Way> ways_; // how readRow reads each column, once it read a row
    int row_ = -1;
    int rows_ = 0;
    qint64 changes_ = 0;
};

PgStatementText translateStatement(const QString& sql) {
    PgStatementText out;
    QString text;
    text.reserve(sql.size());
    int highest = 0;
    bool meaningful = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        text += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u';') {
            out.rest = sql.mid(i + 1);
            ++i;
            break;
        }
        if (c == u'\'' || c == u'"') {
            meaningful = true;
            copyUntil(endOfQuoted(sql, i));
            continue;
        }
        if (const qsizetype end = endOfComment(sql, i); end > i) {
            copyUntil(end);
            continue;
        }
        if (c == u'$') {
            // A dollar quote: $$ ... $$ or $tag$ ... $tag$.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            if (j < n && sql[j] == u'$' && !(j > i + 1 && sql[i + 1].isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype close = sql.indexOf(tag, j + 1);
                meaningful = true;
                copyUntil(close < 0 ? n : close + tag.size());
                continue;
            }
        }
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            copyUntil(i + 2);
            continue;
        }
        if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1]) && !(i > 0 && isIdentPart(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // Each use of a name is a parameter of its own, bound to the same value: PostgreSQL deduces
            // a type per parameter, and one name used where a text and where a varchar is expected
            // (an insert's select list and its condition) would give it two.
            const QString name = sql.mid(i + 1, j - i - 1);
            const int index = ++highest;
            while (out.names.size() < index)
                out.names << QString();
            out.names[index - 1] = name;
            text += QLatin1Char('$') + QString::number(index);
            meaningful = true;
            i = j;
            continue;
        }
        if (c == u'?' && !(i + 1 < n && (sql[i + 1] == u'|' || sql[i + 1] == u'&'))) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit() && sql[j].unicode() < 0x80)
                ++j;
            int index = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : highest + 1;
            if (index < 1 || index > 32766) index = highest + 1;
            highest = std::max(highest, index);
            while (out.names.size() < highest)
                out.names << QString();
            text += QLatin1Char('$') + QString::number(index);
            meaningful = true;
            i = j;
            continue;
        }
        if (!c.isSpace()) meaningful = true;
        text += c;
        ++i;
    }
    if (meaningful) out.text = text;
    return out;
}

PgDatabase::PgDatabase(const QString& conninfo, const QString& password, const QString& onlySchema)
    : store_(aftersales::storeName()), onlySchema_(onlySchema), kept_(std::make_unique<KeptStatements>()) {
    const QByteArray info = conninfo.toUtf8(), pw = password.toUtf8();
    // The password comes after the connection string, so that it takes the place of one there.
    const char* keys[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {info.constData(), pw.constData(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString msg =
            conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("内存不足");
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(QStringLiteral("无法连接数据库：%1").arg(msg));
    }
    PQsetNoticeProcessor(conn_, discardNotice, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
    cancel_ = PQgetCancel(conn_);
    try {
        setUpSession();
    } catch (const DatabaseError& e) {
        PQfreeCancel(cancel_);
        PQfinish(conn_);
        cancel_ = nullptr;
        conn_ = nullptr;
        throw DatabaseError(QStringLiteral("无法连接数据库：%1").arg(e.message()));
    }
}

void PgDatabase::setUpSession() {
    // The store's tables are found after the dealer schema's, whose name stays the current schema; a
    // connection to a store of its own finds that store's tables only.
    const QByteArray name = (onlySchema_.isEmpty() ? store_ : onlySchema_).toUtf8();
    const std::optional<QDateTime> fixed = Clock::fixed();
    const QByteArray clock =
        fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() : QByteArray();
    char* schema = PQescapeLiteral(conn_, name.constData(), size_t(name.size()));
    char* clockValue = PQescapeLiteral(conn_, clock.constData(), size_t(clock.size()));
    const QByteArray schemaLiteral(schema ? schema : ""), clockLiteral(clockValue ? clockValue : "");
    PQfreemem(schema);
    PQfreemem(clockValue);
    if (schemaLiteral.isEmpty() || clockLiteral.isEmpty()) throw DatabaseError(resultError(nullptr, conn_));
    // The settings, the search path with the database's own number (descriptions kept for the
    // process are kept per database and search path), the clock and no dealer (as syncClock sends
    // them): one round trip.
    const QByteArray path =
        onlySchema_.isEmpty() ? "current_setting('search_path') || ', ' || quote_ident(" + schemaLiteral + ")"
                              : "quote_ident(" + schemaLiteral + ")";
    const QByteArray sql =
        "set datestyle = 'ISO, YMD'; set client_min_messages = warning; "
        "select set_config('search_path', " +
        path +
        ", false), (select oid from pg_database where datname = current_database())::text, "
        "set_config('tarvik.clock', " +
        clockLiteral + ", false), set_config('tarvik.dealer', '', false)";
    countRoundTrip();
    PgResult r(PQexec(conn_, sql.constData()));
    if (!r.ok() || PQntuples(r.res) != 1) throw DatabaseError(resultError(r.res, conn_));
    searchPath_ = QString::fromUtf8(PQgetvalue(r.res, 0, 0));
    scopeKey_ = QString::fromUtf8(PQgetvalue(r.res, 0, 1)) + QLatin1Char('/') + searchPath_;
    clockSent_ = sessionDealer_.isEmpty();
    sentClock_ = QString::fromUtf8(clock);
    sentDealer_ = QString();
    sessionChanged_ = false;
    if (timeLimitMs_ > 0) applyStatementTimeLimit(timeLimitMs_);
}

QByteArray PgDatabase::setUpText() const {
    const QByteArray path = searchPath_.toUtf8();
    char* literal = PQescapeLiteral(conn_, path.constData(), size_t(path.size()));
    if (!literal) throw DatabaseError(resultError(nullptr, conn_));
    QByteArray out = "set datestyle = 'ISO, YMD'; set client_min_messages = warning; "
                     "select set_config('search_path', " +
                     QByteArray(literal) + ", false)";
    PQfreemem(literal);
    if (timeLimitMs_ > 0) out += "; set statement_timeout = " + QByteArray::number(timeLimitMs_);
    return out;
}

void PgDatabase::relaxCommitSync() {
    sessionChanged_ = true;
    run(QStringLiteral("set synchronous_commit = off"));
}

void PgDatabase::resetSession() {
    if (!usable() || inTransaction()) return;
    if (schemaChangePending_) schemaChangeEnded();
    if (!sessionChanged_) return;
    // What "discard all" does, except that advisory locks taken for the session stay (the server
    // takes none across calls), and the connection's own settings again, in one round trip.
    run(QString::fromUtf8(
        "close all; set session authorization default; reset all; deallocate all; unlisten *; "
        "discard plans; discard temp; discard sequences; " +
        setUpText()));
    kept_->byText.clear();
    ++keptEpoch_;
    clockSent_ = false;
    sessionChanged_ = false;
}

void PgDatabase::noteStatement(const QString& text) {
    switch (effectOf(text)) {
    case Effect::None:
        return;
    case Effect::Session:
        sessionChanged_ = true;
        return;
    case Effect::Schema:
        sessionChanged_ = true;
        g_schemaGeneration.fetch_add(1);
        schemaChangePending_ = true;
        return;
    }
}

void PgDatabase::schemaChanged() {
    g_schemaGeneration.fetch_add(1);
    if (inTransaction()) schemaChangePending_ = true;
}

void PgDatabase::schemaChangeEnded() {
    schemaChangePending_ = false;
    g_schemaGeneration.fetch_add(1);
}

void PgDatabase::statementDone() {
    if (schemaChangePending_ && !inTransaction()) schemaChangeEnded();
}

void PgDatabase::planNoLongerFits() {
    schemaChanged();
}

void PgDatabase::dropStale() {
    const quint64 now = g_schemaGeneration.load();
    if (now == seenGeneration_) return;
    seenGeneration_ = now;
    if (kept_->byText.empty()) return;
    QByteArray sql;
    for (const auto& [text, k] : kept_->byText)
        sql += "deallocate \"" + k->name.toUtf8() + "\";";
    kept_->byText.clear();
    countRoundTrip();
    PQclear(PQexec(conn_, sql.constData()));
}

void PgDatabase::keepStatement(std::unique_ptr<Kept> k) noexcept {
    try {
        auto& kept = kept_->byText;
        const bool current = k->epoch == keptEpoch_ && k->generation == g_schemaGeneration.load();
        if (!usable()) return;
        if (current && !kept.count(k->key)) {
            if (kept.size() >= kMaxKept) {
                auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                    return a.second->lastUse < b.second->lastUse;
                });
                std::unique_ptr<Kept> out = std::move(oldest->second);
                kept.erase(oldest);
                countRoundTrip();
                PQclear(PQexec(conn_, ("deallocate \"" + out->name.toUtf8() + '"').constData()));
            }
            k->lastUse = ++kept_->uses;
            QString key = k->key;
            kept.emplace(std::move(key), std::move(k));
            return;
        }
        // Prepared before the schema changed or the session was reset (when "deallocate all" took it):
        // the database lets it go.
        if (k->epoch != keptEpoch_) return;
        countRoundTrip();
        PQclear(PQexec(conn_, ("deallocate \"" + k->name.toUtf8() + '"').constData()));
    } catch (...) {
    }
}

int PgDatabase::keptStatements() const {
    return int(kept_->byText.size());
}

bool PgDatabase::hasStore() {
    return !scalar(QStringLiteral("select 1 from pg_namespace where nspname = ?1"), {store_}).isNull();
}

PgDatabase::~PgDatabase() {
    if (cancel_) PQfreeCancel(cancel_);
    if (conn_) PQfinish(conn_);
}

void PgDatabase::noteFailure(const pg_result* res) {
    // 57014: cancelled, by a cancel request or by the statement timeout.
    if (timeLimitMs_ > 0 && !interrupted() &&
        qstrcmp(PQresultErrorField(res, PG_DIAG_SQLSTATE), "57014") == 0)
        timeLimitReached_ = true;
}

void PgDatabase::applyStatementTimeLimit(int ms) {
    run(QStringLiteral("set statement_timeout = %1").arg(ms));
}

void PgDatabase::interruptBackend() {
    if (!cancel_) return;
    char err[256];
    PQcancel(cancel_, err, int(sizeof err));
}

bool PgDatabase::usable() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgDatabase::run(const QString& sql) {
    settle();
    countRoundTrip();
    PgResult r(PQexec(conn_, sql.toUtf8().constData()));
    if (!r.ok()) {
        lastError_ = resultError(r.res, conn_);
        throw DatabaseError(lastError_);
    }
}

QString PgDatabase::nextStatementName() {
    return QStringLiteral("tv%1").arg(++statementSerial_);
}

void PgDatabase::prepareAndDescribe(const QByteArray& name, const QByteArray& text, PgResult& prep,
                                    PgResult& desc) {
    // Both in libpq's pipeline: one round trip. A prepare that fails leaves the description aborted.
    countRoundTrip();
    if (!PQenterPipelineMode(conn_)) throw DatabaseError(resultError(nullptr, conn_));
    const bool sent = PQsendPrepare(conn_, name.constData(), text.constData(), 0, nullptr) &&
                      PQsendDescribePrepared(conn_, name.constData()) && PQpipelineSync(conn_);
    if (sent) {
        prep = PgResult(PQgetResult(conn_));
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
        desc = PgResult(PQgetResult(conn_));
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
    }
    // Then the sync's own result.
    for (int nothing = 0; nothing < 2 && PQstatus(conn_) == CONNECTION_OK;) {
        PgResult r(PQgetResult(conn_));
        if (PQresultStatus(r.res) == PGRES_PIPELINE_SYNC) break;
        nothing = r.res ? 0 : nothing + 1;
    }
    PQexitPipelineMode(conn_);
    if (!sent) throw DatabaseError(resultError(nullptr, conn_));
}

std::unique_ptr<Statement> PgDatabase::prepare(const QString& sql, QString* rest) {
    checkInterrupted();
    refuseNul(sql);
    auto& cache = kept_->translated;
    auto found = cache.find(sql);
    KeptStatements::Translated once;
    if (found == cache.end()) {
        once.t = translateStatement(sql);
        once.key = once.t.text + QChar(0) + once.t.names.join(QChar(1));
        once.effects = !once.t.text.isEmpty() && effectOf(once.t.text) != Effect::None;
        // Only a short text of one statement is kept: a script is read a statement at a time, each
        // time with the rest of it.
        if (sql.size() <= kTranslatedTextMax && isBlankText(once.t.rest)) {
            if (cache.size() >= kMaxKept) cache.clear();
            found = cache.emplace(sql, std::move(once)).first;
        }
    }
    const KeptStatements::Translated& tr = found != cache.end() ? found->second : once;
    const PgStatementText& t = tr.t;
    if (rest) *rest = t.rest;
    if (t.text.isEmpty()) return nullptr;
    if (tr.effects) noteStatement(t.text);
    settle();
    dropStale();
    const QString& key = tr.key;
    if (auto it = kept_->byText.find(key); it != kept_->byText.end()) {
        std::unique_ptr<Kept> k = std::move(it->second);
        kept_->byText.erase(it);
        return std::make_unique<PgStatement>(*this, std::move(k));
    }
    const QString name = nextStatementName();
    const QByteArray n = name.toUtf8();
    PgResult prep, desc;
    prepareAndDescribe(n, t.text.toUtf8(), prep, desc);
    if (!prep.ok()) {
        lastError_ = resultError(prep.res, conn_);
        throw DatabaseError(lastError_);
    }
    if (!desc.ok()) {
        lastError_ = resultError(desc.res, conn_);
        countRoundTrip();
        PQclear(PQexec(conn_, ("deallocate \"" + n + '"').constData()));
        throw DatabaseError(lastError_);
    }
    auto k = std::make_unique<Kept>();
    k->key = key;
    k->text = t.text;
    k->name = name;
    k->names = t.names;
    k->desc = std::move(desc);
    k->readOnly = readOnlyText(t.text);
    if (k->readOnly && endingLimit(t.text, &k->limitParam, &k->limitRows))
        k->rowBytes = mostRowBytes(k->desc.res);
    k->generation = seenGeneration_;
    k->epoch = keptEpoch_;
    return std::make_unique<PgStatement>(*this, std::move(k));
}

std::unique_ptr<Statement> PgDatabase::query(const QString& sql, const QVariantList& positional) {
    checkInterrupted();
    refuseNul(sql);
    PgStatementText t = translateStatement(sql);
    if (t.text.isEmpty()) return nullptr;
    noteStatement(t.text);
    auto st = std::make_unique<PgStatement>(*this, t.text, t.names);
    for (int i = 0; i < positional.size(); ++i)
        st->bind(i + 1, positional[i]);
    return st;
}

std::unique_ptr<Statement> PgDatabase::prepareChecked(const QString& sql, QString* rest,
                                                      StatementGuard* guard) {
    if (!guard) return prepare(sql, rest);
    checkInterrupted();
    const QVector<int> hidden = guard->judgeText(sql);
    return hideColumns(prepare(sql, rest), hidden);
}

void PgDatabase::execScript(const QString& sql) {
    // A script may change anything: the schema (a schema upgrade step, an installation) or the session.
    sessionChanged_ = true;
    g_schemaGeneration.fetch_add(1);
    schemaChangePending_ = true;
    syncClock();
    try {
        run(sql);
    } catch (...) {
        clockSent_ = false;
        statementDone();
        throw;
    }
    clockSent_ = false; // the script may have ended a transaction that set the clock
    statementDone();
}

bool PgDatabase::clockCurrent() const {
    const std::optional<QDateTime> fixed = Clock::fixed();
    return clockSent_ &&
           (fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")) : QString()) == sentClock_ &&
           sessionDealer_ == sentDealer_;
}

void PgDatabase::syncClock() {
    const std::optional<QDateTime> fixed = Clock::fixed();
    const QString want = fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
    if (clockSent_ && want == sentClock_ && sessionDealer_ == sentDealer_) return;
    settle();
    countRoundTrip();
    const QByteArray v = want.toUtf8(), d = sessionDealer_.toUtf8();
    const char* values[] = {v.constData(), d.constData()};
    PgResult r(PQexecParams(
        conn_, "select set_config('tarvik.clock', $1, false), set_config('tarvik.dealer', $2, false)", 2,
        nullptr, values, nullptr, nullptr, 0));
    if (!r.ok()) return; // an aborted transaction: the statement itself reports the error
    clockSent_ = true;
    sentClock_ = want;
    sentDealer_ = sessionDealer_;
}

void PgDatabase::installShims() {
    run(QStringLiteral("create schema if not exists ") + quoteIdentifier(store_));
    run(QStringLiteral("create or replace function sys_stamp() returns varchar language sql stable as "
                       "$$ select coalesce(nullif(current_setting('tarvik.clock', true), ''), "
                       "to_char(localtimestamp, 'YYYYMMDDHH24MISS'))::varchar $$;"
                       "create or replace function sys_date() returns varchar language sql stable as "
                       "$$ select substr(sys_stamp(), 1, 8)::varchar $$;"
                       "create or replace function sys_time() returns varchar language sql stable as "
                       "$$ select substr(sys_stamp(), 9, 6)::varchar $$;"
                       // the position of a text inside another, 0 when absent, as SQLite's instr
                       "create or replace function instr(text, text) returns integer language sql "
                       "immutable as $$ select strpos($1, $2) $$;"));
}

void PgDatabase::begin(bool write) {
    if (!write) return run(QStringLiteral("begin"));
    enterWriteGate();
    try {
        run(QStringLiteral("begin; select pg_advisory_xact_lock(%1)").arg(kWriterLock));
    } catch (...) {
        if (inTransaction()) PQclear(PQexec(conn_, "rollback"));
        leaveWriteGate();
        throw;
    }
}

void PgDatabase::commit() {
    try {
        run(QStringLiteral("commit"));
    } catch (...) {
        statementDone();
        throw;
    }
    statementDone();
    if (!inTransaction()) leaveWriteGate();
}

void PgDatabase::rollback() {
    const GateRelease release(*this);
    // What the pipeline did is undone with the rest.
    settleQuietly();
    keptFailure_ = nullptr;
    if (inTransaction()) {
        clockSent_ = false;
        try {
            run(QStringLiteral("rollback"));
        } catch (...) {
            statementDone();
            throw;
        }
    }
    statementDone();
}

bool PgDatabase::inTransaction() const {
    // A pipeline runs inside a transaction only (PgStatement::runLater).
    if (pipelined_) return true;
    if (streaming_) return streamInTransaction_;
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

qint64 PgDatabase::roundTrips() {
    return g_roundTrips.load();
}

qint64 PgDatabase::resultBytesHeld() {
    return g_resultBytes.load();
}

qint64 PgDatabase::resultBytesPeak() {
    return g_resultBytesPeak.load();
}

void PgDatabase::resetResultBytesPeak() {
    g_resultBytesPeak.store(g_resultBytes.load());
}

void PgDatabase::countRoundTrip() {
    g_roundTrips.fetch_add(1, std::memory_order_relaxed);
}

void PgDatabase::streamStarted(PgStatement* st, bool inTransaction) {
    streamInTransaction_ = inTransaction;
    streaming_ = st;
}

void PgDatabase::streamEnded(PgStatement* st) {
    if (streaming_ == st) streaming_ = nullptr;
}

void PgDatabase::cancelRunning() {
    interruptBackend();
}

void PgDatabase::settle() {
    if (PgStatement* st = std::exchange(streaming_, nullptr)) st->spill();
    runQueued();
}

void PgDatabase::settleQuietly() noexcept {
    try {
        settle();
    } catch (...) {
        keptFailure_ = std::current_exception();
    }
}

// Statements of a pipeline at most before their outcomes are heard: what their answers and the
// statements themselves hold in the buffers stays small.
constexpr size_t kPipelineDepth = 2000;

void PgDatabase::queueRun(const QByteArray& name, int count, const char* const* values,
                          const std::function<void(qint64)>& check) {
    checkInterrupted();
    if (pipelined_ && !clockCurrent()) runQueued();
    if (!pipelined_) {
        settle();
        syncClock();
        if (!PQenterPipelineMode(conn_)) throw DatabaseError(resultError(nullptr, conn_));
        pipelined_ = true;
    }
    if (!PQsendQueryPrepared(conn_, name.constData(), count, values, nullptr, nullptr, 0))
        throw DatabaseError(resultError(nullptr, conn_));
    queued_.push_back(check);
    if (queued_.size() >= kPipelineDepth) runQueued();
}

void PgDatabase::runQueued() {
    if (!pipelined_) {
        if (keptFailure_) std::rethrow_exception(std::exchange(keptFailure_, nullptr));
        return;
    }
    std::vector<std::function<void(qint64)>> checks = std::move(queued_);
    queued_.clear();
    std::exception_ptr failure = std::exchange(keptFailure_, nullptr);
    countRoundTrip();
    if (!PQpipelineSync(conn_) && !failure)
        failure = std::make_exception_ptr(DatabaseError(resultError(nullptr, conn_)));
    for (const auto& check : checks) {
        PgResult r(PQgetResult(conn_));
        if (r.res) // each statement's results end with a null
            while (PGresult* rest = PQgetResult(conn_))
                PQclear(rest);
        if (failure) continue;
        if (!r.ok()) {
            // The statements after a failed one are skipped (PGRES_PIPELINE_ABORTED).
            noteFailure(r.res);
            lastError_ = resultError(r.res, conn_);
            failure = std::make_exception_ptr(DatabaseError(lastError_));
            continue;
        }
        try {
            check(changesOf(r.res));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Then the sync's own result.
    for (int nothing = 0; nothing < 2 && PQstatus(conn_) == CONNECTION_OK;) {
        PgResult r(PQgetResult(conn_));
        if (PQresultStatus(r.res) == PGRES_PIPELINE_SYNC) break;
        nothing = r.res ? 0 : nothing + 1;
    }
    pipelined_ = false;
    if (!PQexitPipelineMode(conn_) && !failure)
        failure = std::make_exception_ptr(DatabaseError(resultError(nullptr, conn_)));
    if (failure) std::rethrow_exception(failure);
}

QString PgDatabase::lastError() const {
    return lastError_;
}

QString PgDatabase::descriptionKey(const QString& table) const {
    return scopeKey_ + QChar(0) + table.toLower();
}

bool PgDatabase::tableExists(const QString& table) {
    if (!descriptionsShared()) return readTableExists(table);
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.exists, shared.reading[0], descriptionKey(table),
                       [&] { return readTableExists(table); });
}

QVector<ColumnInfo> PgDatabase::columns(const QString& table) {
    if (!descriptionsShared()) return readTableColumns(table);
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.columns, shared.reading[1], descriptionKey(table),
                       [&] { return readTableColumns(table); });
}

void PgDatabase::readDescriptionsAhead() {
    if (!descriptionsShared()) return;
    SharedDescriptions& shared = sharedDescriptions();
    quint64 seen = 0;
    {
        std::lock_guard lock(shared.mutex);
        shared.settle();
        if (shared.readAhead.contains(scopeKey_)) return;
        shared.readAhead.insert(scopeKey_);
        seen = shared.generation;
    }
    // Every relation on the search path with its columns (dropped ones too: a result column names
    // its origin by number), as readTableExists, readTableColumns and attributeName read them one
    // by one.
    auto st = query(QStringLiteral(
        "select c.oid::bigint, c.relname::text, a.attnum::int, a.attname::text, a.attisdropped, "
        " format_type(a.atttypid, a.atttypmod), a.attnotnull, "
        " coalesce(array_position(string_to_array(pk.indkey::text, ' ')::int2[], a.attnum), 0) "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        " join pg_attribute a on a.attrelid = c.oid "
        " left join pg_index pk on pk.indrelid = c.oid and pk.indisprimary "
        "where n.nspname = any (current_schemas(false)) and c.relkind in ('r', 'v', 'p', 'm', 'f') "
        " and a.attnum > 0 order by c.oid, a.attnum"));
    QHash<qint64, QString> names;
    QHash<qint64, QHash<int, QString>> attributes;
    QHash<qint64, QVector<ColumnInfo>> columns;
    QHash<QString, int> tablesNamed; // a name that two schemas hold is read as before, on its own
    while (st->step()) {
        const qint64 oid = st->intValue(0);
        if (!names.contains(oid)) {
            names.insert(oid, st->textValue(1));
            ++tablesNamed[st->textValue(1).toLower()];
        }
        attributes[oid].insert(int(st->intValue(2)), st->textValue(3));
        if (st->intValue(4) != 0) continue;
        ColumnInfo c;
        c.name = st->textValue(3);
        c.declType = st->textValue(5);
        c.notNull = st->intValue(6) != 0;
        c.keyOrder = int(st->intValue(7));
        columns[oid].push_back(c);
    }
    std::lock_guard lock(shared.mutex);
    shared.settle();
    if (shared.generation != seen) return;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString number = scopeKey_ + QChar(0) + QString::number(it.key());
        shared.relations.insert(number, it.value());
        shared.attributes.insert(number, attributes.value(it.key()));
        if (tablesNamed.value(it.value().toLower()) != 1) continue;
        shared.exists.insert(descriptionKey(it.value()), true);
        shared.columns.insert(descriptionKey(it.value()), columns.value(it.key()));
    }
}

void PgDatabase::warmUp(const QString& table) {
    readDescriptionsAhead();
    readTableExists(table);
    readTableColumns(table);
    const QVariant oid = scalar(QStringLiteral("select c.oid::bigint from pg_class c join pg_namespace n on "
                                               "n.oid = c.relnamespace where c.relname = lower(?1) and "
                                               "n.nspname = any (current_schemas(false)) limit 1"),
                                {table});
    if (oid.isNull()) return;
    relationName(unsigned(oid.toLongLong()));
    attributeName(unsigned(oid.toLongLong()), 1);
}

bool PgDatabase::readTableExists(const QString& table) {
    return !scalar(QStringLiteral("select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                  "where c.relkind in ('r', 'v', 'p', 'm', 'f') and c.relname = lower(?1) "
                                  "and n.nspname = any (current_schemas(false)) limit 1"),
                   {table})
                .isNull();
}

QVector<ColumnInfo> PgDatabase::readTableColumns(const QString& table) {
    // The table's primary key read once, not once for every column.
    return readColumns(
        QStringLiteral(
            "select a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            // int2vector counts from 0; its text "1 3" read into an array counts from 1
            " coalesce(array_position(string_to_array(pk.indkey::text, ' ')::int2[], a.attnum), 0) "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            " join pg_attribute a on a.attrelid = c.oid "
            " left join pg_index pk on pk.indrelid = c.oid and pk.indisprimary "
            "where c.relname = lower(?1) and n.nspname = any (current_schemas(false)) "
            " and c.relkind in ('r', 'v', 'p', 'm', 'f') and a.attnum > 0 and not a.attisdropped "
            "order by a.attnum"),
        table);
}

QString PgDatabase::quoteIdentifier(const QString& name) const {
    if (!isPlainIdentifier(name)) throw ServerError(QStringLiteral("无效的名称：%1").arg(name));
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

QString PgDatabase::relationName(unsigned oid) {
    const auto read = [&] {
        return scalar(QStringLiteral("select relname::text from pg_class where oid = ?1"),
                      {QVariant(qint64(oid))})
            .toString();
    };
    if (!descriptionsShared()) return read();
    SharedDescriptions& shared = sharedDescriptions();
    return shared.kept(shared.relations, shared.reading[2], scopeKey_ + QChar(0) + QString::number(oid),
                       read);
}

QString PgDatabase::attributeName(unsigned oid, int attnum) {
    // Every column of the relation at once: a list asks for each of its columns in turn.
    const auto read = [&] {
        QHash<int, QString> names;
        auto st =
            query(QStringLiteral("select attnum::int, attname::text from pg_attribute where attrelid = ?1 "
                                 "and attnum > 0"),
                  {QVariant(qint64(oid))});
        while (st->step())
            names.insert(int(st->intValue(0)), st->textValue(1));
        return names;
    };
    if (!descriptionsShared()) return read().value(attnum);
    SharedDescriptions& shared = sharedDescriptions();
    return shared
        .kept(shared.attributes, shared.reading[3], scopeKey_ + QChar(0) + QString::number(oid), read)
        .value(attnum);
}

} // namespace tarvik
