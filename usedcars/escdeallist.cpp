/*
 * Turns the search fields and dates into one statement over the deals, and supplies the filters
 * and columns for showing the rows. The dates and edits hold the only search state, and dealQuery
 * reads them afresh at each call. The statement has no condition on the deal's state; that comes
 * separately from DealTabFilter.
 */
#include "usedcars/escdeallist.h"

#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/prospectcolumns.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"

#include <QLineEdit>

namespace tarvik {

DealSearchPanel::DealSearchPanel() : dates_(new DateRangeControls(MakeDateRange())) {
    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        // The object name is the deal column that the box searches, the same name that dealQuery
        // pairs with it.
        e->setObjectName(QLatin1String(name));
        return e;
    };
    CustomerEdit = edit("kh_mc");
    SalespersonEdit = edit("xsymc");
    VinEdit = edit("dph");
    NumberEdit = edit("zyh");
    PlateEdit = edit("cph");
}

// Defined here because the header only declares DateRangeControls, and deleting it needs the full
// type.
DealSearchPanel::~DealSearchPanel() {
    delete dates_;
}

QWidget* DealSearchPanel::dates() const {
    return dates_->row;
}

QString DealSearchPanel::fromDate() const {
    return dates_->from->value();
}

QString DealSearchPanel::toDate() const {
    return dates_->to->value();
}

void DealSearchPanel::setDates(const QString& from, const QString& to) {
    dates_->from->setValue(from);
    dates_->to->setValue(to);
}

// Uses the server's date, so a wrong workstation clock does not shift the range. On 20240315 the
// range is 20240301 to 20240315.
void DealSearchPanel::setThisMonth() {
    QString date, time;
    GetServerDate(&date, &time);
    setDates(date.left(6) + QStringLiteral("01"), date);
}

QueryBuilder DealSearchPanel::dealQuery() const {
    QueryBuilder q(EscDealSql("deals"));
    // Only the first eight characters of xjsj are compared, so deals made at any time on the last
    // day are included. As yyyymmdd text sorts like dates, a plain string comparison is enough.
    q.where(QStringLiteral("substr(xjsj, 1, 8) >= :from_rq and substr(xjsj, 1, 8) <= :to_rq"),
            {{QStringLiteral("from_rq"), fromDate()}, {QStringLiteral("to_rq"), toDate()}});
    const std::pair<const char*, QLineEdit*> likes[] = {{"kh_mc", CustomerEdit}, {"xsymc", SalespersonEdit},
                                                        {"dph", VinEdit},       {"zyh", NumberEdit},
                                                        {"cph", PlateEdit}};
    // The column name serves as parameter name too: the customer box gives "kh_mc like :kh_mc".
    // The typed text travels as a parameter and never becomes part of the statement.
    for (const auto& [column, box] : likes)
        q.optional(QLatin1String(column) + QStringLiteral(" like :") + QLatin1String(column), QLatin1String(column),
                   Contains(box->text().trimmed()));
    if (StationKind.trimmed() != QLatin1String("5"))
        // The key (jxsh, zyh) gives the rows in number order.
        q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

QString DealTabFilter(const QString& caption) {
    // The last tab tests cwzt, the others zt, so one deal can appear under 已结账 and under a state
    // tab as well.
    static const std::pair<const char*, const char*> tabs[] = {
        {"未确认", "zt='1'"},     {"已确认", "zt='2'"}, {"审核通过", "zt='3'"}, {"审核未通过", "zt='4'"},
        {"已作废", "zt='0'"},     {"已入库", "zt='5'"}, {"撤销寄售", "zt='6'"}, {"已结账", "cwzt='1'"}};
    // The caption must match exactly; any other caption falls through to the empty filter.
    for (const auto& [tab, filter] : tabs)
        if (caption == S(tab)) return QLatin1String(filter);
    return QString();
}

QVector<GridColumn> DealColumns(bool picker) {
    QVector<GridColumn> c = EscColumns({{"jxsh", "经销商号"},   {"jxsjc", "经销商简称"}, {"zyh", "流水号"},
                                        {"dph", "底盘号"},      {"zt", "状态"},         {"cwzt", "财务状态"},
                                        {"sglx", "收购类型"},   {"cllb", "车辆类别"},   {"cm", "车名"},
                                        {"cp", "品牌"},         {"cx", "车型"},         {"cph", "车牌号"},
                                        {"gcrq", "购车日期"},   {"xslc", "行驶里程"},   {"xjsj", "建单时间"},
                                        {"xjrmc", "建单人"},    {"xsymc", "收购员"},    {"kh_mc", "客户名称"},
                                        {"kh_lxr", "联系人"},   {"kh_lxdh", "联系手机"}, {"kh_xb", "性别"},
                                        {"kh_sfzh", "身份证号"}, {"kh_dh", "客户电话"},  {"kh_address", "客户地址"},
                                        {"kh_memo", "客户备注"}, {"memo", "备注"},       {"ks", "款式"},
                                        {"bj", "收购价"}});
    // Widths are set before the picker's copy is made, so both grids get them.
    WidenColumns(c, {QStringLiteral("dph"), QStringLiteral("xjsj"), QStringLiteral("kh_sfzh")});
    if (!picker) return c;
    QVector<GridColumn> out;
    for (GridColumn g : c) {
        if (g.fieldName == QLatin1String("sglx") || g.fieldName == QLatin1String("cm") ||
            g.fieldName == QLatin1String("ks") || g.fieldName == QLatin1String("bj"))
            continue;
        // The same field xsymc is headed 收购员 in the list and 销售员 in the picker.
        if (g.fieldName == QLatin1String("xsymc")) g.caption = S("销售员");
        out << g;
    }
    return out;
}

} // namespace tarvik
