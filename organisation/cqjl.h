#pragma once

// "排班/考勤记录": two monthly sheets per staff member of the dealer or branch, the attendance sheet
// ("考勤", lb empty) and the shift schedule ("排班"), one row per staff member and month with a cell
// per day holding a symbol of the sheet's legend. Days past the month are hidden; the day columns
// are captioned with their weekday.

#include "platform/ui/listform.h"

#include <QStringList>

class QComboBox;
class QTabBar;

namespace tarvik {

class DataGrid;

class Tcqjlf : public ListForm {
    Q_OBJECT
  public:
    Tcqjlf();

    enum Page { Attendance, Schedule };
    QTabBar* Pages;
    QComboBox *YearBox[2], *MonthBox[2];
    DataGrid* Grids[2];
    FormAction *QueryAction, *HelpAction, *CloseAction, *AddAction, *DeleteAction, *ExportAction, *SaveAction,
        *ChangeAction;

    Page page() const;
    void SetPage(Page page);
    void Query();
    void AddStaff();
    void Save();
    void DeleteRow();
    void ExportSheet();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void showDays(int year, int month);
    QString month_;           // "yyyyMM" of the last query: the month of new rows
    QStringList departments_; // bm per row, for drawing equal departments once
};

} // namespace tarvik
