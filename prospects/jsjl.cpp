/*
 * Shows the unlock records of a date range and exports them. The constructor creates a private
 * dataset, Records, binds the grid to it and runs the first search itself, so the dialog opens on
 * the month to date. SearchClick reopens Records for the chosen dates, and ExportClick works on
 * whatever the last search left there.
 */
#include "prospects/jsjl.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/workforms.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

Tjsjl_f::Tjsjl_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("jsjl_f"));
    setWindowTitle(QStringLiteral("解锁记录"));
    // A dataset of its own, owned by the dialog through its Qt parent; cds_tmp only lends its
    // server and provider, and its own rows are not replaced by a search.
    Records = new ClientDataSet(QStringLiteral("cds_jsjl"), this);
    Records->SetRemoteServer(dm->cds_tmp->RemoteServer());
    Records->SetProviderName(dm->cds_tmp->ProviderName());
    auto* outer = new QVBoxLayout(this);
    // FromDate and ToDate are created inside this call, which assigns them by reference, so
    // nothing may read them earlier.
    QHBoxLayout* panel = NewDateRangePanel(this, QStringLiteral("解锁日期"), FromDate, ToDate);
    auto* search = new QPushButton(QStringLiteral("检索"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setToolTip(QStringLiteral("导出为Excel"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    panel->addWidget(search);
    panel->addWidget(exportButton);
    panel->addWidget(close);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("count"));
    panel->addWidget(CountLabel, 1);
    outer->addLayout(panel);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(Records);
    Grid->setColumns({{QStringLiteral("xsy"), QStringLiteral("销售员")},
                      {QStringLiteral("khmc"), QStringLiteral("客户名称")},
                      {QStringLiteral("khsj"), QStringLiteral("客户手机")},
                      {QStringLiteral("jsr"), QStringLiteral("解锁人")},
                      {QStringLiteral("jssj"), QStringLiteral("解锁时间")},
                      {QStringLiteral("gkjdh"), QStringLiteral("客户编号")}});
    Grid->setFooterVisible(true);
    outer->addWidget(Grid, 1);
    connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { SearchClick(); }); });
    connect(exportButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last because SearchClick uses the dates, the label, the grid and Records, all set
    // above.
    RunGuarded([this] { SearchClick(); });
}

Tjsjl_f::~Tjsjl_f() = default;

void Tjsjl_f::SearchClick() {
    // Cleared first, so that a failing query does not leave the previous search's count on show.
    CountLabel->clear();
    BusyScope busy(Grid);
    // The statement compares these dates with the first eight characters of jssj, both ends
    // included. An end date of 2024-03-31 is sent as "20240331" and still takes in records from
    // later that day.
    OpenWith(*Records, KhdaSql("unlocks"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("ksrq"), FromDate->date().toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("jsrq"), ToDate->date().toString(QStringLiteral("yyyyMMdd"))}});
    CountLabel->setText(QStringLiteral("共检索到【") + QString::number(Records->RecordCount()) +
                        QStringLiteral("】条信息！"));
}

void Tjsjl_f::ExportClick() {
    // With no open dataset or no rows the click does nothing, and no export is started.
    if (!Records->Active() || Records->IsEmpty()) return;
    ExportGridToFile(Records, Grid);
}

} // namespace tarvik
