/*
 * Turns a plain list form into a set of tabs: the search result, optional further grids and the
 * statistics pages. When the operator changes the tab, tabChanged runs the search or statistics
 * action that belongs to the page, while the code that adds or preselects pages blocks the tab
 * signals so that no query starts by itself. Statistics take their dates from the two date
 * filters, so addDateRange has to run before runStatistics. Pages that stand before the statistics
 * pages have to be inserted before addStatsPages.
 */
#include "prospects/visitlist.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectcolumns.h"
#include "prospects/visitforms.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

VisitListForm::VisitListForm(const ListFormSetup& decl, const QString& resultCaption, QWidget* parent)
    : ListForm(decl, parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    // tabs_ takes the grid's place in the form's layout; the page layout below then takes the grid
    // over.
    layout()->replaceWidget(grid(), tabs_);
    resultPage_ = new QWidget(tabs_);
    auto* page = new QVBoxLayout(resultPage_);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(grid(), 1);
    tabs_->addTab(resultPage_, resultCaption);
    // Connected only after the first page is in, since adding the first tab already changes the
    // current one and would call tabChanged during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
}

void VisitListForm::addDateRange(const QString& label) {
    from_ = addFilter(label, new DBDateEdit);
    from_->setObjectName(QStringLiteral("date_from"));
    to_ = addFilter(QStringLiteral("至"), new DBDateEdit);
    to_->setObjectName(QStringLiteral("date_to"));
    SetMonthToDate(from_, to_);
}

MaskEdit* VisitListForm::addTimeFilter(const QString& label) {
    return addFilter(label, new MaskEdit(QStringLiteral("!99:99:99;0;_")));
}

void VisitListForm::addStatsPages(const QVector<StatsPageSpec>& pages) {
    const QSignalBlocker block(tabs_);
    stats_ = new StatsPages(tabs_, pages, this);
}

void VisitListForm::addUnderResultGrid(QWidget* widget) {
    resultPage_->layout()->addWidget(widget);
}

// StatsPages remembers each tab index as it was when its page was added, so a page inserted here
// afterwards would shift them.
int VisitListForm::addGridTab(QWidget* page, const QString& caption) {
    const QSignalBlocker block(tabs_);
    return tabs_->insertTab(tabs_->indexOf(resultPage_) + 1, page, caption);
}

void VisitListForm::addPendingProspectsPage(const QString& caption) {
    pendingPage_ = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(pendingPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    pendingGrid_ = new DataGrid(pendingPage_);
    pendingGrid_->setObjectName(QStringLiteral("pending_grid"));
    LabelProspectFields(dm->cds_gkjd); // the columns without a caption of their own
    pendingGrid_->setDataSet(dm->cds_gkjd);
    pendingGrid_->setColumns(PendingProspectColumns());
    layout->addWidget(pendingGrid_);
    const QSignalBlocker block(tabs_);
    tabs_->insertTab(0, pendingPage_, caption);
    // The page is built even when switched off; a hidden tab keeps its index, so the tabs behind
    // it count the same either way.
    tabs_->setTabVisible(0, ShowPendingTabs == QStringLiteral("1"));
}

void VisitListForm::showFirstPage() {
    const QSignalBlocker block(tabs_);
    const bool pending = pendingPage_ && ShowPendingTabs == QStringLiteral("1");
    tabs_->setCurrentWidget(pending ? pendingPage_ : resultPage_);
}

bool VisitListForm::pendingPageShown() const {
    return pendingPage_ && tabs_->currentWidget() == pendingPage_;
}

// q is a copy, so the operator limit added here doesn't reach the caller's statement. The limit
// gets the salesperson column czy and no dealer column.
void VisitListForm::searchPendingProspects(QueryBuilder q, bool exempt) {
    BusyScope busy(pendingGrid_);
    if (!exempt)
        ScopeToOperator(q, {.dealerColumn = QString(), .salespersonColumns = {QStringLiteral("czy")}});
    q.applyTo(*dm->cds_gkjd);
    dm->cds_gkjd->Open();
    countLabel()->setText(QStringLiteral("共检索到【 %1 】份潜在客户纪录").arg(dm->cds_gkjd->RecordCount()));
    countLabel()->show();
}

// The base class may refuse the close, so the prospect dataset on dm is closed only once the event
// is accepted.
void VisitListForm::closeEvent(QCloseEvent* event) {
    ListForm::closeEvent(event);
    if (pendingPage_ && event->isAccepted()) dm->cds_gkjd->Close();
}

bool VisitListForm::resultTabShown() const {
    return tabs_->currentWidget() == resultPage_;
}

bool VisitListForm::statsPageShown(StatsPage* page) const {
    return stats_ && stats_->pageAt(tabs_->currentIndex(), page);
}

// Either branch leads to one search; calling search() after the tab change as well would query
// twice.
void VisitListForm::searchOnResultTab() {
    if (!resultTabShown()) {
        tabs_->setCurrentWidget(resultPage_); // the tab change searches
        return;
    }
    search();
}

void VisitListForm::runStatistics() {
    StatsPage page;
    if (!statsPageShown(&page)) return;
    // Cleared first so that the count of an earlier run doesn't stand beside an empty page.
    countLabel()->clear();
    {
        // The inner block ends the busy state before a message box can open.
        BusyScope busy(tabs_->currentWidget());
        stats_->fill(
            page, [this](const QString& a, const QString& b) { return readStatsRows(a, b); },
            fromDate()->value(), toDate()->value());
    }
    int rows = 0;
    qint64 sum = 0;
    // A filled hour page holds a row even when nothing was found, so it passes this test and by
    // default hides the count line through its empty text.
    if (!stats_->total(page, &rows, &sum)) {
        if (statsEmptyMessage(page))
            MessageBox(QStringLiteral("没有找到满足该条件的记录！"), QStringLiteral("提示"),
                       MsgIcon::Information);
        return;
    }
    const QString text = statsCountText(page, rows, sum);
    countLabel()->setText(text);
    countLabel()->setVisible(!text.isEmpty());
}

QString VisitListForm::statsCountText(StatsPage page, int rows, qint64 sum) const {
    if (page == StatsPage::Hours) return QString();
    return QStringLiteral("共【%1】条记录，累计【%2】人！").arg(rows).arg(sum);
}

void VisitListForm::exportShownPage() {
    StatsPage page;
    if (statsPageShown(&page)) {
        stats_->exportPage(page);
        return;
    }
    ClientDataSet* ds = dataSet();
    // A pending or other grid tab exports nothing here, nor does a result list that is closed or
    // empty.
    if (!resultTabShown() || !ds->Active() || ds->IsEmpty()) return;
    const QString file =
        SaveFileDialog(QStringLiteral("Excel文档（*.xls）|*.xls"), QString(), QStringLiteral("xls"));
    if (!file.isEmpty()) ExportDBGridToXls(ds, grid(), file);
}

void VisitListForm::runChart(const QString& countChoice) {
    StatsPage page;
    if (statsPageShown(&page)) stats_->chart(page, countChoice);
}

void VisitListForm::tabChanged(int index) {
    // Pages from addGridTab match neither branch, so showing one starts nothing unless a subclass
    // overrides this.
    if (tabs_->widget(index) == resultPage_ || (pendingPage_ && tabs_->widget(index) == pendingPage_)) {
        if (searchAction) searchAction->run();
    } else if (stats_ && stats_->isStatsTab(index)) {
        if (statsAction) statsAction->run();
    }
}

} // namespace tarvik
