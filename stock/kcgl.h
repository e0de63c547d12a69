#pragma once

// "库存管理": the dealer's stock list. Free filters, a series tree and the stock-age band select the
// vehicles of the detail and funds tabs; the statistics tabs count and value the stock; from here a
// vehicle is edited, moved, deleted with a reason, given its certificate picture, and other dealers'
// stock is searched. Opened as stock management ("KCGL", mode "0") or as stock-age analysis ("KLJG",
// mode "1").

#include "platform/ui/datagrid.h"
#include "platform/ui/workforms.h"
#include "stock/kctj.h"

#include <QMap>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;
class PrivateQuery;

class Tkcglf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tkcglf(QWidget* parent = nullptr);
    ~Tkcglf() override;

    // The tabs, in their order.
    enum Tab {
        SeriesColour,
        Warehouse,
        Series,
        Model,
        Age,
        Material,
        SalesRatio,
        AverageAge,
        AgeAlert,
        AgeStructure,
        Outlets,
        Funds,
        Detail,
        TabCount
    };

    DBComboBox *ComboBox4, *ComboBox1, *ComboBox2, *ComboBox3; // 品牌 车系 车型 库龄方案
    QLineEdit *Edit3, *Edit4, *ck_edt, *kw_edt, *fgsh_edt, *Edit1;
    QLabel *Label6, *bandLabel;
    QTreeWidget* TreeView1;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount];
    FormAction *SearchAction, *HelpAction, *CloseAction, *ImportAction, *MoveAction, *ChartAction,
        *StatAction, *ExportAction, *MovesAction, *CertificateAction, *TemplateAction, *BandsAction,
        *DeleteAction, *EditAction, *OtherStockAction, *ColumnsAction, *AccessoryAction;

    ClientDataSet* cds_kctjacx() const;
    ClientDataSet* cds_kctjpjkl() const;

    void FormShow();
    void search_btnClick(); // 检索
    void stat_btnClick();   // 统计
    void chart_btnClick();  // 图表
    void delete_btnClick(); // 删除
    void move_btnClick();   // 移库
    void moves_btnClick();  // 记录
    void edit_btnClick();   // 修改
    void cert_btnClick();   // 合格证
    void bands_btnClick();  // 库龄
    void other_btnClick();  // 它库查询
    void export_btnClick(); // 导出
    void TabChange(int index);
    void TreeClick(QTreeWidgetItem* node);
    void QuickChassisSearch();
    void GridDblClick(int tab);
    Tab activeTab() const;
    void showTab(Tab tab);

  protected:
    void firstShown() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void applyMode();
    void fillTree();
    StockFilter filter() const;
    void addOutletAndHidden(QueryBuilder& q) const;
    void searchDetail();
    // The count line; rows: the dataset whose rows it tells, and follows.
    void setCount(const QString& text, ClientDataSet* rows = nullptr);
    DataGrid* makeGrid(Tab tab, const char* caption, ClientDataSet* ds, const QVector<GridColumn>& columns);
    std::unique_ptr<PrivateQuery> acx_, pjkl_;
    bool switching_ = false;
};

// What the delete action asks: the reason typed into a small box; empty when cancelled.
QString AskDeleteReason(QWidget* parent);

} // namespace tarvik
