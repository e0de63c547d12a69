/*
 * Keeps the hotline data module of the run and the rules its screens share: status words, date
 * display, the administrator test and the server address. Building the module only wires its
 * datasets to one connection object. ConnectHotline later reads the address from the settings and
 * opens that connection, so a form calls it before it queries the hotline server.
 */
#include "care/crm_dm.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/serverlists.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"
#include "platform/text/utf8.h"
#include "platform/win/inifile.h"

#include <QFileInfo>
#include <QPointer>

namespace tarvik {

namespace {

const char* const kHotlineObject = "QJVServer.QJVRemoteServer";
constexpr int kHotlinePort = 211;

// QPointer turns null when the module is destroyed, so CrmDm then builds a new one instead of
// returning a dead reference.
QPointer<TCRM_dm_f> g_module;

// A date stored "yyyymmdd" shown "yyyy/mm/dd" (the mask "9999/99/99;0; "); anything else as stored.
QString maskedDate(const QVariant& v) {
    const QString t = v.toString().trimmed();
    // The length alone decides: "20240305" becomes "2024/03/05", while "202403" comes back trimmed
    // and otherwise as it was.
    if (t.size() != 8) return t;
    return t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2);
}

void maskDates(ClientDataSet* ds, std::initializer_list<const char*> fields) {
    for (const char* name : fields)
        ds->DeclareField(QLatin1String(name)).SetDisplayDecoder(maskedDate);
}

ClientDataSet* hotlineDataSet(const char* name, const char* provider, AppServerConnection* conn, QObject* parent) {
    auto* ds = new ClientDataSet(QLatin1String(name), parent);
    ds->SetProviderName(QLatin1String(provider));
    ds->SetRemoteServer(conn);
    return ds;
}

} // namespace

QString HotlineTicketStatusLabel(const QString& zt) {
    static const char* const words[] = {"已接单", "已派单", "已回复", "已回访", "已闭环"};
    const QString t = zt.trimmed();
    // "3" gives index 2, 已回复. The range test keeps the index within 0 to 4; any other text is
    // returned untrimmed below.
    if (t.size() == 1 && t[0] >= u'1' && t[0] <= u'5') return S(words[t[0].unicode() - u'1']);
    return zt;
}

bool HotlineAdministrator() {
    return OperatorName.trimmed() == S("管理员");
}

QString HotlineServerAddress() {
    if (!QFileInfo::exists(ConfigFilePath())) return QString();
    return IniFile(ConfigFilePath()).ReadString(QStringLiteral("hotline"), QStringLiteral("address")).trimmed();
}

TCRM_dm_f::TCRM_dm_f(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("CRM_dm_f"));
    // release() gives up the factory's ownership and setParent below hands the connection to this
    // module, which then deletes it. The datasets take the pointer, so the connection has to exist
    // before them.
    main_sctconn = dm->CreateConnection(QStringLiteral("main_sctconn"), QLatin1String(kHotlineObject)).release();
    main_sctconn->setObjectName(QStringLiteral("main_sctconn"));
    main_sctconn->setParent(this);
    cds_gdxx = hotlineDataSet("cds_gdxx", "tmp3_dsp", main_sctconn, this);
    cds_dhjl = hotlineDataSet("cds_dhjl", "tmp5_dsp", main_sctconn, this);
    cds_tmp = hotlineDataSet("cds_tmp", "tmp1_dsp", main_sctconn, this);
    cds_gdxx->SetCommandText(QStringLiteral("select * from gd"));
    cds_dhjl->SetCommandText(QStringLiteral("select * from dhjl"));
    // Status words; dates shown "yyyy/mm/dd" (the mask "9999/99/99;0; "); memos show their text.
    cds_gdxx->DeclareField(QStringLiteral("zt")).SetDisplayDecoder(
        [](const QVariant& v) { return HotlineTicketStatusLabel(v.toString()); });
    maskDates(cds_gdxx, {"kdrq", "bhrq", "scrq", "lzrq", "pdrq", "hhrq", "hfrq"});
    maskDates(cds_dhjl, {"jtrq", "gdrq", "scrq", "lzrq"});
    if (!g_module) g_module = this;
}

TCRM_dm_f::~TCRM_dm_f() = default;

bool TCRM_dm_f::ConnectHotline() {
    if (main_sctconn->connected()) return true;
    const QString address = HotlineServerAddress();
    if (address.isEmpty()) return false;
    if (auto* socket = qobject_cast<SocketConnection*>(main_sctconn)) {
        // "host:2110" gives port 2110. "host" alone gives port 211, and so does "host:0", since a
        // port must be above zero.
        const qsizetype colon = address.lastIndexOf(u':');
        bool ok = colon > 0;
        const int port = ok ? address.mid(colon + 1).toInt(&ok) : 0;
        socket->setBroker(nullptr);
        socket->setAddress(ok ? address.left(colon) : address);
        socket->setPort(ok && port > 0 ? port : kHotlinePort);
    }
    try {
        main_sctconn->open();
        return main_sctconn->connected();
    } catch (const std::exception&) {
        return false;
    }
}

TCRM_dm_f& CrmDm() {
    if (!g_module) g_module = new TCRM_dm_f(dm);
    return *g_module;
}

void CreateHotlineModule() {
    CrmDm();
}

} // namespace tarvik
