#pragma once

// The chooser "复制权限": the operator whose rights are copied to the current one.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;

class Tczy_fzqx_f : public QDialog {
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
};

} // namespace tarvik
