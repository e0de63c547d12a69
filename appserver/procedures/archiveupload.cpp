/*
 * Copies customer archives from khda into the after-sales tables t_clxx (vehicles) and t_khxx
 * (customers). archivesToAfterSales() checks a setting, collects the chosen archives and hands
 * them one by one to uploadArchive(). That function finds the service station, then either inserts
 * a vehicle and a customer under numbers from AfterSalesNumber(), or updates the rows already
 * there. In both cases khda.khdm is set to match the customer number found or made.
 */
#include "appserver/procedures/archiveupload.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"

namespace tarvik {

// Builds a number from the station code and a six-digit serial. The highest serial already in the
// table goes to reserveNextSerial() along with the station and fc, so numbers present in the table
// are taken into account. A kind other than T_KHXX reads the vehicle table.
QString AfterSalesNumber(Database& db, const QString& station, const QString& fc, const QString& kind) {
    const bool customer = kind == QLatin1String("T_KHXX");
    auto st = db.prepare(customer ? QStringLiteral("select rtrim(khh) from t_khxx where fwzh = ?1 and fc = ?2")
                                  : QStringLiteral("select rtrim(CL_DM) from t_clxx where fwzh = ?1 and fc = ?2"));
    st->bind(1, station);
    st->bind(2, fc);
    qint64 highest = 0;
    while (st->step()) {
        const QString n = st->textValue(0);
        // Numbers of another shape are passed over: for station A01, "A01000041" counts as 41,
        // while "A0112" is ignored.
        if (!n.startsWith(station) || n.size() != station.size() + 6) continue;
        bool ok = false;
        const qint64 serial = n.mid(station.size()).toLongLong(&ok);
        if (ok) highest = std::max(highest, serial);
    }
    // The query is released before the reservation uses the same database.
    st.reset();
    // 999999 is the largest serial that fits the six digits.
    const qint64 next = reserveNextSerial(db, QStringLiteral("psGetZDZYH"), kind, station, fc, highest, 999999);
    // Zeros fill the serial on the left: 42 at station A01 gives A01000042. The length test above
    // relies on this width.
    return station + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

namespace {

// dph and jxsh are kept exactly as stored, because later statements compare them without trimming.
// fgsh is trimmed so that a blank one counts as no outlet.
struct Archive {
    QString dph, jxsh, fgsh;
};

void uploadArchive(Database& db, const Archive& a) {
    // The service station: the dealer's, or its outlet's when the archive has one.
    QString fwzh, fc;
    {
        auto st = db.prepare(a.fgsh.isEmpty()
                                 ? QStringLiteral("select coalesce(fwzh, ''), coalesce(fc, '') from jxsk where jxsh = ?1")
                                 : QStringLiteral("select coalesce(fwzh, ''), coalesce(fc, '') from jxs_fgs where "
                                                  "jxsh = ?1 and fgsh = ?2"));
        st->bind(1, a.jxsh);
        // The dealer query has a single parameter, so the outlet is bound only for the other one.
        if (!a.fgsh.isEmpty()) st->bind(2, a.fgsh);
        if (st->step()) {
            fwzh = st->textValue(0).trimmed();
            fc = st->textValue(1).trimmed();
        }
    }
    // The vehicle is looked up by dph alone, whichever station holds it; the customer lookup
    // further down is limited to this station and fc.
    const bool known =
        db.scalar(QStringLiteral("select count(*) from t_clxx where dph = ?1"), {a.dph}).toInt() > 0;
    if (!known) {
        // Both numbers are reserved before the inserts. khh goes into both tables and links the
        // vehicle to its customer; code identifies the vehicle itself.
        const QString khh = AfterSalesNumber(db, fwzh, fc, QStringLiteral("T_KHXX"));
        const QString code = AfterSalesNumber(db, fwzh, fc, QStringLiteral("T_CLXX"));
        // Takes the values straight from the khda row. The max() subqueries yield one value even
        // when pzjg has several rows for a wlh, and null when it has none.
        db.exec(QStringLiteral(
                    "insert into t_clxx (fwzh, fc, khh, khdah, xsgw, cph, xh, cx, clys, dph, fdjh, bsxh, scrq, gcrq, "
                    "lzrq, clyt, szdq, szxs, cq_sf, tbrq2, czsr, CL_DM, vsn, sjxm, sjxb, sj_sfzh, sj_sjhm, sj_bgdh, "
                    "sj_dz, gcdw, jxsh, jxsfgsh, clzt) "
                    "select ?1, ?2, ?5, ?5, k.xsy, k.cph, (select max(p.xhsh) from pzjg p where p.wlh = k.wlh), "
                    "(select max(p.cx) from pzjg p where p.wlh = k.wlh), k.clys, k.dph, k.fdjh, k.bsxh, k.scrq, "
                    "k.jdrq, k.lzrq, k.clyt, k.szqy, k.city, k.sheng, k.tbrq, k.birthday, ?6, '', k.lxr, k.xb, "
                    "k.sfzh, k.lxdh, k.dwdh, k.dz, k.yhdw, k.jxsh, k.fgsh, ?7 from khda k where k.dph = ?3 and "
                    "k.jxsh = ?4"),
                {fwzh, fc, a.dph, a.jxsh, khh, code, QStringLiteral("在用")});
        db.exec(QStringLiteral(
                    "insert into t_khxx (FWZH, fc, KHH, KHDAH, KHSBH, CSRQ, CZ, DWJC, DZ, YB, SJ, BGDH, JTDH, SZHY, "
                    "EMAIL, SZXQ, SZDQ, SZSF, lxr, lxrdh, lxrdz, bz, khlb) "
                    "select ?1, ?2, ?5, ?5, k.sfzh, k.birthday, k.yhmc, k.yhmc, k.dz, k.yb, k.lxdh, k.dwdh, k.lxdh, "
                    "k.zy, k.email, k.szqy, k.city, k.sheng, k.lxr, k.lxdh, k.dz, ?6, ?7 from khda k where k.dph = "
                    "?3 and k.jxsh = ?4"),
                {fwzh, fc, a.dph, a.jxsh, khh, QStringLiteral("销售系统转入"), QStringLiteral("一般客户")});
        // Stores the new customer number in the archive, which ties it to the after-sales
        // customer.
        db.exec(QStringLiteral("update khda set khdm = ?1 where dph = ?2 and jxsh = ?3"), {khh, a.dph, a.jxsh});
        return;
    }
    // The vehicle exists, so its details are refreshed from the archive while fwzh, fc, khh and
    // CL_DM keep their values. The filter is dph, so rows of that vehicle at other stations change
    // too.
    db.exec(QStringLiteral(
                "update t_clxx set xsgw = k.xsy, cph = k.cph, gcrq = k.kprq, sj_dz = k.dz, sj_sfzh = k.sfzh, "
                "sj_sjhm = k.lxdh, gcdw = k.yhdw, sjxm = k.lxr, lzrq = k.jdrq, clyt = k.clyt, szdq = k.szqy, "
                "szxs = k.city, cq_sf = k.sheng, tbrq2 = k.tbrq, TBRQ = k.tbrq, czsr = k.birthday, sjxb = k.xb, "
                "BXDQ = k.jbrq, sj_bgdh = k.dwdh from khda k where k.dph = ?1 and k.jxsh = ?2 and t_clxx.dph = ?1"),
            {a.dph, a.jxsh});
    // max() picks one customer when several rows match. With no match it gives null, which ends up
    // as empty text.
    const QString khh =
        db.scalar(QStringLiteral("select max(khh) from t_clxx where fwzh = ?1 and fc = ?2 and dph = ?3"),
                  {fwzh, fc, a.dph})
            .toString()
            .trimmed();
    // When the vehicle has no customer at this station, khdm is given a null variant instead of an
    // empty string, and the customer update below is skipped.
    db.exec(QStringLiteral("update khda set khdm = ?1 where dph = ?2 and jxsh = ?3"),
            {khh.isEmpty() ? QVariant() : QVariant(khh), a.dph, a.jxsh});
    if (khh.isEmpty()) return;
    db.exec(QStringLiteral("update t_khxx set CZ = k.yhmc, KHSBH = k.sfzh, CSRQ = k.birthday, DWJC = k.yhmc, "
                           "DZ = k.dz, YB = k.yb, SJ = k.lxdh, BGDH = k.dwdh, JTDH = k.lxdh, SZHY = k.zy, "
                           "EMAIL = k.email, SZSF = k.sheng, SZDQ = k.city, lxr = k.lxr, lxrdh = k.lxdh, lxrdz = k.dz "
                           "from khda k where k.dph = ?4 and k.jxsh = ?5 and t_khxx.fwzh = ?1 and t_khxx.fc = ?2 and "
                           "t_khxx.khh = ?3"),
            {fwzh, fc, khh, a.dph, a.jxsh});
}

// Runs only while entry D9 of cssz holds "1". max() gives null for a missing entry, which also
// means nothing is done.
std::optional<DataPacket> archivesToAfterSales(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    if (db.scalar(QStringLiteral("select max(mc) from cssz where bh = 'D9'")).toString().trimmed() !=
        QLatin1String("1"))
        return std::nullopt;
    const QString jxsh = argCode(args, 0), dph = argCode(args, 1);
    QString where;
    QVariantList values;
    // A given dph takes precedence and jxsh is then ignored. With both empty there is no filter,
    // and every archive in khda is processed.
    if (!dph.isEmpty()) {
        where = QStringLiteral(" where dph = ?1");
        values << dph;
    } else if (!jxsh.isEmpty()) {
        where = QStringLiteral(" where jxsh = ?1");
        values << jxsh;
    }
    // The list is read completely and its statement closed first, because uploadArchive() writes
    // to khda, the table being read.
    QVector<Archive> archives;
    {
        auto st = db.prepare(QStringLiteral("select dph, jxsh, coalesce(fgsh, '') from khda") + where +
                             QStringLiteral(" order by jxsh, dph"));
        for (int i = 0; i < values.size(); ++i)
            st->bind(i + 1, values[i]);
        while (st->step())
            archives << Archive{st->textValue(0), st->textValue(1), st->textValue(2).trimmed()};
    }
    for (const Archive& a : archives)
        uploadArchive(db, a);
    return std::nullopt;
}

} // namespace

void registerArchiveUploadProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("SP_khdaXStoWX"), archivesToAfterSales);
}

} // namespace tarvik
