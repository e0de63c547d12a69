#pragma once

// One fleet-customer application "大客户申请报告" on the current row of `cds_dkhsq` with its
// nested purchase lines: the buyer, the contact, the use, the description and an attachment, the
// first review; "保存" checks the required fields, uploads the attachment (a failed upload stops
// the save), draws the number of a new application and applies header and lines in one call.

#include "platform/ui/documentform.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Tdkhsqnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tdkhsqnrf(QWidget* parent = nullptr);

    QString EditMode; // "new" for a new application
    ClientDataSet* lines;
    QTabWidget* Pages;
    QTabWidget* Notes; // 申报简述, 审核, 审批
    DBComboBox *carBox, *modelBox, *colourBox; // 车系, 型号, 颜色
    QLineEdit *numEdit, *priceEdit, *supplyEdit, *memoEdit, *attachmentEdit;
    QPushButton *addLine, *deleteLine, *chooseAttachment;
    DataGrid* linesGrid;
    FormAction *Close_btn, *save_btn, *review_btn;

    void addLineClick();
    void deleteLineClick();
    void chooseAttachmentClick();
    void reviewClick();
    void save_btnClick();

  protected:
    void firstShown() override;
    bool checkRules() override; // a chosen attachment is found
    void beforeApply() override;
    void afterSave() override;

  private:
    QString text(const char* field) const;
};

} // namespace tarvik
