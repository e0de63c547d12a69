#pragma once

// The plan list of a family ("促销活动计划", "Corvel车·Velisto专区", ...): plans submitted in a period
// by status, and from the current plan its editor, items, media, review opinions, write-off material,
// attachment, deletion, settlement request and approval form. One list for the six families; what
// differs stands in the family's descriptor (planfamily.h). The list owns the record sets of the
// roadshow and remote families; the others work on those of the data modules.

#include "platform/ui/listform.h"
#include "programmes/planfamily.h"

#include <QPointer>

class QComboBox;
class QTabBar;

namespace tarvik {

class DBDateEdit;

class PlanListForm : public ListForm {
    Q_OBJECT
  public:
    explicit PlanListForm(PlanKind kind);
    ~PlanListForm() override;

    const PlanFamily& family() const { return family_; }
    ClientDataSet* planSet() const { return dataSet(); }
    ClientDataSet* itemSet() const { return items_; }
    ClientDataSet* mediaSet() const { return media_; }
    // The lines of the printed forms (the roadshow list's own, the data module's otherwise).
    ClientDataSet* linesSet() const { return lines_; }

    // The plan set read again with its last statement, keeping the current plan.
    void refreshPlans();
    // The plan set holding the one plan (after its item or media list closed).
    void reloadOnePlan(const QString& zyh);

    QComboBox* StatusBox;
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QTabBar* Pages;
    FormAction *SearchAction = nullptr, *NewAction = nullptr, *OpenAction = nullptr, *ReviewAction = nullptr,
               *DownloadAction = nullptr, *DeleteAction = nullptr, *ItemsAction = nullptr, *MediaAction = nullptr,
               *SettleAction = nullptr, *MaterialAction = nullptr, *ApprovalAction = nullptr,
               *StatisticsAction = nullptr, *ExportAction = nullptr, *CloseAction = nullptr;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void newPlan();
    void openPlan();
    void showReview();
    void download();
    void deletePlan();
    void showLines(bool items);
    void settle();
    void material();
    void openEditor(const QString& mode, const QString& companyName);

    const PlanFamily& family_;
    ClientDataSet* items_ = nullptr;
    ClientDataSet* media_ = nullptr;
    ClientDataSet* lines_ = nullptr;
    QPointer<QWidget> review_;
};

// The six lists, one class each (the main window keeps one live form per class).
class Tewcxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Tewcxmlf() : PlanListForm(PlanKind::Promotion) {}
};
class Txzcxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Txzcxmlf() : PlanListForm(PlanKind::Roadshow) {}
};
class Tencxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Tencxmlf() : PlanListForm(PlanKind::QuotaAd) {}
};
class Tzxcxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Tzxcxmlf() : PlanListForm(PlanKind::Special) {}
};
class Tkycxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Tkycxmlf() : PlanListForm(PlanKind::Opening) {}
};
class Tyccxmlf : public PlanListForm {
    Q_OBJECT
  public:
    Tyccxmlf() : PlanListForm(PlanKind::Remote) {}
};

// A list statement of the plans ("select m.* from … m left join … p …") over the plan table's columns:
// every column from the plan, the eight pictures from the table joined on nothing, so that the list
// carries them empty and the editor fetches those of its plan.
QString PlanListStatement(const QString& sql, const QStringList& tableColumns);

// The open list of a family, null when none is open.
PlanListForm* OpenPlanList(PlanKind kind);

} // namespace tarvik
