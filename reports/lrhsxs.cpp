/*
 * Works out the new-car profit account's derived figures and opens its record form from the list.
 * The list shares one dataset with the form: newClick passes it in "new" mode, openClick passes it
 * at the current row. NewCarProfitFigures touches no dataset, so the form can feed it edit texts
 * and store the results itself.
 */
#include "reports/lrhsxs.h"

#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "reports/lrhsxsnr.h"

namespace tarvik {

QHash<QString, double> NewCarProfitFigures(const QHash<QString, double>& in) {
    auto v = [&in](const char* f) { return in.value(QLatin1String(f), 0.0); };
    QHash<QString, double> out;
    const double hsml = v("yxsml") + v("cjfjs") + v("sksxf") + v("btml");
    const double own = v("rl") + v("sc") + v("xc") + v("cwlx");
    // The common costs' subtotal subtracts the MIS staff.
    const double xj = v("cw") + v("xz") + v("js") - v("misry");
    const double shared = v("gtfy_xshsbl") * xj;
    const double rent = v("ndz") / 12 * v("dz_xshsbl");
    const double total = own + shared + rent;
    const double profit = hsml - total;
    out.insert(QStringLiteral("hsml"), hsml);
    out.insert(QStringLiteral("dyhsxsml"), hsml);
    out.insert(QStringLiteral("bmdlfy_dyhs"), own);
    out.insert(QStringLiteral("xj"), xj);
    out.insert(QStringLiteral("gtfy_dyhs"), shared);
    out.insert(QStringLiteral("dz_dyhs"), rent);
    out.insert(QStringLiteral("fyhj"), total);
    out.insert(QStringLiteral("xshstjlr"), profit);
    out.insert(QStringLiteral("tzhxshstjlr"), profit - v("tzz"));
    return out;
}

Txshslrmlf::Txshslrmlf(QWidget* parent)
    : ProfitAccountList({.formName = "xshslrmlf",
                         .caption = "销售核算利润",
                         .table = "xshslr",
                         .columns = &NewCarProfitColumns(),
                         .templateName = "销售核算利润导入模板",
                         .withNew = true},
                        parent) {}

void Txshslrmlf::newClick() {
    ClientDataSet* ds = dataSet();
    // The false condition gives an open dataset without rows when nothing was searched yet.
    if (!ds->Active()) OpenWith(*ds, QStringLiteral("select * from xshslr where 1 = 0"));
    Txshslrnrf form(ds, this);
    // Must be set before the form is shown, because its firstShown reads it.
    form.Mode = QStringLiteral("new");
    ExecModal(form);
}

// Mode stays empty here, so the form neither appends a row nor changes the record's month.
void Txshslrmlf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Txshslrnrf form(ds, this);
    ExecModal(form);
}

} // namespace tarvik
