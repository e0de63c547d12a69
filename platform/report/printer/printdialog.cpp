// The print library (libtarvik_print.so): the only unit that includes Qt print support headers. The
// report preview, the chart dialog and the export dialog load it with their first print.
#include "platform/report/printerlibrary.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tarvik {

namespace {

class DialogPrinter : public ChosenPrinter {
  public:
    // High resolution makes the device work in the printer's own dots; callers scale by
    // resolution().
    DialogPrinter() : printer(QPrinter::HighResolution) {}
    QPagedPaintDevice* device() override { return &printer; }
    int resolution() const override { return printer.resolution(); }
    void setFullPage(bool on) override { printer.setFullPage(on); }
    int fromPage() const override { return from; }
    int toPage() const override { return to; }

    QPrinter printer;
    // These stay 0, meaning every page, unless the operator enters a page range.
    int from = 0;
    int to = 0;
};

} // namespace

} // namespace tarvik

extern "C" Q_DECL_EXPORT tarvik::ChosenPrinter* tarvik_choose_printer(QWidget* parent,
                                                                      const tarvik::PrintRequest& request,
                                                                      const tarvik::ModalRunner& run) {
    auto chosen = std::make_unique<tarvik::DialogPrinter>();
    if (!request.documentName.isEmpty()) chosen->printer.setDocName(request.documentName);
    // The dialog works on the printer inside chosen. Being declared after it, the dialog is
    // destroyed first, so its pointer stays valid on the cancel path too.
    QPrintDialog dialog(&chosen->printer, parent);
    if (request.maxPage > 0) dialog.setMinMax(request.minPage, request.maxPage);
    if (request.offerSelection) dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (run(dialog) != QDialog::Accepted) return nullptr;
    // The page numbers are copied for an explicit range only; any other choice leaves 0 and 0.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        chosen->from = chosen->printer.fromPage();
        chosen->to = chosen->printer.toPage();
    }
    // A raw pointer crosses the C interface; ChoosePrinter wraps it in a unique_ptr at once and
    // deletes it through the virtual destructor.
    return chosen.release();
}

extern "C" Q_DECL_EXPORT bool tarvik_printers_available() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}
