#pragma once

// "【职员信息】": the staff editor on the current row of zy_cds, new ("xj") or changed ("xg"). The
// row is saved by the server (sp_savezyxx), which gives a new staff member the next staff code,
// refuses a repeated staff number and, for a leaving date, disables the operator account of the
// staff code in the same transaction.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class PictureSlots;

class Tfwzzy : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tfwzzy(const QString& editMode, QWidget* parent = nullptr);

    QString EditMode; // "xj" or "xg"
    FormAction *SaveAction, *CloseAction;
    PictureSlots* Photo;

    void Save();
    void bz_change(); // the photo of the current row into the photo slot

    // The ethnic groups of the "民族" box as the box stores them (most with one trailing blank).
    static QStringList EthnicGroups();
};

// Checks the date box when it is left after a change (see CheckDateWhenLeft) and stores the corrected
// text into the field of the staff row.
void CheckStaffDate(QWidget* box, const QString& field);

} // namespace tarvik
