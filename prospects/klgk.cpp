/*
 * Lists the prospects that match the panel's dates, branch and customer, and copies the chosen one
 * into the record being edited. buildQuery turns the panel into the query; write then fills the
 * link fields, glzyh with the prospect's number and gltable with the table it belongs to.
 * LinkTarget decides which further fields are copied.
 */
#include "prospects/klgk.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/trafficsql.h"

#include <QLineEdit>

namespace tarvik {

// dm is dereferenced in the initializer, so the data module must exist before a picker is made.
Tklgkf::Tklgkf(const QString& linkTarget, ClientDataSet* target, QWidget* parent)
    : LinkPicker(linkTarget, target, dm->cds_gkjd, parent) {
    setObjectName(QStringLiteral("klgkf"));
    grid->setColumns({{"zyh", "编号"},
                      {"khdw", "客户名称"},
                      {"czy"},
                      {"lxr", "联系人"},
                      {"lxdh", "联系手机"},
                      {"qh", "电话区号"},
                      {"dh", "电话"},
                      {"jqrq", "接洽日期"},
                      {"qrr"},
                      {"qrsj"},
                      {"gcyq"},
                      {"zhjg"},
                      {"dz", "地址"},
                      {"yb", "邮编"},
                      {"sfzh"},
                      {"email", "电子邮箱"},
                      {"gcyt"},
                      {"lffs", "来访方式"},
                      {"xxly"},
                      {"gcxz"},
                      {"ysyx", "原始印象"},
                      {"pjyq"},
                      {"xh", "购车型号"},
                      {"ys"},
                      {"gmls", "购车辆数"},
                      {"bz"}});
}

QueryBuilder Tklgkf::buildQuery() {
    // The dealer is bound as a parameter of the SQL itself, which is why ScopeToOperator below
    // gets an empty dealerColumn.
    QueryBuilder q(TrafficSql("prospects_for_link"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("jqrq"), dateFrom->value(), dateTo->value())
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(branch->text()))
        .optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(customer->text()));
    // The salesperson limit (the panel has the dealer and the outlet).
    ScopeToOperator(q, {.dealerColumn = QString(), .salespersonColumns = {QStringLiteral("czy")}});
    return q;
}

bool Tklgkf::write() {
    const QString linked = QStringLiteral("jxs_gkjd");
    if (LinkTarget == QLatin1String("dhjl")) {
        // khmc takes the contact person, lxr, not the customer name khdw. The form's pair has two
        // states, so anything but "男", an empty value included, becomes "女".
        put("glzyh", chosen("zyh"));
        put("khmc", chosen("lxr"));
        if (SetSexPair)
            SetSexPair(chosen("xb") == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
        put("gltable", linked);
    } else if (LinkTarget == QLatin1String("khscsj")) {
        // Here xb is copied as it stands, not forced into one of two values, and the colour field
        // changes its name from ys to clys.
        put("glzyh", chosen("zyh"));
        put("khmc", chosen("lxr"));
        put("xb", chosen("xb"));
        put("zw", chosen("zw"));
        put("xh", chosen("xh"));
        put("clys", chosen("ys"));
        put("gltable", linked);
    } else if (LinkTarget == QLatin1String("klb")) {
        put("glzyh", chosen("zyh"));
        put("gltable", linked);
    } else {
        // An unknown target leaves the record untouched, and false tells the caller so.
        return false;
    }
    return true;
}

} // namespace tarvik
