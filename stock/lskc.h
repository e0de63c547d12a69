#pragma once

// "历史库存": the dealer's stock in the past, from the month-end and daily snapshots, and the ratio
// of invoiced sales to stock per series, model and colour over one month.

#include "platform/ui/workforms.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class PrivateQuery;

class Tlskc_f : public WorkForm {
    Q_OBJECT
  public:
    explicit Tlskc_f(QWidget* parent = nullptr);
    ~Tlskc_f() override;

    enum Tab { ByMonth, ByDay, BySeries, ByModel, ByColour, TabCount };

    QLineEdit *fgsh_edt, *Edit1, *Edit2, *dph_edt;
    QLabel* periodLabel;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount];
    FormAction *SearchAction, *ExportAction, *ChartAction, *HelpAction, *CloseAction;
    QString PeriodStart, PeriodEnd;

    ClientDataSet* cds_lskc() const;
    ClientDataSet* cds_lskc_day() const;
    ClientDataSet* cds_cxb_tj() const;

    void FormShow();
    void TabChange(int index);
    void search_btnClick();
    void export_btnClick();
    // The digits of a period edit ("yyyymm" or "yyyymmdd"), empty when none were typed.
    static QString PeriodText(const QLineEdit* edit);

  protected:
    void firstShown() override;

  private:
    std::unique_ptr<PrivateQuery> month_, day_, ratio_;
};

} // namespace tarvik
