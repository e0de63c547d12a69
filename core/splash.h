#pragma once

// The splash form of the login and the main window's start: a fixed welcome line and the current
// step. The login creates it; the main window writes its last step and frees it.

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tarvik {

class Tloadingf : public QWidget {
    Q_OBJECT
  public:
    explicit Tloadingf(QWidget* parent = nullptr);

    QLabel* Label1; // "欢迎使用VornelQIRN系统，"
    QLabel* Label2; // the current step
};

// The splash form while it exists (null otherwise).
extern QPointer<Tloadingf> loadingf;

// Creates and shows the splash form with the step text.
void ShowSplash(const QString& step);
// Puts the step on the splash form (when there is one) and lets pending window messages run.
void SetSplashStep(const QString& step);
void HideSplash();
// Closes and frees the splash form.
void CloseSplash();

} // namespace tarvik
