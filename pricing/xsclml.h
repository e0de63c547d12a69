#pragma once

// "销售策略": the dealer's sales strategies with their series tree, the entry form that creates one
// row per ticked strategy and series, model or colour, copying, deleting a date range, the
// regeneration of the contract and vehicle strategy lines, and the spreadsheet import and template.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DBComboBox;
class DBDateEdit;
class FormAction;

class Txsclmlf : public ListForm {
    Q_OBJECT
  public:
    Txsclmlf();
    ~Txsclmlf() override;

    QTreeWidget* tree;
    DBDateEdit *ksrq1, *ksrq2;
    QLineEdit *zcbh_edit, *zcmc_edit;
    DBComboBox *cx_cmb, *xh_cmb, *cllb_cmb, *clmc_cmb;
    QComboBox* drms_cmb; // 导入模式
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction, *ImportAction,
        *ExportAction, *TemplateAction, *SaveAction, *AdjustAction, *DeleteAllAction;
    QAction* CopyAction; // the grid's "复制粘贴"

    void FormShow();
    void TreeClick(QTreeWidgetItem* node);
    void new_spbtnClick();
    void open_spbtnClick();
    void del_spbtnClick();
    void SpeedButton6Click(); // 导入
    void SpeedButton7Click(); // 导出
    void btn_modelClick();    // 模板
    void save_btnClick();
    void jjtz_btnClick();           // 调整
    void bsSkinSpeedButton1Click(); // 全删
    void CopyClick();               // 复制粘贴

  protected:
    QueryBuilder buildQuery() override;

  private:
    void reread();
    QString treeTerm_;
    Params treeParams_;
    bool treeSearch_ = false;
};

// "销售策略": the list's current row; in new mode also the check lists that make many rows at once.
class Txsclnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Txsclnrf(ClientDataSet* list, QWidget* parent = nullptr);

    QString EntryMode; // "new" when opened by 新建
    QTabWidget* tabs;
    QListWidget *cx_list, *xh_list, *ys_list, *cl_list; // 车系, 型号, 颜色, 策略
    QComboBox* zt_cmb;                                  // 状态
    QWidget* control(const QString& field) const { return controls_.value(field); }
    QHash<QString, QLabel*> percentMarks; // the "%" after zc1, zc2, zc3, zc5
    FormAction *CloseAction, *SaveAction;

    void FormShow();
    void SaveClick();
    void PickDate(const QString& field);
    // One generated row of the list.
    void AppendStrategyRow(const QString& cx, const QString& xh, const QString& ys, const QString& cllb,
                           const QString& clmc);

  private:
    void showPercent();
    QString typed(const char* field) const;
    ClientDataSet* ds_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QVariant> typed_;
};

} // namespace tarvik
