/*
 * Builds the picker dialog and runs its search and its choice, leaving the query and the writing
 * of the chosen record to subclasses through buildQuery() and write(). The first show sets the
 * filters and searches; the rows go into the dataset the grid displays, and a double-click leads
 * to choose(). Both datasets come from the caller and are held through QPointer, so one destroyed
 * in the meantime reads as null.
 */
#include "prospects/linkpicker.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

LinkPicker::LinkPicker(const QString& linkTarget, ClientDataSet* target, ClientDataSet* rows, QWidget* parent)
    : QDialog(parent), LinkTarget(linkTarget), target_(target), rows_(rows) {
    setWindowTitle(QStringLiteral("客户关联选择"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("检索"), this, [this] { RunGuarded([this] { search(); }); });
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    layout->addWidget(bar);
    auto* panel = new QGridLayout;
    dateFrom = new DBDateEdit(this);
    dateTo = new DBDateEdit(this);
    branch = new QLineEdit(this);
    customer = new QLineEdit(this);
    customer->setObjectName(QStringLiteral("customer"));
    panel->addWidget(new QLabel(QStringLiteral("接洽日期"), this), 0, 0);
    panel->addWidget(dateFrom, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    panel->addWidget(dateTo, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("销售网点"), this), 1, 0);
    panel->addWidget(branch, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("客户名称"), this), 1, 2);
    panel->addWidget(customer, 1, 3);
    layout->addLayout(panel);
    grid = new DataGrid(this);
    grid->setToolTip(QStringLiteral("双击鼠标打开接待详细内容"));
    grid->setDataSet(rows);
    layout->addWidget(grid, 1);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { choose(); }); });
    resize(900, 500);
}

// shownOnce_ keeps a later show of the same dialog from resetting filters the user has changed and
// from searching again. The filters get their starting values before search() asks for the query.
void LinkPicker::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    SetMonthToDate(dateFrom, dateTo);
    LockToBranch(branch);
    customer->setFocus();
    RunGuarded([this] { search(); });
}

void LinkPicker::search() {
    const QueryBuilder q = buildQuery();
    q.applyTo(*rows_);
    rows_->Open();
}

QString LinkPicker::chosen(const char* field) const {
    return FieldText(rows_, QString::fromLatin1(field));
}

void LinkPicker::put(const char* field, const QString& value) {
    SetFieldText(target_, QString::fromLatin1(field), value);
}

// Needs an open result with at least one row and an open target, else the double-click does
// nothing. When write() returns false the dialog stays open and the caller gets no accepted
// result.
void LinkPicker::choose() {
    if (!rows_ || !rows_->Active() || rows_->IsEmpty() || !target_ || !target_->Active()) return;
    if (write()) accept();
}

} // namespace tarvik
