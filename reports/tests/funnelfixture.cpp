/*
 * Backs the sales-funnel tests with rows of dealer 100001, each written by an insert statement put
 * together from the arguments. The forms are registered with the test's registry, so the fixture
 * can open them.
 */
#include "reports/tests/funnelfixture.h"

#include "reports/reportforms.h"

namespace tarvik::testing {

void FunnelTest::registerForms(FormRegistry& registry) {
    // RegisterReportForms takes no registry of its own, so the test's must be set first.
    SetFormRegistry(&registry);
    RegisterReportForms();
}

void FunnelTest::addProspect(const QString& zyh, const QStringList& values) {
    QStringList columns{QStringLiteral("jxsh"), QStringLiteral("zyh")};
    QStringList texts{QStringLiteral("'100001'"), QLatin1Char('\'') + zyh + QLatin1Char('\'')};
    for (const QString& pair : values) {
        // The pair is cut at its first "=", so "khlb=a=b" gives the column khlb and the value
        // "a=b"; the bare word null goes in without quotes.
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        columns << column;
        texts << (value == QLatin1String("null") ? value : QLatin1Char('\'') + value + QLatin1Char('\''));
    }
    exec(QStringLiteral("insert into jxs_gkjd (%1) values (%2)").arg(columns.join(QLatin1Char(',')), texts.join(QLatin1Char(','))));
}

void FunnelTest::addTraffic(const QString& zyh, const QString& rq, const QString& lb, const QString& jdr) {
    exec(QStringLiteral("insert into klb (zyh, jxsh, rq, lb, jdr) values ('%1', '100001', '%2', '%3', '%4')")
             .arg(zyh, rq, lb, jdr));
}

void FunnelTest::addCall(const QString& zyh, const QString& rq, const QString& lb, const QString& hjfs,
                         const QString& jdr) {
    exec(QStringLiteral("insert into dhjl (zyh, jxsh, rq, lb, hjfs, jdr) values ('%1', '100001', '%2', '%3', '%4', '%5')")
             .arg(zyh, rq, lb, hjfs, jdr));
}

} // namespace tarvik::testing
