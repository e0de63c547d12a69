#pragma once

// "审核流程设置": the switch of the dealer's approval flow of sales contracts and the steps of the
// flow (content, level, approving position).

#include "platform/ui/listform.h"

class QCheckBox;

namespace tarvik {

class Tshszf : public ListForm {
    Q_OBJECT
  public:
    Tshszf();
    ~Tshszf() override;

    QCheckBox* FlowBox;
    FormAction *SearchAction, *AddAction, *DeleteAction, *OpenAction, *CloseAction;

    void SpeedButton5Click();        // 检索
    void SpeedButton7Click();        // 增加
    void bsSkinSpeedButton1Click();  // 删除
    void bsSkinSpeedButton2Click();  // 打开
    void FlowBoxClick(bool checked); // the operator changed the switch

  protected:
    QueryBuilder buildQuery() override;

  private:
    bool isOpen() const;
    void editStep(const QString& mode);
};

} // namespace tarvik
