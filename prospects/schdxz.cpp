/*
 * Lets the user pick one market activity and copies its number and theme into the prospect being
 * edited. A search fills the shared data set dm->cds_ewcxml, which the grid displays, and choosing
 * a row writes to dm->cds_gkjdxj and accepts the dialog. That data set must therefore be open on
 * the prospect before the dialog is used.
 */
#include "prospects/schdxz.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

Tschdxzf::Tschdxzf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("schdxzf"));
    setWindowTitle(QStringLiteral("市场活动选择"));
    auto* outer = new QVBoxLayout(this);
    // The panel fills in FromDate and ToDate, which SearchClick reads later. Nothing is searched
    // on opening.
    QHBoxLayout* panel = NewDateRangePanel(this, QStringLiteral("提交日期"), FromDate, ToDate);
    auto* search = new QPushButton(QStringLiteral("检索"), this);
    auto* open = new QPushButton(QStringLiteral("打开"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    panel->addWidget(search);
    panel->addWidget(open);
    panel->addWidget(close);
    outer->addLayout(panel);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(dm->cds_ewcxml);
    Grid->setColumns({{QStringLiteral("zyh"), QStringLiteral("流水号")},
                      {QStringLiteral("hdzt"), QStringLiteral("活动主题")},
                      {QStringLiteral("tjrq"), QStringLiteral("提交日期")},
                      {QStringLiteral("hdksrq"), QStringLiteral("活动开始日期")},
                      {QStringLiteral("hdjsrq"), QStringLiteral("活动结束日期")},
                      {QStringLiteral("hddd"), QStringLiteral("活动地点")},
                      {QStringLiteral("tjr"), QStringLiteral("提交人")}});
    outer->addWidget(Grid, 1);
    connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { SearchClick(); }); });
    connect(open, &QPushButton::clicked, this, [this] { RunGuarded([this] { OpenClick(); }); });
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { OpenClick(); }); });
    // Closing this way leaves the prospect's fields as they were.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    Grid->setFocus();
}

Tschdxzf::~Tschdxzf() {
    // The data set belongs to the data module and outlives the dialog, so the result is closed
    // here. The check on dm covers a dialog destroyed after the data module is gone.
    if (dm && dm->cds_ewcxml->Active()) dm->cds_ewcxml->Close();
}

void Tschdxzf::SearchClick() {
    // The dates go in as eight-digit text, 5 March 2026 as "20260305", and the dealer code limits
    // the result to the dealer's own activities.
    OpenWith(*dm->cds_ewcxml, KhdaSql("activities"),
             {{QStringLiteral("ksrq"), FromDate->date().toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("jsrq"), ToDate->date().toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("jxsh"), DealerCode}});
}

void Tschdxzf::OpenClick() {
    ClientDataSet* list = dm->cds_ewcxml;
    // Before a search, or after one without rows, there is nothing to choose and the dialog stays
    // open.
    if (!list->Active() || list->IsEmpty()) return;
    ClientDataSet* ds = dm->cds_gkjdxj;
    // A record already being inserted or edited keeps its state. The two values are set but not
    // posted here, so saving them is left to the owner of the record.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("schdzyh"))
        .SetAsString(list->FieldByName(QStringLiteral("zyh")).AsString().trimmed());
    ds->FieldByName(QStringLiteral("schdmc"))
        .SetAsString(list->FieldByName(QStringLiteral("hdzt")).AsString().trimmed());
    accept();
}

} // namespace tarvik
