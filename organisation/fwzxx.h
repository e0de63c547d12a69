#pragma once

// "员工管理": the dealer's sales staff (zyxx, zbbz "2") on the shared zy_cds, searched by staff
// number and name from the start, outlet and position; the salary months of one staff member and
// the reporting tree by leader names.

#include "platform/ui/listform.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Tfwzxx : public ListForm {
    Q_OBJECT
  public:
    Tfwzxx();
    ~Tfwzxx() override;

    QLineEdit *CodeEdit, *NameEdit;
    DBComboBox *BranchBox, *PositionBox;
    QComboBox* ImportMode; // "覆盖导入" / "跳过导入"
    FormAction *SearchAction, *NewAction, *OpenAction, *SalaryAction, *DeleteAction, *SmsAction, *TreeAction,
        *TemplateAction, *ImportAction, *ExportAction, *HelpAction, *CloseAction;

    void RunSearch();
    void OpenEditor(const QString& mode); // "xj" or "xg"
    void DeleteStaff();
    // 导入: the chosen workbook into the staff, its copy with the outcomes shown.
    void ImportStaff();
    QString LastImportResult;

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    bool HasRows() const;
};

// The salary months of the current staff member (read only: never applied).
class Tygxzqkf : public QDialog {
    Q_OBJECT
  public:
    explicit Tygxzqkf(QWidget* parent = nullptr);
    DataGrid* Grid;
};

// "员工隶属": the staff of the dealer under their leaders, from the first staff member without one.
class Tzylsf : public QDialog {
    Q_OBJECT
  public:
    explicit Tzylsf(QWidget* parent = nullptr);
    QTreeWidget* Tree;
    void ExpandTree();
};

} // namespace tarvik
