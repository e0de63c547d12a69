#pragma once

// The vehicle order list "订单": the dealer's orders by ordering date, work number, kind and status;
// new normal and special orders, opening an order for editing or viewing, deleting an order not
// sent yet, the production state, the fee applications and the discount request of an order, and
// four statistics views of which the dispatch view is printed and exported.

#include "platform/ui/listform.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;

class Tddmlf : public ListForm {
    Q_OBJECT
  public:
    Tddmlf();
    ~Tddmlf() override;

    enum Page { Results = 0, ByMonth = 1, ByType = 2, BySeries = 3, Dispatch = 4 };

    // The search, as 检索 runs it (the editors call it after a save).
    void RunSearch();

    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QLineEdit* NumberEdit;
    QComboBox* KindBox;
    QComboBox* StatusBox;
    DBComboBox* CompanyBox;
    QTabBar* Tabs;
    DataGrid* MonthGrid;
    DataGrid* TypeGrid;
    DataGrid* SeriesGrid;
    DataGrid* DispatchGrid;
    FormAction *SearchAction, *NewAction, *SpecialAction, *OpenAction, *DeleteAction, *NetworkAction,
        *SupportAction, *DiscountAction, *ProductionAction, *StatsAction, *PrintAction, *ExportAction,
        *HelpAction, *ChartAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    Page page() const;
    void showPage(Page page);
    bool resultRows() const; // the result tab shows rows
    void newOrder(bool special);
    void openOrder();
    void deleteOrder();
    void application(bool network);
    void discount();
    void production();
    void statistics();
    void printDispatch();
    void exportDispatch();
    double shopSubsidy();
    void openEditor(bool special, const QString& mode, double award, double subsidy, const QString& sqcx);
    QStackedWidget* stack_;
    bool filling_ = false;
};

// The lines of an order "订单明细", read only.
class Tddnrf : public QDialog {
    Q_OBJECT
  public:
    explicit Tddnrf(QWidget* parent = nullptr);
    DataGrid* Grid;
};

} // namespace tarvik
