/*
 * Lists the dealer's market-activity applications from the head-office server and starts their
 * creation, opening, deletion, export and printing. Searching fills cds_schdml through
 * buildQuery() and afterSearch(); cds_schdnr holds the items of one application and is reopened
 * before the editor or a deletion uses it. The editor receives this form and works from its
 * current row, so the row and its items have to be prepared first. The column table serves both
 * the grid and the labels of the printed form.
 */
#include "programmes/schdml.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "core/statuscodes.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricelist.h"
#include "pricing/pricingui.h"
#include "programmes/marketactivity.h"
#include "programmes/plansql.h"
#include "programmes/schdml_new.h"
#include "prospects/prospectcolumns.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// Creates a set that reads and writes through the head-office connection under the given provider.
// A null owner leaves it to the caller to give the set a parent.
ClientDataSet* headOfficeSet(const char* name, QObject* owner, const char* provider) {
    auto* ds = new ClientDataSet(QLatin1String(name), owner);
    ds->SetProviderName(QLatin1String(provider));
    ds->SetRemoteServer(dm->zb_sktcnt);
    return ds;
}

// The list's columns in their order, captioned as the application's fields.
const std::pair<const char*, const char*> kColumns[] = {
    {"zyh", "流水号"},
    {"zt", "状态"},
    {"shjg", "审核结果"},
    {"xmfl", "项目分类"},
    {"xmlx", "项目类型"},
    {"hdzt", "项目名称"},
    {"xmnr", "内容简介"},
    {"ksrq", "开始日期"},
    {"jsrq", "结束日期"},
    {"zjcch", "主机厂角色"},
    {"zjczc", "主机厂支持"},
    {"gg", "规格"},
    {"cs", "频次"},
    {"sl", "数量"},
    {"ggklj", "广告刊例价"},
    {"ggzk", "广告折扣"},
    {"ggsj", "广告实价"},
    {"hdrs", "活动人数"},
    {"hdzs", "活动是否住宿"},
    {"hdyc", "活动是否用餐"},
    {"hdcdxq", "活动场地需求"},
    {"hdyq", "活动其它要求"},
    {"wlnr", "物料内容"},
    {"gysxz", "供应商选择"},
    {"gysmc", "确认供应商"},
    {"ysdw", "预算单位"},
    {"zfdw", "支付单位"},
    {"zjczcdx", "主机厂是否兑现"},
    {"fylx", "费用类型"},
    {"gglx", "广告类型"},
    {"ggmc", "广告名称"},
    {"ysjehj", "预算金额合计"},
    {"yszje", "预算总金额"},
    {"spje", "审批金额"},
    {"jsje", "结算金额"},
    {"jezb1", "销售占比"},
    {"jezb2", "售后占比"},
    {"jezb3", "二手车占比"},
    {"fwfl", "服务费率"},
    {"fwf", "服务费"},
    {"yssl", "预算税率"},
    {"ysse", "预算税额"},
    {"jssl", "结算税率"},
    {"jsse", "结算税额"},
    {"bhscb", "不含税成本"},
    {"sqrq", "申请日期"},
    {"czymc", "操作员"},
    {"url", "附件"},
    {"xmmd", "目的"},
    {"xmfw", "范围"},
    {"url1", "附件1"},
    {"url2", "附件2"},
    {"xsshr", "销售审核人"},
    {"xsshsj", "销售审核时间"},
    {"shshr", "售后审核人"},
    {"shshsj", "售后审核时间"},
    {"escshr", "二手车审核人"},
    {"escshsj", "二手车审核时间"},
};

// The columns whose usual texts are wider than the grid's default.
int columnWidth(const char* field) {
    // A return of 0 leaves the column at the grid's default width.
    const QLatin1String f(field);
    if (f == QLatin1String("zt")) return 110;
    if (f == QLatin1String("hdzt") || f == QLatin1String("xmnr")) return 180;
    if (f == QLatin1String("zjcch") || f == QLatin1String("zjczc")) return 150;
    return 0;
}

// The reviewers of the five levels, in turn.
const char* const kLevels[] = {"部门经理", "总经理", "市场部", "结算", "活动完成"};

// What the printed form calls each field: the labels of the application's fields; the few without a
// label keep their own names.
QMap<QString, QString> printedLabels() {
    // Maps field names to printed captions. Later inserts replace earlier ones under the same key,
    // so the order of the steps below decides which caption wins.
    QMap<QString, QString> labels;
    labels.insert(QStringLiteral("jxsh"), QStringLiteral("经销商号"));
    for (const auto& [field, caption] : kColumns)
        labels.insert(QLatin1String(field), QString::fromUtf8(caption));
    // The level number is the suffix of the field name, and kLevels counts from 0. For i = 1 the
    // field shr1 is labelled 部门经理审核人, and for i = 5 the field shr5 is labelled 活动完成审核人.
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i), level = QString::fromUtf8(kLevels[i - 1]);
        labels.insert(QStringLiteral("shr") + n, level + QStringLiteral("审核人"));
        labels.insert(QStringLiteral("shsj") + n, level + QStringLiteral("审核时间"));
        labels.insert(QStringLiteral("shyj") + n, level + QStringLiteral("审核意见"));
    }
    labels.insert(QStringLiteral("memo"), QStringLiteral("备注"));
    // These come last on purpose of order: bhscb already has the caption 不含税成本 from the column
    // table, and this insert replaces it with the bare field name on the printed form.
    for (const char* own : {"bm", "zzsl", "bhscb"})
        labels.insert(QLatin1String(own), QLatin1String(own));
    return labels;
}

} // namespace

// Builds the list, its filters, grid and actions, and finally connects to the head-office server.
// The main set is created without an owner, because the form is not yet constructed while the base
// class receives its arguments; the body makes the form its parent.
Tschdmlf::Tschdmlf()
    : ListForm({.formName = QStringLiteral("schdmlf"),
                .caption = QStringLiteral("市场活动申请"),
                .dataSet = headOfficeSet("cds_schdml", nullptr, "dsp_pub"),
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 4}) {
    cds_schdml = dataSet();
    cds_schdml->setParent(this);
    cds_schdnr = headOfficeSet("cds_schdnr", this, "dsp_tmp2");
    cds_tmp = headOfficeSet("cds_tmp", this, "dsp_tmp");
    // Status and result are stored as codes and decoded to labels for display. Code that tests the
    // status, such as deleteApplication(), compares with the code and not with the label.
    AttachCodeDecoder(*cds_schdml, QStringLiteral("zt"),
                      [](const QString& code, const RowReader&) { return MarketActivityStatusLabel(code); });
    AttachCodeDecoder(*cds_schdml, QStringLiteral("shjg"),
                      [](const QString& code, const RowReader&) { return MarketActivityResultLabel(code); });

    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    DateFrom->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTo->setObjectName(QStringLiteral("DateTimePicker2"));
    DateFrom->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    DateTo->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    addFilter(QStringLiteral("申请日期"), dates.row);
    NameBox = addFilter(QStringLiteral("项目名称"), new QLineEdit);
    NameBox->setObjectName(QStringLiteral("hdzt_edt"));
    // A filter box as wide as the date boxes; the result and wait texts take the rest of the row.
    NameBox->setFixedWidth(DateFrom->sizeHint().width());
    ResultLabel = addFilter(QString(), new QLabel);
    ResultLabel->setObjectName(QStringLiteral("result_lbl"));
    WaitLabel = addFilter(QString(), new QLabel);
    WaitLabel->setObjectName(QStringLiteral("wait_lbl"));

    const ListTabPages tabs = PutTabsOverGrid(this, "PageControl1", {QStringLiteral("全部")});
    tabs.tabs->setExpanding(false);
    // The grid moves into the tab's stack; "全部" is the one tab, so no tab filters the rows.
    tabs.stack->addWidget(grid());
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    QVector<GridColumn> columns;
    for (const auto& [field, caption] : kColumns)
        columns << GridColumn(QLatin1String(field), QString::fromUtf8(caption), columnWidth(field));
    // Adds reviewer, time and opinion for each of the five levels, fifteen columns in all, with
    // the same field suffixes that printedLabels() uses.
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i), level = QString::fromUtf8(kLevels[i - 1]);
        columns << GridColumn(QStringLiteral("shr") + n, level + QStringLiteral("审核人"))
                << GridColumn(QStringLiteral("shsj") + n, level + QStringLiteral("审核时间"))
                << GridColumn(QStringLiteral("shyj") + n, level + QStringLiteral("审核意见"));
    }
    columns << GridColumn(QStringLiteral("memo"), QStringLiteral("备注"));
    grid()->setColumns(columns);
    grid()->setFooterVisible(true);
    grid()->setNavigatorButtons(NavAll);
    // OpenAction is assigned further down. The lambda reads the member when a row is
    // double-clicked, by which time it is set.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    SearchAction =
        addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B050501")}, [this] {
            // Without a connection the search stops here with a message and sends no query.
            if (!connected_) {
                ShowInfo(QStringLiteral("连接应用服务器失败，无法操作！  "));
                return;
            }
            WaitLabel->setText(QStringLiteral("正在检索数据，请稍候…… "));
            search();
            WaitLabel->clear();
        });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B050502")},
                          [this] { newApplication(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { openApplication(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B050503")},
                             [this] { deleteApplication(); });
    ExportAction =
        addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B050504")}, [this] {
            // An empty list is not exported, and no message is shown.
            if (HasRows(cds_schdml)) ExportGridToFile(cds_schdml, grid());
        });
    ExportAction->setToolTip(QStringLiteral("导出为Excel"));
    PrintAction = addAction({.caption = QStringLiteral("打印")}, [this] { print(); });
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] {
        // Inside the main window the form sits in an MDI sub-window, and that has to be closed;
        // closing just the form would leave the frame. Shown on its own, the form closes itself.
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });

    // The applications live on the head-office server.
    try {
        // An exception must not leave the constructor, or the form could not be opened at all. It
        // is logged and connected_ is cleared, which the search action tests.
        if (!ConnectHeadOfficeServer())
            MessageBox(QStringLiteral("连接总部服务器失败，请联系系统管理员。"), QStringLiteral("提示"),
                       MsgIcon::Information);
    } catch (const std::exception&) {
        LogCaught();
        connected_ = false;
    }
}

// Closes both sets while the form still exists; as its children they are destroyed afterwards by
// the base class.
Tschdmlf::~Tschdmlf() {
    cds_schdnr->Close();
    cds_schdml->Close();
}

// Sets the period to the current month so far by the server's date, not the workstation's: on 17
// May it runs from 1 to 17 May.
void Tschdmlf::firstShown() {
    const QDate today = ServerToday();
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

QueryBuilder Tschdmlf::buildQuery() {
    // Both ends of the period are included, and the dealer code limits the list to the dealer's
    // own applications.
    QueryBuilder q(ProgrammeSql("activities"), {{QStringLiteral("jxsh"), DealerCode},
                                                {QStringLiteral("d1"), DateFrom->value()},
                                                {QStringLiteral("d2"), DateTo->value()}});
    const QString name = NameBox->text().trimmed();
    // A blank name adds no condition. Otherwise the name may stand anywhere in hdzt, and the
    // escape clause belongs to the pattern LikeContaining makes, so the two have to use the same
    // escape character.
    if (!name.isEmpty())
        q.where(QStringLiteral("hdzt like :hdzt escape '\\'"),
                {{QStringLiteral("hdzt"), LikeContaining(name)}});
    return q;
}

void Tschdmlf::afterSearch() {
    ResultLabel->setText(QStringLiteral("共检索到【 %1 】份纪录").arg(cds_schdml->RecordCount()));
    // Hands the label to CountLine after the first text is set, so that it goes on following the
    // set.
    CountLine::follow(ResultLabel, cds_schdml);
}

void Tschdmlf::refreshApplications() {
    refresh();
}

// Loads the items of one application into the list's item set, replacing those of the previous
// one. The number is matched together with the dealer code.
void OpenActivityItems(Tschdmlf& list, const QString& zyh) {
    OpenWith(*list.cds_schdnr, ProgrammeSql("activity_items"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
}

// Appends an application to the list's set, fills its starting values and opens the editor on it.
// The new row exists only in the set until it is saved.
void Tschdmlf::newApplication() {
    // Appending needs an open set. If nothing has been searched yet, the empty statement supplies
    // the columns without rows.
    if (!cds_schdml->Active()) OpenWith(*cds_schdml, ProgrammeSql("activities_empty"));
    // A new application takes its items in the editor before its first save.
    OpenWith(*cds_schdnr, ProgrammeSql("activity_items_empty"));
    cds_schdml->Append();
    // Status 1 is the state before review, which deleteApplication() still accepts.
    cds_schdml->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    cds_schdml->FieldByName(QStringLiteral("czymc")).SetAsString(OperatorName);
    cds_schdml->FieldByName(QStringLiteral("sqrq")).SetAsString(ServerDateCompact);
    // The three shares start as 0 and not as null, so sums over them have numbers from the
    // beginning.
    for (const char* share : {"jezb1", "jezb2", "jezb3"})
        cds_schdml->FieldByName(QLatin1String(share)).SetAsFloat(0);
    Tschdml_newf editor(*this, QStringLiteral("new"));
    ExecModal(editor);
}

// The items are loaded for the current row before the editor is built, since the set may still
// hold those of another application.
void Tschdmlf::openApplication() {
    if (!HasRows(cds_schdml)) return;
    OpenActivityItems(*this, cds_schdml->FieldByName(QStringLiteral("zyh")).AsString().trimmed());
    Tschdml_newf editor(*this, QString());
    ExecModal(editor);
}

// The application goes with its items, in one server transaction.
void Tschdmlf::deleteApplication() {
    if (!HasRows(cds_schdml)) return;
    // The status is compared as text: an empty status or "1" may be deleted, while "2" is refused.
    if (cds_schdml->FieldByName(QStringLiteral("zt")).AsString().trimmed() > QLatin1String("1")) {
        Say(QStringLiteral("该申请已经审核不能删除。"));
        return;
    }
    if (MessageBox(QStringLiteral("确认要删除该信息吗？"), QStringLiteral("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    // The items are read afresh after the confirmation, so the loop below deletes those the server
    // holds now and not the leftovers of an earlier application.
    OpenActivityItems(*this, cds_schdml->FieldByName(QStringLiteral("zyh")).AsString().trimmed());
    int rejected = 0;
    QString error;
    const bool ran = RunReporting(
        [&] {
            // Each deletion shortens the set, so the loop goes back to the first row until none is
            // left. Stepping forward as well would skip rows.
            while (!cds_schdnr->IsEmpty()) {
                cds_schdnr->First();
                cds_schdnr->Delete();
            }
            // Up to here the deletions are pending in the two sets; the joint apply below sends
            // them, with no rejected row tolerated.
            cds_schdml->Delete();
            rejected = ApplyUpdatesTogether({cds_schdml, cds_schdnr}, 0);
        },
        error);
    // An exception and a rejected row are treated alike. CancelUpdates brings the application back
    // into the list, and closing the item set discards its pending deletions.
    if (!ran || rejected > 0) {
        if (!error.isEmpty()) ShowWarning(error);
        cds_schdml->CancelUpdates();
        cds_schdnr->Close();
        Say(QStringLiteral("删除失败。"));
        return;
    }
    cds_schdnr->Close();
    Say(QStringLiteral("删除成功。"));
    // Reads the list again so that it shows the server's state after the deletion.
    refreshApplications();
}

// Prints from the list's own set. A site whose profile does not print applications, or a list not
// yet opened, ends here without a message.
void Tschdmlf::print() {
    if (!CurrentSiteProfile().programmeApplicationsPrint || !cds_schdml->Active()) return;
    // The dealer's row is read into a query local to this call, so no shared set is disturbed.
    PrivateQuery dealer;
    dealer.open(ProgrammeSql("dealer_row"), {{QStringLiteral("jxsh"), DealerCode}});
    const QString shortName = dealer->FieldByName(QStringLiteral("jxsjc")).AsString().trimmed();
    auto host = std::make_unique<Treportf>();
    auto* link = new report::DataLink(QStringLiteral("DB_schdml"), host.get());
    link->Alias = QStringLiteral("DB_schdml");
    link->DataSet = cds_schdml;
    // The labels let the printed form show captions in place of field names.
    link->FieldLabels = printedLabels();
    host->RMReport1->AddDataLink(link);
    // If the template cannot be loaded, the host and its link are freed on return. The variable is
    // set after loading and before the preview takes the host over.
    if (!host->LoadReport(QStringLiteral("\\report\\schdchs_qmvd1.rmf"))) return;
    host->SetVariable(QStringLiteral("jxsjc"), shortName);
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
