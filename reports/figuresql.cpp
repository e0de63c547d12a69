#include "reports/figuresql.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/stamps.h"
#include "platform/data/clientdataset.h"
#include "platform/win/system.h"

#include "platform/ui/dbcontrols.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace tarvik {

// What the customer owes on a contract: the price and every fee, a missing amount as 0.
#define VEHICLE_BILL_TOTAL                                                                                      \
    "coalesce(h.ck, 0) + coalesce(h.clgzs, 0) + coalesce(h.bxfhj, 0) + coalesce(h.ycf, 0) + coalesce(h.zsfhj, 0) " \
    "+ coalesce(h.hmbt, 0) + coalesce(h.qybt, 0) + coalesce(h.yajin, 0) + coalesce(h.jiuche, 0) + "            \
    "coalesce(h.dksxf, 0) + coalesce(h.qtf, 0)"

// The contracts invoiced in the range, each with the sum of every rebate of its vehicle.
#define PROFIT_BUSINESS                                                                                        \
    "from xsht h left join (select jxsh, dph, sum(je) as je from jxsfl group by jxsh, dph) f on f.jxsh = h.jxsh " \
    "and f.dph = h.dph where h.jxsh = :jxsh and h.kprq between :d1 and :d2"
// The differences of the contracts by their invoicing day beside the rebates approved, by their day.
#define PROFIT_FINANCE                                                                                          \
    "from (select h.kprq as d, coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0) as c2, 0 as c3 from xsht h "             \
    "where h.jxsh = :jxsh and h.kprq between :d1 and :d2 union all select flrq, 0, coalesce(je, 0) from jxsfl "  \
    "where jxsh = :jxsh and zt = '2' and flrq between :d1 and :d2) t"

const StatementSet& FigureStatements() {
    static const StatementSet set(
        "reports",
        {
            // pick lists of the stock-sales reports: the dealer's active price list (the outlet
            // condition of the login follows these texts)
            {"price_series", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"},
            {"price_models", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh and cx = :cx"},
            {"price_models_all", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh"},
            {"price_colours",
             "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh and cx = :cx and xh = :xh"},
            // the daily stock-sales report: first day, last day, dealer, outlet, series, model,
            // colour, grouping, per day
            {"daily_stock_sales", "exec sp_jxsjxcrb :rq1, :rq2, :jxsh, '', :cx, :xh, :ys, :bz, :rqbz"},
            // the monthly stock-sales report
            {"monthly_stock_sales", "select * from jxsjxc where yd = :yd and jxsh = :jxsh"},
            // the receipts and expenses of the contracts: what was collected for purchase tax,
            // insurance and inspection, what was paid out, the remainders (a missing payment as 0)
            {"receipts_expenses",
             "select htbh, yhmc, xh, dph, ck, clgzs, sjclgzs, clgzs - coalesce(sjclgzs, 0) as gzsyk, bxfhj, sjbxf, "
             "bxfhj - coalesce(sjbxf, 0) as bfyk, ycf, sjycf, ycf - coalesce(sjycf, 0) as spyk, "
             "coalesce(clgzs - coalesce(sjclgzs, 0), 0) + coalesce(bxfhj - coalesce(sjbxf, 0), 0) + "
             "coalesce(ycf - coalesce(sjycf, 0), 0) as ykhj from xsht where jxsh = :jxsh"},
            // the vehicle bills: every amount owed, the receipts per payment way, the difference
            {"vehicle_bills",
             "select h.htbh, h.qyrq, h.xh, h.dph, h.kpje, h.clgzs, h.bxfhj, h.ycf, h.zsfhj, h.hmbt, h.qybt, h.yajin, "
             "h.jiuche, h.dksxf, h.qtf, " VEHICLE_BILL_TOTAL " as ze, h.xsy, h.fgsjc, "
             "case when h.ck is null then null else cast(round(cast(h.ck - h.ck / 1.17 as numeric(18,6)), 2) "
             "as numeric(18,2)) end as shuijin, "
             "cast(round(cast(coalesce(h.ck, 0) / 1.17 as numeric(18,6)), 2) as numeric(18,2)) as xsje, "
             "s.xj, s.sk, s.yh, s.qtfs, s.fkhj, s.fkhj - (" VEHICLE_BILL_TOTAL ") as ds "
             "from xsht h left join (select jxsh, htbh, "
             "sum(case when fkfs = '现金' then je else 0 end) as xj, "
             "sum(case when fkfs = '刷卡' then je else 0 end) as sk, "
             "sum(case when fkfs = '银行' then je else 0 end) as yh, "
             "sum(case when fkfs = '其他' then je else 0 end) as qtfs, "
             "sum(case when fkfs in ('现金', '刷卡', '银行', '其他') then je else 0 end) as fkhj "
             "from htsk group by jxsh, htbh) s on s.jxsh = h.jxsh and s.htbh = h.htbh where h.jxsh = :jxsh"},
            // the custom spreadsheet reports: one formula evaluated by the server, the function library
            {"excel_formula", "exec ExcelInterface :gs"},
            {"function_library", "select * from b_hs order by id"},
            // the sales records of a range and their counts by day, month and salesperson
            {"sales_records", "select * from jxs_xsjl where jxsh = :jxsh and xsrq between :d1 and :d2"},
            {"sales_by_day",
             "select substr(xsrq, 1, 4) || '-' || substr(xsrq, 5, 2) || '-' || substr(xsrq, 7, 2) as rq, count(*) as "
             "rqxss, sum(xsjg) as rqxsjg, sum(qtfy) as rqqtfy from jxs_xsjl where jxsh = :jxsh and xsrq between :d1 "
             "and :d2 group by 1 order by 1"},
            {"sales_by_month",
             "select substr(xsrq, 1, 4) || '-' || substr(xsrq, 5, 2) as yf, count(*) as yfxss, sum(xsjg) as yfxsjg, "
             "sum(qtfy) as yfqtfy from jxs_xsjl where jxsh = :jxsh and xsrq between :d1 and :d2 group by 1 order by 1"},
            {"sales_by_salesperson",
             "select xsy, count(*) as xsyxss, sum(xsjg) as xsyxsjg, sum(qtfy) as xsyqtfy from jxs_xsjl where jxsh = "
             ":jxsh and xsrq between :d1 and :d2 group by xsy order by xsy"},
            // the gross profit: the difference of a contract is its invoiced price less the purchase
            // price, or the cost price when :kind is 'cbj' (a missing one as 0); the business view
            // adds every rebate of the vehicles sold, the finance view the rebates approved on a day
            {"profit_business_day",
             "select substr(h.kprq, 1, 4) || '-' || substr(h.kprq, 5, 2) || '-' || substr(h.kprq, 7, 2) as c1, "
             "sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)) as c2, sum(coalesce(f.je, 0)) as c3, sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)) + sum(coalesce(f.je, 0)) as c4 " PROFIT_BUSINESS
             " group by 1 order by 1"},
            {"profit_business_month",
             "select substr(h.kprq, 1, 4) || '-' || substr(h.kprq, 5, 2) as c1, sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)) as c2, sum(coalesce(f.je, 0)) "
             "as c3, sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)) + sum(coalesce(f.je, 0)) as c4 " PROFIT_BUSINESS " group by 1 order by 1"},
            {"profit_finance_day",
             "select substr(d, 1, 4) || '-' || substr(d, 5, 2) || '-' || substr(d, 7, 2) as c1, sum(c2) as c2, "
             "sum(c3) as c3, sum(c2) + sum(c3) as c4 " PROFIT_FINANCE " group by 1 order by 1"},
            {"profit_finance_month",
             "select substr(d, 1, 4) || '-' || substr(d, 5, 2) as c1, sum(c2) as c2, sum(c3) as c3, sum(c2) + "
             "sum(c3) as c4 " PROFIT_FINANCE " group by 1 order by 1"},
            {"profit_finance_total",
             "select (select coalesce(sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)), 0) from xsht h where h.jxsh = :jxsh and h.kprq between :d1 and :d2) "
             "+ (select coalesce(sum(je), 0) from jxsfl where jxsh = :jxsh and zt = '2' and flrq between :d1 and :d2) "
             "as ml"},
            {"profit_business_total",
             "select (select coalesce(sum(coalesce(h.ygck, 0) - coalesce(case when cast(:kind as varchar(10)) = 'cbj' then h.cbj else h.jj end, 0)), 0) from xsht h where h.jxsh = :jxsh and h.kprq between :d1 and :d2) "
             "+ (select coalesce(sum(f.je), 0) from jxsfl f where f.jxsh = :jxsh and f.dph in (select h.dph from xsht "
             "h where h.jxsh = :jxsh and h.kprq between :d1 and :d2)) as ml"},
            // the plan report: the order plans by configuration, the order day within the range
            {"plan_report",
             "select ns, cpms, xh, pzlx, ys, xzj, ABS, sum(coalesce(dhs, 0)) as dhs, sum(coalesce(sls, 0)) as sls, "
             "sum(coalesce(ghs, 0)) as ghs, sum(coalesce(fhs, 0)) as fhs from view_ddtj_01 where jxsh = :jxsh and "
             "substr(dhsj, 1, 8) between :d1 and :d2 group by ns, cpms, xh, pzlx, ys, xzj, ABS order by xh, ys, pzlx"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(FigureStatements);

ClientDataSet* FigureDataSet(QObject* owner, const char* name, const char* provider) {
    auto* ds = new ClientDataSet(QLatin1String(name), owner);
    ds->SetRemoteServer(dm->SocketConnection1);
    ds->SetProviderName(QLatin1String(provider));
    return ds;
}

QStringList FigureValues(const QString& sql, const Params& params) {
    PrivateQuery q;
    q.open(sql, params);
    QStringList out;
    QSet<QString> seen;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString v = q->Fields(0).AsString().trimmed();
        if (v.isEmpty() || seen.contains(v)) continue;
        seen.insert(v);
        out << v;
    }
    return out;
}

QString MaskedDateText(const QString& digits) {
    const QString t = digits.trimmed();
    for (const QChar ch : t)
        if (!ch.isDigit()) return digits;
    if (t.size() == 8) return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2);
    if (t.size() == 6) return t.left(4) + u'/' + t.mid(4, 2);
    if (t.size() == 14) return StampText(t);
    return digits;
}

void ShowThroughDateMask(Field* field) {
    if (field) field->SetDisplayDecoder([](const QVariant& v) { return MaskedDateText(v.toString()); });
}

void AddDateRange(QWidget* owner, QBoxLayout* row, const char* caption, DBDateEdit** from, const char* fromName,
                  DBDateEdit** to, const char* toName) {
    row->addWidget(new QLabel(QString::fromUtf8(caption), owner));
    *from = new DBDateEdit(owner);
    (*from)->setObjectName(QLatin1String(fromName));
    row->addWidget(*from);
    row->addWidget(new QLabel(QString::fromUtf8("至"), owner));
    *to = new DBDateEdit(owner);
    (*to)->setObjectName(QLatin1String(toName));
    row->addWidget(*to);
}

void TypeInCapitals(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

QString ExcelTemplatePath(const QString& name) {
    return QDir(GetExeDir()).filePath(QStringLiteral("excel/") + name);
}

QString DesktopFile(const QString& name) {
    return QDir(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir).filePath(name);
}

} // namespace tarvik
