/*
 * Sets up the generic list dialog with position codes and names from cds_tmp.
 */
#include "administration/zw.h"

#include "core/datam.h"

namespace tarvik {

Tzw_f::Tzw_f(QWidget* parent)
    : ListDialog(dm->cds_tmp, {{"zwdm", "职位代码"}, {"zwmc", "职位名称"}}, QStringLiteral("双击选中"),
                 parent) {
    setObjectName(QStringLiteral("zw_f"));
}

} // namespace tarvik
