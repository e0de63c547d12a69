#pragma once

// "市场活动申请", the editor of one application of the list `Tschdmlf`: what the activity is (its
// class shows the page of an advertisement, an event or material), how its cost is shared between the
// businesses, three attachments, the budget items, and the reviews. The department and general
// managers review it here, the business managers sign it off; the later levels are the head office's
// and are only shown. It has no record sets of its own: it edits the list's two.

#include "platform/ui/workforms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class FormAction;
class Tschdmlf;

class Tschdml_newf : public EntryForm {
    Q_OBJECT
  public:
    Tschdml_newf(Tschdmlf& list, const QString& editMode);
    ~Tschdml_newf() override;

    QString EditMode; // "new" from 新建, empty for an application opened
    FormAction *SaveAction, *DepartmentAction, *SalesAction, *AfterSalesAction, *UsedCarAction,
        *GeneralAction, *UndoAction, *CloseAction;
    FormAction *ItemExportAction, *ItemAddAction;
    QTabWidget* Pages;       // 基本信息, 广告, 活动, 物料, 费用
    QTabWidget* ReviewPages; // 部门经理, 总经理, 市场部, 活动完成, 结算
    DataGrid* ItemGrid;
    QLabel* StatusText;
    DBComboBox *RoleBox, *SupportBox, *ClassBox, *TypeBox;
    QListWidget* EventSuppliers;
    QListWidget* MaterialSuppliers;
    QLineEdit* AttachmentBoxes[3] = {};

    bool save();
    void ShowTypeTabs();
    void LoadSupplierLists();
    void ShowReviewState();
    void LockEditors();
    void UndoReviewStep();
    void yszje_editExit();
    // 部门经理 (level 1) and 总经理 (level 2).
    void review(int level);
    // 销售经理, 售后经理, 二手车经理: the name and time fields of the sign-off.
    void signOff(const char* nameField, const char* timeField);
    // The item dialog on the current item (a new one when the list is empty or `add` is set).
    void openItem(bool add = false);
    void chooseAttachment(int index);
    void downloadAttachment(int index);
    // Leaving 报价, 折扣 or 实价.
    bool checkPrice();

  protected:
    void firstShown() override;

  private:
    QWidget* bound(const char* field, bool readOnly = false);
    QWidget* dateBox(const char* field);
    QWidget* attachmentRow(int index);
    void classChanged();
    void writeSuppliers(QListWidget* list);
    QString fieldText(const char* field) const;
    // Sends the local files among the attachments and puts their stored names into the row; the
    // files sent are remembered until the save ends.
    bool uploadAttachments();
    // A save that did not go through: the files sent for it are removed from the server again and
    // the row names the local files as before.
    void withdrawAttachments();
    // Told saved; the list searched again and on this application; the editor closed.
    void savedBackToList();

    Tschdmlf& list_;
    ClientDataSet* ml_;
    ClientDataSet* nr_;
    QStringList chosen_;                   // the local files chosen in this editor, uploaded at the save
    struct SentAttachment {
        const char* field;
        QString local, remote;
    };
    QVector<SentAttachment> sent_; // the files this save sent, until it ends
    bool locked_ = false;          // LockEditors ran: the items are only read
    QVector<QToolButton*> writingButtons_; // the date pickers and 选择附件: they write into the record
};

// "市场活动申请项目明细": one budget item of the editor's application.
class Tschdnrf : public EntryForm {
    Q_OBJECT
  public:
    Tschdnrf(Tschdmlf& list, QWidget* parent);
    FormAction *SaveAction, *CloseAction;
    bool save();

  private:
    Tschdmlf& list_;
};

// "市场活动审核": the review of one level (1 部门经理, 2 总经理) with its opinion; the pages show the
// opinions of the first three levels.
class Tschdshf : public EntryForm {
    Q_OBJECT
  public:
    Tschdshf(Tschdmlf& list, int level, QWidget* parent);
    FormAction *ReviewAction, *ExitAction;
    QTabWidget* Pages;
    QRadioButton *Passed, *Refused;
    bool reviewed() const { return reviewed_; }
    void reviewIt();

  private:
    Tschdmlf& list_;
    int level_;
    bool reviewed_ = false;
};

} // namespace tarvik
