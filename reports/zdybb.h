#pragma once

// "自定义报表操作": a dealer's own report workbook opened into a read-only view of its first sheet;
// 运行 evaluates the formula cells ("QIRN…") of the range that cell A1 names ("B3,H40@") through the
// server's ExcelInterface and writes the results into the cells, 保存 writes the filled workbook
// under a chosen name, 自定义函数 lists the functions. Opened by "ZDYBB".

#include "platform/office/spreadsheet.h"
#include "platform/ui/workforms.h"

#include <memory>

class QTableWidget;

namespace tarvik {

class FormAction;

// The range a template's A1 names: two cell references separated by a comma and the marker "@" at
// the end ("b3,d5@": B3 to D5; rows and columns from 1).
struct TemplateRange {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
};
enum class TemplateMark { NoTemplate, Incomplete, Range };
// NoTemplate: no marker at the end, or fewer than two references; Incomplete: a reference without
// its row or its column letters (nothing is evaluated).
TemplateMark ReadTemplateRange(const QString& a1, TemplateRange* range);

class Tzdybbf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tzdybbf(QWidget* parent = nullptr);
    ~Tzdybbf() override;

    FormAction *open_btn, *run_btn, *save_btn, *functions_btn, *close_btn, *help_btn;
    QTableWidget* OleContainer_Excel; // the view of the open workbook's sheet
    Workbook* workbook() const { return book_.get(); }

    void openBook();  // 打开
    void run();       // 运行
    void saveBook();  // 保存
    void functions(); // 自定义函数

  private:
    void showSheet();
    void closeBook();
    std::unique_ptr<Workbook> book_;
};

} // namespace tarvik
