#pragma once

// "库间维护": the care of the vehicles waiting in the dealer's warehouses. Every vehicle gets one plan
// row per maintenance item; the staff list what is due, tick what they did and confirm it (the
// server records it on its date and plans the next cycle), undo a confirmation, import plans from a
// workbook and count what was done. Opened by "KJWH". With the confirmation "库间维护保存提示" and the
// items "维护项目设置" / "维护项目编辑".

#include "platform/ui/documentform.h"
#include "platform/ui/workforms.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;
class QueryBuilder;

// The next number of an item after the dealer's numbers: the highest as a number plus one, at
// least two digits ("01" for none, "100" after "99", "101" after "100").
QString NextMaintenanceItemNo(const QStringList& numbers);

class Tkjwh_f : public WorkForm {
    Q_OBJECT
  public:
    explicit Tkjwh_f(QWidget* parent = nullptr);

    enum Tab { All, Open, Done, ByItem, ByDate, ByMaintainer, TabCount };

    QCheckBox *plan_chk, *done_chk;
    QComboBox* plan_cmb; // 超期 今天 明天 后天
    QDateEdit *done1_dtp, *done2_dtp;
    DBComboBox *whxm_cmb, *cx_cmb;
    QLineEdit* dph_edt;
    QLabel* count_label;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount];
    FormAction *search_btn, *close_btn, *import_btn, *export_btn, *stat_btn, *confirm_btn, *all_btn, *none_btn,
        *invert_btn, *undo_btn, *items_btn;

    // The workstation's today, which the filters count from (tests set it).
    QDate Today = QDate::currentDate();

    void search_btnClick();
    void stat_btnClick();
    void confirm_btnClick();
    void undo_btnClick();
    void import_btnClick();
    void export_btnClick();
    void mark(int how); // 1 all, 0 none, -1 invert
    void toggleMark();  // a double click on the open rows
    void tabChanged();
    Tab activeTab() const;
    bool importFile(const QString& path);

  protected:
    void firstShown() override;

  private:
    void addConditions(QueryBuilder& q, bool forStatistics) const;
};

class Tkjwhbc_f : public QDialog {
    Q_OBJECT
  public:
    Tkjwhbc_f(int count, QWidget* parent = nullptr);
    QPlainTextEdit* memo;
    QPushButton *close_btn, *ok_btn;
    QString Remark;
    void reject() override; // 关闭 asks before it gives up
};

class Twhxm_f : public QDialog {
    Q_OBJECT
  public:
    explicit Twhxm_f(QWidget* parent = nullptr);
    DataGrid* grid;
    QPushButton *delete_btn, *new_btn, *modify_btn, *exit_btn;
    void reload();
    void new_btnClick();
    void modify_btnClick();
    void delete_btnClick();
};

class Twhxmedit_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Twhxmedit_f(QWidget* parent = nullptr);
    FormAction *close_btn, *save_btn;
    void save_btnClick();

  protected:
    bool checkRules() override; // the interval: given and not 0
    void beforeApply() override;
};

} // namespace tarvik
