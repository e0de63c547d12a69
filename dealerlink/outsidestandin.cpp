/*
 * Runs a small HTTP server on the local host that takes one request per connection and answers it
 * with XML built from rows in memory. A new connection goes to serve, which gathers the bytes,
 * parses and records the request, and passes it to answer; answer picks a dataset by action,
 * filters it and wraps it with datasetXml and envelope. The first row of a dataset names its
 * columns, and the rest are data. A successful login stores a session that the later customer
 * queries must send back as a cookie. Call listen before handing out mainUrl or writing the client
 * files.
 */
#include "dealerlink/outsidestandin.h"

#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace tarvik {

namespace {

// Replaces the ampersand, the angle brackets and the double quote, so a value can stand inside the
// double-quoted attributes written below without ending them early.
QString escape(const QString& s) {
    return s.toHtmlEscaped();
}

// The message is escaped here, but the body is inserted as it stands, so callers must pass
// finished markup. The flag becomes SUCCESS="1" or "0", which is what the engine's answered()
// tests.
QByteArray envelope(bool ok, const QString& message, const QByteArray& body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><ROOT><HEAD><RESULT SUCCESS=")") +
           (ok ? "1" : "0") + "\" MSG=\"" + escape(message).toUtf8() + "\"/></HEAD><BODY>" + body +
           "</BODY></ROOT>";
}

// Names are compared exactly, case included, and the first match wins. A missing attribute gives a
// null string, which the filters below treat like an empty one.
QString value(const OutsideStandIn::Row& row, const QString& name) {
    for (const auto& [n, v] : row)
        if (n == name) return v;
    return QString();
}

// Rows whose field matches the value (all rows when the value is empty).
QVector<OutsideStandIn::Row> where(const QVector<OutsideStandIn::Row>& rows, const QString& field,
                                   const QString& v) {
    // An empty filter means no filter, so a field the client sends empty and a field it leaves out
    // have the same effect.
    if (v.isEmpty()) return rows;
    QVector<OutsideStandIn::Row> out;
    for (const auto& r : rows)
        if (value(r, field) == v) out << r;
    return out;
}

// Rows whose date field (its first ten characters) lies in [from, to].
QVector<OutsideStandIn::Row> between(const QVector<OutsideStandIn::Row>& rows, const QString& field,
                                     const QString& from, const QString& to) {
    QVector<OutsideStandIn::Row> out;
    for (const auto& r : rows) {
        // The days are compared as text, which gives date order only because yyyy-MM-dd is
        // zero-padded and of fixed width: "2024-03-09 09:30:00" is cut to "2024-03-09", which
        // sorts before "2024-03-10".
        const QString day = value(r, field).left(10);
        // Both ends are inclusive and an empty end is open. The bounds must be plain days too: a
        // from of "2024-03-09 00:00:00" sorts after the cut day "2024-03-09" and would drop that
        // day's rows. A row without the field has an empty day and falls out as soon as from is
        // given.
        if ((from.isEmpty() || day >= from) && (to.isEmpty() || day <= to)) out << r;
    }
    return out;
}

} // namespace

OutsideStandIn::OutsideStandIn(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    // One newConnection signal may stand for several waiting connections, so the queue is drained
    // until it gives null.
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection())
            serve(s);
    });
}

OutsideStandIn::~OutsideStandIn() = default;

// The result is the port really bound, which is how a caller that passed 0 learns it. If the bind
// fails on a server that is not yet listening, serverPort answers 0.
quint16 OutsideStandIn::listen(quint16 port) {
    server_->listen(QHostAddress::LocalHost, port);
    return server_->serverPort();
}

// The port is read at the time of the call. Before listen it is 0, so the address is usable only
// after a successful listen.
QString OutsideStandIn::mainUrl() const {
    return UrlOnHost(QStringLiteral("127.0.0.1:%1").arg(server_->serverPort()),
                     QStringLiteral("/icream/servlet"))
        .toString();
}

// Writes the sections and keys that Tcopy_iCrEAM_f::LocateOutsideClient reads, so a name changed
// here must change there as well. The branch code is the entity code with "01" added: SVW8001
// gives SVW800101. Because mainUrl is stored as text, listen has to come first, and a later change
// of port needs the files written again.
void OutsideStandIn::writeClientFiles(const QString& folder, const QString& entity) const {
    // The folder is made first because two of the three files go into Config; InfoQIRNUpdate.info
    // goes beside it, in the folder itself.
    QDir().mkpath(folder + QStringLiteral("/Config"));
    IniFile system(folder + QStringLiteral("/Config/System.info"));
    system.WriteString(QStringLiteral("LOGIN"), QStringLiteral("entityCode"), entity);
    system.WriteString(QStringLiteral("LOGIN"), QStringLiteral("entityCodeList"), entity);
    system.WriteString(QStringLiteral("LOGIN"), QStringLiteral("entityNameList"),
                       QStringLiteral("演示经销商"));
    system.WriteString(QStringLiteral("LOGIN"), QStringLiteral("branchCode"), entity + QStringLiteral("01"));
    system.WriteString(QStringLiteral("LOGIN"), QStringLiteral("branchCodeList"),
                       entity + QStringLiteral("01"));
    IniFile(folder + QStringLiteral("/Config/Config.info"))
        .WriteString(QStringLiteral("Server"), QStringLiteral("MainUrl"), mainUrl());
    IniFile(folder + QStringLiteral("/InfoQIRNUpdate.info"))
        .WriteString(QStringLiteral("Version"), QStringLiteral("VersionNo"), QStringLiteral("3.2.1"));
}

// Sets up one connection. The socket deletes itself once disconnected, and the buffer that
// collects its bytes lives exactly as long as the socket, held by pointer in a dynamic property.
void OutsideStandIn::serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // A request can arrive in several pieces, so the bytes must outlast one call of this
        // handler. The property is set further down, after this connect, but still before control
        // returns to the event loop that delivers readyRead.
        QByteArray& buffer = *reinterpret_cast<QByteArray*>(socket->property("buffer").value<void*>());
        buffer += socket->readAll();
        // The blank line ends the head. Until it has arrived nothing can be parsed, and the
        // handler waits for the next piece.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        qsizetype length = 0;
        QByteArray cookie;
        // The request line is skipped. Splitting at the line feed leaves a carriage return on each
        // line, which trimmed removes.
        for (const QByteArray& l : lines.mid(1)) {
            const QByteArray line = l.trimmed();
            // Header names are matched without regard to case; 15 is the length of
            // "content-length:" and 7 that of "cookie:". Without a length header the length stays
            // 0, so a GET is complete as soon as its head is.
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            if (line.toLower().startsWith("cookie:")) cookie = line.mid(7).trimmed();
        }
        // The four bytes are the blank line's separator. With the head ending at 120 and a length
        // of 50, the request is complete at 174 bytes; with fewer, the head is simply parsed again
        // when more arrive.
        if (buffer.size() < headEnd + 4 + length) return;
        Request r;
        // The request line is split into method, target and version. value() gives an empty array
        // for a missing part, so a malformed line does not index past the end.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        r.body = buffer.mid(headEnd + 4, length);
        r.cookie = cookie;
        // A GET carries its action in the query string, and full decoding turns the engine's
        // QUERY%5FMODEL%5FALL%5FENTITY into QUERY_MODEL_ALL_ENTITY, the form that answer compares
        // with.
        const QUrl url(QString::fromLatin1(r.target));
        r.action = QUrlQuery(url).queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        if (r.method == "POST")
            for (const QByteArray& part : r.body.split('&')) {
                // Undoes what the engine's FormBody does: split at the first equals sign, undo the
                // percent encoding, then read the bytes as GBK. That order matters, since GBK
                // characters exist only after the percent codes have become bytes again. A part
                // without an equals sign is kept as a name with a null value, and a repeated name
                // keeps its last value.
                const qsizetype eq = part.indexOf('=');
                const QString name = QString::fromLatin1(eq < 0 ? part : part.left(eq));
                const QString v =
                    eq < 0 ? QString() : GbkToString(QByteArray::fromPercentEncoding(part.mid(eq + 1)));
                r.fields.insert(name, v);
                // An action in the form body replaces one from the address.
                if (name == QLatin1String("action")) r.action = v;
            }
        // The request is recorded before it is answered, so refused and unknown actions appear in
        // the list as well.
        requests << r;
        QByteArray setCookie;
        const QByteArray body = answer(r, &setCookie);
        // The length is counted on the UTF-8 bytes of the body, not on characters; Chinese text
        // would otherwise be cut short at the client.
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\nConnection: "
                          "close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n";
        if (!setCookie.isEmpty()) head += "Set-Cookie: " + setCookie + "; Path=/\r\n";
        socket->write(head + "\r\n" + body);
        // disconnectFromHost lets the pending bytes go out before it closes. The disconnected
        // signal then leads to deleteLater, and the destroyed signal frees the buffer.
        socket->disconnectFromHost();
    });
    socket->setProperty("buffer", QVariant::fromValue<void*>(new QByteArray));
    // The pointer is copied into the handler now, so that freeing the buffer does not depend on
    // reading a property from a socket already being destroyed.
    connect(socket, &QObject::destroyed,
            [p = socket->property("buffer").value<void*>()] { delete reinterpret_cast<QByteArray*>(p); });
}

// Writes the column element first and then the given rows, because the engine takes the field
// names from the first child of a DATASET. The columns come from the stored dataset, not from the
// filtered rows, so a search without a match still names its fields. Attribute names are not
// escaped and must be valid XML names.
QByteArray OutsideStandIn::datasetXml(const QString& name, const QVector<Row>& rows) const {
    QByteArray out = "<DATASET NAME=\"" + escape(name).toUtf8() + "\">";
    const QVector<Row> all = datasets.value(name);
    const Row& columns = all.isEmpty() ? Row() : all.first();
    out += "<COLUMNS";
    for (const auto& c : columns)
        out += " " + c.first.toUtf8() + "=\"\"";
    out += "/>";
    for (const Row& r : rows) {
        out += "<ROW";
        for (const auto& [n, v] : r)
            out += " " + n.toUtf8() + "=\"" + escape(v).toUtf8() + "\"";
        out += "/>";
    }
    return out + "</DATASET>";
}

// The order of the tests is part of the behaviour: login and code tables are answered without a
// session, then the one-time answers are used up, then the session is checked, and the customer
// queries come last.
QByteArray OutsideStandIn::answer(const Request& r, QByteArray* setCookie) {
    const QString a = r.action.toUpper();
    // The rows of a dataset after its column row.
    const auto rowsOf = [this](const QString& name) { return datasets.value(name).mid(1); };
    const auto table = [&](const char* name) {
        return envelope(true, QString(),
                        datasetXml(QString::fromLatin1(name), rowsOf(QString::fromLatin1(name))));
    };
    if (a == QLatin1String("QUERY_ALL_ASC_INFO")) {
        // The same row is stored twice, once as the column row and once as data. It is rebuilt on
        // each request, so a changed entityIndependence shows up in the next answer.
        const Row entity{{QStringLiteral("ENTITY_CODE"), QStringLiteral("svw8001")},
                         {QStringLiteral("IS_INDEPENDENT_LAW"), entityIndependence}};
        datasets[QStringLiteral("TM_ASC_BASICINFO")] = {entity, entity};
        return table("TM_ASC_BASICINFO");
    }
    if (a == QLatin1String("LOGIN_ASC")) {
        // The test for an empty password comes first, so an empty password sent by the client
        // cannot match an unset one.
        const bool ok = !password.isEmpty() && r.fields.value(QStringLiteral("PASSWORD")) == password;
        // A refused login is still a successful envelope: the engine's login reads CANLOGIN and
        // MESSAGE from the body and does not look at SUCCESS.
        if (!ok)
            return envelope(
                true, QString(),
                R"(<DATA NAME="CANLOGIN" VAL="0"/><DATA NAME="MESSAGE" VAL="用户名或密码错误"/>)");
        // Each successful login draws a new random session, which makes the cookie of the login
        // before it useless.
        session_ = QString::number(QRandomGenerator::global()->generate64(), 16);
        *setCookie = "JSESSIONID=" + session_.toLatin1();
        return envelope(true, QString(), R"(<DATA NAME="CANLOGIN" VAL="1"/>)");
    }
    if (a == QLatin1String("QUERY_MODEL_ALL_ENTITY")) return table("TM_MODEL");
    if (a == QLatin1String("QUERY_TM_SALES_SERIES")) return table("TM_SALES_SERIES");
    if (a == QLatin1String("QUERY_ALLEMPLOYEE") || a == QLatin1String("QUERY_CONSULTANT_INFO"))
        return table("TM_USER");

    // Everything else needs the session.
    if (!rawNext.isEmpty()) return std::exchange(rawNext, QByteArray());
    // Taking the message clears it, so one query is refused and the next is treated normally. It
    // works without a login, and a rawNext set at the same time is used first while this one
    // waits.
    if (!refuseNext.isEmpty()) return envelope(false, std::exchange(refuseNext, QString()), QByteArray());
    // The cookie header may hold other cookies too, hence a search within it rather than a
    // comparison. The message is the one answered() recognises and replaces with its own text.
    if (session_.isEmpty() || !r.cookie.contains("JSESSIONID=" + session_.toLatin1()))
        return envelope(false, QStringLiteral("User duplicated logon"), QByteArray());
    const auto f = [&r](const char* name) { return r.fields.value(QString::fromLatin1(name)); };
    // The prefix test takes the action with and without the _VW ending. Phone and day of card are
    // filtered; the name and other fields sent have no effect on the rows.
    if (a.startsWith(QLatin1String("QUERY_PCUSTOMER_INFO"))) {
        QVector<Row> rows = where(rowsOf(QStringLiteral("TT_POTENTIAL_CUSTOMER")), QStringLiteral("MOBILE"),
                                  f("TT_POTENTIAL_CUSTOMER.MOBILE_TEL"));
        rows =
            between(rows, QStringLiteral("CARD_FOUND_TIME"), f("TT_POTENTIAL_CUSTOMER.CARD_FOUND_TIME_BEGIN"),
                    f("TT_POTENTIAL_CUSTOMER.CARD_FOUND_TIME_END"));
        return envelope(true, QString(), datasetXml(QStringLiteral("TT_POTENTIAL_CUSTOMER"), rows));
    }
    if (a.startsWith(QLatin1String("QUERY_SHOWROOM_RECEPTION"))) {
        QVector<Row> rows = where(rowsOf(QStringLiteral("TT_SHOWROOM_RECEPTION")),
                                  QStringLiteral("SR_TELEPHONE"), f("SR_TELEPHONE"));
        rows = between(rows, QStringLiteral("SR_IN_DATE"), f("SR_IN_DATE_BEGIN"), f("SR_IN_DATE_END"));
        return envelope(true, QString(), datasetXml(QStringLiteral("TT_SHOWROOM_RECEPTION"), rows));
    }
    if (a.startsWith(QLatin1String("QUERY_CUSTOMER_CORRELATIVE_INFO"))) {
        // One answer carries three datasets, tied together by CTM_ID. An id without rows in one of
        // them still sends that dataset with its columns, and an empty id matches every row.
        const QString id = f("TT_POTENTIAL_CUSTOMER.CTM_ID");
        QByteArray body;
        for (const char* name : {"TT_POTENTIAL_CUSTOMER", "TT_CUSTOMER_INTENT", "TT_FOLLOW_UP"}) {
            const QString n = QString::fromLatin1(name);
            body += datasetXml(n, where(rowsOf(n), QStringLiteral("CTM_ID"), id));
        }
        return envelope(true, QString(), body);
    }
    return envelope(false, QStringLiteral("unknown action ") + r.action, QByteArray());
}

// The day must be written yyyy-MM-dd, because times are added as plain text and the results are
// both compared as text here and parsed by the engine. The datasets named here are replaced;
// others stay.
void OutsideStandIn::loadDemo(const QString& today) {
    const auto columns = [](const QStringList& names) {
        Row r;
        for (const QString& n : names)
            r.append({n, QString()});
        return r;
    };
    // Values go to names by position. A missing value at the end becomes null, but a column
    // inserted in the middle of a list needs a value at the same place in each row.
    const auto row = [](const QStringList& names, const QStringList& values) {
        Row r;
        for (int i = 0; i < names.size(); ++i)
            r.append({names[i], values.value(i)});
        return r;
    };
    const QStringList series{"SERIES_CODE", "SERIES_NAME"};
    // The codes have four characters because the engine looks a series up by the first four
    // characters of the intent code.
    datasets["TM_SALES_SERIES"] = {columns(series), row(series, {"SK01", "明锐"}),
                                   row(series, {"SK02", "速派"})};
    const QStringList model{"MODEL_CODE", "MODEL_NAME"};
    datasets["TM_MODEL"] = {columns(model), row(model, {"SK0101", "明锐 1.4T"})};
    const QStringList user{"USER_ID", "USER_NAME"};
    datasets["TM_USER"] = {columns(user), row(user, {"U01", "张伟"}), row(user, {"U02", "李娜"})};
    const QStringList customer{"CTM_ID",
                               "CUSTOMER_NAME",
                               "MOBILE",
                               "ADDRESS",
                               "INTENT_MODEL",
                               "CARD_FOUND_TIME",
                               "CREATE_BY",
                               "CONSULTANT",
                               "CONSULTANT_NAME",
                               "CREATE_DATE",
                               "ZIP_CODE",
                               "GET_INFO_WAY",
                               "GET_INFO_WAY_VW",
                               "CUST_INDUSTRY",
                               "E_MAIL",
                               "AGE",
                               "TEL",
                               "CERTIFICATE_NO",
                               "GENDER",
                               "CUSTOMER_TYPE",
                               "CUSTOMER_STATUS",
                               "COME_WAY",
                               "FIRST_TEST_DRIVER",
                               "PROFESSION"};
    // Each customer carries codes for both kinds of import, which read different columns: C1001
    // has 26191011 in GET_INFO_WAY and 28041010 in GET_INFO_WAY_VW, and the engine turns either
    // into 朋友推荐. The ids, user codes and series codes must match those of the other datasets.
    datasets["TT_POTENTIAL_CUSTOMER"] = {columns(customer),
                                         row(customer, {"C1001",
                                                        "孙先生",
                                                        "13900001111",
                                                        "杭州市西湖区文一路1号",
                                                        "SK01",
                                                        today + " 09:30:00",
                                                        "U01",
                                                        "U01",
                                                        "张伟",
                                                        today + " 09:30:00",
                                                        "310012",
                                                        "26191011",
                                                        "28041010",
                                                        "IT",
                                                        "sun@example.com",
                                                        "26041003",
                                                        "0571-88000001",
                                                        "330106198001011234",
                                                        "10061001",
                                                        "11901002",
                                                        "26281001",
                                                        "28021001",
                                                        "",
                                                        "28071004"}),
                                         row(customer, {"C1002",
                                                        "钱女士",
                                                        "13900002222",
                                                        "杭州市滨江区江南大道9号",
                                                        "SK02",
                                                        today + " 10:15:00",
                                                        "U02",
                                                        "U02",
                                                        "李娜",
                                                        today + " 10:15:00",
                                                        "310051",
                                                        "26191019",
                                                        "28041013",
                                                        "教育",
                                                        "qian@example.com",
                                                        "26041002",
                                                        "",
                                                        "",
                                                        "10061002",
                                                        "11901002",
                                                        "26281001",
                                                        "28021002",
                                                        "是",
                                                        "28071003"})};
    const QStringList intent{
        "CTM_ID",        "SERIES_NAME", "INTENT_MODEL",    "MODEL_NAME",    "CONTINUE_FOLLOW_REASON",
        "CREATE_DATE",   "BUY_USEWAY",  "REPLACEMENT_WAY", "CUSTOMER_TYPE", "PAY_WAY",
        "H_REASON",      "A_REASON",    "B_REASON",        "C_REASON",      "N_REASON",
        "CURRENT_LEVEL", "INTENT_COLOR"};
    // The reason columns and CURRENT_LEVEL agree, so both imports reach the same level: C1001 has
    // its first reason under B and the code 26331004, which is also B.
    datasets["TT_CUSTOMER_INTENT"] = {
        columns(intent),
        row(intent, {"C1001", "明锐", "明锐", "明锐 1.4T", "关注油耗", today + " 09:40:00", "家用",
                     "26071001", "28011001", "26101002", "", "", "近期购车", "", "", "26331004", "01"}),
        row(intent, {"C1002", "速派", "速派", "速派 2.0T", "比较竞品", today + " 10:20:00", "商务",
                     "26071003", "28011002", "26101001", "", "一周内", "", "", "", "26331003", "02"})};
    const QStringList follow{"CTM_ID",      "DO_CONTACT_DATE", "RECEPTION_CONTENT",
                             "LOSE_REASON", "RECEPTION_WAY",   "CONTACT_REASON",
                             "RESULT"};
    // The first row has two contents in one field, to exercise the splitting; the engine turns
    // 26131003;26131001 into 介绍车辆/资源;试乘试驾; with the later code in front.
    datasets["TT_FOLLOW_UP"] = {
        columns(follow),
        row(follow,
            {"C1001", today + " 09:35:00", "26131003;26131001", "", "26121001", "到店看车", "有意向"}),
        row(follow, {"C1002", today + " 10:18:00", "26131004", "", "26121002", "来电咨询", "约试驾"})};
    const QStringList reception{"CUSTOMER_NAME", "SR_TELEPHONE", "CONSULTANT",  "CREATE_DATE",
                                "INTENT_SERIES", "SR_IN_DATE",   "SR_OUT_DATE", "CTM_ID"};
    // The rows cover a finished visit, one without a leaving time, and a visitor without CTM_ID,
    // for whom a lookup by phone finds a reception but no customer.
    datasets["TT_SHOWROOM_RECEPTION"] = {
        columns(reception),
        row(reception, {"孙先生", "13900001111", "U01", today + " 09:30:00", "SK01", today + " 09:30:00",
                        today + " 10:05:00", "C1001"}),
        row(reception,
            {"钱女士", "13900002222", "U02", today + " 10:15:00", "SK02", today + " 10:15:00", "", "C1002"}),
        row(reception, {"周先生", "13900003333", "U01", today + " 11:00:00", "SK01", today + " 11:00:00",
                        today + " 11:40:00", ""})};
}

} // namespace tarvik
