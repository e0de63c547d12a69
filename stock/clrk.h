#pragma once

// "车辆入库": the receiving list. The dealer's receiving notes by delivery date, note number,
// receiver, outlet, supplier and chassis number; opens the note editor on a new or a stored note,
// deletes notes not yet accepted, exports and prints them, counts the received vehicles, writes the
// import template and imports the manufacturers' delivery files. Opened by "RKCL".

#include "platform/ui/listform.h"
#include "stock/rkrules.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class DBDateEdit;
class Trkdxjf;

// The period, note number, receiver, outlet and supplier filters are ReceivingNoteFilters.
class Tclrkf : public ListForm, public ReceivingNoteFilters {
    Q_OBJECT
  public:
    explicit Tclrkf(QWidget* parent = nullptr);
    ~Tclrkf() override;

    // The list (cds_rkd), the editor's header and lines (cds_rkml, cds_rknr) and the vehicle
    // statistics (cds_rkcltj).
    ClientDataSet *cds_rkd, *cds_rkml, *cds_rknr, *cds_rkcltj;
    QLineEdit* dph_edit;
    QComboBox* mode_cmb; // 覆盖导入 / 跳过导入
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *StatAction, *ExportAction,
        *PrintAction, *ImportAction, *TemplateAction, *CloseAction;

    bool overwriteImport() const;
    // Runs after the editor is built and before it is shown (tests drive the editor here).
    std::function<void(Trkdxjf&)> beforeEditorShown;

    void newNote();
    void openNote();
    void deleteNote();
    void vehicleStatistics();
    void printNote();
    void importFile();
    void writeTemplate();

  protected:
    QueryBuilder buildQuery() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void showEditor(const QString& mode);
    void openHeader(const QString& jxsh, const QString& zyh);
};

} // namespace tarvik
