// Used-car sales: the sales order list, the stock list and both tabs of the finance list over 100k
// deals through the socket server, with the statements the forms compose; the upload of a dealer's
// 10k deals and 30k other rows to a head office that holds its earlier upload; the used-car gross
// profit of December over a year of 10k deals and 50k cost lines.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/remote/appserverconnection.h"
#include "usedcars/escsc.h"
#include "usedcars/escxssql.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// The row count that timeList expects from each list, so a filter that drops even one deal or car
// fails the benchmark.
constexpr int kDeals = 100000;
// The insert statements below carry this code as a literal, so a change here must be made there
// too.
const char* const kDealer = "100001";

// Ten digits with leading zeros, so that text order equals numeric order: 7 becomes 0000000007.
QString number(int i) {
    return QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
}

// Five letters and twelve digits, 17 characters in all. Deals, stock cars and cost lines call this
// with the same index, and that is what ties them to one car.
QString vin(int i) {
    return QStringLiteral("LSALE%1").arg(i, 12, 10, QLatin1Char('0'));
}

// Steps until no row is left, which for an insert means executing it once. The caller must reset
// the statement before binding it again.
void run(Statement& st) {
    while (st.step()) {
    }
}

// `deals` deals of the dealer, numbered from the month `month` on (cycling through `months` months):
// bought, sold, approved or handed over, in every finance state; each car in stock.
void fillDeals(SqliteDatabase& db, int deals, int months) {
    // Some parameters are used twice: ?1 fills zyh and zyh1, ?8 the seller's name and contact, ?10
    // the buyer's. xs is fixed at '1', which the sales list filters on.
    auto deal = db.prepare(QString::fromUtf8(
        "insert into esc_jy (jxsh, zyh, zyh1, zt, zt1, xs, cwzt, dph, cm, cp, cx, cllb, cph, gcrq, xslc, xjsj, "
        "xjrmc, xsymc, kh_mc, kh_lxr, kh_lxdh, kh_xb, kh_address, sglx, ks, bj, cjj, xjsj1, xjczy1, xsy1, kh_mc1, "
        "kh_lxr1, kh_lxdh1, kh_xb1, kh_address1) values ('100001', ?1, ?1, ?2, ?3, '1', ?4, ?5, '远澜S5', '远澜', "
        "'远澜S5 1.5T', '小轿车', ?6, '20200101', 50000, ?7, '管理员', '张伟', ?8, ?8, '13900000001', '男', "
        "'浙江省杭州市西湖区', '置换-新车', '2020款', 60000, 68000, ?9, '管理员', '李娜', ?10, ?10, '13900000002', "
        "'女', '浙江省杭州市上城区')"));
    auto stock = db.prepare(QString::fromUtf8(
        "insert into esc_clkc (jxsh, dph, zt, dd_zyh, rksj, bj, cllb, cp, cph, cx, gcrq, ks, xslc, ys) values "
        "('100001', ?1, ?2, ?3, ?4, 60000, '小轿车', '远澜', ?5, '远澜S5 1.5T', '20200101', '2020款', 50000, "
        "'白色')"));
    // Picked by i % 4, the same remainder that sets zt below, so the two move together: zt 3 comes
    // with the empty state, 4 with "1", 5 with "4" and 6 with "5".
    const char* finance[] = {"", "1", "4", "5"};
    for (int i = 0; i < deals; ++i) {
        // With one month this is always 12; with twelve, i = 0 gives December and i = 11 January.
        // `months` must lie between 1 and 12, or the division or the month number breaks.
        const int m = 12 - i % months;
        const QString day = QStringLiteral("2026%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(1 + i % 17, 2, 10,
                                                                                          QLatin1Char('0'));
        // Year and month followed by the last four digits of i. With twelve months, i = 20 falls
        // in month 12 - 8 = 4 and gets 2026040020. Up to 10,000 deals these numbers are all
        // different.
        const QString zyh = day.left(6) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')).right(4);
        const QString plate = QString::fromUtf8("浙A%1").arg(i % 99999, 5, 10, QLatin1Char('0'));
        deal->reset();
        // Four digits cannot number 100,000 deals of a single month: deals 0 and 10000 would both
        // become 2026120000. With one month the plain ten-digit number is used instead.
        deal->bind(1, months == 1 ? number(i) : zyh);
        // zt runs from 3 to 6 and zt1 from 3 to 5. Both stay above '2', the limit in the finance
        // list's two tabs, so each tab finds all deals.
        deal->bind(2, QString::number(3 + i % 4));
        deal->bind(3, QString::number(3 + i % 3));
        deal->bind(4, QString::fromLatin1(finance[i % 4]));
        deal->bind(5, vin(i));
        deal->bind(6, plate);
        // A car is bought at 10:00, enters the stock at 12:00 and is sold at 15:00 of the same
        // day, so a search by any of the three dates covers the same cars.
        deal->bind(7, day + QStringLiteral("100000"));
        deal->bind(8, QString::fromUtf8("卖方%1").arg(i % 997));
        deal->bind(9, day + QStringLiteral("150000"));
        deal->bind(10, QString::fromUtf8("买方%1").arg(i % 991));
        run(*deal);
        stock->reset();
        stock->bind(1, vin(i));
        stock->bind(2, QString::number(i % 3));
        // Must be the number bound to the deal above, so that the stock row points to its own
        // deal.
        stock->bind(3, months == 1 ? number(i) : zyh);
        stock->bind(4, day + QStringLiteral("120000"));
        stock->bind(5, plate);
        run(*stock);
    }
}

// Filled on the first call and shared by the sales, stock and finance lists, which only read it.
// One month is passed, so all deals fall in December 2026 and the month searches match them all.
FilledServer& salesServer() {
    static FilledServer f(QStringLiteral("sales.db"), [](SqliteDatabase& db) { fillDeals(db, kDeals, 1); });
    return f;
}

const Params kDealerParam{{QStringLiteral("jxsh"), QLatin1String(kDealer)}};

// Shared body of the list benchmarks. Server and connection are ready before the loop, so filling
// the database is not timed. The query has to select exactly kDeals rows, otherwise the run is
// reported as an error.
void timeList(benchmark::State& state, const QueryBuilder& q) {
    auto conn = salesServer().net->connect();
    conn->open();
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), q);
    if (rows != kDeals) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}

// The sales order list's search over the month with no other filter, as the list composes it.
void BM_Socket_SalesList(benchmark::State& state) {
    QueryBuilder q(EscSaleSql("deals"));
    // The first eight characters of the timestamp are its date, which makes the upper bound
    // inclusive. Compared whole, 20261231150000 would sort after 20261231 and the last day would
    // drop out.
    q.where(QStringLiteral("substr(xjsj1, 1, 8) >= :xj_from and substr(xjsj1, 1, 8) <= :xj_to"),
            {{QStringLiteral("xj_from"), QStringLiteral("20261201")}, {QStringLiteral("xj_to"), QStringLiteral("20261231")}});
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), kDealerParam);
    q.where(QStringLiteral("xs = '1'"));
    q.orderBy(QStringLiteral("zyh1, zyh"));
    timeList(state, q);
}
BENCHMARK(BM_Socket_SalesList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stock list's search over the month's stock-in.
void BM_Socket_StockList(benchmark::State& state) {
    // There is no condition on zt, so the cars of all three stock states are counted.
    QueryBuilder q(EscSaleSql("stock_list"));
    q.where(QStringLiteral("substr(rksj, 1, 8) >= :rk_from and substr(rksj, 1, 8) <= :rk_to"),
            {{QStringLiteral("rk_from"), QStringLiteral("20261201")}, {QStringLiteral("rk_to"), QStringLiteral("20261231")}});
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), kDealerParam);
    q.orderBy(QStringLiteral("dph"));
    timeList(state, q);
}
BENCHMARK(BM_Socket_StockList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The finance list's purchase tab (0) and sale tab (1) over the month, every payment state.
void BM_Socket_FinanceList(benchmark::State& state) {
    const bool purchase = state.range(0) == 0;
    QueryBuilder q(EscSaleSql("deals"));
    const Params range{{QStringLiteral("xj_from"), QStringLiteral("20261201")},
                       {QStringLiteral("xj_to"), QStringLiteral("20261231")}};
    // The purchase tab tests zt and the purchase time, the sale tab zt1 and the sale time. Both
    // comparisons are between texts, which works as long as the states have one digit.
    if (purchase)
        q.where(QStringLiteral("zt > '2' and substr(xjsj, 1, 8) >= :xj_from and substr(xjsj, 1, 8) <= :xj_to"), range);
    else
        q.where(QStringLiteral("zt1 > '2' and substr(xjsj1, 1, 8) >= :xj_from and substr(xjsj1, 1, 8) <= :xj_to"),
                range);
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), kDealerParam);
    q.orderBy(QStringLiteral("zyh"));
    timeList(state, q);
}
BENCHMARK(BM_Socket_FinanceList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dealer's rows of the five upload tables besides deals and stock: 20k in all.
void fillOthers(SqliteDatabase& db, int deals) {
    // Prepares the statement once and runs it `count` times; `bind` gets the row's index and must
    // set every parameter. The five counts below, 3000 + 3000 + 4000 + 5000 + 5000, give the
    // 20,000 that the upload benchmark checks.
    const auto each = [&](const QString& sql, int count, const std::function<void(Statement&, int)>& bind) {
        auto st = db.prepare(sql);
        for (int i = 0; i < count; ++i) {
            st->reset();
            bind(*st, i);
            run(*st);
        }
    };
    each(QString::fromUtf8("insert into esc_jxs_gkjd (jxsh, zyh, zhjg, czy, khlb, jqrq, jqsj, khdw, lxr, lxdh, xh, "
                           "ys, gcyq, fgsh) values ('100001', ?1, '待定', '张伟', 'A级', '20261201', '100000', ?2, "
                           "?2, ?3, '远澜S5 1.5T', '白色', '近期', '')"),
         3000, [](Statement& st, int i) {
             st.bind(1, QStringLiteral("G%1").arg(i, 9, 10, QLatin1Char('0')));
             // The apostrophe makes the upload carry a value that would end a quoted SQL text
             // early if it were pasted in unescaped.
             st.bind(2, QString::fromUtf8("O'客户%1").arg(i));
             st.bind(3, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
         });
    each(QString::fromUtf8("insert into esc_jxs_gkjd_sg (jxsh, zyh, rq, sj, khmc, xb, lxr, lxdh, address, memo) "
                           "values ('100001', ?1, '20261201', '100000', ?2, '男', ?2, ?3, '浙江省杭州市', '')"),
         3000, [](Statement& st, int i) {
             st.bind(1, QStringLiteral("S%1").arg(i, 9, 10, QLatin1Char('0')));
             st.bind(2, QString::fromUtf8("卖方%1").arg(i));
             st.bind(3, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
         });
    each(QString::fromUtf8("insert into esc_jxs_gkjdnr (zyh, jxsh, bh, ss, fs, gjnr, gjr, gjsj, khlb) values (?1, "
                           "'100001', ?2, '1', '电话', '客户考虑中，下周再联系', '张伟', '20261202100000', 'A级')"),
         4000, [](Statement& st, int i) {
             // Two rows for each of the first 2,000 prospects, numbered 1 and 2: i = 5 gives
             // G000000002 with bh 2. All of them refer to prospects inserted above.
             st.bind(1, QStringLiteral("G%1").arg(i / 2, 9, 10, QLatin1Char('0')));
             st.bind(2, i % 2 + 1);
         });
    const char* fees[] = {"维修费", "过户费用"};
    each(QStringLiteral("insert into esc_fy (jxsh, dph, fyxm, je, rq, czy, memo) values ('100001', ?1, ?2, 300, "
                        "'20261205', 'admin', '')"),
         5000, [&](Statement& st, int i) {
             // Two cost lines per car, one of each kind, so 5,000 lines cover 2,500 cars. The
             // remainder keeps the index on existing cars if there are fewer deals than that.
             st.bind(1, vin(i / 2 % deals));
             st.bind(2, QString::fromUtf8(fees[i % 2]));
         });
    each(QStringLiteral("insert into esc_clmxzk (jxsh, zt, dph, sg_zyh, rksj, cp, cx, cph, xslc) values ('100001', "
                        "'1', ?1, ?2, '20261203120000', 'X', 'X 1.5T', 'A0001', 50000)"),
         5000, [](Statement& st, int i) {
             // VIN and deal number match those that fillDeals writes when it is given one month.
             st.bind(1, vin(i));
             st.bind(2, number(i));
         });
}

// A dealer database of 10k deals, their 10k stock cars and 20k rows of the other tables (30k besides
// the deals); the head office holds the dealer's earlier upload of the same rows.
struct UploadServers {
    static constexpr int kUploadDeals = 10000;
    // Both databases are filled by the same calls, so each uploaded row has its counterpart at the
    // head office from the start.
    FilledServer local{QStringLiteral("local.db"), [](SqliteDatabase& db) {
        fillDeals(db, kUploadDeals, 1);
        fillOthers(db, kUploadDeals);
    }};
    FilledServer headOffice{QStringLiteral("headoffice.db"), [](SqliteDatabase& db) {
        fillDeals(db, kUploadDeals, 1);
        fillOthers(db, kUploadDeals);
    }};
};

void BM_Socket_UploadToHeadOffice(benchmark::State& state) {
    // Static, so the servers are not rebuilt if the function is called again. An upload leaves the
    // head office with the same rows as before, so each iteration starts from the same state.
    static UploadServers f;
    auto local = f.local.net->connect();
    auto office = f.headOffice.net->connect();
    for (auto _ : state)
        UploadUsedCarsToHeadOffice(local.get(), office.get(), QLatin1String(kDealer));
    // Counts directly in the head office's file, past the server. Rows added beside the old ones
    // instead of replacing them would raise the sum above 2 * 10,000 + 20,000 = 40,000. The count
    // needs no dealer condition, as this dealer's rows are the only ones there.
    SqliteDatabase check(f.headOffice.path);
    int rows = 0;
    for (const QString& t : UsedCarUploadTables()) {
        auto st = check.prepare(QStringLiteral("select count(*) from %1").arg(t));
        if (st->step()) rows += st->intValue(0);
    }
    if (rows != 2 * UploadServers::kUploadDeals + 20000) state.SkipWithError("the head office has other rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Socket_UploadToHeadOffice)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A year of 10k deals (numbered by their month) and 50k cost lines (five per car, dated in the year).
void fillYear(SqliteDatabase& db) {
    fillDeals(db, 10000, 12);
    auto st = db.prepare(
        QStringLiteral("insert into esc_fy (jxsh, dph, fyxm, je, rq, czy) values ('100001', ?1, ?2, ?3, ?4, 'admin')"));
    const char* fees[] = {"过户费用", "汽油费用", "停车费", "维修费", "高速费"};
    for (int i = 0; i < 50000; ++i) {
        st->reset();
        // Five consecutive lines belong to one car, so 50,000 lines cover the 10,000 deals
        // exactly, each car with all five kinds of cost.
        st->bind(1, vin(i / 5));
        st->bind(2, QString::fromUtf8(fees[i % 5]));
        st->bind(3, 100 + i % 400);
        // The month is computed from the car's index just as in fillDeals, so a cost falls in the
        // month of its deal. For i = 37 the car is 7, the month 12 - 7 = 5 and the day 1 + 9 = 10,
        // giving 20260510. Days end at 28 so that February stays valid.
        st->bind(4, QStringLiteral("2026%1%2").arg(12 - i / 5 % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10,
                                                                                              QLatin1Char('0')));
        run(*st);
    }
}

// Of the year's 10,000 deals, the 834 whose index is divisible by 12 lie in December, with 4,170
// cost lines. The rest is there so that the procedure has to select the month.
void BM_Socket_UsedCarGrossProfit(benchmark::State& state) {
    static FilledServer f(QStringLiteral("year.db"), fillYear);
    auto conn = f.net->connect();
    conn->open();
    int rows = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_tmp"));
        cds.SetCommandText(QStringLiteral("exec sp_escywmlhs :jxsh, :yf"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QLatin1String(kDealer);
        cds.ParamByName(QStringLiteral("yf")).value = QStringLiteral("202612");
        cds.Open();
        rows = cds.RecordCount();
    }
    // The result has one row per item of the calculation, not per deal, so the check is only that
    // something came back.
    if (rows == 0) state.SkipWithError("no items");
    state.counters["items"] = rows;
}
BENCHMARK(BM_Socket_UsedCarGrossProfit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Fixed before any server is built, to the latest day that fillDeals gives a deal, so runs do
    // not depend on the real date.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
