#pragma once

// "延保处理": extended-warranty memberships (`t_khxx_ycwy` of the after-sales store, on the after-sales
// server): the list Tkhxx_ycwy_f owns the dataset `khxx_cds` (the contract chooser's "khxx_ycwl_xg_f"
// mode fills its row), the modal Tkhxx_ycwl_xg_f edits one membership, amortises its fee, numbers it
// in its save and books or revokes its payment in the after-sales current account.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;
class FormAction;

class Tkhxx_ycwy_f : public ListForm {
    Q_OBJECT
  public:
    Tkhxx_ycwy_f();
    ~Tkhxx_ycwy_f() override;

    ClientDataSet* khxx_cds;
    QLineEdit *sjh_edit, *czmc_edit, *cph_edit, *dph_edit, *fph_edit;
    QCheckBox *qsrq_chk, *jsrq_chk, *jfrq_chk;
    DBDateEdit *qsrq1, *qsrq2, *jsrq1, *jsrq2, *jfrq1, *jfrq2;
    FormAction *bsSkinSpeedButton1, *new_btn, *edit_btn, *bsSkinSpeedButton8, *bsSkinSpeedButton5, *btn_title,
        *bsSkinSpeedButton3, *bsSkinSpeedButton2;

    void newClick();
    void editClick();
    void deleteClick();
    void exportClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void showEditor();
};

class Tkhxx_ycwl_xg_f : public EntryForm {
    Q_OBJECT
  public:
    explicit Tkhxx_ycwl_xg_f(ClientDataSet* memberships, QWidget* parent = nullptr);
    QWidget* control(const QString& field) const { return controls_.value(field); }
    ClientDataSet* ds;
    FormAction *sk_btn, *help_btn, *Close_btn, *save_btn;
    QPushButton *dph_btn, *jfrq_btn;

    void saveClick();
    void collectClick(); // "收款" or "撤销收款" by the row's collector
    void amortise();
    void showCollectState();

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString text(const char* field) const;
    bool relocate(const QString& bh);
    void collect();
    void revokeCollect();
    QHash<QString, QWidget*> controls_;
    bool computing_ = false;
};

} // namespace tarvik
