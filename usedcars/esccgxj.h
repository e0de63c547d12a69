#pragma once

// The acquisition editor "二手车收购新建": the current row of the deal list (dm2->cds_esc_jy) with the
// seller, the car, its dates and prices and its main photo. New deals are saved after the checks
// (with the site's own), the VIN checks and the question, numbered on the server; a saved deal is
// confirmed, approved or refused, revoked, or (a consignment in stock) cancelled, each state step
// made on the server from the deal's own state, after which the form closes.
//
// Opening contract: the acquisition list appends a row with the defaults (EditMode "xj") or leaves
// its current row (EditMode empty, 保存 disabled, the controls read-only) and shows the editor
// modally (class name "Tesc_cg_xj_f"), passing its HeadOfficeApproval.

#include "platform/ui/documentform.h"

class QTabWidget;

namespace tarvik {

class DBDateEdit;
class EscPhotoBox;

class Tesc_cg_xj_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
    Q_PROPERTY(QString HeadOfficeApproval MEMBER HeadOfficeApproval)
  public:
    // deals: the deal dataset whose current row the editor saves (the list's).
    explicit Tesc_cg_xj_f(ClientDataSet* deals, QWidget* parent = nullptr);

    QString EditMode;           // "xj" new, "xg" after 编辑, empty for an opened deal
    QString HeadOfficeApproval; // "1": the head office approves, 审核 is not offered

    // Every text edit but the number and creation time, drop-down, memo and check box read-only or
    // not, with the background.
    void SetControlsEditable(bool editable, const QColor& colour);

    QTabWidget* Pages;
    EscPhotoBox* Photo;
    QAction *ChoosePhoto_item, *ClearPhoto_item;
    QVector<DBDateEdit*> DatePickers;
    FormAction *tq_btn, *edit_btn, *save_btn, *qr_btn, *sh_btn, *cx_btn, *cxjs_btn, *print_btn, *photos_btn,
        *close_btn;

  public slots:
    void tq_btnClick();
    void edit_btnClick();
    void save_btnClick();
    void qr_btnClick();
    void sh_btnClick();
    void cx_btnClick();
    void cxjs_btnClick();
    void photos_btnClick();
    void choosePhotoClick();
    void clearPhotoClick();

  protected:
    void firstShown() override;
    void done(int result) override;
    bool checkRules() override;
    void beforeApply() override;
    void afterSave() override;

  private:
    void buildPages();
    void formShow();
    void showPhoto();
    QString text(const char* field) const;
};

} // namespace tarvik
