#pragma once

// What the main window's devices do for the showroom and the telephone: the counter poll inserts
// one unclassified visit per person counted and opens their classification; the first telephone
// box's events record a call in the call log, with its entry open while the call lasts.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTimer;

namespace tarvik {

class Tdhjlmlf;
class Tdhjlnrf;
class Tmainf;

class ShowroomDevices : public QObject {
    Q_OBJECT
  public:
    // Listens to the main window's counter timer and, when the first box type is open, its events.
    explicit ShowroomDevices(Tmainf& main);

    void getklxxTimer(); // one counter reading
    void ringing();
    void callerId(const QString& number);
    void digit(const QString& digit);
    void offHook();
    void onHook();
    void wjldTimer(); // a ringing call nobody answered

    QTimer* wjld; // 6 s after the last ring
    QPointer<Tdhjlnrf> entry() const { return entry_; }

  private:
    Tdhjlmlf* callList();
    void openEntry();
    void startRecording();
    Tmainf& main_;
    QPointer<Tdhjlnrf> entry_;
    QElapsedTimer callClock_;
};

// Attaches the routines to the main window once its devices are started.
void AttachShowroomDevices(Tmainf& main);

} // namespace tarvik
