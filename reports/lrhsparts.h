#pragma once

// What the two monthly profit accounts share ("销售核算利润" over xshslr and "二手车核算利润" over
// eschslr): their columns with labels, bands and import titles, the list over the dealer's months
// (month boxes, import mode, 检索, 打开, 删除, 导入, 导出, 模板) and the keyed import (覆盖导入 /
// 跳过导入, verdicts in sheet column 30, written after the apply into a copy the desktop shows).

#include "platform/ui/listform.h"

#include <QVector>
#include <functional>

class QRadioButton;

namespace tarvik {

class DocumentForm;
class MaskEdit;

struct ProfitColumn {
    const char* field;
    const char* label;  // the grid's and the record form's caption
    const char* band;   // "" or "部门独立费用_", "公摊费用_", "地租_", "回调税金及费用_"
    const char* title;  // the import sheet's row-1 caption
};
// In table order, `id` left out.
const QVector<ProfitColumn>& NewCarProfitColumns();
const QVector<ProfitColumn>& UsedCarProfitColumns();

// The record columns of an account as a document's fields, each band a group box.
void AddProfitFields(DocumentForm& form, const QVector<ProfitColumn>& columns,
                     const std::function<bool(const QString& field)>& readOnly);

struct ProfitAccountSetup {
    const char* formName;
    const char* caption;
    const char* table;
    const QVector<ProfitColumn>* columns;
    const char* templateName;
    bool withNew; // 新建 shown (the new-car account)
    bool withImport = true; // 导入模式, 导入, 导出 and 模板
};

class ProfitAccountList : public ListForm {
    Q_OBJECT
  public:
    MaskEdit *MonthFrom, *MonthTo;
    QRadioButton *OverwriteRadio, *SkipRadio;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction, *ImportAction, *ExportAction,
        *TemplateAction;
    QString LastImportResult; // the copy of the last imported sheet with its verdicts

    Q_INVOKABLE void RunSearch();
    void deleteClick();
    void templateClick();
    // Imports the sheet at path (the file dialog's choice); shows the marked copy.
    void importFile(const QString& path);

  protected:
    ProfitAccountList(const ProfitAccountSetup& setup, QWidget* parent = nullptr);
    void firstShown() override;
    QueryBuilder buildQuery() override;
    virtual void newClick() {}
    virtual void openClick() = 0;
    // Deletes the current record after the question; default: the row, applied.
    virtual void deleteRecord();

    ProfitAccountSetup setup_;
};

} // namespace tarvik
