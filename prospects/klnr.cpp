/*
 * Edits one showroom visit in the current row of the data set its caller hands in. OpenMode, which
 * must be set before the form is shown, selects a new visit, an existing one, or "xg", the
 * classification of counted visitors one after another. Saving normally runs through saveVisit and
 * the platform's save, with beforeApply filling in number, time stamp and kind; the same-batch key
 * fills the row itself and uses applyVisit and afterApply. In "xg" change() reloads the remaining
 * visits after a save and closes the form when none is left. CurrentBatchNo lives outside the form
 * and carries the batch from one visitor to the next.
 */
#include "prospects/klnr.h"

#include "core/dealerlink.h"
#include "core/dispatch.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/klgk.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace tarvik {

namespace {

// These texts are stored in lb and compared with it in checkKind, and the list's kind filter
// offers the same ones. Changing one here alone would leave stored visits that neither the radio
// buttons nor the filter recognise.
const QString kFirst = QStringLiteral("首次到店");
const QString kStaff = QStringLiteral("员工");
const QString kReturn = QStringLiteral("再次到店");
// The empty entry keeps "not answered" apart from "no".
const QStringList kYesNo{QString(), QStringLiteral("是"), QStringLiteral("否")};

// The two pictures of a classification button: resting, and under the mouse (or its key pressed).
const QString kNormalPicture = QStringLiteral(
    "QToolButton { border: 1px solid #8fa6c4; border-radius: 6px; background: #e8eef7; color: #1f3a5f; }");
const QString kHighlightedPicture =
    QStringLiteral("QToolButton { border: 2px solid #c47a00; border-radius: 6px; background: #ffd35c; "
                   "color: #5a2d00; font-weight: bold; }");

} // namespace

// ds_ is the caller's data set and not a copy, so edits here are made directly in the list's rows.
Tklnrf::Tklnrf(ClientDataSet* visits, QWidget* parent) : DocumentForm(visits, parent), ds_(visits) {
    setObjectName(QStringLiteral("klnrf"));
    setWindowTitle(QStringLiteral("来店客流"));
    setCloseQuestion(QStringLiteral("确认放弃保存当前信息吗？             "));
    setSaveWords({.failed = QStringLiteral("信息保存失败。")});
    setFieldsPerRow(3);

    // The classification pictures of the counter's visitors.
    picturePanel = new QWidget(this);
    picturePanel->setObjectName(QStringLiteral("picture_panel"));
    auto* pictures = new QHBoxLayout(picturePanel);
    // Makes one classification button. Its click runs the same slot as its function key further
    // down, in both cases through RunGuarded. The event filter is what lets eventFilter see the
    // mouse enter and leave it.
    auto picture = [&](const QString& text, const char* name, void (Tklnrf::*slot)()) {
        auto* b = new QToolButton(picturePanel);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setMinimumSize(96, 48);
        connect(b, &QToolButton::clicked, this, [this, slot] { RunGuarded([&] { (this->*slot)(); }); });
        b->installEventFilter(this);
        pictures->addWidget(b);
        return b;
    };
    picFirst = picture(kFirst, "pic_first", &Tklnrf::firstVisitKey);
    picStaff = picture(QStringLiteral("员工 F8"), "pic_staff", &Tklnrf::staffKey);
    picReturn = picture(kReturn, "pic_return", &Tklnrf::returnKey);
    picBatch = picture(QStringLiteral("同一批 F10"), "pic_batch", &Tklnrf::sameBatchKey);
    // Has to wait until all four buttons exist, because it goes through each of them.
    showNormalPictures();
    // The cast is not checked, so the form's outer layout must remain a QVBoxLayout. Position 0
    // puts the pictures above everything else.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, picturePanel);

    const Editor combo = Editor::Combo;
    // The fields come first because the lists, buttons and mouse handlers below find their
    // controls by field name. Read-only fields are still filled by code: zyh on saving, jdsj and
    // ldsj by a mouse press, and zqrq, gjsj and lssj by the button beside them.
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("rq"),
              .label = QStringLiteral("进店日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("sj"), .label = QStringLiteral("进店时间")});
    addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称")});
    addField({.field = QStringLiteral("dh"), .label = QStringLiteral("电话")});
    addField({.field = QStringLiteral("xb"),
              .label = QStringLiteral("性别"),
              .codes = {QString(), QStringLiteral("男"), QStringLiteral("女")}});
    addField({.field = QStringLiteral("jdr"), .label = QStringLiteral("接待人"), .editor = combo});
    addField({.field = QStringLiteral("lffs"), .label = QStringLiteral("客户来源"), .editor = combo});
    addField({.field = QStringLiteral("xxly"), .label = QStringLiteral("信息来源"), .editor = combo});
    addField({.field = QStringLiteral("xstj"), .label = QStringLiteral("销售途径"), .editor = combo});
    addField({.field = QStringLiteral("cx"), .label = QStringLiteral("关注车系"), .editor = combo});
    addField({.field = QStringLiteral("cx2"), .label = QStringLiteral("关注车系2"), .editor = combo});
    addField({.field = QStringLiteral("szqy"), .label = QStringLiteral("销售区域"), .editor = combo});
    addField({.field = QStringLiteral("pch"), .label = QStringLiteral("批次号"), .editor = combo});
    addField({.field = QStringLiteral("glzyh"), .label = QStringLiteral("关联号"), .readOnly = true});
    addField({.field = QStringLiteral("lckl"), .label = QStringLiteral("老车是否开来"), .codes = kYesNo});
    addField({.field = QStringLiteral("pgyx"), .label = QStringLiteral("评估意向"), .codes = kYesNo});
    addField({.field = QStringLiteral("sfsj"), .label = QStringLiteral("是否试驾"), .codes = kYesNo});
    addField({.field = QStringLiteral("sfyy"), .label = QStringLiteral("是否预约"), .codes = kYesNo});
    addField({.field = QStringLiteral("lyb"), .label = QStringLiteral("实际录音"), .editor = combo});
    addField({.field = QStringLiteral("lybh"), .label = QStringLiteral("录音笔号"), .editor = combo});
    addField({.field = QStringLiteral("gbr"), .label = QStringLiteral("给笔人"), .editor = combo});
    addField({.field = QStringLiteral("jdsj"),
              .label = QStringLiteral("接待时间"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("ldsj"),
              .label = QStringLiteral("离店时间"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("zqrq"),
              .label = QStringLiteral("摇号中签日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("gjsj"),
              .label = QStringLiteral("跟进时间"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("lssj"),
              .label = QStringLiteral("流失时间"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("yybz"), .label = QStringLiteral("预约备注")});
    addField({.field = QStringLiteral("yytcjdsj"), .label = QStringLiteral("预约提车接待时间")});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Memo});

    // The lists are passed as functions, so what they depend on, such as DealerCode, is read when
    // a list is fetched and not fixed here.
    FieldCombo(
        this, QStringLiteral("jdr"), [] { return DealerSalespeople(); }, true);
    FieldCombo(
        this, QStringLiteral("lybh"), [] { return DealerSalespeople(); }, true);
    FieldCombo(
        this, QStringLiteral("gbr"), [] { return DealerReceptionists(); }, true);
    FieldCombo(
        this, QStringLiteral("lffs"), [] { return ValueList(TrafficSql("customer_sources")); }, true);
    FieldCombo(
        this, QStringLiteral("xxly"), [] { return ValueList(TrafficSql("info_sources")); }, true);
    FieldCombo(
        this, QStringLiteral("xstj"), [] { return ValueList(TrafficSql("sales_channels")); }, true);
    FieldCombo(
        this, QStringLiteral("cx"), [] { return DealerSeries(); }, true);
    FieldCombo(
        this, QStringLiteral("cx2"), [] { return DealerSeries(); }, true);
    FieldCombo(
        this, QStringLiteral("szqy"),
        [] {
            return ValueList(TrafficSql("regions_of_dealer"), {{QStringLiteral("jxsh"), DealerCode}});
        },
        true);
    FieldCombo(
        this, QStringLiteral("pch"),
        [] {
            return ValueList(TrafficSql("klb_batches"), {{QStringLiteral("jxsh"), DealerCode}});
        },
        false);
    FieldCombo(
        this, QStringLiteral("lyb"),
        [] {
            return QStringList{QStringLiteral("是"), QStringLiteral("否")};
        },
        false);
    // A batch picked by hand becomes the current one, so the same-batch key puts the next visitor
    // into it. It also keeps beforeApply from replacing the picked batch of a new visit with the
    // visit's own number.
    if (auto* batch = qobject_cast<DBComboBox*>(control(QStringLiteral("pch"))))
        connect(batch, &DBComboBox::valueChosen, this,
                [this](const QString& text) { CurrentBatchNo = text.trimmed(); });
    // The telephone takes digits and "-" only.
    if (auto* dh = qobject_cast<QLineEdit*>(control(QStringLiteral("dh")))) {
        dh->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), dh));
        OnWidgetEvent(dh, QEvent::FocusOut, [this] { phoneLookup(); });
    }
    control(QStringLiteral("glzyh"))->setToolTip(QStringLiteral("双击选择关联潜在客户"));
    OnWidgetEvent(control(QStringLiteral("glzyh")), QEvent::MouseButtonDblClick, [this] { linkProspect(); });
    // Both time fields are read-only to the keyboard, so a mouse press is the way to fill them.
    OnWidgetEvent(control(QStringLiteral("jdsj")), QEvent::MouseButtonPress, [this] { stampReception(); });
    OnWidgetEvent(control(QStringLiteral("ldsj")), QEvent::MouseButtonPress, [this] { stampLeave(); });
    AddFieldButton(this, QStringLiteral("zqrq"), QStringLiteral("..."), [this] {
        if (ds_->Active()) PickDateInto(*ds_, QStringLiteral("zqrq"), this);
    });
    // Joins a picked day with the server's time of day. The clock is read before the picker opens,
    // so the time is that of the button press: pressed at 143012, the field gets the day followed
    // by 143012. If no day comes back, the field keeps its value.
    auto stampedDay = [this](const QString& field) {
        if (!ds_->Active()) return;
        const ServerClock now = TakeServerClock();
        Tsjxz_f picker(this);
        QString day;
        picker.PickDate(day);
        if (!day.isEmpty()) SetFieldText(ds_, field, day + now.time);
    };
    // The lambda is captured by value because the local variable is gone by the time the button is
    // pressed.
    AddFieldButton(this, QStringLiteral("gjsj"), QStringLiteral("..."),
                   [stampedDay] { stampedDay(QStringLiteral("gjsj")); });
    AddFieldButton(this, QStringLiteral("lssj"), QStringLiteral("..."),
                   [stampedDay] { stampedDay(QStringLiteral("lssj")); });

    // The kind of the visit.
    auto* kinds = new QHBoxLayout;
    rbFirst = new QRadioButton(QStringLiteral("首次到店(F5)"), this);
    rbStaff = new QRadioButton(QStringLiteral("员工(F8)"), this);
    rbReturn = new QRadioButton(QStringLiteral("再次到店(F9)"), this);
    rbFirst->setObjectName(QStringLiteral("rb_first"));
    rbStaff->setObjectName(QStringLiteral("rb_staff"));
    rbReturn->setObjectName(QStringLiteral("rb_return"));
    // The default for a new visit, since FormShow sets the radio buttons from the row only in
    // "open" mode. The three share one parent, so Qt lets just one of them be checked.
    rbFirst->setChecked(true);
    kinds->addWidget(rbFirst);
    kinds->addWidget(rbStaff);
    kinds->addWidget(rbReturn);
    kinds->addStretch(1);
    bodyLayout()->addLayout(kinds);

    fetchAction = addAction({.caption = QStringLiteral("取")}, [this] {
        if (OutsideSystemFetch* fetch = OutsideFetch()) return fetch->FetchReception(this);
        ShowError(QStringLiteral("失败，原因：") + QString::fromUtf8(kNotProvided));
    });
    fetchAction->setToolTip(QStringLiteral(
        "在联系手机这里填入iCrEAM上客户手机号，\r\n点击此按钮，会从iCrEAM系统拷贝客户信息到Vornel系统。"));
    // Stays hidden unless FormShow finds one of the two dealer brands it is meant for.
    fetchAction->setVisible(false);
    saveAction = addAction({.caption = QStringLiteral("保存")}, [this] { saveVisit(); });
    // The row lies in the list's data set, which outlives this form, so unsaved edits are
    // discarded before the dialog ends.
    closeAction = addAction({.caption = QStringLiteral("关闭")}, [this] {
        discardEdits();
        reject();
    });

    // The window context lets a key work whichever field has the focus. The picture is lit before
    // the slot runs, because the slot may ask a question, save or close the form. With the picture
    // panel hidden the flash is skipped, but the slot still runs.
    auto key = [this](const char* seq, QToolButton* pic, void (Tklnrf::*slot)()) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(seq)), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, pic, slot] {
            flashPicture(pic);
            RunGuarded([&] { (this->*slot)(); });
        });
    };
    key("F5", picFirst, &Tklnrf::firstVisitKey);
    key("F8", picStaff, &Tklnrf::staffKey);
    key("F9", picReturn, &Tklnrf::returnKey);
    key("F10", picBatch, &Tklnrf::sameBatchKey);
}

void Tklnrf::setPicture(QToolButton* pic, bool highlighted) {
    // A new button has no such property yet, which reads as false and would pass for "already
    // resting". The empty style sheet gives it away, so the first call does set the picture. Later
    // calls with an unchanged state return without applying the style again.
    if (pic->property("highlighted").toBool() == highlighted && !pic->styleSheet().isEmpty()) return;
    pic->setProperty("highlighted", highlighted);
    pic->setStyleSheet(highlighted ? kHighlightedPicture : kNormalPicture);
}

void Tklnrf::showNormalPictures() {
    for (QToolButton* pic : {picFirst, picStaff, picReturn, picBatch})
        setPicture(pic, false);
}

void Tklnrf::highlightPicture(QToolButton* pic) {
    // Going through all four also puts out the one lit before, so no more than one is highlighted.
    for (QToolButton* other : {picFirst, picStaff, picReturn, picBatch})
        setPicture(other, other == pic);
}

void Tklnrf::flashPicture(QToolButton* pic) {
    if (!picturePanel->isVisible()) return;
    highlightPicture(pic);
    // The form is the timer's context object: if the key's save closes and destroys the form
    // within the 250 ms, Qt drops the call.
    QTimer::singleShot(250, this, [this] { showNormalPictures(); });
}

bool Tklnrf::eventFilter(QObject* watched, QEvent* event) {
    // The mouse over a picture lights it up; off it, back on the form's body, all rest again.
    auto* pic = qobject_cast<QToolButton*>(watched);
    // The parent check leaves out tool buttons that are not classification pictures.
    if (pic && pic->parent() == picturePanel && OpenMode != QLatin1String("open")) {
        if (event->type() == QEvent::Enter)
            highlightPicture(pic);
        else if (event->type() == QEvent::Leave)
            showNormalPictures();
    }
    // The hover is only watched, not consumed; the event goes on to the base class, so the buttons
    // still react to clicks.
    return DocumentForm::eventFilter(watched, event);
}

void Tklnrf::firstShown() {
    RunGuarded([this] { FormShow(); });
}

void Tklnrf::FormShow() {
    if (!CounterEnabled) picturePanel->hide();
    if (OpenMode == QLatin1String("open")) {
        // The day is taken from the server and not from this PC. Disabling the save action does
        // more than grey out the button: saveVisit tests it as well, so F5, F8 and F9 do not save
        // an older visit either.
        const ServerClock now = TakeServerClock();
        // Only today's visits can be changed.
        if (FieldText(ds_, QStringLiteral("rq")) != now.date) saveAction->setEnabled(false);
        picturePanel->hide();
        // beforeApply writes lb from the radio buttons, so they must first show the stored kind.
        // Without this, opening a staff visit and saving it would turn it into a first visit.
        checkKind(FieldText(ds_, QStringLiteral("lb")));
    }
    // Does nothing in "open" mode. In "xg" it loads the visits and may already close the form if
    // there are none.
    change();
    if (DealerBrand == QStringLiteral("上海大众") || DealerBrand == QStringLiteral("斯柯达"))
        fetchAction->setVisible(true);
}

void Tklnrf::change() {
    if (OpenMode == QLatin1String("new")) showNormalPictures();
    if (OpenMode != QLatin1String("xg")) return;
    // Hidden, but still in use: the classification keys check them and beforeApply reads the kind
    // from them.
    rbFirst->hide();
    rbStaff->hide();
    rbReturn->hide();
    showNormalPictures();
    if (MainWindowBase* main = MainWindowBase::current()) main->TrafficEntryOpen = true;
    // Loading again after a save drops the visit just classified from the rows. With three open
    // visits the form shows the first of three, then of two, then the last one, and the next load
    // is empty.
    OpenWith(*ds_, TrafficSql("klb_unclassified"), {{QStringLiteral("jxsh"), DealerCode}});
    // Nothing left to classify: the main window's flag is taken back and the form closes as
    // accepted.
    if (ds_->IsEmpty()) {
        if (MainWindowBase* main = MainWindowBase::current()) main->TrafficEntryOpen = false;
        accept();
        return;
    }
    ds_->First();
    // The row is put into edit state at once, so the keys and fields can write to it.
    ds_->Edit();
}

QString Tklnrf::kindOfRadios() const {
    // First visit is the fallback, so the result is never empty.
    if (rbStaff->isChecked()) return kStaff;
    if (rbReturn->isChecked()) return kReturn;
    return kFirst;
}

void Tklnrf::checkKind(const QString& kind) {
    // An empty or unknown kind matches no branch and leaves the radio buttons as they were.
    if (kind == kFirst)
        rbFirst->setChecked(true);
    else if (kind == kStaff)
        rbStaff->setChecked(true);
    else if (kind == kReturn)
        rbReturn->setChecked(true);
}

bool Tklnrf::applyVisit() {
    // The direct way to the database for the same-batch key. It does not pass through beforeApply,
    // which is why that key writes number, batch and kind itself.
    return ApplyOrTell(ds_, QStringLiteral("信息保存失败。"));
}

void Tklnrf::afterApply() {
    // Classifying moves on to the next visitor; otherwise the form closes as accepted, which makes
    // the list search again.
    if (OpenMode == QLatin1String("xg"))
        change();
    else
        accept();
}

// The platform's save: no required values, the number drawn after the checks, a refusal told in its
// words; classifying the counter's visitors the form stays open on the next one.
void Tklnrf::saveVisit() {
    // The classification keys call this method directly and not through the button, so the
    // disabled state has to be tested here.
    if (!saveAction->isEnabled()) return;
    // Decided at each save and not in the constructor, because the caller sets OpenMode after the
    // form is built.
    setClosedBySave(OpenMode != QLatin1String("xg"));
    save();
}

void Tklnrf::beforeApply() {
    if (OpenMode == QLatin1String("new")) {
        QString number;
        NewDocumentNo(DealerCode, QStringLiteral("klb"), number);
        // Without a current batch the visit starts its own: if 1001 is drawn, both pch and zyh
        // become 1001. With a current batch, pch keeps what the row holds.
        if (CurrentBatchNo.isEmpty()) SetFieldText(ds_, QStringLiteral("pch"), number);
        SetFieldText(ds_, QStringLiteral("zyh"), number);
    }
    // The writes below need a row in edit state; one already being edited or inserted stays as it
    // is.
    if (ds_->State() == dsBrowse) ds_->Edit();
    // The server's text must have exactly this pattern, or the parsed time would be invalid.
    ds_->FieldByName(QStringLiteral("UpdateRQ"))
        .SetAsDateTime(QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The radio buttons have the last word over anything written to lb before. That is why the
    // classification keys check their radio button as well as setting the field.
    ds_->FieldByName(QStringLiteral("lb")).SetAsString(kindOfRadios());
}

void Tklnrf::afterSave() {
    // The other modes need nothing here, as saveVisit has already told the platform to close the
    // form after the save.
    if (OpenMode == QLatin1String("xg")) change();
}

void Tklnrf::firstVisitKey() {
    auto* receptionist = qobject_cast<DBComboBox*>(control(QStringLiteral("jdr")));
    const QString who = receptionist ? receptionist->currentText().trimmed() : QString();
    // Answering no leads back to the receptionist field, with neither the row nor the current
    // batch changed.
    if (MessageBox(QStringLiteral("接待人是否为[") + who + QStringLiteral("]？"), QStringLiteral("提示"),
                   MsgIcon::Question, {mbYes, mbNo}) != mbYes) {
        if (receptionist) receptionist->setFocus();
        return;
    }
    // Must come before the save. A counted visitor's batch becomes the current one, so F10 can add
    // companions to it. A new visit with no batch yet empties CurrentBatchNo, which makes
    // beforeApply start a batch under the visit's own number.
    CurrentBatchNo = FieldText(ds_, QStringLiteral("pch"));
    SetFieldText(ds_, QStringLiteral("lb"), kFirst);
    rbFirst->setChecked(true);
    saveVisit();
}

void Tklnrf::staffKey() {
    // Unlike a first visit, staff are saved without a question, and the current batch stays as it
    // is for the next visitor.
    SetFieldText(ds_, QStringLiteral("lb"), kStaff);
    rbStaff->setChecked(true);
    saveVisit();
}

void Tklnrf::returnKey() {
    SetFieldText(ds_, QStringLiteral("lb"), kReturn);
    rbReturn->setChecked(true);
    saveVisit();
}

void Tklnrf::sameBatchKey() {
    // With no current batch, the one found by maxpch is used, so companions can still be joined
    // after a visit that started its own batch.
    const QString batch = CurrentBatchNo.isEmpty() ? maxpch() : CurrentBatchNo;
    SetFieldText(ds_, QStringLiteral("pch"), batch);
    SetFieldText(ds_, QStringLiteral("zyh"), getzyh());
    SetFieldText(ds_, QStringLiteral("sj"), TakeServerClock().time);
    // This key chooses no kind of its own but takes the one still checked. During classification
    // the radio buttons keep their state between visitors, so F8 for one and F10 for the next
    // stores both as staff.
    SetFieldText(ds_, QStringLiteral("lb"), kindOfRadios());
    if (applyVisit()) afterApply();
}

QString Tklnrf::maxpch() {
    QString pch;
    QueryString(TrafficSql("klb_maxpch"), QStringLiteral("pch"), pch, {{QStringLiteral("jxsh"), DealerCode}});
    return pch;
}

QString Tklnrf::getzyh() {
    return DrawZyh(QStringLiteral("klb"));
}

void Tklnrf::phoneLookup() {
    // The focus can also leave the field when there is no row to fill, for example after the last
    // visit has been classified.
    if (!ds_->Active() || ds_->IsEmpty()) return;
    const QString phone = ds_->FieldByName(QStringLiteral("dh")).AsString().trimmed();
    // An empty telephone is no telephone: it would find every visitor registered without one.
    if (phone.isEmpty()) return;
    // A query of its own, so the lookup does not disturb the row being edited.
    PrivateQuery q;
    if (!q.open(TrafficSql("klb_by_phone"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dh"), phone}}))
        return;
    if (MessageBox(QStringLiteral("发现该电话已经做过登记，是否调出相应信息？"), QStringLiteral("提示！"),
                   MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    if (ds_->State() == dsBrowse) ds_->Edit();
    // Takes over what describes the customer and the interest in a car; receptionist, batch and
    // times belong to this visit and stay. Values are copied as they are, so an empty field of the
    // earlier visit also replaces what was typed. A name added here must exist in the query's
    // result as well.
    for (const char* f : {"khdw", "dh", "cx", "cx2", "xstj", "xxly", "lckl", "zqrq", "pgyx", "glzyh", "memo"})
        ds_->FieldByName(QString::fromLatin1(f)).SetValue(q->FieldByName(QString::fromLatin1(f)).Value());
    // A known telephone means the customer has been here before; saving writes this kind to lb.
    rbReturn->setChecked(true);
}

void Tklnrf::stampReception() {
    // Only the first press sets the time; later ones find the field filled and change nothing.
    if (ds_->Active() && FieldText(ds_, QStringLiteral("jdsj")).isEmpty())
        SetFieldText(ds_, QStringLiteral("jdsj"), TakeServerClock().time);
}

void Tklnrf::stampLeave() {
    // Keeps hours and minutes only, so 104733 becomes 1047. MinutesInShowroom relies on this form
    // when it adds its 30 seconds. As with the reception time, a value already there stays.
    if (ds_->Active() && FieldText(ds_, QStringLiteral("ldsj")).isEmpty())
        SetFieldText(ds_, QStringLiteral("ldsj"), TakeServerClock().time.left(4));
}

void Tklnrf::linkProspect() {
    // The picker is given the visit's data set itself, so the dialog's result is not looked at
    // here.
    Tklgkf picker(QStringLiteral("klb"), ds_, this);
    ExecModal(picker);
}

} // namespace tarvik
