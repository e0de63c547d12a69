/*
 * Copies records between client data sets and the makers' web pages shown in the browser form, in
 * both directions. A fill routine hands its steps to fillPage, which runs them on a Frame, turns
 * the first exception into a false result and otherwise brings the browser window forward. The two
 * read routines share readOrderPage, which gathers the whole page into a map before it touches the
 * target. The repair-shop makers differ in flags, element names and messages passed to shared
 * helpers, so a change in a helper reaches both. Values set before a failure stay on the page.
 */
#include "dealerlink/webcopy.h"

#include "core/pub.h"
#include "core/queries.h"
#include "dealerlink/linksql.h"
#include "dealerlink/webforms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "platform/win/windows.h"

#include <QDate>
#include <QMap>

namespace tarvik {

namespace {

// Names the screen the operator has to open, since the fill routines work on whatever page is
// showing and cannot switch to the right one.
const QString kGqftVehicleMessage =
    QStringLiteral("请启动”广汽丰田汽车销售系统“，并切换到“客户情报管理”界面");
const QString kGqftReceptionMessage = QStringLiteral("请启动”广汽丰田汽车销售系统“，并切换到“接待”界面");

// The work frame of the page.
class Frame {
  public:
    // Keeps a reference to the form's page, so a Frame must not outlive the form; here each one is
    // a local of a single fill or read.
    explicit Frame(WebBrowserForm& browser) : page_(*browser.WebBrowser1) {}
    void set(const QString& element, const QString& value) {
        page_.SetProperty(kWorkFrame, element, QStringLiteral("value"), value);
    }
    void check(const QString& element) {
        page_.SetProperty(kWorkFrame, element, QStringLiteral("checked"), true);
    }
    QString get(const QString& element) {
        return page_.Property(kWorkFrame, element, QStringLiteral("value")).toString();
    }
    QVector<QPair<QString, QString>> options(const QString& element) {
        return page_.Options(kWorkFrame, element);
    }

  private:
    WebPage& page_;
};

QString field(const ClientDataSet& ds, const char* name) {
    return ds.FieldByName(QString::fromLatin1(name)).AsString();
}

// An eight-character date as yyyy/mm/dd; null for another length.
QString slashDate(const QString& date) {
    // A null string, not merely an empty one, marks a date that cannot be split, and both callers
    // below test for it. "20240315" becomes "2024/03/15".
    const QString t = date.trimmed();
    if (t.size() != 8) return QString();
    return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2);
}
// For elements that take free text: a date of another length is written trimmed rather than
// dropped, so an empty date clears the element.
QString slashDateOrAsIs(const QString& date) {
    const QString s = slashDate(date);
    return s.isNull() ? date.trimmed() : s;
}
// Unlike slashDateOrAsIs, this leaves the element as the page has it when the date is not eight
// characters long.
void setDate(Frame& f, const char* element, const QString& date) {
    const QString s = slashDate(date);
    if (!s.isNull()) f.set(QString::fromLatin1(element), s);
}

// Taken from today's date, not from the record: in March 2024 it gives "2024/03".
QString thisMonth() {
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
}

// The date and time a repair is hoped done: "yyyy/mm/dd hh:mm", each part as it is when it has
// another length.
QString deliveryHope(const ClientDataSet& s) {
    // Eight characters means a time with seconds, which are cut off: "20240315" and "08:30:00"
    // give "2024/03/15 08:30". With both columns empty the result is a single space.
    const QString time = field(s, "YJWGSJ").trimmed();
    return slashDateOrAsIs(field(s, "YJWGRQ")) + u' ' + (time.size() == 8 ? time.left(5) : time);
}

// Puts the service kind before the text when xllb_dm is 保养; for other kinds the text goes out as
// stored.
QString serviceText(const ClientDataSet& s, const char* name) {
    const QString text = field(s, name);
    return field(s, "xllb_dm").trimmed() == QStringLiteral("保养") ? QStringLiteral("保养 ") + text : text;
}

// Fifteen significant digits hide the rounding noise of binary fractions, so 3 times 0.1 gives
// "0.3", and trailing zeros are dropped, so 120.50 gives "120.5".
QString number(double v) {
    return QString::number(v, 'g', 15);
}

// A fill routine on the work frame: false (after the message, when there is one) at its first
// error; else the calling form closes, when one is given, and the sales web site window comes
// forward.
template <class Body>
bool fillPage(WebBrowserForm& browser, const QString& message, Body body, QWidget* closing = nullptr) {
    Frame f(browser);
    try {
        // The body sets elements one after another, and an exception skips the rest of it. Steps
        // that may fail without stopping the others therefore need a try of their own, as in
        // FillYqftWorkOrder.
        body(f);
    } catch (const std::exception&) {
        // The repair-shop routines of 一汽丰田 pass an empty message, so their failure goes to the log
        // and the caller learns of it from the result alone.
        if (message.isEmpty())
            LogCaught();
        else
            ShowInfo(FailureWords(message));
        return false;
    }
    // Done only after a complete fill, so that after a failure the form is still open for another
    // try. The browser comes forward last, because closing a window can activate a different one.
    if (closing) closing->close();
    Windows().BringForward(&browser);
    return true;
}

// The vehicle's own elements of a vehicle page, from the VIN to the mileage.
void fillVehicle(Frame& f, const ClientDataSet& s) {
    f.set(QStringLiteral("newVinNo"), field(s, "dph"));
    f.set(QStringLiteral("vehicleModel"), field(s, "xh"));
    f.set(QStringLiteral("vehicleMission"), field(s, "bsxh"));
    f.set(QStringLiteral("vehicleEngine"), field(s, "fdjh"));
    f.set(QStringLiteral("vehicleColor"), field(s, "CLYS"));
    f.set(QStringLiteral("mileAge"), field(s, "XSLC"));
}

// A work order's contact group, then its service fields (the result box named as the page names it).
void fillOrderContact(Frame& f, const ClientDataSet& s) {
    f.set(QStringLiteral("twcUser"), field(s, "SXR"));
    f.set(QStringLiteral("twcTel1"), field(s, "SXR_DWDH"));
    f.set(QStringLiteral("twcTel2"), field(s, "SXR_SJH"));
    f.set(QStringLiteral("deliveryHopeDate"), deliveryHope(s));
}
// Kept apart from the contact group so that one maker can go on without that group. The mileage
// comes from JCLC here, while fillVehicle puts XSLC into the same element.
void fillOrderService(Frame& f, const ClientDataSet& s, const char* resultElement) {
    f.set(QStringLiteral("mileAge"), field(s, "JCLC"));
    f.set(QString::fromLatin1(resultElement), serviceText(s, "CBZD"));
    f.set(QStringLiteral("srvMemo"), serviceText(s, "GZMS"));
    f.set(QStringLiteral("nextSrvMileAge"), field(s, "XCBYLC"));
    f.set(QStringLiteral("nextSrvDate"), slashDateOrAsIs(field(s, "XCBYRQ")));
}

// The labour items of a reception page, rows 0 to 7; a ninth item leaves the source on the eighth.
// The maker's own item code and service type come from the labour table when it has them.
void fillItems(ClientDataSet& s, Frame& f, bool typeBeforeName) {
    // A lone record may already have been passed by an earlier fill, which leaves the source at
    // its end, so it is rewound. With more records the rows start at the source's current one.
    if (s.RecordCount() == 1) s.First();
    for (int i = 0; !s.Eof(); ++i) {
        if (i > 7) {
            s.Prior();
            break;
        }
        const QString n = QString::number(i);
        // Done once, with the first item, so an empty source leaves the radio button alone.
        if (i == 0) f.check(QStringLiteral("srvRadioList"));
        QString code = field(s, "GWBH");
        QString type;
        PrivateQuery q;
        // Looked up anew for each row by station, gsbz and the shop's item code. When the query
        // fails or ZBM is empty, the shop's own code stays and no service type is set.
        if (q.open(LinkSql("labour_code"), {{QStringLiteral("fwzh"), ServiceStationNo},
                                            {QStringLiteral("gsbz"), field(s, "gsbz")},
                                            {QStringLiteral("gwbh"), field(s, "GWBH")}}) &&
            !q.text(QStringLiteral("ZBM")).isEmpty()) {
            code = q.text(QStringLiteral("ZBM"));
            type = q->FieldByName(QStringLiteral("CJZL")).AsString();
        }
        // The table holds the type as the list displays it, but the element takes the option's
        // value. If an option displayed as 保养 has the value 2, "2" is set; when no option matches,
        // the table's text is set unchanged.
        const auto setType = [&] {
            if (type.isEmpty()) return;
            const QString element = QStringLiteral("servicetype") + n;
            for (const auto& [html, value] : f.options(element))
                if (html == type) {
                    type = value;
                    break;
                }
            f.set(element, type);
        };
        f.set(QStringLiteral("text01_") + n, code);
        // The two makers' pages get the type at different points: 一汽丰田 before the item name, 广汽丰田
        // after it. Keep both places when changing the row.
        if (typeBeforeName) setType();
        f.set(QStringLiteral("text02_") + n, field(s, "GWMC").trimmed());
        if (!typeBeforeName) setType();
        // When YKJBZ is true the hours box gets the fee with two decimals, otherwise SSGF as its
        // text stands. A fee of 120.5 thus shows as "120.50" in the hours box and "120.5" in the
        // price box.
        const double fee = s.FieldByName(QStringLiteral("SSGF")).AsFloat();
        const bool priced = s.FieldByName(QStringLiteral("YKJBZ")).AsBoolean();
        // No labour rate is kept for the maker's pages: it counts as 1 and the rate box stays empty.
        f.set(QStringLiteral("workHoursText") + n, priced ? QString::number(fee, 'f', 2) : field(s, "SSGF"));
        f.set(QStringLiteral("hour") + n, QString());
        f.set(QStringLiteral("sellPriceText") + n, number(fee));
        s.Next();
    }
}

// The part rows of a reception page: rows 0 to 4 on the page of the parts report, 0 to 6 on a page
// without the report box.
void fillParts(ClientDataSet& s, Frame& f) {
    // Highest row number, chosen by the Parts element. Seven rows stand when reading it raises a
    // PageError, five when it holds 零件报告; with another value there is no limit and the loop runs
    // to the end of the source.
    int last = 6;
    try {
        if (f.get(QStringLiteral("Parts")) == QStringLiteral("零件报告"))
            last = 4;
        else
            last = std::numeric_limits<int>::max();
    } catch (const PageError&) {
        LogCaught();
    }
    if (s.RecordCount() == 1) s.First();
    // When the rows run out, the source stays on the first part that did not fit. With twelve
    // parts and last at 4, rows 0 to 4 are filled and the source stands on the sixth part, where
    // the next call would start.
    for (int n = 0; !s.Eof() && n <= last; ++n) {
        const QString i = QString::number(n);
        f.set(QStringLiteral("partsCodeText") + i, field(s, "CLH").trimmed());
        f.set(QStringLiteral("quantityText") + i, field(s, "SL").trimmed());
        f.set(QStringLiteral("partsNameText") + i, field(s, "clmc").trimmed());
        f.set(QStringLiteral("unitPriceText") + i, field(s, "CKJ").trimmed());
        // Line total, computed from the numeric columns and not from the texts above: quantity 3
        // at 12.5 gives "37.5".
        f.set(QStringLiteral("sellingPrice") + i, number(s.FieldByName(QStringLiteral("SL")).AsFloat() *
                                                         s.FieldByName(QStringLiteral("CKJ")).AsFloat()));
        s.Next();
    }
}

// Reads every listed element first: a page that lacks one changes no field.
bool readAll(Frame& f, const QStringList& elements, QMap<QString, QString>& page) {
    // On failure the map holds the elements read so far, so the caller must not use it after
    // false.
    try {
        for (const QString& e : elements)
            page.insert(e, f.get(e));
        return true;
    } catch (const std::exception&) {
        LogCaught();
        return false;
    }
}

// The pairs name the target column first and the page element second. An element missing from the
// map yields an empty string and would blank its column, so every element named in a pair must
// also be in readOrder.
void write(ClientDataSet& target, const QMap<QString, QString>& page, const char* const pairs[][2], int n) {
    for (int i = 0; i < n; ++i)
        target.FieldByName(QString::fromLatin1(pairs[i][0]))
            .SetAsString(page.value(QString::fromLatin1(pairs[i][1])));
}

const char* const kCustomerFields[][2] = {
    {"CZ", "buyerName"},    {"BGDH", "buyerTel1"},  {"JTDH", "buyerTel2"},    {"EMAIL", "buyerEmail"},
    {"DZ", "buyerAddr"},    {"FZR", "vhcerName"},   {"FZRLXDZ", "vhcerAddr"}, {"LXR", "srverName"},
    {"LXRDH", "srverTel1"}, {"LXRDZ", "srverAddr"}, {"KHSBH", "buyerId"},
};
const char* const kVehicleFields[][2] = {
    {"CZMC", "buyerName"},    {"SJXM", "vhcerName"},      {"SJ_SFZH", "srverId"},    {"SJ_BGDH", "srverTel1"},
    {"SJ_JTDH", "srverTel2"}, {"SJ_DZ", "srverAddr"},     {"CPH", "newRegisterNo"},  {"dph", "newVinNo"},
    {"xh", "vehicleModel"},   {"bsxh", "vehicleMission"}, {"fdjh", "vehicleEngine"}, {"CLYS", "vehicleColor"},
    {"XSLC", "mileAge"},
};

// Only elements that exist on the page in question may be listed, because a single unreadable one
// makes readAll fail. That is why the birth date and the insurance elements are switched by flags.
QStringList readOrder(bool birthDate, bool insurance) {
    QStringList out = {
        QStringLiteral("buyerId"),   QStringLiteral("srverId"),   QStringLiteral("buyerName"),
        QStringLiteral("vhcerName"), QStringLiteral("srverName"), QStringLiteral("buyerZipCode"),
        QStringLiteral("buyerAddr"), QStringLiteral("vhcerAddr"), QStringLiteral("srverAddr"),
        QStringLiteral("buyerTel1"), QStringLiteral("srverTel1"), QStringLiteral("buyerTel2"),
        QStringLiteral("srverTel2")};
    if (birthDate)
        out << QStringLiteral("buyerYear") << QStringLiteral("buyerMonth") << QStringLiteral("buyerDate");
    out << QStringLiteral("buyerEmail") << QStringLiteral("newRegisterNo") << QStringLiteral("newVinNo")
        << QStringLiteral("vehicleModel") << QStringLiteral("vehicleMission")
        << QStringLiteral("vehicleEngine") << QStringLiteral("vehicleColor") << QStringLiteral("mileAge")
        << QStringLiteral("vhcSalesDate") << QStringLiteral("nextSrvMileAge")
        << QStringLiteral("nextSrvDate");
    if (insurance)
        out << QStringLiteral("insureNo") << QStringLiteral("usefulStartDate")
            << QStringLiteral("usefulEndDate");
    return out;
}

// Turns a page date back into the stored form, "2024/03/15" into "20240315"; the parameter is a
// copy because remove works in place.
QString noSlashes(QString s) {
    return s.remove(u'/');
}

// Gives the page's three persons the same value: the stem "Tel1" fills buyerTel1, vhcerTel1 and
// srverTel1.
void setThree(Frame& f, const char* stem, const QString& value) {
    for (const char* who : {"buyer", "vhcer", "srver"})
        f.set(QString::fromLatin1(who) + QString::fromLatin1(stem), value);
}

// Reads a work-order page of either maker back: kind "1" into the customer's fields, "2" into the
// vehicle's. The page of 广汽丰田 (insurancePage) shows the insurance and the next service's year
// and month only; the page of 一汽丰田 shows the buyer's birth date.
bool readOrderPage(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, bool insurancePage) {
    Frame f(browser);
    QMap<QString, QString> page;
    // Nothing has been written to the target up to here, so a failed read leaves the record as it
    // was.
    if (!readAll(f, readOrder(!insurancePage, insurancePage), page)) return false;
    const auto at = [&](const char* element) { return page.value(QString::fromLatin1(element)); };
    // Sets the column's value and no more; posting the record is left to the caller.
    const auto put = [&](const char* name, const QString& value) {
        target.FieldByName(QString::fromLatin1(name)).SetAsString(value);
    };
    if (kind == QLatin1String("1")) {
        write(target, page, kCustomerFields, int(std::size(kCustomerFields)));
        // Year, month and day are joined as the page gives them, without padding: "1980", "05" and
        // "12" make "19800512".
        if (!insurancePage) put("CSRQ", at("buyerYear") + at("buyerMonth") + at("buyerDate"));
        put("YB", at("buyerZipCode"));
    } else if (kind == QLatin1String("2")) {
        write(target, page, kVehicleFields, int(std::size(kVehicleFields)));
        put("GCRQ", noSlashes(at("vhcSalesDate")));
        put("XCBYLC", at("nextSrvMileAge"));
        const QString next = at("nextSrvDate");
        if (!insurancePage) {
            put("XCBYRQ", noSlashes(next));
        } else {
            // This page has no day, so the first of the month is added: "2024/05" is stored as
            // "20240501". The empty check keeps a blank date from becoming just "01".
            put("XCBYRQ", next.isEmpty() ? QString() : noSlashes(next) + QStringLiteral("01"));
            put("BDH", at("insureNo"));
            put("TBRQ", noSlashes(at("usefulStartDate")));
            put("BXDQ", noSlashes(at("usefulEndDate")));
        }
    }
    // True says that the page could be read; it is also returned for a kind that writes nothing.
    return true;
}

} // namespace

QString PlateWithDash(const QString& plate) {
    if (plate.isEmpty()) return plate;
    // Two GBK bytes are one Chinese character or two ASCII ones, so "AB1234" becomes "AB-1234". An
    // empty plate or prefix returns the plate unchanged.
    const QString prefix = GbkLeft(plate, 2);
    if (prefix.isEmpty()) return plate;
    QString out = plate;
    return out.replace(prefix, prefix + u'-');
}

// ---------------------------------------------------------------- 广汽丰田

bool FillGqftVehiclePage(ClientDataSet& s, WebBrowserForm& browser, QWidget* callerForm) {
    return fillPage(
        browser, kGqftVehicleMessage,
        [&](Frame& f) {
            setThree(f, "Id", field(s, "SJ_SFZH"));
            setThree(f, "Name", field(s, "CZMC"));
            setThree(f, "Addr", field(s, "SJ_DZ"));
            setThree(f, "Tel1", field(s, "SJ_BGDH"));
            setThree(f, "Tel2", field(s, "SJ_JTDH"));
            f.set(QStringLiteral("newRegisterNo"), field(s, "CPH"));
            fillVehicle(f, s);
            f.set(QStringLiteral("insureNo"), field(s, "BDH"));
            f.set(QStringLiteral("branchinsure"), field(s, "BXGS"));
            setDate(f, "vhcSalesDate", field(s, "GCRQ"));
            setDate(f, "usefulStartDate", field(s, "TBRQ"));
            setDate(f, "usefulEndDate", field(s, "BXDQ"));
            f.set(QStringLiteral("modelYear"), thisMonth());
        },
        callerForm);
}

bool FillGqftWorkOrder(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    // No form is passed on, so the calling form stays open here; the vehicle pages are the ones
    // that close it.
    return fillPage(browser, kGqftReceptionMessage, [&](Frame& f) {
        fillOrderContact(f, s);
        fillOrderService(f, s, "twcResult");
    });
}

bool FillGqftRepairItems(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    return fillPage(browser, kGqftReceptionMessage, [&](Frame& f) { fillItems(s, f, false); });
}

bool FillGqftRepairParts(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    return fillPage(browser, kGqftReceptionMessage, [&](Frame& f) { fillParts(s, f); });
}

bool ReadGqftPage(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, QWidget*) {
    return readOrderPage(kind, target, browser, true);
}

// ---------------------------------------------------------------- 一汽丰田

bool FillYqftVehiclePage(ClientDataSet& s, WebBrowserForm& browser, QWidget* callerForm) {
    return fillPage(
        browser, QString(),
        [&](Frame& f) {
            setThree(f, "Id", field(s, "SJ_SFZH"));
            setThree(f, "Name", field(s, "CZMC"));
            f.set(QStringLiteral("buyerZipCode"), field(s, "YB"));
            setThree(f, "Addr", field(s, "SJ_DZ"));
            setThree(f, "Tel1", field(s, "SJ_BGDH"));
            setThree(f, "Tel2", field(s, "SJ_JTDH"));
            // The page has separate boxes for year, month and day, filled for both the buyer and
            // vhcCustom. A date of another length leaves all six alone.
            const QString birth = field(s, "CZSR").trimmed();
            if (birth.size() == 8)
                for (const char* who : {"buyer", "vhcCustom"}) {
                    const QString w = QString::fromLatin1(who);
                    f.set(w + QStringLiteral("Year"), birth.left(4));
                    f.set(w + QStringLiteral("Month"), birth.mid(4, 2));
                    f.set(w + QStringLiteral("Date"), birth.mid(6, 2));
                }
            // This maker's page takes the plate with a dash; the 广汽丰田 page gets CPH as stored.
            f.set(QStringLiteral("newRegisterNo"), PlateWithDash(field(s, "CPH").trimmed()));
            fillVehicle(f, s);
            f.set(QStringLiteral("vhcerZipCode"), field(s, "YB"));
            f.set(QStringLiteral("srverZipCode"), field(s, "YB"));
            f.set(QStringLiteral("interestText"), field(s, "KHAH"));
            setThree(f, "Email", field(s, "EMAIL"));
            f.set(QStringLiteral("occupationText"), field(s, "SZHY"));
            setDate(f, "vhcSalesDate", field(s, "GCRQ"));
            f.set(QStringLiteral("modelYear"), thisMonth());
            f.set(QStringLiteral("nextSrvMileAge"), field(s, "XCBYLC"));
            // Here the next service is given by year and month, "20240515" as "2024/05", whereas
            // fillOrderService writes the full date to the element of the same name.
            const QString next = field(s, "XCBYRQ");
            if (next.size() == 8) f.set(QStringLiteral("nextSrvDate"), next.left(4) + u'/' + next.mid(4, 2));
        },
        callerForm);
}

bool FillYqftWorkOrder(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    // The contact group is passed over when the page lacks it.
    try {
        // Runs outside fillPage because an exception inside its body would also skip the service
        // fields. Contact elements set before the missing one keep their new values, and the
        // result depends on the service fields alone.
        Frame f(browser);
        fillOrderContact(f, s);
    } catch (const std::exception&) {
    }
    return fillPage(browser, QString(), [&](Frame& f) { fillOrderService(f, s, "advice"); });
}

bool FillYqftRepairItems(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    return fillPage(browser, QString(), [&](Frame& f) { fillItems(s, f, true); });
}

bool FillYqftRepairParts(ClientDataSet& s, WebBrowserForm& browser, QWidget*) {
    return fillPage(browser, QString(), [&](Frame& f) { fillParts(s, f); });
}

bool ReadYqftPage(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, QWidget*) {
    return readOrderPage(kind, target, browser, false);
}

// ---------------------------------------------------------------- contracts

bool FillYqftContractPage(ClientDataSet& c, WebBrowserForm& browser, QWidget*) {
    // Page element first, contract column second, the reverse of the tables for reading back. Each
    // column except ck fills two elements: sf, for example, goes to both txtBuyerPrio and
    // txtNomineePrio.
    static const char* const elements[][2] = {
        {"_fp_3", "yhmc"},        {"_fp_5", "sfzh"},        {"txtBuyerPrio", "sf"}, {"txtBuyerCity", "cs"},
        {"_fp_6", "yb"},          {"_fp_7", "dz"},          {"_fp_8", "dh"},        {"_fp_9", "lxrdh"},
        {"_fp_10", "cz"},         {"_fp_11", "email"},      {"_fp_12", "yhmc"},     {"_fp_14", "sfzh"},
        {"txtNomineePrio", "sf"}, {"txtNomineeCity", "cs"}, {"_fp_15", "yb"},       {"_fp_16", "dz"},
        {"_fp_17", "dh"},         {"_fp_18", "lxrdh"},      {"_fp_19", "cz"},       {"_fp_20", "email"},
        {"_fp_26", "ck"},
    };
    return fillPage(browser, QStringLiteral("请启动”一汽丰田销售支援系统“，并切换到“协议书登录”界面"),
                    [&](Frame& f) {
                        for (const auto& e : elements)
                            f.set(QString::fromLatin1(e[0]), field(c, e[1]));
                        // Kept out of the table because the date needs its slashes; the columns
                        // above go over as stored.
                        setDate(f, "_fp_32", field(c, "yjjcrq"));
                    });
}

bool FillVolvoContractPage(ClientDataSet& c, WebBrowserForm& browser, QWidget*) {
    static const char* const elements[][2] = {
        {"firstname", "yhmc"}, {"town", "cs"}, {"postcodeprefix", "yb"}, {"address1", "dz"}, {"mobtel", "dh"},
    };
    return fillPage(browser, QStringLiteral("请启动”Volvo Cars Access Manager“，并切换到“合同维护”界面"),
                    [&](Frame& f) {
                        // A plain copy by the table: these five columns need no conversion, so a
                        // further one can be added as a pair.
                        for (const auto& e : elements)
                            f.set(QString::fromLatin1(e[0]), field(c, e[1]));
                    });
}

} // namespace tarvik
