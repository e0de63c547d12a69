#pragma once

// The acquisition list "收购车辆" (ESC_SG): the approved seller prospects not yet bought in (tab
// 未建档) and the deals of the month (the other tabs filter the fetched deals by state), with new,
// open, void, delete, print, export and the spreadsheet import of deals.

#include "platform/ui/listform.h"

class QLineEdit;
class QTabBar;
class QStackedWidget;

namespace tarvik {

class DealSearchPanel;
class ImportColumnWidths;
class Sheet;

// The acquisition sheet as the import procedure takes it (sp_esc_cg_import): the rows from row 2
// until the first whose first cell is empty, columns 1 to 55 by their deal columns (dates as
// "yyyymmdd", other cells their trimmed text), with the dealer and the operator. *rows: the rows read.
QString DealSheetDocument(const Sheet& sheet, const QString& dealer, const QString& operatorName, int* rows = nullptr);
// The first cell of the sheet's rows wider than its column of the deals (`widths` of esc_jy), as the
// reason naming its row and column; empty when all fit.
QString DealSheetRefusal(const Sheet& sheet, const ImportColumnWidths& widths);

class Tesc_cg_f : public ListForm {
    Q_OBJECT
  public:
    Tesc_cg_f();
    ~Tesc_cg_f() override;

    DealSearchPanel* Search;
    QTabBar* Tabs;
    QString HeadOfficeApproval = QStringLiteral("0"); // "1" when the dealer's ESCZBSH is "1"
    DataGrid* ProspectGrid;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *VoidAction, *PrintAction, *ExportAction,
        *ImportAction, *HelpAction, *CloseAction;

    // 检索 with its right check; the editor calls it after a save and a state step.
    Q_INVOKABLE void RunSearch();
    void NewClick();
    void OpenClick();
    void DeleteClick();
    void VoidClick();
    void PrintClick();
    void ImportClick();
    bool prospectTab() const;

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void tabChanged();
    void searchProspects();
    bool hasDeals() const;
    QStackedWidget* pages_;
};

} // namespace tarvik
