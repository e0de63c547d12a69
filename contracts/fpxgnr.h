#pragma once

// The invoice change form "发票修改" on cds_fpxg of Tdm2. In its request mode (as created) it files
// a change of the current row, which the opener has appended and posted: number, date, kind and
// title of the invoice. In its review mode (SetReviewMode, from the invoice change list) the
// requests are walked with "上张" / "下张" and "审核" approves one, which rewrites the contract's
// invoice fields in the same server transaction.

#include "platform/ui/documentform.h"

class QPushButton;

namespace tarvik {

class Tfpxgnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(bool ReviewMode READ reviewMode WRITE SetReviewMode)
  public:
    explicit Tfpxgnrf(QWidget* parent = nullptr);

    QPushButton* btn2; // "..." beside kprq_new
    FormAction *close_btn, *save_btn, *btn_prior, *btn_next, *btn_makeSure;

    void SetReviewMode(bool on);
    bool reviewMode() const { return review_; }

    void saveClick();     // 保存
    void priorClick();    // 上张
    void nextClick();     // 下张
    void makeSureClick(); // 审核
    void pickDateClick(); // ...

  protected:
    bool checkRules() override; // the new invoice's fields, in their order
    void beforeApply() override;

  private:
    bool leaveCurrent(); // the question before moving off an edited request
    QString text(const char* field) const;
    bool review_ = false;
};

} // namespace tarvik
