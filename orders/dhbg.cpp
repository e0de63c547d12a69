/*
 * Lists the dealer's discount requests and opens or deletes the current one. The filters feed
 * buildQuery(), and the resulting rows land in dm->cds_dhbg, whose jhzyh is the key the other
 * actions work with. Opening loads the request into dm->cds_dhbgml, and its zt decides between a
 * read-only view and an editor, which also needs the order's lines. The list is refreshed after a
 * deletion or a saved edit.
 */
#include "orders/dhbg.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/dhbgnr.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>

namespace tarvik {

Tdhbgf::Tdhbgf()
    : ListForm({.formName = QStringLiteral("dhbgf"),
                .caption = QStringLiteral("折扣申请"),
                .dataSet = dm->cds_dhbg,
                .keyFields = QStringLiteral("jhzyh"),
                .filtersPerRow = 4}) {
    // The data set is shared through dm, so closing the form has to close it explicitly.
    releaseWhenClosed([] { dm->cds_dhbg->Close(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    const DateStatusFilters filters = AddDateStatusFilters(
        this, QStringLiteral("报告日期"),
        {{QStringLiteral("未确认"), QStringLiteral("1")}, {QStringLiteral("已确认"), QStringLiteral("2")}});
    DateFrom = filters.from;
    DateTo = filters.to;
    StatusBox = filters.status;
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns({{"jhzyh", "订货流水号"}, {"bgr", "报告人"}, {"bgrq", "报告日期"}, {"zt", "状态"},
                        {"qrr", "确认人"},       {"qrrq", "确认日期"}, {"memo", "备注"}});
    // Only the text drawn for zt changes; the field keeps its code. The field name is compared
    // without regard to case.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        s.text = DiscountStatusLabel(c.value.toString());
        s.foreground = Qt::red;
    });
    // Goes through the action, so a double click and the button share one path. OpenAction is
    // assigned further down, which works because the lambda reads the member only when a row is
    // clicked.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B020601")},
                             [this] { search(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B020602")},
                           [this] { openRequest(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B020603")},
                             [this] { deleteRequest(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
}

Tdhbgf::~Tdhbgf() = default;

QueryBuilder Tdhbgf::buildQuery() {
    QueryBuilder q(FollowSql("discount_search"), {{QStringLiteral("jxsh"), DealerCode},
                                                   {QStringLiteral("d1"), DateFrom->value()},
                                                   {QStringLiteral("d2"), DateTo->value()}});
    // Index 0, or no selection at all, leaves the state condition out. Choosing 未确认 adds zt = "1"
    // and choosing 已确认 adds zt = "2".
    if (StatusBox->currentIndex() > 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), StatusBox->currentData().toString());
    return q.orderBy(QStringLiteral("jhzyh"));
}

void Tdhbgf::openRequest() {
    if (!HasRows(dataSet())) return;
    const QString jhzyh = PlanText(dataSet(), "jhzyh");
    ClientDataSet* request = dm->cds_dhbgml;
    if (!OpenWith(*request, FollowSql("discount_by_order"), {{QStringLiteral("jhzyh"), jhzyh}})) return;
    // The state is taken from the request just loaded, not from the list row, which may be older.
    // Any zt other than "1" leads to the view, which changes nothing and so needs no refresh.
    if (PlanText(request, "zt") != QLatin1String("1")) {
        Tdhbgnrf view(this);
        view.SetReadOnlyView();
        ExecModal(view);
        return;
    }
    OpenWith(*dm->cds_ddml, FollowSql("order_by_number"), {{QStringLiteral("xszyh"), jhzyh}});
    // The editor offers these lines for adding to the request, so they are loaded before it is
    // built.
    LoadDetailRows(dm->cds_ddnr, FollowSql("order_lines"), {{QStringLiteral("xszyh"), jhzyh}});
    // The header enters edit state before the editor appears; if the user leaves without saving,
    // the editor's destructor cancels it.
    request->Edit();
    Tdhbgnrf editor(this);
    if (ExecModal(editor) == QDialog::Accepted) refresh();
}

void Tdhbgf::deleteRequest() {
    if (!HasRows(dataSet())) return;
    if (!AskYes(QStringLiteral(" 确认要删除该订货报告吗？  "))) return;
    QString error;
    // The key is read from the current row, so the list is refreshed only after the call; on
    // failure the row stays as it was.
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, FollowSql("discount_delete"),
                                        {{QStringLiteral("jhzyh"), PlanText(dataSet(), "jhzyh")}}); },
                      error)) {
        ShowInfo(QStringLiteral("该订货报告删除失败。"));
        return;
    }
    ShowInfo(QStringLiteral("该订货报告删除成功。"));
    refresh();
}

} // namespace tarvik
