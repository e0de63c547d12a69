/*
 * Lets the user search the dealer's fund plans and hands back the serial number of the one chosen.
 * PickFundPlan() builds the dialog, runs it and copies the chosen number into the caller's line
 * edit. search() composes the query from the filter boxes and opens the result in the data
 * module's cds_zjjh, the same data set the grid was built on. done() closes that data set again,
 * so the choice has to be copied out before then.
 */
#include "stock/xz_zjjh.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"
#include "stock/rksql.h"
#include "platform/text/utf8.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace tarvik {

namespace {


} // namespace

Txz_zjjhf::Txz_zjjhf(QWidget* parent)
    : ListDialog(dm->cds_zjjh,
                 {{QStringLiteral("lsh"), S("流水号")},
                  {QStringLiteral("yf"), S("年月")},
                  {QStringLiteral("bh"), S("计划类别")},
                  {QStringLiteral("cx"), S("车系")},
                  {QStringLiteral("xh"), S("型号")},
                  {QStringLiteral("ys"), S("颜色")},
                  {QStringLiteral("qckccb"), S("期初库存成本")},
                  {QStringLiteral("qcrq"), S("初期日期")},
                  {QStringLiteral("cgcb"), S("采购成本")},
                  {QStringLiteral("cgsl"), S("采购数量")},
                  {QStringLiteral("cgje"), S("预计采购金额")},
                  {QStringLiteral("cgrq"), S("采购日期")},
                  {QStringLiteral("xscb"), S("销售成本")},
                  {QStringLiteral("xssl"), S("销售数量")},
                  {QStringLiteral("xsje"), S("销售金额")},
                  {QStringLiteral("xsrq"), S("销售日期")},
                  {QStringLiteral("qmkccb"), S("期末库存成本")},
                  {QStringLiteral("czy"), S("填表人")},
                  {QStringLiteral("rq"), S("填表日期")},
                  {QStringLiteral("zt"), S("状态")}},
                 S("资金计划"), parent) {
    setObjectName(QStringLiteral("xz_zjjhf"));
    setWindowState(windowState() | Qt::WindowMaximized);

    SearchAction = new FormAction(
        {.caption = S("检索")}, [this] { search(); }, this);
    topLayout()->addWidget(SearchAction->makeButton(this));
    addButton({.caption = S("关闭")}, [this] { reject(); });

    auto label = [this](const char* text) { topLayout()->addWidget(new QLabel(S(text), this)); };
    label("年月");
    yf_edit = new QLineEdit(this);
    yf_edit->setObjectName(QStringLiteral("yf_edit"));
    // An untouched box still returns the slash from text(), so search() strips whatever is not a
    // digit.
    yf_edit->setInputMask(QStringLiteral("9999/99; "));
    yf_edit->setMaximumWidth(80);
    topLayout()->addWidget(yf_edit);
    label("车型");
    cx_edit = new QLineEdit(this);
    cx_edit->setObjectName(QStringLiteral("cx_edit"));
    topLayout()->addWidget(cx_edit);
    label("创建日期");
    // One reading of the day serves both ends of the range: 17 December 2026 gives 20261201 to
    // 20261217.
    const QDate today = ServerToday();
    ksrq = new DBDateEdit(this);
    ksrq->setObjectName(QStringLiteral("ksrq"));
    ksrq->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    topLayout()->addWidget(ksrq);
    label("至");
    jsrq = new DBDateEdit(this);
    jsrq->setObjectName(QStringLiteral("jsrq"));
    jsrq->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    topLayout()->addWidget(jsrq);
    wait_lbl = new QLabel(this);
    wait_lbl->setObjectName(QStringLiteral("wait_lbl"));
    topLayout()->addWidget(wait_lbl, 1);

    // The first column of the row, the plan's serial number, is the choice.
    onChoose = [this] {
        // Copied into a string of the dialog because done() closes the data set before
        // PickFundPlan() reads the choice.
        chosen = dataSet()->FieldByName(QStringLiteral("lsh")).AsString().trimmed();
        return true;
    };
}

bool Txz_zjjhf::PickFundPlan(QWidget* sender, QLineEdit* edit) {
    Txz_zjjhf picker(sender);
    // An accepted dialog with a blank serial number counts as no choice, so the caller's text is
    // not overwritten with nothing.
    if (ExecModal(picker) != QDialog::Accepted || picker.chosen.isEmpty()) return false;
    // edit may be null; the answer is still true when a plan was chosen.
    if (edit) edit->setText(picker.chosen);
    return true;
}

void Txz_zjjhf::search() {
    wait_lbl->setText(S("正在检索数据，请稍候…… "));
    QString month = yf_edit->text();
    // "2026/12" becomes "202612", while a box holding just the slash becomes an empty string.
    month.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QueryBuilder q(ReceivingSql("zjjh_plans"), {{QStringLiteral("jxsh"), DealerCode}});
    // Only the first eight characters of rq are compared, so a plan of the last day stays in range
    // whatever follows the date. The month must match whole, the series anywhere within cx.
    q.dateRange(QStringLiteral("substr(rq, 1, 8)"), ksrq->value(), jsrq->value())
        .optional(QStringLiteral("yf = :yf"), QStringLiteral("yf"), ValueOrNull(month))
        .optional(QStringLiteral("instr(cx, :cx) > 0"), QStringLiteral("cx"), ValueOrNull(cx_edit->text()));
    try {
        OpenWith(*dm->cds_zjjh, q.sql(), q.params());
    } catch (...) {
        // Without this the label would go on announcing a search that has failed; the exception
        // itself travels on to the caller.
        wait_lbl->clear();
        throw;
    }
    wait_lbl->setText(dm->cds_zjjh->IsEmpty() ? S("您选择的范围内没有数据记录。") : QString());
}

void Txz_zjjhf::done(int result) {
    // QDialog passes through done() on accept and reject alike, so the data set is closed either
    // way.
    dm->cds_zjjh->Close();
    ListDialog::done(result);
}

} // namespace tarvik
