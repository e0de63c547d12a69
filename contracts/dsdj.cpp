/*
 * Lists the waiting documents held in cds_pub and opens the chosen one. The constructor sets up
 * the columns and the wording of the state; a choice in the grid leads to openDocument, which
 * loads the contract into the shared cds_xsht and picks the editor by DocumentKind. The opener
 * must therefore fill cds_pub and set DocumentKind before the operator chooses.
 */
#include "contracts/dsdj.h"

#include "contracts/htlistsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "prospects/prospectlinks.h"
#include "platform/text/utf8.h"

#include <QLineEdit>

namespace tarvik {

namespace {


QVector<GridColumn> waitingColumns() {
    static const char* const c[][2] = {
        {"htbh", "订单编号"}, {"yhmc", "客户名称"},    {"dshj", "待审环节"}, {"dszw", "待审人"},
        {"dszt", "待审状态"}, {"xh", "车型"},          {"clys", "颜色"},     {"qyrq", "签约日期"},
        {"lxr", "联系人"},    {"lxrdh", "联系人电话"}, {"xsy", "销售员"},    {"yjjcrq", "约定交车日期"},
        {"gclx", "购车类型"}, {"fkfs", "付款方式"},    {"memo", "备注"},     {"fgsh", "销售网点"},
        {"jssj", ""}};
    QVector<GridColumn> out;
    for (const auto& col : c)
        out.append(GridColumn(QString::fromLatin1(col[0]), S(col[1])));
    return out;
}

} // namespace

Tdsdj_f::Tdsdj_f(QWidget* parent) : ListDialog(dm->cds_pub, waitingColumns(), S("待审单据"), parent) {
    setObjectName(QStringLiteral("dsdj_f"));
    grid()->setToolTip(S("双击鼠标打开"));
    // Replaces the state code by words and a colour while painting; the dataset keeps the code.
    // Codes other than "1" and "4" are shown as they are.
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(QLatin1String("dszt"), Qt::CaseInsensitive) != 0) return;
        const QString code = cell.value.toString().trimmed();
        if (code == QLatin1String("1")) {
            style.text = S("正常提交");
            style.foreground = Qt::blue;
        } else if (code == QLatin1String("4")) {
            style.text = S("改后提交");
            style.foreground = Qt::red;
        }
    });
    onChoose = [this] {
        openDocument();
        return false;
    };
}

void Tdsdj_f::openDocument() {
    ClientDataSet* waiting = dm->cds_pub;
    if (!waiting->Active() || waiting->IsEmpty()) return;
    const QString htbh = FieldText(waiting, "htbh");
    ClientDataSet* contract = dm->cds_xsht;
    // A filter left on this shared dataset by another form could hide the one contract loaded
    // next.
    contract->SetFiltered(false);
    if (!OpenWith(*contract, HtListSql("contract_one"), {{QStringLiteral("htbh"), htbh}})) return;
    contract->Edit();
    if (DocumentKind == QLatin1String("xsht")) {
        // Any type other than 现车, an empty one included, is opened as 订车.
        const QString type = FieldText(contract, "gclx") == S("现车") ? S("现车") : S("订车");
        OpenContractEditor(type);
        return;
    }
    ShowFormModal(
        {.className = QStringLiteral("Txskpf"),
         .properties = {{QStringLiteral("Payee"), OperatorName}, {QStringLiteral("ContractNo"), htbh}}},
        [htbh](QWidget* form) {
            // The lambda holds its own copy of htbh, and a form lacking one of these boxes is
            // simply left without that value.
            if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit2"))) e->setText(OperatorName);
            if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit4"))) e->setText(htbh);
        });
}

} // namespace tarvik
