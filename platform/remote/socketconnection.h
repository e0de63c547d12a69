#pragma once

#include "platform/remote/appserverconnection.h"
#include "platform/remote/serverbroker.h"

#include <QDeadlineTimer>
#include <exception>
#include <memory>
#include <optional>

class QTcpSocket;

namespace tarvik {

namespace wire {
struct Request;
struct Response;
} // namespace wire

// A connection to a server object of an application server over TCP. Calls block the calling
// thread (the GUI thread too) until the answer arrives or the call timeout passes; a server that
// cannot be reached, vanishes or stops answering gives ConnectionError, a refusal ServerError.
// The connection belongs to the thread that uses it.
//
//   ServerBroker broker;
//   broker.loadServerList("10.0.0.5/10.0.0.6/");
//   broker.setLoadBalanced(true);
//   SocketConnection conn("qirn_server.rdm");
//   conn.setBroker(&broker);
//   conn.setPort(serverPortFromIni(ini));
//   DataPacket p = conn.getRecords("dsp_tmp", "select ...", params);
class SocketConnection : public AppServerConnection {
    Q_OBJECT
  public:
    explicit SocketConnection(const QString& serverName, QObject* parent = nullptr);
    ~SocketConnection() override;

    // An address set directly is tried first; the broker's entries follow when it fails.
    const QString& address() const { return address_; }
    void setAddress(const QString& address) { address_ = address; }
    int port() const { return port_; }
    void setPort(int port) { port_ = port; }
    ServerBroker* broker() const { return broker_; }
    void setBroker(ServerBroker* broker) { broker_ = broker; }
    // The installation access key presented in the handshake.
    void setAccessKey(const QString& key) { accessKey_ = key; }
    // The SHA-256 fingerprint of the server's certificate (hex, colons and blanks allowed).
    // Connections to an address other than 127.0.0.1, ::1 or localhost are encrypted, and only a
    // server that shows this certificate is accepted.
    void setServerFingerprint(const QString& fingerprint);
    // Reads the installation's settings for connections of a client installed in programDir: the
    // access key from the file "access.key" there (its first line), else TARVIK_ACCESS_KEY; the
    // server's fingerprint from "server.fingerprint", else TARVIK_SERVER_FINGERPRINT.
    void loadInstallationSettings(const QString& programDir);
    // True when the connection is encrypted.
    bool encrypted() const;

    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    void setCallTimeout(int ms) { callTimeoutMs_ = ms; }
    void setMaxMessage(qint64 bytes) { maxMessage_ = bytes; }

    // Host and port of the server the connection reached (empty when closed).
    const QString& connectedHost() const { return connectedHost_; }
    int connectedPort() const { return connectedPort_; }

    void open() override;
    void close() override;
    bool connected() const override;

    DataPacket getRecords(const QString& provider, const QString& commandText, const Params& params) override;
    // Lists come in parts (see wire.h); the sink is filled as each arrives.
    void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                        RowSink& sink) override;
    void askAhead(const QString& provider, const QString& commandText, const Params& params) override;
    void callAhead(const QString& method, const QVariantList& args,
                   CallEffect effect = CallEffect::MayWrite) override;
    // The protocol version the handshake settled (0 before the first).
    int protocolVersion() const { return version_; }
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override;
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override;
    QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items) override;
    QVariant call(const QString& method, QVariantList& args) override;

  private:
    struct Exchange;
    bool tryConnect(const QString& address, int port);
    void handshake();
    void dropConnection();
    [[noreturn]] void lost(const QString& why);
    Exchange roundTrip(const QByteArray& request, qint64 id);
    // buffer: where to read the answer's frame (one received into before, see receivebuffers.h).
    // awaited: the answer to the request just sent, which the server has still to write.
    Exchange readAnswer(qint64 id, QDeadlineTimer deadline, QByteArray buffer = QByteArray(),
                        bool awaited = false);
    // Whether the server has closed the connection since the last call (it closes idle sessions).
    bool closedWhileIdle();
    // The parts of a list answer after its first, into sink, to the answer's end.
    void readParts(wire::Response first, qint64 id, RowSink& sink);
    // One call: opens the connection when needed, numbers and sends the request, and hands the
    // answer to decode; an answer that does not decode leaves the connection unusable.
    template <class Decode> auto send(wire::Request& request, Decode decode);
    // The id of the request asked ahead that `request` asks for again (0: none; the answers asked
    // ahead are then read, and dropped or kept); kept: whether its answer is the call's whatever comes.
    qint64 takeAnswerAhead(const wire::Request& request, bool* kept);
    // The answer of a call asked ahead that a request in between read for it (see callAhead).
    std::optional<Exchange> takeKeptAnswer(const wire::Request& request);
    void sendAhead(wire::Request& request, bool kept);
    void dropAnswersAhead();
    void keepLostCallsAhead();
    // A save too large for one request, sent in parts on one connection (see wire::splitSave); empty
    // when it fits in one or the server takes no parts.
    std::optional<QVector<ApplyResult>> saveInParts(const QVector<ApplyItem>& items);

    QString address_;
    int port_ = kDefaultServerPort;
    ServerBroker* broker_ = nullptr;
    QString accessKey_;
    QByteArray fingerprint_;
    QString refusal_; // why the last address was not taken (a server that is not ours)
    int connectTimeoutMs_ = 10000;
    int callTimeoutMs_ = 120000;
    qint64 maxMessage_;
    qint64 nextId_ = 1;
    int version_ = 0;
    quint64 handshakes_ = 0; // connections made so far: the parts of one save go on one
    bool local_ = false;     // connected on this host
    int frameLevel_ = 1;     // how requests are framed: zlib level, or wire::kStored
    std::unique_ptr<QTcpSocket> socket_;
    bool ready_ = false;
    bool requestSent_ = false; // the last call's request went out whole
    struct Ahead {
        qint64 id;
        QByteArray request; // the request as encoded without its id
        bool kept = false;  // a call that may write: its answer is kept for it, never dropped
    };
    QVector<Ahead> ahead_; // requests asked ahead whose answers are still to be read, in their order
    struct Kept {
        QByteArray request;
        std::shared_ptr<Exchange> answer; // null: the call met `error`
        std::exception_ptr error;
    };
    QVector<Kept> kept_; // answers of calls that may write asked ahead, read by a request in between
    QString connectedHost_;
    int connectedPort_ = 0;
};

} // namespace tarvik
