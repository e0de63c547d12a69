#pragma once

// The client of the hosted call centre's SOAP service: each call reads the service description
// ("?wsdl" after the service address) for the service's namespace, then posts the operation with
// its one text parameter `in0` and reads the text `out` of the answer. The requests are small XML
// documents; the answers are read by text markers.

#include <QString>
#include <QStringList>

namespace tarvik {

// The service address: configure.ini, section "callcentre", key "address"
// ("http://host:8080/CentrexService/remoting/caservice").
QString CallCentreAddress();

// A request document: the declaration and a root `request` with the named children, values escaped.
QString CallCentreRequest(const QStringList& names, const QStringList& values);

// The operations. Login answers the result only, the others the whole answer; a service that cannot
// be reached answers "无法创建webservice", a call that fails "出错！".
QString CallCentreLogin(const QString& request);
QString CallCentreCallout(const QString& request);
QString CallCentreRecordFile(const QString& request);

// The markers of an answer: the result ("0" success, "-1" failure), the call id, the recording's
// address; empty when the markers are missing.
QString CallCentreResult(const QString& answer);
QString CallCentreCallId(const QString& answer);
QString CallCentreRecordingAddress(const QString& answer);
// The local name of a recording: its address from the first "/20" on, as one file name.
QString CallCentreRecordingName(const QString& address);

} // namespace tarvik
