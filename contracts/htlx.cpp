/*
 * Offers the kinds of contract as buttons driven by one table, where each entry says what the new
 * row and the editor are given. A click goes through choose, which appends the row with its
 * defaults first and then opens the editor on it, because both work on the shared dm->cds_xsht.
 * Site settings decide which buttons are visible.
 */
#include "contracts/htlx.h"

#include "contracts/htlistsql.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "prospects/prospectlinks.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {


} // namespace

Thtlx_f::Thtlx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("htlx_f"));
    setWindowTitle(S("合同类型"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("请选择合同类型"), this));
    // Static because the click handlers made in addKind keep a reference to their entry, which has
    // to outlive this constructor.
    static const Kind kinds[] = {
        {"直接销售", "新车销售", "zjxs", "", true}, {"订单销售", "新车销售", "ddxs", "", false},
        {"装潢销售", "装潢", "", "", false},        {"保险销售", "保险", "", "保险", false},
        {"贷款", "贷款", "", "贷款", false},        {"上牌", "上牌", "", "上牌", false},
        {"虚拟销售", "虚拟", "", "", true},         {"转卖", "转卖", "", "", true},
    };
    // The order of these calls is the order on screen, as addKind appends each button to the
    // layout.
    Button1 = addKind(kinds[0]);
    Button2 = addKind(kinds[1]);
    Button3 = addKind(kinds[2]);
    Button5 = addKind(kinds[3]);
    Button8 = addKind(kinds[4]);
    Button7 = addKind(kinds[5]);
    Button6 = addKind(kinds[6]);
    Button4 = addKind(kinds[7]);

    const SiteProfile& site = CurrentSiteProfile();
    Button6->setVisible(site.virtualAndResaleContracts);
    Button4->setVisible(site.virtualAndResaleContracts);
    readDefaultSalesType();
    Button1->setVisible(DirectSaleAllowed || site.dealersSellingDirect.contains(DealerCode));
}

QPushButton* Thtlx_f::addKind(const Kind& kind) {
    auto* b = new QPushButton(S(kind.caption), this);
    // Otherwise Enter could press one of these buttons, as push buttons in a QDialog are
    // auto-default.
    b->setAutoDefault(false);
    layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this,
            [this, &kind] { RunAction({}, [this, &kind] { choose(kind); }); });
    return b;
}

// A failed read falls back to 直销 so that the dialog still opens; a read that finds no row leaves
// the default empty.
void Thtlx_f::readDefaultSalesType() {
    try {
        PrivateQuery q;
        DefaultSalesType = q.open(HtListSql("sales_type_first")) ? q.text(QStringLiteral("mc")) : QString();
    } catch (const Error&) {
        LogCaught();
        DefaultSalesType = S("直销");
    }
}

// The append has to come first, since it makes the row that receives the sales type.
void Thtlx_f::PrepareNewContract(const QString& businessType) {
    AppendNewContract(businessType);
    // The sales type the dialog read when it was created.
    SetFieldText(dm->cds_xsht, "xslx", CurrentSiteProfile().showroomSalesType ? S("展厅") : DefaultSalesType);
}

void Thtlx_f::choose(const Kind& kind) {
    PrepareNewContract(S(kind.businessType));
    FormRequest editor{.className = QString::fromLatin1(kContractEditor),
                       .openMode = QStringLiteral("new"),
                       .properties = {{QStringLiteral("EditorMode"), QStringLiteral("new")}}};
    // An empty string in the table means the property is not passed at all, which differs from
    // passing it empty.
    if (*kind.saleKind)
        editor.properties.insert(QStringLiteral("SaleKind"), QString::fromLatin1(kind.saleKind));
    if (*kind.firstPage) editor.properties.insert(QStringLiteral("FirstPage"), S(kind.firstPage));
    // If the editor then returns a negative result while the row is still being inserted, the row
    // is cancelled, so no half-made contract stays in the shared dataset.
    if (kind.noFetch) editor.disabled << S("提取");
    // The chooser stays beneath the editor and closes with it, saved or not.
    if (ShowFormModal(editor) < 0 && dm->cds_xsht->State() == dsInsert) dm->cds_xsht->Cancel();
    accept();
}

} // namespace tarvik
