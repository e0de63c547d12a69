// The contract editor's add-on and follow-up actions, its printing, upload and copy (part of the
// unit xshtxj). Each action checks its gate in order, prepares the contract and its datasets, and
// opens the form of its step by class name; a form not registered yet says "该功能尚未提供。" and
// whatever the action prepared for it is undone.

#include "contracts/htfollowsql.h"
#include "contracts/htsql.h"
#include "contracts/prompts.h"
#include "contracts/xsht.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dealerlink.h"
#include "core/dispatch.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "prospects/prospectlinks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>

namespace tarvik {

namespace {

using prompts::ask;
using prompts::tell;

// ShowFormModal answers with this when no form is registered under the class name. It lies outside
// QDialog's own results, Rejected (0) and Accepted (1), so a form that was opened and closed is
// not mistaken for a missing one.
constexpr int kNotRegistered = -1;

// A row already in edit or insert is left as it is, so values typed earlier stay and a new
// contract remains an insert. Only a row in another state is switched to edit before the actions
// write their marks.
void editRow(ClientDataSet* ds) {
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
}

// Undoes what an action prepared for a form that did not open.
void cancelRow(ClientDataSet* ds) {
    // Active is tested first, so a closed dataset is left alone. A row that is merely browsed has
    // nothing to undo, as when zh_btnClick found no decoration lines and therefore started no
    // edit.
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
}

// Gives the dealer's value for one parameter code, untrimmed, or an empty string when there is no
// such row. Callers that compare with "1" therefore treat a missing parameter as switched off.
QString dealerParameter(const char* code) {
    PrivateQuery q;
    q.open(HtFollowSql("dealer_parameter"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bh"), S(code)}});
    return q->IsEmpty() ? QString() : q.text(QStringLiteral("mc"));
}

// The insurance end date: a year after the server's day (29 February gives the 28th).
QString yearLater(const QString& day) {
    const QDate d = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // 20240315 gives 20250315. Text that does not parse as an eight-digit date gives an empty
    // string, so the caller stores an empty end date instead of an invented one.
    return d.isValid() ? d.addYears(1).toString(QStringLiteral("yyyyMMdd")) : QString();
}

// A top-level form of the application by its object name.
QWidget* topLevelNamed(const QString& name) {
    // Qt lists hidden windows here too, so a form that was closed but not destroyed is found again
    // and can be shown once more.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// The line dialogs of the add-ons are someone else's forms: their gift box and their buttons are
// found by what they show.
void tickGiftBox(QWidget* form, bool gift) {
    // The caption only has to contain the word, so a longer label or one with a shortcut letter
    // still matches. The box is set both ways: a line that is not a gift clears a tick left from
    // before.
    for (QCheckBox* box : form->findChildren<QCheckBox*>())
        if (box->text().contains(S("赠送"))) box->setChecked(gift);
}

// Works without regard to captions: push buttons disappear wherever they sit in the form, and tool
// bar entries are hidden through their actions, because the widgets a tool bar makes for them
// follow the action's visibility.
void hideButtons(QWidget* form) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        b->setVisible(false);
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            a->setVisible(false);
}

// Hides the column in each table view of the form whose header text equals the caption exactly.
// Only columns the model has at the moment of the call can be found, so the form must have built
// its grid first; a changed caption leaves the column visible.
void hideColumnCaptioned(QWidget* form, const QString& caption) {
    for (QTableView* view : form->findChildren<QTableView*>()) {
        QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption) view->setColumnHidden(c, true);
    }
}

bool isHttps(const QString& url) {
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && url.size() > 8;
}

} // namespace

// ---------------------------------------------------------------- add-ons

void Txshtxjf::zh_btnClick() {
    // The state is compared as text, which orders one-digit codes correctly. An empty state sorts
    // before "2" and is refused like "0" and "1", while "2" and anything above it pass.
    if (text(QStringLiteral("cwzt")) < QLatin1String("2")) return tell(S("财务预收后才能操作。"));
    if (text(QStringLiteral("dph")).isEmpty()) return tell(S("请先选定一辆车再做装潢。"));
    ClientDataSet* lines = document_.xszs;
    OpenWith(*lines, HtSql("decoration_lines"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), text(QStringLiteral("htbh"))}});
    // The total from before the form opens, taken now because the contract's field may change
    // while the form works. Without lines it is 0 whatever zsfhj holds; with lines and a zsfhj of
    // 3000 the form receives 3000.
    const double previous = lines->IsEmpty() ? 0.0 : master()->FieldByName(QStringLiteral("zsfhj")).AsFloat();
    // Edit needs a current row, so an empty dataset is passed on without one being started.
    if (!lines->IsEmpty()) lines->Edit();
    // Only the missing form is handled here. After any other result the lines stay as the form
    // left them.
    if (ShowFormModal({.className = QStringLiteral("Txszsf"),
                       .properties = {{QStringLiteral("SettleMode"), QStringLiteral("js")},
                                      {QStringLiteral("PreviousDecorationTotal"), previous}}}) == kNotRegistered)
        cancelRow(lines);
}

// Follows the same path as zh_btnClick, over the other item lines and with qtfhj as the earlier
// total. The three further amounts are copied out of the contract as plain numbers before the form
// opens, so later changes to the row do not alter them.
void Txshtxjf::qt_btnClick() {
    if (text(QStringLiteral("cwzt")) < QLatin1String("2")) return tell(S("财务预收后才能操作。"));
    if (text(QStringLiteral("dph")).isEmpty()) return tell(S("请先选定一辆车再做其它项目。"));
    ClientDataSet* lines = document_.shxm;
    OpenWith(*lines, HtSql("other_item_lines"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), text(QStringLiteral("htbh"))}});
    ClientDataSet* c = master();
    const double previous = lines->IsEmpty() ? 0.0 : c->FieldByName(QStringLiteral("qtfhj")).AsFloat();
    if (!lines->IsEmpty()) lines->Edit();
    if (ShowFormModal({.className = QStringLiteral("Txsshxmf"),
                       .properties = {{QStringLiteral("SettleMode"), QStringLiteral("js")},
                                      {QStringLiteral("PreviousOtherTotal"), previous},
                                      {QStringLiteral("ActualOtherFees"), c->FieldByName(QStringLiteral("sjqtf")).AsFloat()},
                                      {QStringLiteral("ActualTotal"), c->FieldByName(QStringLiteral("sjzje")).AsFloat()},
                                      {QStringLiteral("SettledAmount"), c->FieldByName(QStringLiteral("tkje")).AsFloat()}}}) ==
        kNotRegistered)
        cancelRow(lines);
}

void Txshtxjf::bx_btnClick() {
    // Unlike the decoration, other item and plate actions, insurance does not look at cwzt. It
    // needs a vehicle and, for a bank mortgage, the yhqr mark "1" that yh_btnClick sets; other
    // payment methods skip the bank check.
    if (text(QStringLiteral("dph")).isEmpty()) return tell(S("请先选定一辆车再做保险。"));
    if (text(QStringLiteral("fkfs")) == S("银行按揭") && text(QStringLiteral("yhqr")) != QLatin1String("1"))
        return tell(S("银行按揭客户必须银行确认后才可以做保险。"));
    ClientDataSet* c = master();
    ClientDataSet* bxdl = dm->cds_bxdl;
    OpenWith(*bxdl, HtFollowSql("insurance_of_contract"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), text(QStringLiteral("htbh"))}});
    FormRequest request{.className = QStringLiteral("Tbxnrf"), .properties = {{QStringLiteral("CallerName"), QString()}}};
    if (!bxdl->IsEmpty()) {
        // The policy's own state decides what the form may do. "0" is put into edit; "1" can only
        // be taken back, so 保存 and 确认 are disabled and 撤销 enabled; "2" has all three disabled. Any
        // other value opens the form with no mode and no button changed.
        const QString zt = bxdl->FieldByName(QStringLiteral("zt")).AsString().trimmed();
        if (zt == QLatin1String("0")) {
            bxdl->Edit();
            request.openMode = QStringLiteral("edit");
        } else if (zt == QLatin1String("1")) {
            request.disabled = {S("保存"), S("确认")};
            request.enabled = {S("撤销")};
        } else if (zt == QLatin1String("2")) {
            request.disabled = {S("保存"), S("确认"), S("撤销")};
        }
    } else {
        // The contract has no policy yet, so a new row is filled from it. The date is read once so
        // that the application, payment and end dates all derive from the same day, even around
        // midnight.
        const QString today = ContractToday();
        bxdl->Append();
        // A field the policy dataset lacks is skipped silently, and take does the same for one the
        // contract lacks. A misspelt name in the lists below therefore raises no error; the value
        // is simply not carried over.
        const auto put = [bxdl](const char* field, const QVariant& value) {
            if (Field* f = bxdl->FindField(QString::fromLatin1(field))) f->SetValue(value);
        };
        const auto take = [&](const char* to, const char* from) {
            if (Field* source = c->FindField(QString::fromLatin1(from))) put(to, source->Value());
        };
        put("jxsh", DealerCode);
        put("fgsh", BranchCode);
        put("khlx", S("新保客户"));
        put("jbr", OperatorName);
        put("tbrq", today);
        put("jfrq", today);
        // With today at 20240315, tbrq and jfrq hold that day and jbrq holds 20250315.
        put("jbrq", yearLater(today));
        take("tbr", "yhmc");
        take("sbr", "yhmc");
        take("lxdh", "lxrdh");
        take("jqx", "ylf");
        take("ss", "bxfhj");
        // The total before the discount, rebuilt by adding the discount back. With bxfhj 4500 and
        // bxyhje 500, ss receives 4500 and hj 5000; the loop below copies the 500 itself, so hj
        // less bxyhje equals ss.
        put("hj", c->FieldByName(QStringLiteral("bxfhj")).AsFloat() + c->FieldByName(QStringLiteral("bxyhje")).AsFloat());
        // These fields have the same name in the contract and the policy, so one list serves both
        // sides. None of them was set above, so the loop overwrites nothing.
        for (const char* f : {"htbh", "lxr", "sfzh", "dz", "dph", "xh", "fdjh", "clys", "cph", "cbgs", "ccs", "csx",
                              "csryzrx", "dszzrx", "dszzrxed", "dqx", "blpsx", "cshhx", "bjmpx", "bxbzj", "bxcb",
                              "bxyhr", "bxyhje", "xsy", "bxf", "qtx", "jqxfl", "syxfl", "qtxfl", "csryxfl", "ybfl",
                              "qyrq", "jcrq"})
            take(f, f);
        request.openMode = QStringLiteral("new");
    }
    // Covers both preparations: an appended policy is dropped again and an edit of an existing one
    // is ended. In states "1" and "2" no edit was started, so there is nothing to cancel.
    if (ShowFormModal(request) == kNotRegistered) cancelRow(bxdl);
}

void Txshtxjf::yh_btnClick() {
    ClientDataSet* c = master();
    if (!c->Active()) return;
    // Exactly "2" is required here, whereas the other actions accept any state from "2" upward. A
    // contract that has moved further can no longer have its loan confirmed this way.
    if (text(QStringLiteral("cwzt")) != QLatin1String("2")) return tell(S("合同位财务预收状态才能操作。"));
    if (!ask(S("要对该客户的贷款进行确认吗？"))) return;
    QString date, time;
    // The confirmation time comes from the server, so a wrong clock on the workstation does not
    // enter the contract. Date and time are joined into one text for yhqrsj.
    GetServerDate(&date, &time);
    editRow(c);
    // The three marks are written before the form opens, so they are already in the row while the
    // loan fees are entered. If the form is missing, cancelRow takes them back.
    c->FieldByName(QStringLiteral("yhqr")).SetAsString(QStringLiteral("1"));
    c->FieldByName(QStringLiteral("yhqrsj")).SetAsString(date + time);
    c->FieldByName(QStringLiteral("yhqrr")).SetAsString(OperatorName);
    // Closed without 确认, the marks and the fees typed so far stay in the unsaved row.
    if (ShowFormModal({.className = QStringLiteral("Thtyhf"),
                       .properties = {{QStringLiteral("ActualLoanFees"), c->FieldByName(QStringLiteral("sjdkf")).AsFloat()},
                                      {QStringLiteral("ActualTotal"), c->FieldByName(QStringLiteral("sjzje")).AsFloat()},
                                      {QStringLiteral("SettledAmount"), c->FieldByName(QStringLiteral("tkje")).AsFloat()}}}) ==
        kNotRegistered)
        cancelRow(c);
}

void Txshtxjf::sp_btnClick() {
    ClientDataSet* c = master();
    if (text(QStringLiteral("cwzt")) < QLatin1String("2")) return tell(S("财务预收后才能操作。"));
    QString prefix;
    // The dealer's plate prefix is only a starting value for typing. It is looked up when the
    // contract has no plate number; an existing number is kept, and without a stored prefix the
    // field stays empty.
    if (text(QStringLiteral("cph")).isEmpty())
        QueryString(HtFollowSql("plate_prefix"), QStringLiteral("cpht"), prefix, {{QStringLiteral("jxsh"), DealerCode}});
    editRow(c);
    if (text(QStringLiteral("cph")).isEmpty()) c->FieldByName(QStringLiteral("cph")).SetAsString(prefix.trimmed());
    // Date and operator are stamped on each opening, also over earlier values, so the row names
    // whoever handled the plate last.
    c->FieldByName(QStringLiteral("sprq")).SetAsString(ContractToday());
    c->FieldByName(QStringLiteral("spr")).SetAsString(OperatorName);
    if (ShowFormModal({.className = QStringLiteral("Thtspf"),
                       .properties = {{QStringLiteral("ActualPlateFees"), c->FieldByName(QStringLiteral("sjspf")).AsFloat()},
                                      {QStringLiteral("ActualTotal"), c->FieldByName(QStringLiteral("sjzje")).AsFloat()},
                                      {QStringLiteral("SettledAmount"), c->FieldByName(QStringLiteral("tkje")).AsFloat()}}}) ==
        kNotRegistered)
        cancelRow(c);
}

// ---------------------------------------------------------------- lines

void Txshtxjf::cxButton3Click() {
    // The parameter ZHCL chooses where new decoration lines come from: "1" opens the stock form,
    // anything else, including no parameter, the selection form. The same switch decides in
    // Button5Click whether the accessories are passed on to after-sales.
    if (dealerParameter("ZHCL") == QLatin1String("1")) {
        QWidget* stock = Forms().create(QStringLiteral("Tzhclkcglf"));
        if (!stock) return tell(QString::fromUtf8(kNotProvided));
        stock->setParent(nullptr);
        stock->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Each click creates a new stock window and no pointer to it is kept, so the window has to
        // free itself when closed.
        stock->setAttribute(Qt::WA_DeleteOnClose);
        stock->setProperty("CallerForm", QStringLiteral("xszsf"));
        stock->show();
        // Run after show(), since the column is searched for in the grid's present headers and a
        // grid filled later would be missed.
        hideColumnCaptioned(stock, S("最新购入价"));
        return;
    }
    ShowFormModal({.className = QStringLiteral("Thtzhxzf"),
                   .properties = {{QStringLiteral("CallerForm"), QStringLiteral("xszsf")}}});
}

void Txshtxjf::cxButton4Click() {
    // The catalogue is loaded before the form opens. The form class is the one cxButton3Click
    // uses; CallerForm is what differs, "xsshxmf" here and "xszsf" there, so both spellings must
    // stay in step with that form.
    OpenWith(*dm->cds_zscl, HtFollowSql("decoration_catalogue"), {{QStringLiteral("jxsh"), DealerCode}});
    ShowFormModal({.className = QStringLiteral("Thtzhxzf"),
                   .properties = {{QStringLiteral("CallerForm"), QStringLiteral("xsshxmf")}}});
}

void Txshtxjf::decorationLineEdit() {
    ClientDataSet* lines = document_.xszs;
    if (!lines->Active() || lines->IsEmpty()) return;
    // Trimmed because a fixed-width column may pad the text with blanks, which would make the
    // comparison fail.
    const bool gift = lines->FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("赠送");
    const bool confirmed = text(QStringLiteral("ypqrzt")) == QLatin1String("1");
    // The line's category and the confirmation mark are read before the dialog opens and captured
    // by value, so the preparation step does not depend on the dataset still standing on the same
    // row.
    ShowFormModal({.className = QStringLiteral("Txszsbjf"), .properties = {{QStringLiteral("CallerForm"), QString()}}},
                  [gift, confirmed](QWidget* form) {
                      tickGiftBox(form, gift);
                      // Confirmed accessories are only viewed.
                      if (confirmed) hideButtons(form);
                  });
}

void Txshtxjf::otherItemLineEdit() {
    ClientDataSet* lines = document_.shxm;
    if (!lines->Active() || lines->IsEmpty()) return;
    // The same handling as for decoration lines, but without the view-only case: the accessory
    // confirmation concerns decoration and does not restrict other items.
    const bool gift = lines->FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("赠送");
    ShowFormModal({.className = QStringLiteral("Tshxmbjf")}, [gift](QWidget* form) { tickGiftBox(form, gift); });
}

void Txshtxjf::decorationLineDelete() {
    ClientDataSet* lines = document_.xszs;
    // Delete acts on the current row, and a closed or empty dataset has none.
    if (lines->Active() && !lines->IsEmpty()) lines->Delete();
}

void Txshtxjf::otherItemLineDelete() {
    ClientDataSet* lines = document_.shxm;
    if (lines->Active() && !lines->IsEmpty()) lines->Delete();
}

// ---------------------------------------------------------------- accessory department

void Txshtxjf::storeAccessoryConfirmation(bool confirmed) {
    // Confirming and revoking share this path so that person, state and date change together:
    // confirming writes the operator, "1" and today; revoking writes empty, "0" and empty.
    // decorationLineEdit reads the state to decide whether a line may still be changed.
    ClientDataSet* c = master();
    editRow(c);
    c->FieldByName(QStringLiteral("ypqrr")).SetAsString(confirmed ? OperatorName : QString());
    c->FieldByName(QStringLiteral("ypqrzt")).SetAsString(confirmed ? QStringLiteral("1") : QStringLiteral("0"));
    c->FieldByName(QStringLiteral("ypqrrq")).SetAsString(confirmed ? ContractToday() : QString());
    const QString failed = confirmed ? S("用品部确认失败，错误原因：") : S("用品部撤销确认失败，错误原因：");
    try {
        // False means the contract was not written, so neither the refresh nor the success message
        // may follow.
        if (!SaveContract()) return;
    } catch (const Error& e) {
        LogCaught();
        // When RefusalTold reports that the user has already been told the reason, only the lead
        // text is shown, which avoids giving the same explanation twice.
        return tell(failed + (RefusalTold(e) ? QString() : e.message()));
    }
    // The stored state is brought back first and the controls are then set from it; in the reverse
    // order the buttons would reflect the row as it was before.
    refreshAfterStore();
    ApplyContractState();
    tell(confirmed ? S("用品信息确认成功。") : S("用品信息撤销确认成功。"));
}

void Txshtxjf::Button5Click() {
    if (!ask(S("用品部确认后相关装潢信息将不能修改,真的要确认吗？"))) return;
    const QString htbh = text(QStringLiteral("htbh"));
    // The lines are counted in the database by contract number, not in the editor's grid, so a
    // line typed but not yet saved does not count.
    int lines = 0;
    QueryInteger(HtFollowSql("decoration_line_count"), QStringLiteral("n"), lines,
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}});
    // The transfer runs only when there are lines and ZHCL is "1". It comes before the stamp, and
    // a failure returns, so a contract whose accessories could not be passed on is not marked as
    // confirmed.
    if (lines > 0 && dealerParameter("ZHCL") == QLatin1String("1")) {
        try {
            ExecuteWith(*dm->cds_tmp, HtFollowSql("accessory_sale"),
                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode},
                         {QStringLiteral("htbh"), htbh}});
        } catch (const Error& e) {
            LogCaught();
            return tell(S("装潢材料转入售后失败，错误原因：") + (RefusalTold(e) ? QString() : e.message()));
        }
    }
    storeAccessoryConfirmation(true);
}

void Txshtxjf::Button6Click() {
    if (!ask(S("确定要撤销用品确认吗？"))) return;
    storeAccessoryConfirmation(false);
}

// ---------------------------------------------------------------- discount, approval, change

void Txshtxjf::cxButton6Click() {
    ClientDataSet* c = master();
    // The request is tied to the contract by its number, so a contract still being created, or one
    // without a number, is left without a message.
    if (!c->Active() || EditorMode == QLatin1String("new") || text(QStringLiteral("htbh")).isEmpty()) return;
    // Compared as text: an empty state and "0" pass, "1" and above count as confirmed.
    if (text(QStringLiteral("zt")) > QLatin1String("0")) return tell(S("销售合同已确认，不能操作。"));
    ClientDataSet* requests = dm2->cds_yhsh;
    // Opened by a statement meant to return no rows, so the dataset has its fields and the
    // appended request is the one the form works on.
    OpenWith(*requests, HtFollowSql("discount_requests_empty"));
    requests->Append();
    requests->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    requests->FieldByName(QStringLiteral("htbh")).SetAsString(text(QStringLiteral("htbh")));
    requests->FieldByName(QStringLiteral("sqr")).SetAsString(OperatorName);
    requests->FieldByName(QStringLiteral("sqrq")).SetAsString(ContractToday());
    requests->FieldByName(QStringLiteral("lb")).SetAsString(S("车辆优惠"));
    if (ShowFormModal({.className = QStringLiteral("Thtyhsqf")}) == kNotRegistered) cancelRow(requests);
}

void Txshtxjf::bsSkinSpeedButton1Click() {
    FormRequest request{.className = QStringLiteral("Tsh_f"),
                        .properties = {{QStringLiteral("DocumentNo"), text(QStringLiteral("htbh"))},
                                       {QStringLiteral("StepName"), S("订单确认")},
                                       {QStringLiteral("PendingState"), text(QStringLiteral("dszt"))},
                                       {QStringLiteral("PendingStep"), text(QStringLiteral("dshj"))},
                                       {QStringLiteral("PendingLevel"), text(QStringLiteral("dsjb")).toInt()}}};
    // The approval form opens for everyone, but only the position the pending step waits for may
    // decide; others see it with the three decision buttons disabled. An empty dsjb is passed as
    // level 0.
    if (text(QStringLiteral("dszw")) != OperatorPosition) request.disabled = {S("通过"), S("不通过"), S("驳回")};
    ShowFormModal(request);
}

void Txshtxjf::fkfsxg_btnClick() {
    ClientDataSet* c = master();
    if (!c->Active() || c->IsEmpty()) return;
    // Nothing was prepared in the contract beforehand, so the result needs no check and there is
    // nothing to cancel.
    ShowFormModal({.className = QStringLiteral("Txshtxgf"), .properties = {{QStringLiteral("PaymentEditable"), true}}});
}

// ---------------------------------------------------------------- printing, upload, copy

void Txshtxjf::dy_btnClick() {
    ClientDataSet* c = master();
    if (!c->Active() || c->IsEmpty()) return;
    // An existing print centre is reused, so repeated clicks do not pile up windows; one is
    // created only when none is found.
    QWidget* centre = topLevelNamed(QStringLiteral("xshtdyf"));
    if (!centre) centre = Forms().create(QStringLiteral("Txshtdyf"));
    if (!centre) return tell(QString::fromUtf8(kNotProvided));
    // The editor is modal: the print centre belongs to it, or the editor would block its buttons.
    if (centre->parentWidget() != window()) centre->setParent(window(), centre->windowFlags());
    // Needed also for a centre that was already open, because setParent hides the widget. Passing
    // its own flags along keeps it a window; without them Qt would embed it in the editor.
    centre->show();
    centre->raise();
}

// The decoration work order of the print centre, over the editor's decoration lines.
void Txshtxjf::Button1Click() {
    printdoc::DecorationWorkOrder(document_.xszs);
}

void Txshtxjf::btn_uploadClick() {
    OtherDealerSystemLink* link = DealerSystemLink();
    if (!link) return tell(QString::fromUtf8(kNotProvided));
    ClientDataSet* c = master();
    // Disabled while the copy runs so that a second click cannot start another one. Both handlers
    // below swallow their exception, so the button is enabled again after a failure as well.
    btn_upload->setEnabled(false);
    try {
        if (!link->CopyToOtherSystem(DealerBrand, S("销售合同"), *c, this, LinkWorkDataSet()))
            ShowInfo(S("复制失败！"));
    } catch (const Error&) {
        ShowInfo(FailureWords(S("复制失败！请先从菜单【销售网站】登录主机厂系统")));
    } catch (const std::exception&) {
        ShowInfo(FailureWords(S("复制失败！请先从菜单【销售网站】登录主机厂系统")));
    }
    btn_upload->setEnabled(true);
    // An address set by the opener wins. Otherwise the dealer parameter BS is read and kept for
    // later clicks; if that is empty too, no page is opened.
    if (UploadPageUrl.isEmpty()) UploadPageUrl = dealerParameter("BS").trimmed();
    // The page is opened only over an encrypted connection.
    if (!UploadPageUrl.isEmpty() && !isHttps(UploadPageUrl)) {
        tell(S("上传页面的地址必须以 https:// 开头。"));
    } else if (!UploadPageUrl.isEmpty()) {
        link->ShowPage(UploadPageUrl);
        // The field ids below belong to this one brand's page. For other brands the page is opened
        // and left for the user to fill in.
        if (DealerBrand == QLatin1String("Brenlow")) {
            const auto value = [c](const char* field) {
                return c->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
            };
            // The page receives the date with hyphens: 20240315 becomes 2024-03-15. Text shorter
            // than eight characters is sent unchanged, since it cannot be cut into year, month and
            // day.
            const QString qyrq = value("qyrq");
            QVector<QPair<QString, QString>> fields{
                {QStringLiteral("khdw_edt"), value("yhmc")},   {QStringLiteral("khdh_edt"), value("dh")},
                {QStringLiteral("lxr_edt"), value("lxr")},     {QStringLiteral("lxrdh_edt"), value("lxrdh")},
                {QStringLiteral("sf_ddl"), value("sf")},       {QStringLiteral("shi_ddl"), value("cs")},
                {QStringLiteral("xq_ddl"), value("xq")},       {QStringLiteral("dz_edt"), value("dz")},
                {QStringLiteral("cz_edt"), value("cz")},       {QStringLiteral("sfzh_edt"), value("sfzh")},
                {QStringLiteral("qyrq_edt"),
                 qyrq.size() >= 8 ? qyrq.left(4) + u'-' + qyrq.mid(4, 2) + u'-' + qyrq.mid(6, 2) : qyrq},
                {QStringLiteral("qydd_edt"), value("qydz")},   {QStringLiteral("jcdd_edt"), value("jcdd")},
                {QStringLiteral("clyt_ddl"), value("gcyt")},   {QStringLiteral("jcrq_edt"), value("yjjcrq")},
                {QStringLiteral("qtyd_edt"), value("qtyd")},   {QStringLiteral("yb_edt"), value("yb")}};
            // The two choices are separate elements on the page, so only the selected one is
            // added. With neither radio button checked, as for a vehicle in transit, no choice is
            // sent.
            if (xcRadio->isChecked())
                fields.append({QStringLiteral("gclx_rbl_0"), S("现车")});
            else if (dcRadio->isChecked())
                fields.append({QStringLiteral("gclx_rbl_1"), S("订车")});
            fields += {{QStringLiteral("cx_edt"), value("cx")},     {QStringLiteral("svn_edt"), value("wlh")},
                       {QStringLiteral("cpms_edt"), value("cpms")}, {QStringLiteral("ys_edt"), value("clys")},
                       {QStringLiteral("xh_edt"), value("xh")},     {QStringLiteral("dph_edt"), value("dph")},
                       {QStringLiteral("fdjh_edt"), value("fdjh")}, {QStringLiteral("hgzh_edt"), value("hgzh")}};
            // The fields are set in list order, and the first failure ends the loop. Fields
            // already set stay filled, and the user gets one message instead of one for each
            // field.
            try {
                for (const auto& [id, v] : fields)
                    link->SetPageField(id, v);
            } catch (...) {
                ShowInfo(S("上传数据失败，请确保已经登录ZELM系统。"));
            }
        }
    }
    closeAfterStore();
}

void Txshtxjf::Button4Click() {
    OtherDealerSystemLink* link = DealerSystemLink();
    if (!link) return tell(QString::fromUtf8(kNotProvided));
    // The opposite direction to btn_uploadClick: same link, brand and work dataset, but the
    // contract row is handed over to receive the insurance fees. The editor stays open afterwards.
    link->CopyFromOtherSystem(DealerBrand, S("保险费用"), *master(), this, LinkWorkDataSet());
}

} // namespace tarvik
