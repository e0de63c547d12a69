#pragma once

// What the units that the main window opens need of it (the dispatcher, the navigation picture):
// its MDI frame, its function trees and the few commands they start. The main window (Tmainf)
// implements it; they reach it through here, so that they do not include the main window's unit,
// which includes them.

#include "platform/ui/workforms.h"

class QTabWidget;
class QTimer;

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
    // A form found by its name or created (without closing the other work forms) and shown.
    virtual void ShowNamedForm(const QString& formClass, const QString& formName) = 0;

    // --- state the forms it opens read or set
    QString VisibleSalespeople;    // result of xszy for the operator
    int CounterHandle = 0;         // the showroom counter's handle
    bool TrafficEntryOpen = false; // the traffic entry form is open (the counter's reading waits)
    bool RecordingCall = false;    // a call of the second telephone box type is being recorded
    QTimer* getklxx = nullptr;     // reads the showroom counter
    QTimer* dhbdc = nullptr;       // polls the second telephone box type
};

// The salespeople the operator sees (the main window's xszy result), empty without a main window.
inline QString VisibleSalespeopleOfTheMainWindow() {
    const MainWindowBase* main = MainWindowBase::current();
    return main ? main->VisibleSalespeople : QString();
}

} // namespace tarvik
