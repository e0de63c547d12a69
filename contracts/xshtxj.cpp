/*
 * Drives the contract editor: it fills the form from the contract row, decides by the contract's
 * state what may be changed, keeps dependent fields in step, and hands saving, confirming and
 * revoking to shared contract routines. On first showing, formShow settles the editor mode and the
 * vehicle source, then applies site switches and state rules, then loads the lines. The field
 * handlers write to the row behind `master()`, which must be in edit or insert state first. Amount
 * and vehicle routines receive `document_` together with this form, which offers them FieldText
 * and FocusField. When the form closes, done drops the strategy lines.
 */
#include "contracts/xshtxj.h"

#include "contracts/htamounts.h"
#include "contracts/htsql.h"
#include "contracts/htstrategy.h"
#include "contracts/htvehicle.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "core/sjxz.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/workforms.h"
#include "prospects/htgk.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace tarvik {

namespace {

// Runs the dataset's own command again with its own parameters to fetch what the server now holds.
// A null or closed dataset is left alone, so a refresh does not open a list that nobody is using.
void reopen(ClientDataSet* ds) {
    if (!ds || !ds->Active()) return;
    OpenWith(*ds, ds->CommandText(), ds->Params());
}

// Going back takes the application's base colour, so no earlier colour has to be remembered.
void setReadOnlyLook(QWidget* w, bool readOnly) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               readOnly ? QColor(0xEC, 0xE9, 0xD8) : QApplication::palette().color(QPalette::Base));
    w->setPalette(p);
}

// Text editors stay readable and selectable when locked; a combo box has no such state and is
// disabled instead. Another kind of widget only changes its colour. Null is accepted, so callers
// may pass the result of control() unchecked.
void setControlReadOnly(QWidget* w, bool readOnly) {
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(readOnly);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(readOnly);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEnabled(!readOnly);
    setReadOnlyLook(w, readOnly);
}

} // namespace

// Null when the field has no control or one of another kind. showStoredChoices tests for that,
// while applySiteSwitches relies on `ywlx` being a combo box.
DBComboBox* Txshtxjf::combo(const QString& field) const {
    return qobject_cast<DBComboBox*>(control(field));
}

// A closed dataset or an unknown field gives an empty text, so comparisons with status codes
// simply do not match.
QString Txshtxjf::text(const QString& field) const {
    ClientDataSet* ds = master();
    Field* f = ds && ds->Active() ? ds->FindField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// 现车 is the fallback when neither of the other two buttons is checked, so the result is one of
// three texts.
QString Txshtxjf::VehicleSource() const {
    if (ztRadio->isChecked()) return S("在途");
    if (dcRadio->isChecked()) return S("订车");
    return S("现车");
}

// A text other than 现车 and 在途, an empty one included, selects 订车.
void Txshtxjf::SetVehicleSource(const QString& source) {
    if (source == S("现车"))
        xcRadio->setChecked(true);
    else if (source == S("在途"))
        ztRadio->setChecked(true);
    else
        dcRadio->setChecked(true);
    // Tells formShow that the source is already chosen, so it does not replace the opener's choice
    // with the stored `gclx`.
    setProperty("vehicleSourceSet", true);
}

bool Txshtxjf::toolBarHidden() const {
    return hideToolBar_;
}

// The wish is kept in its own flag because a widget's visibility also reads false while its window
// is not shown.
void Txshtxjf::setToolBarHidden(bool hidden) {
    hideToolBar_ = hidden;
    toolBar->setVisible(!hidden);
}

// ---------------------------------------------------------------- showing

void Txshtxjf::firstShown() {
    RunGuarded([this] { formShow(); });
}

void Txshtxjf::setRequiredMark(const QString& field, bool on) {
    setRequired(field, on);
}

// Runs before ApplyContractState. The locks set here on `qtx` and `bxf` survive that call, since
// it unlocks only the loan fields and `bank`.
void Txshtxjf::applySiteSwitches() {
    const SiteProfile& site = CurrentSiteProfile();
    const auto relabel = [this](const char* field, const char* caption) {
        if (QLabel* l = label(QString::fromLatin1(field))) l->setText(S(caption));
    };
    if (site.contractCopyButton) Button4->setVisible(true);
    if (site.newSalesAskUseAndChannel)
        for (const char* f : {"xstj", "gcyt", "clsyd"})
            setRequiredMark(QString::fromLatin1(f), true);
    if (site.contractsWithoutServicePanels) {
        // The panels are found by object name, so renaming one in the form's construction would
        // leave it visible here without a compile error.
        for (const char* panel : {"insurancePanel", "loanPanel", "platePanel"})
            if (auto* w = findChild<QWidget*>(QString::fromLatin1(panel))) w->setVisible(false);
        setControlReadOnly(control(QStringLiteral("qtx")), true);
    }
    for (const SiteCaption& c : site.contractCaptions)
        relabel(c.field, c.caption);
    if (site.contractsOrderCars) {
        // Only a new contract starts as 订车; for a stored one the source was set by formShow or its
        // opener before this call.
        if (EditorMode == QLatin1String("new")) dcRadio->setChecked(true);
        Button1->setVisible(true);
    }
    // The business types offered; the item-priced site sells vehicles and decoration only.
    const bool orlesk = site.itemisedInsurance;
    // A site's own list replaces the six default types as a whole; it is not added to them.
    combo(QStringLiteral("ywlx"))
        ->setItems(!site.contractBusinessTypes.isEmpty()
                       ? site.contractBusinessTypes
                       : QStringList{S("新车销售"), S("装潢"), S("保险"), S("贷款"), S("上牌"), S("虚拟")});
    control(QStringLiteral("zsfhjcb"))->setVisible(orlesk);
    label(QStringLiteral("zsfhjcb"))->setVisible(orlesk);
    sfjePercent->setVisible(orlesk);
    if (orlesk) setControlReadOnly(control(QStringLiteral("bxf")), true);
}

// The steps build on each other: the mode decides the vehicle source and the site defaults, and
// the state rules need both in place. Without an open row, or an insert in progress, the form
// stays as it was built.
void Txshtxjf::formShow() {
    ClientDataSet* c = master();
    if (!c->Active() || (c->IsEmpty() && c->State() != dsInsert)) return;
    // OpenMode only fills a gap; an EditorMode that is already set wins.
    if (EditorMode.isEmpty() && !OpenMode.isEmpty()) EditorMode = OpenMode;
    // The vehicle source of a stored contract, unless the opener chose it.
    if (!property("vehicleSourceSet").toBool() && EditorMode != QLatin1String("new"))
        SetVehicleSource(text(QStringLiteral("gclx")));
    // 1.-2. site switches and business types
    applySiteSwitches();
    // 3. the guide price of the contract's vehicle
    PriceListPrice = 0;
    // The price was just reset to 0 and stays there when the contract has no material number or
    // the price list has no row for it, so the price of an earlier vehicle is not carried along.
    if (!text(QStringLiteral("wlh")).isEmpty()) {
        PrivateQuery q;
        if (q.open(HtSql("price_list_row"), {{QStringLiteral("wlh"), text(QStringLiteral("wlh"))}}))
            PriceListPrice = q->FieldByName(QStringLiteral("xsj")).AsFloat();
    }
    // 4. the state rules
    ApplyContractState();
    // 5. the vehicle price may be fixed by the system
    if (SystemParameter(QStringLiteral("CK")) == QLatin1String("0"))
        setControlReadOnly(control(QStringLiteral("ck")), true);
    // 6. an outlet's operator keeps the outlet
    if (!BranchCode.isEmpty()) setControlReadOnly(control(QStringLiteral("fgsjc")), true);
    // 7. the outlet of a new contract, the lines
    const QString htbh = text(QStringLiteral("htbh"));
    if (EditorMode == QLatin1String("new")) {
        // An operator without a branch code leaves the outlet of a new contract open. With one,
        // code and short name are written together so that the two fields agree.
        if (!BranchCode.isEmpty()) {
            if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
            c->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
            c->FieldByName(QStringLiteral("fgsjc")).SetAsString(BranchShortName);
        }
        // A new contract asks for lines with an empty number, even if its row already carries one.
        // LoadContractLines below gets the same treatment.
        OpenStrategyLines(QString());
    } else {
        OpenStrategyLines(htbh);
    }
    LoadContractLines(EditorMode == QLatin1String("new") ? QString() : htbh);
    // Comes after the outlet has been written, because it copies the row's values into the pick
    // lists.
    showStoredChoices();
    // 8. the approval waits for this operator's position
    bsSkinSpeedButton1->setEnabled(!text(QStringLiteral("dshj")).isEmpty() &&
                                   text(QStringLiteral("dszw")) == OperatorPosition);
}

void Txshtxjf::showStoredChoices() {
    // The pick lists show the stored value among their items from the start (a value no longer
    // offered included).
    for (auto it = fills_.cbegin(); it != fills_.cend(); ++it) {
        DBComboBox* box = combo(it.key());
        if (!box) continue;
        QStringList items;
        // Each list is fetched under its own catch, so one failing query leaves that box with just
        // its stored value and the remaining boxes are still filled.
        try {
            items = it.value()();
        } catch (const Error&) {
            LogCaught();
        }
        const QString value = text(it.key());
        // With offered items A and B and a stored C, the box lists C, A, B. An empty stored value
        // adds no entry.
        if (!value.isEmpty() && !items.contains(value)) items.prepend(value);
        // The items go in before the text, so the row's value is what the box shows in the end.
        box->setItems(items);
        box->setText(value);
    }
}

// Keeps the loan fields in line with the payment method. A method that is neither empty nor 现款
// counts as a loan and unlocks them; otherwise they are emptied and locked, so amounts of an
// abandoned loan do not stay in the contract.
void Txshtxjf::applyPaymentMethod(bool moveFocus) {
    static const char* const loanFields[] = {"sfje",  "dkje",  "dksxf", "ajdw",  "dknx",  "dygzf", "dydbf",
                                             "dkdcf", "dklgj", "dkgps", "dkzlf", "dkdyf", "dktx"};
    const QString method = text(QStringLiteral("fkfs"));
    const bool loan = !method.isEmpty() && method != S("现款");
    ClientDataSet* c = master();
    if (!loan && c->Active() && (!c->IsEmpty() || c->State() == dsInsert)) {
        // The row goes into edit state only if there is something to clear. Opening a cash
        // contract without loan data thus leaves it unmodified.
        bool any = false;
        for (const char* f : loanFields)
            any = any || !text(QString::fromLatin1(f)).isEmpty();
        if (any || !text(QStringLiteral("bank")).isEmpty()) {
            if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
            for (const char* f : loanFields)
                c->FieldByName(QString::fromLatin1(f)).Clear();
            c->FieldByName(QStringLiteral("bank")).Clear();
        }
    }
    for (const char* f : loanFields)
        setControlReadOnly(control(QString::fromLatin1(f)), !loan);
    setControlReadOnly(control(QStringLiteral("bank")), !loan);
    // The focus moves only after the user changed the method; ApplyContractState passes false, so
    // opening a contract does not shift it.
    if (!loan && moveFocus) control(QStringLiteral("htbh"))->setFocus();
}

// Works from the form's own field list, so a field added to the form later is locked as well.
void Txshtxjf::setEditorReadOnly() {
    for (const FieldSpec& f : fields())
        setControlReadOnly(control(f.field), true);
}

// Turns the contract's status fields into enabled buttons, locked fields and visible tabs. The
// rules run from general to particular and later ones override earlier ones, so their order is
// part of the result.
void Txshtxjf::ApplyContractState() {
    // Remembers the chassis number as it was loaded. saveContext passes it on as the original one,
    // even if `dph` has been changed in the row since.
    OriginalChassisNo = text(QStringLiteral("dph"));
    const QString zt = text(QStringLiteral("zt")), cwzt = text(QStringLiteral("cwzt")),
                  dszt = text(QStringLiteral("dszt")), ywlx = text(QStringLiteral("ywlx"));
    const bool isNew = EditorMode == QLatin1String("new");
    const bool mayChoose = CanChooseVehicle();
    const auto enable = [](std::initializer_list<QAction*> actions, bool on) {
        for (QAction* a : actions)
            a->setEnabled(on);
    };
    // Both start disabled, so a status that matches none of the rules below offers neither
    // confirming nor revoking.
    sure_spbtn->setEnabled(false);
    cx_spbtn->setEnabled(false);
    if (zt == QLatin1String("0") || isNew) {
        enable({zh_btn, qt_btn, bx_btn, yh_btn, sp_btn, xc_btn, hc_btn}, false);
        enable({save_btn, sure_spbtn}, true);
        // For a stored contract that is still open this brings the loan fields in line with its
        // method, without touching the focus.
        if (zt == QLatin1String("0")) applyPaymentMethod(false);
        // An operator who may not choose vehicles is left with 订车; the other two buttons are
        // disabled further down.
        if (!mayChoose) dcRadio->setChecked(true);
    }
    // Past status 0 a stored contract is for reading: saving and confirming are off, the vehicle
    // source is fixed, the pick buttons disappear and the fields are locked.
    if (zt != QLatin1String("0") && !isNew) {
        enable({save_btn, sure_spbtn}, false);
        for (QRadioButton* r : {xcRadio, dcRadio, ztRadio})
            r->setEnabled(false);
        for (QAbstractButton* b :
             std::initializer_list<QAbstractButton*>{cxButton1, cxButton2, cxButton3, cxButton4})
            b->setVisible(false);
        setEditorReadOnly();
        if (cwzt == QLatin1String("3")) enable({zh_btn, qt_btn, bx_btn, yh_btn, sp_btn}, false);
    }
    if (zt == QLatin1String("1") && cwzt == QLatin1String("1")) cx_spbtn->setEnabled(true);
    if (zt == QLatin1String("4")) enable({xc_btn, hc_btn}, false);
    if (zt == QLatin1String("5") || zt == QLatin1String("6"))
        enable({zh_btn, bx_btn, yh_btn, sp_btn, qt_btn, xc_btn, hc_btn}, false);
    // Takes back what the rule for `zt` 1 with `cwzt` 1 has just granted. With 1, 1 and `dszt` 1,
    // cx_spbtn goes off, on and off again, and ends disabled.
    if (dszt == QLatin1String("1")) cx_spbtn->setEnabled(false);
    if (dszt == QLatin1String("2")) bsSkinSpeedButton1->setEnabled(false);
    // Tabs are matched by caption, so a renamed tab needs the same change in the calls below. The
    // first one left is selected because the current page may be among those just hidden.
    const auto keepTabs = [this](QStringList keep) {
        for (int i = 0; i < Pages->count(); ++i)
            Pages->setTabVisible(i, keep.contains(Pages->tabText(i)));
        for (int i = 0; i < Pages->count(); ++i)
            if (Pages->isTabVisible(i)) {
                Pages->setCurrentIndex(i);
                break;
            }
    };
    // A contract that sells a vehicle refuses to save without the customer's address, identity
    // number and information source: they are marked as required.
    const bool sellsVehicle = ywlx != S("装潢") && ywlx != S("保险") && ywlx != S("贷款") && ywlx != S("上牌");
    // The mark is set in both directions, so a contract of the four other business types also
    // loses a mark put on earlier.
    for (const char* f : {"dz", "sfzh", "xxly"})
        setRequiredMark(QString::fromLatin1(f), sellsVehicle);
    if (ywlx == S("装潢") || ywlx == S("保险") || ywlx == S("上牌")) {
        cxButton1->setEnabled(false);
        cxButton2->setEnabled(false);
        feeGroup->setVisible(false);
        totalsGroup->setVisible(false);
        // The business type doubles as the caption of its tab: 保险 leaves the tabs 保险 and 其它.
        keepTabs({ywlx, S("其它")});
    } else if (ywlx == S("贷款")) {
        // A loan contract loses the fee group like the types above but keeps the totals group.
        cxButton1->setEnabled(false);
        cxButton2->setEnabled(false);
        feeGroup->setVisible(false);
        keepTabs({S("贷款"), S("其它")});
    }
    if (!mayChoose) {
        xcRadio->setEnabled(false);
        ztRadio->setEnabled(false);
    }
    if (text(QStringLiteral("ypqrzt")) == QLatin1String("1")) cxButton3->setVisible(false);
    // The accessory sale of the contract finished in the after-sales system.
    accessoryLabel->clear();
    const QString htbh = text(QStringLiteral("htbh"));
    if (!htbh.isEmpty()) {
        // This is only a notice, so a failed query is logged and leaves the label empty instead of
        // keeping the contract from opening.
        try {
            PrivateQuery q;
            if (q.open(HtSql("accessory_sale_finished"),
                       {{QStringLiteral("fwzh"), DealerCode}, {QStringLiteral("htbh"), htbh}}) &&
                q.text(QStringLiteral("pjshbz")) == QLatin1String("1"))
                accessoryLabel->setText(S("用品部确认环节完结"));
        } catch (const Error&) {
            LogCaught();
        }
    }
    // Has to come after the state rules: for a stored contract past status 0 they have hidden
    // cxButton3, and `ypqrzt` 0 brings it back.
    if (text(QStringLiteral("ypqrzt")) == QLatin1String("0")) cxButton3->setVisible(true);
}

// ---------------------------------------------------------------- fields

void Txshtxjf::DBComboBox2Change() {
    applyPaymentMethod(true);
}

// The fleet type belongs to 大客户 alone. For another sale type it is cleared before it is locked,
// since a leftover value could no longer be removed by hand.
void Txshtxjf::DBComboBox5Change() {
    const bool fleet = text(QStringLiteral("xslx")) == S("大客户");
    ClientDataSet* c = master();
    if (!fleet && !text(QStringLiteral("dkhlx")).isEmpty()) {
        if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
        c->FieldByName(QStringLiteral("dkhlx")).Clear();
    }
    setControlReadOnly(control(QStringLiteral("dkhlx")), !fleet);
}

// An empty giver changes nothing, so a discount already entered stays.
void Txshtxjf::DBComboBox7Change() {
    const QString giver = text(QStringLiteral("yhr"));
    if (!giver.isEmpty()) PresetDiscountForGiver(document_.xsht, giver);
}

// City and district belong to the former province and are emptied; the address starts again with
// just the province. The postcode waits for the choice of a city or district.
void Txshtxjf::provinceChanged() {
    ClientDataSet* c = master();
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    c->FieldByName(QStringLiteral("cs")).SetAsString(QString());
    c->FieldByName(QStringLiteral("xq")).SetAsString(QString());
    c->FieldByName(QStringLiteral("dz")).SetAsString(text(QStringLiteral("sf")));
}

// Rebuilds the address from the row's parts: 浙江省 with 杭州市 and no district gives 浙江省杭州市. The
// address is replaced, not extended, so a street typed before this choice is lost.
void Txshtxjf::cityChanged() {
    ClientDataSet* c = master();
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    c->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")) + text(QStringLiteral("xq")));
    QString yb;
    // Without a match the postcode already in the row stays.
    if (QueryString(HtSql("postcode_city"), QStringLiteral("yb"), yb,
                    {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                     {QStringLiteral("cs"), text(QStringLiteral("cs"))}}))
        c->FieldByName(QStringLiteral("yb")).SetAsString(yb);
}

// Same steps as for the city, but the postcode is looked up with the district as well and replaces
// the city's. When that finds nothing, the city's postcode remains.
void Txshtxjf::districtChanged() {
    ClientDataSet* c = master();
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    c->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")) + text(QStringLiteral("xq")));
    QString yb;
    if (QueryString(HtSql("postcode_district"), QStringLiteral("yb"), yb,
                    {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                     {QStringLiteral("cs"), text(QStringLiteral("cs"))},
                     {QStringLiteral("xq"), text(QStringLiteral("xq"))}}))
        c->FieldByName(QStringLiteral("yb")).SetAsString(yb);
}

// The row holds the outlet's short name and its code; the name is what the user picks, and the
// code is fetched for it here. The row is put into edit state only once a code was found.
void Txshtxjf::outletChanged() {
    QString fgsh;
    try {
        if (QueryString(HtSql("outlet_code"), QStringLiteral("fgsh"), fgsh,
                        {{QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("fgsjc"), text(QStringLiteral("fgsjc"))}})) {
            ClientDataSet* c = master();
            if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
            c->FieldByName(QStringLiteral("fgsh")).SetAsString(fgsh);
        }
    } catch (const Error&) {
        LogCaught();
    }
}

// The text of `dkhlx` is the name the strategy lines are filtered by, so a changed fleet type
// needs a fresh load.
void Txshtxjf::fleetTypeChanged() {
    LoadStrategyLines(document_, false,
                      StrategyFilter::ByName(text(QStringLiteral("dkhlx"))));
}

// The tab's caption selects the lines. This sets a filter on the shared dataset, which done takes
// off again.
void Txshtxjf::pageChanged(int index) {
    FilterStrategyLinesForTab(document_.htxscl, Pages->tabText(index));
}

void Txshtxjf::Button3Click() {
    PickDateInto(*master(), QStringLiteral("qyrq"), this);
}

// Reacts to leaving the mobile number, and only for a new contract, so that a stored one is not
// overwritten with data of another. Two lookups follow: the first just informs about a colleague's
// prospect, the second offers to copy from the latest contract with this number.
void Txshtxjf::DBEdit9Exit() {
    if (EditorMode != QLatin1String("new")) return;
    const QString mobile = text(QStringLiteral("lxrdh"));
    if (mobile.isEmpty()) return;
    if (SaleKind == QLatin1String("zjxs")) {
        PrivateQuery q;
        if (q.open(HtSql("prospect_of_other_salesperson"), {{QStringLiteral("jxsh"), DealerCode},
                                                            {QStringLiteral("lxdh"), mobile},
                                                            {QStringLiteral("czy"), OperatorName},
                                                            {QStringLiteral("zhjg"), S("待定")}}))
            ShowInfo(S("友情提示：该手机号已被") + QLatin1Char('"') + q.text(QStringLiteral("czy")) +
                     QLatin1Char('"') + S("销售顾问于'") + q.text(QStringLiteral("jqrq")) + S("'登记!"));
    }
    PrivateQuery latest;
    // No earlier contract means no question, and the user carries on undisturbed.
    if (!latest.open(HtSql("latest_contract_of_mobile"),
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("lxrdh"), mobile}}))
        return;
    if (MessageBox(S("发现该手机号码已经做过登记，是否调出相应信息？"), S("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    ClientDataSet* c = master();
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    // Overwrites what has been typed into these fields, with an empty text too when the earlier
    // contract has none.
    const auto copy = [&](const char* field) {
        c->FieldByName(QString::fromLatin1(field)).SetAsString(latest.text(QString::fromLatin1(field)));
    };
    for (const char* f : {"yhmc", "dh", "sf", "cs", "xq", "szqy", "sfzh", "lxr", "dz", "yb"})
        copy(f);
    const QString ywlx = text(QStringLiteral("ywlx"));
    // Decoration, insurance, loan and plate contracts concern a vehicle the customer may already
    // have, so its data is copied as well. For a vehicle sale that would put the earlier
    // contract's chassis number on the new one.
    if (ywlx == S("装潢") || ywlx == S("保险") || ywlx == S("贷款") || ywlx == S("上牌"))
        for (const char* f : {"cx", "xh", "clys", "pzlx", "ns", "bsxh", "dph", "fdjh", "hgzh"})
            copy(f);
}

// Takes a prospect into the contract. The chooser works on the contract row itself, and the chosen
// number is then read back from its `gkjdh`. An operator who may not choose vehicles also gets the
// vehicle the prospect wished for, as an order.
void Txshtxjf::cxButton2Click() {
    Thtgkf chooser(QStringLiteral("xshtxjf"), master(), this);
    chooser.search();
    if (ExecModal(chooser) != QDialog::Accepted) return;
    const QString zyh = text(QStringLiteral("gkjdh"));
    PrivateQuery p;
    if (!p.open(HtSql("prospect"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}})) {
        ShowInfo(S("找不到该顾客接待号的相关信息，请核对。"));
        return;
    }
    ClientDataSet* c = master();
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    // Target and source are named separately because some names differ: `czy` fills both `xsy` and
    // `bxy`, and `lxdh` becomes `lxrdh`.
    const auto take = [&](const char* to, const char* from) {
        c->FieldByName(QString::fromLatin1(to)).SetAsString(p.text(QString::fromLatin1(from)));
    };
    take("gkjdh", "zyh");
    take("yhmc", "khdw");
    take("dh", "dh");
    take("xsy", "czy");
    take("bxy", "czy");
    take("lxrdh", "lxdh");
    for (const char* f : {"dz", "lxr", "sfzh", "cz", "yb", "gcyt", "sf", "cs", "xq", "szqy", "xxly", "xslx",
                          "gzdw", "clsyd", "email", "xstj"})
        take(f, f);
    // Whoever may choose a vehicle does that in a separate step, so for them the work ends with
    // the customer's data.
    if (CanChooseVehicle()) return;
    dcRadio->setChecked(true);
    xcRadio->setEnabled(false);
    ztRadio->setEnabled(false);
    // The vehicle the prospect wished for, from the price list.
    PrivateQuery intention;
    // Series, model and colour lead to a material number, and that number leads to the full price
    // list row below. Without a match the contract keeps the customer's data only.
    if (!intention.open(HtSql("price_list_intention"),
                        {{QStringLiteral("cx"), p.text(QStringLiteral("cx"))},
                         {QStringLiteral("xh"), p.text(QStringLiteral("xh"))},
                         {QStringLiteral("ys"), p.text(QStringLiteral("ys"))}}))
        return;
    const QString wlh = intention.text(QStringLiteral("wlh"));
    c->FieldByName(QStringLiteral("wlh")).SetAsString(wlh);
    PrivateQuery row;
    if (!row.open(HtSql("price_list_row"), {{QStringLiteral("wlh"), wlh}})) {
        ShowInfo(S("没有找到该物料号的相关信息。"));
        control(QStringLiteral("htbh"))->setFocus();
        return;
    }
    // An ordered vehicle is described by the price list and not by numbers of its own, so those of
    // a vehicle chosen earlier must not remain.
    for (const char* f : {"dph", "hgzh", "bsxh", "fdjh"})
        c->FieldByName(QString::fromLatin1(f)).SetAsString(QString());
    for (const char* f : {"cx", "xh", "wlh", "cpms", "pzlx"})
        c->FieldByName(QString::fromLatin1(f)).SetAsString(row.text(QString::fromLatin1(f)));
    c->FieldByName(QStringLiteral("clys")).SetAsString(row.text(QStringLiteral("ys")));
    if (text(QStringLiteral("ywlx")) == S("新车销售")) {
        // Only a new-car sale takes the list price as its vehicle price; PriceListPrice is then
        // read back from the field, so both hold the same amount.
        c->FieldByName(QStringLiteral("ck")).SetAsFloat(row->FieldByName(QStringLiteral("xsj")).AsFloat());
        PriceListPrice = c->FieldByName(QStringLiteral("ck")).AsFloat();
    }
}

// ---------------------------------------------------------------- amounts and vehicle

void Txshtxjf::DBEdit21Click() {
    // Passes the form along as host, so that the calculation can read amounts still being typed
    // through FieldText.
    RecalculateContractAmounts(document_, this);
}

void Txshtxjf::DBGrid1Exit() {
    TotalDecorationLines(document_, this);
}

void Txshtxjf::DBGrid2Exit() {
    TotalOtherItemLines(document_);
}

void Txshtxjf::cxButton1Click() {
    ChooseContractVehicle(*this, document_);
}

void Txshtxjf::xc_btnClick() {
    PutStockVehicleOnContract(*this, document_);
}

void Txshtxjf::hc_btnClick() {
    ExchangeContractVehicle(*this, document_);
}

// If 4000 is stored and 5000 has been typed but not yet posted, this returns 5000. Other datasets,
// and fields without a line edit, take the base class's way.
QString Txshtxjf::FieldText(ClientDataSet& xsht, const QString& fieldName) const {
    // An amount edit may hold text not yet written to the row; the amounts read what is shown.
    if (&xsht == master())
        if (auto* edit = qobject_cast<QLineEdit*>(control(fieldName))) return edit->text();
    return ContractEditorHost::FieldText(xsht, fieldName);
}

void Txshtxjf::FocusField(const QString& fieldName) {
    if (QWidget* c = control(fieldName)) c->setFocus();
}

// ---------------------------------------------------------------- saving, confirmation, revocation

ContractSaveContext Txshtxjf::saveContext() {
    // Built anew for each save or confirmation, so mode, vehicle source and chassis number are
    // those of the moment. The callbacks and the pointer to SeriesDiscountLimit refer to this
    // form, so the context must not outlive it.
    ContractSaveContext ctx;
    ctx.saleKind = SaleKind;
    ctx.editorMode = EditorMode;
    ctx.originalChassisNo = OriginalChassisNo;
    ctx.vehicleSource = VehicleSource();
    ctx.seriesDiscountLimit = &SeriesDiscountLimit;
    ctx.focusNumber = [this] { control(QStringLiteral("htbh"))->setFocus(); };
    ctx.totalDecorationLines = [this] { return TotalDecorationLines(document_, this); };
    ctx.totalOtherItemLines = [this] { return TotalOtherItemLines(document_); };
    ctx.recalculate = [this] {
        DBEdit21Click();
        return true;
    };
    return ctx;
}

bool Txshtxjf::SaveContract() {
    // The namespace is spelled out because the plain name would find this member function first.
    return tarvik::SaveContract(document_, saveContext());
}

void Txshtxjf::refreshAfterStore() {
    // The contract is already stored at this point. A failed refresh is only logged, since an
    // error message here would read as if the save had failed.
    try {
        reopen(document_.xsht);
        reopen(dm->cds_gkjd);
    } catch (const Error&) {
        LogCaught();
    }
}

void Txshtxjf::closeAfterStore() {
    // The question is switched off before accept(), so that closing after a successful store does
    // not ask about edits.
    setCloseQuestionEnabled(false);
    accept();
}

// Not the platform save: the contract editors' shared save (the vehicle held, lines and stock row written).
void Txshtxjf::save_btnClick() {
    // The server's refusal of the whole save (a right the operator lacks) is told in its words, then
    // as the save's failure.
    bool saved = false;
    // Only a server refusal is caught here; `saved` then stays false and the failure message
    // follows. Another kind of error leaves the method.
    try {
        saved = SaveContract();
    } catch (const ServerError& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
    }
    if (!saved) {
        ShowInfo(S("订单信息保存失败。"));
        return;
    }
    ShowInfo(S("订单信息保存成功。"));
    refreshAfterStore();
    closeAfterStore();
}

void Txshtxjf::sure_spbtnClick() {
    if (MessageBox(S("订单确认后信息将不能修改,真的要确认吗？"), S("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    // Confirmation gets the same context as a save. When it returns false, the form stays open
    // with its contents.
    if (!ConfirmContract(document_, saveContext())) return;
    // accept() ends the dialog without destroying the object at once, so the refresh can still use
    // `document_` afterwards.
    closeAfterStore();
    refreshAfterStore();
}

void Txshtxjf::cx_spbtnClick() {
    if (MessageBox(S("要撤销这份销售订单到未确认状态吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) !=
        mbYes)
        return;
    // A failed revocation leaves form and list as they are. After success the list is reached by
    // the name xshtf and its search by a string, so renaming either would end the refresh without
    // a compile error.
    if (!RevokeContract(document_.xsht)) return;
    // The contract list searches again when it is open.
    if (MainFrame* frame = MainFrame::instance())
        if (WorkForm* list = frame->FindForm(QStringLiteral("xshtf")))
            QMetaObject::invokeMethod(list, "search_spbtnClick");
    closeAfterStore();
    refreshAfterStore();
}

void Txshtxjf::done(int result) {
    DocumentForm::done(result);
    // The base class may keep the form open, in which case it is still visible and its lines are
    // still needed.
    if (isVisible()) return;
    // The strategy lines belong to this showing only.
    ClientDataSet* lines = document_.htxscl;
    // The filter is removed before closing, so that the next showing does not start with the one
    // of the last tab.
    lines->SetFiltered(false);
    lines->Close();
}

} // namespace tarvik
