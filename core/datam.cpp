/*
 * Builds the data module that the rest of the program reaches through the global dm: the server
 * connections, the datasets and the rules attached to them. Construction runs in a fixed order,
 * since datasets are bound to connections and the field and reconcile rules are bound to datasets.
 * A dataset's name decides much of its behaviour: its provider, how its rejected rows are reported
 * and its status decoders are all looked up by it. Calculated columns are filled by OnCalcFields
 * handlers, partly from globals such as LoginServerTime and InterestRate. The end of the file
 * deals with application errors and the server's clock.
 */
#include "core/datam.h"

#include "core/archivecolumns.h"

#include "core/sessionlogin.h"

#include "core/pub.h"
#include "core/pubsales.h"
#include "core/reconcile.h"
#include "core/serverlists.h"
#include "core/siteprofiles.h"
#include "core/statements.h"
#include "core/statuscodes.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/sorting.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/dialogs.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <cmath>

namespace tarvik {

// Set at the start of the Tdm constructor and cleared in its destructor, so code that may run
// outside that time has to test it for null.
Tdm* dm = nullptr;

namespace {

// The server object each connection asks for. kMainObject serves two of them, SocketConnection1
// and zb_sktcnt, which differ in their broker.
const char* const kMainObject = "qirn_server.rdm";
const char* const kAfterSalesObject = "QirnServer.QIRNRemoteServer";
const char* const kAccessoryObject = "QirnShServer.QirnShRemoteServer";
const char* const kVersionObject = "jxs_jbbServer.bbData";

// Datasets that are nested details of a master or live only in memory: no provider.
const QSet<QString>& datasetsWithoutProvider() {
    static const QSet<QString> names{"cds_dhjhnr", "cds_dhbgnr",  "cds_ddnr",    "cds_xszs",   "cds_shxm",
                                     "cds_htsk2",  "pxnrtmp_cds", "cds_jxszgnr", "cds_khhfnr", "cds_bm",
                                     "cds_tznr",   "zg_cds",      "dhjhnr",      "ddnr",       "cds_phone"};
    return names;
}

// Datasets on a shared or borrowed provider.
const QHash<QString, QString>& specialProviders() {
    // Mostly names for which the rule in DefaultProviderName would give another provider.
    // cds_htjh, for instance, would get dsp_htjh but borrows dsp_cx, the provider that the rule
    // gives to cds_cx.
    static const QHash<QString, QString> map{
        {"cds_rotmp", "dsp_tmp"},    {"pub_cds", "tmp3_dsp"},     {"tmp_cds", "tmp_dsp"},
        {"cds_htjh", "dsp_cx"},      {"cds_jgpz", "dsp_pzjg"},    {"cds_zjjh", "dsp_ddtj"},
        {"cds_khhf", "khhf_dsp"},    {"zy_cds", "zy_dsp"},        {"pxsqdtmp_cds", "pxsqd_dsp"},
        {"pxmltmp_cds", "pxml_dsp"}, {"hjxxtmp_cds", "hjxx_dsp"},
    };
    return map;
}

// Rows the server rejects: shown in a plain box for these datasets.
const QSet<QString>& datasetsShowingRejects() {
    static const QSet<QString> names{
        "cds_tmp",        "cds_pub",    "cds_czygl",  "cds_czyxj",    "cds_zyxj",   "xzcx_cds",
        "cds_swcx",       "cds_swtj",   "cds_zxdy",   "cds_xtgj",     "cds_sjsm",   "cds_rotmp",
        "cds_cssz",       "cds_zysqd",  "cds_yccl",   "cds_dhjhml",   "cds_gkjdxj", "cds_ddml",
        "cds_xsht",       "cds_htsk",   "cds_khda",   "cds_pzjg",     "cds_jgpz",   "cds_fgsjc",
        "GlobalJxsk_cds", "cds_kcgl",   "zy_cds",     "pxsqdtmp_cds", "fwzzp_cds",  "cds_ykgl",
        "hjxxtmp_cds",    "cds_encxml", "cds_kycxml", "cds_ewcxml",   "cds_ewcxxm", "cds_shsz",
        "cds_shjl",       "cds_dxtx2",  "cds_khhf",   "cds_clcx",     "cds_wjwh",   "cds_jxsfl",
        "cds_kjwh",       "cds_whxm",   "cds_zjjh",   "cds_htxscl"};
    return names;
}

// A missing column counts as 0 and textOf gives an empty string, so the calculation handlers also
// work on a query that returns only some of the columns.
double floatOf(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsFloat() : 0.0;
}

QString textOf(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

void setCalc(ClientDataSet& ds, const char* field, const QVariant& value) {
    if (Field* f = ds.FindField(QLatin1String(field))) f->SetValue(value);
}

} // namespace

// The exceptions are tried before the patterns, and the comparison is case-sensitive. By pattern
// cds_xsht becomes dsp_xsht and xzcx_cds becomes xzcx_dsp; a name with neither affix just gets
// dsp_ in front. An empty result means the dataset has no provider, and createDataSets then gives
// it no server either.
QString DefaultProviderName(const QString& datasetName) {
    if (datasetsWithoutProvider().contains(datasetName)) return QString();
    auto it = specialProviders().find(datasetName);
    if (it != specialProviders().end()) return it.value();
    if (datasetName.startsWith(QLatin1String("cds_"))) return QStringLiteral("dsp_") + datasetName.mid(4);
    if (datasetName.endsWith(QLatin1String("_cds"))) {
        QString abbr = datasetName.left(datasetName.size() - 4);
        // A temporary twin shares the provider of its base dataset: an abbreviation ending in tmp
        // loses those three letters. The length test keeps a bare "tmp" from becoming empty.
        if (abbr.endsWith(QLatin1String("tmp")) && abbr.size() > 3) abbr.chop(3);
        return abbr + QStringLiteral("_dsp");
    }
    return QStringLiteral("dsp_") + datasetName;
}

RejectReport TdmRejectReport(const QString& datasetName) {
    if (datasetName == QLatin1String("cds_bxdl")) return RejectReport::ReconcileDialog;
    if (datasetsShowingRejects().contains(datasetName)) return RejectReport::ShowMessage;
    return RejectReport::Nothing;
}

// Returns a null value, not 0, when the text is blank or no date or the moment is invalid, so an
// unknown age stays distinct from one of less than a day. Only the first eight characters are
// read, so a time after the date does no harm.
QVariant DaysBetween(const QString& yyyymmdd, const QDateTime& moment) {
    const QString text = yyyymmdd.trimmed();
    if (text.isEmpty() || !moment.isValid()) return QVariant();
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) return QVariant();
    // Whole days of the distance, whichever side the date lies on.
    const qint64 ms = std::llabs(QDateTime(date, QTime(0, 0)).msecsTo(moment));
    // The division drops the started day: 58 hours give 2, 23 hours give 0.
    return qint64(ms / (24LL * 3600 * 1000));
}

// Subtracts the years only, without looking at month or day: a purchase in 2014 and a birth in
// 1980 give "34" even if the birthday was still to come. A blank date or one that does not begin
// with a numeric year gives an empty string.
QString AgeAtPurchase(const QString& purchaseDate, const QString& birthday) {
    const QString a = purchaseDate.trimmed(), b = birthday.trimmed();
    if (a.isEmpty() || b.isEmpty()) return QString();
    bool ok1 = false, ok2 = false;
    const int y1 = a.left(4).toInt(&ok1), y2 = b.left(4).toInt(&ok2);
    if (!ok1 || !ok2) return QString();
    return QString::number(y1 - y2);
}

// Whatever is shown, Skip is the answer unless the reconcile dialog returns another action, so a
// rejected row does not stop the rows after it.
ReconcileAction ReportRejectedRow(RejectReport report, ClientDataSet& ds, const QString& message,
                                  RowChange::Kind kind) {
    switch (report) {
    case RejectReport::ShowMessage:
        ShowPlainMessage(message);
        return ReconcileAction::Skip;
    case RejectReport::ReconcileDialog:
        return ShowReconcileErrorDialog(ds, message, kind);
    case RejectReport::Nothing:
        break;
    }
    return ReconcileAction::Skip;
}

void ReadCommandLine(Tdm& module, const QStringList& arguments) {
    module.StartMode = QStringLiteral("0");
    // An automatic login needs at least the five values 0 to 4. With fewer, StartMode stays "0"
    // and the login fields are left alone.
    if (arguments.size() <= 4) return;
    auto arg = [&](int i) { return arguments.value(i).trimmed(); };
    module.AutoLoginDealerCode = arg(0);
    module.AutoLoginBranch = arg(1);
    // The marker stands on the command line for "no branch", because an empty argument in the
    // middle is easily lost and would shift those behind it.
    if (module.AutoLoginBranch == QLatin1String(kNoBranchMarker)) module.AutoLoginBranch.clear();
    module.AutoLoginOperator = arg(2);
    module.AutoLoginPassword = arg(3);
    module.AutoLoginCarrier = arg(4);
    // The sixth argument is optional; value() gives an empty code when it is absent.
    module.StartFunctionCode = arg(5);
    module.StartMode = QStringLiteral("1");
}

Tdm::Tdm(const QStringList& arguments, ConnectionFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("dm"));
    // Set before the steps below so that anything they call can already find the module through
    // dm.
    dm = this;
    ReadCommandLine(*this, arguments);
    createConnections();
    createDataSets();
    setUpFields();
    setUpReconcile();
    // A false result does not end the construction. It only sets startupAborted_, and the module
    // is complete apart from its configuration, so whoever creates it has to look at that flag.
    if (!LoadStartupConfiguration(
            {SimpleObjectBroker1, {SocketConnection1, main_sktcnt}, StartMode, AutoLoginCarrier, IdHTTP1}))
        startupAborted_ = true;
    ProgramVersion = QStringLiteral("1.14.0811.01");
    DatabaseVersion = QStringLiteral("1.14.0814.01");
}

Tdm::~Tdm() {
    // Datasets first: they may still talk to their connections while they close.
    for (ClientDataSet* ds : dataSets_)
        delete ds;
    dataSets_.clear();
    // Only the module that dm still points to takes the notices down; otherwise destroying an
    // older module would silence a newer one.
    if (dm == this) {
        dm = nullptr;
        SetStaleSaveNotice(nullptr);
        SetRefusalNotice(nullptr);
    }
}

std::unique_ptr<AppServerConnection> Tdm::CreateConnection(const QString& component,
                                                           const QString& serverObject) {
    return connectionFactory()(component, serverObject);
}

ConnectionFactory Tdm::connectionFactory() const {
    // The factory is copied, and the returned function holds that copy instead of this, so it can
    // outlive the module. An injected factory replaces the socket connection, but its connections
    // get the session login attached just the same.
    ConnectionFactory build = factory_;
    if (!build)
        build = [](const QString&, const QString& serverObject) -> std::unique_ptr<AppServerConnection> {
            auto c = std::make_unique<SocketConnection>(serverObject);
            c->loadInstallationSettings(GetExeDir()); // the installation's access key
            return c;
        };
    // Every connection logs its session in once the operator has logged in.
    return [build](const QString& component, const QString& serverObject) {
        std::unique_ptr<AppServerConnection> c = build(component, serverObject);
        AttachSessionLogin(c.get());
        return c;
    };
}

void Tdm::createConnections() {
    // The module owns each connection as its QObject parent, so release() only gives up the second
    // ownership. The broker is set on socket connections alone; a factory may return another kind,
    // which is then left without one.
    auto make = [this](const char* component, const char* object, ServerBroker* broker) {
        std::unique_ptr<AppServerConnection> c =
            CreateConnection(QLatin1String(component), QLatin1String(object));
        c->setObjectName(QLatin1String(component));
        c->setParent(this);
        if (auto* sc = qobject_cast<SocketConnection*>(c.get())) sc->setBroker(broker);
        return c.release();
    };
    SocketConnection1 = make("SocketConnection1", kMainObject, &SimpleObjectBroker1);
    main_sktcnt = make("main_sktcnt", kAfterSalesObject, &main_sob);
    zb_sktcnt = make("zb_sktcnt", kMainObject, &zb_sob);
    // This connection has no broker, so no address list is tied to it here.
    sc_sktcnt = make("sc_sktcnt", kAccessoryObject, nullptr);
    bb_sktcnt = make("bb_sktcnt", kVersionObject, &bb_sob);
    IdHTTP1 = new QNetworkAccessManager(this);
}

void Tdm::createDataSets() {
// Runs once for each name in TARVIK_TDM_DATASETS. The member's own name becomes the dataset's
// name, so renaming a member also changes the provider and the rules found for it. The datasets
// get no parent, which is why the destructor deletes them from dataSets_.
#define TARVIK_TDM_CREATE(name)                                                                              \
    name = new ClientDataSet(QStringLiteral(#name));                                                         \
    dataSets_.append(name);
    TARVIK_TDM_DATASETS(TARVIK_TDM_CREATE)
#undef TARVIK_TDM_CREATE
    for (ClientDataSet* ds : dataSets_) {
        const QString name = ds->objectName();
        const QString provider = DefaultProviderName(name);
        if (provider.isEmpty()) continue;
        ds->SetProviderName(provider);
        // Two datasets leave the main server: pub_cds reads from the after-sales server and
        // cds_bbh from the version server.
        if (ds == pub_cds)
            ds->SetRemoteServer(main_sktcnt);
        else if (ds == cds_bbh)
            ds->SetRemoteServer(bb_sktcnt);
        else
            ds->SetRemoteServer(SocketConnection1);
    }
    // The text-message recipients: in memory, open for the whole run.
    cds_phone->AddFieldDef(QStringLiteral("phone"), FieldType::FixedChar, 50);
    cds_phone->AddFieldDef(QStringLiteral("yhmc"), FieldType::String, 100);
    cds_phone->CreateDataSet();
    // Status and flag columns show their words in every grid, export and report.
    for (ClientDataSet* ds : dataSets_)
        AttachStatusDecoders(*ds, ds->objectName());
}

// Ignores case, unlike the provider and reject tables, and returns null for an unknown name.
ClientDataSet* Tdm::DataSetByName(const QString& name) const {
    for (ClientDataSet* ds : dataSets_)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

void Tdm::setUpFields() {
    // Outlet short names looked up by outlet code.
    for (ClientDataSet* ds : {cds_czygl, cds_gkjd, cds_kc, cds_kcgl})
        ds->AddLookupField(QStringLiteral("fgsjc"), FieldType::String, 40, QStringLiteral("fgsh"), cds_fgsjc,
                           QStringLiteral("fgsh"), QStringLiteral("fgsjc"), QStringLiteral("网点简称"));
    cds_ykgl->AddLookupField(QStringLiteral("xfgsjc"), FieldType::String, 40, QStringLiteral("xfdbh"),
                             cds_fgsjc, QStringLiteral("fgsh"), QStringLiteral("fgsjc"),
                             QStringLiteral("新网点简称"));
    cds_ykgl->AddLookupField(QStringLiteral("yfgsjc"), FieldType::String, 40, QStringLiteral("yfdbh"),
                             cds_fgsjc, QStringLiteral("fgsh"), QStringLiteral("fgsjc"),
                             QStringLiteral("原网点简称"));

    // Contracts: profits of the add-ons and differences between actual and contract amounts.
    struct Labelled {
        const char* field;
        const char* label;
    };
    // Labels of stored columns, whenever the datasets open.
    const auto declareLabels = [](std::initializer_list<ClientDataSet*> sets, const auto& table) {
        for (ClientDataSet* ds : sets)
            for (const Labelled& c : table)
                ds->DeclareField(QString::fromUtf8(c.field)).SetDisplayLabel(QString::fromUtf8(c.label));
    };
    // Static because the AfterOpen handler reads it long after this method has returned.
    static const Labelled xshtFields[] = {
        {"jqxlr", "交强险利润"},           {"syxlr", "商业险利润"},       {"yblr", "延保利润"},
        {"csryxlr", "车上人员责任险利润"}, {"ceclgzs", "购置税差额"},     {"cebxf", "保险费差额"},
        {"cehmbt", "惠民补贴差额"},        {"ceqybt", "企业补贴差额"},    {"ceyajin", "押金差额"},
        {"cejiuche", "旧车差额"},          {"cespfwf", "上牌服务费差额"},
    };
    for (const Labelled& c : xshtFields)
        cds_xsht->AddCalcField(QString::fromUtf8(c.field), FieldType::Float, 0, QString::fromUtf8(c.label));
    // A database that also stores columns of these names shows the calculation, under its label.
    cds_xsht->AfterOpen.connect(cds_xsht, [](ClientDataSet& ds) {
        // Only stored fields are touched; the calculated ones of the same name are passed over, or
        // they would be hidden as well. Names are compared without case since a database may
        // return them in capitals.
        for (int i = 0; i < ds.FieldCount(); ++i) {
            Field& f = ds.Fields(i);
            if (f.IsCalculated()) continue;
            for (const Labelled& c : xshtFields)
                if (f.FieldName().compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0) {
                    f.SetVisible(false);
                    f.SetDisplayLabel(QString::fromUtf8(c.label));
                }
        }
    });
    // The first four are an amount times a rate in percent: ylf 950 with jqxfl 4 gives 38. The
    // rest subtract the contract amount from the actual one, so a positive figure means that more
    // was booked than agreed.
    cds_xsht->OnCalcFields = [](ClientDataSet& ds) {
        setCalc(ds, "jqxlr", floatOf(ds, "ylf") * floatOf(ds, "jqxfl") / 100);
        setCalc(ds, "syxlr", floatOf(ds, "bxf") * floatOf(ds, "syxfl") / 100);
        setCalc(ds, "yblr", floatOf(ds, "ybsr") * floatOf(ds, "ybfl") / 100);
        setCalc(ds, "csryxlr", floatOf(ds, "csryzrx") * floatOf(ds, "csryxfl") / 100);
        setCalc(ds, "ceclgzs", floatOf(ds, "sjclgzs") - floatOf(ds, "clgzs"));
        setCalc(ds, "cebxf", floatOf(ds, "sjbxf") - floatOf(ds, "bxf"));
        setCalc(ds, "cehmbt", floatOf(ds, "sjhmbt") - floatOf(ds, "hmbt"));
        setCalc(ds, "ceqybt", floatOf(ds, "sjqybt") - floatOf(ds, "qybt"));
        setCalc(ds, "ceyajin", floatOf(ds, "sjyajin") - floatOf(ds, "yajin"));
        setCalc(ds, "cejiuche", floatOf(ds, "sjjiuche") - floatOf(ds, "jiuche"));
        setCalc(ds, "cespfwf", floatOf(ds, "sjspfwf") - floatOf(ds, "spfwf"));
    };

    // The stock vehicle's columns are shown under their captions in every stock grid.
    static const Labelled stockLabels[] = {
        {"jxsh", "经销商号"},
        {"xszyh", "入库流水号"},
        {"ydh", "运单号"},
        {"wlh", "物料号"},
        {"cx", "车系"},
        {"xh", "车型"},
        {"ys", "颜色"},
        {"dph", "底盘号"},
        {"fdjh", "发动机号"},
        {"bsxh", "新车编号"},
        {"hgzh", "合格证号"},
        {"pch", "批次号"},
        {"kw", "库位"},
        {"ysrksj", "验收入库时间"},
        {"zt", "状态"},
        {"ysr", "入库人"},
        {"bz", "备注"},
        {"sfxyc", "三方协议车"},
        {"jj", "进价"},
        {"pzlx", "配置"},
        {"fgsh", "二级网点"},
        {"xz", "性质"},
        {"xzj", "选装件"},
        {"ns", "内饰"},
        {"scrq", "生产日期"},
        {"url", "合格证附件"},
        {"xsy", "销售员"},
        {"qyrq", "签约日期"},
        {"xsj", "销售指导价"},
        {"wddbj", "网点调拨价"},
        {"xsjlj", "销售经理价"},
        {"zdxsj", "最低售价"},
        {"yjxsh", "原经销商号"},
        {"fprq", "发票日期"},
        {"fph", "发票号"},
        {"ydrq", "运单日期"},
        {"ywlx", "业务类型"},
        {"ghdw", "供货单位"},
        {"fklx", "付款类型"},
        {"sffph", "三方发票号码"},
        {"sffprq", "三方出票日期"},
        {"sfzt", "票据是否已平"},
        {"sfszrq", "赎证日期"},
        {"sfjsrq", "结算日期"},
        {"sfcpzq", "三方票据周期"},
        {"xzf", "选装费"},
        {"xzjms", "选装件描述"},
        {"clsdsj", "解锁时间"},
        {"ck", "仓库"},
        {"ddrq", "订单日期"},
        {"jcr", "接车人"},
        {"jcrq", "接车日期"},
        {"ysfs", "运输方式"},
        {"jyf", "加油费"},
        {"url1", "质损照片"},
        {"cjckr", "主机厂系统出库人"},
        {"cjckrq", "主机厂系统出库日期"},
        {"yhmc", "客户名称"},
        {"clsq", "伤情"},
        {"memo", "销售说明"},
        {"clyx", "车辆意向"},
        {"clyc", "车辆隐藏"},
        {"tcf", "拖车费"},
        {"sch", "生产号"},
        {"bsh", "标示号"},
        {"jkgd", "关单"},
        {"jksjd", "商检单"},
        {"pp", "品牌"},
    };
    declareLabels({cds_kcgl, cds_kc}, stockLabels);

    // The price list's columns under their labels; ABS and the brand have none but their name.
    static const Labelled priceLabels[] = {
        {"cx", "车系"},
        {"wlh", "物料号"},
        {"fl", "分类"},
        {"xh", "型号"},
        {"ys", "颜色"},
        {"cpms", "产品描述"},
        {"dj", "进价"},
        {"ssrq", "上市日期"},
        {"memo", "备注"},
        {"yswd", "颜色未定"},
        {"zt", "状态"},
        {"xsj", "销售价"},
        {"xzj", "选装件"},
        {"tcrq", "停产日期"},
        {"flf", "返利费"},
        {"khzcf", "客户支持费"},
        {"ggf", "广告费"},
        {"cxf", "促销费"},
        {"pzlx", "配置类型"},
        {"cxzt", "车型状态"},
        {"fdjxh", "发动机型号"},
        {"ABS", "ABS"},
        {"ns", "内饰"},
        {"cxms", "车系描述"},
        {"xhsh", "售后型号"},
        {"ssdzcfbz", "不提供4S店补贴"},
        {"yjjlfbz", "不提供提车奖励"},
        {"xzje", "选装金额"},
        {"sqcx", "授权车系"},
        {"jxsh", "经销商号"},
        {"wddbj", "网点调拨价"},
        {"xsjlj", "销售经理价"},
        {"zdxsj", "最低售价"},
        {"cbj", "成本价"},
        {"hbbt", "补贴"},
        {"tx", "贴息"},
        {"dpht", "底盘号头"},
        {"cxsh", "售后车系"},
        {"fgsh", "销售网点"},
        {"pl", "排量"},
        {"dw", "变速类型"},
        {"pp", "品牌"},
    };
    declareLabels({cds_pzjg, cds_jgpz}, priceLabels);

    // Stock ages count from the server time of the login.
    cds_kcgl->AddCalcField(QStringLiteral("kl"), FieldType::Integer, 0, QStringLiteral("库龄(天)"));
    cds_kcgl->AddCalcField(QStringLiteral("sfzq"), FieldType::Integer, 0, QStringLiteral("三方票据周期(天)"));
    cds_kcgl->AddCalcField(QStringLiteral("ccts"), FieldType::Integer, 0, QStringLiteral("出厂天数"));
    cds_kcgl->AddCalcField(QStringLiteral("lxcb"), FieldType::Float, 0, QStringLiteral("利息成本"));
    // The three day counts come from DaysBetween and stay empty for a vehicle without the date in
    // question. LoginServerTime is fixed at login, so the ages do not change while the program
    // runs past midnight.
    cds_kcgl->OnCalcFields = [](ClientDataSet& ds) {
        setCalc(ds, "kl", DaysBetween(textOf(ds, "ysrksj"), LoginServerTime));
        setCalc(ds, "sfzq", DaysBetween(textOf(ds, "sffprq"), LoginServerTime));
        setCalc(ds, "ccts", DaysBetween(textOf(ds, "scrq"), LoginServerTime));
        // The purchase price times a rate in percent: 100000 at a rate of 6 gives 6000.
        setCalc(ds, "lxcb", floatOf(ds, "jj") * InterestRate / 100);
    };
    cds_kc->AddCalcField(QStringLiteral("kl"), FieldType::Integer, 0, QStringLiteral("库龄(天)"));
    cds_kc->OnCalcFields = [](ClientDataSet& ds) {
        setCalc(ds, "kl", DaysBetween(textOf(ds, "ysrksj"), LoginServerTime));
    };
    cds_kjwh->AddCalcField(QStringLiteral("id"), FieldType::Integer);
    // The id is the row's present position, not a stored key, so it changes when the rows are
    // sorted or filtered.
    cds_kjwh->OnCalcFields = [](ClientDataSet& ds) { setCalc(ds, "id", ds.RecNo()); };

    // The archive's captions, for every grid over it.
    for (const auto& columns : {ArchiveColumns(), ArchiveOtherColumns()})
        for (const auto& [field, caption] : columns)
            cds_khda->DeclareField(QString::fromLatin1(field)).SetDisplayLabel(QString::fromUtf8(caption));
    for (const char* field : ArchiveUnusedColumns())
        cds_khda->DeclareField(QString::fromLatin1(field)).SetVisible(false);
    // Ages at purchase in the customer archive.
    cds_khda->AddCalcField(QStringLiteral("gcnl_lxr"), FieldType::String, 10,
                           QStringLiteral("联系人购车年龄"));
    cds_khda->AddCalcField(QStringLiteral("gcnl_cz"), FieldType::String, 10, QStringLiteral("车主购车年龄"));
    // Both ages use the sale date xsrq, one with the contact's birthday and the other with khsr
    // for the owner.
    cds_khda->OnCalcFields = [](ClientDataSet& ds) {
        const QString xsrq = textOf(ds, "xsrq");
        setCalc(ds, "gcnl_lxr", AgeAtPurchase(xsrq, textOf(ds, "birthday")));
        setCalc(ds, "gcnl_cz", AgeAtPurchase(xsrq, textOf(ds, "khsr")));
    };

    // The dealer's "ssdzcf" on every row of the series and plan lists.
    for (ClientDataSet* ds : {cds_cx, cds_htjh}) {
        ds->AddCalcField(QStringLiteral("ssdzcf"), FieldType::Float);
        // The value is fetched once before the dataset opens and then repeated on each row,
        // instead of one query per row. Both lists share SsdzcfValue, so opening either renews it
        // for the other.
        ds->BeforeOpen = [this](ClientDataSet&) { LoadSsdzcfValue(); };
        ds->OnCalcFields = [this](ClientDataSet& d) { setCalc(d, "ssdzcf", SsdzcfValue); };
    }

    // Return-visit scoring, at the sites that score their visits.
    cds_khhfnr->BeforePost = [this](ClientDataSet& ds) {
        // The weighting runs only if the site scores its visits, a scoring form is present and the
        // column being edited is fz; a post from another column leaves the scores alone.
        if (!CurrentSiteProfile().scoredReturnVisits || !ScoringForm) return;
        if (ScoringForm->SelectedColumnName().compare(QLatin1String("fz"), Qt::CaseInsensitive) != 0) return;
        const double fz = floatOf(ds, "fz"), bzf = floatOf(ds, "bzf"), qz = floatOf(ds, "qz");
        if (bzf >= fz) {
            // A zero standard score cannot weight anything: keep the score itself.
            const double weighted = (qz != 0 && bzf != 0) ? fz * qz / bzf : fz;
            if (Field* f = ds.FindField(QStringLiteral("zzdf"))) f->SetAsFloat(weighted);
            if (qz != 0) ScoringForm->ScoreTotal() += weighted;
            if (cds_khhf->Active()) {
                // The total goes into zf of the visit's own record, which must be in an edit state
                // before a field can be set. Edit is skipped if it is already being edited or
                // inserted, so a started change carries on.
                if (cds_khhf->State() != dsEdit && cds_khhf->State() != dsInsert) cds_khhf->Edit();
                cds_khhf->FieldByName(QStringLiteral("zf"))
                    .SetAsString(QString::number(ScoringForm->ScoreTotal()));
            }
        } else {
            ShowInfo(QStringLiteral("你给的评分高于标准分的分数，请重新评分。"));
        }
    };
}

void Tdm::setUpReconcile() {
    // A row another workstation changed refuses the save in every dataset: where no handler below
    // (or the form's own) tells it, the operator still learns why and that the row must be read again.
    SetStaleSaveNotice([](const QString& words) { ShowPlainMessage(words); });
    // So is the server's refusal of a right or a dealer, in its own words, before the form's failure.
    SetRefusalNotice([](const QString& words) { ShowPlainMessage(words); });
    for (ClientDataSet* ds : dataSets_) {
        const RejectReport report = TdmRejectReport(ds->objectName());
        // Datasets without a rule get no handler here, which leaves OnReconcileError free for a
        // form to set.
        if (report == RejectReport::Nothing) continue;
        ds->OnReconcileError = [report](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
            return ReportRejectedRow(report, d, message, kind);
        };
    }
}

void Tdm::Titleindex(ClientDataSet* dataSet, const QString& fieldName) {
    // The namespace is written out because the plain name would find this method instead of the
    // free function.
    if (dataSet) tarvik::Titleindex(*dataSet, fieldName);
}

// Works on cds_tmp, so rows a caller still holds there are lost when cds_cx or cds_htjh opens. A
// dealer without a row gets 0.
void Tdm::LoadSsdzcfValue() {
    cds_tmp->Close();
    cds_tmp->SetCommandText(CoreSql("dealer_ssdzcf"));
    cds_tmp->ParamByName(QStringLiteral("jxsh")).value = DealerCode;
    cds_tmp->Open();
    SsdzcfValue = cds_tmp->IsEmpty() ? 0.0 : cds_tmp->FieldByName(QStringLiteral("ssdzcf")).AsFloat();
    // The series list closes the scratch query before it opens.
    cds_tmp->Close();
}

QString ServerWebUrl(const QString& path, QString* why) {
    const QString host = dm ? dm->ServerAddress : QString();
    // A missing leading slash is added, so "a/b" and "/a/b" lead to the same address. Without a
    // module the host is empty; an invalid address is returned as an empty string, and why is
    // passed on for the reason.
    const QUrl address =
        UrlOnHost(host, path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path, why);
    return address.isValid() ? address.toString() : QString();
}

void Tdm::HandleApplicationError(const QString& message) {
    // This closes the main connection, so for a message that matches one of the words below, the
    // open further down builds a new one instead of finding the broken one still marked as
    // connected.
    ApplicationEventsException(message);
    // A broken connection is connected again at once, without bothering the operator; everything
    // else is shown. A reconnect that fails is shown once (trying again on its own message would
    // never end while the server is away).
    const QString upper = message.toUpper();
    // The message is compared in capitals, so "Socket error" matches SOCKET; the Chinese words are
    // not changed by that. One word anywhere in the text is enough.
    bool broken = false;
    for (const char* word : {"SOCKET", "非套接字", "OPERATION", "RUNTIME", "RPC", "连接"})
        broken = broken || upper.contains(QString::fromUtf8(word));
    if (!broken) {
        // A refusal the operator was told where it was received is not shown again.
        if (!RefusalTold(std::current_exception(), message)) ShowPlainMessage(message);
        return;
    }
    if (!SocketConnection1) return;
    try {
        if (!SocketConnection1->connected()) SocketConnection1->open();
    } catch (const Error& e) {
        LogCaught();
        ShowPlainMessage(e.message());
    }
}

void Tdm::ApplicationEventsException(const QString& message) {
    if (message.isEmpty() || !SocketConnection1) return;
    // Errors from the close are logged and go no further, since this already runs as part of
    // handling another error.
    try {
        SocketConnection1->close();
    } catch (...) {
        LogCaught();
    }
}

void Tdm::GetServerDate(QString* date, QString* time) {
    // The two empty strings are places for the answer: the call writes date and time back into
    // args. Either pointer may be null if the caller wants only the other value. An exception from
    // the call passes to the caller.
    QVariantList args{QString(), QString()};
    SocketConnection1->call(QStringLiteral("get_serverdate"), args);
    if (date) *date = args.value(0).toString();
    if (time) *time = args.value(1).toString();
}

void Tdm::AskServerDateAhead() {
    // Sends the same method name and arguments as GetServerDate; the two have to stay alike for
    // the early answer to fit the later question. Reads declares that the call changes nothing on
    // the server.
    SocketConnection1->callAhead(QStringLiteral("get_serverdate"), {QString(), QString()},
                                 AppServerConnection::CallEffect::Reads);
}

void Tdm::GetDate(QString* date, QString* time) {
    // Works like GetServerDate but asks another server method, so the two are not interchangeable.
    QVariantList args{QString(), QString()};
    SocketConnection1->call(QStringLiteral("getdate"), args);
    if (date) *date = args.value(0).toString();
    if (time) *time = args.value(1).toString();
}

} // namespace tarvik
