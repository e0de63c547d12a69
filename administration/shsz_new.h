#pragma once

// "审核流程": one step of the approval flow (content, level, approving position, remark), bound
// to the current row of cds_shsz, in mode "new" (after 增加) or "open" (after 打开).

#include "platform/ui/workforms.h"

class QToolButton;

namespace tarvik {

class DBEdit;
class FormAction;

class Tshsz_new_f : public EntryForm {
    Q_OBJECT
  public:
    explicit Tshsz_new_f(QWidget* parent = nullptr);

    DBEdit *LevelEdit, *ContentEdit, *PositionEdit, *MemoEdit;
    QToolButton *ContentButton, *PositionButton;
    FormAction *CloseAction, *SaveAction, *EditAction;

    void save_btnClick();
    void xg_btnClick();
    void ChooseContent();
    void ChoosePosition();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ensureEditing();
    void findStoredStep();
};

} // namespace tarvik
