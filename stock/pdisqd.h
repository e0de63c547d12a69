#pragma once

// "PDI申请单": the request to the after-sales department to inspect the vehicles of a receiving note
// before delivery. The vehicles come in the data module's cds_pdi (the receiving note fills it);
// the operator drops vehicles, adds others through the chooser "车辆选择", fills the free texts and
// prints the sheet. Nothing is stored.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace tarvik {

class DataGrid;
class FormAction;

class Tpdisqd_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tpdisqd_f(QWidget* parent = nullptr);

    QLineEdit *month_edt, *day_edt, *sqr_edt, *sqrq_edt, *jsr_edt, *jsrq_edt;
    QPlainTextEdit* memo_edt;
    DataGrid* grid;
    FormAction *DeleteAction, *AddAction, *PrintAction;

    void removeVehicle(); // 删除 (pop-up)
    void addVehicles();   // 继续添加 (pop-up): the chooser
    // Adds the receiving lines whose chassis number contains text and that are not on the sheet yet
    // (compared without regard to case); an empty text adds nothing.
    void addMatching(const QString& text);
    void print();

  protected:
    void done(int result) override;
};

// "车辆选择": one text box and 确定 (Enter presses it).
class Tclxz_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tclxz_f(Tpdisqd_f* sheet);
    QLineEdit* edit;
    FormAction* OkAction;

  private:
    Tpdisqd_f* sheet_;
};

} // namespace tarvik
