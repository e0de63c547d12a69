// The dealer organisation through the socket server: 50 outlets each uploading eight photos of
// 200 KB (one apply per outlet, as the photo form's 上传 sends them) and reading them back, and a
// 5,000-line staff import (1,000 staff numbers stored already and overwritten, 4,000 new staff
// numbered on the server in one call), each line's outcome written into the result copy.
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "bench/prospectfixture.h"
#include "core/pub.h"
#include "organisation/staffimport.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"

#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

constexpr int kOutlets = 50;
constexpr int kPhotos = 8;
constexpr int kPhotoBytes = 200 * 1024;

// A client dataset of the scratch provider on the connection.
void scratchOn(AppServerConnection* conn, ClientDataSet& ds) {
    ds.SetRemoteServer(conn);
    ds.SetProviderName(QStringLiteral("dsp_tmp"));
}

// Returns the same server, so the login can be switched off inside BenchServer's initialiser list,
// before LoopbackServer is built on it.
AppServer& withoutLogin(AppServer& server) {
    // The database has no operators to log in with; the statements are the forms' own.
    server.setLoginRequired(false);
    return server;
}

// A dealer database with the whole schema, its socket server and one client of it.
struct BenchServer {
    // Members are built in declaration order: f, then net on f's server, then conn from net. They
    // are destroyed in reverse, so the client goes before the server it talks to. Keep the three
    // declarations in this order.
    BenchServer() : net(withoutLogin(*f.server)), conn(net.connect()) {}
    ProspectServer f{QStringLiteral("bench_unused"), 0, true};
    LoopbackServer net;
    std::unique_ptr<SocketConnection> conn;
};

void BM_OutletPhotos(benchmark::State& state) {
    QByteArray photo(kPhotoBytes, Qt::Uninitialized);
    // Random bytes hardly compress, so a photo keeps its full size wherever it is sent or stored.
    for (char& c : photo)
        c = char(QRandomGenerator::global()->bounded(256));
    photo[0] = char(0xff);
    photo[1] = char(0xd8);
    const QStringList columns = {QStringLiteral("pic"),  QStringLiteral("pic1"), QStringLiteral("pic2"),
                                 QStringLiteral("pic3"), QStringLiteral("pic4"), QStringLiteral("pic5"),
                                 QStringLiteral("pic6"), QStringLiteral("pic7")};
    for (auto _ : state) {
        state.PauseTiming();
        // A new database for each iteration, so each upload starts from outlets without photos.
        BenchServer b;
        ClientDataSet seed(QStringLiteral("seed"));
        scratchOn(b.conn.get(), seed);
        seed.SetCommandText(
            QStringLiteral("insert into jxs_fgs (jxsh, fgsh, fgsjc, zt, shzt) values ('100001', :fgsh, "
                           ":fgsjc, '1', '1')"));
        for (int i = 0; i < kOutlets; ++i) {
            // Four padded digits give F0000 to F0049, so the text order of "order by fgsh" is also
            // the numeric order.
            seed.ParamByName(QStringLiteral("fgsh")).value =
                QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'));
            seed.ParamByName(QStringLiteral("fgsjc")).value = QStringLiteral("网点%1").arg(i);
            seed.Execute();
        }
        ClientDataSet outlets(QStringLiteral("cds_fgs"));
        scratchOn(b.conn.get(), outlets);
        outlets.SetCommandText(QStringLiteral("select * from jxs_fgs where jxsh = '100001' order by fgsh"));
        outlets.Open();
        state.ResumeTiming();
        for (outlets.First(); !outlets.Eof(); outlets.Next()) {
            outlets.Edit();
            for (int p = 0; p < kPhotos; ++p) {
                outlets.FieldByName(columns[p]).SetValue(photo);
                // The marker field beside each picture has no digit for the first one: p = 0 fills
                // pic and P, p = 3 fills pic3 and P3.
                outlets.FieldByName(p ? QStringLiteral("P%1").arg(p) : QStringLiteral("P"))
                    .SetValue(QStringLiteral("有"));
            }
            outlets.FieldByName(QStringLiteral("scr")).SetValue(QStringLiteral("管理员"));
            outlets.FieldByName(QStringLiteral("scsj")).SetValue(QStringLiteral("20261218093015"));
            outlets.Post();
            // Applying inside the loop sends one outlet at a time, about 1.6 MB of photos each.
            // Moved below the loop, it would measure a single large upload instead.
            if (outlets.ApplyUpdates(0) != 0) state.SkipWithError("an upload was refused");
        }
        // The outlet list read back with every photo.
        outlets.Close();
        // Opening again after Close runs the select anew, so the photos counted below come from
        // the server and not from the edited records.
        outlets.Open();
        state.PauseTiming();
        qint64 bytes = 0;
        for (outlets.First(); !outlets.Eof(); outlets.Next())
            for (const QString& c : columns)
                bytes += outlets.FieldByName(c).Value().toByteArray().size();
        // 50 outlets x 8 photos x 204,800 bytes = 81,920,000 bytes. The cast makes the whole
        // product 64-bit, should the constants grow.
        if (bytes != qint64(kOutlets) * kPhotos * kPhotoBytes)
            state.SkipWithError("photos missing after the upload");
        state.ResumeTiming();
    }
    // 81,920,000 bytes come to 78.125 here. The figure is for one direction, although the photos
    // travel up and back.
    state.counters["MB"] = double(kOutlets) * kPhotos * kPhotoBytes / (1024.0 * 1024.0);
}

// Writes the staff workbook and returns its path. Row 0 holds the titles and rows 1 to `rows` the
// staff; the first `stored` of them carry OLD numbers, the others NEW ones. With 5,000 and 1,000
// that is OLD00001 to OLD01000, then NEW01001 to NEW05000.
QString staffFile(const QString& dir, int rows, int stored) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    const QStringList titles = StaffImportTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    for (int r = 1; r <= rows; ++r) {
        const bool old = r <= stored;
        sheet.setValue(r, 0,
                       old ? QStringLiteral("OLD%1").arg(r, 5, 10, QLatin1Char('0'))
                           : QStringLiteral("NEW%1").arg(r, 5, 10, QLatin1Char('0')));
        sheet.setValue(r, 1, QStringLiteral("员工%1").arg(r));
        sheet.setValue(r, 2, QStringLiteral("销售顾问"));
        // The remainder keeps the suffix at four digits for row counts of 10,000 and more, where
        // the suffixes start to repeat.
        sheet.setValue(r, 3, QStringLiteral("0571-8888%1").arg(r % 10000, 4, 10, QLatin1Char('0')));
        sheet.setValue(r, 4, QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 5, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        sheet.setValue(r, 6, QStringLiteral("19900101"));
        sheet.setValue(r, 7, QStringLiteral("汉族"));
        sheet.setValue(r, 8, QStringLiteral("本科"));
        sheet.setValue(r, 9, QStringLiteral("33010119900101%1").arg(r % 10000, 4, 10, QLatin1Char('0')));
        sheet.setValue(r, 10, QStringLiteral("销售部"));
        sheet.setValue(r, 11, QStringLiteral("20261201"));
        // Column 12 is left empty in every staff row.
        sheet.setValue(r, 13, QStringLiteral("李娜"));
        sheet.setValue(r, 14, 3000.0 + r);
    }
    const QString path = dir + QStringLiteral("/staff.xlsx");
    wb.save(path);
    return path;
}

void BM_StaffImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int stored = rows / 5;
    // The same dealer code as in the seeded rows and in the count after the import.
    DealerCode = QStringLiteral("100001");
    for (auto _ : state) {
        state.PauseTiming();
        BenchServer b;
        ClientDataSet seed(QStringLiteral("seed"));
        scratchOn(b.conn.get(), seed);
        seed.SetCommandText(QStringLiteral("insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc, mz, zt) values "
                                           "('100001', :zydm, '2', :zygh, '旧', '回族', '1')"));
        for (int r = 1; r <= stored; ++r) {
            // 800001 to 801000 for the default 5,000 rows, one distinct zydm for each stored
            // record.
            seed.ParamByName(QStringLiteral("zydm")).value = QString::number(800000 + r);
            seed.ParamByName(QStringLiteral("zygh")).value =
                QStringLiteral("OLD%1").arg(r, 5, 10, QLatin1Char('0'));
            seed.Execute();
        }
        const QString path = staffFile(b.f.dir.path(), rows, stored);
        ClientDataSet staff(QStringLiteral("zy_cds")), scratch(QStringLiteral("cds_tmp"));
        scratchOn(b.conn.get(), staff);
        scratchOn(b.conn.get(), scratch);
        state.ResumeTiming();
        // Only this call is timed; building the workbook and checking the result happen while the
        // timer is paused.
        const QString result = ImportStaffWorkbook(path, true, staff, scratch);
        state.PauseTiming();
        Workbook wb;
        wb.load(result);
        // Row 1 is an OLD number and must report an update; the last row is a NEW one and must
        // report an insert. The empty check comes first because sheets[0] needs a sheet.
        if (wb.sheets.isEmpty() || wb.sheets[0].text(rows, 19) != QStringLiteral("插入成功") ||
            wb.sheets[0].text(1, 19) != QStringLiteral("更新成功"))
            state.SkipWithError("the outcomes are not as expected");
        seed.SetCommandText(QStringLiteral("select count(*) as n from zyxx where fwzh = '100001'"));
        seed.Open();
        // 1,000 stored and 4,000 new staff make 5,000. Had the OLD rows been added instead of
        // overwritten, the count would be 6,000.
        if (seed.Fields(0).AsInteger() != rows) state.SkipWithError("the staff count is not the workbook's");
        seed.Close();
        state.ResumeTiming();
    }
}

} // namespace

// A fixed count stops the library from choosing its own, which matters as each iteration also
// rebuilds a database outside the timed part.
BENCHMARK(BM_OutletPhotos)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffImport)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same moment as the upload time written to scsj above.
    Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
