// Devices and messaging through the socket server: the message record list over 100k records, the
// service card list over 20k cards, and 10,000 bulk texts sent to a loopback web gateway, each
// recorded with wx_fdx as the bulk sender does.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "devices/devicesql.h"
#include "devices/dxqf_u.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackgateway.h"
#include "platform/remote/socketconnection.h"
#include "platform/win/download.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Times two list queries and a bulk send against one shared server, whose database is filled with
// messages and cards before the first benchmark runs. Both lists go through openList, which keeps
// one socket connection and opens a new dataset in each pass, checking its row count. The bulk
// send asks a local HTTP gateway once per text and writes a record through the socket for each
// accepted one. The fill and the queries have to agree on the dealer number 100001 and the month
// 202612, since the expected counts rest on them.
constexpr int kRecords = 100000;
constexpr int kCards = 20000;

struct MessagesServer : FilledServer {
    MessagesServer() : FilledServer(QStringLiteral("devices.db"), fill) {}

    // Static because it is handed to the base constructor, which runs before the MessagesServer
    // object itself exists.
    static void fill(SqliteDatabase& db) {
        auto records = db.prepare(
            QString::fromUtf8("insert into dxjl (bh, jxsh, fgsh, zh, czy, lxdh, fsxx, yhmc, fssj, zt) values "
                              "(?1, '100001', '', "
                              "'8001001', '0001', ?2, "
                              "'您好，您的爱车已到保养时间，欢迎预约到店，祝您用车愉快。', ?3, ?4, '1')"));
        for (int i = 0; i < kRecords; ++i) {
            records->reset();
            records->bind(1, i);
            // Eight padded digits after 139 make an eleven-digit number that is different for each
            // record.
            records->bind(2, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
            records->bind(3, QStringLiteral("客户%1").arg(i));
            // The day runs from 01 to 28, and the last six digits are a plain counter, not hours,
            // minutes and seconds: i = 100 gives 20261217000100. The list filters on the first
            // eight characters only and orders by the whole text.
            records->bind(4, QStringLiteral("202612%1%2")
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 86400, 6, 10, QLatin1Char('0')));
            while (records->step()) {
            }
        }
        auto cards = db.prepare(QString::fromUtf8(
            "insert into T_ICXX (FWZH, FC, IDNO, ICBH, ICLB, DPH, CPH, KHH, KHMC, KHJB, GFYH, CLYH, LJJF, "
            "KYJF, "
            "LJCZYE, KYYE, CZJE, ZSJE, ZJCZRQ, ZT, FKR, FKRQ) values ('100001', '', ?1, ?2, '1', ?3, ?4, ?5, "
            "?6, "
            "'VIP', 90, 95, 100, 80, 2000, 1500, 500, 50, '20261201', '1', '管理员', '20261101')"));
        for (int i = 0; i < kCards; ++i) {
            cards->reset();
            cards->bind(1, QString::number(1000000 + i));
            cards->bind(2, QStringLiteral("K%1").arg(i, 8, 10, QLatin1Char('0')));
            cards->bind(3, QStringLiteral("LYL%1").arg(i, 14, 10, QLatin1Char('0')));
            // The remainder keeps the number within five digits; with 20,000 cards it never wraps,
            // so the plates are unique.
            cards->bind(4, QStringLiteral("浙A%1").arg(i % 100000, 5, 10, QLatin1Char('0')));
            cards->bind(5, QStringLiteral("100001%1").arg(i, 6, 10, QLatin1Char('0')));
            cards->bind(6, QStringLiteral("车主%1").arg(i));
            while (cards->step()) {
            }
        }
    }
};

MessagesServer& fixture() {
    // Built on the first call, which main makes before the benchmarks, and then shared by all of
    // them.
    static MessagesServer f;
    return f;
}

// Runs sql with params as a new dataset in each pass and expects exactly rows records. Connecting
// happens before the loop, so a pass covers the dataset's setup, the query and the transfer of the
// rows.
void openList(benchmark::State& state, const QString& sql, const Params& params, int rows) {
    auto conn = fixture().net->connect();
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_tmp"));
        cds.SetCommandText(sql);
        // The parameters are looked up by name, so each name in params must occur in sql, which
        // has to be set before.
        for (const Param& p : params)
            cds.ParamByName(p.name).value = p.value;
        cds.Open();
        if (cds.RecordCount() != rows) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The record list of a whole month: every record of the dealer.
void BM_Socket_MessageRecords(benchmark::State& state) {
    openList(
        state,
        DeviceSql("message_records") +
            QStringLiteral(" and substr(fssj, 1, 8) >= :ksrq and substr(fssj, 1, 8) <= :jsrq order by fssj"),
        {{QStringLiteral("jxsh"), QStringLiteral("100001")},
         {QStringLiteral("ksrq"), QStringLiteral("20261201")},
         {QStringLiteral("jsrq"), QStringLiteral("20261231")}},
        kRecords);
}
BENCHMARK(BM_Socket_MessageRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The card list's search without filters.
void BM_Socket_ServiceCards(benchmark::State& state) {
    // Each filled card has FWZH 100001, so this single condition returns all 20,000.
    openList(state, QStringLiteral("select * from T_ICXX where FWZH = :fwzh"),
             {{QStringLiteral("fwzh"), QStringLiteral("100001")}}, kCards);
}
BENCHMARK(BM_Socket_ServiceCards)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 texts: a request to the loopback gateway each, and the record of each accepted one.
void BM_BulkTextsToLoopbackGateway(benchmark::State& state) {
    LoopbackHttpServer gateway;
    gateway.keepRequests = false;
    // The gateway's reply to a request. ResultCode must read a number above 0 from it, or the text
    // counts as refused.
    gateway.answers = {"1,0"};
    auto conn = fixture().net->connect();
    conn->open();
    const int n = int(state.range(0));
    for (auto _ : state) {
        HttpGetter http;
        int accepted = 0;
        for (int i = 0; i < n; ++i) {
            const QString mobile = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
            QByteArray body;
            const QUrl url = QUrl::fromEncoded(
                "http://" + gateway.host().toUtf8() +
                Tdxqf_f::RequestTarget(QStringLiteral("8001001"), QStringLiteral("yuanlan"),
                                       QStringLiteral("pw"), mobile, QStringLiteral("春节特惠，到店有礼")));
            // A failed request or a refused text is skipped without a record. It leaves accepted
            // below n, which marks the run as failed after the loop.
            if (!http.get(url, &body) || Tdxqf_f::ResultCode(body) <= 0) continue;
            ++accepted;
            // One call to the server per text, not a batch, so the measured time includes 10,000
            // separate writes besides the 10,000 gateway requests.
            conn->execute(QStringLiteral("dsp_tmp"), DeviceSql("sms_record"),
                          {{QStringLiteral("zh"), QStringLiteral("8001001")},
                           {QStringLiteral("czy"), QStringLiteral("0001")},
                           {QStringLiteral("lxdh"), mobile},
                           {QStringLiteral("fsxx"), QStringLiteral("春节特惠，到店有礼")},
                           {QStringLiteral("yhmc"), QStringLiteral("客户")},
                           {QStringLiteral("jxsh"), QStringLiteral("100001")},
                           {QStringLiteral("fgsh"), QString()}});
        }
        if (accepted != n) state.SkipWithError("a text was not accepted");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Benchmarks run in the order of registration by default, so the records added here come after the
// lists have checked their row counts. One iteration already sends 10,000 texts.
BENCHMARK(BM_BulkTextsToLoopbackGateway)->Arg(10000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the 120,000 rows up front, once the application object exists, so that no benchmark
    // has to build the server.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
