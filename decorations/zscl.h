#pragma once

// "装潢材料": the decoration catalogue (`b_zscl` in the data module's `cds_zscl`): common rows and the
// dealer's own, searched, added, edited, deleted, exported, and imported from a spreadsheet whose
// verdicts are written into its column 15; the entry form Tzsclnrf edits one row.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DBComboBox;
class DBEdit;
class FormAction;

class Tzsclf : public ListForm {
    Q_OBJECT
  public:
    Tzsclf();
    ~Tzsclf() override;

    QLineEdit *bh_edit, *mc_edit, *lb_edit, *fgsh_edit;
    DBComboBox* gysmc_cmb;
    QComboBox *clss_cmb, *yt_cmb, *drms_cmb;
    FormAction *SearchAction, *HelpAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction, *ImportAction,
        *ExportAction, *TemplateAction;

    void NewClick();
    void OpenClick();
    void DeleteClick();
    void ImportClick();
    void TemplateClick();

  protected:
    QueryBuilder buildQuery() override;
};

class Tzsclnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tzsclnrf(QWidget* parent = nullptr);
    QWidget* control(const QString& field) const;
    DBComboBox* clss_cmb;
    FormAction *SaveAction, *HelpAction, *CloseAction;
    void SaveClick();

  private:
    QHash<QString, QWidget*> controls_;
};

// One import of the catalogue file: the verdict of every row is written into column 15 of the
// workbook, which is saved in place. overwrite: "覆盖导入" (else "跳过导入").
struct CatalogueImportRun {
    QString path;
    QString dealerCode;
    bool overwrite = true;
};
// The rows are appended to `catalogue` (reopened empty, applied at the end); `scratch` reads the
// dealer's codes and runs the overwrites. Answers false (after the message) when the workbook cannot
// be read or does not carry the template's titles (nothing is read of it then).
bool ImportCatalogue(const CatalogueImportRun& run, ClientDataSet& catalogue, ClientDataSet& scratch);
// The titles of the template's twelve columns.
QStringList CatalogueImportTitles();
// The catalogue's import template "装饰材料导入模板.xls" in the folder; answers its path.
QString WriteCatalogueTemplate(const QString& folder);

} // namespace tarvik
