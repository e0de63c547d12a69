/*
 * Lists a dealer's contracts from view_ckpdi and takes them through two steps: a row at zt "2" can
 * be confirmed, singly or in a batch, and a row at "3" can be handed over through Thtjcf. The
 * methods act on whichever row is current in the shared dataset dm->cds_ckpdi, which they read
 * through text(). The state is tested on the loaded row and once more by the server statement,
 * since the list may be stale by then. After a single confirmation, or a batch that ran through,
 * the dataset is reopened so that the grid shows the stored state.
 */
#include "contracts/ckcl.h"

#include "contracts/htfollowsql.h"
#include "contracts/htjc.h"
#include "contracts/prompts.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/shuchu.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QLineEdit>

namespace tarvik {

using prompts::ask;
using prompts::tell;

namespace {

// The contract moves from "2" to "3" only where it stands at "2" (checked where it is written).
bool confirmOnServer(const QString& htbh) {
    // Any result other than 1 means that the contract was not moved and comes back as false. A
    // database error leaves as an exception instead, so a caller has two kinds of failure to
    // expect.
    return ExecuteWith(*dm->cds_tmp, HtFollowSql("confirm_pdi"),
                       {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}}) == 1;
}

} // namespace

Tckclf::Tckclf()
    : ListForm({.formName = QStringLiteral("ckclf"),
                .caption = S("出库处理"),
                .dataSet = dm->cds_ckpdi,
                .layoutKey = QString(),
                .keyFields = QStringLiteral("htbh")}) {
    // The window deletes itself on closing, but the dataset belongs to dm and outlives it. The
    // release hook therefore closes the dataset and captures nothing of the window.
    setAttribute(Qt::WA_DeleteOnClose);
    releaseWhenClosed([] { dm->cds_ckpdi->Close(); });
    Edit1 = addFilter(S("底盘号"), new QLineEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit4 = addFilter(S("库位"), new QLineEdit);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    ComboBox1 = addFilter(S("状态"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setItems({S("所有"), S("未检查"), S("已检查")});
    ComboBox1->setListOnly(true);
    ComboBox1->setText(S("所有"));
    fgsh_edt = addFilter(S("销售网点"), new QLineEdit);
    fgsh_edt->setObjectName(QStringLiteral("fgsh_edt"));
    grid()->setColumns({{"htbh", S("订单编号")},  {"zt", S("状态")},       {"yhmc", S("客户名称")},
                        {"lxr", S("联系人")},     {"lxrdh", S("联系电话")}, {"sfzh", S("身份证号")},
                        {"kprq", S("开票日期")},  {"dph", S("底盘号")},     {"xh", S("车型")},
                        {"clys", S("车辆颜色")},  {"xsy", S("销售员")},     {"sp", S("上牌状态")},
                        {"spr", S("上牌人")},     {"sprq", S("上牌日期")},  {"cph", S("车牌号")},
                        {"kw", S("库位")},        {"fdjh", S("发动机号")},  {"wlh", S("物料号")},
                        {"cpms", S("产品描述")},  {"fgsh", S("销售网点")}});
    // Only the displayed text changes; the field keeps its code, which the methods below compare
    // with "2" and "3". A code other than these two keeps its own text but is still drawn in red.
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        const QString zt = cell.value.toString().trimmed();
        if (zt == QLatin1String("2")) style.text = S("未检查");
        if (zt == QLatin1String("3")) style.text = S("已检查");
        style.foreground = Qt::red;
    });
    searchAction = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B050201")}, [this] { search(); });
    helpAction = addAction({.caption = S("帮助")}, [] {});
    closeAction = addAction({.caption = S("关闭")}, [this] { close(); });
    pdi_spbtn = addAction({.caption = S("确认"), .rightCode = QStringLiteral("B050202")}, [this] { confirmPdi(); });
    pdi_spbtn->setObjectName(QStringLiteral("pdi_spbtn"));
    pdi_spbtn->setToolTip(S("对通过PDI检查的车辆进行确认"));
    open_spbtn = addAction({.caption = S("交车"), .rightCode = QStringLiteral("B050203")}, [this] { handOver(); });
    open_spbtn->setObjectName(QStringLiteral("open_spbtn"));
    exportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B050205"), .needsRow = dataSet()}, [this] {
        Tshuchu_f dialog(this);
        dialog.ExecuteExport(grid(), QStringLiteral("ckcl"), S("出库处理"));
    });
    // The batch asks for the same right as the single confirmation, B050202, so both are granted
    // or withheld together.
    plqr_btn = addAction({.caption = S("批量确认"), .rightCode = QStringLiteral("B050202")}, [this] { confirmAll(); });
    plqr_btn->setObjectName(QStringLiteral("plqr_btn"));
    plqr_btn->setToolTip(S("对通过PDI检查的车辆进行确认"));
}

// The branch must be filled in before search(), because buildQuery() reads it from the entry. An
// operator who belongs to a branch sees that branch's contracts from the first query on and cannot
// edit the filter; with an empty BranchCode the entry stays open.
void Tckclf::firstShown() {
    ListForm::firstShown();
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    search();
}

// A closed or empty dataset gives an empty string, so callers can compare the result without
// testing for a row first. The value is trimmed, which the exact comparisons of zt, sp and yhqr
// rely on.
QString Tckclf::text(const char* field) const {
    ClientDataSet* ds = dataSet();
    return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed() : QString();
}

// The dealer condition is there whatever the filters say. The choice "所有" adds no condition on zt,
// the chassis number is matched with "like", and location and branch must be equal.
QueryBuilder Tckclf::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from view_ckpdi"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    if (ComboBox1->text() == S("未检查")) q.where(QStringLiteral("zt = '2'"));
    if (ComboBox1->text() == S("已检查")) q.where(QStringLiteral("zt = '3'"));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit1->text().trimmed()));
    q.optional(QStringLiteral("kw = :kw"), QStringLiteral("kw"), Edit4->text().trimmed());
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), fgsh_edt->text().trimmed());
    // By contract number, the same on every backend (the view itself has no order).
    q.orderBy(QStringLiteral("htbh"));
    return q;
}

// The approval is checked before the state and before the question, so the operator is asked only
// about a contract that can go on.
void Tckclf::confirmPdi() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), text("htbh"), true)) return;
    if (text("zt") != QLatin1String("2")) return tell(S("该车已经做过检查了."));
    // The question names the contract and its customer: the operator sees which record is meant.
    if (!ask(S("订单编号：%1  客户名称：%2\n该车确实通过PDI检查了吗？").arg(text("htbh"), text("yhmc"))))
        return;
    // It starts as false, so that a caught exception and a result other than 1 end in the same
    // failure message.
    bool confirmed = false;
    try {
        confirmed = confirmOnServer(text("htbh"));
    } catch (const Error&) {
        LogCaught();
    }
    tell(confirmed ? S("PDI检查通过信息已成功写入销售订单。") : S("PDI检查通过信息确认失败。"));
    ReopenQuietly(*ds);
}

void Tckclf::confirmAll() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!ask(S("以下车辆确实通过PDI检查了吗？"))) return;
    // The batch passes no approval a single confirmation would need: a contract whose approval is
    // not done stays as it is, and the run's last message names it with its pending step.
    QStringList held;
    // The list is captured by reference: the note is put together when it is called, and so names
    // whatever the loop has held back up to then.
    auto heldNote = [&held] {
        return held.isEmpty() ? QString()
                              : S("\n以下合同还未完成审核流程，未做确认：\n") + held.join(QLatin1Char('\n'));
    };
    // The loop moves the dataset's own cursor, so text() answers for the contract being handled in
    // each round.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (text("zt") != QLatin1String("2")) continue;
        // The last argument is false here, where confirmPdi() passes true. The pending step is
        // taken from cds_pub directly after the refusal, so no call that reuses cds_pub may come
        // between the two.
        if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), text("htbh"), false)) {
            held << S("合同:") + text("htbh") + S("（'") +
                        dm->cds_pub->FieldByName(QStringLiteral("dshj")).AsString().trimmed() + S("'环节）");
            continue;
        }
        try {
            confirmOnServer(text("htbh"));
        } catch (const Error& e) {
            LogCaught();
            // The first exception ends the run, and the rows after it are not tried. The error's
            // own text is left out where RefusalTold(e) answers true; the held contracts are named
            // in either case.
            return tell(S("合同:") + text("htbh") + S(" PDI检查通过信息确认失败，错误原因：") +
                        (RefusalTold(e) ? QString() : e.message()) + heldNote());
        }
    }
    tell(S("PDI检查通过信息已成功写入销售订单。") + heldNote());
    ReopenQuietly(*ds);
}

void Tckclf::handOver() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // A state other than "3" ends here, so a contract has to be confirmed before its vehicle can
    // leave.
    if (text("zt") != QLatin1String("3")) return tell(S("该车还未进行PDI检查，不能出库。"));
    // Only contracts whose payment method contains "按揭" go through these checks. A missing
    // registration can be overridden by the operator, an unconfirmed bank payment or a shortfall
    // cannot: yfk 50000 against ygzje 60000 is refused, while equal amounts pass.
    if (text("fkfs").contains(S("按揭"))) {
        if (text("sp") != QLatin1String("1") &&
            MessageBox(S("该按揭用户还未上牌，要继续交车吗。"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
            return;
        if (text("yhqr") != QLatin1String("1")) return tell(S("按揭客户未确认到款,不能交车。"));
        if (ds->FieldByName(QStringLiteral("yfk")).AsFloat() < ds->FieldByName(QStringLiteral("ygzje")).AsFloat())
            return tell(S("按揭客户未交足款,不能交车。"));
    }
    // The dialog is a local object and is gone once ExecModal() returns. Everything it needs from
    // the row is copied in beforehand, the customer's name into both Edit2 and Edit4.
    Thtjcf handover(this);
    handover.Edit1->setText(text("dph"));
    handover.Edit2->setText(text("yhmc"));
    handover.Edit4->setText(text("yhmc"));
    handover.Edit5->setText(text("sfzh"));
    handover.Edit3->setText(text("xsy"));
    handover.MaskEdit1->setText(ContractToday());
    handover.CustomerPhone = text("lxrdh");
    ExecModal(handover);
}

} // namespace tarvik
