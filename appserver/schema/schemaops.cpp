/*
 * Builds the typed ops, pieces and steps that describe the schema's upgrades, and holds the
 * ordered list of steps. The builders only fill in plain values and touch no database; several
 * start from a related builder and change the kind. The list is joined from its parts on first use
 * and then kept for the life of the program. A replacement list can be put in front of it for a
 * while, and lookups by version then search that one.
 */
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Points into the innermost living ScopedSteps, or is null when the built-in list applies. It is
// one pointer for the whole program, so a replacement is seen by every caller of steps().
const QVector<Step>* g_override = nullptr;

} // namespace
// ---- builders ----

Column col(const char* name, const char* type, bool notNull, const char* defaultSql) {
    // A null defaultSql gives an empty text, which means no default: col("qty", "int", true, "0")
    // has the default 0, col("qty", "int") has none and may be null.
    return Column{q(name), q(type), notNull, defaultSql ? q(defaultSql) : QString()};
}

Op createTable(const char* table, QVector<Column> columns, QStringList key) {
    Op op;
    op.kind = OpKind::CreateTable;
    op.table = q(table);
    op.columns = std::move(columns);
    op.key = std::move(key);
    return op;
}

Op dropTableIfExists(const char* table) {
    Op op;
    op.kind = OpKind::DropTableIfExists;
    op.table = q(table);
    return op;
}

Op addColumn(const char* table, Column c) {
    Op op;
    op.kind = OpKind::AddColumn;
    op.table = q(table);
    op.columns = {std::move(c)};
    return op;
}

QVector<Op> addColumns(const char* table, QVector<Column> cs) {
    QVector<Op> out;
    // One op for each column, in the given order, which is also the order in which the columns are
    // added to the table.
    for (Column& c : cs)
        out << addColumn(table, std::move(c));
    return out;
}

Op alterColumn(const char* table, Column c) {
    Op op = addColumn(table, std::move(c));
    op.kind = OpKind::AlterColumn;
    return op;
}

Op setDefault(const char* table, const char* column, const char* defaultSql) {
    // The column only carries a name and the default here. Its empty type and nullability mean
    // nothing for this kind and must not be read from it.
    Op op = addColumn(table, col(column, "", false, defaultSql));
    op.kind = OpKind::SetDefault;
    return op;
}

Op dropDefault(const char* table, const char* column) {
    Op op = addColumn(table, col(column, ""));
    op.kind = OpKind::DropDefault;
    return op;
}

Op replacePrimaryKey(const char* table, QStringList key) {
    Op op;
    op.kind = OpKind::ReplacePrimaryKey;
    op.table = q(table);
    op.key = std::move(key);
    return op;
}

Op createView(const char* name, const QString& select) {
    Op op;
    op.kind = OpKind::CreateView;
    op.name = q(name);
    op.sql = select;
    return op;
}

Op dropViewIfExists(const char* name) {
    Op op;
    op.kind = OpKind::DropViewIfExists;
    op.name = q(name);
    return op;
}

Op createTrigger(const char* name, const char* table, const QString& sqlite, const QString& postgres) {
    Op op;
    op.kind = OpKind::CreateTrigger;
    op.name = q(name);
    op.table = q(table);
    op.sqlite = sqlite;
    op.postgres = postgres;
    return op;
}

Op dropTriggerIfExists(const char* name, const char* table) {
    Op op = createTrigger(name, table, QString(), QString());
    op.kind = OpKind::DropTriggerIfExists;
    return op;
}

Op procedure(const char* name, const char* form) {
    Op op;
    op.kind = OpKind::InstallRoutine;
    op.name = q(name);
    op.routineKind = QStringLiteral("P");
    op.form = q(form);
    return op;
}

Op function(const char* name, const char* form) {
    // Differs from a procedure only in routineKind; the op kind stays InstallRoutine.
    Op op = procedure(name, form);
    op.routineKind = QStringLiteral("FN");
    return op;
}

Op dropRoutine(const char* name) {
    Op op;
    op.kind = OpKind::DropRoutine;
    op.name = q(name);
    return op;
}

Op data(const QString& sql, QVariantList values) {
    Op op;
    op.kind = OpKind::Data;
    op.sql = sql;
    op.values = std::move(values);
    return op;
}

Op dialectSql(const QString& sqlite, const QString& postgres) {
    Op op;
    op.kind = OpKind::Sql;
    op.sqlite = sqlite;
    op.postgres = postgres;
    return op;
}

Op script(const char* path) {
    Op op;
    op.kind = OpKind::Script;
    op.name = q(path);
    return op;
}

Op forwardAfterSalesStore() {
    Op op;
    op.kind = OpKind::ForwardStore;
    return op;
}

// Takes the op by value and hands it back marked, so it can be wrapped around a builder call
// inside a step's list.
Op reachingStore(Op op) {
    op.reachesStore = true;
    return op;
}

Op independentOfKeys(Op op) {
    op.independentOfKeys = true;
    return op;
}

Op triggerScript(const char* name, const char* table, const char* path) {
    // Stays a CreateTrigger op with both dialect texts empty; the script's path in form is what
    // supplies the definition.
    Op op = createTrigger(name, table, QString(), QString());
    op.form = q(path);
    return op;
}

Piece dropDefaultsPiece(const char* table, const char* column) {
    // The piece has no ops: the table and column in its guard say all that is needed to drop the
    // default.
    return Piece{Guard{CheckKind::DropDefaults, q(table), q(column), true}, {}};
}

Step statementsStoring(const char* version, const char* stores, QVector<Op> ops) {
    Step s;
    s.version = q(version);
    s.stores = q(stores);
    // An empty guard has the check None, so each op becomes a piece that runs without a condition,
    // numbered by its place in the list.
    for (Op& op : ops)
        s.pieces << Piece{Guard{}, {std::move(op)}};
    return s;
}

Step statements(const char* version, QVector<Op> ops) {
    return statementsStoring(version, version, std::move(ops));
}

// ---- the step list ----

QVector<Step> stepsThrough1107(); // steps_1_08.cpp
QVector<Step> stepsThrough1207(); // steps_1_11.cpp
QVector<Step> stepsThrough1304(); // steps_1_12.cpp
QVector<Step> stepsThrough1309(); // steps_1_13.cpp
QVector<Step> stepsThrough1403(); // steps_1_14a.cpp
QVector<Step> stepsThrough1405(); // steps_1_14b.cpp
QVector<Step> stepsThrough1408(); // steps_1_14c.cpp
QVector<Step> laterSteps();       // steps_later.cpp

const QVector<Step>& steps() {
    // Tested on each call and before the static below, so a replacement takes effect at once and
    // the built-in list is not built just for it.
    if (g_override) return *g_override;
    // Built once, on the first call that gets here, and safely so if several threads arrive
    // together. The parts must be appended in upgrade order, since callers run the steps as they
    // stand in the list.
    static const QVector<Step> all = [] {
        QVector<Step> s = stepsThrough1107();
        s += stepsThrough1207();
        s += stepsThrough1304();
        s += stepsThrough1309();
        s += stepsThrough1403();
        s += stepsThrough1405();
        s += stepsThrough1408();
        s += laterSteps();
        return s;
    }();
    return all;
}

const Step* findStep(const QString& version) {
    // Compares the version a step is listed under, not the one it stores. The pointer leads into
    // the current list, so one taken from a replacement is valid only while its ScopedSteps lives.
    for (const Step& s : steps())
        if (s.version == version) return &s;
    return nullptr;
}

bool stepsReplaced() {
    return g_override != nullptr;
}

// Remembers the list in force before, so replacements can be nested. The global then points at
// this object's own member, which is why the class cannot be copied.
ScopedSteps::ScopedSteps(QVector<Step> steps) : previous_(g_override), steps_(std::move(steps)) {
    g_override = &steps_;
}

ScopedSteps::~ScopedSteps() {
    // Nested objects must end in the reverse of the order they were made in; otherwise this would
    // restore a pointer to a list that is already gone.
    g_override = previous_;
}

} // namespace tarvik::schema
