#pragma once

// The used-car seller prospect editor "二手车售车客户信息": the current row of the seller list
// (dm2->cds_esc_kh_sg) on the tabs 客户基本信息, 车辆信息 and 跟进记录; read-only until 编辑 for an
// existing prospect; the ten checks, the question and the number drawn on the server at the first
// save; approval and its withdrawal (B090107), follow-ups (B090105) and a text message (B090106).
//
// Opening contract: the seller list appends a row (EditMode "xj") or leaves its current row
// (EditMode empty) and shows the editor modally (class name "Tesc_gkjdxj_sg_f").

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;

class Tesc_gkjdxj_sg_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
  public:
    // sellers: the seller prospect dataset whose current row the editor saves.
    explicit Tesc_gkjdxj_sg_f(ClientDataSet* sellers, QWidget* parent = nullptr);

    QString EditMode; // "xj" new, "xg" after 编辑, empty for an opened prospect

    // Every data-aware edit of tag 0, drop-down and memo read-only or not, with the background.
    void SetControlsEditable(bool editable, const QColor& colour);

    QTabWidget* Pages;
    DataGrid* gjGrid;
    DBDateEdit *gcrqPicker, *sdrqPicker, *scrqPicker;
    FormAction *edit_btn, *save_btn, *sh_btn, *cx_btn, *dx_btn, *gj_btn, *sm_btn, *close_btn;

  public slots:
    void edit_btnClick();
    void save_btnClick();
    void sh_btnClick();
    void cx_btnClick();
    void gj_btnClick();
    void gjGridDblClick();
    void dx_btnClick();
    void khmcExit();
    void lxdhExit();

  protected:
    void firstShown() override;
    void beforeApply() override;
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void buildPages();
    void formShow();
    bool applyAndReport(const QString& failed, const QString& succeeded);
    DBComboBox* combo(const QString& field) const;
    QString text(const QString& field) const;
};

} // namespace tarvik
