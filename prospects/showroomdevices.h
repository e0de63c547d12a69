#pragma once

// What the main window's devices do for the showroom and the telephone. The counter poll turns
// every newly counted visitor into an unclassified visit and opens their classification. The first
// telephone box type fills a call record while the call goes on: its library reports rings, lifts
// and hang-ups, the polling thread caller numbers, digits and the ring watch; every handler works
// from the main window's call flags and the current row of the call list alone, because the
// record form of a call is modal and the later events of the call arrive while it is open. The
// second box type is polled once a second: a caller number shows the pop-up, the pick-up records
// and appends a call record, the hang-up saves it.

#include <QDateTime>
#include <QObject>
#include <QPointer>

namespace tarvik {

class ClientDataSet;
class TForm2;
class Tdhjlmlf;
class Tdhjlnrf;
class Tmainf;

class ShowroomDevices : public QObject {
    Q_OBJECT
  public:
    // Listens to the main window's counter timer, the second box's poll and, when the first box type
    // is open, its events and polling thread.
    explicit ShowroomDevices(Tmainf& main);
    void connectPhoneBox(); // once the first box type is open (at start or by the retry)

    void getklxxTimer(); // one counter reading

    // The first box type.
    void ring();
    void callerIdRead(const QString& text);
    void offHook();
    void digit(int code);
    void onHook();
    void ringWatch();
    QPointer<Tdhjlnrf> entry() const { return entry_; }

    // The second box type.
    void qinuoTimer();
    void phoneappend(const QString& fileName);
    void phonesave();
    QString getdhbzyh();
    QPointer<TForm2> popup() const { return popup_; }

  private:
    Tdhjlmlf* callList();
    ClientDataSet* currentCalls();
    void startRecording(bool incoming);
    void stopRecording();
    void clickSave();
    Tmainf& main_;
    QPointer<Tdhjlnrf> entry_;
    QPointer<TForm2> popup_;
    bool phoneBoxConnected_ = false;
};

// Attaches the routines to the main window once its devices are started (again after a retry).
void AttachShowroomDevices(Tmainf& main);

// Minutes of a call between two workstation times: whole seconds (rounded), then minutes rounded up.
int CallMinutesBetween(const QDateTime& from, const QDateTime& to);

} // namespace tarvik
