/*
 * Edits one call record on the data set it shares with the list. The three radio pairs are not
 * bound to fields: FormShow sets them from the record, and writePairs puts them back before a
 * write. A save goes through checkRules and beforeApply and ends in afterSave or saveRefused, with
 * handOverDue_ telling these two that a write was due. Closing has a shorter path of its own,
 * which also writes the record but skips those hooks.
 */
#include "prospects/dhjlnr.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/dhjlkh.h"
#include "prospects/klgk.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <utility>

namespace tarvik {

// Without a main window the answer is no, so saving and closing are not held back.
bool CallInProgress() {
    const MainWindowBase* main = MainWindowBase::current();
    return main && main->RecordingCall;
}

// Both pointers must be valid, since they are written without a test. "01012345678" gives 010 and
// 12345678, "075512345678" gives 0755 and 12345678, and the mobile number "13912345678" stays
// whole with an empty area code. An empty caller id gives two empty strings.
void SplitCallerNumber(const QString& callerId, QString* areaCode, QString* number) {
    const QString id = callerId.trimmed();
    static const QStringList twoDigitCities{
        QStringLiteral("010"), QStringLiteral("020"), QStringLiteral("021"),
        QStringLiteral("022"), QStringLiteral("023"), QStringLiteral("024"),
        QStringLiteral("027"), QStringLiteral("028"), QStringLiteral("029")};
    int cut = 4;
    // Up to eight characters count as a local number, whatever they begin with, so this test comes
    // before the prefixes are looked at.
    if (id.size() <= 8)
        cut = 0;
    else if (twoDigitCities.contains(id.left(3)))
        cut = 3;
    else if (id.startsWith(QLatin1Char('1')))
        cut = 0;
    *areaCode = id.left(cut);
    *number = id.mid(cut);
}

// Started minutes count in full: 60 seconds give (60 + 59) / 60 = 1, and 61 seconds give 120 / 60
// = 2. Zero and negative durations give 0.
int CallMinutes(qint64 seconds) {
    return seconds <= 0 ? 0 : int((seconds + 59) / 60);
}

namespace {

// The group makes the buttons of a pair exclude each other. The text is more than a label:
// writePairs stores it in the record, and FormShow compares the stored value with the same words.
QRadioButton* pairButton(QWidget* owner, QHBoxLayout* row, QButtonGroup* group, const QString& text,
                         const char* name) {
    auto* b = new QRadioButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    group->addButton(b);
    row->addWidget(b);
    return b;
}

} // namespace

Tdhjlnrf::Tdhjlnrf(ClientDataSet* calls, QWidget* parent) : DocumentForm(calls, parent), ds_(calls) {
    setObjectName(QStringLiteral("dhjlnrf"));
    setWindowTitle(QStringLiteral("电话记录"));
    setCloseQuestion(QStringLiteral("确认放弃保存当前信息吗？             "));
    setFieldsPerRow(4);
    const Editor combo = Editor::Combo;
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("czymc"), .label = QStringLiteral("创建人"), .readOnly = true});
    addField({.field = QStringLiteral("rq"),
              .label = QStringLiteral("来电日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("sj"), .label = QStringLiteral("来电时间")});
    addField({.field = QStringLiteral("xz"), .label = QStringLiteral("性质"), .editor = combo});
    addField({.field = QStringLiteral("gdsj"), .label = QStringLiteral("挂断时间")});
    addField({.field = QStringLiteral("dhqh"), .label = QStringLiteral("区号"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("dh"), .label = QStringLiteral("电话")});
    addField({.field = QStringLiteral("thsj"), .label = QStringLiteral("通话时间"), .readOnly = true});
    addField(
        {.field = QStringLiteral("thsc"), .label = QStringLiteral("时长(分钟)"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("khmc"), .label = QStringLiteral("客户名称")});
    addField({.field = QStringLiteral("zw"), .label = QStringLiteral("职务")});
    addField({.field = QStringLiteral("yjldrq"), .label = QStringLiteral("预计来店日期")});
    addField({.field = QStringLiteral("cx"), .label = QStringLiteral("关注车系"), .editor = combo});
    addField({.field = QStringLiteral("xh"), .label = QStringLiteral("车型"), .editor = combo});
    addField({.field = QStringLiteral("xstj"), .label = QStringLiteral("销售途径"), .editor = combo});
    addField({.field = QStringLiteral("jdr"), .label = QStringLiteral("销售顾问"), .editor = combo});
    addField({.field = QStringLiteral("xxly"), .label = QStringLiteral("信息来源"), .editor = combo});
    addField({.field = QStringLiteral("hcly"), .label = QStringLiteral("呼出类型"), .editor = combo});
    addField({.field = QStringLiteral("glzyh"), .label = QStringLiteral("关联号"), .readOnly = true});
    addField({.field = QStringLiteral("dph"), .label = QStringLiteral("底盘号"), .readOnly = true});
    addField({.field = QStringLiteral("pcname"), .label = QStringLiteral("电脑名")});
    addField({.field = QStringLiteral("wjm"), .label = QStringLiteral("录音文件"), .readOnly = true});
    addField({.field = QStringLiteral("srfs"), .label = QStringLiteral("录入方式"), .editor = combo});
    addField({.field = QStringLiteral("thnr"), .label = QStringLiteral("通话摘要"), .editor = Editor::Memo});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Memo});
    // The cast yields null if the form made another kind of editor, and the limit is then left
    // out. The pattern also accepts an empty number, which closeCall treats as a record not worth
    // keeping. The validator is owned by the editor.
    if (auto* dh = qobject_cast<QLineEdit*>(control(QStringLiteral("dh"))))
        dh->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dh));
    if (auto* date = qobject_cast<QLineEdit*>(control(QStringLiteral("yjldrq")))) date->setMaxLength(10);

    FieldCombo(
        this, QStringLiteral("xz"),
        [] {
            return QStringList{QString(), QStringLiteral("联络业务"), QStringLiteral("回访"),
                               QStringLiteral("私人")};
        },
        false);
    FieldCombo(
        this, QStringLiteral("cx"), [] { return DealerSeries(); }, true);
    // The series is read from the record when the list is asked for, not when the form is built,
    // so the models follow the series chosen by then.
    FieldCombo(
        this, QStringLiteral("xh"), [this] { return DealerModels(FieldText(ds_, QStringLiteral("cx"))); },
        true);
    FieldCombo(
        this, QStringLiteral("xstj"), [] { return ValueList(TrafficSql("sales_channels")); }, true);
    FieldCombo(
        this, QStringLiteral("jdr"), [] { return DealerSalespeople(); }, false);
    FieldCombo(
        this, QStringLiteral("xxly"), [] { return ValueList(TrafficSql("info_sources")); }, true);
    FieldCombo(
        this, QStringLiteral("hcly"), [] { return ValueList(TrafficSql("dhjl_outgoing_kinds")); }, false);
    FieldCombo(
        this, QStringLiteral("srfs"),
        [] {
            return QStringList{QStringLiteral("自动"), QStringLiteral("手工")};
        },
        false);

    for (const char* f : {"glzyh", "dph"})
        control(QString::fromLatin1(f))->setToolTip(QStringLiteral("双击选择关联潜在客户"));
    // glzyh and dph are read-only, so the pickers opened here are the way for the user to fill
    // them.
    OnWidgetEvent(control(QStringLiteral("glzyh")), QEvent::MouseButtonPress, [this] { linkProspect(); });
    OnWidgetEvent(control(QStringLiteral("dph")), QEvent::MouseButtonPress, [this] { linkArchive(); });
    OnWidgetEvent(control(QStringLiteral("sj")), QEvent::MouseButtonPress,
                  [this] { stampEmptyTime(QStringLiteral("sj")); });
    OnWidgetEvent(control(QStringLiteral("gdsj")), QEvent::MouseButtonPress,
                  [this] { stampEmptyTime(QStringLiteral("gdsj")); });
    AddFieldButton(this, QStringLiteral("yjldrq"), QStringLiteral("..."), [this] {
        if (ds_->Active()) PickDateInto(*ds_, QStringLiteral("yjldrq"), this);
    });
    AddFieldButton(this, QStringLiteral("thsj"), QStringLiteral("..."), [this] {
        if (!ds_->Active()) return;
        // The clock is read before the picker opens, so the time is that of the button press and
        // not of the choice of date. An empty day means that nothing was picked, and the field
        // keeps its value. Day and time are joined without a separator.
        const ServerClock now = TakeServerClock();
        Tsjxz_f picker(this);
        QString day;
        picker.PickDate(day);
        if (!day.isEmpty()) SetFieldText(ds_, QStringLiteral("thsj"), day + now.time);
    });

    // The three option pairs.
    auto* pairs = new QHBoxLayout;
    auto* direction = new QButtonGroup(this);
    pairs->addWidget(new QLabel(QStringLiteral("呼叫方式"), this));
    rbIn = pairButton(this, pairs, direction, QStringLiteral("呼入"), "rb_in");
    rbOut = pairButton(this, pairs, direction, QStringLiteral("呼出"), "rb_out");
    auto* kind = new QButtonGroup(this);
    pairs->addWidget(new QLabel(QStringLiteral("类别"), this));
    rbFirst = pairButton(this, pairs, kind, QStringLiteral("首次"), "rb_first");
    rbRepeat = pairButton(this, pairs, kind, QStringLiteral("再次"), "rb_repeat");
    auto* sex = new QButtonGroup(this);
    pairs->addWidget(new QLabel(QStringLiteral("性别"), this));
    rbMale = pairButton(this, pairs, sex, QStringLiteral("男"), "rb_male");
    rbFemale = pairButton(this, pairs, sex, QStringLiteral("女"), "rb_female");
    pairs->addStretch(1);
    // These defaults hold when the record has no matching value. Because writePairs stores
    // whatever is checked, a call without a category is saved as "首次".
    rbIn->setChecked(true);
    rbFirst->setChecked(true);
    rbMale->setChecked(true);
    bodyLayout()->insertLayout(0, pairs);

    setSaveWords({.failed = QStringLiteral("信息保存失败。")});
    saveAction = addAction({.caption = QStringLiteral("保存")}, [this] { saveCall(); });
    closeAction = addAction({.caption = QStringLiteral("关闭")}, [this] { closeCall(); });
}

void Tdhjlnrf::firstShown() {
    RunGuarded([this] { FormShow(); });
}

void Tdhjlnrf::FormShow() {
    // A freshly appended row is already in insert state and must stay there; only a row being
    // browsed is switched to editing. An empty set has no row to edit and is left alone.
    if (ds_->Active() && !ds_->IsEmpty() && ds_->State() == dsBrowse) ds_->Edit();
    const QString lb = FieldText(ds_, QStringLiteral("lb")), hjfs = FieldText(ds_, QStringLiteral("hjfs")),
                  xb = FieldText(ds_, QStringLiteral("xb"));
    // A value that matches neither word of a pair leaves the button as it was.
    if (lb == QStringLiteral("首次")) rbFirst->setChecked(true);
    if (lb == QStringLiteral("再次")) rbRepeat->setChecked(true);
    if (hjfs == QStringLiteral("呼入")) rbIn->setChecked(true);
    if (hjfs == QStringLiteral("呼出")) rbOut->setChecked(true);
    setSexPair(xb);
    if (QWidget* summary = control(QStringLiteral("thnr"))) summary->setFocus();
}

// The prospect picker also calls this through SetSexPair. Any other text, an empty one included,
// changes nothing.
void Tdhjlnrf::setSexPair(const QString& sex) {
    if (sex == QStringLiteral("男")) rbMale->setChecked(true);
    if (sex == QStringLiteral("女")) rbFemale->setChecked(true);
}

void Tdhjlnrf::writePairs() {
    // At most one button of a pair is checked, so at most one of the two lines writes. With rbOut
    // checked, hjfs becomes "呼出".
    auto write = [this](QRadioButton* a, QRadioButton* b, const char* field) {
        if (a->isChecked()) SetFieldText(ds_, QString::fromLatin1(field), a->text());
        if (b->isChecked()) SetFieldText(ds_, QString::fromLatin1(field), b->text());
    };
    write(rbFirst, rbRepeat, "lb");
    write(rbIn, rbOut, "hjfs");
    write(rbMale, rbFemale, "xb");
}

// The platform's save: refused during a call, numbered and its pairs written after the checks with
// the save button off, a refusal told in its words; the return-visit hand-over follows the write,
// whether it was taken or not.
void Tdhjlnrf::saveCall() {
    save();
}

bool Tdhjlnrf::checkRules() {
    // Only a new record waits for the end of the call; an existing one can be saved while another
    // call is running.
    if (OpenMode != QLatin1String("new") || !CallInProgress()) return true;
    MessageBox(QStringLiteral("电话正在通话中，请通话结束后保存。"), QStringLiteral("提示"),
               MsgIcon::Information);
    return false;
}

void Tdhjlnrf::beforeApply() {
    if (ds_->State() == dsBrowse) ds_->Edit();
    if (OpenMode == QLatin1String("new")) {
        // The number is drawn at the save and not when the form opens, so an abandoned entry uses
        // none. If drawing it throws, the lines below are skipped: the save button stays on and
        // handOverDue_ stays false.
        QString number;
        NewDocumentNo(DealerCode, QStringLiteral("dhjl"), number);
        SetFieldText(ds_, QStringLiteral("zyh"), number);
    }
    saveAction->setEnabled(false);
    // The pairs must reach the fields before the write, or the record would keep the values it was
    // opened with.
    writePairs();
    handOverDue_ = true; // the write follows, taken or not
}

void Tdhjlnrf::afterSave() {
    // The main window may be absent or have no dhbdc, so both are tested before the start.
    if (MainWindowBase* main = MainWindowBase::current(); main && main->dhbdc) main->dhbdc->start();
    // Success and refusal share the hand-over step, so a taken save goes through the same
    // function.
    saveRefused();
}

void Tdhjlnrf::saveRefused() {
    // Not when the save broke off before its write (the number not drawn).
    if (!std::exchange(handOverDue_, false)) return;
    returnVisitHandOver();
}

// Prepares a return visit for an outgoing call that has a recording and a chassis number but no
// linked prospect. A call with hjfs "呼出", a file in wjm and a dph qualifies; once glzyh is filled
// as well, it does not.
void Tdhjlnrf::returnVisitHandOver() {
    const QString chassis = FieldText(ds_, QStringLiteral("dph"));
    if (FieldText(ds_, QStringLiteral("hjfs")) != QStringLiteral("呼出") ||
        FieldText(ds_, QStringLiteral("wjm")).isEmpty() ||
        !FieldText(ds_, QStringLiteral("glzyh")).isEmpty() || chassis.isEmpty())
        return;
    // The return-visit entry belongs to customer care; without it there is nothing to hand over.
    if (!Forms().contains(QStringLiteral("Tkhhff"))) return;
    const Params byChassis{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), chassis}};
    // The new row goes into the data module's shared set, and no pointer to it is handed to the
    // form created below. The set is opened for this chassis before the row is appended.
    ClientDataSet* visits = dm->cds_hfxx;
    OpenWith(*visits, TrafficSql("return_visits_of_chassis"), byChassis);
    PrivateQuery archive;
    archive.open(TrafficSql("archive_of_chassis"), byChassis);
    visits->Append();
    // A target field that the set lacks is skipped, so the copy tolerates a narrower table. Some
    // names differ between the two sides: yhdh is filled from dwdh, lxrdh from lxdh and lzrq from
    // xsrq.
    auto copy = [&](const char* to, const char* from) {
        if (Field* f = visits->FindField(QString::fromLatin1(to)))
            f->SetAsString(archive.text(QString::fromLatin1(from)));
    };
    copy("dph", "dph");
    copy("cph", "cph");
    copy("yhmc", "yhmc");
    copy("yhdh", "dwdh");
    copy("lxr", "lxr");
    copy("lxrdh", "lxdh");
    copy("xh", "xh");
    copy("fdjh", "fdjh");
    copy("lzrq", "xsrq");
    // These values come from the session and the call, not from the archive. wjm carries the
    // recording over to the visit.
    visits->FieldByName(QStringLiteral("jxshfr")).SetAsString(OperatorName);
    visits->FieldByName(QStringLiteral("jxshfrq")).SetAsString(ServerDateCompact);
    visits->FieldByName(QStringLiteral("fwzh")).SetAsString(DealerCode);
    visits->FieldByName(QStringLiteral("wjm")).SetAsString(FieldText(ds_, QStringLiteral("wjm")));
    // The form is created by name, so this code needs no header of it. The pointer deletes it at
    // the end of the function, and a null result or a widget that is not a dialog is not shown.
    std::unique_ptr<QWidget> form(Forms().create(QStringLiteral("Tkhhff")));
    if (auto* entry = qobject_cast<QDialog*>(form.get())) {
        entry->setWindowTitle(QStringLiteral("客户回访--未回访"));
        // Only the base type QDialog is known here, so mode and dealer are passed as properties by
        // name.
        entry->setProperty("OpenMode", QStringLiteral("new"));
        entry->setProperty("DealerCode", DealerCode);
        ExecModal(*entry);
    }
}

void Tdhjlnrf::closeCall() {
    const bool isNew = OpenMode == QLatin1String("new");
    if (isNew && CallInProgress()) {
        MessageBox(QStringLiteral("电话正在通话中，请通话结束后关闭。"), QStringLiteral("提示"),
                   MsgIcon::Information);
        return;
    }
    // Three cases leave without writing: no phone number was entered, a save has already turned
    // its button off, or an earlier close has already tried to write.
    if (FieldText(ds_, QStringLiteral("dh")).isEmpty() || !saveAction->isEnabled() || CloseSaveDone) {
        reject();
        return;
    }
    // A record with a number is kept on the way out (the result is not reported).
    CloseSaveDone = true;
    if (ds_->State() == dsBrowse) ds_->Edit();
    if (isNew) {
        const ServerClock now = TakeServerClock();
        // beforeApply does not run on this path, so the number is drawn here. The server's time at
        // closing replaces the sj that the row got when it was appended.
        SetFieldText(ds_, QStringLiteral("zyh"), DrawZyh(QStringLiteral("dhjl")));
        SetFieldText(ds_, QStringLiteral("sj"), now.time);
    }
    writePairs();
    ApplyOrTell(ds_, QString());
    // handOverDue_ is not set on this path, so no return visit follows.
    if (MainWindowBase* main = MainWindowBase::current(); main && main->dhbdc) main->dhbdc->start();
    reject();
}

void Tdhjlnrf::stampEmptyTime(const QString& field) {
    // A time already entered is kept; only an empty field gets the server's time.
    if (ds_->Active() && FieldText(ds_, field).isEmpty()) SetFieldText(ds_, field, TakeServerClock().time);
}

void Tdhjlnrf::linkProspect() {
    Tklgkf picker(QStringLiteral("dhjl"), ds_, this);
    // The picker writes into the record itself, but the sex must also reach the radio pair, since
    // writePairs would otherwise overwrite the field with the old button. The picker is local and
    // modal, so the captured form outlives it.
    picker.SetSexPair = [this](const QString& sex) { setSexPair(sex); };
    ExecModal(picker);
}

void Tdhjlnrf::linkArchive() {
    // The target "dhjl" makes the picker fill dph, xh and gltable. None of them belongs to a radio
    // pair, so no callback is needed.
    Tdhjlkhf picker(QStringLiteral("dhjl"), ds_, this);
    ExecModal(picker);
}

} // namespace tarvik
