#pragma once

// The main window: the MDI frame of the client from the end of the login to the end of the run.
// This unit builds the frame, its caption and status bar and the start of work; the function
// trees, the dispatcher and the timers join it later.

#include "platform/ui/workforms.h"

#include <QVector>

class QLabel;

namespace tarvik {

class Tmainf : public MainFrame {
    Q_OBJECT
  public:
    explicit Tmainf(QWidget* parent = nullptr);
    ~Tmainf() override;

    // Fields other forms read or write.
    QString CurrentFunctionCode; // the last dispatched function code
    QString VisibleSalespeople;
    QString UpgradeStarted; // "1": close without asking
    QString StartFunction;  // the function the command line's start code asks for ("YSCL" for "CLJS")
    int StatusBarClickX = 0;

    // Status bar: seven panels (200, 200, 120, 120, 200, 200, 50).
    QVector<QLabel*> StatusPanels;
    QString StatusText(int panel) const;

    void FormShow();       // the start of work; runs when the window is first shown
    bool FormCloseQuery(); // the closing question; true when the window may close

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool shownOnce_ = false;
};

// The main window of the run (null before it exists).
extern Tmainf* mainf;

// The slogan of the last status panel; clicking it opens the maker's web site.
inline constexpr const char* kSlogan = "Vornel的软件  Vornel的服务";

// "2024年5月7日" from "2024-05-07".
QString ChineseDateText(const QString& serverDate);

} // namespace tarvik
