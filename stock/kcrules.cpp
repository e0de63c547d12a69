/*
 * Gives the stock forms their common conditions, date rules and filter controls. The filter,
 * hidden-vehicle and age rules add terms to a QueryBuilder that the caller owns. The caller then
 * applies that query to a dataset, fills a tree from it or wraps it with OpenOver. The age
 * functions take today's date as an argument, which StockToday supplies, so one run can use the
 * same day throughout.
 */
#include "stock/kcrules.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcsql.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>

#include "core/datam.h"
#include "platform/remote/appserverconnection.h"

namespace tarvik {

// The f_ prefix keeps these parameters apart from those of the statement they join, such as jxsh
// or the d_cx of LoadStockDrill.
void AddStockFilter(QueryBuilder& q, const StockFilter& f) {
    q.optional(QStringLiteral("pp like :f_pp"), QStringLiteral("f_pp"), Contains(f.brand.trimmed()))
        .optional(QStringLiteral("cx like :f_cx"), QStringLiteral("f_cx"), Contains(f.series.trimmed()))
        .optional(QStringLiteral("xh like :f_xh"), QStringLiteral("f_xh"), Contains(f.model.trimmed()))
        .optional(QStringLiteral("wlh like :f_wlh"), QStringLiteral("f_wlh"),
                  Contains(f.materialNo.trimmed()))
        .optional(QStringLiteral("dph like :f_dph"), QStringLiteral("f_dph"), Contains(f.chassis.trimmed()))
        .optional(QStringLiteral("ck = :f_ck"), QStringLiteral("f_ck"), ValueOrNull(f.warehouse))
        .optional(QStringLiteral("kw = :f_kw"), QStringLiteral("f_kw"), ValueOrNull(f.location))
        .optional(QStringLiteral("fgsh = :f_fgsh"), QStringLiteral("f_fgsh"), ValueOrNull(f.outlet));
}

bool SeesHiddenVehicles() {
    const QString admin = QString::fromUtf8("管理员");
    if (OperatorName == admin || OperatorPosition == admin) return true;
    return QueryHasRows(StockSql("kc_hidden_right"),
                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czydm"), OperatorCode}});
}

void AddHiddenVehicleRule(QueryBuilder& q) {
    // A null clyc counts as not hidden; without coalesce the comparison would be unknown and the
    // row would drop out.
    if (!SeesHiddenVehicles()) q.where(QString::fromUtf8("coalesce(clyc, '') <> '是'"));
}

std::optional<int> StockAgeDays(const QString& stamp, const QDate& today) {
    // The time part is ignored: "202403101530" seen on 2024-03-15 gives 5.
    const QDate d = QDate::fromString(stamp.trimmed().left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid() || !today.isValid()) return std::nullopt;
    return int(d.daysTo(today));
}

// With today 2024-03-31 and 10 to 30 days, the dates run from 20240301 to 20240321. Text
// comparison works because yyyymmdd sorts in date order.
void AddStockAgeRange(QueryBuilder& q, const QDate& today, int minDays, int maxDays) {
    const QString fmt = QStringLiteral("yyyyMMdd");
    // The age grows as the receiving date goes back: the bounds swap.
    q.where(
        QStringLiteral("length(trim(coalesce(ysrksj, ''))) >= 8 and substr(ysrksj, 1, 8) >= :age_from and "
                       "substr(ysrksj, 1, 8) <= :age_to"),
        {{QStringLiteral("age_from"), today.addDays(-maxDays).toString(fmt)},
         {QStringLiteral("age_to"), today.addDays(-minDays).toString(fmt)}});
}

QDate StockToday() {
    const QDate d = QDate::fromString(ServerDateCompact, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : LoginServerTime.date();
}

} // namespace tarvik

namespace tarvik {

void FillStockTree(QTreeWidget* tree, const QueryBuilder& q, bool deep) {
    tree->clear();
    PrivateQuery rows;
    q.applyTo(rows.ds());
    rows->Open();
    QHash<QString, QTreeWidgetItem*> series, models;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString cx = rows.text(QStringLiteral("cx"));
        // A new key yields a null pointer, which is then filled through the reference. Models live
        // in a second hash, so adding one there cannot invalidate root.
        QTreeWidgetItem*& root = series[cx];
        if (!root) root = new QTreeWidgetItem(tree, {cx});
        if (!deep) continue;
        const QString xh = rows.text(QStringLiteral("xh"));
        // The separator keeps series "A1" with model "B" apart from "A" with "1B", and the same
        // model under two series gets two nodes.
        QTreeWidgetItem*& model = models[cx + QChar(1) + xh];
        if (!model) model = new QTreeWidgetItem(root, {xh});
        // Colours are not merged here: each row adds one, so the query has to return distinct
        // rows.
        new QTreeWidgetItem(model, {rows.text(QStringLiteral("ys"))});
    }
}

void OpenOver(ClientDataSet& ds, const QString& outer, const QueryBuilder& inner) {
    ds.Close();
    ds.SetCommandText(QString(outer).replace(QStringLiteral("%1"), inner.sql()));
    // Only the parameters of inner are bound; any that outer brings itself get no value here.
    for (const Param& p : inner.params())
        ds.ParamByName(p.name).value = p.value;
    ds.Open();
}

QString SlashedDate(const QVariant& value) {
    const QString t = value.toString().trimmed();
    // Only the length decides: "20240315" becomes "2024/03/15" and "202403" becomes "2024/03".
    if (t.size() == 8) return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2);
    if (t.size() == 6) return t.left(4) + u'/' + t.mid(4, 2);
    return t;
}

QLabel* StockPanel::place(const char* label, QWidget* control) {
    auto* l = new QLabel(QString::fromUtf8(label), owner_);
    // Each control takes two grid columns, label then field. The seventh (n_ = 6) lands in row 1,
    // columns 2 and 3.
    grid_->addWidget(l, n_ / 5, (n_ % 5) * 2, Qt::AlignRight);
    grid_->addWidget(control, n_ / 5, (n_ % 5) * 2 + 1);
    ++n_;
    last_ = l;
    return l;
}

QLineEdit* StockPanel::edit(const char* label, const char* name) {
    auto* e = new QLineEdit(owner_);
    e->setObjectName(QLatin1String(name));
    UpperCaseInput(e);
    place(label, e);
    return e;
}

DBComboBox* StockPanel::list(const char* label, const char* name, std::function<QStringList()> fill,
                             bool listOnly) {
    auto* box = new DBComboBox(owner_);
    box->setObjectName(QLatin1String(name));
    box->setListOnly(listOnly);
    FillOnOpen(box, std::move(fill));
    place(label, box);
    return box;
}

} // namespace tarvik
