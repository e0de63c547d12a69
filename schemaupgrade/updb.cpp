/*
 * Brings a database up to the newest version in a fixed list by asking the server, through its
 * sys_upgrade_* commands, to run the steps newer than the version it reports. Steps before
 * 1.14.0106.02 are sent by version alone. Later ones go as a group in one call or, failing that,
 * one at a time with the pieces their checks allow. SQL passes through one scratch dataset, bound
 * to the thread by UpgradeScratch, so a new command discards the previous result. A failed step
 * clears UpgradeOk, which stops the steps after it, and the lock taken at the start is still
 * released.
 */
#include "schemaupgrade/updb.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/login.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

namespace tarvik {

// Per thread, like the scratch dataset, so it must be read on the thread that ran the upgrade.
// UpgradeDatabaseFrom sets it to true at its start, and from then on a failure can only clear it.
thread_local bool UpgradeOk = true;

namespace {

// The scratch dataset of the run in progress.
thread_local ClientDataSet* g_tmp = nullptr;

// Throws when no UpgradeScratch is alive on this thread, so the helpers below raise an Error
// instead of dereferencing null.
ClientDataSet& tmp() {
    if (!g_tmp) throw Error(QStringLiteral("没有数据库连接"));
    return *g_tmp;
}

void setCommand(const QString& sql, const Params& params) {
    ClientDataSet& t = tmp();
    // Closing drops whatever result was open: rows still needed must be copied out before the next
    // command is set.
    t.Close();
    t.SetCommandText(sql);
    for (const Param& p : params)
        t.ParamByName(p.name).value = p.value;
}

// For commands whose rows are not read; queries use setCommand and Open instead.
void execute(const QString& sql, const Params& params = {}) {
    setCommand(sql, params);
    tmp().Execute();
}

// Versions compare as plain strings, code unit by code unit; the empty string is the smallest.
bool ordinalLess(const QString& a, const QString& b) {
    // This matches numeric order only because the fields are zero-padded: "1.09.0302.01" sorts
    // before "1.10.0127.01", while an unpadded "1.9" would sort after "1.10".
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// Called from catch handlers during the upgrade, so a failure to write the log is swallowed here
// and cannot cut short the cleanup or the release of the lock.
void writeLog(const QString& text) {
    try {
        WriteErrorLog(text);
    } catch (...) {
        LogCaught();
    }
}

Param param(const char* name, const QString& value) {
    return Param{QString::fromLatin1(name), value};
}

// A step of plain statements: the server runs the whole step with its version store.
void runStatementStep(const QString& version) {
    try {
        // The '*' stands where RunUpgradeStep passes its list of chosen pieces.
        execute(QStringLiteral("exec sys_upgrade_step :version, '*'"), {param("version", version)});
    } catch (const Error&) {
        LogCaught();
        // Ends the run in effect: the loop in UpgradeDatabaseFrom passes over the remaining
        // versions once this is false.
        UpgradeOk = false;
    }
}

// One row of a step's piece list. An empty check means the piece runs unconditionally;
// "dropdefaults" is an instruction rather than a check; any other check must give the answer in
// `want` for the piece to be kept. `column` matters only for column checks and "dropdefaults".
struct Piece {
    QString number, check, name, column;
    bool want;
};

// The kind of object each check counts in sysobjects; empty for a column's.
QString xtypeOf(const QString& check) {
    if (check == QLatin1String("table")) return QStringLiteral("U");
    if (check == QLatin1String("view")) return QStringLiteral("V");
    if (check == QLatin1String("procedure")) return QStringLiteral("P");
    if (check == QLatin1String("function")) return QStringLiteral("FN");
    if (check == QLatin1String("pk")) return QStringLiteral("PK");
    // Empty is a valid answer here, not a failure: callers test for it to query syscolumns and to
    // bind the second parameter, :c.
    if (check == QLatin1String("column")) return QString();
    // An unknown check has to throw; treated as "not found", it would let through a piece that
    // wants the object absent.
    throw Error(QStringLiteral("未知的检查：%1").arg(check));
}

// The count of a check as its own query takes it (see TableExists, ColumnExists), its values named
// after `tag`.
QString checkQuery(const QString& check, const QString& tag) {
    // Both queries lower-case the two sides, so names match whatever their case.
    const QString xtype = xtypeOf(check);
    if (xtype.isEmpty())
        return QStringLiteral("select count(*) from syscolumns where lower(tbl) = lower(:t%1) "
                              "and lower(name) = lower(:c%1)")
            .arg(tag);
    // The kind is put in as a literal because it comes from the fixed set in xtypeOf; the names,
    // which come from data, are bound as parameters.
    return QStringLiteral("select count(*) from sysobjects where lower(name) = lower(:t%1) and xtype = '%2'")
        .arg(tag, xtype);
}

// The answers to the checks of a step's guarded pieces, all read in one statement, by the piece's
// place; the checks are those of TableExists and the others. A check that cannot be answered throws.
QHash<qsizetype, bool> answers(const QVector<Piece>& pieces) {
    QStringList parts;
    Params params;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        // These pieces have no yes-or-no question to ask, so they get no entry in the result.
        if (p.check.isEmpty() || p.check == QLatin1String("dropdefaults")) continue;
        // The piece's index keeps parameter names distinct within the joined statement. With an
        // unguarded piece 0, a table check at 1 and a column check at 2, the statement has two
        // selects, returning piece 1 and piece 2, with parameters t1, t2 and c2.
        const QString tag = QString::number(i);
        parts << QStringLiteral("select %1 as piece, (%2) as num").arg(tag, checkQuery(p.check, tag));
        params << Param{QStringLiteral("t") + tag, p.name};
        if (xtypeOf(p.check).isEmpty()) params << Param{QStringLiteral("c") + tag, p.column};
    }
    QHash<qsizetype, bool> out;
    // Without any checks the joined text would be empty, and there would be no statement to open.
    if (parts.isEmpty()) return out;
    setCommand(parts.join(QStringLiteral(" union all ")), params);
    ClientDataSet& t = tmp();
    t.Open();
    for (t.First(); !t.Eof(); t.Next())
        out.insert(t.FieldByName(QStringLiteral("piece")).AsInteger(),
                   t.FieldByName(QStringLiteral("num")).AsInteger() > 0);
    t.Close();
    // A missing row must not pass as "not found": runBatchStep reads the hash with value(), which
    // gives false for an absent key, so a piece with `want` false would be kept without an answer.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces[i].check.isEmpty() && pieces[i].check != QLatin1String("dropdefaults") && !out.contains(i))
            throw Error(QStringLiteral("检查没有回答：%1 %2").arg(pieces[i].check, pieces[i].name));
    return out;
}

// A batch step: guarded pieces are kept only when their check gives the answer they need.
void runBatchStep(const QString& version) {
    // Declared outside the try because it is sent after it, once all the choices have been made.
    QString batch;
    try {
        QVector<Piece> pieces;
        setCommand(QStringLiteral("exec sys_upgrade_pieces :version"), {param("version", version)});
        ClientDataSet& t = tmp();
        t.Open();
        // The rows are copied out in full before anything else runs, since answers() and
        // BuildDropDefaults() reuse this same dataset. The check is trimmed because "table " would
        // not equal "table" in xtypeOf. Any `want` other than "1" counts as false.
        for (t.First(); !t.Eof(); t.Next())
            pieces << Piece{t.FieldByName(QStringLiteral("piece")).AsString(),
                            t.FieldByName(QStringLiteral("chk")).AsString().trimmed(),
                            t.FieldByName(QStringLiteral("name")).AsString().trimmed(),
                            t.FieldByName(QStringLiteral("col")).AsString().trimmed(),
                            t.FieldByName(QStringLiteral("want")).AsString() == QLatin1String("1")};
        t.Close();
        // All checks are answered before any piece of the step runs, so they describe the database
        // as the step finds it. A piece cannot depend on a check seeing what an earlier piece of
        // the same step did.
        const QHash<qsizetype, bool> found = answers(pieces);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            if (p.check == QLatin1String("dropdefaults")) {
                // The drop of a column's default, so that a later piece can change the column.
                batch += BuildDropDefaults(p.name, p.column);
                // No separator is added, as the text from BuildDropDefaults begins with its own
                // spaces; it is empty when the column has no default.
                continue;
            }
            // A piece that wants a table absent is kept when the count is 0 and dropped when the
            // table is there.
            if (!p.check.isEmpty() && found.value(i) != p.want) continue;
            // Pieces keep their order, separated by spaces: from 1, 2 and 3 with 2 rejected, the
            // batch is "1 3".
            batch += batch.isEmpty() ? p.number : QLatin1Char(' ') + p.number;
        }
    } catch (const Error& e) {
        LogCaught();
        // A check that cannot be answered fails the step.
        writeLog(e.message());
        // Names the step, since the error message alone need not say which version was being
        // prepared.
        writeLog(QStringLiteral("数据库升级 ") + version);
        UpgradeOk = false;
        // Leaves before a half-built batch can be sent.
        return;
    }
    // Outside the try, because RunUpgradeStep catches and logs its own errors. The call is made
    // even when no piece was kept, with an empty batch.
    RunUpgradeStep(batch, version);
}

// Consecutive batch steps run by the server in one call and one transaction, each step's guarded
// pieces chosen by the server's own answers to the same checks: a table changed by several of them
// is built once, and the group commits once. False when the group failed, which leaves nothing of it:
// its steps then run one by one, and the first that fails is told in the log as a step alone is. A
// server that has no such call fails it alike.
bool runGroup(const QStringList& group) {
    try {
        // The versions travel as one parameter separated by spaces, such as "1.14.0106.02
        // 1.14.0106.03", in list order.
        execute(QStringLiteral("exec sys_upgrade_steps :versions"),
                {param("versions", group.join(QLatin1Char(' ')))});
        return true;
    } catch (const Error&) {
        LogCaught();
        // UpgradeOk stays true on purpose of the fallback: clearing it here would make the caller
        // skip the steps it is about to run singly.
        return false;
    }
}

// One check on its own.
bool exists(const char* check, const QString& name, const QString& column = QString()) {
    const QString kind = QString::fromLatin1(check);
    // The names t0 and c0 must agree with the tag "0" given to checkQuery below.
    Params params{Param{QStringLiteral("t0"), name}};
    if (xtypeOf(kind).isEmpty()) params << Param{QStringLiteral("c0"), column};
    // The alias `num` is the field CheckCount reads. An error in the query is thrown to the caller
    // and not turned into false.
    return CheckCount(QStringLiteral("select (%1) as num").arg(checkQuery(kind, QStringLiteral("0"))), params) > 0;
}

} // namespace

const QStringList& UpgradeVersions() {
    static const QStringList versions = {
        "1.08.1225.01", "1.09.0302.01", "1.10.0127.01", "1.10.0528.01", "1.10.0613.01", "1.10.0715.01",
        "1.10.0804.01", "1.10.0820.01", "1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.11.0217.01",
        "1.11.0302.01", "1.11.0303.01", "1.11.0306.01", "1.11.0310.01", "1.11.0314.01", "1.11.0317.01",
        "1.11.0318.01", "1.11.0321.01", "1.11.0406.01", "1.11.0409.01", "1.11.0414.01", "1.11.0423.01",
        "1.11.0425.01", "1.11.0428.01", "1.11.0429.01", "1.11.0430.01", "1.11.0431.01", "1.11.0501.01",
        "1.11.0503.01", "1.11.0506.01", "1.11.0510.01", "1.11.0513.01", "1.11.0601.01", "1.11.0610.01",
        "1.11.0616.01", "1.11.0622.01", "1.11.0623.01", "1.11.0629.01", "1.11.0702.01", "1.11.0708.01",
        "1.11.0721.01", "1.11.0725.01", "1.11.0805.01", "1.11.0823.01", "1.11.0824.01", "1.11.0830.01",
        "1.11.0906.01", "1.11.0926.01", "1.11.0927.01", "1.11.0930.01", "1.11.1008.01", "1.11.1125.01",
        "1.11.1219.01", "1.12.0110.01", "1.12.0214.01", "1.12.0217.01", "1.12.0315.01", "1.12.0327.01",
        "1.12.0329.01", "1.12.0330.01", "1.12.0401.01", "1.12.0409.01", "1.12.0410.01", "1.12.0411.01",
        "1.12.0412.01", "1.12.0413.01", "1.12.0415.01", "1.12.0416.01", "1.12.0417.01", "1.12.0424.01",
        "1.12.0618.01", "1.12.0703.01", "1.12.0720.01", "1.12.0721.01", "1.12.0722.01", "1.12.0727.01",
        "1.12.0728.01", "1.12.0730.01", "1.12.0731.01", "1.12.0801.01", "1.12.0806.01", "1.12.0807.01",
        "1.12.0809.01", "1.12.0823.01", "1.12.0825.01", "1.12.0917.01", "1.12.1009.01", "1.12.1010.01",
        "1.12.1022.01", "1.12.1025.01", "1.12.1026.01", "1.12.1102.01", "1.12.1106.01", "1.12.1107.01",
        "1.12.1108.01", "1.12.1109.01", "1.12.1111.01", "1.12.1112.01", "1.12.1204.01", "1.12.1211.01",
        "1.12.1212.01", "1.12.1218.01", "1.12.1231.01", "1.13.0108.01", "1.13.0112.01", "1.13.0113.01",
        "1.13.0117.01", "1.13.0124.01", "1.13.0125.01", "1.13.0131.01", "1.13.0201.01", "1.13.0308.01",
        "1.13.0315.01", "1.13.0316.01", "1.13.0401.01", "1.13.0402.01", "1.13.0405.01", "1.13.0406.01",
        "1.13.0408.01", "1.13.0409.01", "1.13.0410.01", "1.13.0411.01", "1.13.0412.01", "1.13.0413.01",
        "1.13.0414.01", "1.13.0428.01", "1.13.0504.01", "1.13.0505.01", "1.13.0507.01", "1.13.0510.01",
        "1.13.0511.01", "1.13.0512.01", "1.13.0518.01", "1.13.0520.01", "1.13.0521.01", "1.13.0522.01",
        "1.13.0523.01", "1.13.0524.01", "1.13.0525.01", "1.13.0526.01", "1.13.0527.01", "1.13.0609.01",
        "1.13.0610.01", "1.13.0611.01", "1.13.0612.01", "1.13.0613.01", "1.13.0614.01", "1.13.0615.01",
        "1.13.0616.01", "1.13.0617.01", "1.13.0618.01", "1.13.0619.01", "1.13.0620.01", "1.13.0815.01",
        "1.13.0816.01", "1.13.0817.01", "1.13.0821.01", "1.13.0822.01", "1.13.0823.01", "1.13.0824.01",
        "1.13.0904.01", "1.13.0905.01", "1.13.0906.01", "1.13.0912.01", "1.13.0913.01", "1.13.0917.01",
        "1.13.1010.01", "1.13.1018.01", "1.13.1114.01", "1.13.1115.01", "1.13.1120.01", "1.13.1121.01",
        "1.13.1122.01", "1.13.1123.01", "1.13.1127.01", "1.13.1128.01", "1.13.1208.01", "1.13.1209.01",
        "1.13.1212.01", "1.13.1213.01", "1.13.1214.01", "1.13.1220.01", "1.13.1221.01", "1.13.1222.01",
        "1.13.1223.01", "1.13.1224.01", "1.13.1225.01", "1.13.1226.01", "1.13.1227.01", "1.13.1228.01",
        "1.13.1229.01", "1.13.1230.01", "1.13.1231.01", "1.14.0101.01", "1.14.0102.01", "1.14.0103.01",
        "1.14.0104.01", "1.14.0105.01", "1.14.0106.01", "1.14.0106.02", "1.14.0106.03", "1.14.0106.04",
        "1.14.0106.05", "1.14.0106.06", "1.14.0107.01", "1.14.0108.01", "1.14.0108.02", "1.14.0108.03",
        "1.14.0108.04", "1.14.0108.05", "1.14.0108.06", "1.14.0109.01", "1.14.0110.01", "1.14.0110.02",
        "1.14.0110.03", "1.14.0110.04", "1.14.0111.01", "1.14.0111.02", "1.14.0112.01", "1.14.0112.02",
        "1.14.0113.01", "1.14.0113.02", "1.14.0114.01", "1.14.0114.02", "1.14.0114.03", "1.14.0114.04",
        "1.14.0114.05", "1.14.0114.06", "1.14.0116.01", "1.14.0117.01", "1.14.0117.02", "1.14.0118.01",
        "1.14.0119.01", "1.14.0119.02", "1.14.0208.01", "1.14.0209.01", "1.14.0210.01", "1.14.0210.02",
        "1.14.0210.03", "1.14.0210.04", "1.14.0211.01", "1.14.0212.01", "1.14.0213.01", "1.14.0221.01",
        "1.14.0222.01", "1.14.0222.02", "1.14.0222.03", "1.14.0222.04", "1.14.0222.05", "1.14.0222.06",
        "1.14.0223.01", "1.14.0224.01", "1.14.0224.02", "1.14.0224.03", "1.14.0225.01", "1.14.0225.02",
        "1.14.0225.03", "1.14.0228.01", "1.14.0228.02", "1.14.0301.01", "1.14.0301.02", "1.14.0301.03",
        "1.14.0301.04", "1.14.0302.01", "1.14.0302.02", "1.14.0302.03", "1.14.0302.04", "1.14.0302.05",
        "1.14.0302.06", "1.14.0302.07", "1.14.0303.01", "1.14.0304.01", "1.14.0305.01", "1.14.0306.01",
        "1.14.0307.01", "1.14.0308.01", "1.14.0309.01", "1.14.0313.01", "1.14.0313.02", "1.14.0313.03",
        "1.14.0314.01", "1.14.0315.01", "1.14.0315.02", "1.14.0316.01", "1.14.0317.01", "1.14.0317.02",
        "1.14.0317.03", "1.14.0318.01", "1.14.0319.01", "1.14.0324.01", "1.14.0325.01", "1.14.0325.02",
        "1.14.0325.03", "1.14.0326.01", "1.14.0327.01", "1.14.0328.01", "1.14.0329.01", "1.14.0330.01",
        "1.14.0401.01", "1.14.0402.01", "1.14.0402.02", "1.14.0402.03", "1.14.0403.01", "1.14.0403.02",
        "1.14.0403.03", "1.14.0403.04", "1.14.0403.05", "1.14.0403.06", "1.14.0403.07", "1.14.0404.01",
        "1.14.0405.01", "1.14.0406.01", "1.14.0407.01", "1.14.0408.01", "1.14.0409.01", "1.14.0409.02",
        "1.14.0409.03", "1.14.0410.01", "1.14.0411.01", "1.14.0412.01", "1.14.0412.02", "1.14.0413.01",
        "1.14.0414.01", "1.14.0414.02", "1.14.0415.01", "1.14.0415.02", "1.14.0415.03", "1.14.0415.04",
        "1.14.0415.05", "1.14.0415.06", "1.14.0415.07", "1.14.0415.08", "1.14.0416.01", "1.14.0417.01",
        "1.14.0421.01", "1.14.0422.01", "1.14.0422.02", "1.14.0422.04", "1.14.0423.01", "1.14.0428.01",
        "1.14.0501.01", "1.14.0502.01", "1.14.0503.01", "1.14.0505.01", "1.14.0507.01", "1.14.0508.01",
        "1.14.0509.01", "1.14.0510.01", "1.14.0521.01", "1.14.0522.01", "1.14.0523.01", "1.14.0524.01",
        "1.14.0525.01", "1.14.0530.01", "1.14.0601.01", "1.14.0602.01", "1.14.0603.01", "1.14.0604.01",
        "1.14.0605.01", "1.14.0606.01", "1.14.0607.01", "1.14.0608.01", "1.14.0608.02", "1.14.0608.03",
        "1.14.0608.04", "1.14.0610.01", "1.14.0611.01", "1.14.0611.02", "1.14.0611.03", "1.14.0612.01",
        "1.14.0613.01", "1.14.0614.01", "1.14.0615.01", "1.14.0615.02", "1.14.0615.03", "1.14.0615.04",
        "1.14.0616.01", "1.14.0623.01", "1.14.0624.01", "1.14.0701.01", "1.14.0702.01", "1.14.0702.02",
        "1.14.0703.01", "1.14.0703.02", "1.14.0703.03", "1.14.0703.04", "1.14.0704.01", "1.14.0704.02",
        "1.14.0704.03", "1.14.0704.04", "1.14.0704.05", "1.14.0704.06", "1.14.0704.07", "1.14.0704.08",
        "1.14.0706.01", "1.14.0706.02", "1.14.0706.03", "1.14.0706.04", "1.14.0706.05", "1.14.0706.06",
        "1.14.0707.01", "1.14.0708.01", "1.14.0709.01", "1.14.0709.02", "1.14.0709.03", "1.14.0709.04",
        "1.14.0709.05", "1.14.0710.01", "1.14.0710.02", "1.14.0710.03", "1.14.0711.01", "1.14.0712.01",
        "1.14.0718.01", "1.14.0719.01", "1.14.0720.01", "1.14.0721.01", "1.14.0722.01", "1.14.0723.01",
        "1.14.0724.01", "1.14.0725.01", "1.14.0726.01", "1.14.0727.01", "1.14.0728.01", "1.14.0729.01",
        "1.14.0730.01", "1.14.0801.01", "1.14.0801.02", "1.14.0802.01", "1.14.0804.01", "1.14.0805.01",
        "1.14.0806.01", "1.14.0807.01", "1.14.0808.01", "1.14.0809.01", "1.14.0810.01",
        "1.14.0811.01", "1.14.0812.01", "1.14.0813.01", "1.14.0814.01",
    };
    return versions;
}

bool IsBatchStep(const QString& version) {
    static const qsizetype first = UpgradeVersions().indexOf(QStringLiteral("1.14.0106.02"));
    const qsizetype i = UpgradeVersions().indexOf(version);
    return i >= first;
}

// Only the address is kept, so the dataset must outlive this object. The earlier binding is
// remembered, which lets bindings nest.
UpgradeScratch::UpgradeScratch(ClientDataSet& tmp) : previous_(g_tmp) {
    g_tmp = &tmp;
}

// Restores the earlier binding on leaving the scope, also when an exception passes through. It
// must run on the thread that made the binding, since the pointer is per thread.
UpgradeScratch::~UpgradeScratch() {
    g_tmp = previous_;
}

void UpgradeDatabaseFrom(const QString& storedVersion, ClientDataSet& scratch) {
    // Has to come before the first command, because tmp() throws while nothing is bound.
    UpgradeScratch bound(scratch);
    UpgradeOk = true;
    // Only a starting value: the version the server returns below replaces it before any step is
    // chosen.
    QString from = storedVersion;
    bool locked = false;
    try {
        // One upgrade at a time per database: this waits while another client upgrades, and the
        // version is read again once the database is ours.
        setCommand(QStringLiteral("exec sys_upgrade_begin"), {});
        scratch.Open();
        // Set once the command has succeeded but before its result is read, so that a failure to
        // read the version still releases the database, while a failed begin sends no end.
        locked = true;
        from = scratch.FieldByName(QStringLiteral("mc")).AsString();
        scratch.Close();
    } catch (const Error& e) {
        LogCaught();
        writeLog(e.message());
        // Without the lock no step may run; the loop below then skips every version.
        UpgradeOk = false;
    }
    const QStringList& versions = UpgradeVersions();
    // The last step of a group that failed: up to it the steps run one by one.
    qsizetype aloneThrough = -1;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const QString& version = versions[i];
        // `from` stays as it was read and is not advanced as steps finish, so the choice of steps
        // depends only on the version at the start.
        if (!UpgradeOk || !ordinalLess(from, version)) continue;
        if (!IsBatchStep(version)) {
            runStatementStep(version);
            continue;
        }
        // The batch steps that follow run as one group where the server can (see runGroup); where it
        // cannot, each runs on its own, as they do one by one.
        QStringList group;
        // Gathers the run of newer batch steps beginning at i. While i is within a group that
        // already failed, the first test keeps the group empty, so the remaining steps are not
        // tried again as ever shorter groups.
        for (qsizetype j = i; i > aloneThrough && j < versions.size() && IsBatchStep(versions[j]) &&
                              ordinalLess(from, versions[j]);
             ++j)
            group << versions[j];
        // A single step gains nothing from a group call and goes straight to runBatchStep.
        if (group.size() > 1) {
            if (runGroup(group)) {
                // Moves to the group's last step, and the loop's own increment goes past it: a
                // group of 3 at i = 10 sets i to 12, and the next pass is at 13.
                i += group.size() - 1;
                continue;
            }
            // A group of 4 failing at i = 10 gives 13, so steps 10 to 13 run singly and grouping
            // is possible again from 14.
            aloneThrough = i + group.size() - 1;
        }
        runBatchStep(version);
    }
    // Reached after failed steps too, so the database is released for other clients. A failure to
    // release is logged but leaves UpgradeOk as the steps set it.
    if (locked) {
        try {
            execute(QStringLiteral("exec sys_upgrade_end"));
        } catch (const Error& e) {
            LogCaught();
            writeLog(e.message());
        }
    }
    scratch.Close();
}

// Without `dm` nothing runs and UpgradeOk keeps its previous value. Without `loginf` the version
// passed is empty, which is harmless to the choice of steps because the server's own answer
// replaces it.
void UpgradeDatabase() {
    if (!dm) return;
    UpgradeDatabaseFrom(loginf ? loginf->LoginDatabaseVersion : QString(), *dm->cds_tmp);
}

// Sends one step with its chosen pieces and turns an Error into a cleared UpgradeOk, so callers
// look at the flag and not for an exception.
void RunUpgradeStep(const QString& batch, const QString& version) {
    const QString trimmed = batch.trimmed();
    try {
        execute(QStringLiteral("exec sys_upgrade_step :version, :batch"),
                {param("version", version), param("batch", trimmed)});
    } catch (const Error& e) {
        LogCaught();
        writeLog(e.message());
        // The batch is logged after the message to show which pieces had been chosen; an empty one
        // would add only a blank entry.
        if (!trimmed.isEmpty()) writeLog(batch);
        UpgradeOk = false;
    }
}

// The query must return its count in a field called `num`; only the first row is read. Errors pass
// to the caller and UpgradeOk is left alone.
int CheckCount(const QString& query, const Params& params) {
    setCommand(query, params);
    ClientDataSet& t = tmp();
    t.Open();
    const int n = t.FieldByName(QStringLiteral("num")).AsInteger();
    t.Close();
    return n;
}

// Like the other checks below, this needs a bound UpgradeScratch, closes any result open on it,
// and throws when the query fails, so false means the object was not found.
bool TableExists(const QString& table) {
    return exists("table", table);
}

bool ViewExists(const QString& view) {
    return exists("view", view);
}

// Also false when the table itself does not exist, since no syscolumns row matches.
bool ColumnExists(const QString& table, const QString& column) {
    return exists("column", table, column);
}

bool ProcedureExists(const QString& name) {
    return exists("procedure", name);
}

// Counts only objects stored with xtype FN; a function recorded under another type is not found.
bool FunctionExists(const QString& name) {
    return exists("function", name);
}

// Takes the name of the key itself, not of the table it belongs to.
bool PrimaryKeyExists(const QString& name) {
    return exists("pk", name);
}

bool IsSqlServer2000() {
    // The servers this client runs on have every feature the steps ask for.
    return false;
}

// Returns text for a step's batch and drops nothing itself. For table T and column c with a
// default it gives "  dropdefault:T.c", and an empty string when there is none. The table is
// spelled as passed in, the column as the catalogue has it.
QString BuildDropDefaults(const QString& table, const QString& column) {
    // The default of exactly this column: a name that merely ends with the column's name belongs to
    // another column.
    setCommand(QStringLiteral("select col from sysobjects where xtype = 'D' and lower(parent) = lower(:tbl) "
                              "and lower(col) = lower(:col)"),
               {param("tbl", table), param("col", column)});
    ClientDataSet& t = tmp();
    t.Open();
    QString out;
    for (t.First(); !t.Eof(); t.Next())
        out += QStringLiteral("  dropdefault:") + table + QLatin1Char('.') +
               t.FieldByName(QStringLiteral("col")).AsString().trimmed();
    t.Close();
    return out;
}

} // namespace tarvik
