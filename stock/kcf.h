#pragma once

// "库存车辆": the stock vehicle picker. A modal dialog in which the operator finds a vehicle of the
// dealer's stock (or, as a plain search, of other dealers of the same brand) and hands its chassis
// number back to the form that opened it.
//
// Callers create it by class name (Forms().create("Tkcf")), set these properties and show it
// modally:
//   CallerMode          "xshtxjf" contract editor, "tcclnrf" vehicle return, "xxclxjf" quality
//                       damage, "gkbjnrf" quote; empty (stock management): a double-click does nothing
//   ExtraCondition      the contract editor's status condition: " and zt='0'" (现车), " and zt='3'"
//                       (在途) or a bare status code; empty for every status. Only the status code is
//                       taken from it, and it is bound as a value.
//   MaterialNo          preset text of the material-number search box
//   MaterialNoReadOnly  the material-number box cannot be changed
//   TargetDataSet       a ClientDataSet (QObject*) whose field "dph" receives the chosen chassis
//                       number (put into edit, or appended when it has no row)
// and read after it closed:
//   ChosenChassisNo     the chassis number handed over (trimmed); empty when none was chosen

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;
class QueryBuilder;

class Tkcf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerMode MEMBER CallerName)
    Q_PROPERTY(QString ExtraCondition MEMBER StatusFilter)
    Q_PROPERTY(QString MaterialNo MEMBER MaterialNo)
    Q_PROPERTY(bool MaterialNoReadOnly MEMBER MaterialNoReadOnly)
    Q_PROPERTY(QObject* TargetDataSet MEMBER TargetDataSet)
    Q_PROPERTY(QString ChosenChassisNo MEMBER ChosenChassisNo)
  public:
    explicit Tkcf(QWidget* parent = nullptr);

    QString CallerName;
    QString StatusFilter;
    QString SearchScope; // "tkcx" while the grid shows other dealers' stock
    QString MaterialNo;
    bool MaterialNoReadOnly = false;
    QObject* TargetDataSet = nullptr;
    QString ChosenChassisNo;

    DBComboBox *ComboBox5, *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4; // 品牌 车系 车型 颜色 配置
    QLineEdit *Edit1, *Edit3, *Edit4, *Edit5; // 发动机号 物料号 底盘号 仓库
    QTreeWidget* tree;
    DataGrid* grid;
    FormAction *SearchAction, *OtherDealersAction, *CloseAction;

    void FormShow(); // the tree, then one search
    void search_btnClick();
    void tkcx_btnClick(); // 它库查询
    void TreeClick(QTreeWidgetItem* node);
    void GridDblClick();

    // The status code taken from a caller's condition (" and zt='3'" or "3"); empty when none.
    static QString StatusCodeOf(const QString& condition);

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void fillTree();
    void addSearchTerms(QueryBuilder& q, bool withBrand) const;
    void handOver(const QString& dph);
    bool shown_ = false;
};

} // namespace tarvik
