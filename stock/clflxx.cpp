/*
 * Shows the rebate rows already held in the shared dataset cds_jxsfl and opens the rebate editor
 * to enter another. The dialog runs no query itself, so the rows must be loaded before it is
 * shown. Its destructor closes the dataset, and whoever uses it next has to load it again.
 */
#include "stock/clflxx.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "stock/flxx.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tclflxx_f::Tclflxx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("clflxx_f"));
    setWindowTitle(S("车辆返利记录"));
    resize(900, 420);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    new_btn = AddToolAction(this, bar, S("新建"), [this] { new_btnClick(); });
    new_btn->setToolTip(S("新建返利"));
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(dm->cds_jxsfl);
    grid->setColumns({{"zt", S("状态")},
                      {"jxsh", S("经销商号")},
                      {"dph", S("底盘号")},
                      {"fllx", S("返利类型")},
                      {"flrq", S("返利日期")},
                      {"je", S("金额")},
                      {"czy", S("操作员")},
                      {"rq", S("操作日期")},
                      {"shr", S("审核人")},
                      {"shsj", S("审核时间")},
                      {"memo", S("备注")}});
    layout->addWidget(grid, 1);
}

Tclflxx_f::~Tclflxx_f() {
    dm->cds_jxsfl->Close();
}

void Tclflxx_f::new_btnClick() {
    // A chassis number set by the caller wins. Only a blank one is replaced by that of the current
    // cds_clcx record, and if that dataset is closed or empty, dph stays blank and is passed on
    // so.
    QString dph = ChassisNo.trimmed();
    if (dph.isEmpty() && dm->cds_clcx->Active() && !dm->cds_clcx->IsEmpty())
        dph = dm->cds_clcx->FieldByName(QStringLiteral("dph")).AsString().trimmed();
    PrepareNewRebate(dph);
    Tflxx_f editor(this);
    editor.RebateEditorMode = QStringLiteral("new");
    editor.ChassisFixed = QStringLiteral("1");
    ExecModal(editor);
}

} // namespace tarvik
