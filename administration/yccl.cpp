/*
 * Shows the dealer's anomaly records of a date range, narrowed by content on request. The
 * constructor sets filters, grid and actions over the shared dataset cds_yccl, then runs a first
 * search. Later searches start from the search action, and buildQuery reads the filters' current
 * values for them.
 */
#include "administration/yccl.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QLabel>
#include <QLineEdit>

namespace tarvik {

Tycclf::Tycclf()
    : ListForm({.formName = QStringLiteral("ycclf"),
                .caption = QStringLiteral("异常处理记录"),
                .dataSet = dm->cds_yccl,
                .filtersPerRow = 3}) {
    // The dataset belongs to dm and outlives the form, so it is closed along with it; dm is tested
    // at that later moment, not now.
    releaseWhenClosed([] {
        if (dm) dm->cds_yccl->Close();
    });
    FromDate = addFilter(QStringLiteral("升级日期"), new DBDateEdit);
    ToDate = addFilter(QStringLiteral("到"), new DBDateEdit);
    ContentEdit = addFilter(QStringLiteral("内容"), new QLineEdit);
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"cznr", "内容"}, {"sj", "时间"}, {"czy", "操作员"}, {"memo", "备注"}});
    countText = [](int rows) { return QStringLiteral("共检索到【%1】条信息！").arg(rows); };
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { SpeedButton5Click(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));

    // From the first of January of the server's year up to the server's today.
    RunGuarded([this] {
        QString today;
        GetServerDate(&today, nullptr, true);
        // The first four characters are the year: a today of 20240315 gives 20240101.
        FromDate->setValue(today.left(4) + QStringLiteral("0101"));
        ToDate->setValue(today);
    });
    ContentEdit->setFocus();
    // Must follow the dates, since the query takes its range from both fields.
    SpeedButton5Click();
}

Tycclf::~Tycclf() = default;

void Tycclf::SpeedButton5Click() {
    // Cleared first, so that the previous search's count does not stand beside a new one.
    countLabel()->clear();
    search();
}

QueryBuilder Tycclf::buildQuery() {
    QueryBuilder q(AdminSql("anomalies"), {{QStringLiteral("jxsh"), DealerCode},
                                           {QStringLiteral("ksrq"), FromDate->value()},
                                           {QStringLiteral("jsrq"), ToDate->value()}});
    // The dealer and both dates are bound at the start; the content is a separate, optional
    // condition.
    q.optional(QStringLiteral("cznr like :cznr"), QStringLiteral("cznr"), Contains(ContentEdit->text()));
    q.orderBy(QStringLiteral("sj"));
    return q;
}

} // namespace tarvik
