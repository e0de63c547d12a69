#pragma once

// "返利处理": the dealer's rebates, searched by rebate date, chassis number and type, shown by
// approval state and counted by day, month and month and type; from here rebates are entered,
// opened, deleted, booked in batches and imported from a workbook. Opened by "JXSFL".

#include "platform/ui/workforms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;
class QueryBuilder;

class Tflgl_f : public WorkForm {
    Q_OBJECT
  public:
    explicit Tflgl_f(QWidget* parent = nullptr);

    enum Tab { All, Unapproved, Approved, ByDay, ByMonth, ByMonthAndType, TabCount };

    DBDateEdit *ksrq, *jsrq;
    QCheckBox* rq_chk; // the rebate date range applies
    QLineEdit* dph_edt;
    DBComboBox* fllx_cmb;
    QLabel* count_label;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount];
    FormAction *search_btn, *close_btn, *open_btn, *import_btn, *export_btn, *stat_btn, *new_btn, *batch_btn,
        *delete_btn, *template_btn;

    void search_btnClick();
    void stat_btnClick();
    void open_btnClick();
    void new_btnClick();
    void batch_btnClick();
    void delete_btnClick();
    void export_btnClick();
    void import_btnClick();
    Tab activeTab() const;

  protected:
    void firstShown() override;

  private:
    void addFilters(QueryBuilder& q) const;
    void tabRule();
    void openEditor(const QString& mode);
};

} // namespace tarvik
