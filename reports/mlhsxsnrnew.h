#pragma once

// The income-line form "销售业务毛利核算" (Txsywmlhsnr_newf): one line of a new-car gross-profit
// record; a new line's kind greys the figures the preview fills in; 保存 posts the line locally.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class Txsywmlhsnr_newf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit Txsywmlhsnr_newf(ClientDataSet* lines = nullptr, QWidget* parent = nullptr);
    ~Txsywmlhsnr_newf() override;

    QString Mode; // "new" from 新增
    FormAction *save_btn, *close_btn;

    void kindChosen(const QString& kind);

  protected:
    void firstShown() override;

  private:
    ClientDataSet* own_ = nullptr;
};

} // namespace tarvik
