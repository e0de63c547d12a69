#pragma once

// "客户档案": the record of one customer archive (the current row of dm->cds_khda, which the archive
// list has positioned and put into edit state) with its family members. It saves the row and the
// family rows in one server call, first-audits the archive (saving unsaved edits first, then the copy
// into the after-sales system when the switch "D9" is on), cancels the audit, prints the archive
// sheet, the gift proof and the referral-fee application, and opens the text-message dialog, the
// attachments and the vehicle's decoration items. A first-audited archive shows read-only but for
// its remark.
//
// The family dataset is the list's (`cds_khda_jtcy`); opened by class name without one, the form
// reads the family of the current archive into a dataset of its own.

#include "care/khdarules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <QSet>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;

class Tkhdanrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tkhdanrf(ClientDataSet* family = nullptr, QWidget* parent = nullptr);
    ~Tkhdanrf() override;

    ClientDataSet* family() const { return family_; }

    QTabWidget* Pages;
    DataGrid* FamilyGrid;
    QLabel* xslx_label;
    QPushButton *tq_btn, *help_btn, *tcrq_btn;
    FormAction *save_btn, *audit_btn, *unaudit_btn, *card_btn, *sms_btn, *attach_btn, *decoration_btn, *print_btn,
        *referral_btn, *gift_btn, *close_btn;

    // What the buttons do; tests and other forms "press" them.
    bool saveClick();
    void auditClick();
    void unauditClick();
    void smsClick();
    void attachClick();
    void decorationClick();
    void printClick();
    void referralClick();
    void giftClick();
    void helpClick();
    void familyAdd();
    void familyEdit();
    void familyDelete();
    // Leaving a date box: the checks of a typed date; false when it warned.
    bool leaveDate(const QString& field);
    bool leaveDelivery();
    void sourceChosen();
    void memberChosen();
    void outletChosen();
    // The form as a first-audited archive shows: read-only but for the remark.
    bool isLocked() const { return locked_; }

  protected:
    void firstShown() override;
    bool checkRules() override;
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildVehiclePanel();
    void buildPages();
    void buildToolBar();
    void setUpLists();
    DBComboBox* combo(const char* field) const;
    QString shown(const char* field) const;
    QString value(const char* field) const;
    void setReferrerEditable(bool on, bool empty);
    void lock();
    bool hasUnsavedEdits();
    bool requirementsMet(const QVector<ArchiveRequirement>& list);
    void copyToAfterSales();

    ClientDataSet* family_ = nullptr;
    std::unique_ptr<ClientDataSet> ownFamily_;
    QSet<QString> editedDates_;
    bool checked_ = false; // the save's own checks passed: a failure after is the server's
    bool locked_ = false;
    bool closeAfterSave_ = true;
};

} // namespace tarvik
