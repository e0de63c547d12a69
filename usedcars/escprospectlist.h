#pragma once

// What the used-car buyer and seller prospect lists share: the search panel (reception dates,
// customer name, mobile), the outcome tabs over the one list dataset (全部, 待定, 已成交, 已战败 filter
// the loaded rows; 待跟进 reads the due prospects afresh), the visibility rule, deleting under the
// side's state rule, text messages to the list and the export. Each list names its side.

#include "platform/ui/listform.h"

#include <QStringList>
#include <functional>

class QTabBar;
class QLineEdit;

namespace tarvik {

class DigitEdit;
struct DateRangeControls;

struct UsedCarListSide {
    const char* formName;   // "esc_qzkh_f"
    ClientDataSet* dataSet; // the Tdm2 list dataset
    const char* table;      // esc_jxs_gkjd or esc_jxs_gkjd_sg
    const char* dateColumn; // jqrq or rq
    const char* nameColumn; // khdw or khmc
    QStringList salespersonColumns;
    const char* followUpSide; // "XS" or "SG"
    const char* searchRight;  // B090301 / B090101
    const char* newRight;
    const char* openRight;
    const char* deleteRight;
    const char* smsRight;
};

class UsedCarProspectList : public ListForm {
    Q_OBJECT
  public:
    enum Tab { All, Pending, Won, Lost, Due };

    QLineEdit* CustomerEdit; // 客户名称
    DigitEdit* MobileEdit;   // 电话
    QTabBar* Tabs;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction,
        *FollowUpAction = nullptr, *SmsAction, *ExportAction, *HelpAction, *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    QString fromDate() const;
    QString toDate() const;
    void setDates(const QString& from, const QString& to);

    // 检索 with its right check; the editors call it after a save and when they close.
    Q_INVOKABLE void RunSearch();

  protected:
    explicit UsedCarProspectList(const UsedCarListSide& side);
    ~UsedCarProspectList() override;

    // The list's own terms after the dealer, dates, name and mobile.
    virtual void addTerms(QueryBuilder& q) { (void)q; }
    // Whether the current row may be deleted; false after the refusal was shown.
    virtual bool mayDelete() = 0;
    // The state the delete statement asks of the row ("" for none) besides the side's rule.
    virtual QString deleteCondition() const = 0;
    virtual void afterDelete() {}
    // Whether the due list is limited to the visible salespeople.
    virtual bool dueLimited() const = 0;
    virtual void newClick() = 0;
    virtual void openClick() = 0;

    // The tabs over the grid and the tool bar; a list with follow-ups passes what 跟进 does.
    void buildTabsAndActions(bool outerAll, const std::function<void()>& followUp);
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShownList(); // the head-office link and the month to date
    void showCount(const QString& text);
    void shownCount(); // "共计[ n ]份订单"
    bool hasRows() const;
    QString current(const char* field) const;

    UsedCarListSide side_;

  private:
    void tabChanged();
    void loadDue();
    void deleteClick();
    void smsClick();
    void exportClick();
    DateRangeControls* dates_;
    bool changingTab_ = false;
};

} // namespace tarvik
