#pragma once

// The order plan list "订货计划": the dealer's plans of one kind (forecast, revision, confirmation),
// new normal and special plans, opening a plan in the editor its state allows or in its details,
// deleting plans not yet reviewed, the review remark, and the planned and confirmed cars by
// material number and by series with a chart.

#include "core/dispatch.h"
#include "orders/dhjhrules.h"
#include "platform/ui/listform.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DataGrid;
class DBComboBox;
class MaskEdit;

class Tdhjhf : public ListForm, public DispatchTarget {
    Q_OBJECT
  public:
    Tdhjhf();
    ~Tdhjhf() override;

    enum Page { Results = 0, ByMaterial = 1, BySeries = 2 };

    // The kind chosen (计划状态); choosing one sets the caption and does not search.
    PlanKind Kind() const;
    void SetKind(PlanKind kind);
    void DispatchArgument(const QString& functionCode, const QString& argument) override;

    // The search, as 检索 runs it without the right check (the editors call it after a save).
    void RunSearch();
    // The trimmed review result of the plan opened last (the editors' line deletion reads it).
    QString OpenedReviewResult;

    QLineEdit* NumberEdit;
    DBComboBox* TypeBox;
    QLineEdit* CompanyEdit;
    QComboBox* ReviewBox;
    MaskEdit* MonthFrom;
    MaskEdit* MonthTo;
    QButtonGroup* KindGroup;
    QTabBar* Tabs;
    DataGrid* MaterialGrid;
    DataGrid* SeriesGrid;
    FormAction *SearchAction, *NewAction, *SpecialAction, *OpenAction, *DeleteAction, *RemarkAction,
        *StatsAction, *ChartAction, *HelpAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;

  private:
    bool right(int button) const;
    void showPage(Page page);
    Page page() const;
    void newPlan(bool special);
    void openPlan();
    void deletePlan();
    void showRemark();
    void statistics();
    void chart();
    bool loadPlan(const QString& zyh);
    void openEditor(PlanView view, const QString& sqcx);
    void showDetails(const QString& prefix);
    QStackedWidget* stack_;
};

// The details of a plan "订货计划明细": its lines, read only.
class Tdhjhmxf : public QDialog {
    Q_OBJECT
  public:
    explicit Tdhjhmxf(QWidget* parent = nullptr);
    DataGrid* Grid;
};

// The review remark "审核备注" of the list's current plan; typing changes the list row only.
class Tshbzf : public QDialog {
    Q_OBJECT
  public:
    explicit Tshbzf(QWidget* parent = nullptr);
};

} // namespace tarvik
