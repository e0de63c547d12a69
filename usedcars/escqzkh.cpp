/*
 * Makes the shared prospect list into the buyers' one. The constructor hands the base its table,
 * columns and rights, adds filters of its own and changes the grid's layout with the tab. The base
 * calls back into addTerms(), mayDelete() and deleteCondition() while it searches and deletes.
 * Opening a row loads the record into dm2->cds_esc_gkjdxj before the editor is shown, and
 * following up works by the row's zyh.
 */
#include "usedcars/escqzkh.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/esckhlx.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {

QVector<GridColumn> buyerColumns() {
    QVector<GridColumn> c = EscColumns(
        {{"zyh", "流水号"},    {"khdw", "客户名称"}, {"xh", "欲购车型"},   {"ys", "颜色"},
         {"khlb", "客户级别"}, {"gcyq", "购车预期"}, {"jqrq", "接洽日期"}, {"czy", "销售员"},
         {"gjcs", "跟进次数"}, {"zhjg", "状态"},     {"qrr", "审核人"},    {"qrsj", "审核时间"},
         {"lxr", "联系人"},    {"lxdh", "联系电话"}, {"qh", "电话区号"},   {"dh", "客户电话"},
         {"dz", "地址"},       {"yb", "邮编"},       {"sfzh", "身份证号"}, {"email", "电子邮箱"},
         {"gcyt", "购车用途"}, {"lffs", "来访方式"}, {"xxly", "信息来源"}, {"gcxz", "购车性质"},
         {"ysyx", "原始印象"}, {"pjyq", "评价要求"}, {"bz", "备注"},       {"fgsh", "销售网点"}});
    WidenColumns(c, {QStringLiteral("xh"), QStringLiteral("qrsj"), QStringLiteral("sfzh")});
    return c;
}

// The tab 全部: 状态 second, 型号 for the model.
QVector<GridColumn> allColumns() {
    QVector<GridColumn> c = buyerColumns();
    // Index 9 is zhjg in buyerColumns(), counted from 0; a column added before it there must move
    // this number too.
    const GridColumn state = c.takeAt(9);
    c.insert(1, state);
    for (GridColumn& g : c)
        if (g.fieldName == QLatin1String("xh")) g.caption = S("型号");
    return c;
}

} // namespace

Tesc_qzkh_f::Tesc_qzkh_f()
    : UsedCarProspectList({.formName = "esc_qzkh_f",
                           .dataSet = dm2->cds_esc_gkjd,
                           .table = "esc_jxs_gkjd",
                           .dateColumn = "jqrq",
                           .nameColumn = "khdw",
                           .salespersonColumns = {QStringLiteral("czy")},
                           .followUpSide = kBuyerSide,
                           .searchRight = "B090301",
                           .newRight = "B090302",
                           .openRight = "B090303",
                           .deleteRight = "B090304",
                           .smsRight = "B090306"}) {
    CustomerEdit->setObjectName(QStringLiteral("khdw"));
    QWidget* cycleRow = nullptr;
    CycleEdit = MakeFollowUpCycleEdit(cycleRow);
    CycleEdit->setClipboardKeys(false);
    CycleEdit->setEnterAction([this] { SearchAction->run(); });
    addFilter(S("跟进周期"), cycleRow);
    BranchEdit = addFilter(S("销售网点"), new QLineEdit);
    BranchEdit->setObjectName(QStringLiteral("fgsh"));
    LevelBox = addFilter(S("客户级别"), new DBComboBox);
    LevelBox->setObjectName(QStringLiteral("khlb"));
    LevelBox->setItems({QString(), S("H级"), S("A级"), S("B级"), S("C级")});
    buildTabsAndActions(false, [this] { followUpClick(); });
    grid()->setColumns(buyerColumns());
    // 全部 is a read-only view with the navigator, grouping by a title dragged into the panel and a
    // count under each group; the other tabs sort by a title click.
    grid()->addFooterSummary(SummaryItem(QStringLiteral("zyh"), SummaryKind::Count, S("共计：%1")));
    // Tabs exists only after buildTabsAndActions(), and the base's own slot, connected there, runs
    // first. This slot does not look at changingTab_, so the layout also follows a tab moved by
    // the code.
    connect(Tabs, &QTabBar::currentChanged, this, [this] {
        const bool all = currentTab() == All;
        grid()->setColumns(all ? allColumns() : buyerColumns());
        grid()->setTitleSort(!all);
        // A grouping made on 全部 would otherwise stay in force on tabs that hide the panel to undo
        // it.
        if (!all) grid()->setGroupField(QString());
        grid()->setGroupPanelVisible(all);
        grid()->setFooterVisible(all);
        grid()->setNavigatorButtons(all ? NavAll : 0u);
    });
    // With a BranchCode the branch is fixed: the field cannot be edited, so addTerms() keeps
    // asking for that fgsh.
    if (!BranchCode.isEmpty()) {
        BranchEdit->setText(BranchCode);
        BranchEdit->setReadOnly(true);
    }
    setFocusProxy(CustomerEdit);
}

// The dates must be set before the search reads them. shownCount() at the end replaces the
// search's total with the count of the pending rows.
void Tesc_qzkh_f::firstShown() {
    RunGuarded([this] {
        firstShownList();
        CustomerEdit->setFocus();
        SearchAction->run();
        setCurrentTab(Pending);
        shownCount();
    });
}

void Tesc_qzkh_f::addTerms(QueryBuilder& q) {
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"),
               ValueOrNull(BranchEdit->text().trimmed()));
    bool ok = false;
    const int days = CycleEdit->text().trimmed().toInt(&ok);
    // With 7 entered on 20240315 the limit is 20240308. An empty or non-numeric entry adds no
    // term, 0 takes dates up to today, and a null gjcs counts as 0.
    if (ok) {
        // Received at least that many days ago (by the workstation's date) and never followed up.
        const QString latest = QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyyMMdd"));
        q.where(QStringLiteral("jqrq <= :cycle_date and coalesce(gjcs, 0) = 0"),
                {{QStringLiteral("cycle_date"), latest}});
    }
    q.optional(QStringLiteral("khlb = :khlb"), QStringLiteral("khlb"),
               ValueOrNull(LevelBox->currentText().trimmed()));
}

bool Tesc_qzkh_f::mayDelete() {
    // qrr is tested first, so a row with both qrr and htbh gets the first message.
    // deleteCondition() asks for the same two fields; keep them in step.
    if (!current("qrr").isEmpty()) {
        MessageBox(S("该客户信息已经确认不能删除。"), S("提示"), MsgIcon::Information);
        return false;
    }
    if (!current("htbh").isEmpty()) {
        MessageBox(S("此客户信息已经形成销售订单不能删除。"), S("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

QString Tesc_qzkh_f::deleteCondition() const {
    // coalesce and rtrim make null, empty and blank-only values equal. There is no :pending here,
    // so deleteClick() binds none.
    return QStringLiteral("coalesce(rtrim(qrr), '') = '' and coalesce(rtrim(htbh), '') = ''");
}

void Tesc_qzkh_f::afterDelete() {
    refresh();
}

bool Tesc_qzkh_f::dueLimited() const {
    // For an administrator, or while CustomerSharingOn() holds, the due list covers the whole
    // dealer; otherwise loadDue() limits it by czy.
    return !IsAdministrator() && !CustomerSharingOn();
}

void Tesc_qzkh_f::newClick() {
    // A chooser still open is used again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<Tesc_khlx_f*>(w)) {
            ExecModal(*open);
            return;
        }
    Tesc_khlx_f chooser(this);
    ExecModal(chooser);
}

void Tesc_qzkh_f::openClick() {
    if (!hasRows()) return;
    ClientDataSet* xj = dm2->cds_esc_gkjdxj;
    OpenWith(*xj, EscSql("buyer_one"),
             {{QStringLiteral("jxsh"), DealerCode.trimmed()}, {QStringLiteral("zyh"), current("zyh")}});
    // Empty when the row has gone since the list was loaded; then nothing opens.
    if (xj->IsEmpty()) return;
    FormRequest editor{.className = QString::fromLatin1(kUsedCarBuyerEditor)};
    // A record with an htbh still opens, but with 保存 disabled.
    if (!EscText(xj, "htbh").isEmpty()) editor.disabled << S("保存");
    // The request names the editor only by class and carries no record, so the dataset is loaded
    // and put into edit state before the form is shown.
    xj->Edit();
    ShowFormModal(editor);
}

void Tesc_qzkh_f::followUpClick() {
    if (!hasRows()) return;
    // Runs before the check below, so the follow-ups are loaded even when a new one is refused.
    LoadUsedCarFollowUps(current("zyh"), kBuyerSide);
    if (!current("htbh").isEmpty()) {
        MessageBox(S("该客户已经签约购车，不能再做跟进。"), S("提示"), MsgIcon::Information);
        return;
    }
    StartUsedCarFollowUp(current("zyh"), kBuyerSide);
}

} // namespace tarvik
