#pragma once

// "保险代理": the modal editor of one insurance policy (`bxdl` in the data module's `cds_bxdl`,
// positioned by the opener). It saves, confirms (with the contract through the server's insurance
// confirmation, in one transaction), revokes and prints the rebate application of the policy, keeps
// the contract's premium and payment mode in step, and lists the policy's accident claims on its
// second page.
//
// Opened by the policy list (CallerName "bxdlf": the contract is read apart and may be chosen with
// "提取") and by class name from the contract editor (CallerName empty: the editor's open contract
// row in `cds_xsht` is used as it stands, unsaved changes included). OpenMode "new" for an appended
// policy.

#include "platform/ui/workforms.h"

#include <QHash>
#include <memory>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class PrivateQuery;

class Tbxnrf : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString CallerName MEMBER CallerName)
  public:
    explicit Tbxnrf(QWidget* parent = nullptr);
    ~Tbxnrf() override;

    QString CallerName;
    QString ShownPayMode; // the contract's payment mode when the form was shown

    FormAction *Close_btn, *save_btn, *help_btn, *sure_spbtn, *bsSkinSpeedButton2, *cx_spbtn;
    QTabWidget* Pages;
    QRadioButton *rb_male, *rb_female;
    QComboBox* bxfkfs_cmb; // the contract's insurance payment mode
    QPushButton* tq_btn;   // "提取"
    DataGrid* ClaimGrid;
    QPushButton *sgxj_btn, *bsSkinSpeedButton3, *dc_btn;

    QWidget* control(const QString& field) const { return controls_.value(field); }
    // The contract of the policy: the contract editor's open row, or the one read apart.
    ClientDataSet* contract() const;

    void saveClick();
    void confirmClick();
    void revokeClick();
    void rebateClick();
    void totalClick();    // hj from the single premiums
    bool receivedClick(); // ss = hj - bxyhje, the contract's actual amounts in step
    void payModeChosen(const QString& mode);
    // The contract's amounts after a changed payment mode, into `amounts` (a row of the contract to
    // be saved with the policy) and into the open contract row; false when nothing changes.
    bool RecalcContractForPayMode(PrivateQuery& amounts);
    void SyncVehicleInsurance();
    void chooseContract();
    void showClaims();
    void addClaim();
    void deleteClaim();
    void openClaim();

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString field(const char* name) const;
    bool refuseEmpty(const char* fieldName, const char* message);
    void readContract();
    void reloadPolicy(const QString& bdhm);
    // Applies a status change of the policy alone: the message, a refresh and closing, or the
    // failure with the change dropped.
    void applyStatus(const char* done, const char* failed);
    // 保存 enabled again by an edit after this form saved the policy, while it is in "0".
    void offerSaveAgain();
    bool savedHere_ = false;
    QHash<QString, QWidget*> controls_;
    std::unique_ptr<PrivateQuery> own_; // the contract when the list opened the policy
};

} // namespace tarvik
