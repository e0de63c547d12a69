/*
 * Edits one prospect held in the shared cds_gkjdxj, from filling in to storing. PrepareNewProspect
 * or LoadProspect can put the record into insert or edit state before the form shows; formShow
 * then fits marks, lists and buttons to OpenMode, SourceKind, dealer and site. While the form is
 * open, eventFilter turns focus and mouse events into the field handlers by object name.
 * save_btnClick checks the input and stores through saveNew for a new prospect or saveStored for
 * the rest, afterSaved does the follow-up work, and done closes the shared data sets.
 */
#include "prospects/gkjdxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "core/sjxz.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/text/gbk.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "prospects/gjyqyy.h"
#include "prospects/gzd.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"
#include "prospects/khlx.h"
#include "prospects/lxdh.h"
#include "prospects/schdxz.h"
#include "prospects/xhjg.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tarvik {

namespace {


// The price list of the dealer under the outlet rule of the login, every value bound.
QStringList priceListOf(const char* statement, Params params) {
    // The dealer column may name several dealers: the dealer's number anywhere in it.
    params.append({QStringLiteral("jxsh"), QStringLiteral("%") + DealerCode + QStringLiteral("%")});
    QueryBuilder q(KhdaSql(statement), params);
    // A login of kind 其它分店 gets the rows whose fgsh contains its branch code; any other login gets
    // only the rows that name no outlet.
    if (BranchKind == S("其它分店"))
        q.where(QStringLiteral("fgsh like :fgsh_like"),
                {{QStringLiteral("fgsh_like"), QStringLiteral("%") + BranchCode + QStringLiteral("%")}});
    else
        q.where(QStringLiteral("coalesce(fgsh, '') = ''"));
    QStringList out;
    // A failed query is logged and gives what was read so far, often an empty list, so that one
    // missing price list does not keep the form from opening.
    try {
        PrivateQuery pq;
        pq.open(q.sql(), q.params());
        for (pq->First(); !pq->Eof(); pq->Next())
            out << pq->Fields(0).AsString().trimmed();
    } catch (const Error&) {
        LogCaught();
    }
    // The values were trimmed before, so names that differ only in outer blanks fall together; the
    // first one keeps its place.
    out.removeDuplicates();
    return out;
}

Params dealerParams() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// The server's date, not the workstation's, as text that levelChosen and CheckFollowUpDate parse
// as yyyyMMdd.
QString serverToday() {
    QString d, t;
    GetServerDate(&d, &t);
    return d;
}

// The days within which a prospect of this level must be followed up. If the query throws, the
// result is the 0 it started with; levelChosen then proposes today.
int levelDays(const QString& level) {
    int days = 0;
    try {
        QueryInteger(KhdaSql("level_days"), QStringLiteral("ts"), days,
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("lb"), level}});
    } catch (const Error&) {
        LogCaught();
    }
    return days;
}

// Runs a data set's own statement again with its own parameters. Null and closed data sets are
// passed over, which lets callers hand in the result of findChild unchecked. An error is only
// logged, as the save that came before it already stands.
void reopen(ClientDataSet* ds) {
    if (!ds || !ds->Active()) return;
    try {
        OpenWith(*ds, ds->CommandText(), ds->Params());
    } catch (const Error&) {
        LogCaught();
    }
}

} // namespace

// ---------------------------------------------------------------- opening

void Tgkjdxjf::PrepareNewProspect(const QString& sourceKind) {
    // The new record lives only in the client data set for now; save_btnClick gives it its number
    // and stores it.
    ClientDataSet* ds = dm->cds_gkjdxj;
    OpenWith(*ds, KhdaSql("prospect_empty"));
    ds->Append();
    // The general defaults come first so that the salesperson, source and sales type set below
    // prevail over them.
    FillNewProspectDefaults(ds);
    ds->FieldByName(QStringLiteral("czy")).SetAsString(OperatorName);
    // An unknown kind leaves lffs as the defaults made it. The words matter later: linkVisit
    // compares lffs with 来店 and 来电 to decide which visit record to update.
    const QString source = sourceKind == QLatin1String("ld")   ? S("来店")
                           : sourceKind == QLatin1String("lp") ? S("来电")
                           : sourceKind == QLatin1String("wd") ? S("二级网点")
                                                               : QString();
    if (!source.isEmpty()) ds->FieldByName(QStringLiteral("lffs")).SetAsString(source);
    // value(0) gives an empty string when the list is empty, so a dealer without sales types does
    // not fail here.
    const QStringList types = KhdaList("sales_types", {}, QStringLiteral("mc"));
    ds->FieldByName(QStringLiteral("xslx"))
        .SetAsString(CurrentSiteProfile().showroomSalesType ? S("展厅") : types.value(0));
}

// Leaves the record in edit state so that the bound controls accept input at once; on false
// nothing was put into edit state and the caller should not show the form.
bool Tgkjdxjf::LoadProspect(const QString& zyh) {
    ClientDataSet* ds = dm->cds_gkjdxj;
    if (!OpenWith(*ds, KhdaSql("prospect"),
                  {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}}))
        return false;
    ds->Edit();
    return true;
}

// ---------------------------------------------------------------- showing

void Tgkjdxjf::firstShown() {
    RunGuarded([this] { formShow(); });
}

// Sets a combo's choices and whether text outside them may be typed. The fill function is kept and
// runs again on later drop-downs, when formShow has long returned, so it must capture by value or
// through this. A field without a combo is skipped.
void Tgkjdxjf::fillList(const QString& field, const std::function<QStringList()>& fill, bool typing) {
    DBComboBox* c = combo(field);
    if (!c) return;
    c->setDropDownFill(fill);
    c->setListOnly(!typing);
    c->setItems(fill()); // the stored value shows among the items from the start
}

// Runs its numbered steps in order, as later ones build on earlier ones: the dealer's required
// fields replace the marks of step 2, and a site's own sources clear a combo that has just been
// filled.
void Tgkjdxjf::formShow() {
    // 1. The follow-ups of an existing prospect.
    if (OpenMode != QLatin1String("new")) loadFollowUps();
    // 2. Marks of the fields a non-showroom reception may leave empty.
    if (SourceKind != QLatin1String("ld"))
        for (const char* f : {"dz", "lxr", "stry", "sxrs", "jtfs", "lfcs", "xxly", "gcxz", "dzcx", "ys",
                              "gzd", "clspd", "sj"})
            setRequired(QString::fromUtf8(f), false);
    // Matches builtInChecks, which spares 二级网点 receptions the length rule for the notes; change
    // both together.
    if (SourceKind == QLatin1String("wd")) setRequired(QStringLiteral("pjyq"), false);
    // 3. Test-drive details only for a test drive.
    TestDriveAnswer = text(QStringLiteral("sj"));
    sjxx_btn->setEnabled(TestDriveAnswer == S("是"));
    // 4. The dealer's own required fields.
    if (SystemParameter(QStringLiteral("BT")) == QLatin1String("1")) {
        // These marks stay whatever the dealer chose. save_btnClick branches on the same BT
        // parameter, checking the dealer's fields when it is 1 and the built-in ones otherwise, so
        // marks and checks have to change together.
        static const QStringList fixed{QStringLiteral("khdw"), QStringLiteral("khlb"), QStringLiteral("xh"),
                                       QStringLiteral("lxdh"), QStringLiteral("cx")};
        for (const FieldSpec& f : fields())
            if (!fixed.contains(f.field)) setRequired(f.field, false);
        // Must follow the clearing above, which would otherwise wipe the dealer's marks again.
        MarkRequiredLabels(this);
    }
    // 5. The salesperson may be changed only with its right (looked up directly: no exemption).
    const bool mayChangeSalesperson =
        QueryHasRows(KhdaSql("right_held"), {{QStringLiteral("bmdm"), DealerCode},
                                             {QStringLiteral("czydm"), OperatorCode},
                                             {QStringLiteral("gndm"), QStringLiteral("B010206")}});
    // The right asked for is B010206, the one the audit list's 分配 action carries, so handing a
    // prospect to someone else hangs on the same right in both places.
    combo(QStringLiteral("czy"))->setEnabled(mayChangeSalesperson);

    // The lambdas below copy these parameters, because they are called after this local is gone.
    const Params dealer = dealerParams();
    fillList(
        QStringLiteral("czy"),
        [] {
            return KhdaList("salespeople",
                            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
        },
        false);
    fillList(
        QStringLiteral("khlb"), [dealer] { return KhdaList("levels", dealer); }, false);
    fillList(
        QStringLiteral("zy"), [] { return KhdaList("occupations"); }, false);
    fillList(
        QStringLiteral("zzdb"), [] { return KhdaList("dress"); }, true);
    fillList(
        QStringLiteral("jtfs"), [] { return KhdaList("transports"); }, true);
    fillList(
        QStringLiteral("ytjz"), [] { return KhdaList("manners"); }, true);
    fillList(
        QStringLiteral("jtcy"), [] { return KhdaList("family_types"); }, true);
    fillList(
        QStringLiteral("xg"), [] { return KhdaList("characters"); }, true);
    fillList(
        QStringLiteral("sf"), [] { return KhdaList("provinces"); }, false);
    fillList(
        QStringLiteral("cs"),
        [this] {
            // The province is read at each drop-down, so the list follows the current choice. It
            // goes out with a trailing %, which means that an empty province asks with % alone;
            // the districts take province and city just as they stand.
            return KhdaList("cities",
                            {{QStringLiteral("sf"), text(QStringLiteral("sf")) + QStringLiteral("%")}});
        },
        false);
    fillList(
        QStringLiteral("xq"),
        [this] {
            return KhdaList("districts", {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                          {QStringLiteral("cs"), text(QStringLiteral("cs"))}});
        },
        false);
    fillList(
        QStringLiteral("szqy"), [dealer] { return KhdaList("regions", dealer); }, false);
    fillList(
        QStringLiteral("clsyd"), [dealer] { return KhdaList("regions", dealer); }, true);
    const SiteProfile& site = CurrentSiteProfile();
    const QStringList siteSalesTypes = site.prospectSalesTypes; // empty: the code list
    fillList(
        QStringLiteral("xslx"),
        [siteSalesTypes] {
            return !siteSalesTypes.isEmpty() ? siteSalesTypes
                                             : KhdaList("sales_types", {}, QStringLiteral("mc"));
        },
        false);
    // Dropping the buying habit down refills the sales types.
    combo(QStringLiteral("gmxg"))->setDropDownFill([this, siteSalesTypes] {
        combo(QStringLiteral("xslx"))
            ->setItems(!siteSalesTypes.isEmpty() ? siteSalesTypes
                                                 : KhdaList("sales_types", {}, QStringLiteral("mc")));
        return QStringList{S("自身因素(现金、按揭)"), S("社会因素"), S("产品因素")};
    });
    fillList(
        QStringLiteral("xstj"), [] { return KhdaList("sales_channels", {}, QStringLiteral("mc")); }, false);
    fillList(
        QStringLiteral("xxly"), [] { return KhdaList("info_sources", {}, QStringLiteral("mc")); }, false);
    const QStringList siteVisitWays = site.prospectVisitWays; // empty: the code list
    const bool ownVisitWays = !siteVisitWays.isEmpty();
    fillList(
        QStringLiteral("lffs"),
        [siteVisitWays, ownVisitWays] {
            return ownVisitWays ? siteVisitWays : KhdaList("customer_sources", {}, QStringLiteral("mc"));
        },
        false);
    fillList(
        QStringLiteral("gcyt"), [] { return KhdaList("vehicle_uses"); }, false);
    fillList(
        QStringLiteral("pp"), [] { return priceListOf("brands", {}); }, false);
    fillList(
        QStringLiteral("cx"), [] { return priceListOf("series", {}); }, false);
    fillList(
        QStringLiteral("cx2"), [] { return priceListOf("series", {}); }, false);
    // The models of the first or second series, in order.
    const auto modelsOf = [this](const QString& seriesField) {
        // Returns a fill function that holds the name of the series field and not its value: the
        // series is read when the list drops down, so one definition serves both cx with xh and
        // cx2 with xh2.
        return [this, seriesField] {
            QStringList l = priceListOf("models", {{QStringLiteral("cx"), text(seriesField)}});
            l.sort();
            return l;
        };
    };
    fillList(QStringLiteral("xh"), modelsOf(QStringLiteral("cx")), false);
    fillList(QStringLiteral("xh2"), modelsOf(QStringLiteral("cx2")), false);
    fillList(
        QStringLiteral("ys"),
        [this] {
            // Depends on series and model together, both read at each drop-down.
            QStringList l = priceListOf("colours", {{QStringLiteral("cx"), text(QStringLiteral("cx"))},
                                                    {QStringLiteral("xh"), text(QStringLiteral("xh"))}});
            l.sort();
            return l;
        },
        false);
    for (const char* f : {"gzd", "jpgzd1", "jpgzd2"})
        fillList(
            QString::fromUtf8(f), [] { return KhdaList("focus_points", {}, QStringLiteral("ms")); }, false);
    fillList(
        QStringLiteral("dzcx"), [dealer] { return KhdaList("competitors_own", dealer); }, true);
    fillList(
        QStringLiteral("dzcx2"), [] { return KhdaList("competitors_all"); }, true);
    fillList(
        QStringLiteral("ylxh"), [] { return KhdaList("former_models"); }, true);

    // 6. A site's own customer sources; a new reception chooses one.
    if (ownVisitWays && OpenMode == QLatin1String("new") && master()->Active()) {
        // PrepareNewProspect may have preset a source such as 来店 that the site's own list lacks.
        // Field and combo are both emptied, so the user has to choose; builtInChecks refuses an
        // empty lffs.
        master()->FieldByName(QStringLiteral("lffs")).Clear();
        combo(QStringLiteral("lffs"))->setText(QString());
    }
    // 7. The order button and the sales type's caption, as the site has them.
    if (!site.prospectOrderButton) dd_btn->setVisible(false);
    if (site.salesTypeIsCustomerType) label(QStringLiteral("xslx"))->setText(S("客户类型"));
    // 8. Brands linked to their maker's dealer system import by mobile instead of copying.
    if (DealerBrand == S("上海大众") || DealerBrand == S("斯柯达")) {
        q_btn->setVisible(true);
        fz_btn->setEnabled(false);
        tq_btn->setEnabled(false);
    }
}

// Loads by the number of the prospect shown, so the main record has to be open first; formShow
// skips this for a new prospect, which has no follow-ups yet.
void Tgkjdxjf::loadFollowUps() {
    OpenWith(*dm->cds_gkjdgj, KhdaSql("followups"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), text(QStringLiteral("zyh"))}});
}

// ---------------------------------------------------------------- field behaviour

bool Tgkjdxjf::eventFilter(QObject* watched, QEvent* event) {
    // The object names equal the field names, which is how one filter serves all controls. Leaving
    // a field runs its handler, and the event still goes on to the base class, so the control's
    // own focus handling is kept.
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusOut) {
        const QString name = w->objectName();
        if (name == QLatin1String("lxdh"))
            RunAction({}, [this] { lxdhExit(); });
        else if (name == QLatin1String("lxr"))
            RunAction({}, [this] { lxrExit(); });
        else if (name == QLatin1String("khdw") || name == QLatin1String("qrr") ||
                 name == QLatin1String("qrsj"))
            RunAction({}, [this] { khdwExit(); });
        else if (name == QLatin1String("xcgjrq"))
            RunAction({}, [this] { CheckFollowUpDate(); });
    }
    if (w && event->type() == QEvent::MouseButtonPress && w->objectName() == QLatin1String("ldsj"))
        RunAction({}, [this] { ldsjClick(); });
    // The double-click ends here: returning true keeps it from the control and the base class,
    // which would act on it as well as the picker.
    if (w && event->type() == QEvent::MouseButtonDblClick && w->objectName() == QLatin1String("xh")) {
        RunAction({}, [this] { xhDblClick(); });
        return true;
    }
    return DocumentForm::eventFilter(watched, event);
}

// Warns about a mobile number already registered. A colleague's prospect is only reported, and the
// question about one's own is then not asked; if the number is one's own, the user may call up the
// earlier record. Nothing is refused here: for a new prospect that is left to save_btnClick.
void Tgkjdxjf::lxdhExit() {
    LastMobile = qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed();
    if (LastMobile.isEmpty()) return;
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("lxdh"), LastMobile},
                        {QStringLiteral("czy"), OperatorName}};
    PrivateQuery other;
    if (other.open(KhdaSql("mobile_other_salesperson"), params)) {
        MessageBox(S("该手机号已被\"") + other.text(QStringLiteral("czy")) + S("\"销售顾问于'") +
                       other.text(QStringLiteral("jqrq")) + S("'登记!"),
                   S("提示"), MsgIcon::Information);
        return;
    }
    if (!QueryHasRows(KhdaSql("mobile_own"), params)) return;
    if (MessageBox(S("发现该手机号码已经做过登记，是否调出相应信息？"), S("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    // The lookup works back into this form, so Editor has to be set before it is shown.
    Tlxdhf lookup(this);
    lookup.Editor = this;
    ExecModal(lookup);
}

// Only informs: the contact stays as typed, and saving does not repeat this check.
void Tgkjdxjf::lxrExit() {
    const QString contact = qobject_cast<QLineEdit*>(control(QStringLiteral("lxr")))->text().trimmed();
    if (contact.isEmpty()) return;
    PrivateQuery other;
    if (other.open(KhdaSql("contact_other_salesperson"), {{QStringLiteral("jxsh"), DealerCode},
                                                          {QStringLiteral("lxr"), contact},
                                                          {QStringLiteral("czy"), OperatorName}}))
        MessageBox(S("该联系人已被\"") + other.text(QStringLiteral("czy")) + S("\"销售顾问登记!"), S("提示"),
                   MsgIcon::Information);
}

// Lets the contact follow the customer name, overwriting a different contact. When the two texts
// already agree nothing is written, so merely passing through the field does not change the
// record.
void Tgkjdxjf::khdwExit() {
    auto* contact = qobject_cast<QLineEdit*>(control(QStringLiteral("lxr")));
    auto* name = qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")));
    if (GbkLength(contact->text().trimmed()) > 10 || !master()->Active()) return;
    if (contact->text() == name->text()) return;
    master()->FieldByName(QStringLiteral("lxr")).SetAsString(name->text());
}

// Stamps the first four characters of the server's time, and only into an empty field; a later
// click does not move the time first recorded.
void Tgkjdxjf::ldsjClick() {
    if (!text(QStringLiteral("ldsj")).isEmpty() || !master()->Active()) return;
    QString d, t;
    GetServerDate(&d, &t);
    master()->FieldByName(QStringLiteral("ldsj")).SetAsString(t.left(4));
}

// Proposes the latest follow-up date the level allows. Counting with QDate carries over the end of
// a month: the 28th plus 7 days gives the 5th after a month of 30. For a new prospect
// CheckFollowUpDate uses the same base and days, so the proposal just passes its limit.
void Tgkjdxjf::levelChosen() {
    if (!master()->Active()) return;
    const QString level = text(QStringLiteral("khlb"));
    const QDate today = QDate::fromString(serverToday(), QStringLiteral("yyyyMMdd"));
    master()
        ->FieldByName(QStringLiteral("xcgjrq"))
        .SetAsString(today.addDays(levelDays(level)).toString(QStringLiteral("yyyyMMdd")));
}

// City and district belong to the old province and are emptied. The address starts again with the
// province alone, which replaces anything typed there.
void Tgkjdxjf::provinceChanged() {
    if (!master()->Active()) return;
    master()->FieldByName(QStringLiteral("cs")).SetAsString(QString());
    master()->FieldByName(QStringLiteral("xq")).SetAsString(QString());
    master()->FieldByName(QStringLiteral("dz")).SetAsString(text(QStringLiteral("sf")));
}

// Empties the district, which belonged to the old city, and rebuilds the address from province and
// city. Postcode and area code change only if the city is found; otherwise the earlier values
// stay.
void Tgkjdxjf::cityChanged() {
    if (!master()->Active()) return;
    ClientDataSet* ds = master();
    ds->FieldByName(QStringLiteral("xq")).SetAsString(QString());
    ds->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")));
    PrivateQuery q;
    if (q.open(KhdaSql("city_codes"), {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                       {QStringLiteral("cs"), text(QStringLiteral("cs"))}})) {
        ds->FieldByName(QStringLiteral("yb")).SetAsString(q.text(QStringLiteral("yb")));
        ds->FieldByName(QStringLiteral("qh")).SetAsString(q.text(QStringLiteral("dhqh")));
    }
}

// Completes the address: 浙江省, 杭州市 and 西湖区 become 浙江省杭州市西湖区. If the district has codes of its own,
// they replace the postcode and area code that cityChanged filled in.
void Tgkjdxjf::districtChanged() {
    if (!master()->Active()) return;
    ClientDataSet* ds = master();
    ds->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")) + text(QStringLiteral("xq")));
    PrivateQuery q;
    if (q.open(KhdaSql("district_codes"), {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                           {QStringLiteral("cs"), text(QStringLiteral("cs"))},
                                           {QStringLiteral("xq"), text(QStringLiteral("xq"))}})) {
        ds->FieldByName(QStringLiteral("yb")).SetAsString(q.text(QStringLiteral("yb")));
        ds->FieldByName(QStringLiteral("qh")).SetAsString(q.text(QStringLiteral("dhqh")));
    }
}

// The series is the parameter of the model query, so without it there is nothing to offer.
void Tgkjdxjf::xhDblClick() {
    const QString series = text(QStringLiteral("cx"));
    if (series.isEmpty()) {
        ShowInfo(S("请先选择欲购车系。"));
        return;
    }
    // The picker's rows are opened before it is made. cds_pub is a shared work data set, also used
    // by addTestDrive, so its contents must not be counted on after the picker closes.
    OpenWith(*dm->cds_pub, KhdaSql("price_models"), {{QStringLiteral("cx"), series}});
    Txhjg_f picker(this);
    picker.PickPurpose = QStringLiteral("gkjdcx");
    ExecModal(picker);
}

void Tgkjdxjf::gzd_btnClick() {
    Tgzdf picker(this);
    ExecModal(picker);
}

void Tgkjdxjf::schd_btnClick() {
    Tschdxzf picker(this);
    ExecModal(picker);
}

void Tgkjdxjf::xcgjrq_btnClick() {
    // The level decides how far ahead the date may lie, so it has to be chosen first.
    if (text(QStringLiteral("khlb")).isEmpty()) {
        ShowInfo(S("客户类别不能为空。"));
        return;
    }
    PickDateInto(*master(), QStringLiteral("xcgjrq"), this);
    // Puts the focus on the date field, so that leaving it makes eventFilter run CheckFollowUpDate
    // on the picked date too.
    control(QStringLiteral("xcgjrq"))->setFocus();
}

void Tgkjdxjf::ecjqrq_btnClick() {
    PickDateInto(*master(), QStringLiteral("ecjqrq"), this);
}

bool Tgkjdxjf::CheckFollowUpDate() {
    // The verdict is returned and also kept in FollowUpDateOk, which save_btnClick reads. It
    // starts as true, so an inactive record or an empty date counts as in order.
    FollowUpDateOk = true;
    if (!master()->Active()) return true;
    const QString level = text(QStringLiteral("khlb"));
    const int days = levelDays(level);
    // A new prospect counts from the server's today, an existing one from its last follow-up: the
    // first eight characters of zhgjsj, which holds date and time run together.
    const QString base =
        OpenMode == QLatin1String("new") ? serverToday() : text(QStringLiteral("zhgjsj")).left(8);
    const QString dueText = text(QStringLiteral("xcgjrq"));
    if (dueText.isEmpty()) return true;
    const QDate due = QDate::fromString(dueText, QStringLiteral("yyyyMMdd"));
    const QDate from = QDate::fromString(base, QStringLiteral("yyyyMMdd"));
    // fromString gives an invalid date for text that does not fit the pattern, so a mistyped due
    // date and a missing base date both end up here.
    if (!due.isValid() || !from.isValid()) {
        ShowInfo(S(" 要求跟进日期输入有误，请重新输入！  "));
        FollowUpDateOk = false;
        return false;
    }
    // The last day allowed is still accepted: with 7 days counted from the 1st, the 8th passes and
    // the 9th is refused.
    if (due > from.addDays(days)) {
        ShowInfo(level + S("客户级别下次跟进日期不能超过") + QString::number(days) + S("天，请重新输入！  "));
        FollowUpDateOk = false;
    }
    return FollowUpDateOk;
}

// ---------------------------------------------------------------- saving

bool Tgkjdxjf::builtInChecks() {
    // Runs only for dealers without required fields of their own. It stops at the first failure,
    // so the order of the checks is the order in which the user is told.
    struct Check {
        const char* field;
        QString message;
    };
    // Gives false in every case, so a check can report, move the focus and leave in one return
    // statement. A field without a control is told just the same, only without the focus.
    auto refuse = [this](const char* field, const QString& message) {
        ShowInfo(message);
        if (QWidget* c = control(QString::fromUtf8(field))) c->setFocus();
        return false;
    };
    // 5.1 The conversation notes: at least 20 Chinese characters (40 bytes).
    const SiteProfile& site = CurrentSiteProfile();
    const bool notesRule = site.prospectNotesChecked && SourceKind != QLatin1String("wd");
    // A Chinese character takes two bytes in GBK: 19 of them make 38 and are refused, 20 make 40
    // and pass. As bytes are counted, 40 Latin letters pass too.
    if (notesRule && GbkLength(text(QStringLiteral("pjyq"))) < 40)
        return refuse("pjyq", S("洽谈内容不能少于20个汉字！"));
    // 5.2 - 5.3
    const Check always[] = {
        {"xslx", site.salesTypeIsCustomerType ? S("客户类型不能为空。") : S("销售类型不能为空。")},
        {"zy", S("从事行业不能为空。")},
        {"ytjz", S("言谈举止不能为空。")},
        {"lffs", S("客户来源不能为空。")},
        {"gcyt", S("车辆用途不能为空。")},
        {"nld", S("客户年龄段不能为空")},
    };
    for (const Check& c : always)
        if (text(QString::fromUtf8(c.field)).isEmpty()) return refuse(c.field, c.message);
    // 5.4 The showroom's own set.
    if (SourceKind != QLatin1String("ld")) return true;
    // An empty pjyq is caught here only where the site does not check the notes; with that rule
    // on, the length check above has already refused it.
    const Check showroom[] = {
        {"xxly", S("信息来源不能为空。")},  {"dz", S("客户地址不能为空。")},
        {"dzcx", S("参考竞品1不能为空。")}, {"clspd", S("车辆上牌地不能为空。")},
        {"sj", S("是否试驾不能为空。")},    {"gzd", S("关注点不能为空。")},
        {"ys", S("车辆颜色不能为空。")},    {"pjyq", S("洽谈内容不能为空。")},
        {"stry", S("随同人员不能为空。")},  {"jtfs", S("交通方式不能为空。")},
        {"sxrs", S("随行人数不能为空。")},
    };
    for (const Check& c : showroom)
        if (text(QString::fromUtf8(c.field)).isEmpty()) return refuse(c.field, c.message);
    return true;
}

// Not the platform save: checks in an order of its own, a reason asked for a later plan, a server-side store.
void Tgkjdxjf::save_btnClick() {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    // 1. A test drive needs the model first of all.
    TestDriveAnswer = text(QStringLiteral("sj"));
    // Stands before the audit branch, so an audit too is held up by a test drive without a model.
    if (TestDriveAnswer == S("是") && text(QStringLiteral("xh")).isEmpty()) {
        ShowInfo(S("预购车型不能为空。"));
        control(QStringLiteral("xh"))->setFocus();
        return;
    }
    // 2. An audit saves the audit and nothing else.
    if (OpenMode == QLatin1String("sh")) {
        // Posts what is still being edited, since ApplyUpdates sends only posted changes.
        ds->CheckBrowseMode();
        if (saveStored()) {
            ShowInfo(S("审核信息保存成功。"));
            // The audit list behind this form reads its rows again, so that the finished audit
            // shows there.
            reopen(dm->cds_gkjd);
            accept();
        } else {
            ShowInfo(S("审核信息保存失败。"));
        }
        return;
    }
    // 3. The four fields every prospect has.
    const struct {
        const char* field;
        const char* message;
    } basics[] = {{"khdw", "客户名称不能为空。"},
                  {"lxdh", "联系手机不能为空。"},
                  {"khlb", "客户级别不能为空。"},
                  {"xh", "欲购车型不能为空。"}};
    for (const auto& b : basics)
        if (text(QString::fromUtf8(b.field)).isEmpty()) {
            ShowInfo(S(b.message));
            control(QString::fromUtf8(b.field))->setFocus();
            return;
        }
    // 4. - 5. The dealer's required fields, or the built-in ones.
    if (SystemParameter(QStringLiteral("BT")) == QLatin1String("1")) {
        if (!CheckRequiredFields(this)) return;
    } else if (!builtInChecks()) {
        return;
    }
    // 6. The due date once more.
    CheckFollowUpDate();
    // The result of the check is read from FollowUpDateOk. A date it rejected stops the save only
    // where the site keeps postponing to sales managers and the operator is not a 销售经理; a manager
    // is asked for the reason and the save goes on. Elsewhere the message shown by the check is
    // all that happens.
    if (CurrentSiteProfile().onlySalesManagersPostponeFollowUps && !FollowUpDateOk) {
        if (OperatorPosition != S("销售经理")) {
            ShowInfo(S("您没有权限推后跟进计划，请联系销售经理。"));
            return;
        }
        Tgjyqyy_f reason(this);
        ExecModal(reason);
    }
    // 7. The gender of the option buttons.
    if (ds->State() == dsBrowse) ds->Edit();
    // With neither button chosen xb keeps its value.
    if (xbMale->isChecked()) ds->FieldByName(QStringLiteral("xb")).SetAsString(S("男"));
    if (xbFemale->isChecked()) ds->FieldByName(QStringLiteral("xb")).SetAsString(S("女"));
    // 8. - 10.
    const bool isNew = OpenMode == QLatin1String("new");
    try {
        if (isNew) {
            // Checked before a number is fetched, so a refused prospect asks the server for none.
            // AllowDuplicateProspectPhone switches the check off altogether.
            if (!AllowDuplicateProspectPhone &&
                QueryHasRows(KhdaSql("mobile_pending"),
                             {{QStringLiteral("jxsh"), DealerCode},
                              {QStringLiteral("lxdh"), text(QStringLiteral("lxdh"))}})) {
                ShowInfo(S("该手机客户已登记，不能再新建!"));
                return;
            }
            QString number;
            getddh(number);
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("G") + number);
            // Date and time run together; CheckFollowUpDate later takes the first eight characters
            // as the day to count from.
            ds->FieldByName(QStringLiteral("zhgjsj")).SetAsString(ServerDateCompact + ServerTimeCompact);
            queueThankYouMessage();
        }
        ds->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
        // Must come before both ways of storing: saveNew reads the field values of the posted
        // record, and saveStored sends the changes that posting has logged.
        ds->Post();
        const bool saved = isNew ? saveNew() : saveStored();
        if (!saved) {
            ShowInfo(S("客户信息保存失败。"));
            return;
        }
        // Reached only when the record is stored, because the steps in it refer to the prospect by
        // its number.
        afterSaved(text(QStringLiteral("zyh")), isNew);
    } catch (const Error&) {
        LogCaught();
        // Anything else after the checks ends the save quietly; the form stays open.
        return;
    }
    accept();
}

// Stores the record by one server statement instead of ApplyUpdates, passing each filled data
// field as a pair of name and value. A refusal by the server comes back as a ServerError and
// leaves the form open with its input.
bool Tgkjdxjf::saveNew() {
    // The new prospect goes in through the server, which counts the salesperson's pending
    // prospects inside the same transaction.
    ClientDataSet* ds = master();
    QStringList marks;
    Params params;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const Field& f = ds->Fields(i);
        // Null fields are left out, as are fields that are not stored data, such as calculated or
        // lookup ones.
        if (f.IsNull() || f.Kind() != FieldKind::Data) continue;
        // Each field adds two parameters, so half their number is the index of the next pair: the
        // first field gets n0 and v0, the second n1 and v1. Counting this way leaves no gap for
        // skipped fields.
        const QString n = QString::number(params.size() / 2);
        params.append({QStringLiteral("n") + n, f.FieldName()});
        params.append({QStringLiteral("v") + n, f.Value()});
        marks << QStringLiteral(":n%1, :v%1").arg(n);
    }
    try {
        PrivateQuery q;
        // The marks complete the statement as ":n0, :v0, :n1, :v1" and so on. Field names travel
        // as bound values like the contents, and never become part of the SQL text.
        ExecuteWith(q.ds(), KhdaSql("save_new") + QLatin1Char(' ') + marks.join(QStringLiteral(", ")),
                    params);
    } catch (const ServerError& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
        return false;
    }
    // The row is on the server already, but the client still logs it as an insert. Merging the log
    // clears that, so a later ApplyUpdates would not send it a second time.
    ds->MergeChangeLog();
    return true;
}

bool Tgkjdxjf::saveStored() {
    // The server's refusal of the whole apply (a right the operator lacks) is told as a rejected
    // row is, in the server's words, before the save's (or the audit's) failure.
    try {
        // The 0 means that not a single error is tolerated; the call returns the number of errors,
        // so only 0 counts as saved.
        return master()->ApplyUpdates(0) == 0;
    } catch (const ServerError& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
        return false;
    }
}

// Fetches the running number that save_btnClick prefixes with G. mid(2, 4) cuts the century and
// the day from a yyyyMMdd text, leaving year and month as yyMM.
void Tgkjdxjf::getddh(QString& number) {
    QString date, time;
    GetServerDate(&date, &time, true);
    PrivateQuery q;
    q.open(KhdaSql("new_number"),
           {{QStringLiteral("yymm"), date.mid(2, 4)}, {QStringLiteral("jxsh"), DealerCode}});
    number = q.text(QStringLiteral("ddh"));
}

void Tgkjdxjf::queueThankYouMessage() {
    QueueWelcomeMessage(text(QStringLiteral("khdw")), text(QStringLiteral("lxdh")), text(QStringLiteral("czy")));
}

// Does what depends on a stored prospect. A test drive is added only for a new prospect answered
// with 是; in the other cases the condition is met without calling addTestDrive.
void Tgkjdxjf::afterSaved(const QString& number, bool isNew) {
    const bool driveKept = !isNew || TestDriveAnswer != S("是") || addTestDrive(number);
    ShowInfo(S("客户信息保存成功。"));
    // The prospect stands; the customer's test drive it should have recorded does not.
    if (!driveKept) ShowInfo(S("试乘试驾信息保存失败。"));
    // Before the lists are reopened, so that a visit linked here is read back in its new state.
    linkVisit(number);
    reopen(dm->cds_gkjd);
    // The prospect list's unregistered visits, which this prospect may have just registered.
    if (MainFrame* frame = MainFrame::instance())
        if (WorkForm* list = frame->FindForm(QStringLiteral("gkjdf")))
            for (const char* name : {"cds_klml", "cds_dhjlml", "cds_wlklml"})
                reopen(list->findChild<ClientDataSet*>(QString::fromUtf8(name)));
}

// Writes the prospect's number into the visit, call or web record it came from, found by
// SourceRecordNo. The text of lffs picks the statement; a source such as 二级网点 has none, and
// nothing is done. A failure is told but does not undo the saved prospect.
void Tgkjdxjf::linkVisit(const QString& number) {
    const QString source = text(QStringLiteral("lffs"));
    const char* statement = nullptr;
    QString failure;
    if (source == S("来店")) {
        statement = "link_visit";
        failure = S("客流信息更新失败。");
    } else if (source == S("来电")) {
        statement = "link_call";
        failure = S("电话记录信息更新失败。");
    } else if (source == S("网络")) {
        statement = "link_web";
        failure = S("网络客流信息更新失败。");
    }
    if (!statement) return;
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), KhdaSql(statement),
                    {{QStringLiteral("glzyh"), number},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), SourceRecordNo}});
    } catch (const Error&) {
        ShowInfo(FailureWords(failure));
    }
}

// Records the test drive of a new prospect and tells by its result whether the row was stored;
// errors are logged and become false, so afterSaved can word the message.
bool Tgkjdxjf::addTestDrive(const QString& number) {
    ClientDataSet* pub = dm->cds_pub;
    // A refused row is told by the editor after the prospect's own words, not by the data module
    // before them.
    const auto reconcile = pub->OnReconcileError;
    // Skip leaves a refused row unsaved without a message of its own; ApplyUpdates still counts
    // it, which makes saved false below.
    pub->OnReconcileError = [](ClientDataSet&, const QString&, RowChange::Kind) {
        return ReconcileAction::Skip;
    };
    bool saved = false;
    try {
        QString d, t;
        GetServerDate(&d, &t);
        PrivateQuery n;
        // The first six characters of the compact date are year and month, the period the number
        // is asked for.
        n.open(KhdaSql("test_drive_number"),
               {{QStringLiteral("yyyymm"), ServerDateCompact.left(6)}, {QStringLiteral("jxsh"), DealerCode}});
        // Replaces whatever the shared cds_pub held, such as the models opened by xhDblClick.
        OpenWith(*pub, KhdaSql("test_drive_empty"));
        pub->Append();
        auto set = [pub](const char* field, const QString& value) {
            pub->FieldByName(QString::fromUtf8(field)).SetAsString(value);
        };
        set("jxsh", DealerCode);
        set("jxsjc", DealerShortName);
        set("czymc", OperatorName);
        set("rq", ServerDateCompact);
        set("fgsh", BranchCode);
        set("fgsjc", BranchShortName);
        set("khmc", text(QStringLiteral("khdw")));
        set("xh", text(QStringLiteral("xh")));
        set("sj", t);
        set("zyh", n.text(QStringLiteral("zyh")));
        set("glzyh", number);
        set("gltable", QStringLiteral("jxs_gkjd"));
        // The row set above points back to the prospect through glzyh, its number, and gltable,
        // the table that number belongs to; both must be in place before posting.
        pub->Post();
        saved = pub->ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
    }
    // Stands after the catch, so the data module gets its handler back when the save fails with an
    // Error as well.
    pub->OnReconcileError = reconcile;
    return saved;
}

void Tgkjdxjf::done(int result) {
    // The base class goes first, because it may keep the form open; the form is then still visible
    // and its data sets must stay as they are.
    DocumentForm::done(result);
    if (isVisible()) return;
    // The editor's datasets close with it; a caller that needs the record opens it again.
    for (ClientDataSet* ds : {dm->cds_gkjdgj, dm->cds_gkjdxj, dm->cds_tmp})
        if (ds->Active()) {
            // Drops changes that were never stored, so that a cancelled edit does not linger in
            // the shared data set.
            ds->CancelUpdates();
            ds->Close();
        }
}

} // namespace tarvik
