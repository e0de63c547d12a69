#pragma once

// A stand-in of the iCrEAM server on loopback, for tests and demonstrations: it answers the
// actions the engine sends with XML answers built from the rows it holds, sets the session cookie
// on a login with its password, refuses queries without that session, and records every request.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QTcpServer;
class QTcpSocket;

namespace tarvik {

class OutsideStandIn : public QObject {
    Q_OBJECT
  public:
    using Row = QVector<QPair<QString, QString>>; // attributes in order
    struct Request {
        QByteArray method, target, body, cookie;
        QString action;                // decoded
        QMap<QString, QString> fields; // of a form body, decoded from GBK
    };

    explicit OutsideStandIn(QObject* parent = nullptr);
    ~OutsideStandIn() override;

    // Listens on loopback (port 0: any free one); answers the bound port.
    quint16 listen(quint16 port = 0);
    QString mainUrl() const;

    // Writes the client program's settings into folder (Config/System.info, Config/Config.info,
    // InfoQIRNUpdate.info) pointing at this server.
    void writeClientFiles(const QString& folder, const QString& entity = QStringLiteral("SVW8001")) const;

    QString password; // the login's password; empty refuses every login
    QString entityIndependence = QStringLiteral("10041001");
    QMap<QString, QVector<Row>> datasets; // by dataset name, rows after their column row
    QVector<Request> requests;
    // The next answer to a query: refused with this message.
    QString refuseNext;
    // The next answer to a query, as it stands (for answers that are not well-formed).
    QByteArray rawNext;

    // Demonstration rows: code tables, prospects and receptions of the day given ("yyyy-MM-dd").
    void loadDemo(const QString& today);

  private:
    void serve(QTcpSocket* socket);
    QByteArray answer(const Request& r, QByteArray* setCookie);
    QByteArray datasetXml(const QString& name, const QVector<Row>& rows) const;
    QTcpServer* server_;
    QString session_;
};

} // namespace tarvik
