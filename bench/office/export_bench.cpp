// Export of a large grid: 100k rows x 20 columns to a spreadsheet and to comma-separated text,
// from a client dataset as the list forms hold it.
#include "platform/data/clientdataset.h"
#include "platform/office/tableexport.h"
#include "platform/ui/gridexport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

constexpr int kRows = 100000;

// 8 text columns (Chinese and codes), 4 amounts, 4 counts, 4 dates as the database keeps them.
ClientDataSet& BigDataSet() {
    // Built on the first call and never deleted, so both exports read the same rows and the
    // reference stays valid until the program ends.
    static ClientDataSet* ds = [] {
        auto* d = new ClientDataSet(QStringLiteral("cds_big"));
        for (int c = 0; c < 8; ++c)
            d->AddFieldDef(QStringLiteral("t%1").arg(c), FieldType::String, 40);
        for (int c = 0; c < 4; ++c)
            d->AddFieldDef(QStringLiteral("je%1").arg(c), FieldType::Bcd, 18);
        for (int c = 0; c < 4; ++c)
            d->AddFieldDef(QStringLiteral("sl%1").arg(c), FieldType::Integer);
        for (int c = 0; c < 4; ++c)
            d->AddFieldDef(QStringLiteral("rq%1").arg(c), FieldType::String, 8);
        d->CreateDataSet();
        // The packet is taken after CreateDataSet, filled apart from the dataset and loaded back
        // in one go. Each row must hold its 20 values in the order in which the fields were
        // defined.
        DataPacket p = d->Data();
        p.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            QVector<QVariant> row;
            row.reserve(20);
            // Even columns hold codes, odd ones Chinese text. Since c stays below 7, r * 7 + c
            // never repeats: row 2, column 0 gives LSV00000000000014.
            for (int c = 0; c < 8; ++c)
                row << (c % 2 ? QStringLiteral("客户%1号").arg(r)
                              : QStringLiteral("LSV%1").arg(r * 7 + c, 14, 10, QLatin1Char('0')));
            for (int c = 0; c < 4; ++c)
                row << (r * 13.25 + c);
            for (int c = 0; c < 4; ++c)
                row << (r % 97 + c);
            // Days stop at 28, so each date exists in its month: row 30 gives 20240703.
            for (int c = 0; c < 4; ++c)
                row << QStringLiteral("2024%1%2")
                           .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + r % 28, 2, 10, QLatin1Char('0'));
            p.rows.append(row);
        }
        d->LoadFromPacket(p);
        return d;
    }();
    return *ds;
}

void Export(benchmark::State& state, ExportFormat format, const char* name) {
    ClientDataSet& ds = BigDataSet();
    // The dataset and its table are ready before the loop, so only the export itself is measured.
    const DataSetTable table(ds, ds.FieldNames());
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        QString error;
        if (ExportTable(table, format, file, {}, &error) != ExportStatus::Ok)
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = kRows;
    // Read before the temporary folder is removed on return. Each pass writes to the same path, so
    // this is the size of the last file, in millions of bytes.
    state.counters["MB"] = QFile(file).size() / 1e6;
}

void BM_ExportXlsx(benchmark::State& state) {
    Export(state, ExportFormat::Xlsx, "big.xlsx");
}
void BM_ExportCsv(benchmark::State& state) {
    Export(state, ExportFormat::Csv, "big.txt");
}

// Three passes are fixed here instead of letting the library choose a number from the time taken.
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
