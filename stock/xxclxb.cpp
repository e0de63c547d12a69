/*
 * Walks one quality damage record through its stages on the shared data set dm->cds_zsxx, which
 * this form neither opens nor owns. The record's zt drives it: record_pd turns zt into a label and
 * enabled buttons, modify_btnClick picks the block to open from it, and save_btnClick moves it
 * from "1" to "2" once the handling is filled in. EditTarget sets a budget save apart from a stage
 * save, so it must be set before save_btnClick runs. Rejection writes the record through the data
 * set, while approval and undo run server statements, after which the list is reopened.
 */
#include "stock/xxclxb.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "stock/zssql.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

struct BlockField {
    const char* field;
    const char* label;
    // Marks a value that is displayed but not typed, such as a total or a name that the code fills
    // in; it makes the editor read-only.
    bool shownOnly;
};

// Indexed by zt minus one, so zt "3" shows "同意". The order must follow the state numbers, and
// record_pd lets only 1 to 4 through to the lookup.
const char* const kStateLabels[] = {"未处理", "已处理", "同意", "不同意"};

bool askSure(const char* text) {
    return MessageBox(S(text), S("提示！"), MsgIcon::Question, {mbYes, mbNo}) == mbYes;
}

} // namespace

Txxclxbf::Txxclxbf(QWidget* parent) : RecordEntryForm(dm->cds_zsxx, parent) {
    setObjectName(QStringLiteral("xxclxbf"));
    setWindowTitle(S("消项处理"));
    setCloseQuestion(S("你已对此记录做了一些修改，要放弃修改吗？"), S("提示！"));
    // The cast relies on the base form having a QVBoxLayout as its layout; the tool bar and the
    // state row are then inserted above what the base has put there.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    outer->insertWidget(0, toolBar);
    auto act = [this](const char* caption, std::function<void()> body) {
        return AddToolAction(this, toolBar, S(caption), std::move(body));
    };
    modify_btn = act("修改", [this] { modify_btnClick(); });
    next_btn = act("下张", [this] { move(true); });
    close_btn = act("关闭", [this] { reject(); });
    save_btn = act("保存", [this] { save_btnClick(); });
    budget_btn = act("预算", [this] { budget_btnClick(); });
    prior_btn = act("上张", [this] { move(false); });
    approve_btn = act("同意", [this] { approve_btnClick(); });
    delete_btn = act("删除", [this] { delete_btnClick(); });
    undo_btn = act("撤销", [this] { undo_btnClick(); });
    reject_btn = act("不同意", [this] { reject_btnClick(); });
    auto* stateRow = new QHBoxLayout;
    state_label = new QLabel(this);
    state_label->setObjectName(QStringLiteral("state_label"));
    stateRow->addWidget(state_label, 1);
    stateRow->addWidget(new QLabel(S("日期"), this));
    rq_dtp = new QDateEdit(this);
    rq_dtp->setObjectName(QStringLiteral("rq_dtp"));
    rq_dtp->setCalendarPopup(true);
    rq_dtp->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    stateRow->addWidget(rq_dtp);
    outer->insertLayout(1, stateRow);

    setFieldsPerRow(3);
    const BlockField recordFields[] = {
        {"dph", "底盘号", true},      {"xh", "型号", true},          {"szck", "所在库", true},
        {"jcrmc", "检查人", true},    {"jclb", "检查类别", true},    {"jcrq", "检查日期", true},
        {"jcxmdm", "检查项目", true}, {"jcxmmc", "项目名称", true},  {"gzlbdm", "故障类别", true},
        {"gzlbmc", "类别名称", true}, {"gzcd", "故障程度", true},    {"zrdw", "责任单位", true},
        {"gzsm", "故障说明", true}};
    for (const BlockField& f : recordFields)
        addField({.field = QLatin1String(f.field), .label = S(f.label), .editor = Editor::Text, .readOnly = true});
    // Builds a titled box and redirects addField into its grid while its fields are added. Amounts
    // get digit editors; clqk and memo are free text limited to a width of 50, and shown-only
    // fields are read-only text.
    auto block = [&](const char* title, const char* name, std::initializer_list<BlockField> fields) {
        auto* box = new QGroupBox(S(title), this);
        box->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(box);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
        for (const BlockField& f : fields)
            addField({.field = QLatin1String(f.field),
                      .label = S(f.label),
                      .editor = f.shownOnly || QLatin1String(f.field) == QLatin1String("clqk") ||
                                        QLatin1String(f.field) == QLatin1String("memo")
                                    ? Editor::Text
                                    : Editor::Digits,
                      .gbkWidth = QLatin1String(f.field) == QLatin1String("clqk") ||
                                          QLatin1String(f.field) == QLatin1String("memo")
                                      ? 50
                                      : 0,
                      .readOnly = f.shownOnly});
        // Ends the redirection, so that a field added later doesn't land in this box.
        setFieldGrid(nullptr);
        return box;
    };
    // jeys can be typed into, but save_btnClick replaces it with the sum of the three amounts
    // before it.
    budgetBlock = block("预算", "enable_pd2",
                        {{"gsfys", "预算工时费", false}, {"glfys", "预算管理费", false},
                         {"clfys", "预算材料费", false}, {"jeys", "预算合计", false}});
    handlingBlock = block("处理", "enable_pd",
                          {{"clqk", "处理情况", false}, {"gsf", "工时费", false}, {"clf", "材料费", false},
                           {"glf", "管理费", false}, {"je", "合计", true}, {"clrmc", "处理人", true},
                           {"clbmdm", "处理部门", true}, {"clrq", "处理日期", true}});
    confirmBlock = block("确认", "enable_pd1",
                         {{"gsf1", "工时费", false}, {"glf1", "管理费", false}, {"clf1", "材料费", false},
                          {"memo", "备注", false}, {"je1", "合计", true}, {"shrmc", "确认人", true},
                          {"shrq", "确认日期", true}});
}

// Disabling a QGroupBox disables the editors inside it, so one call locks or frees the whole
// block.
void Txxclxbf::setBlockOpen(QGroupBox* block, bool on) {
    block->setEnabled(on);
    // An open block stands out; a locked one is grey.
    block->setStyleSheet(on ? QStringLiteral("QGroupBox { background-color: qlineargradient(x1:0, y1:0, x2:1, "
                                             "y2:0, stop:0 palette(highlight), stop:1 palette(base)); }")
                            : QString());
}

// Changes that were posted but not accepted by the server sit in the change log, where an open
// editor no longer shows them; ChangeCount finds those.
bool Txxclxbf::hasPendingEdits() {
    return RecordEntryForm::hasPendingEdits() || master()->ChangeCount() > 0;
}

void Txxclxbf::discardEdits() {
    // Both calls are needed: Cancel drops the edit still open on the current row, CancelUpdates
    // drops the changes already posted to the log.
    master()->Cancel();
    master()->CancelUpdates();
}

void Txxclxbf::firstShown() {
    EditTarget = QStringLiteral("0");
    const QDate day = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    // Uses the server's day and falls back to the workstation's when ServerDate doesn't parse as
    // yyyy-MM-dd.
    rq_dtp->setDate(day.isValid() ? day : QDate::currentDate());
    save_btn->setEnabled(false);
    for (QGroupBox* b : {budgetBlock, handlingBlock, confirmBlock}) setBlockOpen(b, false);
    record_pd();
}

// Gives an empty string for a closed data set or an unknown field. Trimming lets a padded zt still
// compare equal to "1" or "2".
QString Txxclxbf::value(const char* field) const {
    const Field* f = master()->Active() ? master()->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// A missing or null amount counts as zero, so a total can be formed while some costs are still
// blank.
double Txxclxbf::cost(const char* field) const {
    const Field* f = master()->FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Eight digits without dashes, the form in which this class writes its dates; the picker displays
// them with dashes.
QString Txxclxbf::pickedDay() const {
    return rq_dtp->date().toString(QStringLiteral("yyyyMMdd"));
}

void Txxclxbf::record_pd() {
    ClientDataSet& ds = *master();
    const bool any = ds.Active() && !ds.IsEmpty();
    // RecNo counts from 1. With three records, the second enables both directions, the first only
    // "下张" and the third only "上张".
    prior_btn->setEnabled(any && !ds.Bof() && ds.RecNo() > 1);
    next_btn->setEnabled(any && ds.RecNo() < ds.RecordCount());
    const QString zt = value("zt");
    // Anything but a single digit becomes state 0, which matches none of the four stages.
    const int state = zt.size() == 1 ? zt.toInt() : 0;
    // Only an approved or rejected handling can be undone.
    undo_btn->setEnabled(state == 3 || state == 4);
    if (state < 1 || state > 4) return;
    state_label->setText(S(kStateLabels[state - 1]));
    // The stages overlap: in state 1 the record can be modified or deleted, in state 2 it can be
    // modified, approved or rejected, and in 3 or 4 it can only be undone.
    modify_btn->setEnabled(state <= 2);
    delete_btn->setEnabled(state == 1);
    approve_btn->setEnabled(state == 2);
    reject_btn->setEnabled(state == 2);
}

void Txxclxbf::modify_btnClick() {
    EditTarget = QStringLiteral("0");
    const QString zt = value("zt");
    // State 1 opens the handling, state 2 the confirmation; a record past these has no block to
    // open and the click does nothing.
    QGroupBox* block = zt == QLatin1String("1") ? handlingBlock : zt == QLatin1String("2") ? confirmBlock : nullptr;
    if (!block) return;
    setBlockOpen(block, true);
    master()->Edit();
    save_btn->setEnabled(true);
    delete_btn->setEnabled(false);
    modify_btn->setEnabled(false);
}

void Txxclxbf::budget_btnClick() {
    // The comparison is of text, which orders the states correctly because each is one digit.
    if (value("zt") >= QLatin1String("3")) return;
    // Tells save_btnClick to total the budget and leave the record's stage alone.
    EditTarget = QStringLiteral("1");
    setBlockOpen(budgetBlock, true);
    master()->Edit();
    save_btn->setEnabled(true);
    budget_btn->setEnabled(false);
}

// Not the platform save: the record's stage decides what is set and which block closes after the write.
void Txxclxbf::save_btnClick() {
    ClientDataSet& ds = *master();
    // Fields can be set only in an edit state, and an earlier Post leaves the data set in browse
    // state.
    if (ds.State() == dsBrowse) ds.Edit();
    auto set = [&ds](const char* field, const QVariant& v) { ds.FieldByName(QLatin1String(field)).SetValue(v); };
    QGroupBox* block = nullptr;
    // The budget is tested first because it can be saved in state 1 or 2 without moving the record
    // on. With gsfys 100, glfys 20 and clfys 80, jeys becomes 200 and zt stays as it was.
    if (EditTarget == QLatin1String("1")) {
        set("jeys", cost("gsfys") + cost("glfys") + cost("clfys"));
        block = budgetBlock;
    } else if (value("zt") == QLatin1String("1")) {
        set("clbmdm", DealerCode);
        set("clbmmc", DealerShortName);
        set("clrdm", OperatorCode);
        set("clrmc", OperatorName);
        set("clrq", pickedDay());
        set("je", cost("gsf") + cost("clf") + cost("glf"));
        set("zt", QStringLiteral("2"));
        // The block is remembered here because zt has just changed to "2" and would now point to
        // the confirmation.
        block = handlingBlock;
    } else if (value("zt") == QLatin1String("2")) {
        set("je1", cost("gsf1") + cost("glf1") + cost("clf1"));
        block = confirmBlock;
    } else {
        return;
    }
    // Post moves the edit into the change log, from which the next call sends it. On a refusal the
    // method returns with the block still open and the change still pending, so closing the form
    // asks about it.
    ds.Post();
    if (!ApplyTellingRefusal(ds)) return;
    ShowInfo(S("信息保存完毕！"));
    setBlockOpen(block, false);
    save_btn->setEnabled(false);
    if (block == budgetBlock) {
        budget_btn->setEnabled(true);
    } else {
        delete_btn->setEnabled(false);
        modify_btn->setEnabled(true);
    }
    EditTarget = QStringLiteral("0");
    // Runs last, so the buttons follow the new state: after a handling save, zt "2" turns on
    // approval and rejection.
    record_pd();
}

// Runs one named server statement for the current vehicle and reports the result. The list is
// reopened whether it worked or not, so it shows what the server holds; only success closes the
// form.
bool Txxclxbf::runVehicleProcedure(const char* statement, const QString& done, const QString& failed) {
    bool ok = true;
    try {
        const QString sql = DamageSql(statement);
        ExecuteWith(*dm->cds_tmp, sql,
                    ParamsUsedBy(sql, {{QStringLiteral("dph"), value("dph")},
                                       {QStringLiteral("czydm"), OperatorCode},
                                       {QStringLiteral("czymc"), OperatorName},
                                       {QStringLiteral("rq"), pickedDay()},
                                       {QStringLiteral("jclb"), value("jclb")}}));
    } catch (const Error&) {
        // The error ends here: it is logged, and the user gets the caller's failure text instead.
        LogCaught();
        ok = false;
    }
    if (ok)
        ShowInfo(done);
    else
        MessageBox(failed, S("提示"), MsgIcon::Warning);
    ReopenQuietly(*master());
    if (ok) accept();
    return ok;
}

void Txxclxbf::approve_btnClick() {
    if (!askSure("你确定审核此缺陷处理结果吗？")) return;
    runVehicleProcedure("zs_approve", S("审批完毕！     "), S("审批失败,请重试！     "));
}

// Unlike approval, this sets the reviewer, the day and zt "4" in the record itself, and the form
// stays open with undo available.
void Txxclxbf::reject_btnClick() {
    if (!askSure("你确定审批此缺陷处理结果吗？")) return;
    ClientDataSet& ds = *master();
    ds.Edit();
    ds.FieldByName(QStringLiteral("shrdm")).SetAsString(OperatorCode);
    ds.FieldByName(QStringLiteral("shrmc")).SetAsString(OperatorName);
    ds.FieldByName(QStringLiteral("shrq")).SetAsString(pickedDay());
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("4"));
    ds.Post();
    if (!ApplyTellingRefusal(ds)) return;
    ShowInfo(S("审批完毕！     "));
    record_pd();
}

void Txxclxbf::undo_btnClick() {
    if (!askSure("你确定要撤消此缺陷处理吗？")) return;
    runVehicleProcedure("zs_undo", S("撤销完毕！     "), S("撤销失败,请重试！     "));
}

void Txxclxbf::delete_btnClick() {
    if (!askSure("你确定要删除此记录吗？")) return;
    ClientDataSet& ds = *master();
    // Delete takes the row out locally; the apply after it sends the removal to the server.
    // record_pd then reads whichever record has become current.
    ds.Delete();
    ApplyTellingRefusal(ds);
    record_pd();
}

void Txxclxbf::move(bool forward) {
    ClientDataSet& ds = *master();
    // An unfinished edit is dropped before the step, so its values don't stay with the record
    // being left.
    if (ds.State() != dsBrowse) ds.Cancel();
    forward ? ds.Next() : ds.Prior();
    record_pd();
    setBlockOpen(handlingBlock, false);
    setBlockOpen(confirmBlock, false);
}

} // namespace tarvik
