#pragma once

// The used-car buyer prospect editor "二手车潜在客户信息": one buyer prospect of the head office's
// esc_jxs_gkjd (dm2->cds_esc_gkjdxj) with its follow-ups below, the pick lists refilled on every
// drop-down, the address and level rules, the duplicate-mobile question, and the save: the six
// checks in order, the number drawn on the server at the first save, the welcome message queued
// once the prospect is saved; approval (B090308), follow-ups (B090305) and a text message (B090306).
//
// Opening contract: the caller prepares dm2->cds_esc_gkjdxj (a new row with its defaults, or the
// prospect loaded and in edit state), creates the editor (by class name "Tesc_gkjdxj_f"), sets
// EditMode ("new" for a new row), VisitKind ("ld", "lp", "wd"; empty for an existing prospect),
// may disable buttons by caption, and shows it modally.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QPushButton;
class QRadioButton;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Tesc_gkjdxj_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
    Q_PROPERTY(QString VisitKind MEMBER VisitKind)
  public:
    explicit Tesc_gkjdxj_f(QWidget* parent = nullptr);

    QString EditMode;     // "new" for a row appended by the caller
    QString VisitKind;    // "ld" showroom, "lp" telephone, "wd" secondary outlet; empty when opened
    QString EnteredPhone; // the mobile last left in the mobile field, trimmed

    // The next buyer prospect number of the dealer: "G" + yymm + five digits (drawn on the server).
    static QString getddh();

    DataGrid* gjGrid;
    QRadioButton *xbMale, *xbFemale;
    QPushButton* sjxx_btn; // 详细 beside 是否试驾
    FormAction *save_btn, *sh_btn, *cx_btn, *gj_btn, *dx_btn, *sm_btn, *close_btn;

  public slots:
    void save_btnClick();
    void sh_btnClick();
    void gj_btnClick();
    void gjGridDblClick();
    void dx_btnClick();
    void lxdhExit();
    void khdwExit();
    void levelChosen();

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void buildFields();
    void formShow();
    DBComboBox* combo(const QString& field) const;
    QString text(const QString& field) const;
};

} // namespace tarvik
