// Loading the chart library with the first chart. Until then the client carries none of Qt Charts:
// neither it nor the OpenGL libraries it links are loaded at start-up.
#include "core/chartcanvas.h"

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

// The library beside the program, else where the program's search path finds it (a program of the
// build is linked with the folder the build puts it in). Loaded from this program rather than through
// QLibrary, so that the program's own search path is the one that counts.
void load(ChartLibrary& l) {
    l.tried = true;
    QList<QByteArray> paths;
    if (l.file.isEmpty()) {
        paths << QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kLibraryName)))
              << QByteArray(kLibraryName);
    } else {
        paths << QFile::encodeName(l.file);
    }
    for (const QByteArray& path : paths) {
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (l.error.isEmpty()) l.error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        if ((l.create = reinterpret_cast<CreateChartCanvasFunction>(dlsym(handle, "tarvik_create_chart_canvas")))) {
            l.error.clear();
            return;
        }
        l.error = QString::fromLocal8Bit(dlerror());
    }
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
