#pragma once

// What the units that the main window opens need of it (the dispatcher, the navigation picture):
// its MDI frame, its function trees and the few commands they start. The main window (Tmainf)
// implements it; they reach it through here, so that they do not include the main window's unit,
// which includes them.

#include "platform/ui/workforms.h"

class QTabWidget;

namespace tarvik {

class Dispatcher;

class MainWindowBase : public MainFrame {
  public:
    using MainFrame::MainFrame;

    // The main window of the run (the last one created and still alive), null when none.
    static MainWindowBase* current() { return dynamic_cast<MainWindowBase*>(MainFrame::instance()); }

    QString CurrentFunctionCode;       // upper-cased code of the last dispatch
    QTabWidget* function_pc = nullptr; // "业务", "报表", "系统"

    virtual Dispatcher& dispatcher() = 0;
    // Selects the tree node of a function code.
    virtual void LocateNode(const QString& functionCode) = 0;
    // Dispatches a function code.
    virtual void OpenChild(const QString& functionCode) = 0;
    // Hands the work to the after-sales client with a function code of its own.
    virtual void StartAfterSalesClient(const QString& functionCode) = 0;
    // "在线升级"
    virtual void N96Click() = 0;
};

} // namespace tarvik
