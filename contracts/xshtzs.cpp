/*
 * Shows one contract's decoration lines in a dialog and lets the operator step through the
 * contracts and print. Two datasets meet here: the header fields are bound to the data module's
 * `cds_xsht`, while the grid shows the dialog's own `cds_tmp`. The two are not linked, so a move
 * of the contract cursor has to be followed by `cx()`, which queries the lines again. Stepping
 * moves the shared cursor itself, so `cds_xsht` still stands on the last contract visited after
 * the dialog closes.
 */
#include "contracts/xshtzs.h"

#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// The member `cds_tmp` has the same name as the data module's dataset but is a separate object. It
// borrows only the server and provider, so loading lines here leaves the rows of `dm->cds_tmp`
// alone.
Txsht_zs_f::Txsht_zs_f(QWidget* parent) : QDialog(parent), cds_tmp(QStringLiteral("cds_tmp")) {
    setObjectName(QStringLiteral("xsht_zs_f"));
    setWindowTitle(S("装潢销售"));
    cds_tmp.SetRemoteServer(dm->cds_tmp->RemoteServer());
    cds_tmp.SetProviderName(dm->cds_tmp->ProviderName());
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    layout->addLayout(header);
    // The object name comes from the field, for example "htbh" gives "htbh_edit". Read-only keeps
    // the header from changing the shared contract row.
    auto edit = [&](const char* label, const char* field) {
        auto* e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(field) + QStringLiteral("_edit"));
        e->setDataField(dm->cds_xsht, QString::fromLatin1(field));
        e->setReadOnly(true);
        header->addWidget(new QLabel(S(label), this));
        header->addWidget(e);
        return e;
    };
    htbh_edit = edit("销售单号", "htbh");
    htbh_edit->setToolTip(S("该编号自动生成"));
    yhmc_edit = edit("客户名称", "yhmc");
    xsy_edit = edit("销售员", "xsy");
    qyrq_edit = edit("销售日期", "qyrq");

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setToolTip(S("装潢精品,右键删除"));
    grid->setDataSet(&cds_tmp);
    grid->setColumns({{QStringLiteral("zsdm"), S("装潢编码")},
                      {QStringLiteral("mc"), S("名称")},
                      {QStringLiteral("xsj"), S("原价")},
                      {QStringLiteral("sl"), S("数量")},
                      {QStringLiteral("cks"), S("出库数")},
                      {QStringLiteral("zkj"), S("结算价")},
                      {QStringLiteral("gss"), S("工时数")},
                      {QStringLiteral("lb"), S("赠送")},
                      {QStringLiteral("memo"), S("备注")}});
    layout->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // The click lambda copies `this` and `handler`, because the locals of this helper are gone by
    // the time of a click. Auto-default is off so that Enter in the dialog does not press one of
    // these buttons.
    auto button = [&](const char* caption, const char* name, void (Txsht_zs_f::*handler)()) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    buttons->addStretch();
    bsSkinSpeedButton2 = button("上一张", "bsSkinSpeedButton2", &Txsht_zs_f::bsSkinSpeedButton2Click);
    bsSkinSpeedButton1 = button("下一张", "bsSkinSpeedButton1", &Txsht_zs_f::bsSkinSpeedButton1Click);
    bsSkinSpeedButton3 = button("打印", "bsSkinSpeedButton3", &Txsht_zs_f::bsSkinSpeedButton3Click);
    Close_btn = button("关闭", "Close_btn", &Txsht_zs_f::Close_btnClick);
    resize(900, 420);
}

Txsht_zs_f::~Txsht_zs_f() = default;

// Loading waits for the show event, so the lines belong to the contract that is current when the
// dialog appears, not when it was constructed.
void Txsht_zs_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] { cx(); });
}

void Txsht_zs_f::cx() {
    OpenWith(cds_tmp, XshtdySql("work_order_lines"),
             {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("htbh"), printdoc::Contract("htbh")}});
}

// At the end of the list the cursor stays put, and the lines are still read again.
void Txsht_zs_f::bsSkinSpeedButton1Click() {
    ClientDataSet* c = dm->cds_xsht;
    if (!c->Eof()) c->Next();
    cx();
}

void Txsht_zs_f::bsSkinSpeedButton2Click() {
    dm->cds_xsht->Prior();
    cx();
}

// Prints the rows already loaded, so `cds_tmp` must match the current contract; the reload after
// each step keeps it so.
void Txsht_zs_f::bsSkinSpeedButton3Click() {
    printdoc::DecorationWorkOrder(&cds_tmp);
}

void Txsht_zs_f::Close_btnClick() {
    close();
}

} // namespace tarvik
