#pragma once

// "车辆质损处理": records the faults found on a vehicle in stock, one record per fault, with its
// check, check item, fault category, severity and responsible party; and the two lookups
// "检查项目查询" and "故障类别查询" it opens. The record number is drawn by the saving insert.

#include "platform/ui/documentform.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolBar;

namespace tarvik {

class DataGrid;
class DBComboBox;

// The check-item flag column of a check type, empty for a type without one. withOnline: "在线检查"
// counts as a receiving check (the lookup button and double click only).
QString CheckItemFlag(const QString& checkType, bool withOnline);

// A lookup of one reference list: a grid, 选中 and "  关闭  "; a double click chooses too. Choosing
// hands the current row to the caller when the caller is "zscl" and the list has a row.
class DamageLookup : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PickerCaller MEMBER PickerCaller)
  public:
    DamageLookup(const char* objectName, const char* caption, ClientDataSet* list, QWidget* parent);
    QString PickerCaller;
    std::function<void(ClientDataSet&)> onChoose;
    DataGrid* grid;
    QPushButton *choose_btn, *close_btn;
    void choose_btnClick();
};

class Tjcxmcxf : public DamageLookup {
    Q_OBJECT
  public:
    explicit Tjcxmcxf(QWidget* parent = nullptr);
};

class Tgzlbcxf : public DamageLookup {
    Q_OBJECT
  public:
    explicit Tgzlbcxf(QWidget* parent = nullptr);
};

class Txxclxjf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString CheckType MEMBER CheckType)
  public:
    explicit Txxclxjf(QWidget* parent = nullptr);

    QString CheckType, InspectorName, InspectorCode;
    QToolBar* toolBar;
    QComboBox* jclb_cmb; // 检查类别
    QLineEdit* dph_edt;
    QDateEdit* jcrq_dtp; // 检查日期
    DBComboBox* jcr_cmb; // 检查人
    FormAction *exit_btn, *save_btn;

    void chassisEntered();     // Enter in the chassis box
    void chassisDoubleClick(); // the stock picker
    void itemLookup();         // the "..." of the check item
    void itemEntered();
    void categoryLookup();
    void categoryEntered();
    void save_btnClick();
    // The entry fields of the record, locked (grey) or open.
    void setEntryOpen(bool on);

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString text(const char* field) const;
    void setText(const char* field, const QString& value);
    bool checkTypeGiven();
    bool reopenItems(bool withOnline);
    bool reopenCategories();
    bool entering_ = false;
};

} // namespace tarvik
