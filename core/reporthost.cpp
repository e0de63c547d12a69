/*
 * Connects report templates to the datasets of the data modules and manages how long a report host
 * lives. The constructor creates both report components, then registers named links with each of
 * them, so a template of either kind finds the same names. NewReportHost resolves and loads a
 * template, the caller adjusts links and variables, and the ShowReportPreview functions pass the
 * host's ownership to the preview window. Links hold plain pointers to datasets owned elsewhere,
 * so those datasets must outlive the printing.
 */
#include "core/reporthost.h"

#include <QFile>

#include "core/datam.h"
#include "core/datam2.h"
#include "core/moneytext.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>

namespace tarvik {

namespace {

// Entries have the form "field=label" and are split by link(). Several links share this list, so a
// changed label shows in all of them.
const QStringList kDecorationLabels = {"dph=dph",   "zsdm=zsdm",   "mc=mc",     "dj=dj",     "sl=sl",
                                       "zkj=zkj",   "jxsh=jxsh",   "fgsh=fgsh", "xsj=xsj",   "htbh=htbh",
                                       "memo=memo", "lb=适用车型", "gss=工时",  "zslb=zslb", "gg=型号"};

// Takes a pointer to member so that a data module that doesn't exist yields a null dataset instead
// of a dereferenced null pointer; the host can then still be built.
ClientDataSet* mainSet(ClientDataSet* Tdm::*member) {
    return dm ? dm->*member : nullptr;
}
ClientDataSet* secondSet(ClientDataSet* Tdm2::*member) {
    return dm2 ? dm2->*member : nullptr;
}

} // namespace

Treportf::Treportf(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportf"));
    setWindowTitle(QStringLiteral("报表"));
    // Set on the report class and not on one report, so every new host simply sets the same
    // function again.
    report::Report::SetMoneyTextFunction(&MoneyToChinese);
    // Both components must exist before the first link() call, because link() registers with each
    // of them.
    RMReport1 = new report::Report(this);
    RMReport1->setObjectName(QStringLiteral("RMReport1"));
    RMGridReport1 = new report::GridReport(this);
    RMGridReport1->setObjectName(QStringLiteral("RMGridReport1"));

    cds_xszs = link("cds_xszs", "xszs", mainSet(&Tdm::cds_xszs));
    // Reads cds_xsht, as tzs_xsht does below under another alias. Links that share a dataset also
    // share its current row, so moving it for one moves it for the other.
    cds_skpz = link("cds_skpz", "xsht", mainSet(&Tdm::cds_xsht));
    DB_ddtj = link("DB_ddtj", "", secondSet(&Tdm2::cds_ddtj),
                   {"dhs=订货数", "sls=受理数", "ghs=供货数", "xh=型号", "pzlx=配置类型", "ys=颜色",
                    "cpms=产品描述", "ns=内饰", "xzj=选装件", "ABS=ABS", "fhs=发货数"});
    // The settlement-statement form owns its dataset; it points this link at it when it prints.
    DB_jsdcl = link("DB_jsdcl", "", nullptr,
                    {"cls=车辆数", "dj=单价", "je=金额", "flf=返利", "zflf=总返利", "xh=车型"});
    DB_ddml = link("DB_ddml", "", mainSet(&Tdm::cds_ddml));
    QStringList ddnr = {"xszyh=销售作业号", "wlh=物料号",    "cpms=产品描述", "sls=受理数", "xzj=选装件",
                        "cx=车系",          "pzlx=配置类型", "xh=车型",       "ys=颜色",    "ns=内饰"};
    // The appended "=" makes entries such as "dhs=", which link() splits into the field name and
    // an empty label: these fields are entered in FieldLabels with no text, not left out.
    for (const char* f : {"dhs", "dj", "ghs", "yts", "dhbz", "xsbz", "ggf", "khzcf", "ssdzcf", "cxf", "cjf",
                          "tpyhf", "qtf", "fhs", "yss", "wlyyf", "yjjlf", "flf"})
        ddnr << QString::fromLatin1(f) + u'=';
    DB_ddnr = link("DB_ddnr", "", mainSet(&Tdm::cds_ddnr), ddnr);
    RMDBDataSet1 = link("RMDBDataSet1", "encxmt", mainSet(&Tdm::cds_encxmt));
    RMDBDataSet2 =
        link("RMDBDataSet2", "encxml", mainSet(&Tdm::cds_encxml)); // fields labelled by their names
    RMDBDataSet3 = link("RMDBDataSet3", "jxsk", mainSet(&Tdm::cds_dwgk));
    RMDBDataSet4 = link("RMDBDataSet4", "ewcxml", mainSet(&Tdm::cds_ewcxml));
    RMDBDataSet5 = link("RMDBDataSet5", "ewcxmt", mainSet(&Tdm::cds_ewcxmt));
    RMDBDataSet6 = link("RMDBDataSet6", "ewcxxm", mainSet(&Tdm::cds_ewcxxm));
    RMDBDataSet7 = link("RMDBDataSet7", "ewcxnr", mainSet(&Tdm::cds_ewcxnr));
    cds_shxm = link("cds_shxm", "shxm", mainSet(&Tdm::cds_shxm));
    tzs_xsht = link("tzs_xsht", "tzs_xsht", mainSet(&Tdm::cds_xsht),
                    {"htbh=合同编号", "gkjdh=顾客接待号", "yhmc=客户名称"});
    tzs_xszs = link("tzs_xszs", "tzs_xszs", mainSet(&Tdm::cds_xszs), kDecorationLabels);
    RMDBDataSet8 = link("RMDBDataSet8", "htsk", mainSet(&Tdm::cds_htsk));
    pdi = link("pdi", "pdisqd", mainSet(&Tdm::cds_pdi));
    RMDBDataSet9 = link("RMDBDataSet9", "khda", mainSet(&Tdm::cds_khda), {"dph=底盘号", "khdm=客户代码"});
    // Bound to the scratch dataset, so it prints whatever statement that dataset holds when the
    // report reads it.
    xszs_free = link("xszs_free", "xszs_free", mainSet(&Tdm::cds_tmp), kDecorationLabels);
    RMDBDataSet10 = link("RMDBDataSet10", "tzs_bxdl", mainSet(&Tdm::cds_bxdl), {"bdhm=保单号码"});
    db_dbnr = link("db_dbnr", "", secondSet(&Tdm2::cds_dbnr));
    db_dbml = link("db_dbml", "", secondSet(&Tdm2::cds_dbml));
    tzs_shxm = link("tzs_shxm", "tzs_shxm", mainSet(&Tdm::cds_shxm), kDecorationLabels);
    ds_clxxcx = link("ds_clxxcx", "", secondSet(&Tdm2::cds_jccx),
                     {"jclb=检查类别", "cpms=产品描述", "dph=底盘号", "rkrq=入库时间", "kw=库位"});
    // Has no dataset yet; a print routine must set DataSet before a template can read rows through
    // this link.
    ds_jccx =
        link("ds_jccx", "", nullptr,
             {"jclb=检查类别", "cpms=产品描述", "dph=底盘号", "scrq=入库日期", "szck=所在仓库", "kw=库位"});
}

Treportf::~Treportf() = default;

// Creates one link object and adds that same object to both components, so pointing its DataSet
// elsewhere later serves both. The host is its parent and frees it. Each label entry is cut at its
// first "=", so the label itself may contain further ones.
report::DataLink* Treportf::link(const QString& name, const QString& alias, ClientDataSet* dataSet,
                                 const QStringList& labels) {
    auto* l = new report::DataLink(name, this);
    l->Alias = alias;
    l->DataSet = dataSet;
    for (const auto& pair : labels)
        l->FieldLabels.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    RMReport1->AddDataLink(l);
    RMGridReport1->AddDataLink(l);
    links_.append(l);
    return l;
}

// Ignores case and answers null for an unknown name, so the caller has to test the result.
report::DataLink* Treportf::FindDataLink(const QString& componentName) const {
    for (auto* l : links_)
        if (l->objectName().compare(componentName, Qt::CaseInsensitive) == 0) return l;
    return nullptr;
}

// Brings the spellings of a template name to one path: "\report\skpz.rmf" becomes
// "/report/skpz.rmf", then "report/skpz.rmf", then "skpz.rmf", and the folder is put in front
// again. The leading slashes must go before the prefix test, or "report/" would not be recognised
// and the folder would appear twice.
QString Treportf::ReportFile(const QString& name) {
    QString n = name;
    n.replace(u'\\', u'/'); // the print routines write Windows paths
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    if (n.startsWith(QStringLiteral("report/"), Qt::CaseInsensitive)) n = n.mid(7);
    return QDir(GetExeDir()).filePath(QStringLiteral("report/") + n);
}

// Serves both components through their common base. Only Error is turned into a message and false;
// any other exception passes to the caller.
bool Treportf::load(report::Report* report, const QString& name) {
    try {
        report->LoadFromFile(ReportFile(name));
        return true;
    } catch (const Error& e) {
        ShowError(e.message());
        return false;
    }
}

bool Treportf::LoadReport(const QString& name) {
    return load(RMReport1, name);
}
bool Treportf::LoadGridReport(const QString& name) {
    return load(RMGridReport1, name);
}

QWidget* Treportf::ShowReport() {
    return RMReport1->ShowReport();
}
QWidget* Treportf::ShowGridReport() {
    return RMGridReport1->ShowReport();
}

std::unique_ptr<Treportf> NewReportHost(const QString& templateName) {
    // Tested before loading so that a missing file stays silent; LoadReport would show an error
    // for it.
    if (!QFile::exists(Treportf::ReportFile(templateName))) return nullptr;
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(templateName)) return nullptr;
    return host;
}

namespace {

// The member pointer selects which component is previewed. Ownership is released only once a
// preview exists; without one, the unique_ptr still holds the host and frees it on return.
QWidget* showOwnedPreview(std::unique_ptr<Treportf> host, QWidget* (Treportf::*show)()) {
    if (!host) return nullptr;
    QWidget* preview = (host.get()->*show)();
    if (preview) {
        // Freed later, not from inside the preview's destruction, which may still be using its report.
        Treportf* owned = host.release();
        QObject::connect(preview, &QObject::destroyed, owned, &QObject::deleteLater);
    }
    return preview;
}

} // namespace

QWidget* ShowReportPreview(std::unique_ptr<Treportf> host) {
    return showOwnedPreview(std::move(host), &Treportf::ShowReport);
}

QWidget* ShowGridReportPreview(std::unique_ptr<Treportf> host) {
    return showOwnedPreview(std::move(host), &Treportf::ShowGridReport);
}

} // namespace tarvik
