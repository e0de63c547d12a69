#pragma once

// "经销商照片": the 27 photos of the dealer's premises on its single fwzzp row (fwzzp_cds, opened by
// whoever opens the form), chosen and cleared locally and submitted with 提报.

#include "platform/ui/workforms.h"

namespace tarvik {

class FormAction;
class PictureSlots;

class Tfwzzp : public WorkForm {
    Q_OBJECT
  public:
    Tfwzzp();

    PictureSlots* Photos;
    FormAction *SubmitAction, *CloseAction;

    // Every slot emptied, then the row's pictures shown.
    void ShowPhotos();
    // The picture chooser of one slot, by its column ("pic1" … "pic27").
    void ChoosePhoto(const QString& column);
    void Submit();
};

} // namespace tarvik
