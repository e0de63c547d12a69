/*
 * Edits one vehicle record in place on the shared dataset dm->cds_clcx, so the row the query shows
 * is the row being changed. Opening the dialog lifts the read-only flags of its fields and closing
 * puts them back. In between, confirming runs a fixed chain: both dates checked, the record posted
 * and applied, the copies refreshed on the server, a changed purchase price logged. A refused
 * date, a failed save or a failed refresh ends the chain there and leaves the dialog open.
 */
#include "stock/clcxbj.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/queries.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "stock/clcxsql.h"
#include "stock/cljjtz.h"

#include <QDate>

namespace tarvik {

namespace {

// One row of the dialog. Where readOnly and dateButton are both set, as for fprq, the value comes
// from the button and not from typing.
struct RecordField {
    const char* field;
    const char* label;
    Editor editor;
    bool readOnly;
    bool dateButton;
};

// The fields in the dialog's order: what identifies the vehicle is shown only.
const RecordField kRecordFields[] = {
    {"dph", "底盘号", Editor::Text, true, false},        {"wlh", "物料号", Editor::Text, true, false},
    {"cx", "车系", Editor::Text, true, false},           {"xh", "车型", Editor::Text, true, false},
    {"ys", "颜色", Editor::Text, true, false},           {"pzlx", "配置类型", Editor::Text, true, false},
    {"jxsjc", "经销商简称", Editor::Text, true, false},  {"jxsh", "经销商号", Editor::Text, true, false},
    {"pp", "品牌", Editor::Text, true, false},           {"jxsysrq", "入库日期", Editor::Date, false, false},
    {"fdjh", "发动机号", Editor::Text, false, false},    {"zzxsrq", "出库日期", Editor::Date, false, false},
    {"pch", "批次号", Editor::Text, false, false},       {"hgzh", "合格证号", Editor::Text, false, false},
    {"hgzrq", "合格证日期", Editor::Text, false, false}, {"scrq", "生产日期", Editor::Text, false, false},
    {"sffph", "三方发票号码", Editor::Text, false, false}, {"sffprq", "三方出票日期", Editor::Text, true, true},
    {"xsj", "销售指导价", Editor::Digits, false, false}, {"jj", "进价", Editor::Digits, false, false},
    {"memo", "备注", Editor::Text, false, false},        {"fph", "发票号码", Editor::Text, false, false},
    {"fprq", "发票日期", Editor::Text, true, true},
};

} // namespace

Tclcxbjf::Tclcxbjf(QWidget* parent) : RecordEntryForm(dm->cds_clcx, parent) {
    setObjectName(QStringLiteral("clcxbjf"));
    setWindowTitle(S("车辆信息修改"));
    setCloseQuestion(S("你已对此记录做了一些修改，要放弃修改吗？"), S("警告"));
    ClientDataSet& ds = *dm->cds_clcx;
    // The flags sit on the dataset's fields, not on the grid, so they would block this dialog too.
    // Lookup fields stay locked; the names of the others are kept for the destructor.
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i).ReadOnly() && !ds.Fields(i).IsLookup()) {
            lockedInGrid_ << ds.Fields(i).FieldName();
            ds.Fields(i).SetReadOnly(false);
        }
    for (const RecordField& f : kRecordFields) {
        QWidget* control = addField({.field = QLatin1String(f.field),
                                     .label = S(f.label),
                                     .editor = f.editor,
                                     .readOnly = f.readOnly});
        if (f.dateButton) AddDateButton(control, master(), QLatin1String(f.field));
    }
    qr_btn = addAction({.caption = S("确认")}, [this] { qr_btnClick(); });
    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
}

Tclcxbjf::~Tclcxbjf() {
    // FindField is used because a field noted at opening may be gone from the dataset by now; such
    // a name is passed over.
    for (const QString& f : lockedInGrid_)
        if (Field* field = dm->cds_clcx->FindField(f)) field->SetReadOnly(true);
}

void Tclcxbjf::firstShown() {
    // The base for the price comparison in qr_btnClick. It is taken once, so a second try after a
    // failed save still compares with the price first shown.
    OriginalPrice = value("jj");
}

// Answers an empty string for a missing dataset, a closed one or an unknown field, so callers need
// no checks of their own.
QString Tclcxbjf::value(const char* field) const {
    const ClientDataSet* ds = master();
    const Field* f = ds && ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Not the platform save: the dates checked in their own words, the vehicle's copies refreshed after the
// write.
void Tclcxbjf::qr_btnClick() {
    ClientDataSet& ds = *master();
    const QString dph = value("dph");
    const QString rkrq = ControlText(control(QStringLiteral("jxsysrq"))).trimmed();
    // The length is tested beside the calendar check; "20240230" has eight digits but is refused
    // as no real day.
    if (rkrq.size() != 8 || !QDate::fromString(rkrq, QStringLiteral("yyyyMMdd")).isValid()) {
        MessageBox(S("入库日期输入有误，请重新输入！"), S("警告"), MsgIcon::Warning);
        control(QStringLiteral("jxsysrq"))->setFocus();
        return;
    }
    const QString out = ControlText(control(QStringLiteral("zzxsrq"))).trimmed();
    // Unlike the receiving date this one may stay empty, for a vehicle that has not gone out.
    if (!out.isEmpty() && (out.size() != 8 || !QDate::fromString(out, QStringLiteral("yyyyMMdd")).isValid())) {
        MessageBox(S("出库时间输入有误，请重新输入！"), S("警告"), MsgIcon::Warning);
        control(QStringLiteral("zzxsrq"))->setFocus();
        return;
    }
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QStringLiteral("rkrq")).SetAsString(rkrq);
    // cksj carries a time after the day: "20240315" becomes "20240315000000", and an empty
    // outbound date empties it as well.
    ds.FieldByName(QStringLiteral("cksj")).SetAsString(out.isEmpty() ? QString() : out + QStringLiteral("000000"));
    ds.Post();
    // Must come before the refresh: the server procedure is given nothing but the chassis number,
    // so the corrected values have to be stored already.
    if (!ApplyChanges(ds)) {
        MessageBox(S("   信息保存失败！    "), S("信息"), MsgIcon::Warning);
        return;
    }
    try {
        ExecuteWith(*dm->cds_tmp, VehicleQuerySql("clcx_refresh_copies"), {{QStringLiteral("dph"), dph}});
    } catch (const Error& e) {
        // The record itself is saved at this point. Returning here skips the price log and keeps
        // the dialog open, so confirming again repeats the refresh.
        LogCaught();
        MessageBox(S("车辆信息更新失败，错误原因：") + (RefusalTold(e) ? QString() : e.message()), S("提示"),
                   MsgIcon::Information);
        return;
    }
    MessageBox(S("   信息保存成功！    "), S("信息"), MsgIcon::Information);
    // The two prices are compared as trimmed text, not as numbers.
    if (value("jj") != OriginalPrice.trimmed()) AppendPriceChangeLog(dph, OriginalPrice, value("jj"), rkrq);
    accept();
}

} // namespace tarvik
