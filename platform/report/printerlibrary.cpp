// Loading the print library with the first print. Until then the client carries no Qt print support.
#include "platform/report/printerlibrary.h"
#include "platform/win/programlibrary.h"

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

PrintLibrary& loaded() {
    PrintLibrary& l = library();
    if (l.tried) return l;
    l.tried = true;
    if (void* handle = LoadProgramLibrary(kLibraryName, l.file, {"tarvik_choose_printer", "tarvik_printers_available"},
                                          l.error)) {
        l.choose = reinterpret_cast<ChooseFunction>(dlsym(handle, "tarvik_choose_printer"));
        l.available = reinterpret_cast<AvailableFunction>(dlsym(handle, "tarvik_printers_available"));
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
