/*
 * Provides two list dialogs whose choice is written into a record open elsewhere. Tsg_kh_f copies
 * the chosen seller into the open deal and closes, while Tesc_xzf writes the chosen deal's bj into
 * the open contract and stays up. In Tesc_xzf a search loads the deals and the tabs only filter
 * the rows already loaded. Both work on shared datasets of dm and dm2, so the state they leave
 * behind matters to other users of those datasets.
 */
#include "usedcars/escpickers.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/errorboundary.h"
#include "usedcars/escdeal.h"
#include "usedcars/escdeallist.h"
#include "usedcars/escparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

Tsg_kh_f::Tsg_kh_f(QWidget* parent)
    : ListDialog(dm2->cds_esc_kh_sg,
                 EscColumns({{"zyh", "接待编号"},   {"rq", "接洽日期"}, {"sj", "接洽时间"},   {"khmc", "客户名称"},
                             {"xb", "性别"},       {"sf", "省份"},     {"cs", "城市"},       {"xq", "县区"},
                             {"yb", "邮编"},       {"dh", "电话"},     {"nl", "年龄"},       {"grah", "个人爱好"},
                             {"lxr", "联系人"},    {"email", "电子信箱"}, {"address", "客户地址"},
                             {"lxdh", "联系手机"}, {"sfzh", "身份证号"}, {"gzdw", "工作单位"}, {"memo", "备注"}}),
                 S("二手车客户"), parent) {
    setObjectName(QStringLiteral("sg_kh_f"));
    onChoose = [] {
        ClientDataSet* deal = dm2->cds_esc_jy;
        // Without an open deal there is nothing to copy into, and the choice merely closes the
        // dialog.
        if (!deal->Active()) return true;
        CopySellerProspect(*dm2->cds_esc_kh_sg, *deal);
        return true;
    };
}

Tesc_xzf::Tesc_xzf(QWidget* parent)
    : ListDialog(dm2->cds_esc_jy, DealColumns(true), S("二手车信息"), parent), Search(new DealSearchPanel) {
    setObjectName(QStringLiteral("esc_xzf"));
    auto* filters = new QGridLayout;
    const std::pair<const char*, QWidget*> boxes[] = {
        {"创建日期", Search->dates()},         {"客户名称", Search->CustomerEdit}, {"销售员", Search->SalespersonEdit},
        {"底盘号", Search->VinEdit},           {"流水号", Search->NumberEdit},     {"车牌号", Search->PlateEdit}};
    int at = 0;
    for (const auto& [caption, box] : boxes) {
        auto* label = new QLabel(S(caption));
        label->setBuddy(box);
        // Three label and box pairs share a row: the fifth pair, at = 4, goes to row 1, columns 2
        // and 3.
        filters->addWidget(label, at / 3, (at % 3) * 2, Qt::AlignRight);
        filters->addWidget(box, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    auto* column = new QVBoxLayout;
    column->addLayout(filters);
    Tabs = new QTabBar;
    Tabs->setObjectName(QStringLiteral("tabs"));
    Tabs->setExpanding(false);
    for (const char* tab : {"全部", "未确认", "已确认", "审核通过", "审核未通过", "已作废", "已结账"})
        Tabs->addTab(S(tab));
    column->addWidget(Tabs, 0, Qt::AlignLeft);
    CountLabel = new QLabel;
    column->addWidget(CountLabel);
    topLayout()->addLayout(column, 1);
    // Connected only after the tabs exist, because adding the first tab already emits
    // currentChanged and would touch the dataset's filter during construction.
    connect(Tabs, &QTabBar::currentChanged, this, [this] {
        const QString filter = DealTabFilter(Tabs->tabText(Tabs->currentIndex()));
        dataSet()->SetFilter(filter);
        dataSet()->SetFiltered(!filter.isEmpty());
    });
    addButton({.caption = S("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")}, [this] { SearchClick(); });
    addButton({.caption = S("打开")}, [this] { OpenClick(); });
    addButton({.caption = S("关闭")}, [this] { reject(); });
    onChoose = [this] {
        OpenClick();
        return false; // the picker stays open for another choice
    };
    resize(1000, 600);
}

Tesc_xzf::~Tesc_xzf() {
    // Search is created without a parent, so no other object deletes it. This runs before the base
    // destructor destroys the dialog's remaining child widgets.
    delete Search;
}

void Tesc_xzf::showEvent(QShowEvent* event) {
    ListDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, and only the first may reset the
    // dates and search; later ones would discard the user's criteria.
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] {
        EnsureHeadOfficeLink();
        // The dates are set first because SearchClick builds its query from the panel.
        Search->setThisMonth();
        SearchClick();
    });
}

void Tesc_xzf::SearchClick() {
    ClientDataSet* ds = dataSet();
    Search->dealQuery().applyTo(*ds);
    // The filter is lifted so that the count below covers every deal found, not just those of the
    // current tab. The tab's filter is put back at the end.
    ds->SetFiltered(false);
    ds->Open();
    CountLabel->setText(S("共检索到【 %1 】份收购信息").arg(ds->RecordCount()));
    CountLine::follow(CountLabel, ds);
    const QString filter = DealTabFilter(Tabs->tabText(Tabs->currentIndex()));
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

void Tesc_xzf::OpenClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ClientDataSet* contract = dm->cds_xsht;
    if (!contract->Active()) return;
    if (contract->State() == dsBrowse) contract->Edit();
    // The value goes only into the contract's edit buffer; nothing here posts it, and another
    // choice simply overwrites it.
    contract->FieldByName(QStringLiteral("jiuche")).SetAsString(EscText(ds, "bj"));
}

void Tesc_xzf::done(int result) {
    ListDialog::done(result);
    // The dialog may still be open after the base call, and then it needs its rows. Once it is
    // hidden, the filter is lifted and the dataset closed, so the next user of cds_esc_jy does not
    // inherit them.
    if (isVisible()) return;
    dataSet()->SetFiltered(false);
    dataSet()->Close();
}

} // namespace tarvik
