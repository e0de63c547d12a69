#pragma once

// The forms of the iCrEAM link: the wait box shown while a request runs, the login dialog
// "iCrEAM登陆" and the query form "客户查询", and the "取" of the prospect editor and of the
// showroom traffic editor that use them.

#include "platform/data/clientdataset.h"

#include <QDialog>
#include <QFrame>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class DataGrid;
class Tcopy_iCrEAM_f;
class Tgkjdxjf;
class Tklnrf;

class Tmsg_f : public QFrame {
    Q_OBJECT
  public:
    Tmsg_f();
    QFrame* msg_pnl;
    QLabel* msg_lbl;
    void showText(const QString& text); // shown on top, the pending events let through
};

// The latest wait box; null before the first login.
Tmsg_f* WaitBox();

class TiCrEAM_f : public QDialog {
    Q_OBJECT
  public:
    explicit TiCrEAM_f(Tcopy_iCrEAM_f& engine, QWidget* parent = nullptr);
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2;

    bool ExecuteOtherLogin();
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Tcopy_iCrEAM_f& engine_;
};

class TiCrEAM_gkjdf : public QDialog {
    Q_OBJECT
  public:
    explicit TiCrEAM_gkjdf(Tcopy_iCrEAM_f& engine, QWidget* parent = nullptr);
    ~TiCrEAM_gkjdf() override;

    QAction *cx_btn, *bsSkinSpeedButton2, *piLiang_sbt, *help_btn, *close_btn;
    QDateEdit *kdrq1_dtp, *kdrq2_dtp;
    QLineEdit *cph_edt, *wtsh_edt, *dph_edt;
    DataGrid *cxGrid1, *cxGrid2;
    ClientDataSet khxx_cds;

    // Who receives the pick: the prospect editor (prospects grid) or the traffic editor and the
    // traffic list's rows (receptions grid). One of the grids is made visible with it.
    void ShowProspects(Tgkjdxjf* editor);
    void ShowReceptions(Tklnrf* editor, ClientDataSet* visits);

    QString PickOtherCustomer();
    void cx_btnClick();
    void pickClick();
    void piLiang_sbtClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool receptions() const;
    Tcopy_iCrEAM_f& engine_;
    Tgkjdxjf* prospectEditor_ = nullptr;
    Tklnrf* trafficEditor_ = nullptr;
    ClientDataSet* visits_ = nullptr;
    QString result_;
    bool searched_ = false;
};

// The "取" of the two editors.
void FetchOutsideProspect(Tgkjdxjf& editor);
void FetchOutsideReception(Tklnrf& editor);

} // namespace tarvik
