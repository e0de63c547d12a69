#pragma once

// The used-car seller prospect list "二手车潜在客户管理" (ESC_QZKHSG, ESC_QZKH_SG): the dealer's seller
// prospects of the head office by reception dates, name and mobile under the outcome tabs; new
// prospects and opening in the seller editor, deleting open ones, text messages and the export.

#include "usedcars/escprospectlist.h"

namespace tarvik {

class Tesc_qzkh_sg_f : public UsedCarProspectList {
    Q_OBJECT
  public:
    Tesc_qzkh_sg_f();

  protected:
    void firstShown() override;
    bool mayDelete() override;
    QString deleteCondition() const override;
    bool dueLimited() const override { return false; }
    void newClick() override;
    void openClick() override;

  private:
    void showEditor(const QString& editMode);
};

} // namespace tarvik
