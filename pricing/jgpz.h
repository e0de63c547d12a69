#pragma once

// "配置价格": the dealer's price list of every status with its series tree, the record editor
// "价格配置", the configuration items "配置项目", stopping and restarting configurations, the two
// server procedures that carry prices and names into stock and contracts, the spreadsheet import
// and its template, and the contract rebate marking.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

#include <QHash>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DBComboBox;
class FormAction;

class Tjgpzf : public ListForm {
    Q_OBJECT
  public:
    Tjgpzf();
    ~Tjgpzf() override;

    QTreeWidget* tree;
    DBComboBox *cx_cmb, *xh_cmb, *wlh_cmb, *ys_cmb, *fl_cmb, *pzlx_cmb;
    QLineEdit* fgsh_edit;
    QComboBox* tjts_cmb; // 检索条数
    QLabel* progress;    // the progress area of the criteria panel
    FormAction *SearchAction, *CloseAction, *AddAction, *OpenAction, *StopAction, *ImportAction,
        *EnableAction, *EditAction, *ItemsAction, *ExportAction, *PurchasePriceAction, *RebateAction,
        *ColumnsAction, *TemplateAction, *NamesAction;

    void FormShow(); // tree, first search, column layout
    void TreeClick(QTreeWidgetItem* node);
    void SpeedButton2Click();  // 增加
    void SpeedButton5Click();  // 打开
    void SpeedButton4Click();  // 编辑
    void SpeedButton8Click();  // 停产
    void SpeedButton9Click();  // 启用
    void SpeedButton17Click(); // 导入
    void SpeedButton10Click(); // 配置
    void ExportClick();        // 导出
    void jjtz_btnClick();      // 进价调整
    void fltz_btnClick();      // 成本调整
    void btn_titleClick();     // 列
    void btn_modelClick();     // 模板
    void tz_btnClick();        // 调整

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void openEditor(const QString& mode);
    void setStatus(const QString& question, const QString& zt, bool stamp);
    QString treeTerm_;
    Params treeParams_;
    bool treeSearch_ = false;
};

// "价格配置": one row of the price list. The opener sets OpenMode ("new", "edit" or empty for
// browsing); reread re-reads the list after every save.
class Tjgpzxbf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tjgpzxbf(std::function<void()> reread, QWidget* parent = nullptr);

    FormAction *PriorAction, *CloseAction, *AddAction, *NextAction, *SaveAction, *EditAction;
    QComboBox* yswd_cmb; // 颜色未定
    QWidget* control(const QString& field) const { return controls_.value(field); }

    void FormShow();
    void AddClick();
    void EditClick();
    void SaveClick();
    void PriorClick();
    void NextClick();

  private:
    void setEditing(bool on, bool adding);
    void setNavigation();
    void showYswd();
    QHash<QString, QWidget*> controls_;
    std::function<void()> reread_;
    bool adding_ = false;
};

// "配置项目": the configuration items, edited in place.
class Tpzxmf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tpzxmf(QWidget* parent = nullptr);
    class DataGrid* grid;
    FormAction *EditAction, *AddAction, *SaveAction, *DeleteAction, *CloseAction;
    void AddClick();
    void EditClick();
    void SaveClick();
    void DeleteClick();
    bool closeQuery() override;

  private:
    void setEditing(bool on);
    void reread();
};

} // namespace tarvik
