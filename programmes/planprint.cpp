/*
 * Prints the current plan of a list on one of the two templates its family names. PrintPlanForm
 * takes the plan's number, reads the plan's lines and the dealer's row again into sets that the
 * list and the data module share, and then builds a report host. The data has to be open before
 * the template is loaded, and the variables are set after loading, just before the host passes to
 * the preview.
 */
#include "programmes/planprint.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "programmes/planlist.h"
#include "programmes/plansql.h"

#include <QDate>

namespace tarvik {

namespace {

// The titles the remote family's printed item rows carry.
const char* const kRemoteItemLabels[] = {"zyh=流水号",  "bh=编号",
                                        "xczt=宣传主题", "cfdd=出发地点",
                                        "dddd=到达地点", "gls=两地间距离（公里）",
                                        "cls=工作用车（辆）", "dczcfy=每公里支持费用（元/公里）",
                                        "zfy=费用"};

// Makes one set reachable from the template under the alias. The link is created as a child of the
// host, so it lives as long as the report. Each label is split at its first "=": "zfy=费用" gives
// the field zfy the caption 费用.
void addLink(Treportf* host, const QString& alias, ClientDataSet* ds, const QStringList& labels = {}) {
    auto* link = new report::DataLink(alias, host);
    link->Alias = alias;
    link->DataSet = ds;
    for (const QString& pair : labels)
        link->FieldLabels.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    host->RMReport1->AddDataLink(link);
}

// "yyyy年mm月dd日" of the server date.
QString printedDate() {
    // The dashed form of the server date is tried first and the compact one second. If neither
    // parses, the date is invalid and its text comes out empty.
    QDate d = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(ServerDateCompact, QStringLiteral("yyyyMMdd"));
    return d.toString(QStringLiteral("yyyy年MM月dd日"));
}

} // namespace

void PrintPlanForm(PlanListForm& list, PlanPrint kind) {
    const PlanFamily& f = list.family();
    ClientDataSet* plans = list.planSet();
    const char* name = kind == PlanPrint::Approval ? f.approvalTemplate : f.applicationTemplate;
    // A family without this template, or a list without a current plan, prints nothing and shows
    // no message.
    if (!name || !plans->Active() || plans->IsEmpty()) return;
    const QString zyh = plans->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    // The plan's lines.
    switch (f.kind) {
    case PlanKind::Promotion:
        OpenWith(*list.linesSet(), ProgrammeSql("promotion_lines"), {{QStringLiteral("zyh"), zyh}});
        break;
    case PlanKind::Roadshow:
        OpenWith(*list.linesSet(), ProgrammeSql("roadshow_lines"), {{QStringLiteral("zyh"), zyh}});
        break;
    case PlanKind::QuotaAd:
        OpenWith(*list.mediaSet(), PlanSql(f, "media"), {{QStringLiteral("zyh"), zyh}});
        break;
    case PlanKind::Remote:
        OpenWith(*list.itemSet(), PlanSql(f, "items"), {{QStringLiteral("zyh"), zyh}});
        break;
    default:
        break;
    }
    // This refills the data module's dealer set, so whatever it held before is replaced.
    OpenWith(*dm->cds_dwgk, ProgrammeSql("dealer_row"), {{QStringLiteral("jxsh"), DealerCode}});
    auto host = std::make_unique<Treportf>();
    const QString prefix = QString::fromLatin1(f.prefix);
    // Only families that own their plan set get links here. The aliases are the family prefix plus
    // "ml" for the plan and "nr" for its lines, and the template has to use the same names.
    if (f.ownPlanSet) {
        // The roadshow and remote lists print through their own report component.
        addLink(host.get(), prefix + QStringLiteral("ml"), plans);
        QStringList labels;
        if (f.kind == PlanKind::Remote)
            for (const char* l : kRemoteItemLabels)
                labels << QString::fromUtf8(l);
        addLink(host.get(), prefix + QStringLiteral("nr"),
                f.kind == PlanKind::Remote ? list.itemSet() : list.linesSet(), labels);
        addLink(host.get(), QStringLiteral("jxsk"), dm->cds_dwgk);
    }
    // On a failed load the unique_ptr frees the host together with its links.
    if (!host->LoadReport(QString::fromLatin1(name))) return;
    host->SetVariable(QStringLiteral("rq"), printedDate());
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    if (kind == PlanPrint::Approval && f.ownPlanSet)
        host->SetVariable(QStringLiteral("swdb"), plans->FieldByName(QStringLiteral("swdb")).AsString().trimmed());
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
