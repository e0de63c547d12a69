#pragma once

// The record form "销售业务毛利核算" (Txsywmlhsnrf): the header of a new-car gross-profit record with
// its income lines; 预览 computes the figures into the header and the total lines, 保存 numbers a new
// record and writes header and lines in one server transaction.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

namespace tarvik {

class DataGrid;

class Txsywmlhsnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit Txsywmlhsnrf(ClientDataSet* header = nullptr, ClientDataSet* lines = nullptr, QWidget* parent = nullptr);
    ~Txsywmlhsnrf() override;

    QString Mode; // "new" from 新建
    ClientDataSet* Lines;
    DataGrid* LineGrid;
    FormAction *preview_btn, *save_btn, *close_btn, *add_line, *open_line, *delete_line;

    // Computes the figures; false after the message when the income is 0 or an input is no number.
    bool calculateTheMoney(bool write);
    void previewClick();
    void saveClick();
    void addLine();
    void openLine();
    void deleteLine();

  protected:
    void firstShown() override;
    void beforeApply() override;

  private:
    ClientDataSet *ownHeader_ = nullptr, *ownLines_ = nullptr;
};

} // namespace tarvik
