/*
 * Sends requests to the call centre's SOAP service and picks single values out of its answers.
 * Each operation goes through `call`, which takes the address from the configuration, reads the
 * service description and posts the envelope. Failures come back as message texts in place of an
 * answer, so callers must compare before they parse. The `CallCentre...` readers below it work on
 * plain text and need no connection.
 */
#include "devices/webservice_crm.h"

#include "platform/win/download.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tarvik {

namespace {

const QString kNotCreated = QStringLiteral("无法创建webservice");
const QString kFailed = QStringLiteral("出错！");

// Takes the first `from` and the first `to` after it, matching case. A missing marker gives an
// empty string, the same as an empty value between the two.
QString between(const QString& text, const QString& from, const QString& to, bool includeTo = false) {
    const int start = text.indexOf(from);
    if (start < 0) return QString();
    const int begin = start + from.size();
    const int end = text.indexOf(to, begin);
    if (end < 0) return QString();
    return text.mid(begin, end - begin + (includeTo ? to.size() : 0));
}

// Nothing is kept between calls: address and description are read anew each time, so a changed
// configuration takes effect at the next call.
QString call(const QString& operation, const QString& request) {
    const QString address = CallCentreAddress();
    if (address.isEmpty()) return kNotCreated;
    HttpGetter http;
    QByteArray description;
    if (!http.get(QUrl(address + QStringLiteral("?wsdl")), &description)) return kNotCreated;
    static const QRegularExpression target(QStringLiteral("targetNamespace\\s*=\\s*\"([^\"]*)\""));
    // Without a match the namespace is empty and the request is still posted.
    const QString ns = target.match(QString::fromUtf8(description)).captured(1);
    QByteArray envelope;
    QXmlStreamWriter w(&envelope);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("soap"));
    w.writeNamespace(ns, QStringLiteral("ns"));
    w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
    w.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
    w.writeStartElement(ns, operation);
    w.writeTextElement(ns, QStringLiteral("in0"), request);
    // Also closes the elements still open: the operation, the body and the envelope.
    w.writeEndDocument();
    QByteArray answer;
    if (!http.post(QUrl(address), "text/xml; charset=utf-8", envelope, &answer)) return kFailed;
    QXmlStreamReader r(answer);
    while (!r.atEnd()) {
        r.readNext();
        // `name()` is the local name, so `out` is found under any prefix. `readElementText`
        // resolves entities, so an escaped XML document inside comes back as markup for the marker
        // functions. Malformed XML ends the loop and gives `kFailed`.
        if (r.isStartElement() && r.name() == QLatin1String("out")) return r.readElementText();
    }
    return kFailed;
}

} // namespace

QString CallCentreAddress() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
        .ReadString(QStringLiteral("callcentre"), QStringLiteral("address"))
        .trimmed();
}

QString CallCentreRequest(const QStringList& names, const QStringList& values) {
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("request"));
    // The names decide the length: a missing value gives an empty element, and surplus values are
    // ignored.
    for (int i = 0; i < names.size(); ++i)
        w.writeTextElement(names[i], values.value(i));
    w.writeEndDocument();
    // The writer leaves the encoding out of a text document; the service expects it.
    xml.replace(QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return xml.trimmed();
}

QString CallCentreLogin(const QString& request) {
    const QString answer = call(QStringLiteral("userLogin"), request);
    // The two failure texts hold no markers, and parsing them would turn them into an empty
    // string.
    if (answer == kNotCreated || answer == kFailed) return answer;
    return CallCentreResult(answer);
}

QString CallCentreCallout(const QString& request) {
    return call(QStringLiteral("callout"), request);
}

QString CallCentreRecordFile(const QString& request) {
    return call(QStringLiteral("getCalloutRecordFile"), request);
}

// Example: `<result>0</result>` gives `0`, since `lt>` is the end of the opening tag.
QString CallCentreResult(const QString& answer) {
    return between(answer, QStringLiteral("lt>"), QStringLiteral("</r"));
}

QString CallCentreCallId(const QString& answer) {
    return between(answer, QStringLiteral("Id>"), QStringLiteral("</c"));
}

QString CallCentreRecordingAddress(const QString& answer) {
    return between(answer, QStringLiteral("file>"), QStringLiteral("wav"), true);
}

QString CallCentreRecordingName(const QString& address) {
    const int at = address.indexOf(QStringLiteral("/20"));
    if (at < 0) return QString();
    QString name = address.mid(at + 1);
    // The recording stays a file of the folder "call/": no folder of the address comes along.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    return name;
}

} // namespace tarvik
