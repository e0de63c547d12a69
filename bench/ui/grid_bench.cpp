// A 100k-row in-memory dataset in a DataGrid, offscreen: time to first paint after opening and
// time to sort by a column through the title click.
#include "platform/data/clientdataset.h"
#include "platform/data/sorting.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Field names are plain ASCII, so Latin-1 is enough for them; the labels hold Chinese text and
// have to be decoded as UTF-8.
FieldDef def(const char* name, FieldType type, int size, const char* label) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    f.displayLabel = QString::fromUtf8(label);
    return f;
}

// Rows are generated once for each row count and kept for the life of the process. The reference
// points into the hash, and a call with another count may insert and move entries, so use it at
// once, as openDataSet does.
const DataPacket& packet(int rows) {
    static QHash<int, DataPacket> cache;
    if (cache.contains(rows)) return cache[rows];
    DataPacket p;
    p.fields = {
        def("zyh", FieldType::String, 10, "编号"),     def("khmc", FieldType::String, 40, "客户名称"),
        def("lxdh", FieldType::String, 20, "电话"),    def("rq", FieldType::FixedChar, 8, "日期"),
        def("je", FieldType::Bcd, 18, "金额"),         def("zt", FieldType::FixedChar, 1, "状态"),
        def("xsy", FieldType::String, 20, "销售顾问"), def("gjcs", FieldType::Integer, 0, "跟进次数")};
    p.rows.reserve(rows);
    // The fixed seed gives every run the same rows, so timings compare like with like. Arithmetic
    // wraps at 32 bits: the first draw is 3554416254, and modulo 100000 it names the first
    // customer 客户16254.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < rows; ++i) {
        // Values stand in the order of the fields above, and the braces draw them left to right;
        // moving one changes the data after it. Row 42 gets the number 0000000042, days stop at 28
        // so that each month has them, and amounts run from 0.00 to 9999.99.
        p.rows.append(Row{QString::asprintf("0%09d", i), QStringLiteral("客户%1").arg(next() % 100000),
                          QStringLiteral("13%1").arg(next() % 1000000000, 9, 10, QLatin1Char('0')),
                          QStringLiteral("2024%1%2")
                              .arg(1 + next() % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + next() % 28, 2, 10, QLatin1Char('0')),
                          double(next() % 1000000) / 100.0, QString::number(next() % 5),
                          QStringLiteral("顾问%1").arg(next() % 50), qint64(next() % 20)});
    }
    return cache[rows] = p;
}

std::unique_ptr<ClientDataSet> openDataSet(int rows) {
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cds_bench"));
    ds->LoadFromPacket(packet(rows));
    return ds;
}

void BM_GridFirstPaint(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the grid so that it is destroyed after it: the grid holds only a raw
        // pointer to the dataset.
        auto ds = openDataSet(rows);
        state.ResumeTiming();
        DataGrid grid;
        grid.resize(1200, 800);
        grid.setDataSet(ds.get());
        grid.setFooterVisible(true);
        grid.addFooterSummary(
            SummaryItem(QStringLiteral("je"), SummaryKind::Sum, QStringLiteral("合计：%1")));
        // Rendering into a pixmap forces layout and painting without showing a window.
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GridFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridSortByColumn(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto ds = openDataSet(rows);
    DataGrid grid;
    grid.resize(1200, 800);
    grid.setDataSet(ds.get());
    // The first paint happens here, outside the timed loop, so that only sorting and repainting
    // are measured.
    grid.grab();
    // The second argument picks the column: 0 sorts the numeric amounts, 1 the customer names as
    // text.
    const QString field = state.range(1) == 0 ? QStringLiteral("je") : QStringLiteral("khmc");
    for (auto _ : state) {
        grid.sortByField(field); // ascending, descending, ascending, ... as title clicks go
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
    }
    state.SetLabel(field.toStdString());
}
BENCHMARK(BM_GridSortByColumn)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

// The same sorts on the dataset alone: the grid's share is the difference.
void BM_DataSetSortOnly(benchmark::State& state) {
    auto ds = openDataSet(int(state.range(0)));
    const QString field = state.range(1) == 0 ? QStringLiteral("je") : QStringLiteral("khmc");
    // Each pass starts from the order the previous one left, as in the grid benchmark.
    for (auto _ : state)
        Titleindex(*ds, field);
    state.SetLabel(field.toStdString());
}
BENCHMARK(BM_DataSetSortOnly)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin on construction; a platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
