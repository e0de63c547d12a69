/*
 * Lets the dealer enter the write-off material straight into the list's current plan. The
 * constructor lays out controls bound to the list's plan set, choosing boxes, captions and the
 * print button from the family's descriptor. What is typed goes into that shared set and reaches
 * the server in submit(); closeQuery() takes it back unless submit() has succeeded. The submitted_
 * flag connects the two.
 */
#include "programmes/planwriteoff.h"

#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "programmes/planfamily.h"
#include "programmes/planlist.h"
#include "programmes/planprint.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

PlanWriteOffForm::PlanWriteOffForm(PlanListForm& list)
    : EntryForm(&list), list_(list) {
    const PlanFamily& f = list.family();
    ClientDataSet* plans = list.planSet();
    // The object name is the descriptor's form name without its first character.
    setObjectName(QString::fromLatin1(f.writeOffForm).mid(1));
    setWindowTitle(QStringLiteral("核销材料提报"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    // The Opening family gets larger icons here and larger buttons below. The buttons are sized
    // after the last action is added, because they are looked up from the bar's actions.
    if (f.kind == PlanKind::Opening) bar->setIconSize(QSize(32, 32));
    SubmitAction = AddToolAction(this, bar, QStringLiteral("提报"), [this] { submit(); });
    // Without an application template the button is not made and PrintAction stays null.
    if (f.applicationTemplate)
        PrintAction = AddToolAction(this, bar, QStringLiteral("打印"), [this] {
            if (list_.planSet()->Active() && !list_.planSet()->IsEmpty()) PrintPlanForm(list_, PlanPrint::Application);
        });
    CloseAction = AddToolAction(this, bar, QString::fromUtf8(f.writeOffCloseCaption), [this] { reject(); });
    if (f.kind == PlanKind::Opening)
        for (QAction* a : bar->actions())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setMinimumSize(72, 48);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Binds a column of the current plan. Editing is the default, and the maker's remark at the
    // end passes true to stay read-only.
    const auto bound = [&](const char* column, Editor editor, bool readOnly = false) {
        return CreateBoundControl(plans, {.field = QLatin1String(column), .editor = editor, .readOnly = readOnly}, this);
    };
    if (f.courierBoxes) {
        for (const auto& [caption, column] : {std::pair{"快递单号", "kddh"}, std::pair{"快递公司", "kdgs"}}) {
            grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignRight);
            grid->addWidget(bound(column, Editor::Text), row, 1, 1, 5);
            ++row;
        }
    }
    // One count takes three grid columns: caption, box and unit. The left boxes start at column 0
    // and the right ones at 3, which is why the wide fields span five columns after their label.
    const auto countBox = [&](const PlanMaterialBox& b, int r, int column) {
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), this), r, column, Qt::AlignRight);
        grid->addWidget(bound(b.column, Editor::Digits), r, column + 1);
        grid->addWidget(new QLabel(QString::fromUtf8(b.unit), this), r, column + 2);
    };
    // Both lists are read with the same index, so materialRight needs at least as many entries as
    // materialLeft. With the two courier rows above, the first pair stands in row 2.
    for (int i = 0; i < f.materialLeft.size(); ++i) {
        countBox(f.materialLeft[i], row + i, 0);
        countBox(f.materialRight[i], row + i, 3);
    }
    row += int(f.materialLeft.size());
    grid->addWidget(new QLabel(QStringLiteral("经销商备注"), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(bound("hxmemo", Editor::Memo), row++, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("厂家备注"), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(bound("hxzbmemo", Editor::Memo, true), row++, 1, 1, 5);
}

// Writes the plan set's changes to the server. On failure the form stays open with the entries in
// place, so the user can submit again.
void PlanWriteOffForm::submit() {
    ClientDataSet* plans = list_.planSet();
    if (!ApplyChanges(*plans)) {
        Say(QStringLiteral("核销材料提报失败."));
        return;
    }
    Say(QStringLiteral("核销材料提报成功."));
    list_.refreshPlans();
    // Set before accept(), so that a closeQuery() during closing does not cancel anything.
    submitted_ = true;
    accept();
}

bool PlanWriteOffForm::closeQuery() {
    // Closing without a successful "提报" leaves the plan as it was before the form opened.
    ClientDataSet* plans = list_.planSet();
    if (!submitted_ && plans->Active()) {
        // Cancel ends an edit that is not yet posted; CancelUpdates then drops the posted changes
        // still waiting in the set. Either one alone would leave some of the typed values in the
        // list.
        if (plans->State() == dsEdit || plans->State() == dsInsert) plans->Cancel();
        plans->CancelUpdates();
    }
    return true;
}

} // namespace tarvik
