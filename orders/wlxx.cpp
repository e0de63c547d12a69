#include "orders/wlxx.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "orders/dhjhrules.h"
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
    auto* fields = new QGridLayout;
    ClientDataSet* waybill = dm->cds_ydxx;
    int n = 0;
    auto field = [&](const char* caption, const char* name, const char* column) {
        QLineEdit* e = DisplayEdit(this, name);
        e->setText(PlanText(waybill, column));
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), n / 3, (n % 3) * 2);
        fields->addWidget(e, n / 3, (n % 3) * 2 + 1);
        ++n;
        return e;
    };
    OrderEdit = field("订单流水号", "xszyh_edit", "xszyh");
    CityEdit = field("送达城市", "sdcs_edit", "sdcs");
    WaybillEdit = field("运单号", "ydh_edit", "ydh");
    TimeEdit = field("发运时间", "ysjjsj_edit", "ysjjsj");
    ModeEdit = field("发运方式", "ysfs_edit", "ysfs");
    PlaceEdit = field("交货地点", "jhdd_edit", "jhdd");
    layout->addLayout(fields);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(dm2->cds_ysltxx);
    Grid->setColumns({{"ydh", "运单号"}, {"sj", "时间"}, {"czy", "操作员"}, {"szdd", "地点"}, {"bz", "备注"}});
    layout->addWidget(Grid, 1);
    resize(820, 460);
}

} // namespace tarvik
