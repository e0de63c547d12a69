#include "appserver/procedures/schemaupgrade.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "appserver/procedures/waitandretry.h"
#include "appserver/schema/schemaops.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <map>
#include <vector>
#include <memory>

namespace tarvik {

namespace {

// A session that began an upgrade and then vanished (a client killed mid-way) would hold the database
// for ever; its claim lapses once it has been silent this long.
constexpr int kLeaseMs = 120 * 1000;

struct Gate {
    QMutex mutex;
    QWaitCondition released;
    const void* owner = nullptr;
    QDeadlineTimer lease;
};

QMutex g_gatesMutex;
std::map<QString, std::shared_ptr<Gate>> g_gates;

QString databaseKey(Database& db) {
    if (db.dialect() == QLatin1String("sqlite"))
        return QStringLiteral("sqlite:") +
               db.scalar(QStringLiteral("select file from pragma_database_list where name = 'main'"))
                   .toString();
    return QStringLiteral("pg:") + db.scalar(QStringLiteral("select current_database()")).toString();
}

std::shared_ptr<Gate> gateFor(Database& db) {
    const QString key = databaseKey(db);
    QMutexLocker lock(&g_gatesMutex);
    std::shared_ptr<Gate>& g = g_gates[key];
    if (!g) g = std::make_shared<Gate>();
    return g;
}

std::atomic<int> g_waitLimitMs{60 * 1000};
constexpr int kWaitSliceMs = 100;

// Takes the gate unless another session holds it (a session that holds it already goes on).
bool tryAcquire(Gate& g, const void* me) {
    QMutexLocker lock(&g.mutex);
    if (g.owner && g.owner != me && !g.lease.hasExpired()) return false;
    g.owner = me;
    g.lease.setRemainingTime(kLeaseMs);
    return true;
}

// Waits until nobody holds the gate; false when cancel was set or the deadline passed first.
bool waitFree(Gate& g, const std::atomic<bool>& cancel, const QDeadlineTimer& deadline) {
    QMutexLocker lock(&g.mutex);
    while (g.owner && !g.lease.hasExpired()) {
        if (cancel || deadline.hasExpired()) return false;
        g.released.wait(&g.mutex, QDeadlineTimer(std::min<qint64>(kWaitSliceMs, deadline.remainingTime())));
    }
    return true;
}

bool owns(Gate& g, const void* me) {
    QMutexLocker lock(&g.mutex);
    if (g.owner != me) return false;
    g.lease.setRemainingTime(kLeaseMs);
    return true;
}

void release(Gate& g, const void* me) {
    QMutexLocker lock(&g.mutex);
    if (g.owner != me) return;
    g.owner = nullptr;
    g.released.wakeAll();
}

// Fault tests stop the server in the middle of a step: named by the environment, the step waits
// before its transaction ends, after telling so through a file.
void pauseForFaultTest(const QString& version) {
    static const QString at = qEnvironmentVariable("TARVIK_UPGRADE_PAUSE_AT");
    if (at.isEmpty() || at != version) return;
    QFile marker(qEnvironmentVariable("TARVIK_UPGRADE_PAUSE_FILE"));
    if (marker.open(QIODevice::WriteOnly)) marker.write(version.toUtf8());
    marker.close();
    QThread::sleep(120);
}

QString storedVersion(Database& db) {
    return db.scalar(QStringLiteral("select mc from cssz where bh = 'DB'")).toString();
}

// Whether version a comes before version b in the upgrade's order: the order of the step list where
// both have a step there (by the version it runs under or the one it records), the order of the
// strings otherwise (the list ascends but for one pair, which both have steps).
bool comesBefore(const QString& a, const QString& b) {
    const QVector<schema::Step>& all = schema::steps();
    const auto place = [&](const QString& v) -> qsizetype {
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].version == v || all[i].stores == v) return i;
        return -1;
    };
    const qsizetype pa = place(a), pb = place(b);
    if (pa >= 0 && pb >= 0) return pa < pb;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// A step is due while the stored version comes before it. Another server process on the same
// database may have run it since this client read the version: every step runs in a write
// transaction, which holds the database's writer lock across processes (SQLite's own, PostgreSQL's
// advisory one), so this reading cannot go stale before the step ends.
bool stepDue(Database& db, const QString& version) {
    const QString stored = storedVersion(db);
    return stored.isEmpty() || comesBefore(stored, version);
}

// Before its login a session takes the steps one after the other: the first step of the list, from
// the stored version, that a client upgrading from that version runs and that has not run yet; null
// when version is that step (or comes before every such step). The client runs the steps above
// the version it read in list order, comparing versions as strings: from the later version of the
// list's one descending pair it never runs the earlier one, which is then no step left out. A
// database without a version row records none and runs every step it is asked for.
const schema::Step* stepLeftOut(Database& db, const QString& version) {
    if (db.scalar(QStringLiteral("select count(*) from cssz where bh = 'DB'")).toInt() == 0) return nullptr;
    const QString stored = storedVersion(db);
    const QVector<schema::Step>& all = schema::steps();
    qsizetype at = -1;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].version == stored || all[i].stores == stored) at = i;
    for (qsizetype i = 0; i < all.size() && all[i].version != version; ++i) {
        const bool done = at >= 0 ? i <= at : QString::compare(stored, all[i].version, Qt::CaseSensitive) >= 0;
        const bool clientRunsIt = QString::compare(stored, all[i].version, Qt::CaseSensitive) < 0;
        if (!done && clientRunsIt) return &all[i];
    }
    return nullptr;
}

DataPacket piecesPacket(const schema::Step* step) {
    DataPacket p;
    auto field = [&](const char* name, FieldType type, int size) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        p.fields.push_back(f);
    };
    field("piece", FieldType::Integer, 0);
    field("chk", FieldType::String, 10);
    field("name", FieldType::String, 128);
    field("col", FieldType::String, 128);
    field("want", FieldType::String, 1);
    if (!step) return p;
    static const char* const kChecks[] = {"",          "table",    "view", "column",
                                          "procedure", "function", "pk",   "dropdefaults"};
    for (int i = 0; i < step->pieces.size(); ++i) {
        const schema::Guard& g = step->pieces[i].guard;
        p.rows.push_back(Row{QVariant(qint64(i + 1)), QString::fromLatin1(kChecks[int(g.check)]), g.name,
                             g.column, g.wantExists ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return p;
}

// Who holds the gate: the calling session, whichever pooled connection serves its call; the
// connection only where no session calls.
const void* holder(ProcedureContext& ctx) {
    return ctx.session ? ctx.session : static_cast<const void*>(&ctx.db);
}

void checkVersion(const QString& version) {
    if (version.size() != 12 || !version.startsWith(QLatin1String("1.")))
        throw ServerError(QStringLiteral("无效的数据库版本号：%1").arg(version));
}

// The versions of a group of steps, in the order the client runs them.
QStringList groupVersions(const QVariantList& args) {
    return procArgText(args, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A step runs in a transaction of its own call (with the steps folded or grouped into it), committed
// without waiting for the disk (set before its transaction begins): a crash of the machine may lose the
// last steps, never part of one; the upgrade's end makes them durable.
void beginStepTransaction(ProcedureContext& ctx) {
    owns(*gateFor(ctx.db), holder(ctx));
    ctx.db.rollback();
    ctx.db.relaxCommitSync();
    ctx.db.begin(true);
}

// Before its login a session may not run a step that leaves out an earlier one still undone.
void refuseLeftOut(ProcedureContext& ctx, const QString& version) {
    if (ctx.rules && !ctx.rules->loggedIn())
        if (const schema::Step* missing = stepLeftOut(ctx.db, version))
            throw ServerError(QStringLiteral("登录前的升级须逐步进行：%1 之前的升级步骤 %2 尚未完成")
                                  .arg(version.left(20), missing->version));
}

} // namespace

void checkUpgradeBeforeLogin(const QString& procedure, const QVariantList& args) {
    QStringList versions;
    if (procedure.compare(QLatin1String("sys_upgrade_step"), Qt::CaseInsensitive) == 0)
        versions << procArgText(args, 0).trimmed();
    else if (procedure.compare(QLatin1String("sys_upgrade_steps"), Qt::CaseInsensitive) == 0)
        versions = groupVersions(args);
    for (const QString& version : versions)
        if (!schema::findStep(version))
            throw ServerError(QStringLiteral("登录前只能运行本服务器已知的升级步骤（%1）").arg(version.left(20)));
}

void releaseUpgradeGates(const void* session) {
    std::vector<std::shared_ptr<Gate>> gates;
    {
        QMutexLocker lock(&g_gatesMutex);
        for (const auto& [key, gate] : g_gates)
            gates.push_back(gate);
    }
    for (const std::shared_ptr<Gate>& g : gates)
        release(*g, session);
}

void setUpgradeWaitLimit(int ms) {
    g_waitLimitMs = ms;
}

void registerSchemaUpgradeProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sys_upgrade_begin"), [](ProcedureContext& ctx, const QVariantList&) {
        std::shared_ptr<Gate> gate = gateFor(ctx.db);
        ctx.db.rollback();
        // The wait happens outside the call, so that it holds neither a connection nor a worker.
        if (!tryAcquire(*gate, holder(ctx)))
            throw WaitAndRetry(QStringLiteral("另一工作站正在升级数据库，请稍后再试"), g_waitLimitMs,
                               [gate](const std::atomic<bool>& cancel, const QDeadlineTimer& deadline) {
                                   return waitFree(*gate, cancel, deadline);
                               });
        try {
            ctx.db.begin(true);
        } catch (...) {
            release(*gate, holder(ctx));
            throw;
        }
        // Read under the writer lock: a session that waited finds the version another one left.
        return std::optional<DataPacket>(singleTextRow(QStringLiteral("mc"), storedVersion(ctx.db), 20));
    });
    registry.add(QStringLiteral("sys_upgrade_end"), [](ProcedureContext& ctx, const QVariantList&) {
        release(*gateFor(ctx.db), holder(ctx));
        // The steps committed without waiting for the disk: this commit waits, and takes theirs with it.
        ctx.db.exec(QStringLiteral("update cssz set mc = mc where bh = 'DB'"));
        return std::optional<DataPacket>();
    });
    registry.add(QStringLiteral("sys_upgrade_pieces"), [](ProcedureContext&, const QVariantList& args) {
        return std::optional<DataPacket>(piecesPacket(schema::findStep(procArgText(args, 0).trimmed())));
    });
    registry.add(QStringLiteral("sys_upgrade_step"), [](ProcedureContext& ctx, const QVariantList& args) {
        const QString version = procArgText(args, 0).trimmed();
        const QString batch = procArgText(args, 1).trimmed();
        checkVersion(version);
        beginStepTransaction(ctx);
        // A step that another server process, or a step folded into an earlier call, has run is done.
        if (!stepDue(ctx.db, version)) return std::optional<DataPacket>();
        refuseLeftOut(ctx, version);
        const schema::Step* step = schema::findStep(version);
        if (!step) {
            // A version with no schema change of its own only records itself.
            ctx.db.exec(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {version});
            return std::optional<DataPacket>();
        }
        const bool all = batch == QLatin1String("*");
        for (const schema::Step* ran : schema::runStepFolding(
                 ctx.db, *step, all ? QStringList() : batch.split(QLatin1Char(' '), Qt::SkipEmptyParts), all))
            pauseForFaultTest(ran->version);
        return std::optional<DataPacket>();
    });
    registry.add(QStringLiteral("sys_upgrade_steps"), [](ProcedureContext& ctx, const QVariantList& args) {
        const QStringList versions = groupVersions(args);
        for (const QString& version : versions)
            checkVersion(version);
        beginStepTransaction(ctx);
        // The group answers the checks the client would make of the catalogue: where the client could
        // not read it, the group runs nothing (the client's own checks then fail their step).
        ctx.db.scalar(QStringLiteral("select count(*) from sysobjects where 1 = 0"));
        ctx.db.scalar(QStringLiteral("select count(*) from syscolumns where 1 = 0"));
        // One transaction for the group: its steps are held together, so that a table's column changes
        // over several steps build it once; a failure leaves nothing of the group.
        const QStringList ran = schema::runStepGroup(ctx.db, versions, [&ctx](const QString& version) {
            // Done by another server process meanwhile.
            if (!stepDue(ctx.db, version)) return false;
            refuseLeftOut(ctx, version);
            return true;
        });
        for (const QString& version : ran)
            pauseForFaultTest(version);
        return std::optional<DataPacket>();
    });
}

} // namespace tarvik
