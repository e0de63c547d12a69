/*
 * Handles one reminder: shows its customer, takes the result of the contact and, for quarterly
 * inspections, the next inspection date, with the customer's other reminders listed below. Its
 * boxes are bound to the caller's dataset, which has to be open on the reminder and must outlive
 * the form. The caller sets OpenMode before showing it. Confirming posts the boxes to the local
 * record, saves by SQL in one transaction and then discards the local change, so the caller has to
 * re-read the list.
 */
#include "care/khghtx.h"

#include "care/caresql.h"
#include "care/khgh.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// Both datasets are borrowed: this form neither opens nor closes them.
Tkhgh_tx_f::Tkhgh_tx_f(ClientDataSet* reminder, ClientDataSet* history, QWidget* parent)
    : EntryForm(parent), reminder_(reminder) {
    setObjectName(QStringLiteral("khgh_tx_f"));
    setWindowTitle(S("提醒处理"));
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int n = 0;
    // Lays out four slots to a row, each slot a label column and a box column. A wide box that
    // does not fit starts a new row: after the 18 read-only fields and TXFS, n is 19, so BZ with
    // span 2 moves to 20 (row 5, first slot) and covers 3 grid columns.
    auto place = [&](const char* label, QWidget* w, int span = 1) {
        if (n % 4 + span > 4) n += 4 - n % 4;
        auto* caption = new QLabel(S(label), this);
        // firstShown finds a label by this name, so a box needs its object name before it is
        // placed.
        caption->setObjectName(w->objectName() + QStringLiteral("_label"));
        grid->addWidget(caption, n / 4, (n % 4) * 2, Qt::AlignRight);
        grid->addWidget(w, n / 4, (n % 4) * 2 + 1, 1, span * 2 - 1);
        n += span;
    };
    // Customer data is for reading only here; Boxes keeps each bound box under its field name for
    // later lookup.
    auto shown = [&](const char* field, const char* label) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(reminder, QLatin1String(field));
        e->setReadOnly(true);
        Boxes.insert(QLatin1String(field), e);
        place(label, e);
    };
    for (const auto& [f, label] :
         {std::pair{"jxsh", "经销商号"}, {"jxsjc", "经销商简称"}, {"sfzh", "身份证号"}, {"cph", "车牌号"},
          {"dph", "底盘号"}, {"xh", "车型"}, {"clys", "颜色"}, {"xsrq", "购车日期"}, {"yhmc", "客户名称"},
          {"lxdh", "联系电话"}, {"sheng", "省份"}, {"dz", "地址"}, {"city", "城市"}, {"dhqh", "区号"},
          {"dwdh", "办公电话"}, {"yb", "邮政编码"}, {"TXLB", "提醒类别"}, {"TXRQ", "提醒日期"}})
        shown(f, label);
    auto pick = [&](const char* field, const char* label, const QStringList& items) {
        auto* c = new DBComboBox(this);
        c->setObjectName(QLatin1String(field));
        c->setDataField(reminder, QLatin1String(field));
        c->setItems(items);
        c->setListOnly(true);
        Boxes.insert(QLatin1String(field), c);
        place(label, c);
        return c;
    };
    auto typed = [&](const char* field, const char* label, int span = 1) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(reminder, QLatin1String(field));
        Boxes.insert(QLatin1String(field), e);
        place(label, e, span);
        return e;
    };
    txfs_combo = pick("TXFS", "提醒方式", {S("电话"), S("电子邮件"), S("短信"), S("信件")});
    typed("BZ", "提醒说明", 2);
    JSTX_edit = typed("JSTX", "下次季审日期");
    typed("khqz", "客户签名");
    lpmc_combo = pick("lpmc", "礼品名称", {});
    // The gift names come from the database through a fill callback, with a blank first entry so
    // that a gift can be taken back.
    static_cast<DBComboBox*>(lpmc_combo)->setDropDownFill([] {
        QStringList items{QString()};
        PrivateQuery q;
        q.open(CareSql("gifts"));
        for (q->First(); !q->Eof(); q->Next())
            items << q->Fields(0).AsString().trimmed();
        return items;
    });
    typed("lppsrq", "礼品派送日期");
    typed("HDZT", "活动主题", 2);
    typed("HDNR", "活动内容", 2);
    txjg_combo = pick("TXJG", "提醒结果", {QString(), S("提醒成功"), S("忽略"), S("联系不上"), S("拒绝提醒"), S("已流失")});
    // Bound to no field: the call ID is only passed on when dialling and is not saved with the
    // reminder.
    hjid_edit = new QLineEdit(this);
    hjid_edit->setObjectName(QStringLiteral("hjid_edit"));
    dial_btn = new QPushButton(S("拨号"), this);
    dial_btn->setObjectName(QStringLiteral("dial_btn"));
    auto* call = new QWidget(this);
    auto* callRow = new QHBoxLayout(call);
    callRow->setContentsMargins(0, 0, 0, 0);
    callRow->addWidget(hjid_edit);
    callRow->addWidget(dial_btn);
    place("呼叫ID", call, 2);

    HistoryGrid = new DataGrid(this);
    HistoryGrid->setObjectName(QStringLiteral("HistoryGrid"));
    HistoryGrid->setDataSet(history);
    SetUpReminderGrid(HistoryGrid, history);
    layout->addWidget(HistoryGrid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_btn = new QPushButton(S("确定提醒（&O）"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    close_btn = new QPushButton(S("关闭（&C）"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    for (QPushButton* b : {ok_btn, close_btn, dial_btn}) {
        // Push buttons in a dialog are auto-default, so Enter in a box could otherwise trigger one
        // of them.
        b->setAutoDefault(false);
        // The dial button already sits beside the call ID.
        if (b != dial_btn) buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { confirmClick(); }); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(dial_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { dialClick(); }); });
}

// Three calendar months on, with the day cut back where the month is shorter: 30 November leads to
// the last day of February. Text that is not a yyyyMMdd date gives an empty result.
QString Tkhgh_tx_f::NextInspection(const QString& today) {
    return QDate::fromString(today, QStringLiteral("yyyyMMdd")).addMonths(3).toString(QStringLiteral("yyyyMMdd"));
}

// A field the dataset does not have reads as empty, the same as a blank one.
QString Tkhgh_tx_f::text(const char* field) const {
    const Field* f = reminder_->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// Adapts the form to the mode and the kind of reminder, which are known only after construction.
void Tkhgh_tx_f::firstShown() {
    const bool confirmed = OpenMode == QLatin1String("view");
    for (const char* f : {"TXFS", "BZ"}) {
        QWidget* w = Boxes.value(QLatin1String(f));
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(confirmed ? QPalette::Button : QPalette::Base));
        w->setPalette(p);
        // A line edit can be read-only and still let its text be selected and copied; the combo
        // box has no such state and is disabled instead.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(confirmed);
        else
            w->setEnabled(!confirmed);
    }
    const bool quarterly = text("TXLB") == S("季审提醒");
    JSTX_edit->setVisible(quarterly);
    if (auto* label = findChild<QLabel*>(QStringLiteral("JSTX_label"))) label->setVisible(quarterly);
    if (quarterly) {
        QString date, time;
        GetServerDate(&date, &time);
        // Setting a field needs edit state; a record already being edited by the caller is left as
        // it is.
        if (reminder_->State() == dsBrowse) reminder_->Edit();
        // Proposes a date three months from the server's today, replacing the value the field had.
        reminder_->FieldByName(QStringLiteral("JSTX")).SetAsString(NextInspection(date));
    }
    Boxes.value(QStringLiteral("BZ"))->setFocus();
}

// In view mode nothing is written, and accepting merely closes the form. Otherwise the date is
// checked first, so a refused entry leaves the form open with the record still in edit state.
void Tkhgh_tx_f::confirmClick() {
    if (OpenMode == QLatin1String("view")) {
        accept();
        return;
    }
    const bool quarterly = text("TXLB") == S("季审提醒");
    const QString jstx = JSTX_edit->text().trimmed();
    // An empty date is let through; only text that is no real yyyyMMdd date is refused, such as a
    // 31st of April.
    if (quarterly && !jstx.isEmpty() && !QDate::fromString(jstx, QStringLiteral("yyyyMMdd")).isValid()) {
        ShowInfo(S("下次季审日期输入有误，请重新输入！"));
        JSTX_edit->setFocus();
        return;
    }
    // Posting comes before the values are collected, since most of them are read from the record's
    // fields and not from the boxes.
    if (reminder_->State() != dsBrowse) reminder_->Post();
    const Params values{{QStringLiteral("txrq"), text("TXRQ")},   {QStringLiteral("txfs"), text("TXFS")},
                        {QStringLiteral("bz"), text("BZ")},       {QStringLiteral("khqz"), text("khqz")},
                        {QStringLiteral("lpmc"), text("lpmc")},   {QStringLiteral("lppsrq"), text("lppsrq")},
                        {QStringLiteral("hdzt"), text("HDZT")},   {QStringLiteral("hdnr"), text("HDNR")},
                        {QStringLiteral("txjg"), text("TXJG")},   {QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("lsh"), reminder_->FieldByName(QStringLiteral("LSH")).Value()},
                        {QStringLiteral("jstx"), jstx},           {QStringLiteral("dph"), text("dph")}};
    // The handling and the archive's next inspection (the dealer's archive of the chassis) together.
    SqlBatch batch{{CareSql("confirm_reminder"), ParamsUsedBy(CareSql("confirm_reminder"), values)}};
    // The archive's inspection date is touched for quarterly reminders only.
    if (quarterly) batch.append({CareSql("next_inspection"), ParamsUsedBy(CareSql("next_inspection"), values)});
    bool done = false;
    try {
        done = RunInOneTransaction(batch);
    } catch (const Error&) {
        LogCaught();
    }
    if (!done) {
        ShowError(S("数据库操作失败！"));
        // The posted record is still a pending local change. It is dropped after failure as well
        // as success, so that it cannot be sent a second time by a later update of this dataset.
        if (reminder_->ChangeCount() > 0) reminder_->CancelUpdates();
        reject();
        return;
    }
    if (reminder_->ChangeCount() > 0) reminder_->CancelUpdates();
    accept();
}

// Hands the customer's number and the call ID to the call window. The number is also kept in the
// shared CareDialNumber, which is set before any check. A site without call centre dialling ends
// here silently.
void Tkhgh_tx_f::dialClick() {
    CareDialNumber = text("lxdh");
    if (CareDialNumber.isEmpty()) {
        ShowInfo(S("手机号不能为空！！！"));
        return;
    }
    if (!CurrentSiteProfile().callCentreDialling) return;
    QWidget* call = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QLatin1String(w->metaObject()->className()).endsWith(QLatin1String("TXTCall_F")))
            call = w;
    if (!call) call = Forms().create(QStringLiteral("TXTCall_F"));
    if (!call) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    call->setProperty("OpenerKind", QStringLiteral("khgh"));
    // The window is known here only as a QWidget, so its method is called by name; name and the
    // three QString arguments have to match its declaration, as a mismatch shows up only at run
    // time.
    QMetaObject::invokeMethod(call, "OpenCallWindow", Q_ARG(QString, CareDialNumber),
                              Q_ARG(QString, hjid_edit->text()), Q_ARG(QString, QString()));
}

} // namespace tarvik
