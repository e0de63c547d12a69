#include "reports/figuresql.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/win/system.h"

#include <QDir>
#include <QSet>

namespace tarvik {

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
        });
    return set;
}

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
    if (t.size() == 14)
        return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2) + u' ' + t.mid(8, 2) + u':' + t.mid(10, 2) + u':' +
               t.mid(12, 2);
    return digits;
}

void ShowThroughDateMask(Field* field) {
    if (field) field->SetDisplayDecoder([](const QVariant& v) { return MaskedDateText(v.toString()); });
}

QString ExcelTemplatePath(const QString& name) {
    return QDir(GetExeDir()).filePath(QStringLiteral("excel/") + name);
}

QString DesktopFile(const QString& name) {
    return QDir(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir).filePath(name);
}

} // namespace tarvik
