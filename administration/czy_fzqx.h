#pragma once

// The chooser "复制权限": the operator whose rights are copied to the current one.

#include "platform/ui/listdialog.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class Tczy_fzqx_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tczy_fzqx_f(QWidget* parent = nullptr);
    ~Tczy_fzqx_f() override;

    QLineEdit* NameEdit;
    QComboBox* PositionBox;
    DataGrid* Grid;
    ClientDataSet* Rows;
    // The chosen source; empty when none was chosen.
    QString SourceDealer, SourceCode;

    void search_btnClick();
    void xz_btnClick();

  private:
    bool confirmChoice();
};

} // namespace tarvik
