#pragma once

// "运营评估": the manufacturer's evaluations of the dealer's operation (lckhml with their scored
// items lckhnr), searched, counted by company, representative, item, quarter, province and city,
// the dealers not evaluated yet, one evaluation in the viewer "运营评估" and one item across
// evaluations in "流程考核明细". Nothing here writes to the evaluations.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

#include <QComboBox>
#include <functional>

class QDateEdit;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DataGrid;

// A combo box typed in upper case whose items are read anew each time its list drops down.
class RefilledComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit RefilledComboBox(std::function<QStringList()> items, QWidget* parent = nullptr);
    void showPopup() override;

  private:
    std::function<QStringList()> items_;
};

class Tlckhgl : public ListForm {
    Q_OBJECT
  public:
    enum Page { Query, ByCompany, ByRepresentative, ByItem, ByQuarter, ByProvince, ByCity, NotEvaluated };

    Tlckhgl();
    ~Tlckhgl() override;

    QDateEdit *FromDate, *ToDate;
    QComboBox *CompanyBox, *RepresentativeBox, *ProvinceBox, *CityBox;
    QLabel *CountLabel, *AverageLabel, *WaitLabel;
    QTabBar* Tabs;
    DataGrid *CompanyGrid, *RepresentativeGrid, *ItemGrid, *QuarterGrid, *ProvinceGrid, *CityGrid,
        *NotEvaluatedGrid;
    FormAction *SearchAction, *OpenAction, *StatisticsAction, *NotEvaluatedAction, *ExportAction,
        *CloseAction;

    Page page() const;
    void showPage(Page p);
    void RunSearch();
    void RunStatistics();
    void ListNotEvaluated();
    void OpenEvaluation();
    void OpenItemDetail();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    // The filter of the panel as the statistics read it, kept for the item detail.
    struct Scope {
        QString from, to, company, representative, province, city;
    };
    Scope panelScope() const;
    // The values of the statistics' condition (and of the item detail that follows one).
    static Params statisticsParams(const Scope& s);
    // Opens the dataset with the statement under the wait text; an error empties the wait area and
    // shows `failed` (caption "出错信息"). Answers whether it opened.
    bool openOrTell(ClientDataSet* ds, const QueryBuilder& q, const QString& failed);
    void pageChanged(int index);
    QStackedWidget* stack_ = nullptr;
    Scope statisticsScope_;
};

// Not the platform save: a read-only evaluation, it writes nothing.
class Tlckh : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tlckh(QWidget* parent = nullptr);

    QLabel *StatusLabel, *CountLabel;
    DataGrid* ItemsGrid;
    FormAction *PriorAction, *NextAction, *CloseAction;

    // The current evaluation of the list: its status, items, count of the quarter and the moves.
    void ShowEvaluation();
    void Move(bool forward);
};

class Tlckhmx : public QDialog {
    Q_OBJECT
  public:
    explicit Tlckhmx(QWidget* parent = nullptr);
    DataGrid* Grid;
};

} // namespace tarvik
