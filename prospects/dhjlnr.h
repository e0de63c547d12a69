#pragma once

// The call record entry "电话记录": edits the current row of the call log's dataset; saves with a
// document number, or, when a new record with a number is closed unsaved, saves it on the way out
// with a number of the month; refuses saving and closing a new record while the call is still on.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QRadioButton;

namespace tarvik {

class Tdhjlnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tdhjlnrf(ClientDataSet* calls, QWidget* parent = nullptr);

    bool CloseSaveDone = false;
    QRadioButton *rbIn, *rbOut, *rbFirst, *rbRepeat, *rbMale, *rbFemale;
    FormAction *saveAction, *closeAction;

    void FormShow();
    void saveCall();  // "保存"
    void closeCall(); // "关闭"
    void setSexPair(const QString& sex);
    void linkProspect();
    void linkArchive();

  protected:
    void firstShown() override;
    bool checkRules() override; // a new record waits for the end of the call
    void beforeApply() override;
    void afterSave() override;
    void saveRefused() override;

  private:
    void writePairs();
    void returnVisitHandOver();
    void stampEmptyTime(const QString& field);
    ClientDataSet* ds_;
    bool handOverDue_ = false; // a save reached its write: the return-visit hand-over follows
};

// Whether a call of the telephone box is in progress (the main window's RecordingCall).
bool CallInProgress();

// The caller number as the telephone box reports it, split into area code and number: up to eight
// characters have no area code; "010", "020"…"029" (the two-digit city codes) take three
// characters; other numbers beginning with "1" (mobiles) have none; the rest take four.
void SplitCallerNumber(const QString& callerId, QString* areaCode, QString* number);
// The minutes of a call, rounded up: 0 s -> 0, 1..60 s -> 1, 61 s -> 2.
int CallMinutes(qint64 seconds);

} // namespace tarvik
