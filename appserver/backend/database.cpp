/*
 * Holds the part of the database layer that is the same for every backend, built on the calls a
 * backend supplies, such as prepare, step and the typed getters. query prepares and binds, and
 * exec, scalar and the savepoint calls run through it. Writers take turns at a WriteGate, which a
 * Database enters at most once at a time and leaves again; an interrupt sets a flag that ends the
 * wait and makes later checks throw. The rest wraps statements to hide columns and turns declared
 * column types into field types.
 */
#include "appserver/backend/database.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace tarvik {

// Goes on after the first match, because a backend may list the same name at several positions and
// each needs the value. False means that no parameter has the name, which is left to the caller to
// judge.
bool Statement::bind(const QString& name, const QVariant& value) {
    bool found = false;
    const int n = parameterCount();
    for (int i = 1; i <= n; ++i) {
        if (parameterName(i).compare(name, Qt::CaseInsensitive) == 0) {
            bind(i, value);
            found = true;
        }
    }
    return found;
}

// The kind of the cell picks the getter. A null becomes an invalid QVariant, so isNull tells it
// from 0 or an empty text.
QVariant Statement::value(int i) const {
    switch (kind(i)) {
    case ValueKind::Null:
        return QVariant();
    case ValueKind::Integer:
        return QVariant(intValue(i));
    case ValueKind::Real:
        return QVariant(realValue(i));
    case ValueKind::Text:
        return QVariant(textValue(i));
    case ValueKind::Blob:
        return QVariant(blobValue(i));
    }
    return QVariant();
}

// The caller provides room for count values. Only the members that belong to the kind are written,
// so in a reused array the others keep what an earlier row left: look at kind first. For a blob
// just the kind is set, and its bytes must be fetched with blobValue.
void Statement::readRow(StoredValue* out, int count) const {
    for (int i = 0; i < count; ++i) {
        StoredValue& v = out[i];
        v.kind = kind(i);
        switch (v.kind) {
        case ValueKind::Integer:
            v.integer = intValue(i);
            v.real = double(v.integer); // as realValue reads a whole number, without reading it again
            break;
        case ValueKind::Real:
            v.real = realValue(i);
            break;
        case ValueKind::Text:
            v.text = textBytes(i);
            break;
        case ValueKind::Null:
        case ValueKind::Blob:
            break;
        }
    }
}

// Binds but does not step. The list counts from 0 and parameters from 1, so positional[0] goes to
// ?1. A null statement from prepare is handed on, and exec and scalar check for it.
std::unique_ptr<Statement> Database::query(const QString& sql, const QVariantList& positional) {
    auto st = prepare(sql);
    if (!st) return st;
    for (int i = 0; i < positional.size(); ++i)
        st->bind(i + 1, positional[i]);
    return st;
}

qint64 Database::exec(const QString& sql, const QVariantList& positional) {
    auto st = query(sql, positional);
    if (!st) return 0;
    // Steps to the end even when rows come back, so that the statement has finished before its
    // changes are counted.
    while (st->step()) {
    }
    return st->changes();
}

// No statement, no row, no column and a null in the first column all give the same invalid
// QVariant; a caller that must tell them apart needs query. Rows after the first are not read.
QVariant Database::scalar(const QString& sql, const QVariantList& positional) {
    auto st = query(sql, positional);
    if (!st) return QVariant();
    if (!st->step() || st->columnCount() == 0) return QVariant();
    return st->value(0);
}

// True means the caller holds the gate and owes one leave; false means it was cancelled and must
// not call leave.
bool WriteGate::enter(const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    // Wakes now and then to see a cancel that came without a notification.
    while (held_) {
        if (cancel) return false;
        free_.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Looks again, as the cancel may have come while the gate was being freed. A waiter that gives
    // up here may have used up the single notification of leave; the others still find the gate
    // free when their 50 ms run out.
    if (cancel) return false;
    held_ = true;
    return true;
}

// Does not check who calls, so only the holder may. The notification follows the unlock, so that
// the woken waiter does not run straight into a locked mutex; one is enough, as only one can
// enter.
void WriteGate::leave() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    free_.notify_one();
}

// The flag is set first and stays set: when the backend has nothing running to stop, the next
// checkInterrupted or a wait at the gate still sees it.
void Database::interrupt() {
    interrupted_ = true;
    interruptBackend();
}

// A negative limit counts as 0. The new value is remembered only after the backend took it, so
// when that throws, the same call made again is not skipped as unchanged.
void Database::setStatementTimeLimit(int ms) {
    ms = std::max(0, ms);
    if (ms == timeLimitMs_) return;
    applyStatementTimeLimit(ms);
    timeLimitMs_ = ms;
}

// A backend that passes the text on as a C string would run only the part before the null
// character.
void Database::refuseNul(const QString& sql) {
    if (sql.contains(QChar(u'\0'))) throw DatabaseError(QStringLiteral("SQL 文本中不能含有空字符"));
}

void Database::checkInterrupted() const {
    if (interrupted_) throw DatabaseError(QStringLiteral("操作已取消"));
}

// An interrupted connection throws here even without a gate or when it holds the gate already.
// Entries are not counted: after two calls, one leaveWriteGate frees the gate.
void Database::enterWriteGate() {
    checkInterrupted();
    if (!gate_ || holdsGate_) return;
    // Passing the connection's own flag lets interrupt end the wait; the gate is then not held and
    // holdsGate_ stays false.
    if (!gate_->enter(interrupted_)) throw DatabaseError(QStringLiteral("操作已取消"));
    holdsGate_ = true;
}

// Does nothing when the gate is not held, so clean-up code may call it in either case.
void Database::leaveWriteGate() {
    if (!holdsGate_) return;
    holdsGate_ = false;
    gate_->leave();
}

// The name is an identifier and cannot be bound; release and rollback quote it the same way, so
// they find the same savepoint.
void Database::savepoint(const QString& name) {
    exec(QStringLiteral("savepoint ") + quoteIdentifier(name));
}

void Database::releaseSavepoint(const QString& name) {
    exec(QStringLiteral("release savepoint ") + quoteIdentifier(name));
}

// Queued statements are sent before the rollback so that it undoes them; left in the queue, they
// would run after it and survive. The savepoint itself remains and can be rolled back to again or
// released.
void Database::rollbackToSavepoint(const QString& name) {
    try {
        runQueued();
    } catch (const Error&) {
        // undone by the rollback
    }
    exec(QStringLiteral("rollback to savepoint ") + quoteIdentifier(name));
    savepointRolledBack();
}

// The catalogue query must take the table as its one parameter and return name, declared type,
// not-null flag and key position in this order. A query without rows gives an empty list.
QVector<ColumnInfo> Database::readColumns(const QString& catalogueQuery, const QString& table) {
    QVector<ColumnInfo> out;
    auto st = query(catalogueQuery, {table});
    while (st->step()) {
        ColumnInfo c;
        c.name = st->textValue(0);
        c.declType = st->textValue(1);
        c.notNull = st->intValue(2) != 0;
        c.keyOrder = int(st->intValue(3));
        out.push_back(c);
    }
    return out;
}

// Returns the key columns in key order, not table order: with positions a 2, b 0 and c 1 the
// result is c, a. Position 0 marks a column outside the key, and a table without a key gives an
// empty list.
QStringList Database::primaryKey(const QString& table) {
    QVector<ColumnInfo> cols = columns(table);
    // Points into cols, which must therefore stay unchanged until the names are copied out.
    std::vector<const ColumnInfo*> key;
    for (const ColumnInfo& c : cols)
        if (c.keyOrder > 0) key.push_back(&c);
    std::sort(key.begin(), key.end(), [](auto* a, auto* b) { return a->keyOrder < b->keyOrder; });
    QStringList out;
    for (auto* c : key)
        out << c->name;
    return out;
}

namespace {

// Forwards to a statement, with some result columns read as null.
class HidingStatement : public Statement {
  public:
    // Reads the column count from st_, as the parameter st has been moved from by then. Indexes
    // outside the result are ignored.
    HidingStatement(std::unique_ptr<Statement> st, const QVector<int>& hidden) : st_(std::move(st)) {
        hidden_.fill(false, st_->columnCount());
        for (int c : hidden)
            if (c >= 0 && c < hidden_.size()) hidden_[c] = true;
    }
    int parameterCount() const override { return st_->parameterCount(); }
    QString parameterName(int index) const override { return st_->parameterName(index); }
    void bind(int index, const QVariant& value) override { st_->bind(index, value); }
    bool step() override { return st_->step(); }
    bool streamRows() override { return st_->streamRows(); }
    void runLater(const std::function<void(qint64)>& check) override { st_->runLater(check); }
    void reset() override { st_->reset(); }
    bool readOnly() const override { return st_->readOnly(); }
    qint64 changes() const override { return st_->changes(); }
    int columnCount() const override { return st_->columnCount(); }
    // Name, type and origin of a hidden column stay visible, so the shape of the result is the
    // same; only its contents are withheld.
    QString columnName(int i) const override { return st_->columnName(i); }
    QString columnDeclType(int i) const override { return st_->columnDeclType(i); }
    QString columnTable(int i) const override { return st_->columnTable(i); }
    QString columnOrigin(int i) const override { return st_->columnOrigin(i); }
    // The inherited value goes by kind, so it gives null for a hidden column without an override.
    // The typed getters below check for themselves, since a caller may use them without asking for
    // the kind.
    ValueKind kind(int i) const override { return hidden(i) ? ValueKind::Null : st_->kind(i); }
    qint64 intValue(int i) const override { return hidden(i) ? 0 : st_->intValue(i); }
    double realValue(int i) const override { return hidden(i) ? 0 : st_->realValue(i); }
    QString textValue(int i) const override { return hidden(i) ? QString() : st_->textValue(i); }
    QByteArrayView textBytes(int i) const override {
        return hidden(i) ? QByteArrayView() : st_->textBytes(i);
    }
    QByteArray blobValue(int i) const override { return hidden(i) ? QByteArray() : st_->blobValue(i); }
    // The inner statement fills the row in its own way, hidden cells included; these are then
    // replaced whole, so that no member keeps the real value.
    void readRow(StoredValue* out, int count) const override {
        st_->readRow(out, count);
        for (int i = 0; i < count && i < hidden_.size(); ++i)
            if (hidden_[i]) out[i] = StoredValue();
    }

  private:
    // An index outside the result counts as not hidden and is left to the inner statement to
    // answer.
    bool hidden(int i) const { return i >= 0 && i < hidden_.size() && hidden_[i]; }
    std::unique_ptr<Statement> st_;
    QVector<bool> hidden_;
};

} // namespace

// With nothing to hide, the statement comes back unwrapped and its reads cost no extra call; a
// null statement passes through too.
std::unique_ptr<Statement> hideColumns(std::unique_ptr<Statement> st, const QVector<int>& columns) {
    if (!st || columns.isEmpty()) return st;
    return std::make_unique<HidingStatement>(std::move(st), columns);
}

// Letters and digits are judged by Unicode, so Chinese names pass as well. t_clxx is accepted; 1a,
// a-b and an empty name are not.
bool isPlainIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128) return false;
    if (name.front().isDigit()) return false;
    for (QChar c : name) {
        // An underscore is punctuation to Qt, so isLetterOrNumber would refuse it.
        if (c == u'_') continue;
        if (c.isLetterOrNumber()) continue;
        return false;
    }
    return true;
}

namespace {

// Splits a declaration into name, length and scale, so numeric(12, 2) gives numeric, 12 and 2,
// then goes by the name. False, with type untouched, only for a blank declaration.
bool readDeclared(const QString& declType, FieldType* type, int* size, int* scale) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([a-z_ ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    *size = 0;
    *scale = 0;
    const QString decl = declType.trimmed();
    if (decl.isEmpty()) return false;
    QRegularExpressionMatch m = re.match(decl);
    // The pattern allows no digit in the name, so int4 does not match and is compared whole, with
    // a and b at 0. A group that is absent also reads as 0, which below means that no length was
    // given.
    QString base = m.hasMatch() ? m.captured(1).toLower().simplified() : decl.toLower();
    const int a = m.hasMatch() ? m.captured(2).toInt() : 0;
    const int b = m.hasMatch() ? m.captured(3).toInt() : 0;
    if (base.startsWith(QLatin1String("unsigned "))) base = base.mid(9);

    // The first match decides, and a missing length changes the result: varchar(40) is a String of
    // 40 but varchar a Memo, char has size 1, numeric becomes 18 with scale 0 and money 18 with
    // scale 4. A name not listed is judged by its parts, so mediumtext ends as Memo.
    if (base == QLatin1String("varchar") || base == QLatin1String("nvarchar") ||
        base == QLatin1String("character varying") || base == QLatin1String("varchar2")) {
        *type = a > 0 ? FieldType::String : FieldType::Memo;
        *size = a;
    } else if (base == QLatin1String("char") || base == QLatin1String("nchar") ||
               base == QLatin1String("character") || base == QLatin1String("bpchar")) {
        *type = FieldType::FixedChar;
        *size = a > 0 ? a : 1;
    } else if (base == QLatin1String("text") || base == QLatin1String("ntext") ||
               base == QLatin1String("clob")) {
        *type = FieldType::Memo;
    } else if (base == QLatin1String("int") || base == QLatin1String("integer") ||
               base == QLatin1String("smallint") || base == QLatin1String("tinyint") ||
               base == QLatin1String("mediumint") || base == QLatin1String("int2") ||
               base == QLatin1String("int4")) {
        *type = FieldType::Integer;
    } else if (base == QLatin1String("bigint") || base == QLatin1String("int8")) {
        *type = FieldType::LargeInt;
    } else if (base == QLatin1String("numeric") || base == QLatin1String("decimal") ||
               base == QLatin1String("money") || base == QLatin1String("smallmoney")) {
        *type = FieldType::Bcd;
        *size = a > 0 ? a : 18;
        *scale = a > 0 ? b : (base.endsWith(QLatin1String("money")) ? 4 : 0);
    } else if (base == QLatin1String("float") || base == QLatin1String("real") ||
               base == QLatin1String("double") || base == QLatin1String("double precision") ||
               base == QLatin1String("float8") || base == QLatin1String("float4")) {
        *type = FieldType::Float;
    } else if (base == QLatin1String("bit") || base == QLatin1String("boolean") ||
               base == QLatin1String("bool")) {
        *type = FieldType::Boolean;
    } else if (base == QLatin1String("datetime") || base == QLatin1String("timestamp") ||
               base == QLatin1String("smalldatetime") || base == QLatin1String("datetime2") ||
               base == QLatin1String("timestamp without time zone")) {
        *type = FieldType::DateTime;
    } else if (base == QLatin1String("blob") || base == QLatin1String("image") ||
               base == QLatin1String("bytea") || base == QLatin1String("varbinary") ||
               base == QLatin1String("binary")) {
        *type = FieldType::Blob;
    } else {
        // Unknown declarations follow the database's own affinity rules.
        if (base.contains(QLatin1String("int")))
            *type = FieldType::Integer;
        else if (base.contains(QLatin1String("char")) || base.contains(QLatin1String("clob")) ||
                 base.contains(QLatin1String("text")))
            *type = FieldType::Memo;
        else if (base.contains(QLatin1String("real")) || base.contains(QLatin1String("floa")) ||
                 base.contains(QLatin1String("doub")))
            *type = FieldType::Float;
        else
            *type = FieldType::Bcd;
    }
    return true;
}

} // namespace

// Size and scale are always written, but type only for a known declaration, so a caller can set
// its own default before the call. The cache belongs to the thread and needs no lock.
bool fieldTypeFromDeclared(const QString& declType, FieldType* type, int* size, int* scale) {
    // Every list asks again for the few declarations of the schema: each is read once a thread.
    struct Declared {
        bool known;
        FieldType type;
        int size, scale;
    };
    thread_local QHash<QString, Declared> seen;
    auto it = seen.constFind(declType);
    if (it == seen.constEnd()) {
        // Blank declarations are stored too, with known false; the String here is then only a
        // filler that is not handed out.
        Declared d{false, FieldType::String, 0, 0};
        d.known = readDeclared(declType, &d.type, &d.size, &d.scale);
        // Keeps the cache bounded. It must be cleared before the insert, as clearing afterwards
        // would leave the iterator used below pointing at nothing.
        if (seen.size() >= 256) seen.clear();
        it = seen.insert(declType, d);
    }
    *size = it->size;
    *scale = it->scale;
    if (it->known) *type = it->type;
    return it->known;
}

} // namespace tarvik
