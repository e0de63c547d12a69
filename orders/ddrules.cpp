/*
 * Holds the SQL and the decision rules that the order list and the order editors share. Statements
 * are looked up by name through OrderSql, and one status table feeds both the labels of the list
 * and the items of the status box, so the two stay in step. SaveOrder turns a header and its lines
 * into one document for the order procedure, while OpenOrderApplication opens a follow-up form by
 * class name. Apart from tables built once on first use, nothing here keeps state between calls.
 */
#include "orders/ddrules.h"

#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "prospects/prospectlinks.h"

namespace tarvik {

// Date ranges compare only the first eight characters of dhsj, year, month and day, so an order
// placed at any time on day :d2 still falls inside the range. The names are the keys given to
// OrderSql, so renaming a statement has to reach its callers too.
const StatementSet& OrderStatements() {
    // Being local to the function, the set is built on the first call and can be reached from
    // static initialisers, whatever order those run in.
    static const StatementSet set(
        "orders",
        {
            // the order list: the dealer's orders of a date range, newest first
            {"order_search",
             "select * from ddml where jxsh = :jxsh and substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2"},
            {"order_dealer", "select szcs, shrxm, shrlxdh, shdz, dj from jxsk where jxsh = :jxsh"},
            {"order_subsidy", "select ssdzcf from view_ssdzc where jxsh = :jxsh"},
            {"order_award", "exec wx_Get_yjjl :xsgsdm, :jxsh, :yf"},
            {"order_quota", "select * from view_jhtq where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm and "
                            "rtrim(jhyd) = :jhyd order by wlh"},
            {"order_empty", "select * from ddml where 1=0"},
            {"order_by_number", "select * from ddml where xszyh = :xszyh"},
            {"order_lines", "select * from ddnr where xszyh = :xszyh order by wlh"},
            {"order_lines_empty", "select * from ddnr where 1=0"},
            {"order_delete", "exec wx_delddml :xszyh"},
            {"order_price", "select xsj, flf, khzcf, ggf, cxf, ssdzcfbz, yjjlfbz from pzjg where wlh = :wlh and "
                            "zt = '1'"},
            {"order_option_amount", "select coalesce(xzje, 0) as xzje from pzjg where wlh = :wlh"},
            {"order_save", "exec sp_saveddml :doc"},
            {"order_production", "select ms from view_scddzt where sczyh = :sczyh"},
            // the applications of an order and the balances of their accounts
            {"order_network_balance",
             "select coalesce(ye, 0) as ye from wlz_wlyyf where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm "
             "order by bh desc limit 1"},
            {"order_support_balance",
             "select coalesce(ye, 0) as ye from wlz_khzcf where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm "
             "order by bh desc limit 1"},
            {"order_network_apps", "select * from wlyysqml where xszyh = :xszyh"},
            {"order_support_apps", "select * from khzcsqml where xszyh = :xszyh"},
            {"order_discounts", "select * from dhbgml where jhzyh = :xszyh"},
            // the statistics of a date range
            {"order_stats_month",
             "select substr(dhsj, 1, 4) || '-' || substr(dhsj, 5, 2) as yf, sum(dhs) as yfdhs, sum(ghs) as yfghs "
             "from view_ddtj_jxs where jxsh = :jxsh and substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2 "
             "group by substr(dhsj, 1, 4) || '-' || substr(dhsj, 5, 2) order by 1"},
            {"order_stats_type",
             "select dhlx as lx, sum(dhs) as lxdhs, sum(ghs) as lxghs from view_ddtj_jxs where jxsh = :jxsh and "
             "substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2 group by dhlx order by dhlx"},
            {"order_stats_series",
             "select cx, sum(dhs) as cxdhs, sum(ghs) as cxghs from view_ddtj_jxs where jxsh = :jxsh and "
             "substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2 group by cx order by cx"},
            {"order_stats_dispatch",
             "select ns, cpms, xh, pzlx, ys, xzj, abs, sum(coalesce(dhs, 0)) as dhs, sum(coalesce(sls, 0)) as sls, "
             "sum(coalesce(ghs, 0)) as ghs, sum(coalesce(fhs, 0)) as fhs from view_ddtj_01 where jxsh = :jxsh "
             "and substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2 group by ns, cpms, xh, pzlx, ys, xzj, "
             "abs order by xh, ys, pzlx"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(OrderStatements);

namespace {

// The label and the item of one code may differ: "4" reads 已拣配 in the list but 已备车 in the box. "8"
// and "9" have a label but a null item, so they can be shown and not picked.
struct Status {
    const char* code;
    const char* label;
    const char* item; // of the status box; null: none
};
const Status kStatuses[] = {{"0", "未上传", "未上传"}, {"1", "未受理", "未受理"}, {"2", "已受理", "已受理"},
                            {"3", "已审核", "已审核"}, {"4", "已拣配", "已备车"}, {"5", "待发", "待发"},
                            {"6", "已提车", "已提车"}, {"7", "已交运", "已发车"}, {"8", "已结算", nullptr},
                            {"9", "已开票", nullptr},  {"A", "已验收", "已验收"}};

} // namespace

// The code must match exactly, without trimming, so a padded value gives the empty label just as
// an unknown one does.
QString OrderStatusLabel(const QString& zt) {
    for (const Status& s : kStatuses)
        if (zt == QLatin1String(s.code)) return QString::fromUtf8(s.label);
    return QString();
}

// Each pair is item first, code second, in table order. The list is built once, and the returned
// reference stays valid until the program ends.
const QList<QPair<QString, QString>>& OrderStatusItems() {
    static const QList<QPair<QString, QString>> items = [] {
        QList<QPair<QString, QString>> l;
        for (const Status& s : kStatuses)
            if (s.item) l.append({QString::fromUtf8(s.item), QString::fromLatin1(s.code)});
        return l;
    }();
    return items;
}

QString OrderAuditMark(const QString& shzt) {
    if (shzt == QLatin1String("1")) return QStringLiteral("  √");
    if (shzt == QLatin1String("2")) return QStringLiteral("  ×");
    return QString();
}

// Both values are trimmed first, so padded columns still match. The test against "1" compares
// text: "0" and an empty status pass too, while "2" to "9" and "A" sort higher. At "1" a 正常订货
// order therefore only shows its lines, while any other kind still opens.
bool OrderOpensForEditing(const QString& dhlx, const QString& zt) {
    if (dhlx.trimmed() == QStringLiteral("正常订货")) return zt.trimmed() == QLatin1String("0");
    return zt.trimmed() <= QLatin1String("1");
}

// 12, 16 and 18 fit and 10 does not; 14 fails as well, since a mix of one load of 6 and one of 8
// is not considered. 0 counts as fitting.
bool LoadsFitTrucks(int quantity) {
    return quantity % 8 == 0 || quantity % 6 == 0;
}

// kWritten lists the header columns handed to DocumentJson, among them the totals that
// OrderEditor::Save works out. A new order total has to be added both there and here.
void SaveOrder(ClientDataSet& header, ClientDataSet& lines, bool isNew, const QString& letter) {
    static const QStringList kWritten{"zyh",  "jxsh",  "dhlx", "dhsj", "dhr",  "dhs",   "dhje", "zt",
                                      "sdcs", "jhdd",  "dhbz", "shrxm", "shrlxdh", "dj", "xsgsdm", "fxc",
                                      "swdb", "khyd",  "dhz",  "yjjlbl", "xzf", "khzcf", "ggf", "ssdzcf",
                                      "cxf",  "yjjlf", "flf"};
    const QString doc = DocumentJson(header, kWritten, lines,
                                     {{QStringLiteral("new"), isNew},
                                      {QStringLiteral("xszyh"), PlanText(&header, "xszyh")},
                                      {QStringLiteral("letter"), letter}});
    PrivateQuery q;
    // Nothing is caught here: an Error raised by the call travels on to OrderEditor::Save, which
    // reports it and keeps the dialog open.
    q.open(OrderSql("order_save"), {{QStringLiteral("doc"), doc}});
}

// An empty balance leaves the Balance property out of the request altogether, instead of passing
// an empty text.
int OpenOrderApplication(const ApplicationOpening& opening) {
    FormRequest request{.className = opening.className, .openMode = opening.openMode};
    if (!opening.saveAllowed) request.disabled << QStringLiteral("保存");
    if (!opening.balance.isEmpty()) request.properties.insert(QStringLiteral("Balance"), opening.balance);
    return ShowFormModal(request);
}

} // namespace tarvik
