#pragma once

// "PDI检查项目维护": the dealer's PDI check items and the kinds of inspection each belongs to, kept
// in a grid that is edited after 新建 or 编辑. Opened by "PDIXMWH".

#include "platform/ui/workforms.h"

namespace tarvik {

class DataGrid;
class FormAction;

class Tpdixmwf_F : public WorkForm {
    Q_OBJECT
  public:
    explicit Tpdixmwf_F(QWidget* parent = nullptr);

    DataGrid* grid;
    FormAction *close_btn, *new_btn, *edit_btn, *save_btn, *delete_btn;

    void FormShow();
    void new_btnClick();
    void edit_btnClick();
    void save_btnClick();
    void delete_btnClick();

  protected:
    void firstShown() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void browsing(); // buttons as at opening, the grid read-only
    void editing();
};

} // namespace tarvik
