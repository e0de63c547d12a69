/*
 * Lists, opens, deletes and saves fee applications of two kinds, with one list class and one
 * dialog class serving both. The kind selects a row of texts and statement names through textsOf
 * and a shared dataset through applicationsOf, so list and dialog work on the same current row.
 * Opening puts that row into edit, shows the balance of the order's sales company and runs the
 * dialog. Saving checks the amount, posts the row locally and sends it to the server as a JSON
 * document. A row left in edit is cancelled on the way out.
 */
#include "orders/feeapps.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The tables in textsOf fill these members by position, so a new member or a changed order has to
// be followed in both of them.
struct KindText {
    const char* listName;     // form name of the list
    const char* listCaption;
    const char* dialogName;
    const char* dialogCaption;
    const char* rights;       // right code family of the list
    const char* regular;      // caption of the regular amount
    const char* orderFee;     // the order's fee column
    const char* search;
    const char* remove;
    const char* balance;
    const char* code;         // the kind of the save procedure
};

// The tables are static, so the returned reference and its texts stay valid for the whole run. Any
// kind other than Network gets the support texts, and applicationsOf makes the same split; a third
// kind would need both extended.
const KindText& textsOf(FeeKind kind) {
    static const KindText kNetwork{"wlyybgf",    "网络运营评估奖励费用申请报告", "wlyybgnrf", "网络运营评估奖励费用申请",
                                   "B0207",      "网络运营费",                  "wlyyf",     "network_search",
                                   "network_delete", "network_balance",         "wlyy"};
    static const KindText kSupport{"khzcf",      "客户支持费申请报告", "khzcnrf",        "客户支持费申请",
                                   "B0209",      "客户支持费",         "khzcf",          "support_search",
                                   "support_delete", "support_balance", "khzc"};
    return kind == FeeKind::Network ? kNetwork : kSupport;
}

ClientDataSet* applicationsOf(FeeKind kind) {
    return kind == FeeKind::Network ? dm2->cds_wlyy : dm2->cds_khzc;
}

// Builds the full right code from family and suffix: "B0207" with "01" gives "B020701", the search
// right of the network list.
QString right(FeeKind kind, const char* suffix) {
    return QString::fromLatin1(textsOf(kind).rights) + QLatin1String(suffix);
}

} // namespace

// The balance is asked for the current dealer and one sales company. It is returned as text
// because the dialog shows it and later passes the label's text to the amount check. When the
// query opens without success the balance counts as "0".
QString FeeBalance(FeeKind kind, const QString& xsgsdm) {
    PrivateQuery b;
    return b.open(FollowSql(textsOf(kind).balance), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), xsgsdm}})
               ? ShortNumber(b->FieldByName(QStringLiteral("ye")).AsFloat())
               : QStringLiteral("0");
}

// ---------------------------------------------------------------- the list

FeeApplicationList::FeeApplicationList(FeeKind kind)
    : ListForm({.formName = QString::fromLatin1(textsOf(kind).listName),
                .caption = QString::fromUtf8(textsOf(kind).listCaption),
                .dataSet = applicationsOf(kind),
                .keyFields = QStringLiteral("xszyh"),
                .filtersPerRow = 4}),
      kind_(kind) {
    // The dataset belongs to a shared data module, not to the form, so the list has to close it
    // itself. The lambda captures the kind by value and needs nothing of the form.
    releaseWhenClosed([kind] { applicationsOf(kind)->Close(); });
    const DateStatusFilters filters = AddDateStatusFilters(
        this, QStringLiteral("报告日期"),
        {{QStringLiteral("未确认"), QStringLiteral("0")}, {QStringLiteral("已确认"), QStringLiteral("1")}});
    DateFrom = filters.from;
    DateTo = filters.to;
    StatusBox = filters.status;
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(WideColumns({{"xszyh", "订单流水号"},
                        {"sqr", "申请人"},
                        {"sqsj", "申请时间"},
                        {"zt", "状态"},
                        {"qrr", "确认人"},
                        {"qrsj", "确认时间"},
                        {"je", QString::fromUtf8(textsOf(kind).regular)},
                        {"sqje", "申请金额"},
                        {"qrje", "确认金额"},
                        {"memo", "备注"}}));
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) { PaintStamp(c, s); });
    // A double click goes through the action, so it takes the same path as the 打开 button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = right(kind, "01")}, [this] { search(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = right(kind, "02")},
                           [this] { openApplication(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = right(kind, "03")},
                             [this] { deleteApplication(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
}

FeeApplicationList::~FeeApplicationList() = default;

QueryBuilder FeeApplicationList::buildQuery() {
    QueryBuilder q(FollowSql(textsOf(kind_).search), {{QStringLiteral("jxsh"), DealerCode},
                                                       {QStringLiteral("d1"), DateFrom->value()},
                                                       {QStringLiteral("d2"), DateTo->value()}});
    // The first entry of the status box adds no condition and so shows both states; the others
    // filter by the attached value, "0" unconfirmed or "1" confirmed. The dealer and the date
    // range apply in either case.
    if (StatusBox->currentIndex() > 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), StatusBox->currentData().toString());
    return q.orderBy(QStringLiteral("xszyh"));
}

void FeeApplicationList::openApplication() {
    if (!HasRows(dataSet())) return;
    PrivateQuery order;
    // The balance depends on the sales company, which is taken from the order behind the
    // application.
    order.open(FollowSql("order_company"), {{QStringLiteral("xszyh"), PlanText(dataSet(), "xszyh")}});
    const QString balance = FeeBalance(kind_, order.text(QStringLiteral("xsgsdm")));
    // The row is put into edit before the dialog is built on the same dataset; the code after
    // ExecModal relies on the state to tell whether changes are still pending.
    dataSet()->Edit();
    FeeApplicationDialog dialog(kind_, this);
    dialog.setBalance(balance);
    // Text comparison: an empty state and "0" sort no higher than "0" and may be saved, while a
    // confirmed "1" opens for viewing only.
    dialog.SaveAction->setEnabled(PlanText(dataSet(), "zt") <= QLatin1String("0"));
    const int result = ExecModal(dialog);
    // After a successful save the row is already posted. Any other way out can leave it in edit,
    // and cancelling restores the values shown in the list.
    if (dataSet()->State() != dsBrowse) dataSet()->Cancel();
    if (result == QDialog::Accepted) refresh();
}

void FeeApplicationList::deleteApplication() {
    // Confirmed applications are skipped without a message.
    if (!HasRows(dataSet()) || PlanText(dataSet(), "zt") == QLatin1String("1")) return;
    if (!AskYes(QStringLiteral(" 确认要删除该申请报告吗？  "))) return;
    qint64 removed = 0;
    QString error;
    const bool ran = RunReporting(
        [&] {
            // The dealer is passed along with the order number, and the count of removed rows is
            // kept because a statement that matches nothing raises no error.
            removed = ExecuteWith(*dm->cds_tmp, FollowSql(textsOf(kind_).remove),
                                  {{QStringLiteral("xszyh"), PlanText(dataSet(), "xszyh")},
                                   {QStringLiteral("jxsh"), DealerCode}});
        },
        error);
    // Success means exactly one row removed. A count of 0, for example when the application is
    // already gone, is reported as a failure just like a server error, and the list is not
    // searched again.
    if (!ran || removed != 1) {
        ShowInfo(QStringLiteral("该申请报告删除失败。"));
        return;
    }
    ShowInfo(QStringLiteral("该申请报告删除成功。"));
    refresh();
}

// ---------------------------------------------------------------- the dialog

FeeApplicationDialog::FeeApplicationDialog(FeeKind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName(QString::fromLatin1(textsOf(kind).dialogName));
    setWindowTitle(QString::fromUtf8(textsOf(kind).dialogCaption));
    ClientDataSet* app = applicationsOf(kind);
    // The application goes to the server as one document of the applications' procedure.
    app->SetStoredByProcedure(QStringLiteral("sp_savefysq"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), QStringLiteral("保存这份计划"), [this] { save(); });
    ExitAction = AddToolAction(this, bar, QStringLiteral("退出"), [this] { reject(); });

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("当前可返总金额:"), this));
    BalanceLabel = new QLabel(QStringLiteral("0"), this);
    BalanceLabel->setObjectName(QStringLiteral("ye_label"));
    head->addWidget(BalanceLabel);
    head->addStretch(1);
    layout->addLayout(head);

    FieldRows fields(this, 2);
    fields.bound("申请人", app, "sqr", true);
    fields.bound("申请时间", app, "sqsj", true);
    fields.bound("订单流水号", app, "xszyh", true);
    // The regular amount is shown as plain text instead of being bound, since save passes the text
    // of this field to the amount check.
    RegularEdit = new QLineEdit(ShortNumber(PlanNumber(app, "je")), this);
    RegularEdit->setObjectName(QStringLiteral("je_edit"));
    RegularEdit->setReadOnly(true);
    fields.place("常规可返金额", RegularEdit);
    AmountEdit = new QLineEdit(this);
    AmountEdit->setObjectName(QStringLiteral("sqje_edit"));
    // The requested amount is not bound either, so what is typed reaches the dataset only after
    // save has checked it. An empty amount leaves the field blank instead of showing 0.
    if (!app->FieldByName(QStringLiteral("sqje")).IsNull()) AmountEdit->setText(ShortNumber(PlanNumber(app, "sqje")));
    fields.place("申请金额", AmountEdit);
    MemoEdit = fields.bound("备注", app, "memo", false);
    fields.bound("确认人", app, "qrr", true);
    fields.bound("确认金额", app, "qrje", true);
    fields.bound("确认时间", app, "qrsj", true);
    layout->addLayout(fields.layout());
    layout->addStretch(1);
    resize(560, 300);
}

FeeApplicationDialog::~FeeApplicationDialog() {
    // A closed dialog leaves no half-made application behind.
    ClientDataSet* app = applicationsOf(kind_);
    // When the list has already cancelled the edit, the state is browse and nothing happens here.
    // Active is tested first because the dataset may have been closed before the dialog is
    // destroyed.
    if (app->Active() && app->State() != dsBrowse) app->Cancel();
}

QString FeeApplicationDialog::balance() const {
    return BalanceLabel->text();
}

void FeeApplicationDialog::setBalance(const QString& balance) {
    BalanceLabel->setText(balance);
}

void FeeApplicationDialog::save() {
    // Requested, regular and available amounts are compared as the texts on screen. A refusal
    // comes before anything is written, so the row keeps its old values.
    const QString refusal = FeeAmountRefusal(AmountEdit->text(), RegularEdit->text(), BalanceLabel->text());
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        AmountEdit->setFocus();
        return;
    }
    QString date, time;
    GetServerDate(&date, &time);
    ClientDataSet* app = applicationsOf(kind_);
    EditRow(app);
    SetPlanValue(app, "sqje", AmountEdit->text().trimmed().toDouble());
    // Only a new application gets its dealer, request time and the unconfirmed state "0"; saving
    // an existing one keeps those it has.
    if (openMode_ == QLatin1String("new")) {
        SetPlanValue(app, "jxsh", DealerCode);
        SetPlanValue(app, "jxsjc", DealerShortName);
        SetPlanValue(app, "sqsj", date + time);
        SetPlanValue(app, "zt", QStringLiteral("0"));
    }
    // Posting first makes the document below read the finished row. This is a local step; the
    // server receives the data only through fee_save.
    app->Post();
    // Only these columns travel. The state and the confirmation fields are left out, and the null
    // pointer means a document without lines.
    const QString doc =
        DocumentJson(*app, {"xszyh", "jxsh", "jxsjc", "sqr", "sqsj", "je", "sqje", "memo"}, nullptr, {});
    QString error;
    const bool saved = RunReporting(
        [&] {
            ExecuteWith(*dm->cds_tmp, FollowSql("fee_save"),
                        {{QStringLiteral("kind"), QString::fromLatin1(textsOf(kind_).code)}, {QStringLiteral("doc"), doc}});
        },
        error);
    if (!saved) {
        ShowInfo(QStringLiteral("信息保存失败,请重试."));
        // The row was already posted locally, so it is opened again: the user can retry, and
        // leaving the dialog finds a row in edit to cancel.
        EditRow(app);
        return;
    }
    // The server already has the data through the procedure, so the logged change is folded into
    // the dataset instead of staying pending as an update still to be applied.
    app->MergeChangeLog();
    ShowInfo(QStringLiteral("信息保存成功."));
    accept();
}

} // namespace tarvik
