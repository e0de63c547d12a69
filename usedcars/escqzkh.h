#pragma once

// The used-car buyer prospect list "二手车潜在客户管理" (ESC_QZKHXS): the dealer's buyer prospects of
// the head office by reception dates, name, mobile, days without follow-up, outlet and level, under
// the outcome tabs; new prospects through the visit-kind chooser, opening, deleting, follow-ups and
// text messages.

#include "usedcars/escprospectlist.h"

namespace tarvik {

class DBComboBox;

class Tesc_qzkh_f : public UsedCarProspectList {
    Q_OBJECT
  public:
    Tesc_qzkh_f();

    DigitEdit* CycleEdit;  // 跟进周期 ... 天
    QLineEdit* BranchEdit; // 销售网点
    DBComboBox* LevelBox;  // 客户级别

    void followUpClick();

  protected:
    void firstShown() override;
    void addTerms(QueryBuilder& q) override;
    bool mayDelete() override;
    QString deleteCondition() const override;
    void afterDelete() override;
    bool dueLimited() const override;
    void newClick() override;
    void openClick() override;
};

} // namespace tarvik
