/*
 * Keeps the SQL of the contract lists under short names and gives the contract forms the helpers
 * they share. Callers fetch a statement by name and bind its parameters under exactly the names
 * written in the text. The visible-salespeople list is first cleaned into separate names and then
 * turned into a row condition, while the drop-down helper runs a named statement on a query of its
 * own and so leaves the shared datasets alone.
 */
#include "contracts/htlistsql.h"

namespace tarvik {

// The set is a function-local static: it is built once, on the first call, and the returned
// reference stays valid afterwards. Renaming an entry breaks its callers only at run time, since
// the names are plain strings.
const StatementSet& HtListStatements() {
    static const StatementSet set(
        "htlist",
        {
            // the contract list and the contract chooser: the search starts
            {"contracts", "select * from xsht"},
            {"contract_empty", "select * from xsht where 1=0"},
            {"contract_one", "select * from xsht where htbh = :htbh"},
            {"pending_prospects",
             "select * from jxs_gkjd where jxsh = :jxsh and zhjg = '待定' and coalesce(qrr, '') <> '' and "
             "not exists (select 1 from xsht x where trim(x.jxsh) = trim(jxs_gkjd.jxsh) and "
             "trim(coalesce(x.gkjdh, '')) = trim(jxs_gkjd.zyh))"},
            // the list's drop-downs
            {"series",
             "select distinct cx from xsht where jxsh = :jxsh and coalesce(cx, '') <> '' order by cx"},
            {"salespeople",
             "select distinct xsy from xsht where jxsh = :jxsh and coalesce(xsy, '') <> '' order by xsy"},
            {"sales_types", "select mc from b_xslx order by dm"},
            {"sales_type_first", "select mc from b_xslx order by dm limit 1"},
            // the list's actions
            {"delete", "exec wx_xshtdel :jxsh, :htbh"},
            {"void", "exec wx_xshtzf :htbh, :jxsh"},
            {"cancel_vehicle", "exec wx_xsht_td :htbh"},
            // the dealers' contract imports
            {"import_count", "select count(*) as num from xsht where jxsh = :jxsh and htbh = :htbh"},
            // a pending prospect's price row
            {"price_by_vehicle", "select * from pzjg where cx = :cx and xh = :xh and ys = :ys"},
            {"price_by_material", "select * from pzjg where wlh = :wlh"},
            // the contract chooser's insurance record
            {"insurance_of_contract", "select * from bxdl where htbh = :htbh"},
            // approvals
            {"approval_records", "select * from shjlb where bh = :bh order by shsj"},
            {"waiting_contracts",
             "select * from xsht where jxsh = :jxsh and dszw = :dszw and (dszt = '1' or dszt = '4') and "
             "dshj = '订单确认'"},
            {"decide", "exec SP_SH :jxsh, :htbh, :step, :level, :shr, :shsj, :result, :shyj, :memo"},
            {"resubmit", "exec SP_GHTJ :jxsh, :zyh, :htbh, :xgr, :xgsj, :xgsm"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(HtListStatements);

} // namespace tarvik

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/querybuilder.h"
#include "prospects/prospectlinks.h"

#include <QRadioButton>

namespace tarvik {

// Blank pieces and repeats are dropped and the order of first appearance is kept: "A, B,,A" gives
// A and B.
QStringList VisibleSalespeopleNames() {
    QStringList names;
    for (const QString& part : VisibleSalespeopleText().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    return names;
}

void LimitToVisibleSalespeople(QueryBuilder& q, const QString& column) {
    const QStringList names = VisibleSalespeopleNames();
    // An empty list has to block every row. Leaving the condition out would show the contracts of
    // all salespeople, and "in ()" is not valid SQL.
    if (names.isEmpty()) {
        q.where(QStringLiteral("1=0"));
        return;
    }
    QStringList marks;
    Params params;
    // Each name gets a numbered parameter, so two names on column xsy give "trim(xsy) in
    // (:visible0, :visible1)". The column goes into the text as it stands and therefore has to be
    // a column name chosen by the code.
    for (int i = 0; i < names.size(); ++i) {
        marks << QStringLiteral(":visible%1").arg(i);
        params.append({QStringLiteral("visible%1").arg(i), names[i]});
    }
    q.where(QStringLiteral("trim(%1) in (%2)").arg(column, marks.join(QStringLiteral(", "))), params);
}

void TickRadio(QWidget* form, const QString& caption) {
    // Searches nested widgets too. The caption is compared without "&", which Qt uses in button
    // texts to mark the shortcut key; text() returns a copy, so the button keeps its own.
    for (QRadioButton* r : form->findChildren<QRadioButton*>())
        if (r->text().remove(QLatin1Char('&')).trimmed() == caption) r->setChecked(true);
}

// The purchase type is handed over twice, as the VehicleSource property and through the callback
// that ticks the button. The callback holds its own copy of the text.
void OpenContractEditor(const QString& purchaseType) {
    ShowFormModal({.className = QString::fromLatin1(kContractEditor),
                   .openMode = QStringLiteral("edit"),
                   .properties = {{QStringLiteral("EditorMode"), QStringLiteral("edit")},
                                  {QStringLiteral("VehicleSource"), purchaseType}}},
                  [purchaseType](QWidget* editor) { TickRadio(editor, purchaseType); });
}

QStringList ChoicesOf(const char* statement, const QString& field) {
    QStringList items{QString()};
    const QString sql = HtListSql(statement);
    Params params;
    // The dealer is bound only when the statement asks for it: "series" contains :jxsh,
    // "sales_types" does not.
    if (sql.contains(QLatin1String(":jxsh"))) params.append({QStringLiteral("jxsh"), DealerCode});
    PrivateQuery q;
    q.open(sql, params);
    for (q->First(); !q->Eof(); q->Next())
        items << q.text(field);
    return items;
}

// Neither puts the row into edit state nor posts it; both are left to the caller.
void SetFieldText(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QString::fromUtf8(field))) f->SetAsString(value);
}

QString FieldText(const ClientDataSet* ds, const char* field) {
    // A null dataset is accepted as well. The caller gets the same empty text for a closed
    // dataset, an unknown field and a blank value, and cannot tell them apart.
    Field* f = ds && ds->Active() ? ds->FindField(QString::fromUtf8(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace tarvik
