#pragma once

// What the two money lists of the dealer's contracts share ("收支一条龙明细表" and "车单报表"): the
// filter panel (签约日期 from and to month, 销售员, 客户名称, 底盘号 in capitals), 检索, 导出, 关闭 and
// the hidden 图表, one row per contract in the data module's cds_pub with the amount columns summed
// in the footer.

#include "platform/ui/workforms.h"

#include <QStringList>
#include <QVector>

class QLineEdit;

namespace tarvik {

class DataGrid;
class FormAction;
class MaskEdit;
class QueryBuilder;
struct GridBand;
struct GridColumn;

class ContractMoneyForm : public WorkForm {
    Q_OBJECT
  public:
    MaskEdit *from_edt, *to_edt; // "yyyymm"
    QLineEdit *xsy_edt, *khmc_edt, *dph_edt;
    DataGrid* grid;
    FormAction *SearchAction, *ExportAction, *ChartAction, *CloseAction;

    void search();
    void exportGrid();

  protected:
    ContractMoneyForm(const char* name, const char* caption, QWidget* parent);
    // The columns in their bands and the amount fields the footer sums.
    void setColumns(const QVector<GridBand>& bands, const QVector<GridColumn>& columns, const QStringList& sums);
    // The statement of the form's rows: "... where <alias>jxsh = :jxsh"; the filter follows it on
    // the columns of the contract, named with `alias` ("h.").
    virtual QString statement() const = 0;
    virtual QString alias() const { return QString(); }
    void firstShown() override;
};

} // namespace tarvik
