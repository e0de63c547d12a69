/*
 * Finds a customer vehicle in the archive table khda and can hand its chassis number to the
 * caller. The constructor builds the search boxes and a grid on the shared dataset dm->cds_khcl.
 * Button1Click turns the boxes into a query on that dataset, and a double-click on a result row
 * runs choose. The caller has to set ChooserCaller first, and reads ChosenChassisNo once the
 * dialog is accepted.
 */
#include "contracts/khcl.h"

#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "pricing/pricetree.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

using prompts::tell;

namespace {

// A column name cannot be a bound parameter, so it is put into the text; pass fixed names here,
// not typed input. One arg call fills both places: "cx" gives "select distinct cx ... order by
// cx".
QStringList archiveValues(const char* column) {
    return DistinctValues(QStringLiteral("select distinct %1 from khda where jxsh = :jxsh order by %1").arg(QLatin1String(column)),
                          {{QStringLiteral("jxsh"), DealerCode}});
}

} // namespace

Tkhclf::Tkhclf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("khclf"));
    setWindowTitle(S("客户车辆"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    // The fill callback outlives this constructor, so it copies the pointer `field` instead of
    // referring to the local; the string literals passed below stay valid for the whole run.
    const auto combo = [&](const char* name, const char* caption, const char* field) {
        auto* box = new DBComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setListOnly(false);
        box->setDropDownFill([field] { return archiveValues(field); });
        form->addRow(S(caption), box);
        return box;
    };
    const auto edit = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(S(caption), e);
        return e;
    };
    ComboBox1 = combo("ComboBox1", "车系", "cx");
    ComboBox2 = combo("ComboBox2", "车型", "xh");
    Edit3 = edit("Edit3", "物料号");
    Edit4 = edit("Edit4", "底盘号");
    Edit1 = edit("Edit1", "发动机号");
    ComboBox3 = combo("ComboBox3", "颜色", "clys");
    ComboBox4 = combo("ComboBox4", "配置", "pzlx");
    auto* search = new QPushButton(S("查询"), this);
    search->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a QDialog are auto-default, so Enter in an edit would otherwise start the
    // search.
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    column->addWidget(search);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSet(dm->cds_khcl);
    grid->setColumns({{"yhmc", S("客户名称")}, {"dph", S("底盘号")},   {"xh", S("型号")},
                      {"clys", S("颜色")},     {"cx", S("车系")},       {"wlh", S("物料号")},
                      {"fdjh", S("发动机号")}, {"bsxh", S("变速箱号")}, {"hgzh", S("合格证号")}});
    column->addWidget(grid, 1);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { choose(); }); });
}

// Needs a chassis number, which is compared for equality; the other boxes can only narrow that
// result further. Material, model, colour and engine use like, series and configuration must be
// equal.
void Tkhclf::Button1Click() {
    if (Edit4->text().trimmed().isEmpty()) return tell(S("请输入底盘号。"));
    QueryBuilder q(QStringLiteral("select * from khda"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), BranchCode);
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ComboBox1->text().trimmed());
    q.optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), Contains(ComboBox2->text().trimmed()));
    q.optional(QStringLiteral("clys like :clys"), QStringLiteral("clys"), Contains(ComboBox3->text().trimmed()));
    q.optional(QStringLiteral("pzlx = :pzlx"), QStringLiteral("pzlx"), ComboBox4->text().trimmed());
    q.optional(QStringLiteral("fdjh like :fdjh"), QStringLiteral("fdjh"), Contains(Edit1->text().trimmed()));
    q.optional(QStringLiteral("dph = :dph"), QStringLiteral("dph"), Edit4->text().trimmed());
    q.optional(QStringLiteral("wlh like :wlh"), QStringLiteral("wlh"), Contains(Edit3->text().trimmed()));
    q.applyTo(*dm->cds_khcl);
    dm->cds_khcl->Open();
}

// For another caller, or without a row, a double-click does nothing. When the pending_return query
// finds this dealer's chassis, the dialog stays open and ChosenChassisNo keeps its value.
void Tkhclf::choose() {
    ClientDataSet* ds = dm->cds_khcl;
    if (ChooserCaller != QLatin1String("tcclnrf") || !ds->Active() || ds->IsEmpty()) return;
    const QString dph = ds->FieldByName(QStringLiteral("dph")).AsString().trimmed();
    if (QueryHasRows(HtFollowSql("pending_return"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}}))
        return tell(S("该车辆已经申请退车处理，请等待审批。"));
    // Set before accept, which ends the modal loop and lets the caller read it.
    ChosenChassisNo = dph;
    accept();
}

} // namespace tarvik
