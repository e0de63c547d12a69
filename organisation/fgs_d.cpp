/*
 * Shows and edits the dealer's own profile, and lists, creates, edits, withdraws and enables the
 * dealer's outlets. The profile form works on dm->cds_dwgk and, once saved, refreshes the global
 * DealerCode and DealerShortName that the outlet list reads. The list and its editor share
 * dm->cds_fgs: the list makes the wanted row current, sets OpenMode and runs the editor modally on
 * it. OpenMode then decides how Save writes: "new" sends the row to a server statement, otherwise
 * it goes through ApplyChanges. Both editors build their boxes from a table of OutletBox and lock
 * or unlock them with SetFieldsReadOnly.
 */
#include "organisation/fgs_d.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/fgs.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace tarvik {

namespace {

const QString kOutletInfo = QStringLiteral("信息");
const QString kProfileTip = QStringLiteral("提示");

// One box of an editor's table. The defaults make a plain text box without codes or mask, so a row
// may give just a label and a field.
struct OutletBox {
    const char* label;
    const char* field;
    Editor editor = Editor::Text;
    QStringList codes = {};
    const char* mask = nullptr;
};

// The tables hold UTF-8 literals, which become QStrings here; a null mask becomes an empty
// editMask.
FieldSpec boxSpec(const OutletBox& b) {
    return {.field = QString::fromUtf8(b.field),
            .label = QString::fromUtf8(b.label),
            .editor = b.editor,
            .codes = b.codes,
            .editMask = b.mask ? QString::fromUtf8(b.mask) : QString()};
}

// One mask for the date boxes of both editors, so that they take a date in the same shape: four
// digits, two and two, parted by slashes.
const char* const kOutletDateMask = "!9999/99/99;0;_";

} // namespace

// ---------------------------------------------------------------- 单位概况

Tdwgkf_d::Tdwgkf_d(QWidget* parent) : DocumentForm(dm->cds_dwgk, parent) {
    setObjectName(QStringLiteral("dwgkf_d"));
    setWindowTitle(QStringLiteral("单位概况"));
    // The form deletes itself on closing, so it has to be created with new and not used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setCloseQuestionEnabled(false);
    setFieldsPerRow(3);
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] { close(); });
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { Save(); });
    EditAction = addAction({.caption = QStringLiteral("编辑")}, [this] { StartEditing(); });
    SaveAction->setEnabled(false);
    setSaveWords({.failed = QStringLiteral("信息保存失败"),
                  .saved = QStringLiteral("信息保存成功"),
                  .caption = kProfileTip});
    // Left open after a save, so that afterSave can lock the boxes and the user can go on viewing
    // or editing.
    setClosedBySave(false);
    ClientDataSet* ds = master();
    // The form loads its own row, the profile under DealerCode, so the caller has nothing to
    // prepare.
    OpenWith(*ds, SiteSql("dealer_profile"), {{QStringLiteral("jxsh"), DealerCode}});
    const OutletBox boxes[] = {
        {"经销商号", "jxsh"},
        {"名称", "jxsmc"},
        {"简称", "jxsjc"},
        {"邮寄地址", "dz"},
        {"邮编", "yb"},
        {"所在省份", "szsf"},
        {"所在城市", "szcs"},
        {"所在县区", "szqx"},
        {"区号", "dhqh"},
        {"传真", "cz"},
        {"电子邮箱", "email"},
        {"网址", "wz"},
        {"开户银行", "khyh"},
        {"纳税人识别号", "hm"},
        {"帐号", "zh"},
        {"启动日期", "kyrq", Editor::Text, {}, kOutletDateMask},
        {"信贷金额", "xdje"},
        {"代理区域", "ssqy"},
        {"运输里程", "lc"},
        {"形象店级别", "dj", Editor::Combo},
        {"规模", "jxsgm", Editor::Combo, {"大型站", "中型站", "小型站", "社区站", "连锁站"}},
        {"资金额度", "yzzjed"},
        {"计划上报", "jhsb", Editor::Combo, {"1", "0"}},
        {"最低协议库存", "zdkc"},
        {"收货地址", "shdz"},
        {"收货人", "shrxm"},
        {"收货人电话", "shrlxdh"},
        {"收货电话2", "shrlxdh2"},
        {"联系QQ", "QQ"},
        {"收件人", "lxr"},
        {"职务", "lxrzw"},
        {"销售热线", "lxrdh"},
        {"上传厂牌", "sccp"},
        {"上传IP", "scip"},
        {"服务站号", "fwzh"},
        {"服务站简称", "fwzjc"},
        {"品牌", "cp"},
    };
    for (const OutletBox& b : boxes)
        addField(boxSpec(b));
    // Changed between the two steps: the boxes above stand three to a row, while the remark that
    // follows takes a row to itself.
    setFieldsPerRow(1);
    addField({.field = QStringLiteral("bz"), .label = QStringLiteral("备注"), .editor = Editor::Memo});
    // The drop-down offers the bare codes "1" and "0", so the tip gives their meaning.
    if (QWidget* plan = control(QStringLiteral("jhsb")))
        plan->setToolTip(QStringLiteral("1表示需要上报，0表示不需要"));
    // Runs after the last addField, because it walks the fields the form has by then.
    SetFieldsReadOnly(*this, true);
}

void Tdwgkf_d::firstShown() {
    // Typed in upper case (never editable here: the login's dealer stays the operator's own).
    if (auto* number = qobject_cast<QLineEdit*>(control(QStringLiteral("jxsh"))))
        connect(number, &QLineEdit::textEdited, number, [number](const QString& t) {
            // textEdited fires for typing, not for setText, so the correction does not call
            // itself: ab1 becomes AB1 in one step. The comparison leaves text already in capitals
            // alone, since setText would move the cursor to the end.
            if (t != t.toUpper()) number->setText(t.toUpper());
        });
}

void Tdwgkf_d::StartEditing() {
    ClientDataSet* ds = master();
    // Without a profile row nothing is unlocked: the boxes stay grey and 保存 stays off.
    if (!ds->Active() || ds->IsEmpty()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    // Every box but the dealer number: a changed number would make the operator another dealer.
    SetFieldsReadOnly(*this, false, {QStringLiteral("jxsh")});
    SaveAction->setEnabled(true);
}

// The platform's save: the profile applied, the outcome told, the form left open and read-only again.
void Tdwgkf_d::Save() {
    // With the data set closed there is nothing to save, and the call is dropped without a
    // message.
    if (master()->Active()) save();
}

// Locks the form again and takes the saved values over into the globals. Outlet searches filter by
// DealerCode and NewOutlet writes DealerShortName into its row, so a short name changed here
// reaches the next new outlet without another login.
void Tdwgkf_d::afterSave() {
    SetFieldsReadOnly(*this, true);
    SaveAction->setEnabled(false);
    DealerCode = ControlText(control(QStringLiteral("jxsh"))).trimmed();
    DealerShortName = ControlText(control(QStringLiteral("jxsjc"))).trimmed();
}

// ---------------------------------------------------------------- 销售网点

Tfgs_d_f::Tfgs_d_f()
    : ListForm({.formName = QStringLiteral("fgs_d_f"),
                .caption = QStringLiteral("销售网点"),
                .dataSet = dm->cds_fgs,
                .keyFields = QStringLiteral("jxsh;fgsh"),
                .filtersPerRow = 2}) {
    // Closes the shared data set along with the list, so whatever uses cds_fgs next has to open it
    // again.
    releaseWhenClosed([] {
        if (dm) dm->cds_fgs->Close();
    });
    NumberEdit = addFilter(QStringLiteral("网点编号"), new QLineEdit);
    NumberEdit->setObjectName(QStringLiteral("wdbh_edit"));
    ManagerEdit = addFilter(QStringLiteral("负责人"), new QLineEdit);
    ManagerEdit->setObjectName(QStringLiteral("fzr_edit"));
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"fgsh", "网点编号"},
                        {"fgsjc", "网点简称"},
                        {"zt", "状态"},
                        {"jb", "级别"},
                        {"fdzl", "网点种类"},
                        {"fgsmc", "网点名称"},
                        {"yjjxsh", "一级经销商"},
                        {"jxsh", "经销商号"},
                        {"jxsjc", "经销商简称"},
                        {"fgsdz", "地址"},
                        {"fgsdh", "电话"},
                        {"szcs", "城市"},
                        {"yjssqy", "地市级代理区域"},
                        {"ssqy", "县级代理区域"},
                        {"szsf", "省份"},
                        {"cz", "传真"},
                        {"yb", "邮编"},
                        {"fzr", "负责人"},
                        {"fzrzw", "负责人职务"},
                        {"fzrsj", "负责人手机"},
                        {"url", "附件"},
                        {"xxy", "信息员"},
                        {"qq", "QQ"},
                        {"xxylxfs", "信息员联系方式"},
                        {"fxc", "大区"},
                        {"baclsdrq", "营业执照"},
                        {"cjsqs", "厂家授权书"},
                        {"cjsqrq", "厂家授权日期"},
                        {"gsjsqs", "工商局授权书"},
                        {"gsjbarq", "工商局备案日期"},
                        {"fb", "是否发布"},
                        {"sqsbgrq", "授权书变更日期"},
                        {"gsmcgg", "公司名称更改"},
                        {"memo", "备注"}});
    grid()->setFooterVisible(true);
    grid()->addFooterSummary(
        SummaryItem(QStringLiteral("fgsh"), SummaryKind::Count, QStringLiteral("共%1个")));
    // OpenAction is assigned further down; the lambda reads the member at the double click, by
    // which time it is set.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    // From the list, upload is allowed whatever the review says and the stored photos are not
    // asked for; the editor's own 照片 uses the defaults instead.
    PhotoAction = addAction({.caption = QStringLiteral("照片")}, [] { OpenOutletPhotos(true, false); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { NewOutlet(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenOutlet(); });
    // No question or row test is needed here: ChangeOutletState asks, and returns at once when
    // there is no row.
    WithdrawAction = addAction({.caption = QStringLiteral("注销")}, [] { ChangeOutletState(false); });
    EnableAction = addAction({.caption = QStringLiteral("启用")}, [] { ChangeOutletState(true); });
    // A branch's operator sees his own outlet only.
    if (!BranchCode.isEmpty()) {
        // Filled before the RunSearch below and then locked, so the first search and the later
        // ones carry this outlet number.
        NumberEdit->setText(BranchCode);
        NumberEdit->setReadOnly(true);
    }
    RunSearch();
}

QueryBuilder Tfgs_d_f::buildQuery() {
    QueryBuilder q(OrgSql("outlet_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("rtrim(fgsh) = :fgsh"), QStringLiteral("fgsh"),
               ValueOrNull(NumberEdit->text()));
    // instr gives the position of the typed text and 0 when it is absent, so part of a name is
    // enough. No pattern is involved, so a typed % or _ counts as itself.
    q.optional(QStringLiteral("instr(fzr, :fzr) > 0"), QStringLiteral("fzr"),
               ValueOrNull(ManagerEdit->text()));
    q.orderBy(QStringLiteral("zt, jb desc, fdzl desc"));
    return q;
}

void Tfgs_d_f::RunSearch() {
    search();
}

void Tfgs_d_f::NewOutlet() {
    ClientDataSet* ds = dataSet();
    // Append needs an open data set, and the list's may be closed; this opens it without running
    // the search.
    if (!ds->Active()) OpenWith(*ds, SiteSql("outlet_none"));
    ds->Append();
    // These three columns have no box in the editor opened below, so their values are settled
    // here.
    ds->FieldByName(QStringLiteral("xsgsdm")).SetAsString(QStringLiteral("X01"));
    ds->FieldByName(QStringLiteral("swdb")).SetAsString(QStringLiteral("区域"));
    ds->FieldByName(QStringLiteral("fxc")).SetAsString(QStringLiteral("大区"));
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
    // A new outlet gets the dealer as its own dealer and as its first-level dealer. The editor
    // keeps both boxes disabled, so the user cannot change them there.
    ds->FieldByName(QStringLiteral("yjjxsh")).SetAsString(DealerCode);
    Tfgsxj_d_f editor(this);
    // Set before the editor runs, since its Save reads it to choose the server's statement for a
    // new outlet.
    editor.OpenMode = QStringLiteral("new");
    // The row is already in insert state, so the boxes open writable at once and 编辑 stays off.
    editor.SetEditable(true);
    ExecModal(editor);
}

void Tfgs_d_f::OpenOutlet() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Tfgsxj_d_f editor(this);
    editor.OpenMode = QStringLiteral("open");
    // The constructor leaves 编辑 off, so it has to be switched on here. It is on for whichever row
    // is opened: this list does not ask OutletMayChange, as Tfgsf does.
    editor.EditAction->setEnabled(true);
    ExecModal(editor);
}

// ---------------------------------------------------------------- outlet editor

Tfgsxj_d_f::Tfgsxj_d_f(QWidget* parent) : DocumentForm(dm->cds_fgs, parent) {
    setObjectName(QStringLiteral("fgsxj_d_f"));
    setWindowTitle(QStringLiteral("销售网点"));
    setFieldsPerRow(3);
    setCloseQuestion(QStringLiteral("确认放弃保存当前信息吗？             "));
    EditAction = addAction({.caption = QStringLiteral("编辑")}, [this] { StartEditing(); });
    PhotoAction = addAction({.caption = QStringLiteral("照片")}, [] { OpenOutletPhotos(); });
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] { reject(); });
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { Save(); });
    const OutletBox boxes[] = {
        {"经销商号", "jxsh"},
        {"一级经销商号", "yjjxsh"},
        {"经销商简称", "jxsjc"},
        {"网点编号", "fgsh"},
        {"网点简称", "fgsjc"},
        {"网点名称", "fgsmc"},
        {"负责人", "fzr"},
        {"负责人职务", "fzrzw"},
        {"负责人手机", "fzrsj"},
        {"座机", "fgsdh"},
        {"传真", "cz"},
        {"默认送货城市", "szcs"},
        {"所在省份", "szsf"},
        {"代理区域（县级市）", "ssqy"},
        {"代理区域（地级市）", "yjssqy"},
        {"邮编", "yb"},
        {"地址", "fgsdz"},
        {"厂家授权书", "cjsqs"},
        {"厂家授权日期", "cjsqrq", Editor::Text, {}, kOutletDateMask},
        {"工商局授权书", "gsjsqs"},
        {"备案日期", "gsjbarq", Editor::Text, {}, kOutletDateMask},
        {"授权变更日期", "sqsbgrq", Editor::Text, {}, kOutletDateMask},
        {"营业执照", "baclsdrq"},
        {"公司名称更改", "gsmcgg"},
        {"附件", "url"},
        {"信息员", "xxy"},
        {"联系方式", "xxylxfs"},
        {"QQ", "qq"},
        {"发布", "fb", Editor::Combo, {"1", "0"}},
        {"级别", "jb", Editor::Combo, {"一级", "二级"}},
        {"网点种类", "fdzl", Editor::Combo, {"主店", "分店", "其它分店"}},
        {"上传厂牌", "sccp"},
        {"上传IP", "scip"},
        {"备注", "memo"},
    };
    for (const OutletBox& b : boxes)
        addField(boxSpec(b));
    // The same two fields are the fixed ones of SetEditable, which therefore never changes them.
    // Both must stay in the table above, as the answer of control() is used without a test.
    for (const char* fixed : {"jxsh", "yjjxsh"})
        control(QString::fromLatin1(fixed))->setEnabled(false);
    EditAction->setEnabled(false);
    SaveAction->setEnabled(false);
    SetEditable(false);
}

// Ties 保存 to the boxes, so that it is on while they can be typed in. 编辑 is left to the callers,
// since a new outlet has it off although its boxes are open.
void Tfgsxj_d_f::SetEditable(bool on) {
    SetFieldsReadOnly(*this, !on, {QStringLiteral("jxsh"), QStringLiteral("yjjxsh")});
    SaveAction->setEnabled(on);
}

void Tfgsxj_d_f::StartEditing() {
    ClientDataSet* fgs = master();
    // A row that 照片 has already put into edit state is left as it is.
    if (fgs->State() == dsBrowse) fgs->Edit();
    SetEditable(true);
    EditAction->setEnabled(false);
}

// Not the platform save: a new outlet is written with its parameter rows by the server's statement.
void Tfgsxj_d_f::Save() {
    ClientDataSet* fgs = master();
    // Comes before any change to the row, so a refusal leaves it just as the user typed it.
    if (RefuseIncompleteOutlet(fgs)) return;
    try {
        // The two columns set below need a row that can be written; a new one is in insert state
        // already and stays there.
        if (fgs->State() == dsBrowse) fgs->Edit();
        // Both columns are written on each save, for a new outlet and a changed one alike, over
        // whatever the row held. Neither has a box in this editor.
        fgs->FieldByName(QStringLiteral("sqzt")).SetAsString(QStringLiteral("1"));
        fgs->FieldByName(QStringLiteral("sqrq")).SetAsString(QStringLiteral("20991231"));
        // Posted ahead of both ways of writing, so that each starts from the values just typed.
        fgs->Post();
        if (OpenMode == QLatin1String("new")) {
            // The outlet and its copy of the template parameters are written together by the server,
            // which also refuses an outlet number the dealer has already.
            try {
                // A query object of its own, so that cds_fgs keeps its rows and its current
                // outlet.
                PrivateQuery saved;
                saved.open(SiteSql("outlet_new"), {{QStringLiteral("doc"), RowDocument(fgs, true)}});
            } catch (const Error& e) {
                // Logged because the error goes no further than this block, and the message shown
                // does not carry its text.
                LogCaught();
                // The server's wording tells the two failures apart, so this text has to stay the
                // same as the one it raises. Other errors, a repeated outlet number among them,
                // get the second message.
                const bool parameters = e.message().contains(QStringLiteral("经销商参数保存失败"));
                MessageBox(parameters ? QStringLiteral("    经销商参数保存失败！    ")
                                      : QStringLiteral("    网点信息保存失败，检查网点编号号是否重复！    "),
                           kOutletInfo, parameters ? MsgIcon::Information : MsgIcon::Warning);
                // The row returns to edit state and OpenMode is still "new", so after a correction
                // 保存 sends the whole outlet to the same statement again.
                fgs->Edit();
                return;
            }
            // The server has stored the row already. Merging the log makes it count as unchanged,
            // so a later ApplyChanges does not insert it a second time.
            fgs->MergeChangeLog();
            // The window stays open, and from here on its saves are changes to a stored row.
            OpenMode = QStringLiteral("open");
        } else if (!ApplyChanges(*fgs)) {
            MessageBox(QStringLiteral("    网点信息保存失败，检查网点编号号是否重复！    "), kOutletInfo,
                       MsgIcon::Warning);
            // Reopened because Post ended the edit; the boxes are still writable for the
            // correction.
            fgs->Edit();
            return;
        }
    } catch (const Error&) {
        // Takes the errors the inner block does not, such as one thrown by Post or ApplyChanges.
        // The return leaves the boxes writable and 保存 on.
        MessageBox(FailureWords(QStringLiteral("    网点信息保存失败！    ")), kOutletInfo,
                   MsgIcon::Information);
        return;
    }
    MessageBox(QStringLiteral("网点信息保存成功！"), kOutletInfo, MsgIcon::Information);
    // Reached on success alone, as each failure above returns first. Locking also switches 保存 off,
    // and 编辑 then allows another round.
    SetEditable(false);
    EditAction->setEnabled(true);
}

} // namespace tarvik
