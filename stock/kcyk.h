#pragma once

// "移库": one stock move record of the shared move dataset, submitted, audited and confirmed in
// three steps; only the confirmation moves the vehicle (on the server, in one transaction).

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class DBComboBox;
class DBEdit;

class Tkcykf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
  public:
    explicit Tkcykf(QWidget* parent = nullptr);

    QString EditMode; // "new" or "edit"
    QComboBox* xz_cmb;
    DBComboBox *xkw_cmb, *xck_cmb, *fgsjc_cmb;
    QLineEdit *xsj_edit, *ckr_edit, *rkr_edit, *memo_edit;
    QPushButton *tb_btn, *sh_btn, *qr_btn, *close_btn;

    void FormShow();
    void tb_btnClick(); // 提报
    void sh_btnClick(); // 审核
    void qr_btnClick(); // 确认
    void OutletChosen(const QString& shortName);

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

} // namespace tarvik
