#pragma once

// "装潢库存管理" (Tzhclkcglf): the parts stock of the dealer's service station on the after-sales
// server, searched by factory, part number (dashes ignored), name, brand, own code, storage place,
// ranges and flags; the decoration categories only (except at one site). Opened from the function
// tree it browses; a picker (CallerForm "xszsf" or "gkbjzsf", also readable as CallerMode, the quote's
// lines in TargetDataSet) turns a double-clicked part into a contract decoration line or a quote
// accessory line and stays open. In the change form's mode ("xshtzhxgf") picking does nothing.

#include "platform/data/params.h"
#include "platform/ui/workforms.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class FormAction;

// The categories a search keeps except at one site: gifts, supplies, boutique and decoration.
inline constexpr const char* kDecorationCategories =
    "(cldl like '%礼品%' or cldl like '%用品%' or cldl like '%精品%' or cldl like '%装潢%')";

class Tzhclkcglf : public WorkForm {
    Q_OBJECT
    Q_PROPERTY(QString CallerForm READ callerForm WRITE setCallerForm)
    Q_PROPERTY(QString CallerMode READ callerForm WRITE setCallerForm)
    Q_PROPERTY(QObject* TargetDataSet READ targetDataSet WRITE setTargetDataSet)
  public:
    explicit Tzhclkcglf(QWidget* parent = nullptr);
    ~Tzhclkcglf() override;

    QString CallerForm;
    QPointer<QObject> TargetDataSet; // gone with its opener
    QString LinkState; // "0" when connecting to the after-sales server raised an error

    DBComboBox *fc_cmb, *cldl_cmb;
    QLineEdit *clh_edit, *clmc_edit, *clzbm_edit, *ztmc_edit, *hwh_edit, *sycx_edit, *th_edit, *abc_edit;
    QComboBox *zb_cmb, *hwh_mode, *rows_cmb;
    QLineEdit *ckj1, *ckj2, *grj1, *grj2, *sl1, *sl2, *yxh1, *yxh2;
    QCheckBox *below_chk, *above_chk, *more_chk, *cyj_chk, *fxsj_chk, *nonzero_chk, *notincatalogue_chk;
    QWidget* morePanel;
    DataGrid *grid, *grid_wl;
    ClientDataSet *kcgl_kc_cds, *kcgl_kc_wl_cds;
    FormAction *SearchAction, *HelpAction, *CloseAction;

    // A picker: a normal window of its own, without the column "最新购入价".
    void PreparePicker(const QString& callerForm);
    void SearchClick();
    // The search of the filters as they stand, with its values.
    QString SearchStatement(Params& params) const;
    void PickClick(); // double-click on the stock grid
    void MoreToggled(bool on);
    ClientDataSet* stockRows() const;

  protected:
    void firstShown() override;

  private:
    QString callerForm() const { return CallerForm; }
    QObject* targetDataSet() const { return TargetDataSet; }
    void setTargetDataSet(QObject* target) { TargetDataSet = target; }
    void setCallerForm(const QString& mode) { PreparePicker(mode); }
};

} // namespace tarvik
