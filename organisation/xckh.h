#pragma once

// "现场管理考评": the manufacturer's evaluations of the dealer's on-site management, listed by report
// date and, when asked, review date, opened read-only with their scored items, and exported to a
// workbook (the list's rows or one evaluation's items).

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QCheckBox;
class QLabel;

namespace tarvik {

class DBDateEdit;
class DataGrid;

// The list label of an evaluation's status: "未审核", "已审核", "已确认", "已隐藏", else "未知".
QString SiteEvaluationStatus(const QString& code);

// Writes the grid's shown columns over its rows into a workbook as the evaluation forms export:
// titles first, each value trimmed and without line breaks, dealer numbers ("fwzh") kept as text.
// Answers whether the file was written.
bool WriteEvaluationWorkbook(const DataGrid& grid, const QString& file, QString* error = nullptr);

class Txckhgl : public ListForm {
    Q_OBJECT
  public:
    Txckhgl();

    QCheckBox *ReportCheck, *ReviewCheck;
    DBDateEdit *ReportFrom, *ReportTo, *ReviewFrom, *ReviewTo;
    QLabel *CountLabel, *AverageLabel, *WaitLabel;
    ClientDataSet* cds_xcglkhnr; // the items of the current evaluation
    FormAction *SearchAction, *ExportAction, *CloseAction, *OpenAction;

    void RunSearch();
    void OpenEvaluation();
    void LoadItems();
    // The export of a grid (the list's or the viewer's items), asked for its file.
    void ExportGrid(DataGrid* grid);

  protected:
    QueryBuilder buildQuery() override;
};

// Not the platform save: a read-only evaluation, it writes nothing.
class Txckh : public DocumentForm {
    Q_OBJECT
  public:
    explicit Txckh(Txckhgl* list);

    QLabel* Stamp;
    DataGrid* ItemGrid;
    FormAction *ExportAction, *CloseAction, *NextAction, *PriorAction;

    void SetState();
    void Move(bool forward);

  private:
    Txckhgl* list_;
};

} // namespace tarvik
