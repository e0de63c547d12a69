// Loading the chart library with the first chart. Until then the client carries none of Qt Charts:
// neither it nor the OpenGL libraries it links are loaded at start-up.
#include "core/chartcanvas.h"
#include "platform/win/programlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace tarvik {

namespace {

constexpr const char* kLibraryName = "libtarvik_chart.so";

struct ChartLibrary {
    QString file; // what was asked for; empty: the client's own
    bool tried = false;
    CreateChartCanvasFunction create = nullptr;
    QString error;
};

ChartLibrary& library() {
    static ChartLibrary l;
    return l;
}

void load(ChartLibrary& l) {
    l.tried = true;
    if (void* handle = LoadProgramLibrary(kLibraryName, l.file, {"tarvik_create_chart_canvas"}, l.error))
        l.create = reinterpret_cast<CreateChartCanvasFunction>(dlsym(handle, "tarvik_create_chart_canvas"));
}

} // namespace

ChartCanvas* CreateChartCanvas(QWidget* parent, QString* error) {
    ChartLibrary& l = library();
    if (!l.tried) load(l);
    if (l.create) return l.create(parent);
    if (error)
        *error = QStringLiteral("无法加载图表组件（%1）：%2")
                     .arg(l.file.isEmpty() ? QString::fromLatin1(kLibraryName) : QFileInfo(l.file).fileName(), l.error);
    return nullptr;
}

void SetChartLibraryFile(const QString& file) {
    ChartLibrary& l = library();
    l = ChartLibrary();
    l.file = file;
}

} // namespace tarvik
