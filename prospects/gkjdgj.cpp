/*
 * Records one follow-up contact with a prospect and lets a manager approve it. The fields edit the
 * current row of dm->cds_gkjdgj, but saving and approving pass values as parameters to server
 * statements, and the dataset is then reopened to show what was stored. The state in mddc decides
 * whether the defeat fields can be edited. A save also rereads the prospect and the prospect list
 * held in dm, so those show the result too. EntryMode, ShowOnly and Prospect steer the form and
 * are only read here, so they must be set before the step that uses them.
 */
#include "prospects/gkjdgj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/stamps.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {


// "20240517093015" as "2024-05-17 09:30:15".
QString stampText(const QString& stamp) {
    // Characters past the fourteenth are cut off before formatting.
    return StampText(stamp.left(14), QLatin1Char('-'));
}

} // namespace

Tgkjdgjf::Tgkjdgjf(QWidget* parent) : DocumentForm(dm->cds_gkjdgj, parent) {
    setObjectName(QStringLiteral("gkjdgjf"));
    setWindowTitle(S("潜在客户回访跟进"));
    // Applies to the fields added after it, until the later call with 1 gives the memos a row
    // each.
    setFieldsPerRow(2);
    addField({.field = "fs",
              .label = S("跟进方式"),
              .codes = {S("来电"), S("去电"), S("拜访"), S("来店"), S("试车")}});
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo});
    addField({.field = "gjr", .label = S("跟进人")});
    // The time shows with its separators; the row keeps fourteen digits.
    gjsjEdit = new QLineEdit(this);
    // This box and the two after it are plain edits not bound to the dataset; firstShown fills
    // them. Saving takes gjsj from the row, so the separators shown here do not reach the server.
    gjsjEdit->setObjectName(QStringLiteral("gjsj"));
    gjsjEdit->setReadOnly(true);
    lxdhEdit = new QLineEdit(this);
    lxdhEdit->setObjectName(QStringLiteral("lxdh"));
    lxdhEdit->setReadOnly(true);
    lxrEdit = new QLineEdit(this);
    lxrEdit->setObjectName(QStringLiteral("lxr"));
    lxrEdit->setReadOnly(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(S("跟进时间")), 0, 0, Qt::AlignRight);
    grid->addWidget(gjsjEdit, 0, 1);
    grid->addWidget(new QLabel(S("联系手机")), 0, 2, Qt::AlignRight);
    grid->addWidget(lxdhEdit, 0, 3);
    grid->addWidget(new QLabel(S("联系人")), 0, 4, Qt::AlignRight);
    grid->addWidget(lxrEdit, 0, 5);
    // Added between two groups of addField calls, so the order of these calls is part of the
    // layout.
    bodyLayout()->addLayout(grid);

    addField({.field = "gjmd",
              .label = S("跟进目的"),
              .codes = {S("收集购车信息"), S("提升等级"), S("促进成交"), S("活动邀约")}});
    addField({.field = "mddc", .label = S("目的达成"), .codes = {S("未达成"), S("基本达成"), S("完全达成")}});
    addField({.field = "zbdx",
              .label = S("战败对象"),
              .codes = {S("已购车"), S("他店购车"), S("不再购车"), S("失去联系")}});
    addField({.field = "zbyy",
              .label = S("战败原因"),
              .codes = {S("品牌"), S("价格"), S("外观"), S("服务"), S("受人影响"), S("购车时间")}});
    addField({.field = "ygcx", .label = S("已购其他车型"), .codes = {QString(), S("竞品")}});
    setFieldsPerRow(1);
    addField({.field = "gjnr", .label = S("跟进事项"), .editor = Editor::Memo});
    addField({.field = "jhap", .label = S("下次跟进计划安排"), .editor = Editor::Memo});
    addField({.field = "memo", .label = S("战胜总结或战败原因分析"), .editor = Editor::Memo});
    addField({.field = "qrmemo", .label = S("销售经理确认备注"), .editor = Editor::Memo, .readOnly = true});

    // The levels belong to the dealer, so they come from a query, and list-only keeps out a level
    // typed by hand.
    auto* level = qobject_cast<DBComboBox*>(control(QStringLiteral("khlb")));
    level->setDropDownFill([] { return KhdaList("levels", {{QStringLiteral("jxsh"), DealerCode}}); });
    level->setListOnly(true);
    auto* reason = qobject_cast<DBComboBox*>(control(QStringLiteral("zbyy")));
    reason->setDropDownFill([] { return KhdaList("defeat_reasons"); });
    auto* bought = qobject_cast<DBComboBox*>(control(QStringLiteral("ygcx")));
    // Free text is allowed here, unlike the level, so a model absent from the dealer's list can
    // still be entered.
    bought->setListOnly(false);
    bought->setDropDownFill([] {
        return KhdaList("competitors_own", {{QStringLiteral("jxsh"), DealerCode}});
    });
    // Choosing a way, a purpose, a defeat reason or a level goes on to what was done.
    for (const char* f : {"fs", "gjmd", "zbyy", "khlb"})
        connect(qobject_cast<DBComboBox*>(control(QString::fromUtf8(f))), &DBComboBox::valueChosen, this,
                [this] { control(QStringLiteral("gjnr"))->setFocus(); });
    // This box has its own handler instead of the jump to gjnr, because a change of state resets
    // other fields, the level among them, that are to be filled in next.
    connect(qobject_cast<DBComboBox*>(control(QStringLiteral("mddc"))), &DBComboBox::valueChosen, this,
            [this] { RunAction({}, [this] { purposeStateChosen(); }); });

    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    sh_btn = addAction({.caption = S("审核")}, [this] { sh_btnClick(); });
    sh_btn->setObjectName(QStringLiteral("sh_btn"));
    // Approval starts locked and is opened by firstShown for the managing positions.
    sh_btn->setEnabled(false);
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
    close_btn->setObjectName(QStringLiteral("close_btn"));
    setCloseQuestion(S("确认放弃保存当前信息吗？             "), S("警告信息"), MsgIcon::Warning, false);
    // The defeat fields stay closed until firstShown has read the purpose state from the row.
    setDefeatEditable(false);
}

Tgkjdgjf::~Tgkjdgjf() = default;

void Tgkjdgjf::firstShown() {
    RunGuarded([this] {
        gjsjEdit->setText(stampText(text(QStringLiteral("gjsj"))));
        // Phone and contact come from the open prospect, not from the follow-up. Without a
        // prospect row both boxes stay empty.
        ClientDataSet* prospect = dm->cds_gkjdxj;
        if (prospect->Active() && !prospect->IsEmpty()) {
            lxdhEdit->setText(prospect->FieldByName(QStringLiteral("lxdh")).AsString().trimmed());
            lxrEdit->setText(prospect->FieldByName(QStringLiteral("lxr")).AsString().trimmed());
        }
        auto* level = qobject_cast<DBComboBox*>(control(QStringLiteral("khlb")));
        level->setItems(KhdaList("levels", {{QStringLiteral("jxsh"), DealerCode}}));
        // An existing follow-up is brought to the same state as after a choice by hand, but
        // without the clearing that purposeStateChosen does, so its stored values survive opening.
        setDefeatEditable(text(QStringLiteral("mddc")) == S("未达成"));
        static const QStringList managers{S("董事长"), S("总经理"), S("销售经理"), S("销售主管")};
        // The position must equal one of these titles exactly. For anyone else the approve button
        // and the manager's remark keep their locked state from the constructor.
        if (managers.contains(OperatorPosition)) {
            sh_btn->setEnabled(true);
            qobject_cast<DBMemo*>(control(QStringLiteral("qrmemo")))->setReadOnly(false);
        }
        // Comes last, so that the unlocking above cannot undo what showOnly() sets.
        if (ShowOnly) showOnly();
    });
}

// Reads the dataset, not the control. A closed or empty dataset, an unknown field and a blank
// value all give an empty string, so callers can test for emptiness without checking the dataset
// first.
QString Tgkjdgjf::text(const QString& field) const {
    ClientDataSet* ds = master();
    Field* f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// A row that does not carry its number yet falls back to the current row of the prospect list in
// dm, so that list must stand on the right prospect when a new follow-up is saved. If neither has
// one, the result is empty.
QString Tgkjdgjf::prospectNo() const {
    const QString own = text(QStringLiteral("zyh"));
    if (!own.isEmpty()) return own;
    ClientDataSet* list = dm->cds_gkjd;
    return list->Active() && !list->IsEmpty() ? list->FieldByName(QStringLiteral("zyh")).AsString().trimmed()
                                              : QString();
}

void Tgkjdgjf::setDefeatEditable(bool on) {
    for (const char* f : {"zbdx", "zbyy"})
        control(QString::fromUtf8(f))->setEnabled(on);
    auto* memo = qobject_cast<DBMemo*>(control(QStringLiteral("memo")));
    // The memo is made read-only instead of disabled, so its text can still be scrolled and
    // selected; the grey background shows that it is closed.
    memo->setReadOnly(!on);
    memo->setStyleSheet(on ? QString() : QStringLiteral("background: #e0e0e0"));
}

// Clearing runs for each choice of state, whichever it is. As save_btnClick refuses an empty
// level, changing the state forces the level to be chosen again.
void Tgkjdgjf::purposeStateChosen() {
    ClientDataSet* ds = master();
    setDefeatEditable(text(QStringLiteral("mddc")) == S("未达成"));
    // The level is chosen after the purpose state.
    for (const char* f : {"zbdx", "zbyy", "khlb"})
        ds->FieldByName(QString::fromUtf8(f)).Clear();
}

void Tgkjdgjf::reloadFollowUps(const QString& zyh) {
    OpenWith(*dm->cds_gkjdgj, KhdaSql("followups"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}});
}

// Not the platform save: the server's statement numbers and stores the follow-up, not an apply of the form.
void Tgkjdgjf::save_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Settles a pending edit first, because the checks and parameters below read the dataset
    // through text().
    ds->CheckBrowseMode();
    const struct {
        const char* field;
        const char* message;
    } required[] = {{"gjmd", "跟进目的不能为空"}, {"mddc", "目的达成不能为空"}, {"khlb", "客户级别不能为空"}};
    // Stops at the first gap: with both mddc and khlb empty, only the message for mddc appears.
    for (const auto& r : required)
        if (text(QString::fromUtf8(r.field)).isEmpty()) {
            ShowInfo(S(r.message));
            return;
        }
    // Level "F级" cannot be stored without a defeat reason; other levels may leave it blank.
    if (text(QStringLiteral("khlb")) == S("F级") && text(QStringLiteral("zbyy")).isEmpty()) {
        ShowInfo(S("战败原因不能为空"));
        return;
    }
    const bool isNew = EntryMode == QLatin1String("new");
    // Fixed before the save and kept as a copy, since the reload below replaces the row it came
    // from.
    const QString zyh = isNew ? prospectNo() : text(QStringLiteral("zyh"));
    try {
        // A new follow-up's number is drawn by the procedure as it stores the follow-up.
        const int bh = isNew ? 0 : text(QStringLiteral("bh")).toInt();
        PrivateQuery q;
        // A new follow-up goes out with bh 0 and flag "1"; a change to number 3 goes out with bh 3
        // and flag "2". The manager's remark qrmemo is not among the parameters, as sh_btnClick
        // stores it.
        ExecuteWith(q.ds(), KhdaSql("followup_save"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), zyh},
                     {QStringLiteral("bh"), bh},
                     {QStringLiteral("fs"), text(QStringLiteral("fs"))},
                     {QStringLiteral("gjnr"), text(QStringLiteral("gjnr"))},
                     {QStringLiteral("gjr"), text(QStringLiteral("gjr"))},
                     {QStringLiteral("gjsj"), text(QStringLiteral("gjsj"))},
                     {QStringLiteral("khlb"), text(QStringLiteral("khlb"))},
                     {QStringLiteral("memo"), text(QStringLiteral("memo"))},
                     {QStringLiteral("flag"), isNew ? QStringLiteral("1") : QStringLiteral("2")},
                     {QStringLiteral("gjmd"), text(QStringLiteral("gjmd"))},
                     {QStringLiteral("mddc"), text(QStringLiteral("mddc"))},
                     {QStringLiteral("jhap"), text(QStringLiteral("jhap"))},
                     {QStringLiteral("zbdx"), text(QStringLiteral("zbdx"))},
                     {QStringLiteral("zbyy"), text(QStringLiteral("zbyy"))},
                     {QStringLiteral("ygcx"), text(QStringLiteral("ygcx"))}});
    } catch (const Error&) {
        // The form stays open with the entries in place, so the save can be tried again.
        ShowInfo(FailureWords(S("顾客接待跟进信息保存失败。")));
        return;
    }
    ShowInfo(S("信息保存成功。"));
    // Kept outside the try above, so trouble while rereading is not reported as a failed save.
    RunGuarded([&] {
        reloadFollowUps(zyh);
        // The prospect as the procedure left it; its editor saves only while the row is there.
        ClientDataSet* prospect = dm->cds_gkjdxj;
        // Statement and parameters are copied out because the same dataset is about to be reopened
        // with them. An empty statement means there is no prospect query to repeat, and found
        // stays false.
        const QString sql = prospect->CommandText();
        const Params params = prospect->Params();
        bool found = false;
        if (!sql.isEmpty()) {
            OpenWith(*prospect, sql, params);
            found = prospect->Locate(QStringLiteral("jxsh;zyh"), QVariantList{DealerCode, zyh});
            // Reopening ends the earlier edit state, so the located row is put back into it for
            // the prospect's editor.
            if (found) prospect->Edit();
        }
        // Prospect may be null. Its save button is found by object name, so that name must stay
        // "save_btn" in the other form.
        if (Prospect)
            if (auto* save = Prospect->findChild<FormAction*>(QStringLiteral("save_btn")))
                save->setEnabled(found);
        ClientDataSet* list = dm->cds_gkjd;
        if (list->Active()) OpenWith(*list, list->CommandText(), list->Params());
    });
    accept();
}

void Tgkjdgjf::sh_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    // A filled qrr is the sign of approval, and approving below is what fills it, so a second
    // approval stops here.
    if (!text(QStringLiteral("qrr")).isEmpty()) {
        ShowInfo(S("该跟进纪录已经审核。"));
        return;
    }
    if (MessageBox(S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), S("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    const QString zyh = text(QStringLiteral("zyh"));
    try {
        PrivateQuery q;
        // Sends just the approver, the time and the remark; jxsh, zyh and bh pick out the
        // follow-up. The remark is taken from the control itself, so text not yet posted to the
        // row is included, and the time comes from the server instead of the workstation clock.
        ExecuteWith(q.ds(), KhdaSql("followup_approve"),
                    {{QStringLiteral("qrr"), OperatorName},
                     {QStringLiteral("qrsj"), GetServerTimeStamp()},
                     {QStringLiteral("qrmemo"),
                      qobject_cast<DBMemo*>(control(QStringLiteral("qrmemo")))->toPlainText().trimmed()},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), zyh},
                     {QStringLiteral("bh"), text(QStringLiteral("bh")).toInt()}});
    } catch (const Error&) {
        ShowInfo(FailureWords(S("该跟进纪录审核失败。")));
        return;
    }
    ShowInfo(S("该跟进纪录已被成功审核。"));
    // Only the follow-ups are read again here; unlike a save, approval leaves the open prospect
    // and the list as they are.
    RunGuarded([&] { reloadFollowUps(zyh); });
    accept();
}

} // namespace tarvik
