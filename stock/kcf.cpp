/*
 * Lets the operator pick a stock vehicle from a tree, by conditions or from other dealers' stock,
 * and hands its chassis number to the caller. Each of the three ways builds its own statement and
 * reopens the shared dataset cds_kc, so the grid shows the result of the latest one. SearchScope
 * records whether that was the other dealers' query, which a double click has to know. CallerName,
 * StatusFilter and MaterialNo have to be set before the window is shown, because the first showing
 * already searches with them.
 */
#include "stock/kcf.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"
#include "platform/text/utf8.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


Params dealerParam() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// The outlet condition: an operator of an outlet sees the outlet's vehicles only.
void addOutletTerm(QueryBuilder& q) {
    // Without an outlet code no term is added, and the stock of the whole dealer shows.
    if (!BranchCode.isEmpty())
        q.where(QStringLiteral("fgsh = :kc_fgsh"), {{QStringLiteral("kc_fgsh"), BranchCode}});
}

// The status shown over the stored code; other codes show as stored.
QString statusLabel(const QString& code) {
    static const QHash<QString, QString> labels{{QStringLiteral("0"), S("待售")},
                                                {QStringLiteral("1"), S("已预定")},
                                                {QStringLiteral("2"), S("故障")},
                                                {QStringLiteral("3"), S("在途")}};
    return labels.value(code, code);
}

} // namespace

Tkcf::Tkcf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kcf"));
    setWindowTitle(S("库存车辆"));
    resize(1100, 620);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SearchAction = AddToolAction(this, bar, S("查询"), [this] { search_btnClick(); });
    OtherDealersAction = AddToolAction(this, bar, S("它库查询"), [this] { tkcx_btnClick(); });
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });

    auto* panelGrid = new QGridLayout;
    layout->addLayout(panelGrid);
    StockPanel panel(this, panelGrid);
    // The inner lambda runs after this constructor has returned and keeps just the pointer, so the
    // statement name has to be a string literal or live as long.
    auto list = [&](const char* label, const char* objectName, const char* statement) {
        return panel.list(label, objectName,
                          [statement] { return DistinctValues(StockSql(statement), dealerParam(), true); });
    };
    ComboBox5 = list("品牌", "ComboBox5", "kc_values_pp");
    ComboBox1 = list("车系", "ComboBox1", "kc_values_cx");
    ComboBox2 = list("车型", "ComboBox2", "kc_values_xh");
    ComboBox3 = list("颜色", "ComboBox3", "kc_values_ys");
    ComboBox4 = list("配置", "ComboBox4", "kc_values_pzlx");
    Edit1 = panel.edit("发动机号", "Edit1");
    Edit3 = panel.edit("物料号", "Edit3");
    Edit4 = panel.edit("底盘号", "Edit4");
    Edit5 = panel.edit("仓库", "Edit5");
    // Five conditions a row, sharing the width.
    for (int pair = 0; pair < 5; ++pair)
        panelGrid->setColumnStretch(pair * 2 + 1, 1);
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { search_btnClick(); }); });

    auto* split = new QSplitter(Qt::Horizontal, this);
    tree = new QTreeWidget(split);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    tree->setToolTip(S("选择车辆"));
    grid = new DataGrid(split);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(dm->cds_kc);
    grid->setColumns({{"zt", S("状态")},
                      {"jxsh", S("经销商号")},
                      {"fgsh", S("销售网点")},
                      {"fgsjc"},
                      {"xsj", S("销售指导价")},
                      {"pp", S("品牌")},
                      {"cx", S("车系")},
                      {"xh", S("型号")},
                      {"ys", S("颜色")},
                      {"dph", S("底盘号")},
                      {"fdjh", S("发动机号")},
                      {"hgzh", S("合格证号")},
                      {"ysrksj", S("验收入库时间")},
                      {"kl"},
                      {"scrq", S("生产日期")},
                      {"zdxsj", S("最低售价")},
                      {"url", S("合格证附件")},
                      {"kw", S("仓库")},
                      {"wlh", S("物料号")},
                      {"pzlx", S("配置")},
                      {"ns", S("内饰")},
                      {"xzj", S("选装件")},
                      {"xzjms", S("选装件描述")},
                      {"xzf", S("选装费")},
                      {"yjxsh", S("车辆性质")},
                      {"bz", S("备注")}});
    // Changes the drawn text only: the dataset keeps the code, and searches and callers go on
    // working with "0" to "3". The red applies to the whole status column, whatever the code.
    grid->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        style.text = statusLabel(c.value.toString().trimmed());
        style.foreground = Qt::red;
    });
    split->setStretchFactor(1, 1);
    split->setSizes({180, 920}); // the tree beside, the list takes the width
    layout->addWidget(split, 1);
    connect(tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { RunGuarded([this, node] { TreeClick(node); }); });
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { GridDblClick(); }); });
}

// Reduces a caller's condition to its one status digit: "0" and "and zt = '0'" both give "0". Any
// other text, such as a list of codes, gives an empty string.
QString Tkcf::StatusCodeOf(const QString& condition) {
    const QString text = condition.trimmed();
    static const QRegularExpression bare(QStringLiteral("^[0-9]$"));
    if (bare.match(text).hasMatch()) return text;
    // The first group is the optional "and", so the digit is group 2. The anchors refuse text with
    // anything before or after the term.
    static const QRegularExpression term(QStringLiteral("^(and\\s+)?zt\\s*=\\s*'([0-9])'$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = term.match(text);
    return m.hasMatch() ? m.captured(2) : QString();
}

void Tkcf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again whenever the window is shown anew; FormShow sets the flag, so tree
    // and first search run once.
    if (shown_) return;
    FormShow();
}

void Tkcf::FormShow() {
    shown_ = true;
    // Filled in before the first search, so a material number from the caller already narrows it.
    // The lock is set separately and applies to an empty number too.
    if (!MaterialNo.isEmpty()) Edit3->setText(MaterialNo);
    Edit3->setReadOnly(MaterialNoReadOnly);
    try {
        fillTree();
    } catch (...) {
        LogCaught();
        // The picker cannot work without its tree: the program ends in order.
        QApplication::exit(1);
        // exit() takes effect only when control is back in the event loop, so the window is closed
        // here as well and the search is skipped.
        reject();
        return;
    }
    // Outside the try block above: a search that fails does not end the program as a failing tree
    // does.
    RunGuarded([this] { search_btnClick(); });
}

void Tkcf::fillTree() {
    QueryBuilder q(StockSql("kc_tree_rows"), dealerParam());
    addOutletTerm(q);
    // Series, model and colour in this order are the three levels TreeClick tells apart.
    q.orderBy(QStringLiteral("cx, xh, ys"));
    FillStockTree(tree, q, true);
}

// Brand, series and configuration have to match exactly; model, colour, engine number, chassis
// number, warehouse and material number are compared with like. The brand input is left out for
// the other dealers' query, which takes the dealer's own brand as a parameter.
void Tkcf::addSearchTerms(QueryBuilder& q, bool withBrand) const {
    if (withBrand) q.equalsIf(QStringLiteral("pp"), ValueOrNull(ComboBox5->text()));
    q.equalsIf(QStringLiteral("cx"), ValueOrNull(ComboBox1->text()))
        .optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), Contains(ComboBox2->text().trimmed()))
        .optional(QStringLiteral("ys like :ys"), QStringLiteral("ys"), Contains(ComboBox3->text().trimmed()))
        .equalsIf(QStringLiteral("pzlx"), ValueOrNull(ComboBox4->text()))
        .optional(QStringLiteral("fdjh like :fdjh"), QStringLiteral("fdjh"),
                  Contains(Edit1->text().trimmed()))
        .optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit4->text().trimmed()))
        .optional(QStringLiteral("kw like :kw"), QStringLiteral("kw"), Contains(Edit5->text().trimmed()))
        .optional(QStringLiteral("wlh like :wlh"), QStringLiteral("wlh"), Contains(Edit3->text().trimmed()));
}

void Tkcf::search_btnClick() {
    // The rows to come are the dealer's own again, so a double click may choose them for a
    // contract.
    SearchScope.clear();
    QString date, time;
    GetServerDate(&date, &time);
    QueryBuilder q(StockSql("kc_search"), dealerParam());
    addOutletTerm(q);
    addSearchTerms(q, true);
    // Of StatusFilter only the digit found by StatusCodeOf reaches the statement, as a value. The
    // lock time is compared as text with the server's date and time, so both need the same format;
    // a vehicle without one counts as empty text, which sorts first and passes.
    if (CallerName == QLatin1String("xshtxjf")) {
        q.equalsIf(QStringLiteral("zt"), ValueOrNull(StatusCodeOf(StatusFilter)));
        // A vehicle locked until a later moment cannot be sold yet.
        q.where(QStringLiteral("coalesce(clsdsj, '') <= :kc_now"), {{QStringLiteral("kc_now"), date + time}});
    } else if (CallerName == QLatin1String("xxclxjf")) {
        // This caller gets only vehicles whose code is shown as "待售". A caller with another name,
        // or none, gets all codes.
        q.where(QStringLiteral("zt = '0'"));
    }
    // Ascending, so vehicles accepted into stock earliest stand at the top.
    q.orderBy(QStringLiteral("ysrksj"));
    q.applyTo(*dm->cds_kc);
    dm->cds_kc->Open();
}

void Tkcf::tkcx_btnClick() {
    // Either the series or the material number is enough; the other inputs narrow the query but do
    // not replace these two.
    if (Edit3->text().trimmed().isEmpty() && ComboBox1->text().trimmed().isEmpty()) {
        Say(S("请选择车系。"));
        return;
    }
    QueryBuilder q(StockSql("kc_other_dealers"), {{QStringLiteral("brand"), DealerBrand.trimmed()}});
    addSearchTerms(q, false);
    if (CallerName == QLatin1String("xshtxjf")) q.where(QStringLiteral("zt = '0'"));
    q.applyTo(*dm->cds_kc);
    dm->cds_kc->Open();
    // Set after the opening, so a query that throws does not mark the rows as another dealer's.
    SearchScope = QStringLiteral("tkcx");
}

// The level follows from the node's neighbours: children and a parent make a model, children alone
// a series, no children a colour. For series A, model B, colour C, a click on C asks for xh = B
// and ys = C. The condition inputs take no part.
void Tkcf::TreeClick(QTreeWidgetItem* node) {
    if (!node) return;
    tree->setCurrentItem(node);
    SearchScope.clear();
    QueryBuilder q(StockSql("kc_tree_click"), dealerParam());
    addOutletTerm(q);
    const QString text = node->text(0);
    if (node->childCount() > 0 && node->parent())
        q.where(QStringLiteral("xh = :t_xh"), {{QStringLiteral("t_xh"), text}});
    else if (node->childCount() > 0)
        q.where(QStringLiteral("cx = :t_cx"), {{QStringLiteral("t_cx"), text}});
    else
        q.where(QStringLiteral("xh = :t_xh and ys = :t_ys"),
                {{QStringLiteral("t_xh"), node->parent() ? node->parent()->text(0) : QString()},
                 {QStringLiteral("t_ys"), text}});
    q.orderBy(QStringLiteral("ysrksj"));
    q.applyTo(*dm->cds_kc);
    dm->cds_kc->Open();
}

void Tkcf::GridDblClick() {
    // Opened without a caller name the window is for looking only, and a double click does
    // nothing.
    if (!HasRows(dm->cds_kc) || CallerName.isEmpty()) return;
    const QString dph = dm->cds_kc->FieldByName(QStringLiteral("dph")).AsString().trimmed();
    if (CallerName == QLatin1String("xshtxjf")) {
        if (SearchScope == QLatin1String("tkcx")) {
            Say(S("这是其它网点的车辆库存，请调拨入库后再选择。"));
            return;
        }
        // Asked of the database at the moment of choosing, since a contract may have been made
        // after the list was read.
        if (QueryHasRows(StockSql("kc_open_contract"), {{QStringLiteral("dph"), dph}})) {
            Say(S("该车辆已建立销售合同，请选择其它车辆。"));
            return;
        }
    }
    // Has to come before accept(), which closes cds_kc through done(); the number was copied out
    // of the row above.
    handOver(dph);
    accept();
}

// The number is left in ChosenChassisNo in any case; the dataset is an extra. A target that is
// null, closed or no ClientDataSet is passed over without a message.
void Tkcf::handOver(const QString& dph) {
    ChosenChassisNo = dph;
    auto* target = qobject_cast<ClientDataSet*>(TargetDataSet);
    if (!target || !target->Active()) return;
    // A target already being edited or inserted keeps that row. Otherwise an empty one gets a new
    // row and a filled one has its current row edited; the row is left unposted for the caller.
    if (target->State() == dsBrowse) {
        if (target->IsEmpty())
            target->Append();
        else
            target->Edit();
    }
    target->FieldByName(QStringLiteral("dph")).SetAsString(dph);
}

// QDialog sends both accept() and reject() through here, so the dataset is closed on either way
// out. Callers have to use ChosenChassisNo afterwards, not the rows of cds_kc.
void Tkcf::done(int result) {
    dm->cds_kc->Close();
    QDialog::done(result);
}

} // namespace tarvik
