#pragma once

// The export dialog "导出数据": a list form's grid to a spreadsheet on the desktop, plain or through
// the module's spreadsheet template (table T_MBDYB names the template and its columns), or through
// the general export (any format of the quick export). Access files cannot be written here.
//
//   Tshuchu_f dialog;
//   dialog.ExecuteExport(grid, "qzkh", "全部潜在客户接待信息");

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class TableSource;

class Tshuchu_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tshuchu_f(QWidget* parent = nullptr);
    ~Tshuchu_f() override;

    // --- what is exported
    DataGrid* SourceGrid = nullptr;
    QTableWidget* SourceStringGrid = nullptr; // its header labels are the captions
    bool FromDBGrid = true;
    QString ModuleName; // mkmc of T_MBDYB
    QString FilePrefix; // the title that names the file
    QString TargetDir, TargetFile, TemplateName, TemplateFile, TemplateTarget;
    ClientDataSet* mbdyb_cds;

    // --- controls
    QRadioButton* rb_excel;  // "EXCEL"
    QRadioButton* rb_access; // "ACCESS"
    QRadioButton* rb_all;    // "万能导出"
    QLineEdit* ed_dir;       // "保存到"
    QLineEdit* ed_file;      // "文件名"
    QCheckBox* cb_template;  // "使用模板"
    QCheckBox* cb_preview;   // "导出后预览"
    QRadioButton* rb_first;  // "从首记录"
    QRadioButton* rb_current;
    QRadioButton* rb_allrows; // "全部"
    QRadioButton* rb_part;    // "部分"
    QLineEdit* ed_count;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnTemplate; // "修改模板"

    // Shows the dialog for a grid; true when it ended with OK.
    bool ExecuteExport(DataGrid* grid, const QString& moduleName, const QString& title);

    void FormShow();
    void TypeClick();  // "EXCEL", "ACCESS", "万能导出"
    void CountClick(); // "全部", "部分"
    void OkClick();

    void ExportToAll(DataGrid* grid, const QString& path);
    void ExportToAccess(DataGrid* grid, const QString& file);
    // Plain export: captions in row 1, `count` rows from record `start` (from 1) below.
    void ExcelControl(int start, int count, bool preview, const QString& file);
    // Template export: the template copied to `file`, the date in B2, rows from row 4, totals two
    // rows below the data with "合计：", the template's footer rows (4 to 6) below the totals.
    void sqlControl(int start, int count, bool preview, const QString& file);
    void openMoban(const QString& file);
    void ExportToAllStg(QTableWidget* grid, const QString& path);
    void ExportToAccessStg(QTableWidget* grid, const QString& file);
    void ExcelControlStg(int start, int count, bool preview, const QString& file);
    void sqlControlStg(int start, int count, bool preview, const QString& file);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setExcelOptionsEnabled(bool on);
    int availableRows(int start) const;
    int currentRow() const;
    bool readTemplateColumns(QStringList* fields, QVector<bool>* totals);
    void finishExport(bool preview, const QString& file);
    bool plainExport(const TableSource& table, int start, int count, bool preview, const QString& file,
                     QString* error);
    bool templateExport(const TableSource& table, const QVector<bool>& totals, bool captionsInRow3, int start,
                        int count, bool preview, const QString& file, QString* error);
};

} // namespace tarvik
