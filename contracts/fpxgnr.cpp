/*
 * Enters, browses and reviews requests to change a contract's invoice. The form has two modes,
 * switched by SetReviewMode: entry, where the new invoice's fields are open and saving goes
 * through checkRules and beforeApply, and review, where they are locked and the operator steps
 * through the requests and approves them. An approval does not use the form's save: makeSureClick
 * has the server store it and then copies the result into the local row.
 */
#include "contracts/fpxgnr.h"

#include "contracts/kxsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

namespace {


using prompts::tell;

// The fields a request's editor changes: the new invoice's and the remark, which the review (storing
// the approval alone) leaves as they are.
const char* const kEditable[] = {"kprq_new", "kpmc_new", "fph_new", "fplx_new", "memo"};

} // namespace

Tfpxgnrf::Tfpxgnrf(QWidget* parent) : DocumentForm(dm2->cds_fpxg, parent) {
    setObjectName(QStringLiteral("fpxgnrf"));
    setWindowTitle(S("发票修改"));
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    setFieldsPerRow(3);
    for (const auto& [field, label] :
         std::initializer_list<std::pair<const char*, const char*>>{{"htbh", "合同编号"},
                                                                    {"dph", "底盘号"},
                                                                    {"yhmc", "客户名称"},
                                                                    {"cx", "车系"},
                                                                    {"xh", "车型"},
                                                                    {"clys", "颜色"}})
        addField({.field = S(field), .label = S(label), .editor = Editor::Text, .readOnly = true});

    // Makes a titled box and directs the addField calls that follow into its grid. The grid is
    // also returned, so that the date button can be placed beside its field.
    auto group = [this](const char* title) {
        auto* box = new QGroupBox(S(title), this);
        box->setObjectName(S(title));
        auto* grid = new QGridLayout(box);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
        return grid;
    };
    group("原发票信息");
    for (const auto& [field, label] :
         std::initializer_list<std::pair<const char*, const char*>>{{"kprq", "开票日期"},
                                                                    {"kpmc", "开票名称"},
                                                                    {"fph", "发票号"},
                                                                    {"kpje", "开票金额"},
                                                                    {"fplx", "发票类型"}})
        addField({.field = S(field), .label = S(label), .editor = Editor::Text, .readOnly = true});
    QGridLayout* change = group("发票修改");
    addField({.field = S("kprq_new"), .label = S("开票日期"), .editor = Editor::Text});
    btn2 = new QPushButton(QStringLiteral("..."), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setAutoDefault(false);
    // The column count is read while the date is the only field in this group, which puts the
    // button directly to its right on the first row.
    change->addWidget(btn2, 0, change->columnCount());
    connect(btn2, &QPushButton::clicked, this, [this] { RunAction({}, [this] { pickDateClick(); }); });
    addField({.field = S("kpmc_new"), .label = S("开票名称"), .editor = Editor::Text});
    addField({.field = S("fph_new"), .label = S("发票号"), .editor = Editor::Text});
    // The new amount is shown but cannot be changed here, which is why it is missing from
    // kEditable and from the required fields.
    addField({.field = S("kpje_new"), .label = S("开票金额"), .readOnly = true});
    addField({.field = S("fplx_new"),
              .label = S("发票类型"),
              .editor = Editor::Combo,
              .codes = {S("增值税"), S("普通")}});
    // Leaves the group boxes, so the remark is placed outside them.
    setFieldGrid(nullptr);
    addField({.field = S("memo"), .label = S("备注"), .editor = Editor::Text});

    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    save_btn = addAction({.caption = S("保存")}, [this] { saveClick(); });
    btn_prior = addAction({.caption = S("上张")}, [this] { priorClick(); });
    btn_next = addAction({.caption = S("下张")}, [this] { nextClick(); });
    btn_makeSure = addAction({.caption = S("审核")}, [this] { makeSureClick(); });
    // The form starts in entry mode; the review actions appear only after SetReviewMode(true).
    for (FormAction* a : {btn_prior, btn_next, btn_makeSure}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
}

// Switches every control that differs between the modes, in both directions, so it can be called
// repeatedly.
void Tfpxgnrf::SetReviewMode(bool on) {
    review_ = on;
    for (FormAction* a : {btn_prior, btn_next, btn_makeSure}) {
        a->setVisible(on);
        a->setEnabled(on);
    }
    save_btn->setVisible(!on);
    save_btn->setEnabled(!on);
    // The date button writes kprq_new straight into the dataset, so locking the date box alone
    // would not stop a reviewer from changing the date.
    btn2->setVisible(!on);
    btn2->setEnabled(!on);
    for (const char* field : kEditable) {
        QWidget* w = control(S(field));
        // Line edits become read-only, which keeps their text selectable. Editors of another kind,
        // such as the invoice type's combo, are disabled instead.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(on);
        else if (w)
            w->setEnabled(!on);
    }
}

QString Tfpxgnrf::text(const char* field) const {
    return master()->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

void Tfpxgnrf::pickDateClick() {
    if (master()->Active()) PickDateInto(*master(), QStringLiteral("kprq_new"), this);
}

// The platform's save: the new invoice's number, date, kind and title required in that order (not
// their places on the form) and in their own words, the request numbered after the checks (a number
// not reserved stops the save), the outcome told in its words.
void Tfpxgnrf::saveClick() {
    if (!master()->Active()) return;
    save();
}

bool Tfpxgnrf::checkRules() {
    // Finishes a pending edit first, so that the tests below read the values that would be saved.
    master()->CheckBrowseMode();
    for (const auto& [field, message] :
         std::initializer_list<std::pair<const char*, const char*>>{{"fph_new", "发票号必填。"},
                                                                    {"kprq_new", "开票日期必填。"},
                                                                    {"fplx_new", "发票类型必填。"},
                                                                    {"kpmc_new", "开票名称必填。"}}) {
        // The check stops at the first empty field and puts the focus there. Since text trims, a
        // value of blanks counts as empty.
        if (text(field).isEmpty()) {
            tell(S(message));
            if (QWidget* w = control(S(field))) w->setFocus();
            return false;
        }
    }
    return true;
}

void Tfpxgnrf::beforeApply() {
    ClientDataSet& ds = *master();
    // The request's number within its contract is reserved on the server, so that two workstations
    // entering requests of one contract at once get different numbers.
    int bh = 0;
    // bh starts at 0, so a failed call and an answer without a usable number end in the same
    // refusal below. An answer of 3, for instance, passes and becomes this request's number.
    try {
        QueryInteger(KxSql("change_request_number"), QStringLiteral("bh"), bh,
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), text("htbh")}});
    } catch (const Error&) {
        LogCaught();
    }
    if (bh <= 0) {
        tell(S("信息保存失败。"));
        return stopSave();
    }
    // The row is changed only once a number is held, so a refused save leaves it untouched.
    // Dealer, contract and number together are what makeSureClick later sends to name the request.
    ds.Edit();
    ds.FieldByName(QStringLiteral("rq")).SetAsString(ServerDateCompact);
    ds.FieldByName(QStringLiteral("czymc")).SetAsString(OperatorName);
    ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds.FieldByName(QStringLiteral("bh")).SetAsInteger(bh);
    ds.Post();
}

// Answers whether the cursor may leave the row. It has to be asked before the move, and
// CheckBrowseMode has to come before ChangeCount, so that an edit still open is counted too.
bool Tfpxgnrf::leaveCurrent() {
    ClientDataSet& ds = *master();
    ds.CheckBrowseMode();
    if (ds.ChangeCount() == 0) return true;
    if (MessageBox(S("当前数据信息已被修改，确认放弃吗？             "), S("警告信息"), MsgIcon::Question,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return false;
    // Drops all unsaved changes in the dataset, not just those of the current row.
    ds.CancelUpdates();
    return true;
}

void Tfpxgnrf::priorClick() {
    if (master()->Active() && leaveCurrent()) master()->Prior();
}

void Tfpxgnrf::nextClick() {
    if (master()->Active() && leaveCurrent()) master()->Next();
}

void Tfpxgnrf::makeSureClick() {
    ClientDataSet& ds = *master();
    if (!ds.Active() || ds.IsEmpty()) return;
    if (!CheckCzyQx(QStringLiteral("B031501"))) return;
    // Spares a server call when the local row already shows the approval. The row may be out of
    // date, so the server's own refusal is still handled below.
    if (text("zt") == QLatin1String("2")) {
        tell(S("信息已审核，无需再次审核。"));
        return;
    }
    // The approval and the contract's new invoice are stored together or not at all, and of two
    // reviewers at once only the first approves.
    try {
        ExecuteWith(*dm->cds_tmp, KxSql("change_review"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), text("htbh")},
                     {QStringLiteral("bh"), ds.FieldByName(QStringLiteral("bh")).AsInteger()},
                     {QStringLiteral("shr"), OperatorName},
                     {QStringLiteral("shrq"), ServerDateCompact}});
    } catch (const Error& e) {
        LogCaught();
        // An approval made by someone else is recognised by the phrase in the server's message. If
        // that wording changed, the operator would see the general failure text instead.
        tell(e.message().contains(S("信息已审核")) ? S("信息已审核，无需再次审核。") : S("信息审核失败。"));
        return;
    }
    // The server already holds the approval; these assignments only bring the local row into line
    // with it.
    ds.Edit();
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds.FieldByName(QStringLiteral("shrq")).SetAsString(ServerDateCompact);
    ds.FieldByName(QStringLiteral("shr")).SetAsString(OperatorName);
    ds.Post();
    // Clears the change log, so the approval is not counted as an unsaved change by leaveCurrent
    // or sent again by a later save.
    ds.MergeChangeLog();
    tell(S("信息审核成功。"));
    // Reached only after success: each refusal above returns early and leaves the form open on the
    // same request.
    accept();
}

} // namespace tarvik
