/*
 * Shows the reviewers' opinions on the list's current plan in nested tabs: the phase outside, the
 * reviewer inside. The constructor takes the reviewer chains from the family, reviewerTabs makes
 * one tab set per chain, and reviewerPage binds one slot's date, name and opinion. The controls
 * are bound to the list's own plan set and nothing is copied, so that set has to outlive the
 * dialog, which is a child of the list.
 */
#include "programmes/planreview.h"

#include "platform/ui/controlfactory.h"
#include "programmes/planfamily.h"
#include "programmes/planlist.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// One reviewer's page: "审核日期", "审核人" and "审核意见：" of the slot, read-only.
QWidget* reviewerPage(ClientDataSet* plans, const PlanReviewer& reviewer, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(reviewer.slot));
    auto* grid = new QGridLayout(page);
    const PlanSlotColumns columns = SlotColumns(QString::fromLatin1(reviewer.slot));
    // Binds a field of the current plan read-only, which keeps this dialog from putting the shared
    // set into edit state.
    const auto bound = [&](const QString& field, Editor editor) {
        return CreateBoundControl(plans, {.field = field, .editor = editor, .readOnly = true}, page);
    };
    grid->addWidget(new QLabel(QStringLiteral("审核日期"), page), 0, 0);
    grid->addWidget(bound(columns.date, Editor::Text), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("审核人"), page), 0, 2);
    grid->addWidget(bound(columns.reviewer, Editor::Text), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("审核意见："), page), 1, 0, Qt::AlignTop);
    // The opinion spans the three columns beside its label, and its row takes the spare height.
    grid->addWidget(bound(columns.opinion, Editor::Memo), 1, 1, 1, 3);
    grid->setRowStretch(1, 1);
    return page;
}

QTabWidget* reviewerTabs(ClientDataSet* plans, const QVector<PlanReviewer>& reviewers, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    tabs->setDocumentMode(true);
    for (const PlanReviewer& r : reviewers)
        tabs->addTab(reviewerPage(plans, r, tabs), QString::fromUtf8(r.caption));
    return tabs;
}

} // namespace

PlanReviewForm::PlanReviewForm(PlanListForm& list)
    : QDialog(&list, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    const PlanFamily& f = list.family();
    // The object name is the family's form name without its first character.
    setObjectName(QString::fromLatin1(f.reviewForm).mid(1));
    setWindowTitle(QStringLiteral("审核意见"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    Pages->setTabPosition(QTabWidget::South);
    Application = reviewerTabs(list.planSet(), f.applicationReviewers, Pages);
    Pages->addTab(Application, QStringLiteral("申请审核"));
    // Stays null when the family has no settlement reviewers, so users of this member have to test
    // it.
    Settlement = nullptr;
    if (!f.settlementReviewers.isEmpty()) {
        Settlement = reviewerTabs(list.planSet(), f.settlementReviewers, Pages);
        Pages->addTab(Settlement, QStringLiteral("结算审核"));
    }
    layout->addWidget(Pages);
    resize(560, 360);
}

} // namespace tarvik
