#pragma once

// "销售网点": the outlets of the dealer (jxs_fgs rows whose jxsh or yjjxsh is the dealer) on the
// shared cds_fgs: withdrawing and re-enabling one, viewing it and correcting its contact details
// while the manufacturer's review allows it, its photos and a new application.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class Tfgsf : public ListForm {
    Q_OBJECT
  public:
    Tfgsf();
    ~Tfgsf() override;

    QLineEdit *NumberEdit, *ManagerEdit;
    FormAction *SearchAction, *ApplyAction, *OpenAction, *PhotoAction, *WithdrawAction, *EnableAction, *CloseAction;

    void RunSearch();
    void OpenOutlet();
    // 注销 ("0") and 启用 ("1", the VI review emptied).
    void SetOutletState(bool active);

  protected:
    QueryBuilder buildQuery() override;
};

class Tfgsxjf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tfgsxjf(QWidget* parent = nullptr);

    FormAction *EditAction, *SaveAction, *PhotoAction, *CloseAction;

    // Every box of the editor that the form does not disable: read-only (grey) or not (white).
    void enable_pd(bool readOnly);
    void StartEditing();
    void Save();
};

// Every box of an editor (but the fixed ones) read-only, on the button grey of the palette, or not,
// on white; drop-downs and date boxes are switched off instead.
void SetFieldsReadOnly(DocumentForm& form, bool readOnly, const QStringList& fixed = {});
// The outlet's number, short name and name are required: the first one empty is told (caption
// "提示"). Answers whether one was.
bool RefuseIncompleteOutlet(const ClientDataSet* fgs);
// 注销 ("0") and 启用 ("1", the VI review emptied) of the current outlet of cds_fgs, asked first.
void ChangeOutletState(bool active);

// Whether the manufacturer's review lets the dealer correct the current outlet (its review state
// "1" or its result "2").
bool OutletMayChange();
// The photo form of the current outlet (nothing when cds_fgs is closed or empty), the row in edit
// state; by default its upload follows the review and the stored photos are shown.
void OpenOutletPhotos();
void OpenOutletPhotos(bool uploadAllowed, bool showStored);

} // namespace tarvik
