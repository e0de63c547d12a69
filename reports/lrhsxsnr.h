#pragma once

// The record form "销售核算利润" (Txshslrnrf) over the current row of the new-car profit account
// list's dataset: the inputs, the figures computed by 预览 and 保存, the save of the record.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class Txshslrnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit Txshslrnrf(ClientDataSet* records = nullptr, QWidget* parent = nullptr);
    ~Txshslrnrf() override;

    QString Mode; // "new" from 新建
    FormAction *preview_btn, *save_btn, *close_btn;

    // Computes the figures from the edits' texts and writes them into the row; false after the
    // message when an input is no number.
    bool calculateTheMoney();
    void previewClick();
    void saveClick();

  protected:
    void firstShown() override;
    bool checkRules() override;
    void beforeApply() override;

  private:
    ClientDataSet* own_ = nullptr;
};

} // namespace tarvik
