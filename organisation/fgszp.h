#pragma once

// "网点照片": the eight photos of the current outlet row of cds_fgs (entrance, showroom, spares),
// each with its flag column ("有" once chosen), uploaded with the row and the uploader's name and the
// server's time.

#include <QDialog>

namespace tarvik {

class FormAction;
class PictureSlots;

class Tfgszpf : public QDialog {
    Q_OBJECT
    // Set by the opener: whether the manufacturer's review lets the photos be uploaded.
    Q_PROPERTY(bool UploadAllowed READ uploadAllowed WRITE setUploadAllowed)
  public:
    explicit Tfgszpf(QWidget* parent = nullptr);

    PictureSlots* Pictures;
    FormAction *UploadAction, *CloseAction;

    // The eight picture columns of the current outlet into the slots.
    void ShowP();
    // The picture chooser of one slot, by its column ("pic" … "pic7").
    void OpenFile(const QString& column);
    void Upload();

    bool uploadAllowed() const;
    void setUploadAllowed(bool on);
    // Closing leaves the chosen and cleared pictures in the outlet row as unapplied changes.
    void done(int result) override;
};

// The flag column of a picture column: "P" and the column's last character when that is a digit.
QString OutletPhotoFlag(const QString& column);

} // namespace tarvik
