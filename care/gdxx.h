#pragma once

// "热线信息": one hotline ticket, read-only but for the reply. At 已派单 the step button replies (the
// receiving person or the administrator; stamped with the main server's time and the operator's
// name; 回复内容 and 处理结果 written, then 保存); at 已回复 撤销 takes the reply back (its writer or
// the administrator), its text kept. The hotline server refuses what these rules do not allow.

#include "platform/ui/documentform.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class ClientDataSet;

class Tgdxx_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tgdxx_f(ClientDataSet* tickets, QWidget* parent = nullptr);

    QLabel *gdh_lbl, *kdrq_lbl, *kdsj_lbl, *kdrmc_lbl, *zt_lbl;
    QLabel *kdrq_cap, *kdsj_cap; // the call date's and time's captions (by call direction)
    QRadioButton *urgent1_rb, *urgent2_rb, *urgent3_rb; // 非常紧急, 紧急, 一般
    QLineEdit* lywj_edt;                                // 录音文件
    FormAction *cancel_btn, *save_btn, *step_btn, *close_btn;

    void refresh();
    void stepClick();
    bool saveClick();
    void takeBackClick();

  protected:
    void firstShown() override;
    void afterSave() override;
    void done(int result) override;

  private:
    void setReplyEditable(bool on);
};

} // namespace tarvik
