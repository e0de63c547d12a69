#pragma once

// "客户档案" (picker): archives of the dealer chosen by hand, each marked one becoming a reminder
// "其它提醒" of today (抽取).

#include "platform/ui/workforms.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;
class RowMarks;

class Tkhda_txf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tkhda_txf(QWidget* parent = nullptr);
    ~Tkhda_txf() override;

    QCheckBox *jdrq_check, *gcrq_check, *qx_check;
    DBDateEdit *jdrq1, *jdrq2, *gcrq1, *gcrq2;
    QLineEdit *dph_edit, *yhmc_edit, *fgsh_edit, *dh_edit, *xh_edit;
    QLabel* count_label;
    DataGrid* Grid;
    FormAction *search_btn, *extract_btn, *help_btn, *close_btn;
    RowMarks& marks() { return *marks_; }

    void searchClick();
    void extractClick();

  protected:
    void firstShown() override;
    void done(int result) override;

  private:
    std::unique_ptr<RowMarks> marks_;
    ClientDataSet* khgh_cds;
};

} // namespace tarvik
