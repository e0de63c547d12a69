/*
 * Fetches prospects and showroom visits from the iCrEAM server over HTTP and turns them into rows
 * of the local tables. OutsideSystem gives out one engine, on which LocateOutsideClient has to run
 * first, because it reads the server address and dealer codes from the running client's folder.
 * LoginOutsideSystem then obtains the session and loads the code tables that the searches use to
 * show names. Each answer replaces XMLDoc_iCrEAM, so its datasets must be copied out before the
 * next request. Searches by phone and imports share ResultSet, and an import overwrites it.
 */
#include "dealerlink/outsidesystem.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "dealerlink/linksql.h"
#include "platform/data/applytogether.h"
#include "platform/data/logcategories.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "platform/web/httpsession.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"
#include "platform/win/windows.h"
#include "prospects/gkjdxj.h"
#include "prospects/khdasql.h"
#include "prospects/klnr.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRadioButton>
#include <QXmlStreamReader>

namespace tarvik {

namespace {

// Compared with DealerBrand as whole strings, and also passed as the brand in the colour lookup,
// so the spelling must agree with the stored data.
const QString kShanghai = QStringLiteral("上海大众");
const QString kSkoda = QStringLiteral("斯柯达");
// The width given to the string fields built from an answer; longer values are cut to it when the
// rows are filled.
constexpr int kAnswerFieldSize = 40;

QString upper(const QString& s) {
    return s.toUpper();
}

// The children of BODY named `element` (without regard to case).
QVector<const XmlNode*> bodyChildren(const XmlNode& root, const QString& element) {
    // The node names are upper-cased but the argument is not, so it must be passed in capitals.
    // The pointers lead into the tree and are valid only until the next answer replaces it.
    QVector<const XmlNode*> out;
    for (const XmlNode& top : root.children)
        if (upper(top.name) == QLatin1String("BODY"))
            for (const XmlNode& c : top.children)
                if (upper(c.name) == element) out << &c;
    return out;
}

// Unlike bodyChildren this compares names exactly. Null means the answer has no verdict, which
// answered() treats as a refusal.
const XmlNode* resultOf(const XmlNode& root) {
    for (const XmlNode& top : root.children)
        if (top.name == QLatin1String("HEAD"))
            for (const XmlNode& c : top.children)
                if (c.name == QLatin1String("RESULT")) return &c;
    return nullptr;
}

// FieldByName raises an error for an unknown column, so an answer that lacks a column read through
// here stops the import instead of giving an empty text.
QString cell(const ClientDataSet& ds, const char* field) {
    return ds.FieldByName(QString::fromLatin1(field)).AsString();
}
void put(ClientDataSet& ds, const char* field, const QString& value) {
    ds.FieldByName(QString::fromLatin1(field)).SetAsString(value);
}

// A date-time of an answer, as the outside system writes it.
QDateTime answerTime(const QString& value) {
    const QString v = value.trimmed();
    // The whole text has to fit a format, so a value with a time is not accepted by the date-only
    // format and its time is not lost. Empty or unknown text raises an error; importProspect
    // relies on that to end the follow-up list.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.z", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(v, QString::fromLatin1(format));
        if (t.isValid()) return t;
    }
    throw DataSetError(QStringLiteral("'%1' is not a valid date and time").arg(value));
}

// A code table: the text of a code, null when the table does not list it.
QString lookup(std::initializer_list<std::pair<const char*, const char*>> table, const QString& code) {
    // A listed code gives a text that is not null, so null can only mean that the code is not in
    // the table.
    for (const auto& [c, t] : table)
        if (code == QLatin1String(c)) return QString::fromUtf8(t);
    return QString();
}
void setCoded(ClientDataSet& ds, const char* field,
              std::initializer_list<std::pair<const char*, const char*>> table, const QString& code) {
    // An unlisted code leaves the field alone. Callers use this by writing a default or the raw
    // value first: lffs is set to 来店 and changes only when COME_WAY holds a known code.
    const QString t = lookup(table, code);
    if (!t.isNull()) put(ds, field, t);
}

} // namespace

// ---------------------------------------------------------------- answers

QString XmlNode::attribute(const QString& attributeName) const {
    // A missing attribute and an empty one both compare as empty here; hasAttribute tells them
    // apart.
    for (const auto& [n, v] : attributes)
        if (n == attributeName) return v;
    return QString();
}

bool XmlNode::hasAttribute(const QString& attributeName) const {
    for (const auto& a : attributes)
        if (a.first == attributeName) return true;
    return false;
}

// The engine starts with a session object of its own, so Http is not null even before
// LocateOutsideClient replaces it.
Tcopy_iCrEAM_f::Tcopy_iCrEAM_f() : Http(std::make_unique<HttpSession>()) {}
Tcopy_iCrEAM_f::~Tcopy_iCrEAM_f() = default;

// Builds the tree in a local node and moves it into XMLDoc_iCrEAM only at the end, so a malformed
// answer raises an error and leaves the previous document in place. Only elements and attributes
// are kept; text between tags is dropped.
void Tcopy_iCrEAM_f::LoadResponseXml(const QString& answer) {
    // The answer is read as the UTF-8 it arrives in; its declaration does not matter here.
    QXmlStreamReader reader(answer);
    // Element and attribute names repeat on every row: each is made once and shared.
    QHash<QStringView, QString> names;
    const auto name = [&names](QStringView n) {
        auto it = names.constFind(n);
        if (it == names.cend()) {
            // The key is a view of the characters owned by the stored value. QString copies share
            // their buffer, so the view stays valid after this local is gone and when the table
            // grows.
            const QString made = n.toString();
            it = names.insert(QStringView(made), made);
        }
        return *it;
    };
    XmlNode root;
    // The path of elements not yet closed, innermost last. The pointers lead into the children
    // vectors of their parents.
    QVector<XmlNode*> open;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            XmlNode n;
            n.name = name(reader.name());
            const QXmlStreamAttributes attributes = reader.attributes();
            n.attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                n.attributes.append({name(a.name()), a.value().toString()});
            if (open.isEmpty()) {
                root = std::move(n);
                haveRoot = true;
                open << &root;
            } else {
                // Appending may move the earlier children in memory. That is harmless because
                // those are closed by now and no longer on the path; the open elements lie in
                // vectors that are not touched here.
                open.last()->children.append(std::move(n));
                open << &open.last()->children.last();
            }
        } else if (reader.isEndElement() && !open.isEmpty()) {
            open.removeLast();
        }
    }
    // Both checks come before the move below, so neither broken markup nor an answer without a
    // root element replaces the document.
    if (reader.hasError() || !haveRoot)
        throw Error(QStringLiteral("应答不是有效的XML：") + reader.errorString());
    XMLDoc_iCrEAM = std::move(root);
}

// Turns one DATASET of the current answer into an open table: the attributes of its first child
// become the fields, and the children after it become rows. When the dataset is missing or has no
// children the target stays closed, which is why callers test Active() before reading.
void Tcopy_iCrEAM_f::XmlDatasetToClientDataSet(const QString& datasetName, ClientDataSet& target) {
    const XmlNode* set = nullptr;
    for (const XmlNode* d : bodyChildren(XMLDoc_iCrEAM, QStringLiteral("DATASET")))
        if (upper(d->attribute(QStringLiteral("NAME"))) == upper(datasetName)) {
            set = d;
            break;
        }
    // The target is emptied before the test for a missing dataset, so rows of an earlier answer
    // cannot be mistaken for this one's.
    target.Close();
    target.FieldDefs().clear();
    if (!set) return;
    if (set->children.isEmpty()) return;
    const XmlNode& columns = set->children.first();
    for (const auto& a : columns.attributes)
        target.AddFieldDef(a.first, FieldType::String, kAnswerFieldSize);
    target.CreateDataSet();
    // The fields are resolved once. A row that keeps the column order finds its field by position,
    // and one that leaves attributes out or reorders them falls back to the lookup by name.
    QVector<Field*> byPosition;
    QHash<QString, Field*> fields;
    for (const auto& a : columns.attributes) {
        byPosition << &target.FieldByName(a.first);
        fields.insert(a.first, byPosition.last());
    }
    // Starts at 1 because the first child only describes the columns.
    for (qsizetype r = 1; r < set->children.size(); ++r) {
        target.Append();
        const auto& attributes = set->children[r].attributes;
        for (qsizetype i = 0; i < attributes.size(); ++i) {
            const auto& [name, value] = attributes[i];
            // An empty attribute is not written at all, so the field stays as Append left it.
            if (value.isEmpty()) continue;
            // Rows mostly list the columns in the first row's order.
            Field* f = i < byPosition.size() && columns.attributes[i].first == name ? byPosition[i]
                                                                                    : fields.value(name);
            if (!f) f = &target.FieldByName(name); // raises the field-not-found error
            // A value of 55 characters is stored as its first 40, so long addresses or remarks
            // reach the import shortened.
            f->SetAsString(value.size() > kAnswerFieldSize ? value.left(kAnswerFieldSize) : value);
        }
        target.Post();
    }
    target.First();
}

void Tcopy_iCrEAM_f::WriteCopyLog(const QString& entry) {
    // Logging is off while the switch is empty or "0"; any other text turns it on.
    if (LogSwitch.isEmpty() || LogSwitch == QLatin1String("0")) return;
    const QString folder = QDir(GetExeDir()).filePath(QStringLiteral("log"));
    // A folder or file that cannot be made ends the entry silently, so a logging problem does not
    // stop the request being logged.
    if (!QDir().mkpath(folder)) return;
    QFile f(QDir(folder).filePath(QStringLiteral("err") +
                                  QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                                  QStringLiteral("_copy.log")));
    // Must be asked before the open, since opening for append creates the file. The name changes
    // daily: 9 March 2024 gives err240309_copy.log.
    const bool existed = f.exists();
    if (!f.open(QIODevice::Append)) return;
    // Entries carry customers' names and phones: the file is its user's alone.
    if (!existed) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write((QTime::currentTime().toString(QStringLiteral("HHmmss")) + QStringLiteral(" : ") + entry + u'\n')
                .toUtf8());
}

// The first process with that name wins, without regard to case. 0 means none, and
// LocateOutsideClient reads it as a client that is not running.
qint64 Tcopy_iCrEAM_f::FindProcessByExeName(const QString& exeName) {
    for (const ProcessEntry& p : Windows().Processes())
        if (p.name.compare(exeName, Qt::CaseInsensitive) == 0) return p.pid;
    return 0;
}

QString Tcopy_iCrEAM_f::GetProcessFolder(qint64 processId) {
    for (const ProcessEntry& p : Windows().Processes())
        if (p.pid == processId) {
            const QFileInfo program(p.exePath);
            // A path that is not absolute would be completed from this program's current directory
            // and point to the wrong folder, so it gives an empty result instead.
            if (!program.isAbsolute()) return QString();
            // The slash at the end belongs to the result, because callers append names such as
            // Config/System.info directly.
            return program.absolutePath() + u'/';
        }
    return QString();
}

// Empty pieces are kept and the result has at least one piece: "a;;b" gives a, an empty text and
// b. An empty separator gives the whole text as one piece, and the test for it keeps the loop from
// running forever.
QStringList Tcopy_iCrEAM_f::SplitText(const QString& text, const QString& separator) {
    QStringList out;
    qsizetype from = 0;
    for (qsizetype at; !separator.isEmpty() && (at = text.indexOf(separator, from)) >= 0;
         from = at + separator.size())
        out << text.mid(from, at - from);
    out << text.mid(from);
    return out;
}

// Callers pass plain name=value lines and must not encode them. Only the part after the first
// equals sign is encoded, as GBK bytes and then percent codes: 中 becomes %D6%D0, and a second
// equals sign becomes %3D. A line without an equals sign goes out as a bare name.
QByteArray Tcopy_iCrEAM_f::FormBody(const QStringList& lines) {
    QList<QByteArray> fields;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            fields << line.toLatin1();
            continue;
        }
        const QString value = line.mid(eq + 1);
        fields << line.left(eq + 1).toLatin1() +
                      (value.isEmpty() ? QByteArray() : GbkBytes(value).toPercentEncoding());
    }
    return fields.join('&');
}

// ---------------------------------------------------------------- requests

bool Tcopy_iCrEAM_f::post(const QStringList& lines, bool logLines) {
    // Sends the form and loads the answer. The result is true whenever it returns, since an
    // unreadable answer raises an error; whether the server agreed is for answered() to find out.
    // With logLines false the lines stay out of the log, but the answer is still written.
    const QString answer = QString::fromUtf8(Http->Post(QUrl(MainUrl), FormBody(lines)));
    if (logLines) WriteCopyLog(QStringLiteral("url:") + lines.join(u'\n'));
    WriteCopyLog(QStringLiteral("xml:") + answer);
    WriteCopyLog(answer);
    LoadResponseXml(answer);
    return true;
}

// The answer's verdict: anything but "0" is success; a refusal (or an answer without a verdict)
// gives the session up and is told with the prefix.
bool Tcopy_iCrEAM_f::answered(const QString& prefix) {
    // A RESULT without a SUCCESS attribute counts as a refusal, just like a missing RESULT. In the
    // latter case the message is empty and the warning shows the prefix alone.
    const XmlNode* result = resultOf(XMLDoc_iCrEAM);
    if (result && result->hasAttribute(QStringLiteral("SUCCESS")) &&
        result->attribute(QStringLiteral("SUCCESS")) != QLatin1String("0"))
        return true;
    SessionCookie.clear();
    const QString message = result ? result->attribute(QStringLiteral("MSG")) : QString();
    ShowWarning(prefix + (message.contains(QLatin1String("User duplicated logon"))
                              ? QStringLiteral("该用户已重新登陆系统！")
                              : message));
    return false;
}

// The action is joined to the address as it stands, so the caller encodes it; %5F is the
// underscore. An empty log entry keeps the answer out of the log as well as the request. The
// verdict is not examined here.
QString Tcopy_iCrEAM_f::getAnswer(const QString& action, const QString& logEntry) {
    const QString answer = QString::fromUtf8(Http->Get(QUrl(MainUrl + QStringLiteral("?action=") + action)));
    if (!logEntry.isEmpty()) {
        WriteCopyLog(logEntry);
        WriteCopyLog(QStringLiteral("xml:") + answer);
    }
    LoadResponseXml(answer);
    return answer;
}

// Prepares the engine for a login and gives false only when the client is not running. The
// address, codes and version read here are used by LoginOutsideSystem, so it has to run before
// that.
bool Tcopy_iCrEAM_f::LocateOutsideClient() {
    const qint64 pid = FindProcessByExeName(QStringLiteral("INFO_QIRN.exe"));
    WriteCopyLog(QStringLiteral("handle:") + QString::number(pid));
    // A fresh session drops the cookies of an earlier login, and the closed datasets drop its
    // rows. This happens even when the client turns out not to be running.
    Http = std::make_unique<HttpSession>();
    ResultSet.Close();
    IntentSet.Close();
    FollowUpSet.Close();
    if (!pid) {
        ShowPlainMessage(QStringLiteral("iCrEAM系统还未运行,请先登录iCrEAM系统再进行此操作"));
        return false;
    }
    ClientFolder = GetProcessFolder(pid);
    WriteCopyLog(QStringLiteral("exePath:") + ClientFolder);
    const IniFile system(ClientFolder + QStringLiteral("Config/System.info"));
    EntityCode = system.ReadString(QStringLiteral("LOGIN"), QStringLiteral("entityCode"));
    WriteCopyLog(QStringLiteral("entityCode:") + EntityCode);
    WriteCopyLog(QStringLiteral("entityCodeList:") +
                 system.ReadString(QStringLiteral("LOGIN"), QStringLiteral("entityCodeList")));
    WriteCopyLog(QStringLiteral("entityNameList:") +
                 system.ReadString(QStringLiteral("LOGIN"), QStringLiteral("entityNameList")));
    EntityBranch = system.ReadString(QStringLiteral("LOGIN"), QStringLiteral("branchCode"));
    WriteCopyLog(QStringLiteral("branchCode:") + EntityBranch);
    WriteCopyLog(QStringLiteral("branchCodeList:") +
                 system.ReadString(QStringLiteral("LOGIN"), QStringLiteral("branchCodeList")));
    // Needed by the request further down, which is the first one to go to this address.
    MainUrl = IniFile(ClientFolder + QStringLiteral("Config/Config.info"))
                  .ReadString(QStringLiteral("Server"), QStringLiteral("MainUrl"));
    WriteCopyLog(QStringLiteral("MainUrl:") + MainUrl);
    ClientVersion = IniFile(ClientFolder + QStringLiteral("InfoQIRNUpdate.info"))
                        .ReadString(QStringLiteral("Version"), QStringLiteral("VersionNo"));
    WriteCopyLog(QStringLiteral("CLIENT_VERSION:") + ClientVersion);

    getAnswer(QStringLiteral("QUERY%5FALL%5FASC%5FINFO"),
              QStringLiteral("url:action=QUERY%5FALL%5FASC%5FINFO"));
    ClientDataSet entities;
    XmlDatasetToClientDataSet(QStringLiteral("TM_ASC_BASICINFO"), entities);
    // Looks for the dealer's own entity among those sent; the codes may differ in case, as svw8001
    // and SVW8001. Its IS_INDEPENDENT_LAW value goes back to the server at login as
    // IS_OUTER_ACCESS. Without a match OuterAccess keeps its value and the method still gives
    // true.
    if (entities.Active())
        for (entities.First(); !entities.Eof(); entities.Next())
            if (cell(entities, "ENTITY_CODE").compare(EntityCode, Qt::CaseInsensitive) == 0) {
                OuterAccess = cell(entities, "IS_INDEPENDENT_LAW");
                WriteCopyLog(QStringLiteral("IS_OUTER_ACCESS:") + OuterAccess);
                break;
            }
    return true;
}

// Success needs both CANLOGIN equal to "1" and a JSESSIONID cookie; the SUCCESS verdict of the
// envelope is not consulted. A refusal shows the server's MESSAGE if there is one.
bool Tcopy_iCrEAM_f::LoginOutsideSystem(const QString& userCode, const QString& password,
                                        const QString& ipAddress) {
    // The password travels in the request only: the request lines are not logged.
    post({QStringLiteral("action=LOGIN_ASC"), QStringLiteral("USER_CODE=") + userCode,
          QStringLiteral("PASSWORD=") + password, QStringLiteral("ENTITY_CODE=") + EntityCode,
          QStringLiteral("CLIENT_VERSION=") + ClientVersion, QStringLiteral("IS_OUTER_ACCESS=") + OuterAccess,
          QStringLiteral("IP=") + ipAddress, QStringLiteral("BRANCH_CODE=") + EntityBranch},
         false);
    // The optional separates a DATA element that is absent from one with an empty value, so a
    // message box appears only when the server sent a MESSAGE at all.
    const auto value = [this](const char* name) -> std::optional<QString> {
        for (const XmlNode* d : bodyChildren(XMLDoc_iCrEAM, QStringLiteral("DATA")))
            if (d->attribute(QStringLiteral("NAME")).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return d->attribute(QStringLiteral("VAL"));
        return std::nullopt;
    };
    bool ok = false;
    if (value("CANLOGIN").value_or(QString()) != QLatin1String("1")) {
        if (const auto message = value("MESSAGE")) ShowPlainMessage(*message);
    } else {
        SessionCookie = Http->Cookie(QStringLiteral("JSESSIONID"));
        // Just the name is logged, not the value, since the cookie stands for the logged-in
        // session.
        WriteCopyLog(QStringLiteral("JSESSIONID="));
        if (SessionCookie.isEmpty())
            ShowError(QStringLiteral("登陆失败"));
        else
            ok = true;
    }
    // Comes after the verdict has been read, because its requests replace the login answer in
    // XMLDoc_iCrEAM. It runs after a refused login as well.
    loadTables();
    return ok;
}

void Tcopy_iCrEAM_f::loadTables() {
    // The tables are loaded once per engine. The flag is set at the very end, so an error halfway
    // lets the next login load them all again.
    if (tablesLoaded_) return;
    getAnswer(QStringLiteral("QUERY%5FMODEL%5FALL%5FENTITY"),
              QStringLiteral("url:action=QUERY%5FMODEL%5FALL%5FENTITY"));
    // Each table is copied out before the next request, which would replace the document it comes
    // from.
    XmlDatasetToClientDataSet(QStringLiteral("TM_MODEL"), ModelTable);
    getAnswer(QStringLiteral("QUERY%5FTM%5FSALES%5FSERIES"),
              QStringLiteral("url:action=action=QUERY%5FTM%5FSALES%5FSERIES"));
    XmlDatasetToClientDataSet(QStringLiteral("TM_SALES_SERIES"), SeriesTable);
    // The two brands use different actions for the staff list, but both answers are read from
    // TM_USER. The empty log entry keeps that list out of the log.
    getAnswer(DealerBrand == kSkoda ? QStringLiteral("QUERY_ALLEMPLOYEE")
                                    : QStringLiteral("QUERY%5FCONSULTANT%5FINFO"),
              QString());
    XmlDatasetToClientDataSet(QStringLiteral("TM_USER"), UserTable);
    tablesLoaded_ = true;
}

namespace {

// The filters both prospect searches send empty: the customer's, then (after each search's own) the
// visits' and the intent's.
const char* const kCustomerFilters[] = {
    "TT_POTENTIAL_CUSTOMER.INTENT_LEVEL",
    "TT_POTENTIAL_CUSTOMER.CONSULTANT",
    "TT_POTENTIAL_CUSTOMER.COME_WAY",
    "TT_POTENTIAL_CUSTOMER.GET_INFO_WAY",
    "TT_POTENTIAL_CUSTOMER.CAMPAIGN_ID",
    "TT_POTENTIAL_CUSTOMER.AGE",
    "TT_POTENTIAL_CUSTOMER.CUSTOMER_TYPE",
    "TT_POTENTIAL_CUSTOMER.LAST_FOLLOW_DATE_BEGIN",
    "TT_POTENTIAL_CUSTOMER.LAST_FOLLOW_DATE_END",
    "TT_POTENTIAL_CUSTOMER.NEXT_FOLLOW_DATE_BEGIN",
    "TT_POTENTIAL_CUSTOMER.NEXT_FOLLOW_DATE_END",
};
const char* const kVisitFilters[] = {
    "TT_TRACE_VISIT.VIST_TIME_BEGIN", "TT_TRACE_VISIT.VIST_TIME_END",       "TT_FOLLOW_UP.DONE_BEGIN_DATE",
    "TT_FOLLOW_UP.DONE_END_DATE",     "TT_CUSTOMER_INTENT.REPLACEMENT_WAY", "TT_CUSTOMER_INTENT.INTENT_MODEL",
};

// The filters of a search in order, each followed by `tail` ("=" for an empty field, nothing for a
// bare name).
QStringList filters(std::initializer_list<const char*> own, const char* tail) {
    // The order is fixed: customer filters, the search's own, then visits and intent. With "=" a
    // line such as TT_POTENTIAL_CUSTOMER.AGE= goes out as an empty field; with an empty tail
    // FormBody finds no equals sign and sends the bare name.
    QStringList out;
    const auto add = [&](const char* n) { out << QString::fromLatin1(n) + QLatin1String(tail); };
    for (const char* n : kCustomerFilters)
        add(n);
    for (const char* n : own)
        add(n);
    for (const char* n : kVisitFilters)
        add(n);
    return out;
}

// The bare names of the plain prospect search, in order.
QStringList bareNames() {
    return filters({"TT_POTENTIAL_CUSTOMER.BIRTHDAY_BEGIN", "TT_POTENTIAL_CUSTOMER.BIRTHDAY_END",
                    "TT_CUSTOMER_INTENT.IS_TEST_DRIVE", "TT_CUSTOMER_INTENT.INTENT_SERIES"},
                   "");
}

QStringList customerLines(const QString& from, const QString& to, const QString& name,
                          const QString& mobile) {
    // Gender and status are sent empty on purpose here, so a search is narrowed by name, day of
    // card and phone alone. The values are given plain, as FormBody encodes them later.
    return {QStringLiteral("TT_POTENTIAL_CUSTOMER.CUSTOMER_NAME=") + name,
            QStringLiteral("TT_POTENTIAL_CUSTOMER.GENDER="),
            QStringLiteral("TT_POTENTIAL_CUSTOMER.CUSTOMER_STATUS="),
            QStringLiteral("TT_POTENTIAL_CUSTOMER.CARD_FOUND_TIME_BEGIN=") + from,
            QStringLiteral("TT_POTENTIAL_CUSTOMER.CARD_FOUND_TIME_END=") + to,
            QStringLiteral("TT_POTENTIAL_CUSTOMER.MOBILE_TEL=") + mobile};
}

} // namespace

// Gives the customer id noted on the reception. It can be empty even though a reception was found,
// when the visit has no customer id.
QString Tcopy_iCrEAM_f::FindReceptionByPhone(const QString& phone) {
    return lastCustomerId(
        {QStringLiteral("action=QUERY_SHOWROOM_RECEPTION_VW"), QStringLiteral("SR_TELEPHONE=") + phone},
        "TT_SHOWROOM_RECEPTION");
}

QString Tcopy_iCrEAM_f::FindProspectByPhone(const QString& phone) {
    QStringList lines{QStringLiteral("action=QUERY_PCUSTOMER_INFO"),
                      QStringLiteral("TT_POTENTIAL_CUSTOMER.MOBILE_TEL=") + phone, QStringLiteral("FLAG=1")};
    lines << bareNames() << QStringLiteral("FETCH_FIRST2000");
    return lastCustomerId(lines, "TT_POTENTIAL_CUSTOMER");
}

// The customer of the last row of the search's answer; empty (after the warning, or after
// "没有找到此联系手机的客户！" for an answer without rows) when there is none.
QString Tcopy_iCrEAM_f::lastCustomerId(const QStringList& lines, const char* dataset) {
    // A refusal has already been told to the user by answered(), so this leaves without a second
    // message.
    if (!search(lines, dataset, ResultSet)) return QString();
    // Active() is tested first because an answer without the dataset leaves ResultSet closed.
    if (!ResultSet.Active() || ResultSet.IsEmpty()) {
        ShowInfo(QStringLiteral("没有找到此联系手机的客户！"));
        return QString();
    }
    ResultSet.Last();
    return cell(ResultSet, "CTM_ID");
}

// A column of the search's rows rewritten from a code table; codes the table lacks stay.
void Tcopy_iCrEAM_f::translate(ClientDataSet& target, const char* column, ClientDataSet& table,
                               const char* key, const char* value, const char* from, int prefix) {
    // Without a loaded table or without the column nothing changes, so the rows show codes instead
    // of names rather than failing.
    if (!table.Active() || !target.FindField(QString::fromLatin1(column))) return;
    QHash<QString, QString> map;
    for (table.First(); !table.Eof(); table.Next())
        map.insert(cell(table, key).trimmed(), cell(table, value));
    for (target.First(); !target.Eof(); target.Next()) {
        // The code may come from another column than the one written. With a prefix only its start
        // is looked up: a prefix of 4 turns SK0101 into SK01, which the series table knows.
        QString code = cell(target, from).trimmed();
        if (prefix) code = code.left(prefix);
        const auto it = map.constFind(code);
        if (it == map.cend()) continue;
        target.Edit();
        put(target, column, *it);
        target.Post();
    }
    // Puts the cursor back on the first row, for the next translate call or the grid.
    target.First();
}

// The common path of the searches. On a refusal the target keeps its former rows; on success it is
// refilled, and stays closed if the answer has no such dataset. queryWarnings_ only chooses the
// wording put before the server's message.
bool Tcopy_iCrEAM_f::search(const QStringList& lines, const char* dataset, ClientDataSet& target) {
    post(lines);
    if (!answered(QString::fromUtf8(queryWarnings_ ? kCloseAndFetchAgain : kFetchAgain))) return false;
    XmlDatasetToClientDataSet(QString::fromLatin1(dataset), target);
    return true;
}

bool Tcopy_iCrEAM_f::QueryProspectsVw(const QString& from, const QString& to, const QString& name,
                                      const QString& mobile, ClientDataSet& target) {
    QStringList lines = customerLines(from, to, name, mobile);
    lines << QStringLiteral("action=QUERY_PCUSTOMER_INFO_VW") << QStringLiteral("FLAG=1");
    lines << filters({"TT_POTENTIAL_CUSTOMER.FIRST_TEST_DRIVER", "TT_CUSTOMER_INTENT.IS_TEST_DRIVE",
                      "TT_SUCCESS.DELIVERY_TAG", "CHECK_SERIES_CAR"},
                     "=");
    lines << QStringLiteral("FETCH_FIRST=1000");
    if (!search(lines, "TT_POTENTIAL_CUSTOMER", target)) return false;
    // The server sends codes and the grid shows names. This relies on the series and user tables
    // of loadTables; until they are loaded the codes remain.
    translate(target, "INTENT_MODEL", SeriesTable, "SERIES_CODE", "SERIES_NAME", "INTENT_MODEL", 4);
    translate(target, "CREATE_BY", UserTable, "USER_ID", "USER_NAME", "CREATE_BY", 0);
    return true;
}

bool Tcopy_iCrEAM_f::QueryProspects(const QString& from, const QString& to, const QString& name,
                                    const QString& mobile, ClientDataSet& target) {
    QStringList lines{QStringLiteral("action=QUERY_PCUSTOMER_INFO")};
    lines << customerLines(from, to, name, mobile) << QStringLiteral("FLAG=1") << bareNames()
          << QStringLiteral("FETCH_FIRST2000");
    if (!search(lines, "TT_POTENTIAL_CUSTOMER", target)) return false;
    translate(target, "INTENT_MODEL", SeriesTable, "SERIES_CODE", "SERIES_NAME", "INTENT_MODEL", 4);
    // CREATE_BY is overwritten with the name of the consultant, unlike in QueryProspectsVw, where
    // it is translated from its own code.
    translate(target, "CREATE_BY", UserTable, "USER_ID", "USER_NAME", "CONSULTANT", 0);
    return true;
}

bool Tcopy_iCrEAM_f::QueryReceptions(const QString& from, const QString& to, const QString& name,
                                     const QString& mobile, ClientDataSet& target) {
    QStringList lines{QStringLiteral("SR_IN_DATE_BEGIN=") + from, QStringLiteral("SR_IN_DATE_END=") + to,
                      QStringLiteral("CUSTOMER_NAME=") + name, QStringLiteral("SR_TELEPHONE=") + mobile};
    // The action depends on the brand. Another brand would get a request without an action, but
    // OutsideSystem makes an engine for these two only.
    if (DealerBrand == kShanghai) lines << QStringLiteral("action=QUERY_SHOWROOM_RECEPTION_VW");
    if (DealerBrand == kSkoda) lines << QStringLiteral("action=QUERY_SHOWROOM_RECEPTION");
    for (const char* n : {"SR_OUT_DATE_BEGIN=", "SR_OUT_DATE_END=", "SR_COME_WAY=", "CONSULTANT=",
                          "IS_DEALT=", "GENDER=", "SR_TYPE=", "FLAG=2", "PAGE_SIZE=500"})
        lines << QString::fromLatin1(n);
    if (!search(lines, "TT_SHOWROOM_RECEPTION", target)) return false;
    translate(target, "INTENT_SERIES", SeriesTable, "SERIES_CODE", "SERIES_NAME", "INTENT_SERIES", 4);
    translate(target, "CONSULTANT", UserTable, "USER_ID", "USER_NAME", "CONSULTANT", 0);
    return true;
}

// ---------------------------------------------------------------- imports

QString Tcopy_iCrEAM_f::NextReceptionNumber() {
    // The number comes from the database for this dealer and month; characters 3 to 6 of the
    // compact date are passed, so 20240309 gives 2403. ServerDateCompact must be current, which
    // importProspect sees to before calling.
    PrivateQuery q;
    q.open(LinkSql("prospect_number"), {{QStringLiteral("kind"), QStringLiteral("jxs_gkjd")},
                                        {QStringLiteral("rq"), ServerDateCompact.mid(2, 4)},
                                        {QStringLiteral("jxsh"), DealerCode}});
    return q.text(QStringLiteral("ddh"));
}

bool Tcopy_iCrEAM_f::ImportProspectVw(const QString& customerId, const QString& phone, Tgkjdxjf* editor) {
    return importProspect(true, customerId, phone, editor);
}

bool Tcopy_iCrEAM_f::ImportProspect(const QString& customerId, const QString& phone, Tgkjdxjf* editor) {
    return importProspect(false, customerId, phone, editor);
}

// Imports one customer in stages: find the id, fetch customer, intents and follow-ups in one
// answer, fill the local prospect, replace its follow-ups, and save both together. The vw flag
// chooses the actions, and with them the columns and code tables to read. True means saved; false
// covers a customer not found, a refusal, no usable follow-up and a failed save.
bool Tcopy_iCrEAM_f::importProspect(bool vw, QString customerId, const QString& phone, Tgkjdxjf* editor) {
    // A given id is used as it is. Otherwise the phone is searched, among receptions for vw and
    // among prospects for the other kind, and the search has already told the user when it finds
    // nothing.
    if (customerId.isEmpty()) customerId = vw ? FindReceptionByPhone(phone) : FindProspectByPhone(phone);
    if (customerId.isEmpty()) return false;
    post({vw ? QStringLiteral("action=QUERY_CUSTOMER_CORRELATIVE_INFO_VW")
             : QStringLiteral("action=QUERY_CUSTOMER_CORRELATIVE_INFO"),
          QStringLiteral("TT_POTENTIAL_CUSTOMER.CTM_ID=") + customerId});
    if (!answered(QString::fromUtf8(kFetchAgain))) return false;
    // An alias, not a copy: the rows of the search that found the id are replaced here. customerId
    // is a copy of its own and is not affected.
    ClientDataSet& customer = ResultSet;
    XmlDatasetToClientDataSet(QStringLiteral("TT_POTENTIAL_CUSTOMER"), customer);
    XmlDatasetToClientDataSet(QStringLiteral("TT_CUSTOMER_INTENT"), IntentSet);
    XmlDatasetToClientDataSet(QStringLiteral("TT_FOLLOW_UP"), FollowUpSet);
    if (!customer.Active() || customer.IsEmpty()) {
        ShowInfo(QStringLiteral("没有找到此客户！"));
        return false;
    }
    // With several rows the last one counts, for the customer and for the intent alike.
    customer.Last();
    if (IntentSet.Active()) IntentSet.Last();
    const auto c = [&](const char* f) { return cell(customer, f); };
    const auto in = [&](const char* f) { return cell(IntentSet, f); };
    // Read before any local row is touched, so an unreadable creation date raises its error while
    // the prospect data is still unchanged.
    const QDateTime created = answerTime(c("CREATE_DATE"));
    const QString createdDate = created.toString(QStringLiteral("yyyyMMdd"));

    // The same outside prospect imported again on its first day updates the pending one.
    ClientDataSet* p = dm->cds_gkjdxj;
    QString number;
    PrivateQuery dup;
    // Dealer, phone and creation day identify the pending prospect. If there is one, its number is
    // reused, and with it the follow-ups replaced below; if not, a new row with a new number is
    // appended.
    if (dup.open(LinkSql("pending_prospect"), {{QStringLiteral("jxsh"), DealerCode},
                                               {QStringLiteral("lxdh"), phone},
                                               {QStringLiteral("jqrq"), createdDate}})) {
        number = dup.text(QStringLiteral("zyh"));
        Tgkjdxjf::LoadProspect(number);
    } else {
        // The date is fetched before the number is asked for, because NextReceptionNumber builds
        // on ServerDateCompact.
        GetServerDate(nullptr, nullptr, true);
        number = QStringLiteral("G") + NextReceptionNumber();
        OpenWith(*p, KhdaSql("prospect_empty"));
        p->Append();
        put(*p, "jxsh", DealerCode);
        put(*p, "fgsh", BranchCode);
        put(*p, "zyh", number);
    }
    // A newly appended row is already in insert state and must not be switched to edit; a loaded
    // row needs the switch before the first put.
    if (p->State() != dsEdit && p->State() != dsInsert) p->Edit();

    put(*p, "khdw", vw ? c("CUSTOMER_NAME").trimmed() : c("CUSTOMER_NAME"));
    put(*p, "lffs", QStringLiteral("来店"));
    put(*p, "jqrq", createdDate);
    put(*p, "jqsj", created.toString(QStringLiteral("HHmmss")));
    // The vw answer names the consultant, while the other kind sends an id that is looked up in
    // UserTable. An unknown id leaves the field as it was.
    if (vw) {
        put(*p, "czy", c("CONSULTANT_NAME"));
    } else if (UserTable.Active() && UserTable.Locate(QStringLiteral("USER_ID"), c("CONSULTANT").trimmed())) {
        put(*p, "czy", cell(UserTable, "USER_NAME"));
    }
    put(*p, "YB", c("ZIP_CODE"));
    put(*p, "DZ", c("ADDRESS"));
    // The two kinds of answer use separate columns and code ranges, so each has its own table.
    // Cutting to eight characters keeps the first code if the field holds more:
    // "26191011;26191012" is read as 26191011.
    if (vw)
        setCoded(*p, "xxly",
                 {{"28041001", "报纸"},
                  {"28041002", "杂志"},
                  {"28041003", "广播"},
                  {"28041004", "户外广告"},
                  {"28041005", "电视"},
                  {"28041006", "网页"},
                  {"28041007", "电子邮件"},
                  {"28041008", "400CRM"},
                  {"28041009", "数字化媒体"},
                  {"28041010", "朋友推荐"},
                  {"28041011", "车展"},
                  {"28041012", "小型多样化活动"},
                  {"28041013", "路过展厅"},
                  {"28041014", "其他"}},
                 c("GET_INFO_WAY_VW").trimmed().left(8));
    else
        setCoded(*p, "xxly",
                 {{"26191001", "总部分配"},       {"26191002", "基盘转换"}, {"26191003", "电视"},
                  {"26191004", "广播"},           {"26191005", "杂志"},     {"26191006", "网络广告"},
                  {"26191007", "搜索引擎"},       {"26191008", "400CRM"},   {"26191009", "户外移动"},
                  {"26191010", "楼宇分众"},       {"26191011", "朋友推荐"}, {"26191012", "短信"},
                  {"26191013", "直邮"},           {"26191014", "114"},      {"26191015", "其他"},
                  {"26191016", "总部数据库营销"}, {"26191017", "活动现场"}, {"26191018", "售后服务"},
                  {"26191019", "路过"},           {"26191020", "公车改革"}},
                 c("GET_INFO_WAY").trimmed().left(8));
    put(*p, "zy", c("CUST_INDUSTRY"));
    put(*p, "email", c("E_MAIL"));
    put(*p, "khnl", c("AGE"));
    put(*p, "lxr", c("CUSTOMER_NAME"));
    // Stores the phone the caller asked with, not the one in the answer, so that the next import
    // finds this row through the same value in pending_prospect.
    put(*p, "lxdh", phone);
    put(*p, "dh", c("TEL"));
    put(*p, "sfzh", c("CERTIFICATE_NO"));
    // The raw code goes in first and is then replaced if it is known: 10061001 becomes 男. An
    // unknown code stays visible instead of being lost.
    put(*p, "xb", c("GENDER"));
    setCoded(*p, "xb", {{"10061001", "男"}, {"10061002", "女"}}, c("GENDER").trimmed());
    put(*p, "gcyt", vw ? c("CUSTOMER_TYPE") : in("BUY_USEWAY"));
    const QString status = c("CUSTOMER_STATUS");
    // Status 26281005 is the one recorded as lost; any other status, including an empty one,
    // leaves the prospect open as 待定.
    put(*p, "zhjg", status == QLatin1String("26281005") ? QStringLiteral("已战败") : QStringLiteral("待定"));
    if (status == QLatin1String("26281004")) {
        put(*p, "qrr", c("CONSULTANT_NAME"));
        put(*p, "qrsj", createdDate);
    }
    put(*p, "stry", QStringLiteral("无"));
    put(*p, "sxrs", QStringLiteral("1"));
    // A default that gives way to 首购, 增购 or 置换 further down, when REPLACEMENT_WAY holds a known
    // code.
    put(*p, "gcxz", QStringLiteral("观看新车"));
    put(*p, "lfcs", QStringLiteral("1"));
    put(*p, "gzd", QStringLiteral("价格"));
    setCoded(*p, "lffs", {{"28021001", "来店"}, {"28021002", "来电"}, {"28021003", "外拓"}},
             c("COME_WAY").trimmed());
    QString district;
    QueryString(LinkSql("dealer_district"), QStringLiteral("szqx"), district,
                {{QStringLiteral("jxsh"), DealerCode}});
    put(*p, "clspd", district);
    if (vw) put(*p, "sj", c("FIRST_TEST_DRIVER").isEmpty() ? QStringLiteral("否") : QStringLiteral("是"));
    setCoded(*p, "nld",
             {{"26041001", "<25"},
              {"26041002", "25-29"},
              {"26041003", "30-39"},
              {"26041004", "40-49"},
              {"26041005", "50-59"},
              {"26041006", ">60"}},
             c("AGE").trimmed());
    setCoded(*p, "zw",
             {{"28071001", "公司拥有者/合伙人"},
              {"28071002", "总裁/总经理/总监"},
              {"28071003", "部门经理/主管"},
              {"28071004", "一般职员/技术人员"},
              {"28071005", "事业单位/政府官员"},
              {"28071006", "事业单位/政府职员"},
              {"28071007", "其他"}},
             c("PROFESSION").trimmed());
    put(*p, "zhgjsj", created.toString(QStringLiteral("yyyyMMddHHmmss")));
    put(*p, "UpdateRQ", created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The next contact is due seven days after creation, across month ends too: 28 March gives 4
    // April.
    put(*p, "xcgjrq", created.addDays(7).toString(QStringLiteral("yyyyMMdd")));
    put(*p, "CX", vw ? in("SERIES_NAME") : in("INTENT_MODEL"));
    if (vw) {
        put(*p, "XH", in("MODEL_NAME"));
        put(*p, "PJYQ", in("CONTINUE_FOLLOW_REASON"));
    }
    setCoded(*p, "gcxz", {{"26071001", "首购"}, {"26071002", "增购"}, {"26071003", "置换"}},
             in("REPLACEMENT_WAY").trimmed());
    if (vw) {
        // Replaces the raw customer type written to gcyt above by its text; an unknown code leaves
        // the raw value.
        setCoded(*p, "gcyt",
                 {{"28011001", "个人"}, {"28011002", "公司"}, {"28011003", "其他"}, {"28011004", "政府"}},
                 in("CUSTOMER_TYPE"));
        setCoded(*p, "FQFK", {{"28051001", "否"}, {"28051002", "是"}}, in("PAY_WAY"));
        // The first filled reason decides, in the order H, A, B, C, N: filled A and B reasons give
        // A, and no reason at all gives O. The other kind of answer sends the level as a code
        // instead.
        QString level = QStringLiteral("O");
        for (const char* r : {"H", "A", "B", "C", "N"})
            if (!in((std::string(r) + "_REASON").c_str()).isEmpty()) {
                level = QString::fromLatin1(r);
                break;
            }
        put(*p, "KHLB", level);
    } else {
        setCoded(*p, "gcyt", {{"11901001", "公司"}, {"11901002", "个人"}, {"11901003", "其他"}},
                 c("CUSTOMER_TYPE"));
        setCoded(*p, "FQFK", {{"26101001", "否"}, {"26101002", "是"}}, in("PAY_WAY"));
        setCoded(*p, "KHLB",
                 {{"26331002", "H"},
                  {"26331003", "A"},
                  {"26331004", "B"},
                  {"26331005", "C"},
                  {"26331006", "N"},
                  {"26331001", "O"}},
                 in("CURRENT_LEVEL"));
    }
    QString colour;
    // The colour code is looked up within its brand, chosen by the kind of answer and not by
    // DealerBrand. A code without an entry is stored as it came.
    QueryString(LinkSql("colour"), QStringLiteral("ys"), colour,
                {{QStringLiteral("memo"), vw ? kShanghai : kSkoda},
                 {QStringLiteral("dm"), in("INTENT_COLOR").trimmed()}});
    put(*p, "YS", colour.isEmpty() ? in("INTENT_COLOR") : colour);
    p->Post();
    // The editor is optional. Its two buttons are set by hand from the row's decoded text, so this
    // has to follow the gender translation.
    if (editor) {
        const QString gender = cell(*p, "xb").trimmed();
        editor->xbMale->setChecked(gender == QStringLiteral("男"));
        editor->xbFemale->setChecked(gender == QStringLiteral("女"));
    }

    // The old follow-ups go with the new ones in the same save: a failed save leaves them.
    ClientDataSet* f = dm->cds_gkjdgj;
    OpenWith(*f, KhdaSql("followups"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), number}});
    // Deleting the first row until none is left avoids walking a list that shrinks. The deletions
    // are only pending and can still be cancelled below.
    while (!f->IsEmpty()) {
        f->First();
        f->Delete();
    }
    int appended = 0;
    // A null argument leaves its field unset, while an empty text is written. The date is
    // converted after Append, so an unreadable one raises an error with the row still in insert
    // state, which the handler below cancels.
    const auto append = [&](const QString& content, const QString& memo, const QString& way,
                            const QString& when) {
        f->Append();
        if (!content.isNull()) put(*f, "gjnr", content);
        if (!memo.isNull()) put(*f, "memo", memo);
        if (!way.isNull()) put(*f, "fs", way);
        put(*f, "gjsj", answerTime(when).toString(QStringLiteral("yyyyMMddHHmmss")));
        put(*f, "jxsh", DealerCode);
        put(*f, "zyh", number);
        // Numbers run from 1 without gaps, because the counter moves on only after a successful
        // Post.
        f->FieldByName(QStringLiteral("bh")).SetAsInteger(appended + 1);
        f->Post();
        ++appended;
    };
    try {
        // For vw each intent also becomes a follow-up, ahead of the real ones. This moves the
        // cursor of IntentSet, so it must come after the prospect has taken its fields from the
        // last intent.
        if (vw && IntentSet.Active())
            for (IntentSet.First(); !IntentSet.Eof(); IntentSet.Next())
                append(in("CONTINUE_FOLLOW_REASON"), QString(), QString(), in("CREATE_DATE"));
        if (FollowUpSet.Active())
            for (FollowUpSet.First(); !FollowUpSet.Eof(); FollowUpSet.Next()) {
                const auto u = [&](const char* n) { return cell(FollowUpSet, n); };
                // The vw answer carries readable contents and results, so only the way of contact
                // is translated: 26861001 is 去电 and everything else 拜访.
                if (vw) {
                    append(u("CONTACT_REASON"), u("RESULT"),
                           u("RECEPTION_WAY") == QLatin1String("26861001") ? QStringLiteral("去电")
                                                                           : QStringLiteral("拜访"),
                           u("DO_CONTACT_DATE"));
                    continue;
                }
                QString content;
                // The contents come as codes joined by semicolons; empty pieces are skipped. If
                // none remain, content stays null and the field is left unset.
                for (const QString& raw : SplitText(u("RECEPTION_CONTENT").trimmed(), QStringLiteral(";"))) {
                    const QString piece = raw.trimmed();
                    if (piece.isEmpty()) continue;
                    const QString part =
                        piece.left(6) == QLatin1String("262510") || piece == QLatin1String("26131001")
                            ? QStringLiteral("介绍车辆/资源;")
                        : piece == QLatin1String("26131002") ? QStringLiteral("预约到店;")
                        : piece == QLatin1String("26131003") ? QStringLiteral("试乘试驾;")
                        : piece == QLatin1String("26131004") ? QStringLiteral("交易洽谈;")
                                                             : QStringLiteral("其他;");
                    // Each text is put in front of the earlier ones, so the order is reversed:
                    // 26131003;26131001 gives 介绍车辆/资源;试乘试驾;.
                    content = part + content;
                }
                const QString lose = lookup({{"26301001", "已购竞品"},
                                             {"26301002", "已在其他店购买斯柯达品牌"},
                                             {"26301003", "放弃购车"},
                                             {"26301004", "地域限制"},
                                             {"26301005", "无法联系"}},
                                            u("LOSE_REASON").trimmed());
                const QString way = lookup(
                    {{"26121001", "来店"}, {"26121002", "来电"}, {"26121003", "去电"}, {"26121006", "试车"}},
                    u("RECEPTION_WAY").trimmed());
                // An unknown or empty reason becomes 其他, and an unknown way 拜访, so both fields are
                // filled for each row of this kind.
                append(content, lose.isNull() ? QStringLiteral("其他") : lose,
                       way.isNull() ? QStringLiteral("拜访") : way, u("DO_CONTACT_DATE"));
            }
    } catch (const std::exception&) {
        LogCaught();
        // A follow-up the answer cannot fill ends the list; those before it are kept.
        if (f->State() == dsInsert) f->Cancel();
    }
    // Without a single new follow-up the import is given up. Cancelling takes back the pending
    // deletions, so the old follow-ups survive.
    if (appended == 0) {
        f->CancelUpdates();
        return false;
    }

    // A second edit once the follow-ups are known to exist. It fills the place from the dealer's
    // own data and replaces the follow-up and update times, set from the creation date above, with
    // the server's current time.
    p->Edit();
    put(*p, "gcyq", QStringLiteral("近期"));
    put(*p, "qh", DealerAreaCode);
    put(*p, "clsyd", DealerCity);
    put(*p, "clspd", DealerCity);
    put(*p, "sf", DealerProvince);
    put(*p, "cs", DealerCity);
    put(*p, "yb", DealerPostcode);
    GetServerDate(nullptr, nullptr, true);
    put(*p, "zhgjsj", ServerDateCompact + ServerTimeCompact);
    put(*p, "UpdateRQ", GetServerTimeText());
    p->Post();
    try {
        // Both datasets go into one save, so a prospect is not stored without its follow-ups. A
        // result above 0 counts as failure, as does an Error, which is logged and not passed on.
        if (ApplyUpdatesTogether({p, f}, 0) > 0) return false;
    } catch (const Error&) {
        LogCaught();
        return false;
    }
    // The row now exists in the database, so the editor must update it from here on; reloading
    // then brings the saved state into the datasets.
    if (editor) editor->OpenMode = QStringLiteral("edit");
    Tgkjdxjf::LoadProspect(number);
    return true;
}

// Appends a traffic row from what the picking form left in the editor. It is posted to visits but
// not saved to the database here. Without an editor the fields taken from it stay empty.
bool Tcopy_iCrEAM_f::ImportReceptionToTraffic(const QString& phone, Tklnrf* editor, ClientDataSet& visits) {
    const QString arrival = editor ? editor->OtherReceptionTime : QString();
    // A visit already recorded for this dealer, phone, day and time counts as success and adds
    // nothing, so the caller cannot tell it from a new row by the result.
    if (QueryHasRows(LinkSql("traffic_duplicate"), {{QStringLiteral("jxsh"), DealerCode},
                                                    {QStringLiteral("dh"), phone},
                                                    {QStringLiteral("rq"), arrival.left(8)},
                                                    {QStringLiteral("sj"), arrival.mid(8, 6)}}))
        return true;
    OpenWith(visits, LinkSql("traffic_empty"));
    visits.Append();
    QString date, time;
    GetServerDate(&date, &time);
    put(visits, "jxsh", DealerCode);
    put(visits, "jxsjc", DealerShortName);
    put(visits, "fgsh", BranchCode);
    put(visits, "fgsjc", BranchShortName);
    put(visits, "pcczymc", OperatorName);
    put(visits, "jdr", editor ? editor->OtherConsultant : QString());
    put(visits, "czymc", OperatorName);
    put(visits, "pcname", PcName);
    // The arrival is one string of date and time: 20240309093000 is split into 20240309 and
    // 093000, the same parts used for the duplicate test above.
    put(visits, "rq", arrival.left(8));
    put(visits, "sj", arrival.mid(8, 6));
    put(visits, "czsj", date + time);
    put(visits, "khdw", editor ? editor->OtherCustomerName : QString());
    put(visits, "cx", editor ? editor->OtherSeries : QString());
    // The leaving time is kept as hours and minutes, as the traffic editor stamps it.
    put(visits, "ldsj", editor ? editor->OtherLeaveTime.mid(8, 4) : QString());
    put(visits, "dh", phone);
    visits.Post();
    return true;
}

Tcopy_iCrEAM_f* OutsideSystem() {
    static std::unique_ptr<Tcopy_iCrEAM_f> engine;
    // Made on the first call with a supported brand and then kept, so the session and code tables
    // are shared by all callers. For other brands the result is null, unless an engine was already
    // made, so callers have to test it.
    if (!engine && (DealerBrand == kShanghai || DealerBrand == kSkoda))
        engine = std::make_unique<Tcopy_iCrEAM_f>();
    return engine.get();
}

} // namespace tarvik
