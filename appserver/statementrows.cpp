#include "appserver/statementrows.h"

#include "appserver/sqltext.h"
#include "platform/data/cborwriter.h"
#include "platform/data/repeatedvalues.h"
#include "platform/data/rowcells.h"
#include "platform/data/untypedcolumn.h"

#include <algorithm>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tarvik {

bool isBlankSql(const QString& s) {
    // Only whitespace, semicolons and comments left.
    const QString t = s.trimmed();
    if (t.isEmpty()) return true;
    for (QChar c : t)
        if (!c.isSpace() && c != u';') return false;
    return true;
}

void bindParams(Statement& st, const Params& params) {
    const int n = st.parameterCount();
    int positional = 0;
    for (int i = 1; i <= n; ++i) {
        const QString name = st.parameterName(i);
        if (name.isEmpty()) {
            if (positional >= params.size()) throw ServerError(QStringLiteral("参数个数不足"));
            st.bind(i, params[positional++].value);
            continue;
        }
        QVariant v;
        if (!findParam(params, name, &v)) throw ServerError(QStringLiteral("参数 %1 没有值").arg(name));
        st.bind(i, v);
    }
}

namespace {

QVariant readText(const Statement& st, int i, ValueKind k) {
    switch (k) {
    case ValueKind::Text:
        return st.textValue(i);
    case ValueKind::Integer:
        return QString::number(st.intValue(i));
    case ValueKind::Real:
        return QString::number(st.realValue(i), 'g', 15);
    case ValueKind::Blob:
        return QString::fromUtf8(st.blobValue(i));
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

int digits(const QString& s, int from, int n, bool* ok) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Timestamps are stored as local wall-clock text "yyyy-mm-dd hh:mm:ss". Parsed by hand and placed in
// the system time zone (whose rules Qt reads once): the generic parser asks the C library for the
// zone on every value, which costs more than the rest of a row.
QVariant parseDateTime(const QString& text) {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString t = text.trimmed();
    if (t.isEmpty()) return QVariant();
    if (t.size() >= 19 && t[4] == u'-' && t[7] == u'-' && (t[10] == u' ' || t[10] == u'T') && t[13] == u':' &&
        t[16] == u':') {
        bool ok = true;
        const QDate d(digits(t, 0, 4, &ok), digits(t, 5, 2, &ok), digits(t, 8, 2, &ok));
        int ms = 0;
        if (t.size() >= 23 && t[19] == u'.') ms = digits(t, 20, 3, &ok);
        const QTime tm(digits(t, 11, 2, &ok), digits(t, 14, 2, &ok), digits(t, 17, 2, &ok), ms);
        if (ok && d.isValid() && tm.isValid()) {
            const QDateTime dt(d, tm, zone);
            if (dt.isValid()) return dt;
            // A wall-clock time that the change to summer time skips is read as that time after the
            // change (02:30 as 03:30), as the clock of the day before would have counted on.
            const qint64 before = QDateTime(d.addDays(-1), QTime(12, 0), zone).offsetFromUtc();
            return QDateTime::fromMSecsSinceEpoch(QDateTime(d, tm, Qt::UTC).toMSecsSinceEpoch() - before * 1000, zone);
        }
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyyMMddHHmmss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) dt = d.startOfDay();
    }
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// Offsets from UTC of the system time zone by day, for stamps written without becoming a QDateTime.
// A day on which the offset changes has none: its stamps take the general way, which places a time
// that falls into a change as QDateTime does.
class DayOffsets {
  public:
    static constexpr int kChanges = CborWriter::kLocalTime;
    int offset(const QDate& day) {
        const qint64 key = day.toJulianDay();
        if (key == lastDay_) return lastOffset_;
        auto it = offsets_.constFind(key);
        if (it == offsets_.constEnd()) {
            static const QTimeZone zone = QTimeZone::systemTimeZone();
            const int start = QDateTime(day, QTime(0, 0), zone).offsetFromUtc();
            const int end = QDateTime(day.addDays(1), QTime(0, 0), zone).offsetFromUtc();
            if (offsets_.size() > 4096) offsets_.clear();
            it = offsets_.insert(key, start == end ? start : kChanges);
        }
        lastDay_ = key;
        lastOffset_ = *it;
        return lastOffset_;
    }

  private:
    QHash<qint64, int> offsets_;
    qint64 lastDay_ = std::numeric_limits<qint64>::min();
    int lastOffset_ = 0;
};

// Writes a stamp stored as "yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd hh:mm:ss.zzz" (also with 'T') as
// parseDateTime and the packet writer together would, without a QDateTime; false for any other
// text, which takes the general way.
bool writeStoredStamp(CborWriter& w, QByteArrayView b, DayOffsets& offsets) {
    if ((b.size() != 19 && b.size() != 23) || b[4] != '-' || b[7] != '-' || (b[10] != ' ' && b[10] != 'T') ||
        b[13] != ':' || b[16] != ':' || (b.size() == 23 && b[19] != '.'))
        return false;
    bool ok = true;
    const auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const char c = b[i];
            if (c < '0' || c > '9') ok = false;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    const int ms = b.size() == 23 ? num(20, 3) : 0;
    if (!ok || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, sec, ms)) return false;
    const int offset = offsets.offset(QDate(y, mo, d));
    if (offset == DayOffsets::kChanges) return false;
    w.dateTime(y, mo, d, h, mi, sec, ms, offset);
    return true;
}

QVariant readCell(const Statement& st, int i, FieldType type) {
    const ValueKind k = st.kind(i);
    if (k == ValueKind::Null) return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return readText(st, i, k);
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (k == ValueKind::Integer) return QVariant(st.intValue(i));
        if (k == ValueKind::Real) return QVariant(qint64(qRound64(st.realValue(i))));
        {
            bool ok = false;
            const QString t = st.textValue(i).trimmed();
            const qint64 n = t.toLongLong(&ok);
            if (ok) return QVariant(n);
            const double d = t.toDouble(&ok);
            return ok ? QVariant(qint64(qRound64(d))) : QVariant();
        }
    case FieldType::Float:
    case FieldType::Bcd:
        if (k == ValueKind::Real || k == ValueKind::Integer) return QVariant(st.realValue(i));
        {
            bool ok = false;
            const double d = st.textValue(i).trimmed().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
    case FieldType::Boolean:
        if (k == ValueKind::Integer || k == ValueKind::Real) return QVariant(st.realValue(i) != 0);
        {
            const QString t = st.textValue(i).trimmed().toLower();
            return QVariant(t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t"));
        }
    case FieldType::DateTime:
        if (k == ValueKind::Text) return parseDateTime(st.textValue(i));
        return QVariant();
    case FieldType::Blob:
        if (k == ValueKind::Blob) return st.blobValue(i);
        return st.textValue(i).toUtf8();
    case FieldType::DataSet:
        break;
    }
    return QVariant();
}

// The columns of a statement as a packet describes them: its fields and table, the type each
// column is read as, and the columns without a declared type (marked DataSet in types until their
// values settle them).
struct ColumnPlan : StatementNote {
    QString table; // the table it was described for
    DataPacket head;
    // The head as a list answer sends it (its untyped columns as text until their rows settle
    // them), made once with the plan: the same head of a list opened again is encoded once.
    std::shared_ptr<const DataPacket> sent;
    QVector<FieldType> types;
    QVector<UntypedColumn> untyped;
};

ColumnPlan describeColumns(Database& db, Statement& st, const QString& tableName) {
    ColumnPlan plan;
    DataPacket& packet = plan.head;
    const int n = st.columnCount();
    packet.fields.reserve(n);

    QSet<QString> keyCols;
    if (!tableName.isEmpty() && isPlainIdentifier(tableName) && db.tableExists(tableName)) {
        packet.tableName = tableName.toLower();
        for (const QString& k : db.primaryKey(tableName))
            keyCols.insert(k.toLower());
    }

    plan.types.resize(n);
    QSet<QString> names;
    for (int i = 0; i < n; ++i) {
        FieldDef f;
        // Names of ASCII letters read in lower case, as PostgreSQL folds them unquoted; a name of
        // other characters is a quoted one ("站别ID") and keeps its spelling on both backends.
        QString name = st.columnName(i);
        if (!std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() > 0x7f; })) name = name.toLower();
        if (names.contains(name)) {
            int k = 1;
            while (names.contains(name + QLatin1Char('_') + QString::number(k)))
                ++k;
            name += QLatin1Char('_') + QString::number(k);
        }
        names.insert(name);
        f.name = name;
        int size = 0, scale = 0;
        FieldType t = FieldType::String;
        if (fieldTypeFromDeclared(st.columnDeclType(i), &t, &size, &scale)) {
            f.type = t;
            f.size = size;
            f.scale = scale;
        } else {
            plan.untyped.push_back(UntypedColumn(i));
            t = FieldType::DataSet; // marker: raw values, typed after reading
        }
        plan.types[i] = t;
        if (!keyCols.isEmpty() && st.columnTable(i).compare(packet.tableName, Qt::CaseInsensitive) == 0 &&
            keyCols.contains(st.columnOrigin(i).toLower()))
            f.inKey = true;
        packet.fields.push_back(std::move(f));
    }
    return plan;
}

// Rows a list answer sends in one part: a small first part, so that the client starts at once,
// then parts of about a megabyte.
constexpr qint64 kFirstPartRows = 512;
constexpr qint64 kPartRows = 4096;
constexpr qsizetype kPartBytes = 1 << 20;
// The first part's buffer from the start: a short list fits without the buffer growing.
constexpr qsizetype kFirstPartBuffer = 64 << 10;
// About the most a field takes in an encoded head (its name, type, size and flags): the first part's
// room in front of its rows is this much a column besides kPartHeadroom.
constexpr qsizetype kHeadRoomPerField = 160;

// Stamps repeat down a column (one day's work, a default stamp): each column's previous stamp text
// and what it was written as, so that an equal one is copied instead of parsed again.
class StampColumns {
  public:
    explicit StampColumns(int columns) : last_(size_t(columns)) {}
    // Writes a stamp stored as text as writeStoredStamp does; false (nothing written) for a text that
    // takes the general way.
    bool write(CborWriter& w, int column, QByteArrayView text) {
        Last& l = last_[size_t(column)];
        if (l.valid && text == QByteArrayView(l.text.data(), qsizetype(l.text.size()))) {
            w.raw(QByteArrayView(l.written.data(), qsizetype(l.written.size())));
            return true;
        }
        const qsizetype from = w.size();
        if (!writeStoredStamp(w, text, dayOffsets())) return false;
        const QByteArrayView written = w.written(from);
        l.text.assign(text.data(), size_t(text.size()));
        l.written.assign(written.data(), size_t(written.size()));
        l.valid = true;
        return true;
    }

  private:
    struct Last {
        bool valid = false;
        std::string text, written;
    };
    // The days' offsets a thread found, kept for its next lists: a day's offset takes two look-ups
    // of the time zone, about what a short list's other stamps cost together.
    static DayOffsets& dayOffsets() {
        static thread_local DayOffsets offsets;
        return offsets;
    }
    std::vector<Last> last_;
};

// Writes the current row's value v of column i straight from the statement: text as the database's
// own UTF-8, numbers as they are stored; other cases as the packet reader would read them.
void writeCell(CborWriter& w, const Statement& st, int i, const StoredValue& v, FieldType type,
               const FieldDef& f, UntypedColumn* untyped, StampColumns& stamps) {
    const ValueKind k = v.kind;
    if (k == ValueKind::Null) return w.null();
    if (untyped) {
        switch (k) {
        case ValueKind::Integer:
            untyped->seeInteger(v.integer);
            return w.integer(v.integer);
        case ValueKind::Real:
            untyped->seeReal();
            return w.number(v.real);
        case ValueKind::Text:
            untyped->seeText(utf8TextWidth(v.text));
            return w.utf8(v.text);
        case ValueKind::Blob:
            untyped->seeBlob();
            return w.bytes(st.blobValue(i));
        case ValueKind::Null:
            break;
        }
        return w.null();
    }
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (k == ValueKind::Text) return w.utf8(v.text);
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (k == ValueKind::Integer) return w.integer(v.integer);
        break;
    case FieldType::Float:
    case FieldType::Bcd:
        if (k == ValueKind::Real || k == ValueKind::Integer) return w.number(v.real);
        break;
    case FieldType::DateTime:
        if (k == ValueKind::Text && stamps.write(w, i, v.text)) return;
        break;
    default:
        break;
    }
    writePacketValue(w, readCell(st, i, type), f);
}

// A list read as it is stepped: the first step comes first (it opens the read transaction that the
// look-ups of describeColumns then share), and an untyped column goes out as text until its rows
// settle it.
struct SteppedList {
    ColumnPlan plan;
    bool more = false;
    std::vector<UntypedColumn*> untypedOf; // by column; null for a typed one
};

// The description of a statement's columns, after its first step (a statement kept prepared is
// prepared anew there when the schema changed under it, and only then describes its columns as they
// are now). It stays with the statement kept prepared: a list opened again reads it from there.
ColumnPlan describedColumns(Database& db, Statement& st, const QString& tableName) {
    auto described = std::dynamic_pointer_cast<const ColumnPlan>(st.note());
    if (!described || described->table != tableName) {
        auto plan = std::make_shared<ColumnPlan>(describeColumns(db, st, tableName));
        plan->table = tableName;
        auto sent = std::make_shared<DataPacket>(plan->head);
        for (const UntypedColumn& u : plan->untyped)
            sent->fields[u.index()].type = FieldType::String;
        plan->sent = std::move(sent);
        described = plan;
        st.setNote(described);
    }
    return *described;
}

void startStepping(Database& db, Statement& st, const QString& tableName, SteppedList& list) {
    // A statement whose rows stream (PostgreSQL's) is described first: until its last row the
    // connection looks up nothing else.
    if (st.streamRows()) {
        list.plan = describedColumns(db, st, tableName);
        list.more = st.step();
    } else {
        list.more = st.step();
        list.plan = describedColumns(db, st, tableName);
    }
    list.untypedOf.assign(size_t(list.plan.types.size()), nullptr);
    for (UntypedColumn& u : list.plan.untyped) {
        list.untypedOf[size_t(u.index())] = &u;
        list.plan.head.fields[u.index()].type = FieldType::String; // until the rows settle it
    }
}

} // namespace

// Steps a statement and sends its rows in parts as they are read.
void streamRows(Database& db, Statement& st, const QString& tableName, RecordStream& out) {
    SteppedList list;
    startStepping(db, st, tableName, list);
    ColumnPlan& plan = list.plan;
    bool& more = list.more;
    const std::vector<UntypedColumn*>& untypedOf = list.untypedOf;
    const int n = int(plan.types.size());
    QVector<int> untypedColumns;
    for (const UntypedColumn& u : plan.untyped)
        untypedColumns.push_back(u.index());
    const std::shared_ptr<const DataPacket> head = plan.sent;

    // The first part carries the list's head in front of its rows: room for it there too, so that
    // its frame is written in front of the rows instead of the rows being copied behind it.
    qsizetype headroom = kPartHeadroom + kHeadRoomPerField * n;
    CborWriter w;
    w.reserve(kFirstPartBuffer + headroom);
    w.skip(headroom);
    StampColumns stamps(n);
    std::vector<StoredValue> values(static_cast<size_t>(n));
    // How each column is written when its value is of the kind its type stores (texts, whole
    // numbers, reals), settled once for the list; any other value takes writeCell.
    enum Way : quint8 { General, TextWay, IntWay, RealWay };
    std::vector<Way> ways(static_cast<size_t>(n), General);
    for (int i = 0; i < n; ++i) {
        const FieldType t = plan.types[i];
        if (!untypedOf[size_t(i)])
            ways[size_t(i)] = isTextType(t)                                           ? TextWay
                              : (t == FieldType::Integer || t == FieldType::LargeInt) ? IntWay
                              : (t == FieldType::Float || t == FieldType::Bcd)        ? RealWay
                                                                                      : General;
    }
    qint64 count = 0, perPart = kFirstPartRows;
    bool first = true;
    for (;;) {
        if (more) {
            // Read through const references: a non-const index into a Qt container checks for
            // sharing on every cell.
            const QVector<FieldType>& types = plan.types;
            const auto& fields = std::as_const(plan.head.fields);
            const StoredValue* const row = values.data();
            const Way* const way = ways.data();
            st.readRow(values.data(), n);
            // The row written in place through a cursor, in room for every value of it at its
            // longest; a value of another kind than its column's type takes writeCell.
            qsizetype most = CborWriter::kMostHead * (n + 1);
            for (int i = 0; i < n; ++i)
                if (row[i].kind == ValueKind::Text) most += row[i].text.size();
            char* p = CborWriter::putArray(w.cursor(most), quint64(n));
            for (int i = 0; i < n; ++i) {
                const StoredValue& v = row[i];
                switch (way[i]) {
                case TextWay:
                    if (v.kind == ValueKind::Text) {
                        p = CborWriter::putUtf8(p, v.text);
                        continue;
                    }
                    break;
                case IntWay:
                    if (v.kind == ValueKind::Integer) {
                        p = CborWriter::putInteger(p, v.integer);
                        continue;
                    }
                    break;
                case RealWay:
                    if (v.kind == ValueKind::Real || v.kind == ValueKind::Integer) {
                        p = CborWriter::putNumber(p, v.real);
                        continue;
                    }
                    break;
                case General:
                    break;
                }
                if (v.kind == ValueKind::Null) {
                    p = CborWriter::putNull(p);
                    continue;
                }
                w.commit(p);
                writeCell(w, st, i, v, types[i], fields[i], untypedOf[size_t(i)], stamps);
                p = w.cursor(most); // what is left of the row takes no more than the whole
            }
            w.commit(p);
            ++count;
            more = st.step();
        }
        if (more && count < perPart && w.size() - headroom < kPartBytes) continue;
        RecordPart p;
        if (first) {
            p.head = head;
            p.untyped = untypedColumns;
        }
        const qsizetype written = w.size() - headroom;
        p.rows = w.take(headroom);
        p.count = count;
        p.last = !more;
        if (p.last && !plan.untyped.isEmpty()) {
            p.settled = plan.head.fields;
            for (const UntypedColumn& u : plan.untyped)
                u.settle(p.settled[u.index()]);
        }
        out.part(std::move(p));
        if (!more) return;
        // The next part's buffer at once at about the size parts have: no copying while it grows.
        const qsizetype expected = first ? written * (kPartRows / kFirstPartRows) : written;
        first = false;
        count = 0;
        perPart = kPartRows;
        headroom = kPartHeadroom;
        w = CborWriter();
        w.reserve(headroom + std::min<qsizetype>(expected + expected / 8, kPartBytes + kPartBytes / 4));
        w.skip(headroom);
    }
}

namespace {

// Reads the current row of a statement as the packet reader gives it: equal texts and stamps down a
// column share one decoded value; untyped columns keep each value in its own kind.
class RowReader {
  public:
    explicit RowReader(const QVector<FieldType>& types)
        : types_(types), repeated_(size_t(types.size())), values_(size_t(types.size())) {}

    Row read(const Statement& st) {
        const int n = int(types_.size());
        // The row's values read in one call, each looked up once.
        st.readRow(values_.data(), n);
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const FieldType t = types_[i];
            const StoredValue& v = values_[size_t(i)];
            const bool text = v.kind == ValueKind::Text;
            if (text && (isTextType(t) || t == FieldType::DataSet)) {
                const QByteArrayView b = v.text;
                row.push_back(repeated_[size_t(i)].value(b, [b] { return QVariant(QString::fromUtf8(b)); }));
            } else if (text && t == FieldType::DateTime) {
                row.push_back(stamp(i, v.text));
            } else if (t == FieldType::DataSet) {
                row.push_back(st.value(i));
            } else if (v.kind == ValueKind::Null) {
                row.push_back(QVariant());
            } else if ((t == FieldType::Integer || t == FieldType::LargeInt) && v.kind == ValueKind::Integer) {
                row.push_back(QVariant(v.integer));
            } else if ((t == FieldType::Float || t == FieldType::Bcd) &&
                       (v.kind == ValueKind::Real || v.kind == ValueKind::Integer)) {
                row.push_back(QVariant(v.real));
            } else {
                row.push_back(readCell(st, i, t));
            }
        }
        return row;
    }

    // A stamp stored as text, shared with the equal ones before it.
    const QVariant& stamp(int i, QByteArrayView b) {
        return repeated_[size_t(i)].value(b, [b] { return QVariant(parseDateTime(QString::fromUtf8(b))); });
    }

  private:
    const QVector<FieldType>& types_;
    std::vector<RepeatedValues> repeated_;
    std::vector<StoredValue> values_; // the row read last
};

// How often a sink filled in place hears of the rows added.
constexpr quint32 kRowsPerNotice = 4096;

} // namespace

// Steps a statement and hands its rows to a sink on the caller's thread, with the same values the
// packet reader reads. A sink that keeps cells has them filled straight from the statement (texts
// as the database's UTF-8, equal ones down a column stored once); any other gets rows.
void fillRows(Database& db, Statement& st, const QString& tableName, RowSink& sink) {
    SteppedList list;
    startStepping(db, st, tableName, list);
    ColumnPlan& plan = list.plan;
    bool& more = list.more;
    const std::vector<UntypedColumn*>& untypedOf = list.untypedOf;
    const int n = int(plan.types.size());
    sink.begin(plan.head.fields, plan.head.tableName);
    RowReader reader(plan.types);
    if (RowCells* cells = sink.cells()) {
        if (cells->width() != n) throw ServerError(QStringLiteral("数据集的列数与查询不符"));
        enum Way : quint8 { General, Untyped, TextWay, IntWay, RealWay, StampWay };
        std::vector<Way> ways(size_t(n), General);
        for (int c = 0; c < n; ++c) {
            const FieldType t = plan.types[c];
            ways[size_t(c)] = untypedOf[size_t(c)]                                      ? Untyped
                              : isTextType(t)                                          ? TextWay
                              : (t == FieldType::Integer || t == FieldType::LargeInt) ? IntWay
                              : (t == FieldType::Float || t == FieldType::Bcd)        ? RealWay
                              : t == FieldType::DateTime                              ? StampWay
                                                                                      : General;
        }
        std::vector<RepeatedTexts> texts(static_cast<size_t>(n));
        // A stamp equal to the one above it shares its stored value.
        struct LastStamp {
            std::string bytes;
            quint32 index = 0;
            bool have = false;
        };
        std::vector<LastStamp> lastStamp(static_cast<size_t>(n));
        quint32 sinceNotice = 0;
        // Each row's values read in one call, each looked up once (its kind, then its number or text).
        std::vector<StoredValue> values(static_cast<size_t>(n));
        for (; more; more = st.step()) {
            st.readRow(values.data(), n);
            const RowCells::RowRef row = cells->nextRow();
            for (int c = 0; c < n; ++c) {
                const StoredValue& v = values[size_t(c)];
                const ValueKind k = v.kind;
                const Way way = ways[size_t(c)];
                if (k == ValueKind::Null) {
                    RowCells::setNull(row, c);
                } else if (way == TextWay && k == ValueKind::Text) {
                    RowCells::setUtf8(row, c, texts[size_t(c)].text(v.text, *cells));
                } else if (way == IntWay && k == ValueKind::Integer) {
                    RowCells::setInt(row, c, v.integer);
                } else if (way == RealWay && (k == ValueKind::Real || k == ValueKind::Integer)) {
                    RowCells::setDouble(row, c, v.real);
                } else if (way == StampWay && k == ValueKind::Text) {
                    LastStamp& last = lastStamp[size_t(c)];
                    if (!last.have || QByteArrayView(last.bytes) != v.text) {
                        last.index = cells->addOther(reader.stamp(c, v.text));
                        last.bytes.assign(v.text.data(), size_t(v.text.size()));
                        last.have = true;
                    }
                    row.kinds[c] = RowCells::Other;
                    row.bits[c] = last.index;
                } else if (way == Untyped) {
                    UntypedColumn& u = *untypedOf[size_t(c)];
                    if (k == ValueKind::Integer) {
                        u.seeInteger(v.integer);
                        RowCells::setInt(row, c, v.integer);
                    } else if (k == ValueKind::Real) {
                        u.seeReal();
                        RowCells::setDouble(row, c, v.real);
                    } else if (k == ValueKind::Text) {
                        u.seeText(utf8TextWidth(v.text));
                        RowCells::setUtf8(row, c, texts[size_t(c)].text(v.text, *cells));
                    } else {
                        u.seeBlob();
                        cells->set(row, c, QVariant(st.blobValue(c)));
                    }
                } else {
                    cells->set(row, c, readCell(st, c, plan.types[c]));
                }
            }
            cells->commitRow();
            if (++sinceNotice == kRowsPerNotice) {
                sink.appended();
                sinceNotice = 0;
            }
        }
        sink.appended();
    } else {
        for (; more; more = st.step()) {
            Row row = reader.read(st);
            for (UntypedColumn& u : plan.untyped)
                u.see(row[u.index()]);
            sink.append(std::move(row));
        }
    }
    for (const UntypedColumn& u : plan.untyped) {
        FieldDef f = plan.head.fields[u.index()];
        u.settle(f);
        sink.settle(u.index(), f);
    }
    sink.end();
}


ServerError wholeListTooLarge(qint64 maxBytes) {
    return ServerError(QStringLiteral("列表过大（超过 %1 MB），请缩小查询范围后再试")
                           .arg(std::max<qint64>(maxBytes >> 20, 1)));
}

qint64 valueBytes(const QVariant& v) {
    constexpr qint64 kValue = qint64(sizeof(QVariant)) + 16;
    switch (v.typeId()) {
    case QMetaType::QString:
        return kValue + 2 * static_cast<const QString*>(v.constData())->size();
    case QMetaType::QByteArray:
        return kValue + static_cast<const QByteArray*>(v.constData())->size();
    default:
        return kValue;
    }
}

DataPacket readPacket(Database& db, Statement& st, const QString& tableName, qint64 maxBytes) {
    bool more = st.step();
    ColumnPlan plan = describedColumns(db, st, tableName);
    DataPacket packet = std::move(plan.head);
    RowReader reader(plan.types);
    qint64 bytes = 0;
    for (; more; more = st.step()) {
        packet.rows.push_back(reader.read(st));
        if (maxBytes <= 0) continue;
        for (const QVariant& v : std::as_const(packet.rows.last()))
            bytes += valueBytes(v);
        if (bytes > maxBytes) throw wholeListTooLarge(maxBytes);
    }

    // Expression columns take their type from the values they hold.
    for (UntypedColumn& u : plan.untyped) {
        const int c = u.index();
        for (const Row& r : packet.rows)
            u.see(r[c]);
        FieldDef& f = packet.fields[c];
        u.settle(f);
        if (u.converts())
            for (Row& r : packet.rows)
                r[c] = UntypedColumn::convert(r[c], f.type);
    }
    return packet;
}

namespace {

// Prepares the next statement of what is left of a text (current, then rest after it), skipping
// empty ones; null at the end. Throws ServerError when the database reads no further.
std::unique_ptr<Statement> prepareNext(Database& db, QString& current, QString& rest, StatementGuard* guard) {
    std::unique_ptr<Statement> st;
    while (!st && !isBlankSql(rest)) {
        if (rest.size() >= current.size()) throw ServerError(QStringLiteral("无法读取SQL语句"));
        current = rest;
        st = db.prepareChecked(current, &rest, guard);
    }
    return st;
}

} // namespace

qint64 runStatements(Database& db, const QString& sql, const Params& params, bool wantRows,
                     DataPacket* packet, StatementGuard* guard, qint64 maxWholeList) {
    QString rest;
    QString current = sql;
    std::unique_ptr<Statement> st = db.prepareChecked(current, &rest, guard);
    if (!st) st = prepareNext(db, current, rest, guard);
    if (!st) throw ServerError(QStringLiteral("没有可执行的SQL语句"));

    std::optional<Transaction> txn;
    if (!db.inTransaction() && (!st->readOnly() || !isBlankSql(rest))) txn.emplace(db, true);

    qint64 affected = 0;
    bool haveRows = false;
    while (st) {
        // Inside a transaction (the statements' own, or a batch's) one that ends it would leave the
        // rest outside: such a save would no longer be all or none.
        if (db.inTransaction() && isTransactionControl(current.left(current.size() - rest.size())))
            throw ServerError(QStringLiteral("事务中不能执行开始或结束事务的语句"));
        bindParams(*st, params);
        if (wantRows && st->columnCount() > 0) {
            const QString text = current.left(current.size() - rest.size());
            *packet = readPacket(db, *st, firstTableOf(text), maxWholeList);
            haveRows = true;
        } else {
            while (st->step()) {
            }
            affected += st->changes();
        }
        st.reset();
        st = prepareNext(db, current, rest, guard);
    }
    if (txn) txn->commit();
    if (wantRows && !haveRows) *packet = DataPacket();
    return affected;
}

} // namespace tarvik
