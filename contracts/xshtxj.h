#pragma once

// The sales contract editor "销售合同": customer and contract data, the vehicle, the prices and
// every add-on of one contract, with the actions that move it on (save, confirm, revoke, choose
// or exchange the vehicle). It works on the document it is given: the current row of the contract
// dataset with its decoration, other item and strategy lines (the registry gives it the data
// module's `cds_xsht`, `cds_xszs`, `cds_shxm` and `cds_htxscl`, ContractDataSets::Shared()).
//
// Opening contract: the opener prepares the row (AppendNewContract or LoadContract of xsht.h, or
// its own statement; a new row appended by another form is taken as it is), creates the editor
// (here or through the form registry as "Txshtxjf"), sets EditorMode ("new", "edit" or empty; the
// property OpenMode means the same), SaleKind ("zjxs", "ddxs" or empty) and VehicleSource ("现车",
// "在途", "订车"), may hide the tool bar (HideToolBar) or disable buttons by their object names,
// and shows it modally. Enter moves to the next control as in every form (the window rules).

#include "contracts/hthost.h"
#include "contracts/htsave.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <QHash>
#include <QString>
#include <functional>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Txshtxjf : public DocumentForm, public ContractEditorHost {
    Q_OBJECT
    Q_PROPERTY(QString EditorMode MEMBER EditorMode)
    Q_PROPERTY(QString OpenMode READ openMode WRITE setOpenMode)
    Q_PROPERTY(QString SaleKind MEMBER SaleKind)
    Q_PROPERTY(QString VehicleSource READ VehicleSource WRITE SetVehicleSource)
    Q_PROPERTY(bool HideToolBar READ toolBarHidden WRITE setToolBarHidden)
    Q_PROPERTY(QString PrintVariant MEMBER PrintVariant)
  public:
    explicit Txshtxjf(const ContractDataSets& document, QWidget* parent = nullptr);
    ~Txshtxjf() override;

    // --- editor state
    QString EditorMode; // "new", "edit", or empty (viewing from payment processing)
    QString SaleKind;   // "zjxs" direct sale, "ddxs" order sale, or empty
    QString PrintVariant;
    QString UploadPageUrl;
    // OriginalChassisNo, PriceListPrice, SeriesDiscountLimit and PreviousDecorationTotal are the
    // host's (hthost.h).

    QString VehicleSource() const override; // "现车", "在途" or "订车"
    void SetVehicleSource(const QString& source);

    // ContractEditorHost: what the amount, vehicle and strategy units read of the editor.
    QString FieldText(ClientDataSet& xsht, const QString& fieldName) const override;
    void FocusField(const QString& fieldName) override;
    QWidget* DialogParent() const override { return const_cast<Txshtxjf*>(this); }

    // --- controls that other code reads or presses
    QToolBar* toolBar;
    FormAction *save_btn, *sure_spbtn, *cx_spbtn, *yh_btn, *zh_btn, *qt_btn, *bx_btn, *sp_btn, *xc_btn,
        *hc_btn, *bsSkinSpeedButton1, *dy_btn, *btn_upload, *Close_btn;
    QPushButton *cxButton1, *cxButton3, *cxButton4, *cxButton6, *fkfsxg_btn, *Button1, *Button4, *Button5,
        *Button6;
    QAbstractButton *cxButton2, *Button3; // beside their fields
    QRadioButton *xcRadio, *dcRadio, *ztRadio;
    QTabWidget *Pages, *VehiclePages;
    QGroupBox *customerGroup, *feeGroup, *totalsGroup;
    DataGrid *decorationGrid, *otherItemGrid, *fleetGrid, *tradeInGrid;
    QLabel* accessoryLabel;
    QLabel* sfjePercent; // "%" beside the down payment

    // The state rules: which controls the contract's state allows.
    void ApplyContractState();
    // The checks and the store of the document (see htsave.h); true when the contract was written.
    bool SaveContract();

  public slots:
    void save_btnClick();
    void sure_spbtnClick();
    void cx_spbtnClick();
    void cxButton1Click(); // 选择
    void cxButton2Click(); // 提取
    void xc_btnClick();
    void hc_btnClick();
    void Button3Click(); // the signing date picker
    // The add-on and follow-up actions (xshtxjactions.cpp).
    void yh_btnClick();               // 贷款
    void zh_btnClick();               // 装潢
    void qt_btnClick();               // 其它
    void bx_btnClick();               // 保险
    void sp_btnClick();               // 上牌
    void cxButton3Click();            // decoration 增加
    void cxButton4Click();            // other items 增加
    void decorationLineEdit();        // decoration 修改 / double-click
    void decorationLineDelete();      // decoration 删除
    void otherItemLineEdit();         // other items 修改 / double-click
    void otherItemLineDelete();       // other items 删除
    void Button5Click();              // 用品部确认
    void Button6Click();              // 用品部撤销确认
    void cxButton6Click();            // 申请 (discount request)
    void bsSkinSpeedButton1Click();   // 审核
    void fkfsxg_btnClick();           // 改
    void dy_btnClick();               // 打印
    void Button1Click();              // 打印装潢委托书
    void btn_uploadClick();           // 上传
    void Button4Click();              // 复制
    // The published handlers that other forms call on the open editor.
    void DBEdit21Click();     // recomputation of the amounts
    void DBGrid1Exit();       // decoration totals
    void DBGrid2Exit();       // other item totals
    void DBComboBox2Change(); // payment method
    void DBComboBox5Change(); // sales type
    void DBComboBox7Change(); // discount giver
    void DBEdit9Exit();       // mobile number left
    void provinceChanged();
    void cityChanged();
    void districtChanged();
    void outletChanged();
    void fleetTypeChanged();
    void pageChanged(int index);

  protected:
    void firstShown() override;
    void done(int result) override;

  private:
    void buildToolBar();
    // A field of the contract with its label and control.
    QWidget* declare(const char* field, const QString& label, Editor editor, bool readOnly = false,
                     QStringList codes = {}, bool required = false);
    void buildGroups();
    void buildPages();
    void buildVehiclePages();
    void buildPickLists();
    void wireFieldEvents();
    void formShow();
    void applySiteSwitches();
    void showStoredChoices();
    void applyPaymentMethod(bool moveFocus);
    void setEditorReadOnly();
    void setRequiredMark(const QString& field, bool on);
    ContractSaveContext saveContext();
    void refreshAfterStore();
    void closeAfterStore();
    QString openMode() const { return EditorMode; }
    void setOpenMode(const QString& mode) { EditorMode = mode; }
    bool toolBarHidden() const;
    void setToolBarHidden(bool hidden);
    QString text(const QString& field) const;
    DBComboBox* combo(const QString& field) const;
    FormAction* toolAction(const char* name, const QString& caption, const QString& right,
                           std::function<void()> body);
    // A button in the cell of a field's control, right of it; right: its right code (empty: none).
    QPushButton* fieldButton(const QString& field, const char* name, const QString& caption,
                             const QString& right, std::function<void()> body);
    QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& right,
                            std::function<void()> body);
    // The accessory department's confirmation stamped (on) or taken back, then the contract saved.
    void storeAccessoryConfirmation(bool confirmed);
    ContractDataSets document_;
    bool hideToolBar_ = false;
    QHash<QString, std::function<QStringList()>> fills_; // the pick lists by field
};

} // namespace tarvik
