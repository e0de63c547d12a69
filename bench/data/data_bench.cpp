// The dataset alone, without a server: loading a packet of prospect-like rows, sorting by a number and
// by a text column (as a grid title click does), filtering, the packet's wire form (the socket
// connection encodes and decodes every packet it carries), and a list received in parts read by a
// reader and painted by a list form's grid.
#include "bench/benchfigures.h"
#include "bench/everyvalue.h"
#include "platform/data/connection.h"
#include "platform/data/clientdataset.h"
#include "platform/data/rowcells.h"
#include "platform/data/rowstream.h"
#include "platform/data/sorting.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>

using namespace tarvik;
using tarvik::bench::paintFirstPage;
using tarvik::bench::readEveryValue;

namespace {

FieldDef def(const char* name, FieldType type, int size = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// 30 columns like a prospect list: codes, names, phones, an address, dates as text, a few
// numbers and a timestamp. Values repeat as they do in real lists (salespeople, states, models).
DataPacket prospects(int count) {
    DataPacket p;
    p.tableName = QStringLiteral("bench_gkjd");
    p.fields = {def("zyh", FieldType::String, 10),      def("jxsh", FieldType::String, 10),
                def("fgsh", FieldType::String, 10),     def("khdw", FieldType::String, 100),
                def("lxr", FieldType::String, 20),      def("lxdh", FieldType::String, 20),
                def("sj", FieldType::String, 20),       def("xb", FieldType::FixedChar, 2),
                def("dz", FieldType::String, 200),      def("cx", FieldType::String, 40),
                def("xh", FieldType::String, 40),       def("ys", FieldType::String, 20),
                def("khlb", FieldType::FixedChar, 3),   def("xxly", FieldType::String, 40),
                def("zhjg", FieldType::String, 20),     def("xsy", FieldType::String, 20),
                def("jdrq", FieldType::FixedChar, 8),   def("zhgjsj", FieldType::FixedChar, 14),
                def("xcgjrq", FieldType::FixedChar, 8), def("gjcs", FieldType::Integer),
                def("yjgmrq", FieldType::FixedChar, 8), def("ysje", FieldType::Bcd, 18),
                def("bz", FieldType::String, 200),      def("czy", FieldType::String, 20),
                def("czsj", FieldType::FixedChar, 14),  def("sfzh", FieldType::String, 20),
                def("zy", FieldType::String, 40),       def("nl", FieldType::Integer),
                def("updaterq", FieldType::DateTime),   def("jhap", FieldType::String, 200)};
    static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
    static const char* states[] = {"跟进中", "待定", "已成交", "战败"};
    const QVariant a01(QStringLiteral("A01")), f01(QStringLiteral("F01")), male(QStringLiteral("男"));
    const QVariant model(QStringLiteral("朗逸")), version(QStringLiteral("1.6L 自动舒适版"));
    const QVariant colour(QStringLiteral("珍珠白")), grade(QStringLiteral("A级"));
    const QVariant source(QStringLiteral("展厅来店")),
        note(QStringLiteral("客户对价格比较敏感，希望有更多优惠"));
    const QVariant op(QStringLiteral("管理员")), job(QStringLiteral("工程师"));
    const QVariant plan(QStringLiteral("周末再次邀约到店试驾"));
    const QVariant stamp(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
    p.rows.reserve(count);
    // A fixed scramble so that sorting has real work (the rows are not already in order).
    for (int k = 0; k < count; ++k) {
        const int i = int((qint64(k) * 7919) % count);
        const QString name = QString::fromUtf8(surnames[i % 8]) + QString::fromUtf8("先生%1").arg(i % 1000);
        Row r;
        r.reserve(30);
        r << QStringLiteral("K24%1").arg(i, 7, 10, QLatin1Char('0')) << a01 << f01
          << name + QString::fromUtf8("（个人）") << name
          << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))
          << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')) << male
          << QString::fromUtf8("北京市朝阳区建国路%1号院%2号楼").arg(i % 300).arg(i % 20) << model << version
          << colour << grade << source << QString::fromUtf8(states[i % 4])
          << QString::fromUtf8(surnames[(i / 8) % 8]) + QString::fromUtf8("销售")
          << QStringLiteral("202405%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
          << QStringLiteral("20240517093015") << QStringLiteral("20240520") << QVariant(qint64(i % 9))
          << QStringLiteral("20240601") << QVariant(150000.0 + (i % 100) * 1000.5) << note << op
          << QStringLiteral("20240517093015") << QStringLiteral("110101199001011234") << job
          << QVariant(qint64(20 + i % 40)) << stamp << plan;
        p.rows.push_back(std::move(r));
    }
    return p;
}

const DataPacket& packet(int count) {
    static QHash<int, DataPacket> cache;
    auto it = cache.find(count);
    if (it == cache.end()) it = cache.insert(count, prospects(count));
    return it.value();
}

void BM_LoadFromPacket(benchmark::State& state) {
    const DataPacket& p = packet(int(state.range(0)));
    ClientDataSet ds;
    for (auto _ : state) {
        ds.LoadFromPacket(p);
        if (ds.RecordCount() != state.range(0)) state.SkipWithError("wrong row count");
        state.PauseTiming();
        ds.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sorting by a column under IndexFieldNames (the view goes back to natural order between runs,
// outside the timing).
void sortBy(benchmark::State& state, const QString& field) {
    const DataPacket& p = packet(int(state.range(0)));
    ClientDataSet ds;
    ds.LoadFromPacket(p);
    for (auto _ : state) {
        ds.SetIndexFieldNames(field);
        state.PauseTiming();
        ds.SetIndexFieldNames(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortNumeric(benchmark::State& state) {
    sortBy(state, QStringLiteral("ysje"));
}
void BM_SortText(benchmark::State& state) {
    sortBy(state, QStringLiteral("khdw"));
}
void BM_SortTwoFields(benchmark::State& state) {
    sortBy(state, QStringLiteral("xsy;zyh"));
}

// A grid title click twice: ascending, then descending through a named index.
void BM_TitleindexAscDesc(benchmark::State& state) {
    const DataPacket& p = packet(int(state.range(0)));
    ClientDataSet ds;
    ds.LoadFromPacket(p);
    for (auto _ : state) {
        Titleindex(ds, QStringLiteral("lxr"));
        Titleindex(ds, QStringLiteral("lxr"));
        state.PauseTiming();
        ds.SetIndexName(QString());
        ds.ClearIndexDefs();
        ds.SetIndexFieldNames(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Filter(benchmark::State& state) {
    const DataPacket& p = packet(int(state.range(0)));
    ClientDataSet ds;
    ds.LoadFromPacket(p);
    ds.SetFilter(QStringLiteral("zhjg='跟进中' and xsy like '张%' and ysje > 160000"));
    for (auto _ : state) {
        ds.SetFiltered(true);
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        ds.SetFiltered(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PacketToCbor(benchmark::State& state) {
    const DataPacket& p = packet(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = p.toCbor();
        benchmark::DoNotOptimize(bytes.data());
        state.counters["MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PacketFromCbor(benchmark::State& state) {
    const QByteArray bytes = packet(int(state.range(0))).toCbor();
    for (auto _ : state) {
        DataPacket p = DataPacket::fromCbor(bytes);
        if (p.rows.size() != state.range(0)) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Heap a dataset holds beyond its packet's own rows (they are shared, not copied), sorted by a
// text column; and the heap the 100k-row packet itself takes.
void BM_HeapHeld100k(benchmark::State& state) {
    for (auto _ : state) {
        const size_t start = mallinfo2().uordblks;
        const DataPacket p = prospects(100000);
        const size_t withPacket = mallinfo2().uordblks;
        ClientDataSet ds;
        ds.LoadFromPacket(p);
        ds.SetIndexFieldNames(QStringLiteral("khdw"));
        state.counters["packet_MB"] = double(withPacket - start) / (1024.0 * 1024.0);
        state.counters["dataset_extra_MB"] = double(mallinfo2().uordblks - withPacket) / (1024.0 * 1024.0);
    }
}

struct Parts : RecordStream {
    std::vector<RecordPart> parts;
    void part(RecordPart&& p) override { parts.push_back(std::move(p)); }
};

// Processor time so far of the calling thread: each step's own, whatever else the machine runs.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The workstation's side of a list received in parts into a packet, as the socket connection reads
// one: the parts taken as they arrive (checked and kept), the rows of values made, every value read
// and the packet freed, each step's processor time beside the whole.
void BM_PartsIntoPacketRead(benchmark::State& state) {
    Parts parts;
    streamPacket(packet(int(state.range(0))), parts);
    double receive = 0, make = 0, read = 0, free = 0;
    for (auto _ : state) {
        double a, b, c;
        const double start = threadCpuSeconds();
        {
            CellPacketSink sink;
            RecordPartReader reader(sink);
            for (const RecordPart& part : parts.parts)
                reader.take(part);
            const DataPacket p = sink.take();
            a = threadCpuSeconds();
            benchmark::DoNotOptimize(p.rows.constData());
            b = threadCpuSeconds();
            benchmark::DoNotOptimize(readEveryValue(p));
            c = threadCpuSeconds();
            if (p.rows.size() != state.range(0)) state.SkipWithError("wrong row count");
        }
        const double d = threadCpuSeconds();
        receive += a - start;
        make += b - a;
        read += c - b;
        free += d - c;
    }
    const double n = double(state.iterations()) / 1e3;
    state.counters["receive_ms"] = receive / n;
    state.counters["make_ms"] = make / n;
    state.counters["read_ms"] = read / n;
    state.counters["free_ms"] = free / n;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same list received into cells, as a dataset keeps it, every part decoded as a grid that shows
// every row decodes it (the values are read as the dataset reads them, one at a time, when shown).
void BM_PartsIntoCellsDecoded(benchmark::State& state) {
    Parts parts;
    streamPacket(packet(int(state.range(0))), parts);
    for (auto _ : state) {
        RowCells cells(int(parts.parts.front().head->fields.size()));
        RowChunkDecoder decoder(parts.parts.front().head->fields);
        for (const RecordPart& part : parts.parts)
            decoder.keepInto(part.rows, part.count, cells);
        cells.decodeAll();
        benchmark::DoNotOptimize(cells.storedRow(0).bits);
        if (cells.size() != quint32(state.range(0))) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A connection that answers a list's parts received before, as the socket connection hands a
// dataset the parts it reads, so that a dataset opened over it keeps the list as cells.
class PartsConnection : public AppServerConnection {
  public:
    explicit PartsConnection(const DataPacket& p) { streamPacket(p, parts_); }
    void open() override {}
    void close() override {}
    bool connected() const override { return true; }
    DataPacket getRecords(const QString&, const QString&, const Params&) override { return DataPacket(); }
    void getRecordsInto(const QString&, const QString&, const Params&, RowSink& sink) override {
        RecordPartReader reader(sink);
        for (const RecordPart& part : parts_.parts)
            reader.take(part);
        if (reader.sinkFailure()) std::rethrow_exception(reader.sinkFailure());
    }
    qint64 execute(const QString&, const QString&, const Params&) override { return 0; }
    ApplyResult applyUpdates(const QString&, const QString&, const DeltaPacket&, int) override { return {}; }
    QVariant call(const QString&, QVariantList&) override { return QVariant(); }

  private:
    Parts parts_;
};

// A list of 100 rows of 30 columns opened into a dataset from its parts, as a list form opens it,
// then its first page of 25 rows painted through the grid's model (each cell's display text and
// alignment), and beside it the same 750 cells read as a form reads them (Field::Value, row by
// row), and every value of the list read so: the processor time of each an open, and of a painted
// cell against a value read. Each open is a new dataset's, so that what reading a cell the first
// time costs (its part decoded, its text made) counts where it falls.
void BM_ListPaintedBesideRead(benchmark::State& state) {
    PartsConnection conn(packet(int(state.range(0))));
    double open = 0, painted = 0, readPage = 0, readAll = 0;
    const auto openList = [&conn](ClientDataSet& ds) {
        ds.SetRemoteServer(&conn);
        ds.SetProviderName(QStringLiteral("dsp_gkjd"));
        ds.SetCommandText(QStringLiteral("select * from bench_gkjd"));
        ds.Open();
    };
    for (auto _ : state) {
        {
            ClientDataSet ds;
            DataSetModel model(&ds);
            const double start = threadCpuSeconds();
            openList(ds);
            const double opened = threadCpuSeconds();
            benchmark::DoNotOptimize(paintFirstPage(model));
            painted += threadCpuSeconds() - opened;
            open += opened - start;
        }
        {
            ClientDataSet ds;
            openList(ds);
            const double start = threadCpuSeconds();
            qint64 sum = 0;
            const int fields = ds.FieldCount();
            int row = 0;
            for (ds.First(); !ds.Eof() && row < bench::kPaintedRows; ds.Next(), ++row)
                for (int f = 0; f < fields; ++f)
                    sum += bench::valueSum(ds.Fields(f).Value());
            benchmark::DoNotOptimize(sum);
            readPage += threadCpuSeconds() - start;
        }
        {
            ClientDataSet ds;
            openList(ds);
            const double start = threadCpuSeconds();
            benchmark::DoNotOptimize(readEveryValue(ds));
            readAll += threadCpuSeconds() - start;
        }
    }
    const double n = double(state.iterations()) / 1e3;
    const double cells = double(bench::kPaintedRows) * 30;
    state.counters["open_ms"] = open / n;
    state.counters["paint_page_ms"] = painted / n;
    state.counters["read_page_ms"] = readPage / n;
    state.counters["read_all_ms"] = readAll / n;
    state.counters["painted_cell_us"] = painted / n * 1e3 / cells;
    state.counters["read_value_us"] = readPage / n * 1e3 / cells;
    state.counters["painted_vs_read"] = readPage > 0 ? painted / readPage : 0;
    auto& fig = bench::figures();
    fig["paint page ms"] = painted / n;
    fig["read page ms"] = readPage / n;
    fig["painted against read"] = readPage > 0 ? painted / readPage : 0;
}

} // namespace

BENCHMARK(BM_ListPaintedBesideRead)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartsIntoCellsDecoded)->Arg(100)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartsIntoPacketRead)->Arg(100)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNumeric)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoFields)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleindexAscDesc)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketToCbor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketFromCbor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapHeld100k)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (auto& fig = bench::figures(); fig.count("paint page ms")) {
        const double page = fig["paint page ms"].median();
        std::printf("the first page (25 rows x 30 columns) of a 100-row list painted through the grid's model: "
                    "%.3f ms of processor time an open%s, %.2fx the same cells read by Field::Value() (%.3f ms); "
                    "aim 0.150 ms: %s\n",
                    page, bench::roundNote(fig["paint page ms"]).c_str(), fig["painted against read"].median(),
                    fig["read page ms"].median(), page <= 0.15 ? "met" : "over");
    }
    benchmark::Shutdown();
    return 0;
}
