#pragma once

// The used-car follow-up form "二手车潜在客户回访跟进": one follow-up of a buyer ("XS") or seller
// ("SG") prospect, the current row of dm2->cds_esc_gkjdgj. 保存 runs wx_esc_gkjdgj on the head
// office (the follow-up and its effect on the prospect in one transaction); 审核 (B090307) approves
// it with the manager's remark.
//
// Opening contract: the opener appends a row (EditMode "new") or puts the current follow-up into
// editing, sets ProspectNo and ProspectSide, may disable 保存, and shows it modally (class name
// "Tesc_gkjdgj_f").

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QLineEdit;

namespace tarvik {

class Tesc_gkjdgj_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
    Q_PROPERTY(QString ProspectNo MEMBER ProspectNo)
    Q_PROPERTY(QString ProspectSide MEMBER ProspectSide)
  public:
    explicit Tesc_gkjdgj_f(QWidget* parent = nullptr);

    QString EditMode;     // "new" for a row the opener appended
    QString ProspectNo;   // the prospect's number
    QString ProspectSide; // "XS" or "SG"

    QLineEdit *ContactEdit, *MobileEdit, *TimeEdit;
    FormAction *save_btn, *sh_btn, *close_btn;

  public slots:
    void save_btnClick();
    void sh_btnClick();

  protected:
    void firstShown() override;
    void done(int result) override;

  private:
    void reloadFollowUps();
    QString text(const char* field) const;
    bool closing_ = false;
};

} // namespace tarvik
