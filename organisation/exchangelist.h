#pragma once

// The lists of the manufacturer exchange (notices, letters, training, tasks): a date range, the
// count, the wait box and one search: the right checked, the wait text shown, the first status tab
// chosen, the rows read for the dealer and the range (both ends included), the tab's filter applied
// on the loaded rows and the rows counted; "您选择的范围内没有数据记录。" when there are none and
// "检索数据出错，请重试。            " when the search fails. Status tabs filter the loaded rows; the
// first tab may show more columns than the others.

#include "platform/ui/datagrid.h"
#include "platform/ui/listform.h"

#include <QHash>

class QLabel;
class QTabBar;

namespace tarvik {

class DBDateEdit;

struct ExchangeListSetup {
    ListFormSetup list;
    QString fromLabel = QStringLiteral("起始日期");
    QString countCaption = QStringLiteral("共计纪录数：");
    bool monthSoFar = true; // the range opens on the month so far, else on today alone
    QString searchRight;    // checked with CheckCzyQx before every search
    QString emptyText =
        QStringLiteral("您选择的范围内没有数据记录。"); // in the wait box when nothing was found
    int emptyDelayMs = 0; // the wait text stays this long before the empty text replaces it
};

struct StatusTab {
    const char* caption;
    const char* filter; // on the loaded rows ("zt='1'"); "" none
};

class ExchangeList : public ListForm {
    Q_OBJECT
  public:
    explicit ExchangeList(const ExchangeListSetup& setup, QWidget* parent = nullptr);

    DBDateEdit *rq1_dtp, *rq2_dtp;
    QLabel* wait_pbx;
    QTabBar* Tabs = nullptr;

    // Tabs over the grid; the first shows `first`, the others `others` (empty: the same).
    void setStatusTabs(const QVector<StatusTab>& tabs, const QVector<GridColumn>& first,
                       const QVector<GridColumn>& others = {});
    // The search of the list (the right, the wait text, the rows, the tab, the count).
    bool RunSearch();
    // The tab's filter on the loaded rows and the count that follows it.
    void ApplyTab();
    int tab() const;
    // The current row's status set and applied at once; a refused change is cancelled with the
    // message (caption "出错信息").
    void ChangeStatus(const QString& zt, const QString& failure);
    // The current row deleted after "确认要删除选中的报告单吗？" and applied at once; refused: as above.
    void DeleteCurrent(const QString& failure);

  protected:
    // What a tab enables (void, restore, ...), before its filter is applied.
    virtual void tabShown(int index) { (void)index; }
    // The statement's terms beyond the dealer and the range.
    virtual QueryBuilder buildQuery() override = 0;
    void showCount();

  private:
    ExchangeListSetup setup_;
    QVector<StatusTab> tabs_;
    QVector<GridColumn> first_, others_;
};

// The cells of the exchange lists: a status column in red with the label of its code ("未知" for a
// code outside them), and attachment columns that show a red "※" when they hold a path.
struct ExchangeCells {
    QString statusField;                  // "" none
    QHash<QString, QString> statusLabels; // code -> label
    QStringList attachmentFields;
};
CellPainter ExchangeCellPainter(const ExchangeCells& cells);

} // namespace tarvik
