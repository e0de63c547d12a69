/*
 * Lists a dealer's vehicle returns and starts the forms that create or show one. The server
 * selects by dealer and application date, and the status box then narrows the loaded rows on the
 * client. newReturn and openReturn fill the shared datasets cds_tcclml and cds_tcclnr first and
 * only then run a modal form, which reads them through its pointer to this list. deleteReturn
 * works on the current list row and searches again after success.
 */
#include "orders/jxstcclml.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "orders/jxstcclnr.h"
#include "orders/jxstcclxj.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>

namespace tarvik {

namespace {

// A dataset of the list on the main connection's shared provider.
ClientDataSet* returnSet(const char* name) {
    // Made without a parent because the first call happens in the base class initialiser, before
    // the form can own anything. The caller has to call setParent afterwards, or the dataset is
    // never deleted.
    auto* ds = new ClientDataSet(QLatin1String(name));
    ds->SetProviderName(QStringLiteral("dsp_pub"));
    ds->SetRemoteServer(dm->SocketConnection1);
    return ds;
}

} // namespace

Tjxstcclmlf::Tjxstcclmlf()
    : ListForm({.formName = QStringLiteral("jxstcclmlf"),
                .caption = QStringLiteral("经销商退车处理"),
                .dataSet = returnSet("cds_tcd"),
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 3}) {
    // The base class was given this dataset before the members existed, so it is fetched back here
    // and then parented to the form.
    cds_tcd = dataSet();
    cds_tcd->setParent(this);
    cds_tcclml = returnSet("cds_tcclml");
    cds_tcclml->setParent(this);
    // Unlike the other two, this dataset gets no provider or server here; its rows are put in by
    // LoadDetailRows.
    cds_tcclnr = new ClientDataSet(QStringLiteral("cds_tcclnr"), this);
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("ComboBox1"));
    // The position of each item is the value of zt it selects: 已审核 stands at index 2 and matches
    // zt "2", while index 0 means no filter. Inserting or sorting items would break
    // filterByStatus.
    StatusBox->addItems({QStringLiteral("所有"), QStringLiteral("未审核"), QStringLiteral("已审核"), QStringLiteral("已发运"),
                         QStringLiteral("已验收"), QStringLiteral("已入帐"), QStringLiteral("已开票"), QStringLiteral("已收票")});
    // Connected after the items are added, because adding the first item to an empty combo box
    // changes its index and would already run the filter.
    connect(StatusBox, &QComboBox::currentIndexChanged, this, [this] { filterByStatus(); });
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    addFilter(QStringLiteral("申请日期"), dates.row);
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(WideColumns({{"xszyh", "销售作业号"}, {"zyh", "作业号"},       {"zt", "状态"},         {"jxsh", "经销商号"},
                        {"jxsjc", "经销商简称"}, {"szck", "入库仓库"},    {"rq", "申请日期"},     {"czymc", "申请人"},
                        {"sqmemo", "经销商备注"}, {"shr", "审核人"},      {"shsj", "审核时间"},   {"shzt", "审核结果"},
                        {"shmemo", "审核备注"},  {"fyr", "发运人"},       {"fysj", "发运时间"},   {"ysr", "验收人"},
                        {"yssj", "验收时间"},    {"rzr", "入账人"},       {"rzsj", "入账时间"},   {"rzje", "入账金额"},
                        {"jsmemo", "结算备注"},  {"ggf", "广告费"},       {"tzje", "调整金额"},   {"kptzdh", "开票通知单号"},
                        {"fplx", "发票类型"},    {"kddh", "快递单号"},    {"fprq", "发票日期"},   {"yjrq", "邮寄日期"},
                        {"kptzdr", "开票通知人"}, {"kptzdsj", "开票通知时间"}, {"kptzd", "开票通知"}, {"fpqs", "发票签收"},
                        {"fpqsrq", "签收日期"},  {"fphzd", "回执单"},     {"fphzdrq", "回执日期"}}));
    // The zt cell shows words worked out from zt and kptzd of the same row. Only the displayed
    // text changes; the filter and deleteReturn go on comparing the stored code.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) == 0)
            s.text = ReturnStatusText(c.value.toString(), c.valueOf(QStringLiteral("kptzd")).toString());
        else
            PaintStamp(c, s);
    });
    // OpenAction is assigned further down. That is fine because the lambda reads the member at the
    // double click, not now.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { search(); });
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { newReturn(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { deleteReturn(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { openReturn(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        if (HasRows(cds_tcd)) ExportGridToFile(cds_tcd, grid());
    });
}

Tjxstcclmlf::~Tjxstcclmlf() = default;

void Tjxstcclmlf::firstShown() {
    StatusBox->setCurrentIndex(0);
}

// The status is not part of the query, so changing it needs no call to the server.
QueryBuilder Tjxstcclmlf::buildQuery() {
    return QueryBuilder(FollowSql("return_search"), {{QStringLiteral("jxsh"), DealerCode},
                                                      {QStringLiteral("d1"), DateFrom->value()},
                                                      {QStringLiteral("d2"), DateTo->value()}});
}

// The filter is set again after the search, whether that worked or not, so the rows shown agree
// with the status box. The error text is received but not passed on.
void Tjxstcclmlf::Refresh() {
    QString error;
    RunReporting([this] { search(); }, error);
    filterByStatus();
}

void Tjxstcclmlf::filterByStatus() {
    const int i = StatusBox->currentIndex();
    // Covers both the entry for all returns and -1, which a combo box gives when nothing is
    // selected.
    if (i <= 0) {
        cds_tcd->SetFiltered(false);
        return;
    }
    // zt is compared as text, hence the quotes: index 3 gives zt = '3'.
    cds_tcd->SetFilter(QStringLiteral("zt = '%1'").arg(i));
    cds_tcd->SetFiltered(true);
}

// The header row must be appended before the form is built, since the form's edits bind to it. rq
// is set on this local row only; it is not among the fields the form sends when saving.
void Tjxstcclmlf::newReturn() {
    OpenWith(*cds_tcclml, FollowSql("return_empty"));
    LoadDetailRows(cds_tcclnr, FollowSql("return_lines_empty"), {});
    cds_tcclml->Append();
    SetPlanValue(cds_tcclml, "rq", ServerDateCompact);
    Tjxstcclxjf form(this);
    ExecModal(form);
}

void Tjxstcclmlf::openReturn() {
    if (!HasRows(cds_tcd)) return;
    const QString zyh = PlanText(cds_tcd, "zyh");
    // The list supplies only the number. The header is read again, so the form works from a fresh
    // row and not from the one loaded by the last search.
    if (!OpenWith(*cds_tcclml, FollowSql("return_by_number"), {{QStringLiteral("zyh"), zyh}})) return;
    LoadDetailRows(cds_tcclnr, FollowSql("return_lines"), {{QStringLiteral("zyh"), zyh}});
    Tjxstcclnrf form(this);
    ExecModal(form);
}

void Tjxstcclmlf::deleteReturn() {
    if (!HasRows(cds_tcd)) return;
    // Only a return in state "1", which the server gives to a new one, gets past this point.
    if (PlanText(cds_tcd, "zt") != QLatin1String("1")) {
        MessageBox(QStringLiteral("该退车申请已经审核不能删除！"), QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    if (!AskYes(QStringLiteral("确认要删除这份退车申请吗？"))) return;
    QString error;
    // If the deletion fails, the list is not searched again and the row stays in view.
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, FollowSql("return_delete"),
                                        {{QStringLiteral("zyh"), PlanText(cds_tcd, "zyh")}}); },
                      error)) {
        ShowInfo(QStringLiteral("该份退车申请删除失败，请重试。"));
        return;
    }
    ShowInfo(QStringLiteral("该份退车申请删除成功。"));
    Refresh();
}

} // namespace tarvik
