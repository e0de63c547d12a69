#pragma once

// "入库处理": the dealer stock-in list, a simpler way to enter receiving notes (no checks, statuses
// or scanner): the notes by date, number, receiver, outlet, warehouse and supplier, and the
// received vehicles one by one on the tab "车辆统计". The notes it makes become stock through the
// same database rules as the note editor's.

#include "platform/ui/listform.h"
#include "stock/rkrules.h"

class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class Trknrf;

// The period, note number, receiver, outlet and supplier filters are ReceivingNoteFilters.
class Trkmlf : public ListForm, public ReceivingNoteFilters {
    Q_OBJECT
  public:
    explicit Trkmlf(QWidget* parent = nullptr);

    ClientDataSet *cds_rkml, *cds_rknr, *cds_rkcltj;
    QLineEdit* kw_edit; // 仓库
    QTabWidget* tabs;
    DataGrid* stat_grid;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *StatAction, *PrintAction, *CloseAction;
    // Runs after the note form is built and before it is shown.
    std::function<void(Trknrf&)> beforeNoteShown;

    void newNote();
    void openNote();
    void deleteNote();
    void statistics();
    void printNotes();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void addNoteFilters(QueryBuilder& q, bool warehouse) const;
    void showNote(const QString& mode);
};

} // namespace tarvik
