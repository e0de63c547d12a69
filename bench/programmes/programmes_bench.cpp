// The plan families: a plan list over 1,000 plans that each carry a 150 KB picture, through the socket
// server, as the list reads it (the pictures left on the server) and, for comparison, with every
// column; and the editor's fetch of one plan's eight 150 KB pictures with their decoding.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/pictureslots.h"
#include "programmes/planfamily.h"
#include "programmes/planlist.h"
#include "programmes/plansql.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

constexpr int kPlans = 1000;
constexpr int kPictureBytes = 150 * 1024;

// A JPEG of 150 KB: a noisy picture just below the size, padded after its end to it.
QByteArray picture() {
    for (int width = 640;; width -= 20) {
        QImage image(width, width * 3 / 4, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, seed >> 8);
            }
        const QByteArray bytes = ImageAsJpeg(image);
        if (bytes.size() <= kPictureBytes) return bytes + QByteArray(kPictureBytes - bytes.size(), '\0');
    }
}

struct PlanServer {
    QTemporaryDir dir;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;
    QByteArray jpeg = picture();

    PlanServer() {
        const QString path = dir.filePath(QStringLiteral("plans.db"));
        AppServer::initDatabase(path);
        {
            SqliteDatabase db(path);
            Transaction txn(db, true);
            auto st = db.prepare(QString::fromUtf8(
                "insert into jxs_xzcxml (zyh, jxszyh, jxsh, jxsjc, tjr, tjrq, zt, hdzt, hdksrq, hdjsrq, hddd, xsxz, "
                "hdxs, hdss, hjfy, pic) values (?1, ?2, '100001', '远澜示范店', '管理员', ?3, '1', '巡展活动', "
                "'20261220', '20261221', '萧山区', '上月提车12辆', '演艺活动,礼品赠送', '两天', 9000, ?4)"));
            for (int i = 0; i < kPlans; ++i) {
                st->reset();
                st->bind(1, QStringLiteral("202612%1").arg(i, 4, 10, QLatin1Char('0')));
                st->bind(2, QStringLiteral("10000EW2612%1").arg(i, 4, 10, QLatin1Char('0')));
                st->bind(3, QStringLiteral("202612%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                st->bind(4, jpeg);
                while (st->step()) {
                }
            }
            // The plan the editor opens carries all eight.
            auto all = db.prepare(QStringLiteral("update jxs_xzcxml set pic1 = ?1, pic2 = ?1, pic3 = ?1, pic4 = ?1, "
                                                 "pic5 = ?1, pic6 = ?1, pic7 = ?1 where zyh = '2026120500'"));
            all->bind(1, jpeg);
            while (all->step()) {
            }
            all.reset();
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmark measures the plans, not the login
        net = std::make_unique<LoopbackServer>(*server);
    }
};

PlanServer& planServer() {
    static PlanServer f;
    return f;
}

const PlanFamily& roadshow() {
    return Family(PlanKind::Roadshow);
}

void openList(benchmark::State& state, const QString& sql) {
    auto conn = planServer().net->connect();
    conn->open();
    int rows = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_xzcxml"));
        cds.SetCommandText(sql);
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20261201");
        cds.ParamByName(QStringLiteral("d2")).value = QStringLiteral("20261231");
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.Open();
        rows = cds.RecordCount();
    }
    if (rows != kPlans) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}

// The list as the form reads it: every column but the pictures' contents.
void BM_Socket_PlanList(benchmark::State& state) {
    auto conn = planServer().net->connect();
    conn->open();
    ClientDataSet columns;
    columns.SetRemoteServer(conn.get());
    columns.SetProviderName(QStringLiteral("dsp_pub"));
    columns.SetCommandText(PlanSql(roadshow(), "columns"));
    columns.Open();
    openList(state, PlanListStatement(PlanSql(roadshow(), "search"), columns.FieldNames()));
}
BENCHMARK(BM_Socket_PlanList)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: the same plans with every column, pictures included.
void BM_Socket_PlanListWithPictures(benchmark::State& state) {
    openList(state, PlanSql(roadshow(), "search"));
}
BENCHMARK(BM_Socket_PlanListWithPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's pictures of one plan: fetched and decoded, as its slots show them.
void BM_Socket_EditorPictures(benchmark::State& state) {
    auto conn = planServer().net->connect();
    conn->open();
    int shown = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_pub"));
        cds.SetCommandText(PlanSql(roadshow(), "pictures"));
        cds.ParamByName(QStringLiteral("zyh")).value = QStringLiteral("2026120500");
        cds.Open();
        shown = 0;
        for (int i = 0; i < cds.FieldCount(); ++i)
            if (!StoredPicture(cds.Fields(i).Value().toByteArray()).isNull()) ++shown;
    }
    if (shown != 8) state.SkipWithError("pictures missing");
    state.counters["pictures"] = shown;
}
BENCHMARK(BM_Socket_EditorPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
