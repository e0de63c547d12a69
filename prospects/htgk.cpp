/*
 * Searches pending prospects and hands the number of the double-clicked one to the caller's
 * dataset. search() turns the panel's filters into a query and reopens the shared dm->cds_gkjd,
 * which feeds the grid; choose() then reads that dataset's current row and writes its zyh into
 * target_, in a field that depends on PickPurpose. The constructor runs no search, so until the
 * first one the grid is bound to whatever the shared dataset already holds.
 */
#include "prospects/htgk.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectcolumns.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Thtgkf::Thtgkf(const QString& pickPurpose, ClientDataSet* target, QWidget* parent)
    : QDialog(parent), PickPurpose(pickPurpose), target_(target) {
    setObjectName(QStringLiteral("htgkf"));
    setWindowTitle(QStringLiteral("客户信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("检索"), this,
                   [this] { RunAction({.rightCode = QStringLiteral("B010201")}, [this] { search(); }); });
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    layout->addWidget(bar);
    auto* panel = new QHBoxLayout;
    customer = new QLineEdit(this);
    phone = new QLineEdit(this);
    approvedOnly = new QCheckBox(QStringLiteral("已审核"), this);
    approvedOnly->setChecked(true);
    limit = new QComboBox(this);
    limit->addItems({QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"),
                     QStringLiteral("10000"), QStringLiteral("50000"), QStringLiteral("全部")});
    limit->setToolTip(QStringLiteral("检索结果取多少条"));
    panel->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    panel->addWidget(customer);
    panel->addWidget(new QLabel(QStringLiteral("电话"), this));
    panel->addWidget(phone);
    panel->addWidget(approvedOnly);
    panel->addWidget(new QLabel(QStringLiteral("检索条数"), this));
    panel->addWidget(limit);
    countLabel = new QLabel(this);
    panel->addWidget(countLabel, 1);
    layout->addLayout(panel);
    grid = new DataGrid(this);
    LabelProspectFields(dm->cds_gkjd);
    grid->setDataSet(dm->cds_gkjd);
    // The pending prospects' columns, the customer's name second: every field in the dataset's order
    // put the name out of sight at the right.
    grid->setColumns(PendingProspectColumns());
    layout->addWidget(grid, 1);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { choose(); }); });
    connect(grid, &DataGrid::titleClicked, this,
            [](const QString& field) { SortDataSetByColumn(dm->cds_gkjd, QString(), field); });
    resize(900, 500);
}

void Thtgkf::search() {
    // The scope object lives until the function returns, so it spans both the query and the count.
    BusyScope busy(grid);
    QueryBuilder q(TrafficSql("pending_prospects"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(customer->text()))
        .optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(phone->text()));
    // coalesce makes a null qrr count as empty, so both kinds of unapproved row drop out.
    if (approvedOnly->isChecked()) q.where(QStringLiteral("coalesce(qrr, '') <> ''"));
    ScopeToOperator(q, {.dealerColumn = QString(), .salespersonColumns = {QStringLiteral("czy")}});
    bool counted = false;
    // The entry "全部" is not a number, so toInt clears counted and no limit is added; "500" gives "
    // limit 500".
    const int rows = limit->currentText().trimmed().toInt(&counted);
    // LIMIT closes an SQL statement, so it is appended after the filters.
    if (counted && rows > 0) q.append(QStringLiteral(" limit %1").arg(rows));
    q.applyTo(*dm->cds_gkjd);
    dm->cds_gkjd->Open();
    // The count is that of the opened dataset: with a limit of 500 it does not exceed 500, however
    // many prospects match.
    countLabel->setText(QStringLiteral("共检索到【 %1 】份客户接待纪录").arg(dm->cds_gkjd->RecordCount()));
}

void Thtgkf::choose() {
    ClientDataSet* p = dm->cds_gkjd;
    // target_ is a QPointer and turns null if the caller's dataset is destroyed, so that case ends
    // here along with a closed dataset or an empty list.
    if (!p->Active() || p->IsEmpty() || !target_ || !target_->Active()) return;
    const QString zyh = FieldText(p, QStringLiteral("zyh"));
    // A purpose that matches neither branch writes nothing and leaves the dialog open.
    if (PickPurpose == QLatin1String("xshtxjf")) {
        // Unticking the approved box lists unapproved prospects too, so a contract needs its own
        // check here. After the message the dialog stays open for another choice.
        if (FieldText(p, QStringLiteral("qrr")).isEmpty()) {
            MessageBox(QStringLiteral("该潜在客户信息还未审核。"), QStringLiteral("提示"),
                       MsgIcon::Information);
            return;
        }
        SetFieldText(target_, QStringLiteral("gkjdh"), zyh);
        accept();
    } else if (PickPurpose == QLatin1String("gkjdnrf")) {
        // The quote keeps the number in gkjdbh, not in the contract's gkjdh, and takes unapproved
        // prospects as well.
        SetFieldText(target_, QStringLiteral("gkjdbh"), zyh);
        accept();
    }
}

} // namespace tarvik
