#pragma once

// The HTTP interface of the iCrEAM system of 上海大众 and 斯柯达: the client program INFO_QIRN.exe
// that runs on the desktop tells where the server is and which entity the dealer is; the engine
// logs in for the operator, looks prospects and showroom receptions up and turns the XML answers
// into datasets, and imports a prospect with its follow-ups or a reception into this system.

#include "platform/data/clientdataset.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace tarvik {

class HttpSession;
class Tgkjdxjf;
class Tklnrf;

// An answer of the outside system, in document order (attributes in their written order).
struct XmlNode {
    QString name;
    QVector<QPair<QString, QString>> attributes;
    QVector<XmlNode> children;
    QString attribute(const QString& attributeName) const;
    bool hasAttribute(const QString& attributeName) const;
};

class Tcopy_iCrEAM_f {
  public:
    Tcopy_iCrEAM_f();
    ~Tcopy_iCrEAM_f();

    QString SessionCookie; // empty: no one logged in
    QString ClientFolder;  // of the running client program, with a trailing separator
    QString LogSwitch;
    QString EntityCode, EntityBranch, MainUrl, ClientVersion, OuterAccess;
    std::unique_ptr<HttpSession> Http;
    ClientDataSet ModelTable, SeriesTable, UserTable;
    ClientDataSet ResultSet, IntentSet, FollowUpSet;
    XmlNode XMLDoc_iCrEAM; // the last answer

    bool LocateOutsideClient();
    bool LoginOutsideSystem(const QString& userCode, const QString& password, const QString& ipAddress);
    QString FindReceptionByPhone(const QString& phone);
    QString FindProspectByPhone(const QString& phone);
    bool QueryProspectsVw(const QString& from, const QString& to, const QString& name, const QString& mobile,
                          ClientDataSet& target);
    bool QueryProspects(const QString& from, const QString& to, const QString& name, const QString& mobile,
                        ClientDataSet& target);
    bool QueryReceptions(const QString& from, const QString& to, const QString& name, const QString& mobile,
                         ClientDataSet& target);
    // The searches of the query form, whose warnings ask to close the form.
    void setQueryWarnings(bool on) { queryWarnings_ = on; }

    void LoadResponseXml(const QString& answer); // Error when it is not well-formed
    void XmlDatasetToClientDataSet(const QString& datasetName, ClientDataSet& target);
    void WriteCopyLog(const QString& text);

    static qint64 FindProcessByExeName(const QString& exeName);
    static QString GetProcessFolder(qint64 processId);
    static QStringList SplitText(const QString& text, const QString& separator);

    // The imports (the prospect editor's and the traffic editor's "取").
    bool ImportProspectVw(const QString& customerId, const QString& phone, Tgkjdxjf* editor);
    bool ImportProspect(const QString& customerId, const QString& phone, Tgkjdxjf* editor);
    bool ImportReceptionToTraffic(const QString& phone, Tklnrf* editor, ClientDataSet& visits);
    QString NextReceptionNumber();

    // The request body of the lines: name=value fields, values percent-encoded from GBK, a line
    // without "=" as its bare name, joined with "&".
    static QByteArray FormBody(const QStringList& lines);

  private:
    bool post(const QStringList& lines, bool logLines = true);
    bool answered(const QString& prefix);
    QString getAnswer(const QString& action, const QString& logEntry);
    void loadTables();
    bool importProspect(bool vw, QString customerId, const QString& phone, Tgkjdxjf* editor);
    void translate(ClientDataSet& target, const char* column, ClientDataSet& table, const char* key,
                   const char* value, const char* from, int prefix);
    bool search(const QStringList& lines, const char* dataset, ClientDataSet& target);
    QString lastCustomerId(const QStringList& lines, const char* dataset);
    bool tablesLoaded_ = false;
    bool queryWarnings_ = false;
};

// The engine of the run; created on first use and only for the brands 上海大众 and 斯柯达.
Tcopy_iCrEAM_f* OutsideSystem();

// The prefixes of the warnings of a refused request.
inline constexpr const char* kFetchAgain = "获取失败，请重新点击“取”按钮，\n失败原因：";
inline constexpr const char* kCloseAndFetchAgain = "获取失败，请关掉此页面，重新点击“取”按钮，\n失败原因：";

} // namespace tarvik
