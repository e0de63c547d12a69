#pragma once

// The main data module: the connections to the application servers, the shared datasets of the
// list and edit forms, the scratch datasets for ad-hoc SQL and the public fields that the login
// and the configuration fill. One instance per run (`dm`), created before any form.

#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"
#include "platform/remote/serverbroker.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarvik {

// Builds the connection of one component ("SocketConnection1", "main_sktcnt", "zb_sktcnt",
// "sc_sktcnt", "bb_sktcnt") to a server object. The default builds socket connections that take
// their address from the module's brokers; tests hand in in-process connections.
using ConnectionFactory = std::function<std::unique_ptr<AppServerConnection>(const QString& component,
                                                                             const QString& serverObject)>;

// Every dataset of the module, in declaration order.
// clang-format off
#define TARVIK_TDM_DATASETS(X) \
    X(cds_tmp) X(cds_bm) X(cds_czygl) X(cds_czyxj) X(cds_dwgk) X(cds_tzgg) X(cds_jsrcx) X(cds_jsr) \
    X(cds_ywxx) X(cds_fgsxj) X(cds_xsy) X(cds_xsyxj) X(cds_dhjh) X(cds_dhjhml) X(cds_dhjhnr) X(cds_cx) \
    X(cds_dhjhtj) X(cds_dhjhtj1) X(cds_gkjd) X(cds_gkjdxj) X(cds_gkjdgj) X(cds_gkjdtj) X(cds_dhbg) \
    X(cds_dhbgml) X(cds_dhbgnr) X(cds_ddcl) X(cds_ddml) X(cds_ddnr) X(cds_ydys) X(cds_xsht) X(cds_htsk) \
    X(cds_kc) X(cds_bxtj) X(cds_bxdl) X(cds_pzjg) X(cds_zscl) X(cds_xszs) X(cds_kcgl) X(cds_kctj) \
    X(cds_khda) X(cds_khdatj) X(cds_hfxx) X(cds_hftj) X(cds_kchf) X(cds_ckpdi) X(cds_zsxx) X(cds_qxkyl) \
    X(cds_zsclxx) X(cds_gzlb) X(cds_jcxm) X(cds_xscx) X(cds_xstj) X(cds_escxx) X(cds_jqjl) X(cds_scfx) \
    X(cds_cxjh) X(cds_tccl) X(cds_xzj) X(cds_tzml) X(cds_tznr) X(cds_ddtj) X(cds_gszh) X(cds_tmp2) \
    X(pxmltmp_cds) X(pxnrtmp_cds) X(cds_wjxz) X(zy_cds) X(fwzzb_cds) X(zbbzk_cds) X(pxsqdtmp_cds) \
    X(fwzzp_cds) X(zg_cds) X(tmp_cds) X(cds_xmgl) X(cds_khcl) X(cds_wlzcx) X(cds_httj) X(cds_ykgl) \
    X(cds_httj_zt) X(cds_htktj) X(cds_xstj2) X(cds_xstj3) X(hjxxtmp_cds) X(cds_ywxss) X(cds_htjh) \
    X(cds_zjfb) X(cds_xscxtj) X(cds_htktj_fklb) X(cds_encxml) X(cds_encxxm) X(cds_ewcxml) X(cds_ewcxxm) \
    X(cds_ewcxmt) X(cds_encxmt) X(cds_ydxx) X(cds_ydtj) X(cds_encxtj) X(cds_ewcxtj) X(cds_pub) X(dhjhnr) \
    X(ddnr) X(cds_fgs) X(cds_kycxml) X(cds_kycxxm) X(cds_kycxmt) X(cds_phone) X(cds_ewcxnr) X(cds_zyxj) \
    X(xzcx_cds) X(cds_swcx) X(cds_swtj) X(cds_zxdy) X(cds_xtgj) X(cds_sjsm) X(cds_rotmp) X(cds_cssz) \
    X(cds_zdscxxfk) X(cds_jxszgml) X(cds_jxszgnr) X(cds_zysqd) X(cds_bbh) X(cds_shxm) X(cds_htsk2) \
    X(cds_ddhz) X(cds_yccl) X(cds_shsz) X(cds_shjl) X(cds_jgpz) X(cds_dhjlml) X(cds_fgsjc) X(cds_dxtx) \
    X(cds_dxtx2) X(cds_khhf) X(cds_khhfnr) X(cds_clcx) X(cds_clcxtj) X(cds_wjwh) X(cds_pdi) X(pub_cds) \
    X(cds_jxsfl) X(cds_fltj) X(cds_mltj) X(cds_fltj1) X(cds_zjjh) X(cds_kjwh) X(cds_kjwhtj) X(cds_whxm) \
    X(cds_htxscl) X(GlobalJxsk_cds)
// clang-format on

// Receives the return-visit scoring check: the scoring form registers itself while it is open.
class ReturnVisitScoring {
  public:
    virtual ~ReturnVisitScoring() = default;
    virtual QString SelectedColumnName() const = 0; // field name of the grid's selected column
    virtual double& ScoreTotal() = 0;               // the form's running total
};

class Tdm : public QObject {
    Q_OBJECT
  public:
    // arguments: the command-line parameters after the program name. Reads them, then
    // "configure.ini" beside the program, and prepares the connections. When the configuration
    // ends the start (missing file, no address), StartupAborted() is true after the message.
    explicit Tdm(const QStringList& arguments, ConnectionFactory factory = {}, QObject* parent = nullptr);
    ~Tdm() override;

    bool StartupAborted() const { return startupAborted_; }

    // --- connections and their brokers
    AppServerConnection* SocketConnection1 = nullptr; // main sales server
    AppServerConnection* main_sktcnt = nullptr;       // after-sales server
    AppServerConnection* zb_sktcnt = nullptr;         // head-office server
    AppServerConnection* sc_sktcnt = nullptr;         // accessory-order server
    AppServerConnection* bb_sktcnt = nullptr;         // version server
    ServerBroker SimpleObjectBroker1, main_sob, zb_sob, bb_sob;
    QNetworkAccessManager* IdHTTP1 = nullptr;

    // --- datasets
#define TARVIK_TDM_MEMBER(name) ClientDataSet* name = nullptr;
    TARVIK_TDM_DATASETS(TARVIK_TDM_MEMBER)
#undef TARVIK_TDM_MEMBER

    // Every dataset, in declaration order; by name (case-insensitive), nullptr when unknown.
    const QVector<ClientDataSet*>& DataSets() const {
        return dataSets_;
    }
    ClientDataSet* DataSetByName(const QString& name) const;

    // --- public fields
    QString ServerAddress, ServerWebAddress, SystemTitle;
    QString ProgramVersion, DatabaseVersion, LatestVersion, UpdateMode;
    QString FtpUser, FtpPassword, FtpBaseFolder;
    int FtpPort = 21; // the attachment server's port (tests point it at a stand-in)
    QString HeaderPicturePath, HeaderPictureFile, UpdateServerHost, WebPort;
    double SsdzcfValue = 0;
    QString UnreadNoticesFlag, NoticePositionCode, SqlPrefix;
    // start fields (command line)
    QString StartMode, AutoLoginDealerCode, AutoLoginBranch, AutoLoginOperator, AutoLoginPassword,
        AutoLoginCarrier, StartFunctionCode, ParentSystemDir;

    // The scoring form while it is open (see ReturnVisitScoring).
    ReturnVisitScoring* ScoringForm = nullptr;

    // Grid title click: sorts by the column, alternating ascending and descending.
    void Titleindex(ClientDataSet* dataSet, const QString& fieldName);
    // Reads the dealer's "ssdzcf" into SsdzcfValue (runs on cds_tmp).
    void LoadSsdzcfValue();
    // The application-wide error rule: any error with a message drops the main connection, which
    // opens again on the next data access.
    void ApplicationEventsException(const QString& message);
    // The application-wide error rule that every form action's error ends in (see formrules.h):
    // the module's own rule above (the main connection dropped), then a connection error
    // ("SOCKET", "非套接字", "OPERATION", "RUNTIME", "RPC", "连接") connects the main connection
    // again at once without a word, and anything else is shown in the plain box. The main
    // window's ApplicationEvents1Exception is this rule.
    void HandleApplicationError(const QString& message);

    // Server methods of the main connection.
    void GetServerDate(QString* date, QString* time); // get_serverdate: "yyyymmdd", "hhmmss"
    // Asks for the server's clock ahead of the next GetServerDate (AppServerConnection::callAhead).
    void AskServerDateAhead();
    void GetDate(QString* date, QString* time);       // getdate: same shape

    // Creates the connection of a component through the factory given at creation (the version
    // thread builds its own).
    std::unique_ptr<AppServerConnection> CreateConnection(const QString& component,
                                                          const QString& serverObject);
    // The factory itself, a copy that outlives the module (worker threads build their own
    // connections with it).
    ConnectionFactory connectionFactory() const;

  private:
    void createConnections();
    void createDataSets();
    void setUpFields();
    void setUpReconcile();

    ConnectionFactory factory_;
    QVector<ClientDataSet*> dataSets_;
    bool startupAborted_ = false;
};

inline constexpr const char* kNoBranchMarker = "kvqt9999";

// The start fields of Tdm from the command-line parameters (after the program name): with more
// than four, StartMode "1" and the six fields trimmed ("kvqt9999" clears the branch); else "0".
void ReadCommandLine(Tdm& dm, const QStringList& arguments);

// The one data module of the run (null before it is created and after it is freed).
extern Tdm* dm;

// The web address of a path on the application server's host ("http://host/path", a "/" put
// before a path without one), built from its parts by UrlOnHost so that stored text cannot lead it
// to another host; empty, with the reason in *why, when the server's address is no plain host.
QString ServerWebUrl(const QString& path, QString* why = nullptr);

// Whole days between a "yyyymmdd" date and a moment, whichever is later; null for an empty or
// invalid date. The stock ages count from LoginServerTime.
QVariant DaysBetween(const QString& yyyymmdd, const QDateTime& moment);
// The year of a purchase date minus the year of a birthday (first four characters each); empty
// when either is empty or not a year.
QString AgeAtPurchase(const QString& purchaseDate, const QString& birthday);

// What a data module does with a row the server rejected.
enum class RejectReport { Nothing, ShowMessage, ReconcileDialog };
RejectReport TdmRejectReport(const QString& datasetName);
// Shows the server's text in a plain box, or the reconcile dialog; answers the action.
ReconcileAction ReportRejectedRow(RejectReport report, ClientDataSet& dataSet, const QString& message,
                                  RowChange::Kind kind);

// The provider of a dataset by the naming rule: "dsp_" + abbreviation, the shared and borrowed
// providers, none for nested details and in-memory datasets.
QString DefaultProviderName(const QString& datasetName);

} // namespace tarvik
