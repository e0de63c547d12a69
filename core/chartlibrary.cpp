// Loading the chart library with the first chart. Until then the client carries none of Qt Charts:
// neither it nor the OpenGL libraries it links are loaded at start-up.
#include "core/chartcanvas.h"
#include "platform/win/programlibrary.h"

namespace tarvik {

namespace {

ProgramLibrary& library() {
    static ProgramLibrary l("libtarvik_chart.so", {"tarvik_create_chart_canvas"});
    return l;
}

} // namespace

ChartCanvas* CreateChartCanvas(QWidget* parent, QString* error) {
    if (const auto create =
            reinterpret_cast<CreateChartCanvasFunction>(library().function("tarvik_create_chart_canvas")))
        return create(parent);
    if (error) *error = QStringLiteral("无法加载图表组件（%1）：%2").arg(library().fileName(), library().error());
    return nullptr;
}

void SetChartLibraryFile(const QString& file) {
    library().setFile(file);
}

} // namespace tarvik
