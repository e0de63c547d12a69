// Loading the print library with the first print. Until then the client carries no Qt print support.
#include "platform/report/printerlibrary.h"
#include "platform/win/programlibrary.h"

namespace tarvik {

namespace {

using ChooseFunction = ChosenPrinter* (*)(QWidget*, const PrintRequest&, const ModalRunner&);
using AvailableFunction = bool (*)();

// One object, built at the first call, serves every function here, so a file set by
// SetPrintLibraryFile applies to both lookups.
ProgramLibrary& library() {
    static ProgramLibrary l("libtarvik_print.so", {"tarvik_choose_printer", "tarvik_printers_available"});
    return l;
}

} // namespace

std::unique_ptr<ChosenPrinter> ChoosePrinter(QWidget* parent, const PrintRequest& request, const ModalRunner& run,
                                             QString* error) {
    const auto choose = reinterpret_cast<ChooseFunction>(library().function("tarvik_choose_printer"));
    if (!choose) {
        // The caller may pass null for error and then learns of the failure only by the null
        // result, which looks the same as a cancelled dialog.
        if (error) *error = QStringLiteral("无法加载打印组件（%1）：%2").arg(library().fileName(), library().error());
        return nullptr;
    }
    // Takes over the printer the library released; null from a cancelled dialog becomes an empty
    // pointer.
    return std::unique_ptr<ChosenPrinter>(choose(parent, request, run));
}

bool PrintersAvailable() {
    const auto available = reinterpret_cast<AvailableFunction>(library().function("tarvik_printers_available"));
    return available && available();
}

void SetPrintLibraryFile(const QString& file) {
    library().setFile(file);
}

} // namespace tarvik
