// The iCrEAM answers: an answer of 2,000 rows of 60 attributes read and turned into a dataset of
// 40-character texts (aim: 0.2 s).
#include "bench/benchfigures.h"
#include "dealerlink/outsidesystem.h"

#include <QElapsedTimer>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// Times turning a large XML answer into a dataset, as a whole and in its two steps. The answer is
// built in memory before the timed loops: a COLUMNS element naming the attributes, then one ROW
// per record, where row 3 has COL5="客户3-5 浙江省杭州市". An engine must load the answer first and can
// then fill a dataset from the DATASET element of the given name. The combined run also leaves its
// milliseconds in bench::figures(), which main prints against the limit.
QString answer(int rows, int columns) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><HEAD><RESULT SUCCESS=\"1\" MSG=\"\"/>"
        "</HEAD><BODY><DATASET NAME=\"TT_POTENTIAL_CUSTOMER\"><COLUMNS");
    for (int c = 0; c < columns; ++c)
        xml += QStringLiteral(" COL%1=\"\"").arg(c);
    xml += QStringLiteral("/>");
    for (int r = 0; r < rows; ++r) {
        xml += QStringLiteral("<ROW");
        for (int c = 0; c < columns; ++c)
            xml += QStringLiteral(" COL%1=\"客户%2-%1 浙江省杭州市\"").arg(c).arg(r);
        xml += QStringLiteral("/>");
    }
    return xml + QStringLiteral("</DATASET></BODY></ROOT>");
}

void BM_AnswerIntoDataset(benchmark::State& state) {
    const QString text = answer(2000, 60);
    Tcopy_iCrEAM_f engine;
    ClientDataSet target;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        engine.LoadResponseXml(text);
        engine.XmlDatasetToClientDataSet(QStringLiteral("TT_POTENTIAL_CUSTOMER"), target);
        benchmark::DoNotOptimize(target.RecordCount());
        // Nanoseconds become milliseconds here, the unit of the limit of 200 in main. The last
        // pass overwrites the earlier ones.
        bench::figures()["answer into dataset"] = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["rows"] = target.RecordCount();
    // The QString holds UTF-16, so the size is taken from its UTF-8 form.
    state.counters["answer_MB"] = double(text.toUtf8().size()) / (1024 * 1024);
}
BENCHMARK(BM_AnswerIntoDataset)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two halves: reading the answer, and the dataset from the read answer.
void BM_AnswerRead(benchmark::State& state) {
    const QString text = answer(2000, 60);
    Tcopy_iCrEAM_f engine;
    for (auto _ : state)
        engine.LoadResponseXml(text);
}
BENCHMARK(BM_AnswerRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DatasetFromAnswer(benchmark::State& state) {
    Tcopy_iCrEAM_f engine;
    // Loaded once outside the loop, so that the passes time only the conversion of the same
    // answer.
    engine.LoadResponseXml(answer(2000, 60));
    ClientDataSet target;
    for (auto _ : state) {
        engine.XmlDatasetToClientDataSet(QStringLiteral("TT_POTENTIAL_CUSTOMER"), target);
        benchmark::DoNotOptimize(target.RecordCount());
    }
}
BENCHMARK(BM_DatasetFromAnswer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("an answer of 2,000 rows x 60 attributes into a dataset", "answer into dataset", 200);
    benchmark::Shutdown();
    return 0;
}
