/*
 * Looks up a buyer by customer name, chassis number or both, and shows the archive, contract
 * receipts, return visits, follow-ups and text messages found. The constructor binds the editors
 * and grids to their datasets once; search_btnClick then only reopens those datasets and the
 * display follows. Most of them are shared ones of the data module, so a search here replaces the
 * rows they held, while the messages live in a query owned by the form. An opener sets ChassisNo
 * or CustomerName before the first showing, which starts the search by itself.
 */
#include "stock/khxxl.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "pricing/pricingui.h"
#include "stock/flsql.h"
#include "stock/kcrules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The layout takes the box over into its page, and the grid is a child of the box, so Qt deletes
// both with the form. The dataset is only referenced and must live longer than the grid.
DataGrid* boxedGrid(QWidget* owner, QLayout* into, const char* title, const char* name, ClientDataSet* ds,
                    const QVector<GridColumn>& cols) {
    auto* box = new QGroupBox(S(title), owner);
    auto* l = new QVBoxLayout(box);
    auto* grid = new DataGrid(box);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSet(ds);
    grid->setColumns(cols);
    l->addWidget(grid);
    into->addWidget(box);
    return grid;
}

} // namespace

// The destructor is defined here because the header only declares PrivateQuery, and unique_ptr
// needs the complete type to delete it.
Tkhxxlf::~Tkhxxlf() = default;

// The pointer belongs to the form's own query and is valid only as long as the form is.
ClientDataSet* Tkhxxlf::cds_dxjl() const {
    return &dxjl_->ds();
}

Tkhxxlf::Tkhxxlf(QWidget* parent)
    : QDialog(parent), dxjl_(std::make_unique<PrivateQuery>()), empty_(std::make_unique<PrivateQuery>()) {
    // Both private queries already exist at this point, made in the initializer list, because the
    // grids below are bound to their datasets.
    setObjectName(QStringLiteral("khxxlf"));
    setWindowTitle(S("客户信息"));
    resize(1100, 680);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    search_btn = AddToolAction(this, bar, S("检索"), [this] { search_btnClick(); });
    open_btn = AddToolAction(this, bar, S("打开"), [] {});
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });

    auto* head = new QGridLayout;
    layout->addLayout(head);
    head->addWidget(new QLabel(S("客户名称"), this), 0, 0);
    khmc_edt = new QLineEdit(this);
    khmc_edt->setObjectName(QStringLiteral("khmc_edt"));
    head->addWidget(khmc_edt, 0, 1);
    head->addWidget(new QLabel(S("底盘号"), this), 0, 2);
    dph_edt = new QLineEdit(this);
    dph_edt->setObjectName(QStringLiteral("dph_edt"));
    // The search compares the chassis number for equality, so the input is brought to upper case
    // while typing.
    UpperCaseInput(dph_edt);
    head->addWidget(dph_edt, 0, 3);
    jg_label = new QLabel(this);
    jg_label->setObjectName(QStringLiteral("jg_label"));
    head->addWidget(jg_label, 0, 4, 1, 4);
    // The buyer as the archive knows him.
    const std::pair<const char*, const char*> shown[] = {{"yhmc", "客户名称"}, {"lxr", "联系人"},
                                                         {"lxdh", "联系手机"}, {"dph", "车架号码"},
                                                         {"xh", "型号"},      {"clys", "颜色"},
                                                         {"cx", "车系"},      {"lzrq", "购车日期"}};
    int n = 0;
    // Four label and editor pairs fill each row below the search line. The sixth pair, clys with n
    // = 5, lands in row 2, with its label in column 2 and its editor in column 3.
    for (const auto& [field, label] : shown) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field) + QStringLiteral("_edt"));
        e->setDataField(dm->cds_khda, QLatin1String(field));
        e->setReadOnly(true);
        if (QLatin1String(field) == QLatin1String("lxdh")) e->setToolTip(S("双击拨打电话给用户"));
        head->addWidget(new QLabel(S(label), this), 1 + n / 4, (n % 4) * 2);
        head->addWidget(e, 1 + n / 4, (n % 4) * 2 + 1);
        ++n;
    }

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs, 1);
    // Adds a tab and returns its layout, into which the boxed grids are then stacked.
    auto page = [&](const char* caption) {
        auto* w = new QWidget(tabs);
        auto* l = new QVBoxLayout(w);
        tabs->addTab(w, S(caption));
        return l;
    };
    QVBoxLayout* first = page("客户档案");
    archiveGrid = boxedGrid(this, first, "客户档案", "archiveGrid", dm->cds_khda,
                            {{"jxsh", S("经销商号")}, {"yhmc", S("客户名称")}, {"dph", S("车架号码")},
                             {"cx", S("车系")},       {"xh", S("型号")},       {"clys", S("颜色")},
                             {"lxr", S("联系人")},    {"lxdh", S("联系手机")}, {"lzrq", S("购车日期")},
                             {"xsy", S("销售员")},    {"dz", S("地址")}});
    receiptGrid = boxedGrid(this, first, "合同款项", "receiptGrid", dm->cds_htsk,
                            {{"jxsjc", S("经销商简称")}, {"htbh", S("合同编号")}, {"fksj", S("付款时间")},
                             {"fklb", S("付款类别")},   {"fkfs", S("付款方式")}, {"je", S("金额")},
                             {"skr", S("收款人")},       {"zy", S("摘要")}});
    QVBoxLayout* second = page("客户回访");
    visitGrid = boxedGrid(this, second, "客户回访", "visitGrid", dm->cds_khhf,
                          {{"jxsh", S("经销商号")}, {"yhmc", S("客户名称")}, {"dph", S("底盘号")},
                           {"hfrq", S("回访日期")}, {"hfr", S("回访人")},     {"hffs", S("回访方式")},
                           {"hflx", S("回访类型")}, {"memo", S("备注")}});
    QVBoxLayout* third = page("潜在客户");
    prospectGrid = boxedGrid(this, third, "潜在客户", "prospectGrid", &empty_->ds(), {});
    followUpGrid = boxedGrid(this, third, "潜在客户跟进记录", "followUpGrid", dm->cds_gkjdgj,
                             {{"jxsjc", S("经销商简称")}, {"khdw", S("客户名称")}, {"gjsj", S("跟进时间")},
                              {"fs", S("跟进方式")},       {"gjnr", S("跟进内容")}, {"gjr", S("跟进人")}});
    QVBoxLayout* fourth = page("销售合同");
    contractGrid = boxedGrid(this, fourth, "销售合同", "contractGrid", &empty_->ds(), {});
    messageGrid = boxedGrid(this, fourth, "短信记录", "messageGrid", cds_dxjl(),
                            {{"jxsjc", S("经销商简称")}, {"yhmc", S("客户名称")}, {"lxdh", S("手机号码")},
                             {"fsxx", S("短信内容")},     {"fssj", S("发送时间")}, {"czy", S("操作员")}});
    // Enter in either search field runs the toolbar action itself, so it takes the same path as a
    // click on the button.
    connect(dph_edt, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });
    connect(khmc_edt, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });
}

void Tkhxxlf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once in a form's life. The flag limits the automatic search
    // to the first one, so a later showing does not overwrite what the user has typed or found.
    if (shown_) return;
    shown_ = true;
    // Without a preset value the form opens with empty search fields and waits for input.
    if (ChassisNo.trimmed().isEmpty() && CustomerName.trimmed().isEmpty()) return;
    dph_edt->setText(ChassisNo.trimmed());
    khmc_edt->setText(CustomerName.trimmed());
    search_btn->run();
}

void Tkhxxlf::search_btnClick() {
    const QString name = khmc_edt->text().trimmed(), dph = dph_edt->text().trimmed();
    // With neither value there would be no condition left, and the queries would read the
    // customers of every dealer.
    if (name.isEmpty() && dph.isEmpty()) return;
    jg_label->clear();
    // The notice is tied to this object's lifetime, so it covers all the queries down to the end
    // of the method.
    BusyScope busy(jg_label, S("正在检索数据，请稍候…… "));
    // Exact matches: both when both are given.
    auto matching = [&](const QString& select, const char* nameColumn) {
        QueryBuilder q(select);
        q.optional(QLatin1String(nameColumn) + QStringLiteral(" = :yhmc"), QStringLiteral("yhmc"), ValueOrNull(name))
            .optional(QStringLiteral("dph = :dph"), QStringLiteral("dph"), ValueOrNull(dph));
        return q;
    };
    QueryBuilder archive = matching(RebateSql("khxx_archive"), "yhmc");
    archive.orderBy(QStringLiteral("jxsh"));
    archive.applyTo(*dm->cds_khda);
    dm->cds_khda->Open();
    // Receipts are found through their contracts: the query for the matching contracts takes the
    // place of %1, and a receipt is listed when its htbh is among the results.
    OpenOver(*dm->cds_htsk, RebateSql("khxx_receipts") + QStringLiteral(" where htbh in (%1)"), matching(RebateSql("khxx_contracts"), "yhmc"));
    QueryBuilder visits = matching(RebateSql("khxx_visits"), "yhmc");
    visits.orderBy(QStringLiteral("jxsh"));
    visits.applyTo(*dm->cds_khhf);
    dm->cds_khhf->Open();
    // Follow-ups and messages: by the chassis number when it is given, else by the name.
    const Params byVehicle{{QStringLiteral("dph"), dph}}, byName{{QStringLiteral("yhmc"), name}};
    OpenWith(*dm->cds_gkjdgj, RebateSql(dph.isEmpty() ? "khxx_follow_ups_of_name" : "khxx_follow_ups_of_vehicle"),
             dph.isEmpty() ? byName : byVehicle);
    OpenWith(*cds_dxjl(), RebateSql(dph.isEmpty() ? "khxx_messages_of_name" : "khxx_messages_of_vehicle"),
             dph.isEmpty() ? byName : byVehicle);
}

} // namespace tarvik
