#pragma once

// "合同装潢" (Txshtzhf): the accessory department's list of contracts with three pages: the contracts
// (opened into the decoration change form), "原厂精品" (the contract decoration lines of the car
// maker's own accessories with their margins) and, for the accessory-centre site, "中心精品" (the
// centre's sales recorded against contracts, marked in the client, approved and undone line by line,
// and given the centre's statement numbers by "更新").

#include "platform/ui/listform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Txshtzhf : public ListForm {
    Q_OBJECT
  public:
    Txshtzhf();
    ~Txshtzhf() override;

    enum Page { Contracts = 0, MakerAccessories = 1, CentreAccessories = 2 };

    DBDateEdit *qyrq1, *qyrq2, *kprq1, *kprq2, *jsrq1, *jsrq2;
    QCheckBox *qyrq_chk, *kprq_chk, *jsrq_chk, *all_chk;
    QLineEdit *yhmc_edit, *xsy_edit, *htbh_edit, *fgsh_edit, *dph_edit, *dzdh_edit;
    QComboBox *zt_cmb, *gclx_cmb;
    QTabBar* Tabs;
    DataGrid *makerGrid, *centreGrid;
    ClientDataSet *cds_xshtzh, *cds_tj;
    FormAction *SearchAction, *HelpAction, *CloseAction, *OpenAction, *ExportAction, *UpdateAction, *ApproveAction,
        *UndoAction;

    void SearchClick();
    void OpenClick();
    void ExportClick();
    void ToggleMark();      // double-click on a centre line
    void MarkAll(bool on);  // 全选
    void ApproveClick();
    void UndoClick();
    void UpdateClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    // The contract conditions of the filter panel on the contract columns (alias: "" or "h.").
    void addContractTerms(QueryBuilder& q, const QString& alias) const;
    void setMarkedState(const char* question, bool approve);
    QStackedWidget* stack_;
};

// "销售合同装潢修改" (Txshtzhxgf): the decoration lines of the current contract of `cds_xsht` and, for
// the accessory-centre site, the centre's sales that belong to it (`centreLines`, the list's
// `cds_xshtzh`); saved together with the contract in one server transaction.
class Txshtzhxgf : public EntryForm {
    Q_OBJECT
  public:
    explicit Txshtzhxgf(ClientDataSet* centreLines, QWidget* parent = nullptr);
    ~Txshtzhxgf() override;

    ClientDataSet* centreLines;
    QLineEdit* jpxsdh;
    DataGrid *lineGrid, *salesGrid, *centreGrid;
    QWidget* centrePage;
    FormAction *SaveAction, *CloseAction;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void DeleteAllClick();
    void QueryCentreClick();
    void TakeCentreSale();     // double-click on a centre sale
    void TakeAllCentreSales(); // 全选
    void DeleteCentreLineClick();
    void SaveClick();

  protected:
    void firstShown() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QComboBox*> listingBoxes_; // series, model and colour
};

} // namespace tarvik
