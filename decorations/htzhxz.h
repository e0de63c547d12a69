#pragma once

// "装潢材料选择" (Thtzhxzf): the decoration chooser over the dealer's catalogue `cds_zscl` and, for
// the accessory-centre site, over the centre's products. A double-click takes the item into the
// lines its opener names (CallerForm, also readable as CallerMode):
//   "xszsf"      the contract's decoration lines     "xshtzhxgf" the same in the change form
//   "xsshxmf"    the contract's other items           "gkbjzsf"   a quote's accessory lines (TargetDataSet)
//   "jplb"       a gift package's lines (TargetDataSet; the header HeaderDataSet)
//   "kcclzsf"    a stock vehicle's accessories (TargetDataSet; the vehicle is the current `cds_kcgl` row)
// The chooser stays open, so that several items are picked in a row; "添加该礼包" adds a whole package.

#include "platform/ui/workforms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;

class Thtzhxzf : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString CallerForm MEMBER CallerForm)
    Q_PROPERTY(QString CallerMode MEMBER CallerForm)
    Q_PROPERTY(QObject* TargetDataSet MEMBER TargetDataSet)
    Q_PROPERTY(QObject* HeaderDataSet MEMBER HeaderDataSet)
    Q_PROPERTY(bool PackageHidden READ packageHidden WRITE setPackageHidden)
  public:
    explicit Thtzhxzf(QWidget* parent = nullptr);
    ~Thtzhxzf() override;

    QString CallerForm;
    QObject* TargetDataSet = nullptr;
    QObject* HeaderDataSet = nullptr;

    QLineEdit *bh_edit, *mc_edit, *fgsh_edit;
    DBComboBox *lb_cmb, *lbmc_cmb;
    QComboBox *clss_cmb, *yt_cmb;
    QLabel* lbmc_label;
    QPushButton *search_btn, *package_btn;
    DataGrid *catalogueGrid, *centreGrid;
    ClientDataSet* cds_zsxx; // the centre's products

    void SearchClick();
    void TakeCatalogueItem(); // double-click on the catalogue grid
    void TakeCentreProduct(); // double-click on the centre grid
    void AddPackageClick();   // 添加该礼包
    void UsageChanged();
    bool centreUsage() const;
    bool packageHidden() const;
    void setPackageHidden(bool hidden);

  private:
    ClientDataSet* target() const;
    QStringList packageNames() const;
    void openLineEditor(ClientDataSet* lines);
};

} // namespace tarvik
