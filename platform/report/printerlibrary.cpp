// Loading the print library with the first print. Until then the client carries no Qt print support.
#include "platform/report/printerlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace tarvik {

namespace {

constexpr const char* kLibraryName = "libtarvik_print.so";

using ChooseFunction = ChosenPrinter* (*)(QWidget*, const PrintRequest&, const ModalRunner&);
using AvailableFunction = bool (*)();

struct PrintLibrary {
    QString file; // what was asked for; empty: the client's own
    bool tried = false;
    ChooseFunction choose = nullptr;
    AvailableFunction available = nullptr;
    QString error;
};

PrintLibrary& library() {
    static PrintLibrary l;
    return l;
}

// The library beside the program, else where the program's search path finds it (a program of the
// build is linked with the folder the build puts it in).
PrintLibrary& loaded() {
    PrintLibrary& l = library();
    if (l.tried) return l;
    l.tried = true;
    QList<QByteArray> paths;
    if (l.file.isEmpty())
        paths << QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kLibraryName)))
              << QByteArray(kLibraryName);
    else
        paths << QFile::encodeName(l.file);
    for (const QByteArray& path : paths) {
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (l.error.isEmpty()) l.error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        l.choose = reinterpret_cast<ChooseFunction>(dlsym(handle, "tarvik_choose_printer"));
        l.available = reinterpret_cast<AvailableFunction>(dlsym(handle, "tarvik_printers_available"));
        if (l.choose && l.available) {
            l.error.clear();
            return l;
        }
        l.choose = nullptr;
        l.available = nullptr;
        l.error = QString::fromLocal8Bit(dlerror());
    }
    return l;
}

} // namespace

std::unique_ptr<ChosenPrinter> ChoosePrinter(QWidget* parent, const PrintRequest& request, const ModalRunner& run,
                                             QString* error) {
    PrintLibrary& l = loaded();
    if (!l.choose) {
        if (error)
            *error = QStringLiteral("无法加载打印组件（%1）：%2")
                         .arg(l.file.isEmpty() ? QString::fromLatin1(kLibraryName) : QFileInfo(l.file).fileName(),
                              l.error);
        return nullptr;
    }
    return std::unique_ptr<ChosenPrinter>(l.choose(parent, request, run));
}

bool PrintersAvailable() {
    PrintLibrary& l = loaded();
    return l.available && l.available();
}

void SetPrintLibraryFile(const QString& file) {
    PrintLibrary& l = library();
    l = PrintLibrary();
    l.file = file;
}

} // namespace tarvik
