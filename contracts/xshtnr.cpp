/*
 * Shows the current contract row for correction and stores it with server statements in one
 * transaction instead of applying the row's change log. The constructor declares which values may
 * be typed, and four dates can be set only through buttons that lead to pickDate. The row is the
 * state the parts share: editors and buttons write into it, and save_btnClick reads from it what
 * goes to the server. Once the transaction has succeeded, the local change log is merged and the
 * form closes.
 */
#include "contracts/xshtnr.h"

#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "pricing/pricetree.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "prospects/visitforms.h"

#include <QLineEdit>

namespace tarvik {

using prompts::tell;

Txshtnrf::Txshtnrf(QWidget* parent) : ContractCorrectionForm("xshtnrf", parent) {
    // Stores the opposite of `editable` as readOnly, so `false` in the calls below means shown but
    // not typed over.
    const auto field = [this](const char* f, const char* label, bool editable, Editor editor = Editor::Text,
                              QStringList codes = {}) {
        addField({.field = QString::fromLatin1(f),
                  .label = S(label),
                  .editor = editor,
                  .codes = std::move(codes),
                  .readOnly = !editable});
    };
    field("dph", "底盘号", false);
    field("htbh", "合同编号", false);
    // The empty first entry lets this value be taken back; `fplx` below offers no empty choice.
    field("yjxsh", "车辆性质", true, Editor::Combo, {QString(), S("买断"), S("大客户"), S("调拨")});
    field("cx", "车系", false);
    field("xh", "车型", false);
    field("clys", "颜色", false);
    field("yhmc", "客户名称", false);
    field("lxr", "联系人", false);
    // The dates are chosen through their buttons only.
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"qyrq", "签约日期"}, {"kprq", "开票日期"}, {"jcrq", "交车日期"}, {"jssj", "结账日期"}}) {
        field(f, label, false);
        const QString name = QString::fromLatin1(f);
        // The name is captured by value because the loop variables are gone by the time the button
        // is pressed.
        AddFieldButton(this, name, QStringLiteral("..."), [this, name] { pickDate(name); });
    }
    field("fplx", "发票类型", true, Editor::Combo, {S("增值税"), S("普通")});
    field("kpmc", "开票名称", true);
    field("fph", "发票号", true);
    field("kpje", "开票金额", false, Editor::Digits);
    field("jj", "进价", false, Editor::Digits);
    field("wddbj", "二级渠道佣金", true, Editor::Digits);
    field("fgsbxyj", "二级保险佣金", true, Editor::Digits);
    field("sjbxyhjezjc", "主机厂赠保金额", true, Editor::Digits);
    field("sjdktxzjc", "主机厂贷款贴息", true, Editor::Digits);
    field("cbgs", "承保公司", true, Editor::Combo);
    // This list comes from a query through a callback, unlike the fixed codes of `yjxsh` and
    // `fplx`.
    FieldCombo(this, QStringLiteral("cbgs"), [] { return DistinctValues(HtFollowSql("insurers"), {}); }, true);
    field("memo", "备注", true);
}

// Trimmed, so a value made of blanks counts as empty when save_btnClick decides which statements
// to run.
QString Txshtnrf::text(const char* field) const {
    return master()->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

// Three of the dates go through the shared PickDateInto; `jssj` is put together here because it
// carries a time as well.
void Txshtnrf::pickDate(const QString& field) {
    ClientDataSet& ds = *master();
    if (!ds.Active()) return;
    if (field != QLatin1String("jssj")) {
        PickDateInto(ds, field, this);
        return;
    }
    Tsjxz_f picker(this);
    QString day;
    picker.PickDate(day);
    // Without a chosen day the method ends before Edit, so the row keeps its state and its old
    // value.
    if (day.isEmpty()) return;
    QString date, time;
    // Only the time of this answer is used; the day remains the one picked, even if it is not
    // today.
    GetServerDate(&date, &time);
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(field).SetAsString(day + time);
}

// Not the platform save: the contract, its archive rows and its receipts are written by the server's
// statements.
void Txshtnrf::save_btnClick() {
    ClientDataSet& ds = *master();
    if (!ds.Active()) return;
    // A field can be written only in edit or insert state, and a row nobody has typed in is still
    // in browse state.
    if (ds.State() != dsEdit && ds.State() != dsInsert) ds.Edit();
    ds.FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    // Finishes the pending edit, so the values gathered below come from the posted row.
    ds.CheckBrowseMode();
    // One set of values serves the three statements, and ParamsUsedBy picks from it for each.
    // `kpje` and `jj` are absent because the form only shows them; a new editable field has to be
    // added here too, or its value stays on this side.
    const Params values{
        {QStringLiteral("jxsh"), DealerCode},
        {QStringLiteral("htbh"), text("htbh")},
        {QStringLiteral("dph"), text("dph")},
        {QStringLiteral("yjxsh"), text("yjxsh")},
        {QStringLiteral("qyrq"), text("qyrq")},
        {QStringLiteral("kprq"), text("kprq")},
        {QStringLiteral("jcrq"), text("jcrq")},
        {QStringLiteral("jssj"), text("jssj")},
        {QStringLiteral("fplx"), text("fplx")},
        {QStringLiteral("kpmc"), text("kpmc")},
        {QStringLiteral("fph"), text("fph")},
        {QStringLiteral("wddbj"), ds.FieldByName(QStringLiteral("wddbj")).AsFloat()},
        {QStringLiteral("fgsbxyj"), ds.FieldByName(QStringLiteral("fgsbxyj")).AsFloat()},
        {QStringLiteral("sjbxyhjezjc"), ds.FieldByName(QStringLiteral("sjbxyhjezjc")).AsFloat()},
        {QStringLiteral("sjdktxzjc"), ds.FieldByName(QStringLiteral("sjdktxzjc")).AsFloat()},
        {QStringLiteral("cbgs"), text("cbgs")},
        {QStringLiteral("memo"), ds.FieldByName(QStringLiteral("memo")).AsString()},
        {QStringLiteral("UpdateRQ"), text("UpdateRQ")},
    };
    // The contract, its archive rows and its receipts are stored together or not at all.
    SqlBatch statements{{HtFollowSql("correct_contract"), ParamsUsedBy(HtFollowSql("correct_contract"), values)}};
    // A contract with a chassis number but no settlement date runs two statements; one with both
    // runs three, and one with neither runs only the first.
    if (!text("dph").isEmpty())
        statements.append({HtFollowSql("correct_archive"), ParamsUsedBy(HtFollowSql("correct_archive"), values)});
    if (!text("jssj").isEmpty())
        statements.append(
            {HtFollowSql("correct_receipt_times"), ParamsUsedBy(HtFollowSql("correct_receipt_times"), values)});
    // On failure the form stays open and the change log is kept, so the user can correct the input
    // and save again.
    if (!RunInOneTransaction(statements)) {
        tell(S("信息保存失败。"));
        return;
    }
    // The server already holds these values. Merging makes the local edits count as stored, so a
    // later apply of this dataset does not send them a second time.
    ds.MergeChangeLog();
    tell(S("信息保存成功。"));
    accept();
}

} // namespace tarvik
