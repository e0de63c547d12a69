/*
 * Runs statements with named parameters on datasets and answers system parameters. While a
 * SystemParameterSnapshot is alive, the first question loads the whole parameter table and later
 * ones are answered from memory; without one, each question goes to the database. Snapshots nest
 * by a counter, and the last to end drops the rows. The held rows serve only the thread and event
 * loop level that opened the outermost snapshot.
 */
#include "core/queries.h"

#include "core/datam.h"
#include "core/statements.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

#include <QHash>
#include <QThread>
#include <exception>
#include <functional>

namespace tarvik {

namespace {

// Runs body; false when it failed (the failure itself is the caller's to ignore or report).
bool succeeds(const std::function<void()>& body) {
    // Failures of these two kinds are logged and become false; an exception of another type passes
    // through to the caller.
    try {
        body();
        return true;
    } catch (const Error&) {
        LogCaught();
    } catch (const std::exception&) {
        LogCaught();
    }
    return false;
}

// The text is set before the values because they are stored in the statement's parameters, which
// are looked up by name.
void prepare(ClientDataSet& ds, const QString& sql, const Params& params) {
    ds.Close();
    ds.SetCommandText(sql);
    for (const Param& p : params)
        ds.ParamByName(p.name).value = p.value;
}

} // namespace

// False means that no row came back; an exception from Open is not caught here and reaches the
// caller.
bool OpenWith(ClientDataSet& ds, const QString& sql, const Params& params) {
    prepare(ds, sql, params);
    ds.Open();
    return !ds.IsEmpty();
}

qint64 ExecuteWith(ClientDataSet& ds, const QString& sql, const Params& params) {
    prepare(ds, sql, params);
    return ds.Execute();
}

void AskAheadWith(ClientDataSet& ds, const QString& sql, const Params& params) {
    prepare(ds, sql, params);
    ds.AskAhead();
}

// Uses a query object that ends with this call, so no dataset of the caller is closed or changed.
void AskAheadOfPrivateQuery(const QString& sql, const Params& params) {
    PrivateQuery q;
    AskAheadWith(q.ds(), sql, params);
}

// Borrows only the connection and provider name of cds_tmp, so rows open there stay as they are.
// It needs the data module and throws without it.
PrivateQuery::PrivateQuery() {
    if (!dm) throw DataSetError(QStringLiteral("数据模块尚未创建"));
    ds_.setObjectName(QStringLiteral("private_tmp"));
    ds_.SetRemoteServer(dm->cds_tmp->RemoteServer());
    ds_.SetProviderName(dm->cds_tmp->ProviderName());
}

PrivateQuery::PrivateQuery(AppServerConnection* connection, const QString& providerName) {
    ds_.SetRemoteServer(connection);
    ds_.SetProviderName(providerName);
}

QString PrivateQuery::text(const QString& fieldName) const {
    return ds_.FieldByName(fieldName).AsString().trimmed();
}

namespace {

// The rows of the live snapshot: the value of each code's first row (as "where bh = :bh" finds
// it: the code exactly, rows without one left out), trimmed.
struct ParameterSnapshot {
    QThread* owner = nullptr;
    int loopLevel = 0; // work run from an event loop inside the step (a timer while a box waits) reads afresh
    int depth = 0;
    // Kept apart from the containers, so that a table without rows still counts as read.
    bool loaded = false;
    QHash<QString, QString> values;
    QVector<QPair<QString, QString>> rows;
};

ParameterSnapshot& parameterSnapshot() {
    static ParameterSnapshot s;
    return s;
}

// A scope must be open, and the caller must be on its thread and at its loop level. Otherwise the
// caller reads the database itself.
bool snapshotAnswers() {
    const ParameterSnapshot& s = parameterSnapshot();
    return s.depth > 0 && s.owner == QThread::currentThread() && s.loopLevel == s.owner->loopLevel();
}

QVector<QPair<QString, QString>> readParameterRows() {
    PrivateQuery q;
    q.open(CoreSql("system_parameters"));
    QVector<QPair<QString, QString>> rows;
    rows.reserve(q->RecordCount());
    Field& bh = q->FieldByName(QStringLiteral("bh"));
    Field& mc = q->FieldByName(QStringLiteral("mc"));
    // A null bh is stored as a null QString, which loadSnapshot tests to leave the row out of the
    // lookup.
    for (q->First(); !q->Eof(); q->Next())
        rows.append({bh.IsNull() ? QString() : bh.AsString(), mc.AsString()});
    return rows;
}

void loadSnapshot() {
    ParameterSnapshot& s = parameterSnapshot();
    // Reads into locals first: if the query throws, loaded stays false and the next question tries
    // again.
    QVector<QPair<QString, QString>> rows = readParameterRows();
    QHash<QString, QString> values;
    // A code is answered by its first row; a row without a code answers none.
    for (const auto& [bh, mc] : rows)
        if (!bh.isNull() && !values.contains(bh)) values.insert(bh, mc.trimmed());
    s.values = std::move(values);
    s.rows = std::move(rows);
    s.loaded = true;
}

} // namespace

SystemParameterSnapshot::SystemParameterSnapshot() {
    ParameterSnapshot& s = parameterSnapshot();
    if (s.depth > 0 && s.owner != QThread::currentThread()) return; // another thread's: this one reads as it asks
    // Only the outermost scope records the thread and loop level; an inner one joins it and just
    // raises the counter.
    if (s.depth++ == 0) {
        s.owner = QThread::currentThread();
        s.loopLevel = s.owner->loopLevel();
        // Nothing is read yet, so a scope in which no parameter is asked costs no query.
        s.loaded = false;
        s.values.clear();
        s.rows.clear();
    }
}

SystemParameterSnapshot::~SystemParameterSnapshot() {
    ParameterSnapshot& s = parameterSnapshot();
    // A scope from another thread was not counted by the constructor, so it must not lower the
    // counter here.
    if (s.owner != QThread::currentThread() || s.depth == 0) return;
    if (--s.depth == 0) {
        s.owner = nullptr;
        s.loaded = false;
        s.values.clear();
        s.rows.clear();
    }
}

// Drops the held rows but leaves the scope open, so the next question loads them afresh.
void SystemParameterSnapshot::Forget() {
    ParameterSnapshot& s = parameterSnapshot();
    if (s.owner != QThread::currentThread()) return;
    s.loaded = false;
    s.values.clear();
    s.rows.clear();
}

void AskSystemParametersAhead() {
    // Asking ahead pays only when a snapshot will load the whole table and has not done so yet.
    if (!snapshotAnswers() || parameterSnapshot().loaded) return;
    AskAheadOfPrivateQuery(CoreSql("system_parameters"));
}

bool SystemParametersHeld() {
    return snapshotAnswers() && parameterSnapshot().loaded;
}

QVector<QPair<QString, QString>> SystemParameterRows() {
    if (!snapshotAnswers()) return readParameterRows();
    if (!parameterSnapshot().loaded) loadSnapshot();
    return parameterSnapshot().rows;
}

// Both ways give trimmed text, and an empty one for an unknown code.
QString SystemParameter(const QString& code) {
    if (snapshotAnswers()) {
        if (!parameterSnapshot().loaded) loadSnapshot();
        return parameterSnapshot().values.value(code);
    }
    PrivateQuery q;
    if (!q.open(CoreSql("system_parameter"), {{QStringLiteral("bh"), code}})) return QString();
    return q.text(QStringLiteral("mc"));
}

bool ApplyChanges(ClientDataSet& ds) {
    // Stands outside succeeds, so an exception raised here reaches the caller instead of becoming
    // false.
    ds.CheckBrowseMode();
    int rejected = 0;
    return succeeds([&] { rejected = ds.ApplyUpdates(0); }) && rejected == 0;
}

// A failure is only logged, so the dataset may be closed afterwards; callers that need rows have
// to check Active().
void ReopenQuietly(ClientDataSet& ds) {
    succeeds([&ds] {
        ds.Close();
        ds.Open();
    });
}

} // namespace tarvik
