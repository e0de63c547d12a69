#include "core/queries.h"

#include "core/datam.h"
#include "core/sharedroutines.h"
#include "core/statements.h"
#include "platform/data/errors.h"
#include "platform/remote/appserverconnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <exception>

namespace tarvik {

namespace {

// Runs body; false when it failed (the failure itself is the caller's to ignore or report).
bool succeeds(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const Error&) {
    } catch (const std::exception&) {
    }
    return false;
}

void prepare(ClientDataSet& ds, const QString& sql, const Params& params) {
    ds.Close();
    ds.SetCommandText(sql);
    for (const Param& p : params)
        ds.ParamByName(p.name).value = p.value;
}

} // namespace

bool OpenWith(ClientDataSet& ds, const QString& sql, const Params& params) {
    prepare(ds, sql, params);
    ds.Open();
    return !ds.IsEmpty();
}

qint64 ExecuteWith(ClientDataSet& ds, const QString& sql, const Params& params) {
    prepare(ds, sql, params);
    return ds.Execute();
}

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

QString SystemParameter(const QString& code) {
    PrivateQuery q;
    if (!q.open(CoreSql("system_parameter"), {{QStringLiteral("bh"), code}})) return QString();
    return q.text(QStringLiteral("mc"));
}

Params ParamsUsedBy(const QString& sql, const Params& values) {
    // The names a statement text uses, read once per text: imports send the same few statements
    // for every row of a file.
    static QHash<QString, QSet<QString>> names;
    auto it = names.constFind(sql);
    if (it == names.constEnd()) {
        static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QSet<QString> found;
        for (auto m = name.globalMatch(sql); m.hasNext();)
            found.insert(m.next().captured(1).toLower());
        if (names.size() > 512) names.clear(); // composed statements: keep the cache small
        it = names.insert(sql, found);
    }
    Params used;
    for (const Param& p : values)
        if (it->contains(p.name.toLower())) used.append(p);
    return used;
}

QString RunSqlBatch(AppServerConnection* connection, const SqlBatch& statements) {
    QVariantList list;
    for (const auto& [sql, params] : statements)
        list << QVariant(QVariantList{sql, ServerSqlParams(params)});
    QVariantList args{QVariant(list)};
    return connection->call(QStringLiteral("ExcSqlBatch"), args).toString();
}

bool RunInOneTransaction(const SqlBatch& statements) {
    return RunSqlBatch(dm->SocketConnection1, statements) == QLatin1String("1");
}

bool ApplyChanges(ClientDataSet& ds) {
    ds.CheckBrowseMode();
    int rejected = 0;
    return succeeds([&] { rejected = ds.ApplyUpdates(0); }) && rejected == 0;
}

void ReopenQuietly(ClientDataSet& ds) {
    succeeds([&ds] {
        ds.Close();
        ds.Open();
    });
}

} // namespace tarvik
