/*
 * Lists the function library of the custom reports in a dialog over dm2->cds_b_hs. The constructor
 * only sets up columns and buttons; the statement runs when search is called.
 */
#include "reports/reportfun.h"

#include "core/datam2.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "reports/figuresql.h"

namespace tarvik {

TreportFunf::TreportFunf(QWidget* parent)
    : ListDialog(dm2->cds_b_hs,
                 {{"id", S("序号"), 50},
                  {"hszwm", S("函数中文名"), 100},
                  {"hsywm", S("函数英文名"), 150},
                  {"csgs", S("参数个数"), 70},
                  {"fhlx", S("返回类型"), 70},
                  {"yt", S("用途"), 100},
                  {"jl", S("举例"), 240},
                  {"memo", S("详细说明"), 260}},
                 S("自定义报表函数库"), parent) {
    setObjectName(QStringLiteral("reportFunf"));
    search_btn = addButton({.caption = S("检索"), .rightCode = QStringLiteral("R040201")}, [this] { search(); });
    close_btn = addButton({.caption = S("关闭")}, [this] { reject(); });
    resize(1000, 420);
}

void TreportFunf::search() {
    // Takes no parameters, so the whole library is listed. The dataset belongs to dm2 and not to
    // the dialog.
    OpenWith(*dm2->cds_b_hs, FigureSql("function_library"));
}

} // namespace tarvik
