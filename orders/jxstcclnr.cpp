/*
 * Shows one saved return and marks an approved one as shipped. The list must have loaded
 * cds_tcclml and cds_tcclnr beforehand: the constructor copies header fields into plain edits,
 * puts the lines in the grid, and enables controls according to the state code zt. Warehouses and
 * credit figures are queried only in the states that use them. The only write is ship, which runs
 * one statement, closes the dialog and has the list search again.
 */
#include "orders/jxstcclnr.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "orders/jxstcclml.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

// The list is the Qt parent as well as the source of the data. list_ is a plain pointer that this
// form does not own.
Tjxstcclnrf::Tjxstcclnrf(Tjxstcclmlf* list) : QDialog(list), list_(list) {
    setObjectName(QStringLiteral("jxstcclnrf"));
    setWindowTitle(QStringLiteral("经销商退车处理"));
    ClientDataSet* header = list->cds_tcclml;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    ShipAction = AddToolAction(this, bar, QStringLiteral("发货"), [this] { ship(); });
    ExitAction = AddToolAction(this, bar, QStringLiteral("退出"), [this] { reject(); });

    FieldRows fields(this, 3);
    // Each value is copied as text once. The edits are not bound to the dataset, so typing in them
    // does not change the header, and later header changes do not appear here.
    const auto show = [&fields, header](const char* caption, const char* field, const char* name) {
        return fields.shown(caption, PlanText(header, field), name);
    };
    DealerEdit = show("经销商号", "jxsh", "jxsh_edit");
    DealerNameEdit = show("经销商简称", "jxsjc", "jxsjc_edit");
    NumberEdit = show("作业号", "zyh", "zyh_edit");
    JobEdit = show("销售作业号", "xszyh", "xszyh_edit");
    CompanyEdit = show("销售公司代码", "xsgsdm", "xsgsdm_edit");
    WarehouseBox = new QComboBox(this);
    WarehouseBox->setObjectName(QStringLiteral("szck_cmb"));
    // The box starts with the return's own warehouse as its single entry and is disabled; only
    // state "3" adds the others and enables it.
    WarehouseBox->addItem(PlanText(header, "szck"));
    WarehouseBox->setEnabled(false);
    fields.place("入库仓库", WarehouseBox);
    PostingEdit = show("入账金额", "rzje", "rzje_edit");
    AdvertisingEdit = show("广告费", "ggf", "ggf_edit");
    AdjustmentEdit = show("调整金额", "tzje", "tzje_edit");
    RemarkEdit = show("结算备注", "jsmemo", "jsmemo_edit");
    layout->addLayout(fields.layout());
    auto* states = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("zt_label"));
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("shzt_label"));
    states->addWidget(StatusLabel);
    states->addWidget(ResultLabel);
    states->addStretch(1);
    layout->addLayout(states);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(list->cds_tcclnr);
    Grid->setColumns(WideColumns({{"dph", "底盘号"}, {"wlh", "物料号"}, {"xh", "型号"},   {"ys", "颜色"},
                      {"pzlx", "配置类型"}, {"ns", "内饰"},  {"kw", "库位"}, {"memo", "备注"}}));
    layout->addWidget(Grid, 1);

    // What the state allows; nothing of this form saves those edits.
    const QString zt = PlanText(header, "zt");
    StatusLabel->setText(ReturnStatusText(zt, PlanText(header, "kptzd")));
    // Shipping stays off unless zt is "2" and shzt is "1". With zt "2" and any other shzt the
    // label reads 未通过 and the action remains disabled. ResultLabel is filled in state "2" only.
    ShipAction->setEnabled(false);
    if (zt == QLatin1String("2")) {
        const bool passed = PlanText(header, "shzt") == QLatin1String("1");
        ResultLabel->setText(passed ? QStringLiteral("已通过") : QStringLiteral("未通过"));
        ShipAction->setEnabled(passed);
    } else if (zt == QLatin1String("3")) {
        Grid->setEditable(true);
        WarehouseBox->setEnabled(true);
        PrivateQuery houses;
        houses.open(FollowSql("warehouses"));
        // findText returns -1 for a missing entry, so a code already present, such as the return's
        // own warehouse, is not added twice. New entries go to the end, which leaves the current
        // selection alone.
        for (houses->First(); !houses->Eof(); houses->Next())
            if (WarehouseBox->findText(houses.text(QStringLiteral("ckh"))) < 0)
                WarehouseBox->addItem(houses.text(QStringLiteral("ckh")));
    } else if (zt == QLatin1String("4")) {
        for (QLineEdit* e : {PostingEdit, AdvertisingEdit, AdjustmentEdit, RemarkEdit})
            e->setReadOnly(false);
        // The credit to post: the order's line prices less their fees, per returned vehicle.
        PrivateQuery credit;
        // A computed credit replaces the header's ggf and rzje in the edits. If open returns
        // false, the values copied from the header above remain. tzje and jsmemo keep their header
        // values either way.
        if (credit.open(FollowSql("return_credit"),
                        {{QStringLiteral("zyh"), PlanText(header, "zyh")}, {QStringLiteral("xszyh"), PlanText(header, "xszyh")}})) {
            AdvertisingEdit->setText(ShortNumber(credit->FieldByName(QStringLiteral("ggf")).AsFloat()));
            PostingEdit->setText(ShortNumber(credit->FieldByName(QStringLiteral("rzje")).AsFloat()));
        }
    }
    resize(1000, 560);
}

Tjxstcclnrf::~Tjxstcclnrf() = default;

// Asks first, then stamps the return with operator and time. The dealer's number goes along as a
// parameter beside the return's number.
void Tjxstcclnrf::ship() {
    ClientDataSet* header = list_->cds_tcclml;
    const QString zyh = PlanText(header, "zyh");
    if (!AskYes(QStringLiteral("确认要保存您对退货单【") + zyh + QStringLiteral("】所做的修改吗？"), QStringLiteral("确认")))
        return;
    // The stamp comes from GetServerDate, not from the local clock; date and time are joined into
    // the single string stored in fysj.
    QString date, time;
    GetServerDate(&date, &time);
    qint64 shipped = 0;
    QString error;
    const bool ran = RunReporting(
        [&] {
            shipped = ExecuteWith(*dm->cds_tmp, FollowSql("return_ship"),
                                  {{QStringLiteral("fyr"), OperatorName},
                                   {QStringLiteral("fysj"), date + time},
                                   {QStringLiteral("zyh"), zyh},
                                   {QStringLiteral("jxsh"), DealerCode}});
        },
        error);
    // Running without an error is not enough: the count must be exactly 1. A count of 0 means the
    // statement changed no row, and it is reported like an error.
    if (!ran || shipped != 1)
        MessageBox(QStringLiteral("退货单【") + zyh + QStringLiteral("】信息保存失败，请重试！"), QStringLiteral("提示"),
                   MsgIcon::Warning);
    else
        ShowInfo(QStringLiteral("退货单【") + zyh + QStringLiteral("】信息保存成功！"));
    // The dialog closes after a failure too, so another try starts by opening the return again
    // from the refreshed list. accept() ends the modal loop but does not delete this object, which
    // lives on the stack of openReturn, so list_ can still be used on the next line.
    accept();
    list_->Refresh();
}

} // namespace tarvik
