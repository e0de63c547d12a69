#include "appserver/schema/steprunner.h"

#include "appserver/backend/database.h"
#include "appserver/schema/sqliterebuild.h"
#include "appserver/schema/tablecolumns.h"

#include <algorithm>

namespace tarvik::schema {

namespace {


// Whether an op only changes a table's columns, so that SQLite can fold it into one rebuild of the
// table with the ops next to it.
bool foldsIntoRebuild(Database& db, const Op& op) {
    switch (op.kind) {
    case OpKind::AddColumn:
        return isSqlite(db) && !isIdentity(op.columns[0]);
    case OpKind::AlterColumn:
    case OpKind::SetDefault:
    case OpKind::DropDefault:
    case OpKind::ReplacePrimaryKey:
        return isSqlite(db);
    default:
        return false;
    }
}

bool hasRegisteredDefault(Database& db, const QString& table, const QString& column) {
    return db.scalar(QStringLiteral("select count(*) from sys_objects where xtype = 'D' and lower(parent) = "
                                    "lower(?) and lower(col) = lower(?)"),
                     {table, column})
               .toInt() > 0;
}

Op dropDefaultOp(const QString& table, const QString& column) {
    Op op;
    op.kind = OpKind::DropDefault;
    op.table = table;
    op.columns = {Column{column, QString(), false, QString()}};
    return op;
}

} // namespace

// ---- the runner ----

void OpRunner::add(const Op& op) {
    if (!foldsIntoRebuild(db_, op)) {
        // A statement that no key concerns runs before the held key changes.
        if (!(op.kind == OpKind::Data && op.independentOfKeys && holdsOnlyKeyChanges())) flush();
        apply(db_, op);
        return;
    }
    if (!held_.isEmpty() && held_.front().table.compare(op.table, Qt::CaseInsensitive) != 0) flush();
    held_ << op;
}

bool OpRunner::holdsOnlyKeyChanges() const {
    return !held_.isEmpty() &&
           std::all_of(held_.begin(), held_.end(), [](const Op& op) { return op.kind == OpKind::ReplacePrimaryKey; });
}

bool OpRunner::canHoldOver(const Step& next) const {
    if (!holdsOnlyKeyChanges()) return false;
    for (const Piece& p : next.pieces) {
        if (p.guard.check != CheckKind::None) return false;
        for (const Op& op : p.ops) {
            const bool key = op.kind == OpKind::ReplacePrimaryKey &&
                             op.table.compare(held_.front().table, Qt::CaseInsensitive) == 0;
            if (!key && !(op.kind == OpKind::Data && op.independentOfKeys)) return false;
        }
    }
    return true;
}

void OpRunner::flushFor(const Guard& g) {
    if (held_.isEmpty()) return;
    const bool keyChange =
        std::any_of(held_.begin(), held_.end(), [](const Op& op) { return op.kind == OpKind::ReplacePrimaryKey; });
    if (g.check == CheckKind::PrimaryKey) {
        if (keyChange) flush();
        return;
    }
    if (held_.front().table.compare(g.name, Qt::CaseInsensitive) != 0) return;
    if (keyChange || (g.check != CheckKind::Column && g.check != CheckKind::DropDefaults)) return flush();
    for (const Op& op : held_)
        for (const Column& c : op.columns)
            if (c.name.compare(g.column, Qt::CaseInsensitive) == 0) return flush();
}

void OpRunner::flush() {
    if (held_.isEmpty()) return;
    QVector<const Op*> ops;
    for (const Op& op : held_)
        ops << &op;
    sqliteChangeTable(db_, held_.front().table, ops);
    held_.clear();
}

namespace {

// Adds the selected pieces of a step to the runner (see runStep).
void addPieces(Database& db, OpRunner& run, const Step& step, const QStringList& selection, bool all) {
    if (all) {
        // A statement step whose text guards itself: its guarded pieces are answered here.
        for (const Piece& p : step.pieces) {
            if (p.guard.check == CheckKind::None) {
                for (const Op& op : p.ops)
                    run.add(op);
                continue;
            }
            run.flushFor(p.guard);
            if (p.guard.check == CheckKind::DropDefaults) {
                if (hasRegisteredDefault(db, p.guard.name, p.guard.column))
                    run.add(dropDefaultOp(p.guard.name, p.guard.column));
                continue;
            }
            if (!guardHolds(db, p.guard)) continue;
            for (const Op& op : p.ops)
                run.add(op);
        }
    } else {
        for (const QString& token : selection) {
            if (token.startsWith(QLatin1String("dropdefault:"), Qt::CaseInsensitive)) {
                const QStringList tc = token.mid(12).split(QLatin1Char('.'));
                if (tc.size() != 2) throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
                run.add(dropDefaultOp(tc[0], tc[1]));
                continue;
            }
            bool ok = false;
            const int n = token.toInt(&ok);
            if (!ok || n < 1 || n > step.pieces.size())
                throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
            for (const Op& op : step.pieces[n - 1].ops)
                run.add(op);
        }
    }
}

void recordVersion(Database& db, const Step& step) {
    db.exec(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {step.stores});
}

} // namespace

void runStep(Database& db, const Step& step, const QStringList& selection, bool all) {
    OpRunner run(db);
    addPieces(db, run, step, selection, all);
    run.flush();
    recordVersion(db, step);
}

QVector<const Step*> runStepFolding(Database& db, const Step& step, const QStringList& selection, bool all) {
    OpRunner run(db);
    addPieces(db, run, step, selection, all);
    QVector<const Step*> ran{&step};
    const QVector<Step>& list = steps();
    qsizetype next = list.size();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (&list[i] == &step) next = i + 1;
    for (; next < list.size() && run.canHoldOver(list[next]); ++next) {
        addPieces(db, run, list[next], {}, true);
        ran << &list[next];
    }
    run.flush();
    recordVersion(db, *ran.last());
    return ran;
}

bool guardHolds(Database& db, const Guard& g) {
    if (g.check == CheckKind::None) return true;
    QString sql;
    QVariantList args{g.name};
    switch (g.check) {
    case CheckKind::Table:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'U'");
        break;
    case CheckKind::View:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'V'");
        break;
    case CheckKind::Column:
        // On PostgreSQL the catalogue view reads information_schema, which costs a few
        // milliseconds a question; the system catalogue answers the same at once.
        sql = isSqlite(db) ? QStringLiteral("select count(*) from syscolumns where lower(tbl) = lower(?) and "
                                            "lower(name) = lower(?)")
                           : QStringLiteral(
                                 "select count(*) from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                 "where c.relnamespace = current_schema()::regnamespace "
                                 "and c.relkind in ('r', 'v', 'p', 'f') and lower(c.relname) = lower(?) "
                                 "and lower(a.attname) = lower(?) and a.attnum > 0 and not a.attisdropped");
        args << g.column;
        break;
    case CheckKind::Procedure:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'P'");
        break;
    case CheckKind::Function:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'FN'");
        break;
    case CheckKind::PrimaryKey:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'PK'");
        break;
    case CheckKind::None:
    case CheckKind::DropDefaults:
        break;
    }
    const bool exists = db.scalar(sql, args).toInt() > 0;
    return exists == g.wantExists;
}

void runStepsThrough(Database& db, const QString& through) {
    if (!through.isEmpty() && !findStep(through))
        throw DatabaseError(QStringLiteral("没有版本 %1 的升级步骤").arg(through));
    for (const Step& s : steps()) {
        QStringList selection;
        if (s.batch)
            for (int i = 0; i < s.pieces.size(); ++i) {
                const Guard& g = s.pieces[i].guard;
                if (g.check == CheckKind::DropDefaults) {
                    if (hasRegisteredDefault(db, g.name, g.column))
                        selection << QStringLiteral("dropdefault:") + g.name + QLatin1Char('.') + g.column;
                } else if (guardHolds(db, g)) {
                    selection << QString::number(i + 1);
                }
            }
        try {
            runStep(db, s, selection, !s.batch);
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(s.version, e.message()));
        }
        if (s.version == through) break;
    }
}

} // namespace tarvik::schema
