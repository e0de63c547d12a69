#include "appserver/procedures/operatingreport.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QMap>
#include <cmath>

namespace tarvik {

namespace {


double ratio(double a, double b, double scale = 1.0) {
    return b == 0 ? 0.0 : std::round(a / b * scale * 100.0) / 100.0;
}

// The items of one period: the contracts of the dealer below return (state under "5") whose sale
// date satisfies `period` (with its values).
QMap<QString, double> items(Database& db, const QString& jxsh, const QString& period, const QVariantList& values) {
    const QString from = QStringLiteral(" from xsht x where rtrim(x.jxsh) = ? and x.zt < '5' and ") + period;
    QVariantList v{jxsh};
    v += values;
    const QVariantList newCar{S("新车销售")};
    const QString isNew = QStringLiteral(" and x.ywlx = ?");
    QMap<QString, double> m;
    auto where = [&](const QString& select, const QString& condition, const QVariantList& extra = {}) {
        return db
            .scalar(QStringLiteral("select coalesce(") + select + QStringLiteral(", 0)") + from + condition, v + extra)
            .toDouble();
    };
    m["A"] = where(QStringLiteral("count(*)"), isNew, newCar);
    m["A01"] = where(QStringLiteral("count(*)"), isNew + QStringLiteral(" and coalesce(rtrim(x.fgsh), '') = ''"), newCar);
    m["A02"] = where(QStringLiteral("count(*)"), isNew + QStringLiteral(" and coalesce(rtrim(x.fgsh), '') <> ''"), newCar);
    m["A03"] = ratio(m["A01"], m["A"], 100);
    m["B01"] = where(QStringLiteral("sum(x.ygck)"), isNew, newCar);
    const QString insured = QStringLiteral(" and x.ywlx in (?, ?)");
    const QVariantList insuredKinds{S("新车销售"), S("保险")};
    m["B03"] = where(QStringLiteral("sum(x.bxf)"), insured, insuredKinds);
    m["B0301"] = where(QStringLiteral("count(*)"), insured + QStringLiteral(" and x.bxf > 0"), insuredKinds);
    const double a01 = m["A01"];
    m["B0302"] = ratio(m["B0301"], a01, 100);
    m["B0303"] = ratio(m["B03"], m["B0301"]);
    m["B04"] = where(QStringLiteral("sum(x.zsfhj)"), QString());
    m["B0401"] = db.scalar(QStringLiteral("select coalesce(sum(z.xsj * z.sl), 0) from xszs z where exists (select 1") +
                               from + QStringLiteral(" and x.htbh = z.htbh and x.jxsh = z.jxsh)"),
                           v)
                     .toDouble();
    m["B0402"] = where(QStringLiteral("count(*)"), QStringLiteral(" and x.zsfhj > 0"));
    m["B0403"] = ratio(m["B04"], a01);
    m["B05"] = where(QStringLiteral("sum(x.spfwf)"), QString());
    m["B0501"] = where(QStringLiteral("count(*)"), QStringLiteral(" and x.spfwf > 0"));
    m["B0502"] = ratio(m["B0501"], a01, 100);
    m["B0503"] = ratio(m["B05"], m["B0501"]);
    m["B07"] = where(QStringLiteral("sum(x.dydbf * (select max(d.flbl) from b_dbgs d where d.jxsh = x.jxsh and d.mc = "
                                    "x.ajdw) / 100)"),
                     QStringLiteral(" and exists (select 1 from b_dbgs d where d.jxsh = x.jxsh and d.mc = x.ajdw)"));
    m["B0701"] = where(QStringLiteral("count(*)"), QStringLiteral(" and coalesce(rtrim(x.ajdw), '') <> ''"));
    m["B0702"] = ratio(m["B0701"], a01, 100);
    m["B0703"] = ratio(m["B07"], m["B0701"]);
    m["B08"] = where(QStringLiteral("sum(x.ckf)"), QString());
    m["B0801"] = where(QStringLiteral("count(*)"), QStringLiteral(" and x.ckf > 0"));
    m["B09"] = where(QStringLiteral("sum(x.ybsr)"), QString());
    m["B0901"] = where(QStringLiteral("count(*)"), QStringLiteral(" and x.ybsr > 0"));
    m["B10"] = where(QStringLiteral("sum(x.csryzrx)"), QString());
    m["B1001"] = where(QStringLiteral("count(*)"), QStringLiteral(" and x.csryzrx > 0"));
    m["B11"] = where(QStringLiteral("sum(x.qtf)"), QString());
    m["B"] = m["B01"] + m["B03"] + m["B04"] + m["B05"] + m["B07"] + m["B08"] + m["B09"] + m["B10"] + m["B11"];
    m["C01"] = where(QStringLiteral("sum(x.jj)"), isNew, newCar);
    m["C03"] = where(QStringLiteral("sum(x.zsfhjcb)"), QString()) + where(QStringLiteral("sum(x.gss)"), QString());
    m["D01"] = m["B01"] - m["C01"];
    m["D03"] = where(QStringLiteral("sum(x.bxf * x.syxfl / 100)"), QString());
    m["D04"] = m["B04"] - m["C03"];
    m["D05"] = m["B05"];
    m["D07"] = m["B07"];
    m["D08"] = m["B08"];
    m["D09"] = where(QStringLiteral("sum(x.ybsr * x.ybfl / 100)"), QString());
    m["D10"] = where(QStringLiteral("sum(x.csryzrx * x.csryxfl / 100)"), QString());
    m["D11"] = m["B11"];
    m["D"] = m["D01"] + m["D03"] + m["D04"] + m["D05"] + m["D07"] + m["D08"] + m["D09"] + m["D10"] + m["D11"];
    m["C02"] = m["B03"] - m["D03"];
    m["C05"] = m["B09"] - m["D09"];
    m["C06"] = m["B10"] - m["D10"];
    m["C"] = m["C01"] + m["C02"] + m["C03"] + m["C05"] + m["C06"];
    m["F"] = std::round(m["D"] / 1.17 * 100.0) / 100.0;
    m["H"] = m["F"];
    return m;
}

std::optional<DataPacket> operatingReport(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), yf = argCode(args, 1);
    if (yf.size() != 6) throw ServerError(S("月份无效！"));
    if (db.scalar(QStringLiteral("select count(*) from jyyb where rtrim(jxsh) = ? and yf = ?"), {jxsh, yf}).toInt() == 0)
        db.exec(QStringLiteral("insert into jyyb (jxsh, yf, xmbh, xmmc) select ?, ?, xmbh, xmmc from jyybbzk"),
                {jxsh, yf});
    const QMap<QString, double> month = items(db, jxsh, QStringLiteral("substr(x.kprq, 1, 6) = ?"), {yf});
    const QMap<QString, double> year =
        items(db, jxsh, QStringLiteral("substr(x.kprq, 1, 4) = ? and substr(x.kprq, 1, 6) <= ?"), {yf.left(4), yf});
    // Items that nothing computes are written as 0.
    db.exec(QStringLiteral("update jyyb set bysj = 0, bnsj = 0 where rtrim(jxsh) = ? and yf = ?"), {jxsh, yf});
    for (auto it = month.constBegin(); it != month.constEnd(); ++it)
        db.exec(QStringLiteral("update jyyb set bysj = ?, bnsj = ? where rtrim(jxsh) = ? and yf = ? and rtrim(xmbh) = ?"),
                {std::round(it.value() * 100.0) / 100.0, std::round(year.value(it.key()) * 100.0) / 100.0, jxsh, yf,
                 it.key()});
    return selectPacket(db, QStringLiteral("select * from jyyb where rtrim(jxsh) = ? and yf = ? order by xmbh"),
                        {jxsh, yf});
}

} // namespace

void registerOperatingReportProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jyyb"), operatingReport);
}

} // namespace tarvik
