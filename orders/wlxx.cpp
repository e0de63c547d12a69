/*
 * Builds the whole dialog in its constructor and runs no query. The six header fields are filled
 * once, as text, from the current row of dm->cds_ydxx, while the grid is attached to
 * dm2->cds_ysltxx. The waybill must therefore be the current row before the dialog is built, and
 * the log has to be loaded outside it.
 */
#include "orders/wlxx.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/ui/datagrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

Twlxxf::Twlxxf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("wlxxf"));
    setWindowTitle(QStringLiteral("物流信息"));
    auto* layout = new QVBoxLayout(this);
    FieldRows fields(this, 3);
    ClientDataSet* waybill = dm->cds_ydxx;
    // Captures the field rows by reference, so it may be used within the constructor only.
    const auto field = [&fields, waybill](const char* caption, const char* name, const char* column) {
        return fields.shown(caption, PlanText(waybill, column), name);
    };
    OrderEdit = field("订单流水号", "xszyh_edit", "xszyh");
    CityEdit = field("送达城市", "sdcs_edit", "sdcs");
    WaybillEdit = field("运单号", "ydh_edit", "ydh");
    TimeEdit = field("发运时间", "ysjjsj_edit", "ysjjsj");
    ModeEdit = field("发运方式", "ysfs_edit", "ysfs");
    PlaceEdit = field("交货地点", "jhdd_edit", "jhdd");
    layout->addLayout(fields.layout());
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(dm2->cds_ysltxx);
    Grid->setColumns({{"ydh", "运单号"}, {"sj", "时间"}, {"czy", "操作员"}, {"szdd", "地点"}, {"bz", "备注"}});
    layout->addWidget(Grid, 1);
    resize(820, 460);
}

} // namespace tarvik
