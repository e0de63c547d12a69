#pragma once

// The register of used cars for sale (escxx, main connection): the list "二手车信息" (ESCXX) with
// its editor, the reservation "订车", and the buyer contacts of a car "接洽纪录" (jqjl) with their
// editor. A listed car is numbered on the server over all dealers; its owner can become a new-car
// prospect (顾客).

#include "platform/ui/documentform.h"
#include "platform/ui/listdialog.h"
#include "platform/ui/listform.h"

class QLineEdit;
class QRadioButton;

namespace tarvik {

class DBDateEdit;
class EscPhotoBox;
struct DateRangeControls;

class Tescxxf : public ListForm {
    Q_OBJECT
  public:
    Tescxxf();
    ~Tescxxf() override;

    QLineEdit *NumberEdit, *PlateEdit;
    FormAction *SearchAction, *NewAction, *OpenAction, *ContactsAction, *ContactAction, *ReserveAction, *DeleteAction,
        *HandOverAction, *RecordAction, *ChartAction, *StatisticsAction, *QueryAction, *TransferAction, *CloseAction;
    void setDates(const QString& from, const QString& to);

    Q_INVOKABLE void RunSearch();
    void NewClick();
    void OpenClick(bool checkRight = true);
    void ContactsClick();
    void ContactClick();
    void ReserveClick();
    void DeleteClick();

  protected:
    QueryBuilder buildQuery() override;

  private:
    bool forSale() const; // a car listed, in state "0"
    DateRangeControls* dates_;
};

class Tescnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit Tescnrf(QWidget* parent = nullptr);

    QString Mode; // "new" or "edit"
    QRadioButton *MortgagedYes, *MortgagedNo, *InstalmentsYes, *InstalmentsNo;
    EscPhotoBox* Photo;
    QAction *Choose_item, *Clear_item, *SaveAs_item, *FullSize_item;
    FormAction *save_btn, *customer_btn, *close_btn;

    void prepare(); // the mode's drop-downs, radio buttons and photo; called by the list before showing
    void SaveClick();
    void CustomerClick();
    void ChoosePhotoClick();
    void ClearPhotoClick();
    void FullSizeClick();

  protected:
    void beforeApply() override;
    void afterSave() override;
    void done(int result) override;
};

class Tjqnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit Tjqnrf(QWidget* parent = nullptr);
    QString Mode; // "new" or "edit"
    FormAction *save_btn, *close_btn;
    void SaveClick();

  protected:
    void beforeApply() override;
    void afterSave() override;
    void done(int result) override;
};

class Tjqjlf : public ListDialog {
    Q_OBJECT
  public:
    explicit Tjqjlf(QWidget* parent = nullptr);
};

class Tescdcf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tescdcf(QWidget* parent = nullptr);
    FormAction *ok_btn, *exit_btn;
    void OkClick();

  protected:
    void beforeApply() override;
    void afterSave() override;
    void done(int result) override;
};

} // namespace tarvik
