/*
 * Holds the decisions about a customer archive as plain functions and tables: callers pass in text
 * or a row and get back a verdict, a list of values or a description. The date functions share one
 * strict eight-digit parser, and the two lists of required values come from one builder, so they
 * differ in just two places. The import layout and the statistics modes are data for other code to
 * run, and their order is part of their meaning.
 */
#include "care/khdarules.h"

#include "core/keyedimport.h"
#include "platform/data/querybuilder.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"

#include <QDate>
#include <cmath>
#include <QTime>

namespace tarvik {

namespace {

// Anything but eight digits gives a null date, and an impossible day such as 20230229 an invalid
// one. It does not trim, so callers pass trimmed text.
QDate dateOfDigits(const QString& text) {
    if (text.size() != 8) return {};
    for (const QChar c : text)
        if (!c.isDigit()) return {};
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
}

} // namespace

// The order of the tests matters: the parser needs eight characters, and the range test compares
// text, which follows date order once the text is eight digits. The value returned is the
// zero-filled text, not what was typed.
ArchiveDate CheckArchiveDate(const QString& typed) {
    QString text = typed.trimmed();
    if (text.size() != 8) return {ArchiveDateCheck::Format, {}};
    // Lets a one-digit month or day be typed with a blank: "2024 3 5" becomes "20240305". The
    // outer blanks are already gone, so this fills inner ones.
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    if (!dateOfDigits(text).isValid()) return {ArchiveDateCheck::Illegal, {}};
    // Both bounds are themselves accepted.
    if (text < QLatin1String("19000101") || text > QLatin1String("20790606")) return {ArchiveDateCheck::Range, {}};
    return {ArchiveDateCheck::Ok, text};
}

QString ArchiveDateWarning(ArchiveDateCheck check) {
    switch (check) {
    case ArchiveDateCheck::Format:
        return S("日期格式不正确，请修改。            ");
    case ArchiveDateCheck::Illegal:
        return S("非法日期，请修改。            ");
    case ArchiveDateCheck::Range:
        return S("日期范围不正确，请修改。            ");
    case ArchiveDateCheck::Ok:
        break;
    }
    return {};
}

// Unlike CheckArchiveDate this neither trims nor fills blanks. "20240305143000" passes as 5 March
// 2024, 14:30:00, while "20240305240000" fails because QTime takes hours 0 to 23.
bool IsDeliveryStamp(const QString& text) {
    if (text.size() != 14) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return dateOfDigits(text.left(8)).isValid() &&
           QTime(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt()).isValid();
}

// Cuts by position without looking for digits or a date: "ABCDEF19900307XXXX" gives "19900307",
// and six characters or fewer give an empty text. A caller that needs a real date must test the
// result.
QString BirthdayOfIdentity(const QString& identity) {
    return identity.mid(6, 8);
}

// A birthday equal to today is Ok. Inner blanks are not filled here, so "2024 3 5" is Wrong
// although CheckArchiveDate takes it. The argument today must be a valid "yyyymmdd".
FamilyBirthday CheckFamilyBirthday(const QString& birthday, const QString& today) {
    const QString b = birthday.trimmed();
    if (b.isEmpty()) return FamilyBirthday::Ok;
    const QDate d = dateOfDigits(b);
    if (!d.isValid()) return FamilyBirthday::Wrong;
    return d > QDate::fromString(today, QStringLiteral("yyyyMMdd")) ? FamilyBirthday::Later : FamilyBirthday::Ok;
}

namespace {

// The values both a save and a first audit want, after the chassis number and the vehicle's.
QVector<ArchiveRequirement> archiveRequirements(const ArchiveRequirement& vehicle, bool delivery) {
    // A row added here binds the save and the first audit alike; what differs between them comes
    // in through the two parameters.
    QVector<ArchiveRequirement> list{
        {"dph", "   底盘号不允许为空!   "},
        vehicle,
        {"yhmc", "   客户名称不允许为空!   "},
        {"dz", "   请输入地址!   "},
        {"lxdh", "   请输入客户联系手机!   "},
        {"lxr", "   请输入联系人!   "},
        {"xxly", "   请输入信息来源!   "},
        {"xb", "   请输入客户性别!   "},
        {"clyt", "   请输入车辆用途!   "},
        {"xsy", "   请输入销售员!   "},
        {"xsjg", "   请输入销售价格!   "},
        {"xsrq", "   购车日期不允许为空!   "},
        {"kpdj", "  请输入机动车销售统一发票号!   "},
        {"kprq", "   开票日期不允许为空!   "},
    };
    if (delivery) list.append(ArchiveRequirement{"tcrq", "   交车日期不允许为空!   "});
    return list;
}

} // namespace

// The save looks for cx and demands the delivery date tcrq; the first audit looks for fdjh and
// leaves tcrq out. Each list is built on its first call and lives on, so the reference may be
// kept.
const QVector<ArchiveRequirement>& SaveRequirements() {
    static const QVector<ArchiveRequirement> list = archiveRequirements({"cx", "  输入底盘号提取相关车辆信息!   "}, true);
    return list;
}

const QVector<ArchiveRequirement>& AuditRequirements() {
    static const QVector<ArchiveRequirement> list = archiveRequirements({"fdjh", "  输入底盘号提取相关车辆信息!   "}, false);
    return list;
}

// A date range joins the query only when its flag is set; "between" includes both ends.
void AddArchiveTerms(QueryBuilder& q, const ArchiveTerms& t) {
    if (t.byArchiveDate)
        q.where(QStringLiteral("jdrq between :jd1 and :jd2"), {{QStringLiteral("jd1"), t.jd1}, {QStringLiteral("jd2"), t.jd2}});
    if (t.byPurchaseDate)
        q.where(QStringLiteral("xsrq between :gc1 and :gc2"), {{QStringLiteral("gc1"), t.gc1}, {QStringLiteral("gc2"), t.gc2}});
    // "contains" as typed: no character of the text is a wildcard
    q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(t.dph));
    q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(t.yhmc));
    // These two must match whole, whereas dph and yhmc above match on any part.
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(t.fgsh));
    q.optional(QStringLiteral("lxdh = :lxdh"), QStringLiteral("lxdh"), ValueOrNull(t.lxdh));
}

// The header's extern declaration must come first, because a const array at namespace scope is
// otherwise local to its file. The size stands in both places and has to change in both.
const char* const kReferrerFields[6] = {"jsr", "jsrdh", "jsrcph", "jsrdph", "jsrgcrq", "jsfy"};

bool SourceTakesReferrer(const QString& source) {
    const QString s = source.trimmed();
    return s == S("朋友推荐") || s == S("用户推荐");
}

// Reads the current row of the dataset, so the caller positions it first. Each parameter carries
// its field's name; the dealer comes from the argument and not from the row.
Params AfterSalesValues(const ClientDataSet& archive, const QString& dealer) {
    Params p;
    for (const char* f : {"dph", "xsy", "cph", "jdrq", "dz", "sfzh", "lxdh", "yhdw", "lxr", "lzrq", "clyt", "szqy",
                          "city", "sheng", "tbrq", "birthday", "xb", "jbrq", "dwdh", "yhmc", "yb", "zy", "email"}) {
        // A field the dataset lacks gives an empty value, so the number and order of the
        // parameters stay the same.
        const Field* field = archive.FindField(QLatin1String(f));
        p.append({QLatin1String(f), field ? field->AsString().trimmed() : QString()});
    }
    p.append({QStringLiteral("jxsh"), dealer});
    return p;
}

const QStringList& ArchiveImportTitles() {
    static const QStringList titles{
        S("底盘号"),   S("分公司号"), S("用户名称"), S("地址"),       S("区域"),     S("电话区号"), S("用户电话"),
        S("传真"),     S("联系人"),   S("联系人电话"), S("邮编"),     S("驾驶员"),   S("驾驶员电话"), S("电子邮箱"),
        S("车辆用途"), S("车型"),     S("车辆颜色"), S("发动机号"),   S("销售价格(不能空)"), S("生产日期"),
        S("购车日期"), S("领证日期"), S("生日"),     S("投保日期"),   S("提车日期"), S("车牌号"),   S("销售员"),
        S("身份证号"), S("性别"),     S("文化程度"), S("职业"),       S("备注"),     S("车系")};
    return titles;
}

KeyedImportLayout ArchiveImportLayout(const QString& today) {
    using K = ImportCellKind;
    KeyedImportLayout layout;
    layout.table = QStringLiteral("khda");
    layout.titles = ArchiveImportTitles();
    // Paired with the titles by position: the seventh title "用户电话" feeds dwdh, the seventh entry
    // here. Inserting or moving a column means doing the same in ArchiveImportTitles.
    layout.columns = {{"dph", K::Text},       {"fgsh", K::Untrimmed}, {"yhmc", K::Text},     {"dz", K::Text},
                      {"szqy", K::Text},      {"dhqh", K::Text},      {"dwdh", K::Text},     {"czdh", K::Text},
                      {"lxr", K::Text},       {"lxdh", K::Untrimmed}, {"yb", K::Untrimmed},  {"jsy", K::Untrimmed},
                      {"jsydh", K::Untrimmed}, {"email", K::Untrimmed}, {"clyt", K::Untrimmed}, {"xh", K::Untrimmed},
                      {"clys", K::Untrimmed}, {"fdjh", K::Untrimmed}, {"xsjg", K::Amount},   {"scrq", K::Date},
                      {"xsrq", K::Date},      {"lzrq", K::Date},      {"birthday", K::Date}, {"tbrq", K::Date},
                      {"tcrq", K::Date},      {"cph", K::Untrimmed},  {"xsy", K::Untrimmed}, {"sfzh", K::Untrimmed},
                      {"xb", K::Untrimmed},   {"whcd", K::Untrimmed}, {"zy", K::Untrimmed},  {"memo", K::Untrimmed},
                      {"cx", K::Untrimmed}};
    layout.keyFields = {QStringLiteral("dph")};
    // Starts at 1 because column 0 is the key dph, which identifies the archive and is not
    // overwritten. The key therefore has to stay the first column.
    for (int c = 1; c < layout.columns.size(); ++c)
        layout.overwritten << QLatin1String(layout.columns[c].field);
    // These two are not in the sheet; prepare below fills them, and listing them makes an
    // overwritten archive take them too.
    layout.overwritten << QStringLiteral("zt") << QStringLiteral("jdrq");
    layout.verdictColumn = 35; // column 36 (AJ)
    layout.othersKeysSkipped = true;
    // The sale price must be a number; every line, new or overwriting, is an archive not yet audited
    // of today.
    layout.prepare = [today](ImportLine& line) -> QString {
        // A returned text refuses the line and an empty one accepts it. The amount must have
        // arrived as a Double: a text such as "abc" is reported as no number, an empty cell as
        // missing. The date is captured by value because the layout outlives this call.
        const QVariant price = line.value(QStringLiteral("xsjg"));
        if (price.typeId() != QMetaType::Double)
            return price.toString().isEmpty() ? S("“销售价格(不能空)”为空。")
                                              : S("“销售价格(不能空)”不是数字：%1").arg(price.toString());
        line.insert(QStringLiteral("zt"), QStringLiteral("0"));
        line.insert(QStringLiteral("jdrq"), today);
        return {};
    };
    return layout;
}

} // namespace tarvik

namespace tarvik {

// Tkhdatjf::runFree picks an entry by its index and puts the expression into the SQL text as it
// stands, so an expression must be valid in both the select and the group by. Moving entries also
// shifts the index 8 which runFree selects after an empty result.
const QVector<ArchiveStatMode>& ArchiveStatModes() {
    static const QVector<ArchiveStatMode> modes{
        {"按车系", "cx", "车系", false},           {"按车型", "xh", "车型", false},
        {"按车辆颜色", "clys", "车辆颜色", false}, {"按分公司", "fgsh", "分公司号", false},
        {"按销售员", "xsy", "销售员", false},      {"按销售日期", "xsrq", "销售日期", true},
        {"按销售月份", "xsrq", "销售月份", true},  {"按车辆用途", "clyt", "车辆用途", false},
        {"按用户性别", "xb", "客户性别", false},   {"按用户学历", "whcd", "客户学历", false},
        {"按用户职业", "zy", "客户职业", false},   {"按大用户", "yhmc", "车主", false},
        {"按所属地区", "szqy", "所属地区", false}, {"按年龄结构", "substr(birthday, 1, 4)", "年龄", false},
        {"按收入结构", "srsp", "收入水平", false}, {"按车龄结构", nullptr, "车龄", false},
    };
    return modes;
}

// 30 days give 30 / 30.4 = 0.99, rounded up to "1"; 31 days give 1.02 and so "2"; a purchase made
// today gives "0". The result is text because it serves as a group label.
QString OwnershipMonths(const QString& bought, const QString& today) {
    const QDate from = dateOfDigits(bought.trimmed());
    const QDate to = QDate::fromString(today, QStringLiteral("yyyyMMdd"));
    if (!from.isValid() || !to.isValid()) return {};
    return QString::number(static_cast<qint64>(std::ceil(from.daysTo(to) / 30.4)));
}

} // namespace tarvik
