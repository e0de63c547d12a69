/*
 * Lists the seller prospects of used cars and starts or opens them in a modal editor. The
 * constructor hands the list base its table, columns and right codes; the base calls back through
 * the overrides for the first showing, new, open and the delete rule. New rows live in the shared
 * data set dm2->cds_esc_kh_sg: newClick appends and fills one before the editor opens, and
 * showEditor cancels it if the editor ends with a negative result. The editor itself is handed
 * only a mode.
 */
#include "usedcars/escqzkhsg.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QLineEdit>
#include <QTabBar>

namespace tarvik {

namespace {

// Leaves out the zhjg column unless withState is true; the order of the table is the order in the
// grid.
QVector<GridColumn> sellerColumns(bool withState) {
    static const char* const c[][2] = {
        {"zyh", "流水号"},      {"zhjg", "状态"},     {"rq", "接洽日期"},  {"sj", "接洽时间"},
        {"lffs", "客户来源"},   {"khlb", "客户级别"}, {"cx", "车型"},      {"khmc", "客户名称"},
        {"lxdh", "联系人手机"}, {"sgy", "收购员"},    {"qrr", "审核人"},   {"qrsj", "审核时间"},
        {"xb", "性别"},         {"sf", "身份"},       {"cs", "城市"},      {"xq", "兴趣"},
        {"yb", "邮编"},         {"dh", "电话"},       {"nl", "年龄"},      {"grah", "个人爱好"},
        {"lxr", "联系人"},      {"email", "邮箱"},    {"address", "地址"}, {"lxdh", "联系电话"},
        {"sfzh", "身份证号"},   {"gzdw", "工作单位"}, {"memo", "备注"}};
    QVector<GridColumn> out;
    for (const auto& p : c)
        if (withState || QLatin1String(p[0]) != QLatin1String("zhjg"))
            out.append({QLatin1String(p[0]), S(p[1])});
    WidenColumns(out, {QStringLiteral("qrsj"), QStringLiteral("sfzh")});
    return out;
}

} // namespace

Tesc_qzkh_sg_f::Tesc_qzkh_sg_f()
    : UsedCarProspectList({.formName = "esc_qzkh_sg_f",
                           .dataSet = dm2->cds_esc_kh_sg,
                           .table = "esc_jxs_gkjd_sg",
                           .dateColumn = "rq",
                           .nameColumn = "khmc",
                           .salespersonColumns = {QStringLiteral("jqr"), QStringLiteral("sgy")},
                           .followUpSide = kSellerSide,
                           .searchRight = "B090101",
                           .newRight = "B090102",
                           .openRight = "B090103",
                           .deleteRight = "B090104",
                           .smsRight = "B090106"}) {
    buildTabsAndActions(true, {});
    grid()->setColumns(sellerColumns(false));
    // The outcome column appears only under the All tab, where rows of different outcomes stand
    // together; elsewhere the tab already tells it.
    connect(Tabs, &QTabBar::currentChanged, this,
            [this] { grid()->setColumns(sellerColumns(currentTab() == All)); });
    setFocusProxy(CustomerEdit);
}

void Tesc_qzkh_sg_f::firstShown() {
    // No search when shown.
    RunGuarded([this] { firstShownList(); });
}

bool Tesc_qzkh_sg_f::mayDelete() {
    // Checks the row as loaded, which may be older than the stored one; deleteCondition puts the
    // same rule into SQL.
    if (current("zhjg") != S("待定")) {
        MessageBox(S("该客户信息不是待定，不能删除。"), S("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

QString Tesc_qzkh_sg_f::deleteCondition() const {
    // The value of :pending is not supplied here, so whoever runs this condition has to bind it.
    return QStringLiteral("zhjg = :pending");
}

void Tesc_qzkh_sg_f::newClick() {
    ClientDataSet* ds = dataSet();
    // Nothing is searched on first showing, so the data set may still be closed; the select of no
    // rows gives Append its columns.
    if (!ds->Active()) OpenWith(*ds, EscSql("seller_empty"));
    QString date, time;
    GetServerDate(&date, &time, true);
    // A filter left on could hide the appended row, which does not yet meet it.
    ds->SetFiltered(false);
    ds->Append();
    EscPut(ds, "rq", date);
    EscPut(ds, "sj", ServerTimeCompact);
    EscPut(ds, "jqr", OperatorName);
    EscPut(ds, "sgy", OperatorName);
    EscPut(ds, "sf", DealerProvince);
    EscPut(ds, "cs", DealerCity);
    EscPut(ds, "xq", DealerDistrict);
    EscPut(ds, "yb", DealerPostcode);
    EscPut(ds, "qh", DealerAreaCode);
    showEditor(QStringLiteral("xj"));
}

void Tesc_qzkh_sg_f::openClick() {
    if (!hasRows()) return;
    showEditor(QString());
}

void Tesc_qzkh_sg_f::showEditor(const QString& editMode) {
    FormRequest editor{.className = QString::fromLatin1(kUsedCarSellerEditor)};
    editor.properties = {{QStringLiteral("EditMode"), editMode}};
    // The state is tested because a row already posted leaves nothing to cancel.
    if (ShowFormModal(editor) < 0) {
        ClientDataSet* ds = dataSet();
        if (ds->State() != dsBrowse) ds->Cancel();
    }
}

} // namespace tarvik
