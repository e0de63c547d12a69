#pragma once

// The test-drive entry "客户试乘试驾": edits the current row of the test-drive list; a new record
// takes its number from the server when it is first saved.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <QHash>

namespace tarvik {

class Tkhscsjmlf;

class Tkhscsjnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tkhscsjnrf(Tkhscsjmlf* list, QWidget* parent = nullptr);

    FormAction *saveAction, *closeAction, *linkAction;

    void saveTestDrive();
    void linkProspect();
    void pickTestDriveDate();

  protected:
    void beforeApply() override;
    void afterSave() override;

  private:
    Tkhscsjmlf* list_;
    ClientDataSet* ds_;
};

// The captions of the test drive's columns.
const QHash<QString, QString>& TestDriveLabels();

} // namespace tarvik
