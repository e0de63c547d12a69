/*
 * Keeps the SQL of the organisation forms under names and offers the small helpers that run it and
 * pack its rows. A form asks for a text by name, and pick lists run it through ColumnOf on a query
 * of their own. Record sets made by OrgDataSet take their connection and reconcile handler from
 * dm, so dm and its cds_fgs must exist before the first one is made. For a save, RowDocument turns
 * the current row into one JSON text that fits a procedure's single parameter.
 */
#include "organisation/orgsql.h"

#include "core/datam.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Forms ask by string, which means a renamed entry still compiles and shows up only at run time.
const StatementSet& OrganisationStatements() {
    // Conditions on rtrim(...) expect the parameter already trimmed. With coalesce(rtrim(fgsh),
    // '') = :fgsh an empty parameter also finds rows whose outlet is null. A statement with "where
    // 1 = 0" returns the columns without rows, enough to open a set for appending.
    static const StatementSet set(
        "organisation",
        {
            // salespeople of the dealer; the list's filters match whole values
            {"xsy_search", "select * from jxs_xsy where jxsh = :jxsh"},
            {"xsy_none", "select jxsh, xsy, lxdh from jxs_xsy where 1 = 0"},
            {"xsy_by_name", "select jxsh, xsy, lxdh from jxs_xsy where jxsh = :jxsh and rtrim(xsy) = :xsy"},
            // the sales staff of the dealer
            {"staff_search", "select * from zyxx where zbbz = '2' and fwzh = :fwzh"},
            {"staff_names", "select zymc from zyxx where zbbz = '2' and fwzh = :fwzh"},
            {"staff_leaders",
             "select zymc from zyxx where zbbz = '2' and fwzh = :fwzh and coalesce(rtrim(zymc), '') <> '' "
             "and rtrim(zymc) <> :zymc order by zymc"},
            {"staff_save", "exec sp_savezyxx :doc"},
            {"staff_import", "exec sp_importzyxx :doc"},
            // the staff selector's active staff, its order and keyword added by the selector
            {"staff_pick",
             "select zydm, zymc, xb, csrq, zw, lxdh, whcd, sj, mz, sg, jl from zyxx where zbbz = '2' and fwzh = :fwzh "
             "and zt = '1'"},
            {"salary_months",
             "select * from zyxzb where jxsh = :jxsh and coalesce(rtrim(fgsh), '') = :fgsh and rtrim(zymc) = :zymc "
             "and rtrim(zydm) = :zydm"},
            // outlets and positions the staff forms offer
            {"outlet_search", "select * from jxs_fgs where (jxsh = :jxsh or yjjxsh = :jxsh)"},
            {"outlet_codes", "select fgsh from jxs_fgs where jxsh = :jxsh"},
            {"outlet_names", "select fgsjc from jxs_fgs where jxsh = :jxsh or yjjxsh = :jxsh"},
            {"outlet_by_name",
             "select fgsh from jxs_fgs where (jxsh = :jxsh or yjjxsh = :jxsh) and rtrim(fgsjc) = :fgsjc"},
            {"positions", "select zwmc from jxs_zwb order by zwdm"},
            // outlet equipment against the standard library; a dealer's rows are seeded once, on the
            // server, with the largest outlet size's count
            {"equipment_search", "select * from fwzzb where fwzh = :fwzh order by bh"},
            {"equipment_seed",
             "insert into fwzzb (fwzh, xh, bh, xm, bzs) select cast(:fwzh as varchar(10)), cast(xh as varchar(50)), "
             "bh, xm, bz1 from zbbzk where not exists (select 1 from fwzzb where fwzh = :fwzh)"},
            {"equipment_library", "select * from zbbzk"},
            // secondary-outlet applications, the dealer's sales companies and the series they authorise
            {"application_search", "select * from fgssqml where jxsh = :jxsh"},
            {"sales_companies", "select xsgsdm, fxc, swdb from view_xsgs where jxsh = :jxsh"},
            {"authorised_series", "select sqcx from view_xsgs where jxsh = :jxsh and xsgsdm = 'X01'"},
            {"price_series", "select cxms, fl, sqcx from pzjg where zt = '1' order by cxms, fl"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(OrganisationStatements);

QStringList OrgColumn(const char* statement, const Params& params) {
    return ColumnOf(OrgSql(statement), params);
}

// Only column 0 is read, so the wanted column must come first in the select. Blank and repeated
// values keep their entries.
QStringList ColumnOf(const QString& sql, const Params& params) {
    PrivateQuery q;
    q.open(sql, params);
    QStringList out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    return out;
}

ClientDataSet* OrgDataSet(const QString& name, const QString& provider, QObject* owner) {
    auto* ds = new ClientDataSet(name, owner);
    ds->SetRemoteServer(dm->SocketConnection1);
    ds->SetProviderName(provider);
    // Copied at this moment: a handler given to cds_fgs later does not reach sets made before.
    ds->OnReconcileError = dm->cds_fgs->OnReconcileError;
    return ds;
}

// Unlike RowText, this has no test for a closed set or an absent field, so the caller makes sure
// of both.
QString OrgText(const ClientDataSet* ds, const char* field) {
    return ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
}

// Packs every field of the row, changed or not. QJsonObject orders its keys by name, so a reader
// must go by field name and not by column order.
QString RowDocument(const ClientDataSet* row, bool isNew, const QStringList& binaryFields) {
    QJsonObject values;
    for (int i = 0; i < row->FieldCount(); ++i) {
        const Field& f = row->Fields(i);
        // JSON text cannot hold raw bytes, so the bytes 01 02 03 are written as "AQID". A null
        // field becomes JSON null in both branches and stays distinct from an empty text.
        if (binaryFields.contains(f.FieldName(), Qt::CaseInsensitive))
            values.insert(f.FieldName(),
                          f.IsNull() ? QJsonValue() : QJsonValue(QString::fromLatin1(f.Value().toByteArray().toBase64())));
        else
            values.insert(f.FieldName(), f.IsNull() ? QJsonValue() : QJsonValue::fromVariant(f.Value()));
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("new"), isNew);
    doc.insert(QStringLiteral("row"), values);
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace tarvik
