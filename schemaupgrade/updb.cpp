#include "schemaupgrade/updb.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/login.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

void execute(ClientDataSet& tmp, const QString& sql, const Params& params = {}, qint64* rows = nullptr) {
    tmp.Close();
    tmp.SetCommandText(sql);
    for (const Param& p : params)
        tmp.ParamByName(p.name).value = p.value;
    const qint64 n = tmp.Execute();
    if (rows) *rows = n;
}

// Records the version the schema has reached.
void storeVersion(ClientDataSet& tmp, const QString& version) {
    qint64 rows = 0;
    execute(tmp, QStringLiteral("update cssz set mc = :mc where bh = 'DB'"),
            {{QStringLiteral("mc"), version}}, &rows);
    if (rows == 0)
        execute(tmp, QStringLiteral("insert into cssz (bh, mc) values ('DB', :mc)"),
                {{QStringLiteral("mc"), version}});
}

void logFailure(const QString& version, const QString& message, const QString& sql) {
    try {
        WriteErrorLog(QStringLiteral("数据库升级到") + version + QStringLiteral("失败：") + message +
                      QStringLiteral("；语句：") + sql.simplified());
    } catch (...) {
    }
}

} // namespace

const QVector<UpgradeStep>& UpgradeSteps() {
    // The schema steps join this list in version order.
    static const QVector<UpgradeStep> steps;
    return steps;
}

bool RunUpgradeSteps(const QVector<UpgradeStep>& steps, const QString& fromVersion, ClientDataSet& tmp) {
    for (const UpgradeStep& step : steps) {
        if (!(step.version > fromVersion)) continue;
        QString current;
        try {
            for (const QString& sql : step.statements) {
                current = sql;
                execute(tmp, sql);
            }
            current =
                QStringLiteral("update cssz set mc = '") + step.version + QStringLiteral("' where bh = 'DB'");
            storeVersion(tmp, step.version);
        } catch (const Error& e) {
            logFailure(step.version, e.message(), current);
            return false;
        } catch (const std::exception& e) {
            logFailure(step.version, QString::fromLocal8Bit(e.what()), current);
            return false;
        }
    }
    return true;
}

void UpgradeDatabase() {
    if (!dm) return;
    RunUpgradeSteps(UpgradeSteps(), loginf ? loginf->LoginDatabaseVersion : QString(), *dm->cds_tmp);
}

} // namespace tarvik
