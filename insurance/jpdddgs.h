#pragma once

// "输入订购数": the quantity and order note of the order line being edited or inserted. A seat-cover
// item ("皮套") of an accessory order needs the seat maker in its note. Closing without 确定 cancels
// the line's edit, so a newly picked item leaves no line behind.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DBEdit;

class Tjpdd_dgs_f : public QDialog {
    Q_OBJECT
  public:
    Tjpdd_dgs_f(ClientDataSet* lines, const QString& kind, QWidget* parent = nullptr);

    ClientDataSet* ddmx_cds;
    DBEdit *CLH_edit, *CLMC_edit, *CLDJ_edit, *DW_edit, *CLS_edit, *MEMO_edit;
    QLabel *Note1, *Note2;
    QPushButton *Ok_btn, *Cancel_btn;

    void okClick();
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool seatCover_ = false;
};

} // namespace tarvik
