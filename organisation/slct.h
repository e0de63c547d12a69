#pragma once

// The staff selector (page "zy"): the dealer's active sales staff by code or by name, from the start
// of the keyword, into the shared zg_cds, which keeps its rows for the next opening. The caller reads
// the chosen staff member from the current row of zg_cds.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace tarvik {

class DataGrid;

class Tslct : public QDialog {
    Q_OBJECT
  public:
    explicit Tslct(QWidget* parent = nullptr);

    QLineEdit* KeyEdit;
    QToolButton *CodeMode, *NameMode; // "A" and "汉"
    QCheckBox* InResult;              // "在结果中查找"
    DataGrid* Grid;

    void KeySearch();  // Enter in the keyword box
    void FindInResult(); // a change of the keyword while "在结果中查找" is on

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showCount();
};

// Opens the selector on its staff page, searching all active staff first when zg_cds is closed;
// true when a staff member was chosen (the current row of zg_cds).
bool PickStaffMember(QWidget* parent = nullptr);

} // namespace tarvik
