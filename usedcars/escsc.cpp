#include "usedcars/escsc.h"

#include "core/datam.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

namespace tarvik {

const QVector<UsedCarUploadTable>& UsedCarUploadTables() {
    static const QVector<UsedCarUploadTable> tables{
        {"esc_jy", {"zyh", "dph"}},           {"esc_jxs_gkjd", {"zyh", "lxdh"}}, {"esc_jxs_gkjd_sg", {"zyh", "lxdh"}},
        {"esc_jxs_gkjdnr", {"zyh", "ss", "bh"}}, {"esc_fy", {"zyh", "dph", "fyxm"}}, {"esc_clkc", {"dd_zyh", "dph"}},
        {"esc_clmxzk", {"sg_zyh", "dph"}}};
    return tables;
}

namespace {

bool isText(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo;
}

} // namespace

void UploadTableToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice,
                             const UsedCarUploadTable& table, const QString& dealer) {
    const QString name = QLatin1String(table.table);
    // The columns: the field definitions of a select of no rows on the local database.
    PrivateQuery columns(local, dm->cds_tmp->ProviderName());
    columns.open(QStringLiteral("select * from %1 where 1 = 0").arg(name));
    QStringList names, marks;
    QVector<FieldType> types;
    for (int i = 0; i < columns->FieldCount(); ++i) {
        const Field& f = columns->Fields(i);
        if (f.Kind() != FieldKind::Data) continue;
        names << f.FieldName();
        types << f.DataType();
        marks << QStringLiteral(":c%1").arg(names.size());
    }
    PrivateQuery rows(local, dm->cds_tmp->ProviderName());
    rows.open(QStringLiteral("select * from %1 where rtrim(jxsh) = :jxsh").arg(name), {{QStringLiteral("jxsh"), dealer}});
    if (rows->IsEmpty()) return;
    QString remove = QStringLiteral("delete from %1 where rtrim(jxsh) = :jxsh").arg(name);
    for (const QString& k : table.keys)
        remove += QStringLiteral(" and rtrim(coalesce(cast(%1 as varchar(100)), '')) = :k_%1").arg(k);
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    SqlBatch deletes, inserts;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        Params keys{{QStringLiteral("jxsh"), dealer}};
        for (const QString& k : table.keys)
            keys.append({QStringLiteral("k_") + k, rows->FieldByName(k).AsString().trimmed()});
        deletes.append({remove, keys});
        Params values;
        for (int i = 0; i < names.size(); ++i) {
            const Field& f = rows->FieldByName(names[i]);
            // Texts trimmed (an empty one stays an empty text); numbers, dates and photos as read.
            const QVariant v = isText(types[i]) ? QVariant(f.AsString().trimmed()) : f.Value();
            values.append({QStringLiteral("c%1").arg(i + 1), v});
        }
        inserts.append({insert, values});
    }
    // The table's deletes and inserts in one head-office transaction.
    const QString answer = RunSqlBatch(headOffice, deletes + inserts);
    if (answer != QLatin1String("1")) throw DataSetError(answer);
}

void UploadUsedCarsToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice, const QString& dealer) {
    for (const UsedCarUploadTable& t : UsedCarUploadTables())
        UploadTableToHeadOffice(local, headOffice, t, dealer.trimmed());
}

} // namespace tarvik
