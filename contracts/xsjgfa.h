#pragma once

// The sales price schemes "销售价格方案" (function XSJGFA): the dealer's half-monthly price plans
// per model in the list's own dataset `cds_jgfa`, searched by creation date, creator, model and
// plan kind; new, open (Txsjgfa_xj_f), delete, export, the spreadsheet import with a verdict per
// line in column 26, and its empty template.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QLineEdit;
class QRadioButton;

namespace tarvik {

class DBComboBox;

// The import's 21 column captions, in order (the template's header row).
QStringList PriceSchemeImportTitles();
// Imports the first sheet of the workbook into the dealer's schemes; `overwrite` is "覆盖导入".
// The workbook is saved with the verdicts. The list dataset receives the new schemes.
bool ImportPriceSchemes(const QString& path, bool overwrite, ClientDataSet& list, ClientDataSet& scratch);

class Txsjgfa_f : public ListForm {
    Q_OBJECT
  public:
    Txsjgfa_f();
    ~Txsjgfa_f() override;

    DateRangeControls Dates; // 创建日期
    QLineEdit *Edit1, *Edit2; // 创建人, 型号
    DBComboBox* ComboBox1;    // 计划类别
    QRadioButton *RadioButton1, *rb2; // 覆盖导入, 跳过导入
    FormAction *searchAction, *closeAction, *openAction, *exportAction, *newAction, *deleteAction, *importAction,
        *templateAction;

    // The search with the wait text over the grid while it runs.
    void find();
    void newScheme();
    void openScheme();
    void deleteScheme();
    void importSchemes();
    void writeTemplate();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
