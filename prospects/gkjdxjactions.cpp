// The prospect editor's buttons: follow-ups, messages, audit and its undoing, the order, copies to
// and from the other system, the required-field settings and the vehicle data (part of the unit
// gkjdxj).

#include "prospects/gkjdxj.h"

#include "core/datam.h"
#include "core/dealerlink.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/devices/devices.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"
#include "prospects/btx.h"
#include "prospects/gkjdgj.h"
#include "prospects/khdasql.h"
#include "prospects/khscsjml.h"
#include "prospects/khscsjnr.h"

namespace tarvik {

// ---------------------------------------------------------------- buttons

void Tgkjdxjf::gj_btnClick() {
    // Until the follow-up dataset has been opened there is nowhere to put a row, so the button
    // does nothing and says nothing.
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active()) return;
    // A contract number on the prospect ends its follow-ups. text() trims, so a number of nothing
    // but blanks counts as none and lets the entry go on.
    if (!text(QStringLiteral("htbh")).isEmpty()) {
        ShowInfo(S("该客户已经签约购车，不能再做跟进。"));
        return;
    }
    // The row is appended and filled before the entry form is built, so the form opens on a row
    // that already belongs to this prospect: the dealer code and the reception number tie it to
    // the record, and the time is the server's, not that of the local clock.
    gj->Append();
    gj->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    gj->FieldByName(QStringLiteral("zyh")).SetAsString(text(QStringLiteral("zyh")));
    gj->FieldByName(QStringLiteral("gjr")).SetAsString(OperatorName);
    gj->FieldByName(QStringLiteral("gjsj")).SetAsString(GetServerTimeStamp());
    gj->FieldByName(QStringLiteral("fs")).SetAsString(S("去电"));
    Tgkjdgjf entry(this);
    // Set only on this path; gjGridDblClick leaves EntryMode at its default because there the row
    // exists already.
    entry.EntryMode = QStringLiteral("new");
    entry.Prospect = this;
    ExecModal(entry);
}

// Opens the current follow-up for editing. An empty grid has no row to edit, hence the early
// return.
void Tgkjdxjf::gjGridDblClick() {
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active() || gj->IsEmpty()) return;
    // A name in qrr marks the follow-up as approved. Such a row still opens, but with its save
    // button off, so it can be read and not saved from there.
    const bool approved = !gj->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty();
    gj->Edit();
    Tgkjdgjf entry(this);
    entry.Prospect = this;
    if (approved) entry.save_btn->setEnabled(false);
    ExecModal(entry);
}

// Shows the dealer's customer levels in one box, a line per row in the order the query gives: a
// row with lb "A " and ms " buys soon" becomes "A: buys soon". Both parts are trimmed, so padding
// in the columns does not show.
void Tgkjdxjf::sm_btnClick() {
    QStringList lines;
    PrivateQuery q;
    q.open(KhdaSql("level_help"), Params{{QStringLiteral("jxsh"), DealerCode}});
    for (q->First(); !q->Eof(); q->Next())
        lines << q->FieldByName(QStringLiteral("lb")).AsString().trimmed() + QStringLiteral(": ") +
                     q->FieldByName(QStringLiteral("ms")).AsString().trimmed();
    MessageBox(lines.join(QLatin1Char('\n')), S("客户类别说明"), MsgIcon::Information);
}

namespace {

// A form of a later subsystem, by its class name; tells the operator when it is not there yet.
QWidget* laterForm(const char* className) {
    // The class is named by text, which spares this unit the header of the form. The caller gets
    // the null pointer as well as the operator getting the message, so it must test the result but
    // need not speak again.
    QWidget* w = Forms().create(QString::fromUtf8(className));
    if (!w) ShowInfo(QString::fromUtf8(kNotProvided));
    return w;
}

} // namespace

// Sends a message to the prospect through a dialog known only by name. A null widget and a widget
// that is no dialog leave by the same path: qobject_cast gives null for both, and deleting a null
// pointer does nothing.
void Tgkjdxjf::dx_btnClick() {
    QWidget* w = laterForm("Tfdx");
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) {
        delete w;
        return;
    }
    // The dialog is filled through Qt properties, since its class is not known here; the property
    // names are therefore the whole contract and the compiler does not check them.
    dialog->setProperty("SmsAccountKey", DealerCode);
    // The recipient is read from the controls and not from the dataset, so it is what stands on
    // the screen. The casts are used unchecked: lxdh and khdw must keep editors derived from
    // QLineEdit.
    dialog->setProperty("RecipientMobile",
                        qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed());
    dialog->setProperty("RecipientName",
                        qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")))->text().trimmed());
    dialog->setProperty("SmsSenderCode", OperatorCode);
    ExecModal(*dialog);
    // The dialog belongs to this method from its creation on and has to be deleted after the modal
    // run.
    delete dialog;
}

// Stamps the audit on the record. The page change and OpenMode "sh" come before the later checks,
// so a prospect already audited is still shown on the audit page, index 2, the third one added by
// buildPages.
void Tgkjdxjf::sh_btnClick() {
    ClientDataSet* list = dm->cds_gkjd;
    if (!list->Active()) return;
    Pages->setCurrentIndex(2);
    OpenMode = QStringLiteral("sh");
    if (list->IsEmpty()) return;
    if (!text(QStringLiteral("qrr")).isEmpty()) {
        ShowInfo(S("该潜在客户信息已经审核."));
        return;
    }
    ClientDataSet* ds = master();
    // Only a browsing dataset is switched to edit; one already being edited or inserted keeps its
    // state and its pending values. The stamp is not posted here, unlike in cxsh_btnClick, so it
    // waits in the record until that is saved.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("qrr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("qrsj")).SetAsString(GetServerTimeStamp());
}

// Takes the audit back and saves at once: the dataset is posted first, then saveStored writes it,
// and its result picks the message.
void Tgkjdxjf::cxsh_btnClick() {
    if (MessageBox(S("确认要撤销审核吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    // Name, time and remark go together. Emptying qrr is what counts, since sh_btnClick takes any
    // text in it for an audit already made.
    for (const char* f : {"qrr", "qrsj", "shpz"})
        ds->FieldByName(QString::fromUtf8(f)).Clear();
    ds->Post();
    ShowInfo(saveStored() ? S("撤销审核成功。") : S("撤销审核失败。"));
}

// Starts a sales contract from the prospect. The audit check and all copied values read the
// current row of the list dm->cds_gkjd, not the editor's own dataset.
void Tgkjdxjf::dd_btnClick() {
    ClientDataSet* list = dm->cds_gkjd;
    if (!list->Active() || list->IsEmpty()) return;
    if (list->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty()) {
        ShowInfo(S("该潜在客户信息还未审核。"));
        return;
    }
    // Asked before the contract dataset is touched, so that a missing contract editor leaves no
    // half-filled row behind in dm->cds_xsht.
    if (!Forms().contains(QStringLiteral("Txshtxjf"))) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    ClientDataSet* contract = dm->cds_xsht;
    // The condition 1=0 matches no row, so the dataset gets its columns without loading a single
    // contract. One that is open already is used as it stands.
    if (!contract->Active()) OpenWith(*contract, QStringLiteral("select * from xsht where 1=0"));
    contract->Append();
    // Skips a field the contract dataset does not have, so a column that is absent there costs
    // only its default and not the whole contract.
    auto set = [contract](const char* field, const QString& value) {
        if (Field* f = contract->FindField(QString::fromUtf8(field))) f->SetAsString(value);
    };
    auto from = [list](const char* field) {
        return list->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
    };
    set("ywlx", S("新车销售"));
    set("xslx", CurrentSiteProfile().showroomSalesType ? S("展厅") : from("xslx"));
    set("jxsh", DealerCode);
    set("rq", ServerDateCompact);
    set("qyrq", ServerDateCompact);
    set("qydz", S("本公司"));
    set("jcdd", S("本公司"));
    set("fkfs", S("现款"));
    set("mhq", S("无"));
    set("ty", S("无"));
    set("ylf", QStringLiteral("0"));
    set("gkjdh", from("zyh"));
    set("yhmc", from("khdw"));
    set("xsy", from("czy"));
    // 信息来源 too: the contract refuses to save without it, and the prospect knows it.
    for (const char* f : {"dz", "dh", "lxr", "sfzh", "cz", "yb", "gcyt", "xxly"})
        set(f, from(f));
    set("lxrdh", from("lxdh"));
    set("spfkfs", PlateFeePayMode);
    set("bxfkfs", CurrentSiteProfile().prospectContractsCollectInsurance ? S("代收") : InsurancePayMode);
    // These four flags start with an explicit "否" instead of staying empty.
    for (const char* f : {"bxyhdf", "dkhbtdf", "zhbtdf", "qybtdf"})
        set(f, S("否"));
    // The values travel in the appended row of dm->cds_xsht; the editor itself is told only the
    // mode. It is owned here and deleted after the modal run.
    auto* editor = qobject_cast<QDialog*>(Forms().create(QStringLiteral("Txshtxjf")));
    if (!editor) return;
    editor->setProperty("OpenMode", QStringLiteral("new"));
    ExecModal(*editor);
    delete editor;
}

void Tgkjdxjf::fy_btnClick() {
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active() || gj->IsEmpty()) return;
    const QString file = gj->FieldByName(QStringLiteral("wjm")).AsString().trimmed();
    // A follow-up without a recording, or a false HookDetect(0), ends quietly. Only a failure
    // after this point brings the message.
    if (file.isEmpty() || !PhoneBox().HookDetect(0)) return;
    const QString recording = JoinUnderFolder(GetExeDir() + QStringLiteral("/call"), file);
    // The file name comes from the record, so it is joined through JoinUnderFolder to the "call"
    // folder beside the program. An empty path counts as a failure, and the short-circuit keeps it
    // from reaching StartPlayFile.
    if (recording.isEmpty() || !PhoneBox().StartPlayFile(0, recording)) ShowInfo(S("无法播放录音！"));
}

// 复制 and 提取: the prospect into the maker's system and back; the button rests while the copy
// runs, and the copy's own messages are all the operator hears of it.
void Tgkjdxjf::copyWithOtherSystem(FormAction* button, bool toOther) {
    OtherDealerSystemLink* link = DealerSystemLink();
    if (!link) return ShowInfo(QString::fromUtf8(kNotProvided));
    // The destructor enables the button again on every way out, an exception in the copy included.
    // The guard stands before the button is disabled, and after the test for a missing link, which
    // therefore never touches the button.
    struct Rest {
        FormAction* b;
        ~Rest() { b->setEnabled(true); }
    } rest{button};
    button->setEnabled(false);
    if (toOther)
        link->CopyToOtherSystem(DealerBrand, S("潜在客户"), *dm->cds_gkjdxj, this, LinkWorkDataSet());
    else
        link->CopyFromOtherSystem(DealerBrand, S("潜在客户"), *dm->cds_gkjdxj, this, LinkWorkDataSet());
}

void Tgkjdxjf::fz_btnClick() {
    copyWithOtherSystem(fz_btn, true);
}

void Tgkjdxjf::tq_btnClick() {
    copyWithOtherSystem(tq_btn, false);
}

// Hands the whole editor to the outside fetch, if there is one. Its button is created hidden by
// buildPages.
void Tgkjdxjf::q_btnClick() {
    if (OutsideSystemFetch* fetch = OutsideFetch()) return fetch->FetchProspect(this);
    ShowInfo(QString::fromUtf8(kNotProvided));
}

void Tgkjdxjf::btx_btnClick() {
    Tbtx_f::ShowRequiredFieldSettings(RequiredFieldCandidates(), QStringLiteral("gkjdxjf"), QString(), this);
}

void Tgkjdxjf::sjxx_btnClick() {
    // The test drives of this prospect, read into a test-drive list that is never shown, and the
    // test-drive entry on them.
    Tkhscsjmlf list;
    // Restricted by both the reception number and the dealer code, so an equal number at another
    // dealer does not bring its test drives in.
    OpenWith(*list.cds_khscsj, KhdaSql("test_drives_of_prospect"),
             {{QStringLiteral("glzyh"), text(QStringLiteral("zyh"))}, {QStringLiteral("jxsh"), DealerCode}});
    // The entry keeps a pointer to the list, so the list must outlive it; declared in this order,
    // the entry is destroyed first.
    Tkhscsjnrf entry(&list);
    ExecModal(entry);
}

// Pairs of field name and title. The name is the key, because titles repeat: "车型", "排量" and "价格"
// each stand for both competitor cars, as in dzxh and dzxh2. A field renamed in buildPages must be
// renamed here too.
QVector<QPair<QString, QString>> Tgkjdxjf::RequiredFieldCandidates() {
    static const char* const pairs[][2] = {
        {"sf", "省份"},
        {"cs", "城市"},
        {"xq", "县"},
        {"szqy", "乡镇街道"},
        {"dz", "地址"},
        {"pjyq", "洽谈内容"},
        {"nld", "年龄段"},
        {"zy", "从事行业"},
        {"stry", "随同人员"},
        {"sxrs", "随行人数"},
        {"jtfs", "交通方式"},
        {"ytjz", "言谈举止"},
        {"lfcs", "到店此处"},
        {"xslx", "销售类型"},
        {"xxly", "信息来源"},
        {"gcxz", "购车形态"},
        {"dzcx", "参考竞品"},
        {"lffs", "客户来源"},
        {"gcyt", "购车用途"},
        {"gzd", "关注点"},
        {"clspd", "车辆上牌地"},
        {"sj", "是否试驾"},
        {"qh", "区号"},
        {"yb", "邮编"},
        {"dh", "电话"},
        {"cz", "传真"},
        {"email", "电子信箱"},
        {"sfzh", "身份证号"},
        {"gzdw", "工作单位"},
        {"zw", "职务"},
        {"grah", "个人爱好"},
        {"jl", "驾龄"},
        {"qqwx", "QQ/微信"},
        {"xcgjrq", "要求跟进日期"},
        {"zzdb", "着装打扮"},
        {"hyqk", "婚姻状况"},
        {"jtcy", "家庭类型"},
        {"xg", "性格"},
        {"bz", "备注及建议"},
        {"xxlymemo", "来源描述"},
        {"schdmc", "市场活动"},
        {"jsr", "推荐人"},
        {"jsrdh", "推荐人电话"},
        {"ylxh", "原来车型"},
        {"dzxh", "车型"},
        {"dzpl", "排量"},
        {"dzjg", "价格"},
        {"dzcx2", "参考竞品2"},
        {"dzxh2", "车型"},
        {"dzpl2", "排量"},
        {"dzjg2", "价格"},
        {"ghyy", "关怀意愿"},
        {"clsyd", "车辆使用地"},
        {"fqfk", "是否分期付款"},
        {"zhyx", "置换意向"},
        {"pgyx", "评估意向"},
        {"gcyq", "购车预期"},
        {"xh2", "欲购车型2"},
        {"jpgzd1", "竞品1关注点"},
        {"jpgzd2", "竞品2关注点"},
        {"ecjqrq", "二次到店日期"},
        {"gjcs", "跟进次数"},
        {"xstj", "销售途径"},
    };
    QVector<QPair<QString, QString>> out;
    // The literals are UTF-8 bytes and are converted explicitly, so the titles do not depend on
    // the system's code page.
    for (const auto& p : pairs)
        out.append({QString::fromUtf8(p[0]), QString::fromUtf8(p[1])});
    return out;
}

} // namespace tarvik
