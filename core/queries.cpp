#include "core/queries.h"

#include "core/datam.h"
#include "core/statements.h"
#include "platform/data/errors.h"

#include <exception>
#include <functional>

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
