/*
 * Searches the customer archive and copies the chosen row into the record being edited. buildQuery
 * turns the picker's inputs into the search, and write maps the chosen columns to the fields of
 * the target, with LinkTarget deciding which fields those are.
 */
#include "prospects/dhjlkh.h"

#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/trafficsql.h"

#include <QLineEdit>

namespace tarvik {

Tdhjlkhf::Tdhjlkhf(const QString& linkTarget, ClientDataSet* target, QWidget* parent)
    : LinkPicker(linkTarget, target, dm->cds_khda, parent) {
    setObjectName(QStringLiteral("dhjlkhf"));
}

QueryBuilder Tdhjlkhf::buildQuery() {
    QueryBuilder q(TrafficSql("archive_for_link"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("jdrq"), dateFrom->value(), dateTo->value())
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()))
        .optional(QStringLiteral("yhmc like :yhmc"), QStringLiteral("yhmc"), Contains(customer->text()));
    return q;
}

bool Tdhjlkhf::write() {
    if (LinkTarget == QLatin1String("dhjl")) {
        put("dph", chosen("dph"));
        put("xh", chosen("xh"));
        // The fixed value records in the call that its chassis and model come from the archive.
        put("gltable", QStringLiteral("khda"));
    } else if (LinkTarget == QLatin1String("icxxgr") || LinkTarget == QLatin1String("icxxdw")) {
        put("KHH", chosen("KHdm"));
        put("KHMC", chosen("yhmc"));
        // A company's card gets number and name only.
        if (LinkTarget == QLatin1String("icxxgr")) {
            put("CPH", chosen("CPH"));
            put("DPH", chosen("DPH"));
        }
    } else {
        // An unknown target leaves the record untouched and reports failure to the caller.
        return false;
    }
    return true;
}

} // namespace tarvik
