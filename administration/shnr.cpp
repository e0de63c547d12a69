/*
 * Shows the rows of the shared cds_pub for choosing; the caller opens that dataset first and sets
 * onChoose.
 */
#include "administration/shnr.h"

#include "core/datam.h"

namespace tarvik {

Tshnr_f::Tshnr_f(QWidget* parent)
    : ListDialog(dm->cds_pub, {{"px", "序号"}, {"nr", "审核内容"}}, QStringLiteral("双击选中"), parent) {
    setObjectName(QStringLiteral("shnr_f"));
}

} // namespace tarvik
