/*
 * Lists the transfers of cars between dealers and leads each one through its states, held in zt as
 * "0" not approved, "1" approved and "2" shipped. The search fills dm2->cds_dbbg; creating,
 * opening and printing then load the head into dm2->cds_dbml and its lines into dm2->cds_dbnr.
 * These datasets are shared with the dialogs, so they have to be loaded before a dialog is
 * created. Deleting and shipping run statements through dm->cds_tmp and afterwards refresh the
 * list, since the list's dataset does not take part in them.
 */
#include "orders/dbml.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/shuchu.h"
#include "orders/dbnr.h"
#include "orders/dbys.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvik {

Tdbmlf::Tdbmlf()
    : ListForm({.formName = QStringLiteral("dbmlf"),
                .caption = QStringLiteral("调拨处理"),
                .dataSet = dm2->cds_dbbg,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 3}) {
    // The dataset belongs to the data module and outlives the form, so it is closed along with it.
    releaseWhenClosed([] { dm2->cds_dbbg->Close(); });
    const DateStatusFilters filters = AddDateStatusFilters(this, QStringLiteral("申请日期"),
                                                           {{QStringLiteral("未审核"), QStringLiteral("0")},
                                                            {QStringLiteral("已审核"), QStringLiteral("1")},
                                                            {QStringLiteral("已发运"), QStringLiteral("2")}});
    DateFrom = filters.from;
    DateTo = filters.to;
    StatusBox = filters.status;
    VinEdit = addFilter(QStringLiteral("底盘号"), new QLineEdit);
    VinEdit->setObjectName(QStringLiteral("Edit1"));
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(WideColumns({{"zt", "状态"},          {"zyh", "流水号"},        {"yjxsh", "经销商号"},
                        {"yjxsjc", "经销商简称"},  {"jxsh", "调往经销商号"}, {"jxsjc", "调往经销商简称"},
                        {"cls", "车辆数"},         {"sqr", "申请人"},        {"sqsj", "申请时间"},
                        {"shr", "审核人"},         {"shsj", "审核时间"},     {"memo", "备注"},
                        {"ysr", "验收人"},         {"yssj", "验收时间"}}));
    grid()->setColumnVisible(QStringLiteral("ysr"), false);
    grid()->setColumnVisible(QStringLiteral("yssj"), false);
    // Replaces the text on show alone; the field keeps its code, which the state checks below
    // compare.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) == 0)
            s.text = TransferStatusLabel(c.value.toString());
        else
            PaintStamp(c, s);
    });
    // Goes through the action, so a double click takes the same way as the button. OpenAction is
    // read at the click, which is why it may be assigned further down.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B050801")},
                             [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B050802")},
                          [this] { newTransfer(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B050803")},
                           [this] { openTransfer(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B050804")},
                             [this] { deleteTransfer(); });
    ShipAction = addAction({.caption = QStringLiteral("发运"), .rightCode = QStringLiteral("B050805")},
                           [this] { ship(); });
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B050807")},
                             [this] { exportList(); });
    PrintAction = addAction({.caption = QStringLiteral("打印")}, [this] { print(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
}

Tdbmlf::~Tdbmlf() = default;

void Tdbmlf::firstShown() {
    ReceiverMustExist = SystemParameter(QStringLiteral("X1"));
}

QueryBuilder Tdbmlf::buildQuery() {
    QueryBuilder q(FollowSql("transfer_search"), {{QStringLiteral("jxsh"), DealerCode},
                                                   {QStringLiteral("d1"), DateFrom->value()},
                                                   {QStringLiteral("d2"), DateTo->value()}});
    // Index 0 stands for no choice of state and adds no condition; the other entries carry their
    // code as item data.
    if (StatusBox->currentIndex() > 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), StatusBox->currentData().toString());
    const QString vin = VinEdit->text().trimmed();
    // Finds the text anywhere in the number: "1234" is searched as "%1234%". The subquery keeps a
    // transfer to one row even when several of its cars match.
    if (!vin.isEmpty())
        q.where(QStringLiteral("zyh in (select zyh from dbnr where dph like :dph)"),
                {{QStringLiteral("dph"), QLatin1Char('%') + vin + QLatin1Char('%')}});
    return q.orderBy(QStringLiteral("zyh"));
}

void Tdbmlf::RunSearch() {
    search();
}

void Tdbmlf::newTransfer() {
    // Offers the dealer's stock with zt '0'; openTransfer loads the stock without this condition.
    OpenWith(*dm->cds_kcgl, FollowSql("transfer_stock") + QStringLiteral(" and zt = '0' order by dph"),
             {{QStringLiteral("jxsh"), DealerCode}});
    OpenWith(*dm2->cds_dbml, FollowSql("transfer_empty"));
    LoadDetailRows(dm2->cds_dbnr, FollowSql("transfer_lines_empty"), {});
    // The new row must exist before the applicant is set, and the dataset must be open before
    // Append.
    dm2->cds_dbml->Append();
    SetPlanValue(dm2->cds_dbml, "sqr", OperatorName);
    // "new" tells the editor that this is a new transfer; openTransfer passes an empty text for an
    // existing one.
    Tdbnrf editor(this, QStringLiteral("new"));
    ExecModal(editor);
}

void Tdbmlf::openTransfer() {
    if (!HasRows(dataSet())) return;
    // The key and the state are copied first, so the steps below work with the values of the row
    // that was chosen.
    const QString zyh = PlanText(dataSet(), "zyh"), zt = PlanText(dataSet(), "zt");
    // The stock is needed for the editor alone, and the editor opens just for transfers not yet
    // approved.
    if (zt == QLatin1String("0"))
        OpenWith(*dm->cds_kcgl, FollowSql("transfer_stock") + QStringLiteral(" order by dph"),
                 {{QStringLiteral("jxsh"), DealerCode}});
    // Stops here when the head cannot be opened, so no dialog appears over missing data.
    if (!OpenWith(*dm2->cds_dbml, FollowSql("transfer_by_number"), {{QStringLiteral("zyh"), zyh}})) return;
    LoadDetailRows(dm2->cds_dbnr, FollowSql("transfer_lines"), {{QStringLiteral("zyh"), zyh}});
    dm2->cds_dbml->Edit();
    // Up to approval the transfer can still be edited; from then on the acceptance dialog opens
    // instead.
    if (zt == QLatin1String("0")) {
        Tdbnrf editor(this, QString());
        ExecModal(editor);
        return;
    }
    Tdbysf acceptance(this);
    // Accepting needs a shipped transfer and the receiving dealer. For a transfer from D1 to D2 in
    // state "2", D2 gets the button enabled, while D1 can open the dialog but not accept.
    acceptance.AcceptAction->setEnabled(zt == QLatin1String("2") && PlanText(dataSet(), "jxsh") == DealerCode);
    ExecModal(acceptance);
}

void Tdbmlf::deleteTransfer() {
    if (!HasRows(dataSet())) return;
    // Compares text, which orders the one-digit codes correctly: "0" and "1" may be deleted, "2"
    // and above may not.
    if (PlanText(dataSet(), "zt") > QLatin1String("1")) {
        ShowInfo(QStringLiteral("该调拨单已经发运,不能删除."));
        return;
    }
    if (!AskYes(QStringLiteral("确认要删除该调拨单吗？"))) return;
    QString error;
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, FollowSql("transfer_delete"),
                                        {{QStringLiteral("zyh"), PlanText(dataSet(), "zyh")}}); },
                      error)) {
        ShowInfo(QStringLiteral("删除失败"));
        return;
    }
    // The statement ran outside the list's dataset, so the deleted row stays visible until this.
    refresh();
}

void Tdbmlf::ship() {
    // Shipping is up to the sending dealer in yjxsh; for any other dealer the action ends without
    // a message.
    if (!HasRows(dataSet()) || PlanText(dataSet(), "yjxsh") != DealerCode) return;
    const QString zt = PlanText(dataSet(), "zt"), zyh = PlanText(dataSet(), "zyh");
    if (zt == QLatin1String("0")) {
        ShowInfo(QStringLiteral("该调拨单还未审核。"));
        return;
    }
    if (zt > QLatin1String("1")) {
        ShowInfo(QStringLiteral("该调拨单已经发运。"));
        return;
    }
    const MsgButton answer = MessageBox(QStringLiteral("发运给本集团选是，发运给其它经销商选否,请选择！"),
                                        QStringLiteral("调拨单发运"), MsgIcon::Question, {mbYes, mbNo, mbCancel}, mbYes);
    // Cancel changes nothing. Yes ships within the group and No to another dealer, each with a
    // statement of its own.
    if (answer != mbYes && answer != mbNo) return;
    // Starts at 0, so it counts as not shipped until a statement has gone through.
    qint64 shipped = 0;
    QString error;
    const bool ran = RunReporting(
        [&] {
            // Within the group the transfer moves on while it is still approved; to another dealer
            // the server ships it.
            if (answer == mbYes)
                shipped = ExecuteWith(*dm->cds_tmp, FollowSql("transfer_ship_group"),
                                      {{QStringLiteral("zyh"), zyh}, {QStringLiteral("jxsh"), DealerCode}});
            else {
                ExecuteWith(*dm->cds_tmp, FollowSql("transfer_ship_outside"), {{QStringLiteral("zyh"), zyh}});
                // This way gives no row count to check, so 1 is set once the statement has
                // returned; an exception before that leaves 0.
                shipped = 1;
            }
        },
        error);
    // Success means exactly one transfer changed. If another user has moved it on since the list
    // was loaded, the group statement finds no approved row, gives 0 and ends here.
    if (!ran || shipped != 1) {
        ShowInfo(QStringLiteral("发运操作失败。"));
        return;
    }
    ShowInfo(QStringLiteral("发运操作成功。"));
    refresh();
}

void Tdbmlf::exportList() {
    Tshuchu_f dialog(this);
    dialog.ExecuteExport(grid(), QStringLiteral("dbcl"), QStringLiteral("调拨处理"));
}

void Tdbmlf::print() {
    if (!HasRows(dataSet())) return;
    const QString zyh = PlanText(dataSet(), "zyh");
    // Loads head, lines and the dealer's own profile before the report is set up, replacing what
    // the shared datasets held.
    OpenWith(*dm2->cds_dbml, FollowSql("transfer_by_number"), {{QStringLiteral("zyh"), zyh}});
    LoadDetailRows(dm2->cds_dbnr, FollowSql("transfer_lines"), {{QStringLiteral("zyh"), zyh}});
    OpenWith(*dm->cds_dwgk, FollowSql("dealer_profile"), {{QStringLiteral("jxsh"), DealerCode}});
    // This is the report host from core, not the form of the same name in layoutdesk. The pointer
    // owns it, so the return below frees it when the template does not load.
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(QStringLiteral("\\report\\dbckd.rmf"))) return;
    ClientDataSet* dealer = dm->cds_dwgk;
    host->SetVariable(QStringLiteral("dxck"), MoneyToChinese(0));
    // The variable names belong to the report and the column names to the dealer profile, and they
    // often differ: dwdz takes dz, dwdh takes lxrdh and khh takes khyh. A renamed variable has to
    // be changed in the template as well.
    host->SetVariable(QStringLiteral("jxsmc"), PlanText(dealer, "jxsmc"));
    host->SetVariable(QStringLiteral("dwdz"), PlanText(dealer, "dz"));
    host->SetVariable(QStringLiteral("dwdh"), PlanText(dealer, "lxrdh"));
    host->SetVariable(QStringLiteral("dwcz"), PlanText(dealer, "cz"));
    host->SetVariable(QStringLiteral("dwyb"), PlanText(dealer, "yb"));
    host->SetVariable(QStringLiteral("khh"), PlanText(dealer, "khyh"));
    host->SetVariable(QStringLiteral("zh"), PlanText(dealer, "zh"));
    // Hands the host over to the preview, so it must not be used here afterwards.
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
