/*
 * Gives the list's current operator a role picked by the user. It first checks that the operator
 * is stored on the server, then asks for the role and a confirmation, and last sends one batch
 * that sets the role and rebuilds the rights from it.
 */
#include "administration/czyjs.h"

#include "administration/adminsql.h"
#include "administration/jsgl.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"

namespace tarvik {

bool AssignOperatorRole() {
    ClientDataSet* list = dm->cds_czygl;
    if (!list->Active() || list->IsEmpty()) return true;
    const QString code = list->FieldByName(QStringLiteral("czydm")).AsString().trimmed();
    int count = 0;
    // A failed count is treated as zero, so the role is not assigned unless the operator is known
    // to be stored.
    if (!QueryInteger(AdminSql("operator_count"), QStringLiteral("num"), count,
                      {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czydm"), code}}))
        count = 0;
    if (count == 0) {
        ShowInfo(QStringLiteral("请先保存新增的操作员！  "));
        return true;
    }
    const QString name = list->FieldByName(QStringLiteral("czymc")).AsString().trimmed();
    const QString branch = list->FieldByName(QStringLiteral("fgsh")).AsString().trimmed();
    const QString role = ShowRoleList(QStringLiteral("xz"));
    // No role was picked, so the operator stays as it was.
    if (role.isEmpty()) return true;
    QString roleName;
    QueryString(AdminSql("role_name"), QStringLiteral("mc"), roleName,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bh"), role.toLongLong()}});
    if (AskOkCancel(QStringLiteral("您确定要将操作员【") + name + QStringLiteral("】设置为角色【") +
                        roleName + QStringLiteral("】吗？   "),
                    false) != mbOk)
        return true;
    // One batch, one server transaction: the role and exactly its rights, or nothing.
    const QString batch = AdminSql("role_assign") + QStringLiteral(";\n") + AdminSql("rights_clear") +
                          QStringLiteral(";\n") + AdminSql("rights_from_role");
    // One parameter list serves all three statements. The dealer appears twice because they name
    // it differently: rights_clear, for one, takes it as bmdm.
    const Params params{{QStringLiteral("bh"), role.toLongLong()}, {QStringLiteral("mc"), roleName},
                        {QStringLiteral("jxsh"), DealerCode},      {QStringLiteral("fgsh"), branch},
                        {QStringLiteral("czydm"), code},           {QStringLiteral("bmdm"), DealerCode}};
    if (ExecServerSql(batch, params)) ShowInfo(QStringLiteral("操作员角色设置成功。   "));
    return true;
}

} // namespace tarvik
