/*
 * Keeps the SQL of waybills, discount requests, fee applications, settlements, transfers and
 * returns as one set of named statements, with the helpers that forms use around them. A form
 * takes a statement's text by name, and the grid helpers then work on the rows once they are in a
 * client dataset: they toggle acceptance marks in place, format time stamps and set column widths.
 * The label, amount and settlement functions are plain calculations on the values passed in; they
 * read no dataset and run no statement. Settlement text depends on one fixed order of thirteen
 * fees, which the column list, the figures and the labels share by index.
 */
#include "orders/followrules.h"

#include "core/formparts.h"
#include "orders/dhjhrules.h"
#include "platform/text/stamps.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <cmath>

namespace tarvik {

namespace {

// The net unit price of an order line: its price less every fee credited on it, plus the price
// list's options amount; a missing value counts 0.
#define TARVIK_NET_PRICE                                                                                         \
    "(coalesce(n.dj, 0) - coalesce(n.flf, 0) - coalesce(n.khzcf, 0) - coalesce(n.ssdzcf, 0) - coalesce(n.cxf, 0) " \
    "- coalesce(n.cjf, 0) - coalesce(n.tpyhf, 0) - coalesce(n.yjjlf, 0) - coalesce(n.ztbtf, 0) - "               \
    "coalesce(n.zxscflf, 0) - coalesce(n.kczgzcbtf, 0) - coalesce(n.cjflf, 0) - coalesce(n.qtf, 0) - "            \
    "coalesce(n.wlyyf, 0) + coalesce(p.xzje, 0))"

} // namespace

// Built on the first call and shared by reference from then on, so the statements are constant for
// the life of the program. Each name is a key that callers pass as a string, so renaming an entry
// means changing its callers too.
const StatementSet& OrderFollowUpStatements() {
    // Date filters on time stamps compare the first 8 characters as text, which sorts correctly
    // only for bounds written as yyyyMMdd. State changes carry their precondition in the where
    // clause: a fee application in state 1 is not deleted, and a return is shipped only from state
    // 2 with shzt 1, so a stale form updates no row instead of overwriting. Balances take the
    // single row with the highest bh. The settlement lines round the net price to two decimals
    // before multiplying, so je equals the shown dj times the quantity; the same expression must
    // stand in both select and group by.
    static const StatementSet set(
        "orderfollowups",
        {
            // waybills of the dealer by the date of their hand-over time
            {"waybill_search", "select * from ysxxml where jxsh = :jxsh and substr(ysjjsj, 1, 8) >= :d1 and "
                               "substr(ysjjsj, 1, 8) <= :d2"},
            {"waybill_cars", "select * from view_ysclxx where jxsh = :jxsh and rtrim(ydh) = :ydh order by dph"},
            {"waybill_accept", "exec wx_ysrk :ydh, :dph, :stamp, :ysr, :ck, :pf, :pfmemo"},
            {"waybill_log", "select * from ysxxltnr where rtrim(ydh) = :ydh order by sj"},
            {"waybill_stats_month",
             "select substr(ysjjsj, 1, 4) || '-' || substr(ysjjsj, 5, 2) as yf, count(*) as yfyds, sum(bs) as yfbs, "
             "sum(cls) as yfcls, sum(yss) as yfyss from ysxxml where jxsh = :jxsh and substr(ysjjsj, 1, 8) >= :d1 "
             "and substr(ysjjsj, 1, 8) <= :d2 group by substr(ysjjsj, 1, 4) || '-' || substr(ysjjsj, 5, 2) "
             "order by 1"},
            {"waybill_stats_series",
             "select cx, count(*) as cxyds, sum(bs) as cxbs, sum(cls) as cxcls from view_ysclxx where jxsh = :jxsh "
             "and substr(ysjjsj, 1, 8) >= :d1 and substr(ysjjsj, 1, 8) <= :d2 group by cx order by cx"},
            // discount requests
            {"discount_search",
             "select * from dhbgml where jxsh = :jxsh and bgrq >= :d1 and bgrq <= :d2"},
            {"discount_by_order", "select * from dhbgml where jhzyh = :jhzyh"},
            {"discount_lines", "select * from dhbgnr where jhzyh = :jhzyh order by wlh"},
            {"discount_save", "exec sp_savedhbg :doc"},
            {"discount_delete", "exec wx_deldhbg :jhzyh"},
            {"order_by_number", "select * from ddml where xszyh = :xszyh"},
            {"order_lines", "select * from ddnr where xszyh = :xszyh order by wlh"},
            // fee applications and the current accounts
            {"network_search",
             "select * from wlyysqml where jxsh = :jxsh and substr(sqsj, 1, 8) >= :d1 and substr(sqsj, 1, 8) <= :d2"},
            {"support_search",
             "select * from khzcsqml where jxsh = :jxsh and substr(sqsj, 1, 8) >= :d1 and substr(sqsj, 1, 8) <= :d2"},
            {"network_delete",
             "delete from wlyysqml where xszyh = :xszyh and jxsh = :jxsh and coalesce(zt, '0') <> '1'"},
            {"support_delete",
             "delete from khzcsqml where xszyh = :xszyh and jxsh = :jxsh and coalesce(zt, '0') <> '1'"},
            {"fee_save", "exec sp_savefysq :kind, :doc"},
            {"order_company", "select xsgsdm from ddml where xszyh = :xszyh"},
            {"network_balance",
             "select coalesce(ye, 0) as ye from wlz_wlyyf where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm "
             "order by bh desc limit 1"},
            {"support_balance",
             "select coalesce(ye, 0) as ye from wlz_khzcf where jxsh = :jxsh and rtrim(xsgsdm) = :xsgsdm "
             "order by bh desc limit 1"},
            {"companies", "select distinct rtrim(xsgsdm) as xsgsdm from view_xsgs where jxsh = :jxsh order by 1"},
            {"account_balances", "exec wx_wlzye :jxsh, :xsgsdm"},
            // the settlement statement
            {"settlement_search", "select * from ddml where jxsh = :jxsh"},
            {"settlement_lines",
             "select n.xh, n.ys, '辆' as dw, cast(" TARVIK_NET_PRICE " as decimal(18, 2)) as dj, "
             "cast(sum(cast(" TARVIK_NET_PRICE " as decimal(18, 2)) * n.sls) as decimal(18, 2)) as je, "
             "sum(n.sls) as cls from ddnr n left join pzjg p on p.wlh = n.wlh where n.xszyh = :xszyh and n.sls > 0 "
             "group by n.xh, n.ys, cast(" TARVIK_NET_PRICE " as decimal(18, 2)) order by n.xh, n.ys"},
            {"settlement_configurations",
             "select p.cxzt, p.xh, sum(n.sls) as sls from ddnr n left join pzjg p on p.wlh = n.wlh where "
             "n.xszyh = :xszyh and coalesce(n.sls, 0) <> 0 and coalesce(p.cxzt, '') <> '' group by p.cxzt, p.xh "
             "order by p.cxzt, p.xh"},
            {"settlement_dealer", "select jxsmc, dz, lxrdh from jxsk where jxsh = :jxsh"},
            // transfers
            {"transfer_search",
             "select * from dbml where (yjxsh = :jxsh or jxsh = :jxsh) and substr(sqsj, 1, 8) >= :d1 and "
             "substr(sqsj, 1, 8) <= :d2"},
            {"transfer_by_number", "select * from dbml where zyh = :zyh"},
            {"transfer_empty", "select * from dbml where 1 = 0"},
            {"transfer_lines_empty", "select * from dbnr where 1 = 0"},
            {"transfer_lines", "select * from dbnr where rtrim(zyh) = :zyh order by dph"},
            {"transfer_stock",
             "select dph, cx, xh, ys, ysrksj, zt, kw, fdjh, bsxh, hgzh, wlh, pch, ysr, bz from jxs_clkc where "
             "jxsh = :jxsh"},
            {"transfer_save", "exec sp_savedbml :doc"},
            {"transfer_ship_group",
             "update dbml set zt = '2' where zyh = :zyh and yjxsh = :jxsh and zt = '1'"},
            {"transfer_ship_outside", "exec wx_dbfy :zyh"},
            {"transfer_accept", "exec wx_dbys :zyh, :dph, :stamp, :ysr, :xkw"},
            {"transfer_delete", "exec wx_deldbml :zyh"},
            {"dealer_by_number", "select jxsh, jxsjc from jxsk where jxsh = :jxsh"},
            {"dealer_profile", "select * from jxsk where jxsh = :jxsh"},
            // returns
            {"return_search",
             "select * from tcclml where jxsh = :jxsh and rq >= :d1 and rq <= :d2 order by zyh"},
            {"return_by_number", "select * from tcclml where zyh = :zyh"},
            {"return_empty", "select * from tcclml where 1 = 0"},
            {"return_lines_empty", "select * from tcclnr where 1 = 0"},
            {"return_lines", "select * from tcclnr where rtrim(zyh) = :zyh order by dph"},
            {"return_order", "select jxsh, jxsjc, szck, xsgsdm from v_ddml where xszyh = :xszyh"},
            {"return_stock_order", "select jxsh, jxsjc, szck, xsgsdm from v_jxskctc where xszyh = :xszyh"},
            {"return_candidates", "select * from clmxzk where xszyh = :xszyh order by dph"},
            {"return_save", "exec sp_savetcclml :doc"},
            {"return_ship",
             "update tcclml set zt = '3', fyr = :fyr, fysj = :fysj where zyh = :zyh and jxsh = :jxsh and zt = '2' "
             "and shzt = '1'"},
            {"return_delete", "exec wx_deltcclml :zyh"},
            {"return_credit",
             "select sum(coalesce(n.ggf, 0) * t.cls) as ggf, sum((coalesce(n.dj, 0) - coalesce(n.flf, 0) - "
             "coalesce(n.yjjlf, 0) - coalesce(n.ssdzcf, 0) - coalesce(n.khzcf, 0) - coalesce(n.ggf, 0) - "
             "coalesce(n.wlyyf, 0) - coalesce(n.qtf, 0)) * t.cls) as rzje from ddnr n join (select wlh, count(*) as "
             "cls from tcclnr where rtrim(zyh) = :zyh group by wlh) t on t.wlh = n.wlh where n.xszyh = :xszyh"},
            {"warehouses", "select distinct ckh from ckb order by ckh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(OrderFollowUpStatements);

#undef TARVIK_NET_PRICE

// ---------------------------------------------------------------- form parts

FieldRows::FieldRows(QWidget* owner, int perRow) : owner_(owner), grid_(new QGridLayout), perRow_(perRow) {}

// Fields fill the grid from left to right, each taking two grid columns, one for the label and one
// for the control. With three pairs per row the fifth field has count_ 4, so it lands in row 1
// with its label in column 2 and its control in column 3. perRow_ must be above 0 because it is
// the divisor. The grid is created without a parent, so the dialog has to install layout() on a
// widget.
QWidget* FieldRows::place(const char* caption, QWidget* control) {
    grid_->addWidget(new QLabel(QString::fromUtf8(caption), owner_), count_ / perRow_, (count_ % perRow_) * 2);
    grid_->addWidget(control, count_ / perRow_, (count_ % perRow_) * 2 + 1);
    ++count_;
    return control;
}

// Creates the edit as a child of the owner and hands it to place(), so bound and unbound fields
// share one running count and keep the order of the calls.
DBEdit* FieldRows::bound(const char* caption, ClientDataSet* dataSet, const char* field, bool readOnly) {
    auto* e = new DBEdit(owner_);
    e->setObjectName(QString::fromLatin1(field) + QStringLiteral("_edit"));
    e->setDataField(dataSet, QString::fromLatin1(field));
    e->setReadOnly(readOnly);
    place(caption, e);
    return e;
}

QLineEdit* FieldRows::shown(const char* caption, const QString& text, const char* name) {
    QLineEdit* e = DisplayEdit(owner_, name);
    e->setText(text);
    place(caption, e);
    return e;
}

// Builds the filters and returns the controls, so that the list can read them when it builds its
// query. The list is expected to keep the returned pointers, as nothing is stored here.
DateStatusFilters AddDateStatusFilters(ListForm* list, const QString& dateCaption,
                                       const QList<QPair<QString, QString>>& states) {
    const DateRangeControls dates = MakeDateRange();
    list->addFilter(dateCaption, dates.row);
    auto* box = list->addFilter(QStringLiteral("状态"), new QComboBox);
    box->setObjectName(QStringLiteral("ComboBox1"));
    // This item carries no code, so its item data is an invalid QVariant; that is how a query can
    // tell it from a real state, whose code is stored as item data below.
    box->addItem(QStringLiteral("所有"));
    for (const auto& [item, code] : states)
        box->addItem(item, code);
    return {dates.from, dates.to, box};
}

// ---------------------------------------------------------------- marks

QString ToggledMark(const QString& mark) {
    // A blank mark counts as not chosen, so a row that came without one goes to "2" on the first
    // toggle. Every other code except "1" falls back to "0", which also turns "2" off again.
    const QString m = mark.trimmed();
    if (m == QLatin1String("1")) return m;
    return m == QLatin1String("0") || m.isEmpty() ? QStringLiteral("2") : QStringLiteral("0");
}

// Gives an empty text for "0" as well as for unknown codes, so a row not chosen shows a blank
// cell.
QString AcceptanceMarkText(const QString& mark) {
    const QString m = mark.trimmed();
    if (m == QLatin1String("1")) return QStringLiteral("已验收");
    if (m == QLatin1String("2")) return QStringLiteral("√");
    return QString();
}

// Works on the field zt and moves the dataset's own cursor through all rows, so the row that was
// current before the call is not restored. A closed or empty dataset is left untouched.
void MarkUnacceptedRows(ClientDataSet* ds, const QString& value) {
    if (!ds->Active() || ds->IsEmpty()) return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Rows the server has accepted keep their mark; passing "2" chooses all the others and "0"
        // clears them.
        if (PlanText(ds, "zt") == QLatin1String("1")) continue;
        ds->Edit();
        SetPlanValue(ds, "zt", value);
        ds->Post();
    }
    ds->First();
}

// Installs one painter for the whole grid, so it also has to handle the time stamp columns: cells
// outside the mark column are passed to PaintStamp, and a grid set up here needs no second painter
// for them.
void MakeMarkColumn(DataGrid* grid, const QString& field) {
    grid->setCellPainter([field](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(field, Qt::CaseInsensitive) != 0) {
            PaintStamp(c, s);
            return;
        }
        s.text = AcceptanceMarkText(c.value.toString());
        s.foreground = Qt::red;
    });
    // The grid is the context object, so the connection ends with it. The field name is captured
    // by value because the handler outlives this call.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid, [grid, field](const QModelIndex& index) {
        // The dataset is looked up at each click, not captured, so a dataset attached or replaced
        // after this setup is the one that gets edited.
        ClientDataSet* ds = grid->dataSet();
        if (!ds || !ds->Active() || ds->IsEmpty() || index.column() != grid->modelColumnOf(field)) return;
        // Model rows count from 0 and record numbers from 1, so a click on row 4 edits record 5.
        // The move must come before the mark is read, since the read takes the current record.
        ds->SetRecNo(index.row() + 1);
        const QString mark = PlanText(ds, field.toLatin1().constData());
        if (mark == QLatin1String("1")) return;
        ds->Edit();
        SetPlanValue(ds, field.toLatin1().constData(), ToggledMark(mark));
        ds->Post();
    });
}

// ---------------------------------------------------------------- columns

namespace {

// The names are held in lower case and the argument is lowered before the lookup, so the case in
// which a field name arrives does not matter. A new time stamp column has to be added here to get
// both its formatting and its width.
bool isStampColumn(const QString& name) {
    static const QSet<QString> stamps{"ysjjsj", "yjddsj", "sjddsj", "sqsj",  "shsj",    "yssj", "ysrksj",
                                      "fysj",   "rzsj",   "qrsj",   "gzsj",  "kptzdsj", "kpsj", "dhsj"};
    return stamps.contains(name.toLower());
}

} // namespace

// Returns false without touching the style for any other column, so a painter can go on with its
// own handling.
bool PaintStamp(const CellContext& cell, CellStyle& style) {
    if (!isStampColumn(cell.field.FieldName())) return false;
    style.text = StampText(cell.value.toString());
    return true;
}

// Takes the list by value and returns the changed copy, leaving the caller's definition as it was.
QVector<GridColumn> WideColumns(QVector<GridColumn> columns) {
    static const QHash<QString, int> widths{{"dph", 150}, {"wlh", 160}, {"xh", 140}, {"cpms", 200}, {"jhdd", 180}};
    for (GridColumn& c : columns) {
        // A width set explicitly in the column definition wins over the defaults here. Columns in
        // neither list end up with 0.
        if (c.width > 0) continue;
        if (isStampColumn(c.fieldName)) c.width = 140;
        else c.width = widths.value(c.fieldName.toLower(), 0);
    }
    return columns;
}

// ---------------------------------------------------------------- labels

QString WaybillStatusLabel(const QString& zt) {
    // The code is trimmed first, here and in the labels below, so a value padded with blanks still
    // matches.
    const QString z = zt.trimmed();
    if (z == QLatin1String("1")) return QStringLiteral("未验收");
    if (z == QLatin1String("2")) return QStringLiteral("已验收");
    return QString();
}

QString DiscountStatusLabel(const QString& zt) {
    const QString z = zt.trimmed();
    if (z == QLatin1String("1")) return QStringLiteral("未确认");
    if (z == QLatin1String("2")) return QStringLiteral("已确认");
    return QString();
}

QString TransferStatusLabel(const QString& zt) {
    static const char* const kLabels[] = {"未审核", "已审核", "已发运", "已验收"};
    const QString z = zt.trimmed();
    // The length is tested before z[0] is read, which keeps an empty code from being indexed, and
    // the range test keeps the array index within 0 to 3. "2" gives index 2, 已发运.
    if (z.size() != 1 || z[0] < QLatin1Char('0') || z[0] > QLatin1Char('3')) return QString();
    return QString::fromUtf8(kLabels[z[0].unicode() - '0']);
}

QString ReturnStatusText(const QString& zt, const QString& kptzd) {
    static const char* const kTexts[] = {"未审核", "已审核", "已发货", "已验收", "已入账", "已开票", "已收票"};
    const QString z = zt.trimmed();
    // Return states start at "1", unlike those of transfers, so the index is the digit less '1':
    // "3" gives index 2, 已发货. "0" and blank give an empty text.
    if (z.size() != 1 || z[0] < QLatin1Char('1') || z[0] > QLatin1Char('7')) return QString();
    // State 5 is split by the billing notice: with kptzd "1" it reads 已通知, otherwise 已入账 from the
    // table.
    if (z == QLatin1String("5") && kptzd.trimmed() == QLatin1String("1")) return QStringLiteral("已通知");
    return QString::fromUtf8(kTexts[z[0].unicode() - '1']);
}

// ---------------------------------------------------------------- fee applications

QString FeeAmountRefusal(const QString& requested, const QString& regular, const QString& balance) {
    // Tested apart from the number check so that an empty input gets its own message instead of
    // the one about the format.
    if (requested.trimmed().isEmpty()) return QStringLiteral("请输入申请金额.");
    bool ok1 = false, ok2 = false, ok3 = false;
    const double asked = requested.trimmed().toDouble(&ok1), je = regular.trimmed().toDouble(&ok2),
                 most = balance.trimmed().toDouble(&ok3);
    // All three texts must parse. An empty regular amount or balance is refused here, and so is a
    // number with thousands separators such as 1,234.5.
    if (!ok1 || !ok2 || !ok3) return QStringLiteral("金额格式不正确,请重新核对.");
    // Amounts compare in cents, so that a balance read as 1234.5 takes 1234.50 and refuses 1234.51.
    const auto cents = [](double v) { return std::llround(v * 100); };
    // The upper limit includes the balance itself, while the lower one excludes the regular
    // amount. With a regular amount of 500 and a balance of 800, 800 and 500.01 pass, and 500 and
    // 800.01 are refused. When the balance does not exceed the regular amount, no request passes.
    if (cents(asked) > cents(most)) return QStringLiteral("申请金额不能大于最大可申请金额.");
    if (cents(asked) <= cents(je)) return QStringLiteral("申请金额不能小于常规可返金额.");
    return QString();
}

// ---------------------------------------------------------------- settlement

const QStringList& SettlementFeeColumns() {
    // The position in this list is the index into SettlementFees::fees and into the labels of
    // SettlementAccountText. Moving or adding a column means changing all three together, along
    // with the array sizes, the loop bound and the count words.
    static const QStringList c{"flf",   "ssdzcf", "khzcf", "cxf",   "ztbtf", "zxscflf", "kczgzcbtf",
                               "tpyhf", "cjflf",  "yjjlf", "wlyyf", "cjf",   "qtf"};
    return c;
}

QString SettlementFeeMonth(const QString& shsj) {
    // Only the date part is used. 20270115 gives 2026年12月, as addMonths carries over the year, and
    // 20260331 gives 2026年02月, because the day is clamped to the end of the shorter month.
    const QDate d = QDate::fromString(shsj.trimmed().left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return QString();
    return d.addMonths(-1).toString(QStringLiteral("yyyy'年'MM'月'"));
}

// Builds the text in two parts: the options with their fee, then the fees that are not zero with
// their sum and the average per vehicle.
QString SettlementAccountText(const SettlementFees& f) {
    // Also protects the average at the end, which divides by this quantity.
    if (f.sls == 0) return QString();
    QString text;
    // Without an options fee the options are left out altogether, even when the order lines name
    // some.
    if (f.xzf != 0) {
        QString options;
        for (const QString& line : f.lineOptions) {
            const QString o = line.trimmed();
            if (o.isEmpty() || options.contains(o)) continue;
            // The separator goes in before an entry and only when something precedes it, so the
            // list neither starts nor ends with a semicolon.
            if (!options.isEmpty()) options += QLatin1Char(';');
            options += o;
        }
        // Price-list texts follow those of the order lines and carry their model and quantity in
        // front, which the line texts do not.
        for (const SettlementFees::Configuration& c : f.configurations) {
            if (options.contains(c.cxzt)) continue;
            if (!options.isEmpty()) options += QLatin1Char(';');
            options += QStringLiteral("[型号") + c.xh + QLatin1Char('(') + ShortNumber(c.sls) + QStringLiteral(")辆]") +
                       c.cxzt;
        }
        text = QStringLiteral("选装件") + options + QStringLiteral(" 费用 ") + ShortNumber(f.xzf) +
               QStringLiteral("元。") + QLatin1Char('\r');
    }
    // Same order as SettlementFeeColumns. The two entries with feeMonth name the month they are
    // paid for, which the caller fills in, for example from SettlementFeeMonth.
    const QString labels[13] = {QStringLiteral("现金返利 "),
                                QStringLiteral("4S补贴 "),
                                f.feeMonth + QStringLiteral("份客户信息反馈奖 "),
                                f.feeMonth + QStringLiteral("份终端促销奖励 "),
                                QStringLiteral("自提车补贴 "),
                                QStringLiteral("专项市场返利 "),
                                QStringLiteral("库存车转工作车补贴 "),
                                QStringLiteral("特批优惠费 "),
                                QStringLiteral("冲减返利费 "),
                                QStringLiteral("提车奖励 "),
                                QStringLiteral("网络运营费 "),
                                QStringLiteral("冲减费 "),
                                QStringLiteral("其他优惠费 ")};
    static const char* const kCounts[] = {"一", "二", "三", "四", "五", "六", "七",
                                          "八", "九", "十", "十一", "十二", "十三"};
    // Counts the fees printed, not the fees there are, and picks the count word by n - 1; with
    // thirteen fees it cannot pass the end of kCounts.
    int n = 0;
    double total = 0;
    for (int i = 0; i < 13; ++i) {
        total += f.fees[i];
        if (f.fees[i] == 0) continue;
        text += labels[i] + ShortNumber(f.fees[i]) + QStringLiteral("元;");
        ++n;
    }
    // With fees of 1000 and 600 on 4 vehicles, n is 2 and picks 二, the total is 1600 and the
    // average is 400.00. The test is on n, not on the total, so fees of 100 and -100 still get
    // their closing sentence with a total of 0.
    if (n > 0)
        text += QString::fromUtf8(kCounts[n - 1]) + QStringLiteral("项合计 ") + ShortNumber(total) +
                QStringLiteral("元冲入车款,平均") + QString::number(total / f.sls, 'f', 2) + QStringLiteral("元/辆。");
    return text;
}

} // namespace tarvik
