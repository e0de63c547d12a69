#pragma once

// Printing through the print library (libtarvik_print.so beside the client, printer/printdialog.cpp):
// the print dialog and the printer it sets up. The library is loaded with the first print (or the
// first question whether there is a printer), so that a start of the client loads no Qt print
// support; this header is all the two sides share, and holds no print support header.

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace tarvik {

// The printer the operator chose in the print dialog.
class ChosenPrinter {
  public:
    virtual ~ChosenPrinter() = default;
    virtual QPagedPaintDevice* device() = 0; // paint on it, call its newPage between pages
    virtual int resolution() const = 0;      // dots per inch
    virtual void setFullPage(bool on) = 0;   // page coordinates from the paper's edge
    // The pages the operator chose (1-based, inclusive); 0 and 0 for every page.
    virtual int fromPage() const = 0;
    virtual int toPage() const = 0;
};

struct PrintRequest {
    QString documentName;
    int minPage = 0; // the pages the dialog offers, when maxPage > 0
    int maxPage = 0;
    bool offerSelection = false; // the dialog offers to print the selection
};

// Runs a dialog modally (ExecModal of platform/ui/dialogs.h, passed in by the caller).
using ModalRunner = std::function<int(QDialog&)>;

// The print dialog over parent; the printer chosen, or null when the operator cancelled or, with
// the operator's message in *error, the print library cannot be loaded.
std::unique_ptr<ChosenPrinter> ChoosePrinter(QWidget* parent, const PrintRequest& request, const ModalRunner& run,
                                             QString* error);

// Whether the workstation has a printer; false also without the print library.
bool PrintersAvailable();

// Tests: the library file loaded from here on (a missing one stands for an installation without
// it); an empty name goes back to the client's own.
void SetPrintLibraryFile(const QString& file);

} // namespace tarvik

// The functions the library exports.
extern "C" tarvik::ChosenPrinter* tarvik_choose_printer(QWidget* parent, const tarvik::PrintRequest& request,
                                                        const tarvik::ModalRunner& run);
extern "C" bool tarvik_printers_available();
