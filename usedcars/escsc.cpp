#include "usedcars/escsc.h"

#include "core/datam.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

const QStringList& UsedCarUploadTables() {
    static const QStringList tables{QStringLiteral("esc_jy"),         QStringLiteral("esc_jxs_gkjd"),
                                    QStringLiteral("esc_jxs_gkjd_sg"), QStringLiteral("esc_jxs_gkjdnr"),
                                    QStringLiteral("esc_fy"),          QStringLiteral("esc_clkc"),
                                    QStringLiteral("esc_clmxzk")};
    return tables;
}

namespace {

bool isText(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo;
}

// A value as the upload carries it: texts trimmed (an empty one stays an empty text), numbers and
// the rest as read.
QJsonValue uploadValue(const Field& f) {
    if (f.IsNull()) return QJsonValue(QJsonValue::Null);
    if (isText(f.DataType())) return f.AsString().trimmed();
    return QJsonValue::fromVariant(f.Value());
}

} // namespace

void UploadTableToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice, const QString& table,
                             const QString& dealer) {
    const QString provider = DefaultProviderName(QStringLiteral("cds_tmp"));
    // The columns: the field definitions of a select of no rows on the local database, without the
    // photos, which stay with the dealer.
    PrivateQuery definitions(local, provider);
    definitions.open(QStringLiteral("select * from %1 where 1 = 0").arg(table));
    QStringList names;
    for (int i = 0; i < definitions->FieldCount(); ++i) {
        const Field& f = definitions->Fields(i);
        if (f.Kind() == FieldKind::Data && f.DataType() != FieldType::Blob) names << f.FieldName();
    }
    PrivateQuery rows(local, provider);
    rows.open(QStringLiteral("select * from %1 where rtrim(jxsh) = :jxsh").arg(table), {{QStringLiteral("jxsh"), dealer}});
    if (rows->IsEmpty()) return;
    QJsonArray columns;
    QVector<const Field*> fields;
    for (const QString& name : names) {
        columns.append(name);
        fields << &rows->FieldByName(name);
    }
    QJsonArray values;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QJsonArray row;
        for (const Field* f : fields)
            row.append(uploadValue(*f));
        values.append(row);
    }
    const QJsonObject doc{{QStringLiteral("jxsh"), dealer},
                          {QStringLiteral("table"), table},
                          {QStringLiteral("columns"), columns},
                          {QStringLiteral("rows"), values}};
    // The head office replaces the table's rows of these keys in one transaction.
    const QString answer =
        RunServerSql(headOffice, QStringLiteral("exec sp_esc_sc :doc"),
                     {{QStringLiteral("doc"), QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact))}});
    if (answer != QLatin1String("1")) throw DataSetError(answer);
}

void UploadUsedCarsToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice, const QString& dealer) {
    for (const QString& t : UsedCarUploadTables())
        UploadTableToHeadOffice(local, headOffice, t, dealer.trimmed());
}

} // namespace tarvik
