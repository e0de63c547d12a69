/*
 * Brings a customer from an outside system into the prospect or reception editor.
 * FetchOutsideProspect and FetchOutsideReception make sure there is a session, open the query form
 * when the record has no phone yet, and then let the engine import by phone. Login and query form
 * work on the engine passed to them, which carries the session cookie from one fetch to the next.
 * The wait box is shared through latestWaitBox and shown around the slow calls. The query form can
 * also store a whole list of receptions at once, which bypasses the import by phone.
 */
#include "dealerlink/outsideforms.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "dealerlink/linksql.h"
#include "dealerlink/outsidesystem.h"
#include "platform/data/applyerrors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"
#include "platform/win/system.h"
#include "prospects/gkjdxj.h"
#include "prospects/klnr.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The wait box created last. It does not own the box, and a QPointer turns null when the widget is
// destroyed, so users test it first.
QPointer<Tmsg_f> latestWaitBox;

QString iCrIni() {
    return QDir(GetExeDir()).filePath(QStringLiteral("System.ini"));
}

// Hides the box without destroying it, so cx_btnClick can show the same one again.
void hideWaitBox() {
    if (latestWaitBox) latestWaitBox->hide();
}

// A time of an answer's row as fourteen digits; empty when it is missing or unreadable.
QString compactTime(const ClientDataSet& ds, const char* field) {
    const Field* f = ds.FindField(QString::fromLatin1(field));
    if (!f) return QString();
    const QString v = f->AsString().trimmed();
    // A format has to match the whole text, so a value without seconds fails the first and is
    // taken by the second. Parts that are missing become zeros: hours and minutes alone end in 00,
    // a bare date in 000000. Callers rely on this fixed length when they cut out day and time.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(v, QString::fromLatin1(format));
        if (t.isValid()) return t.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    return QString();
}

QString rowText(const ClientDataSet& ds, const char* field) {
    return ds.FieldByName(QString::fromLatin1(field)).AsString();
}

} // namespace

// ---------------------------------------------------------------- wait box

Tmsg_f::Tmsg_f() : QFrame(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(QStringLiteral("msg_f"));
    setStyleSheet(QStringLiteral("background-color: #fff8dc"));
    auto* layout = new QVBoxLayout(this);
    msg_pnl = new QFrame(this);
    msg_pnl->setObjectName(QStringLiteral("msg_pnl"));
    msg_pnl->setFrameShape(QFrame::Panel);
    auto* inner = new QVBoxLayout(msg_pnl);
    msg_lbl = new QLabel(msg_pnl);
    msg_lbl->setObjectName(QStringLiteral("msg_lbl"));
    inner->addWidget(msg_lbl);
    layout->addWidget(msg_pnl);
    resize(320, 80);
    // Creating a box is enough to register it for WaitBox and hideWaitBox; a later box takes its
    // place.
    latestWaitBox = this;
}

void Tmsg_f::showText(const QString& t) {
    msg_lbl->setText(t);
    if (QScreen* s = QApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    // The caller blocks right after this, so pending events are handled now to get the box
    // painted. User input is held back, otherwise a click could start another action in the middle
    // of this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Tmsg_f* WaitBox() {
    return latestWaitBox.data();
}

// ---------------------------------------------------------------- login

TiCrEAM_f::TiCrEAM_f(Tcopy_iCrEAM_f& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("iCrEAM_f"));
    setWindowTitle(QStringLiteral("iCrEAM登陆"));
    auto* grid = new QGridLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("用户代码"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户口令"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // An exception must not escape from a slot into Qt's event loop, hence the RunGuarded wrapper
    // here and on the pick actions of the query form.
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The stored user, password and log switch are read again each time the dialog is shown. The
// engine receives its LogSwitch here, not in the constructor.
void TiCrEAM_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const IniFile ini(iCrIni());
    Edit1->setText(ini.ReadString(QStringLiteral("iCr"), QStringLiteral("yh")));
    Edit2->setText(ReadProtected(ini, QStringLiteral("iCr"), QStringLiteral("mm")));
    engine_.LogSwitch = ini.ReadString(QStringLiteral("iCr"), QStringLiteral("log"));
}

bool TiCrEAM_f::ExecuteOtherLogin() {
    return ExecModal(*this) == QDialog::Accepted;
}

void TiCrEAM_f::Button1Click() {
    auto* box = new Tmsg_f;
    box->showText(QStringLiteral("正登录中,请稍等。。。。。。"));
    // The destructor hides the box on every way out: both early returns, an exception and success.
    struct Hide {
        ~Hide() { hideWaitBox(); }
    } hide;
    // A false from this step or from the login leaves the dialog open for another try, with
    // nothing saved.
    if (!engine_.LocateOutsideClient()) return;
    // LocalIp is used when it is already known; otherwise GetLocalIp fills the local copy.
    QString ip = LocalIp;
    if (ip.isEmpty()) GetLocalIp(ip);
    if (!engine_.LoginOutsideSystem(Edit1->text(), Edit2->text(), ip)) return;
    // The password is kept protected for this user (a clear one stored earlier is replaced now).
    IniFile ini(iCrIni());
    // Saved after the login has succeeded, so a mistyped password does not replace a working one.
    ini.WriteString(QStringLiteral("iCr"), QStringLiteral("yh"), Edit1->text());
    WriteProtected(ini, QStringLiteral("iCr"), QStringLiteral("mm"), Edit2->text());
    accept();
}

// ---------------------------------------------------------------- query form

TiCrEAM_gkjdf::TiCrEAM_gkjdf(Tcopy_iCrEAM_f& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("iCrEAM_gkjdf"));
    setWindowTitle(QStringLiteral("客户查询"));
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    const auto action = [&](const char* name, const char* caption) {
        QAction* a = bar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    cx_btn = action("cx_btn", "查询");
    bsSkinSpeedButton2 = action("bsSkinSpeedButton2", "选中");
    piLiang_sbt = action("piLiang_sbt", "批量选中");
    // Stays off for prospects; showEvent turns it on when receptions are listed.
    piLiang_sbt->setEnabled(false);
    help_btn = action("help_btn", "帮助");
    close_btn = action("close_btn", "关闭");
    layout->addWidget(bar);

    auto* filters = new QHBoxLayout;
    kdrq1_dtp = new QDateEdit(this);
    kdrq2_dtp = new QDateEdit(this);
    for (QDateEdit* d : {kdrq1_dtp, kdrq2_dtp}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    kdrq1_dtp->setObjectName(QStringLiteral("kdrq1_dtp"));
    kdrq2_dtp->setObjectName(QStringLiteral("kdrq2_dtp"));
    // The names mislead: cph_edt holds the customer name and wtsh_edt the mobile number, as the
    // labels below and cx_btnClick show.
    cph_edt = new QLineEdit(this);
    cph_edt->setObjectName(QStringLiteral("cph_edt"));
    wtsh_edt = new QLineEdit(this);
    wtsh_edt->setObjectName(QStringLiteral("wtsh_edt"));
    // The signal textEdited fires for typing and not for setText, so the handler does not call
    // itself. Since setText moves the cursor to the end, the position is put back: b typed between
    // A and C leaves the cursor at 2, behind the B, instead of at 3.
    connect(wtsh_edt, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = wtsh_edt->cursorPosition();
            wtsh_edt->setText(t.toUpper());
            wtsh_edt->setCursorPosition(at);
        }
    });
    dph_edt = new QLineEdit(this);
    dph_edt->setObjectName(QStringLiteral("dph_edt"));
    auto* vinLabel = new QLabel(QStringLiteral("底盘号"), this);
    vinLabel->hide();
    // The chassis number field is kept hidden with its label, and cx_btnClick does not read it.
    dph_edt->hide();
    filters->addWidget(new QLabel(QStringLiteral("日期"), this));
    filters->addWidget(kdrq1_dtp);
    filters->addWidget(new QLabel(QStringLiteral("～"), this));
    filters->addWidget(kdrq2_dtp);
    filters->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    filters->addWidget(cph_edt);
    filters->addWidget(new QLabel(QStringLiteral("手机号"), this));
    filters->addWidget(wtsh_edt);
    filters->addWidget(vinLabel);
    filters->addWidget(dph_edt);
    filters->addStretch(1);
    layout->addLayout(filters);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    for (const auto& [caption, field] : {std::pair{"客户号", "CONSULTANT"},
                                         {"客户名称", "CUSTOMER_NAME"},
                                         {"手机", "MOBILE"},
                                         {"地址", "ADDRESS"},
                                         {"车系", "INTENT_MODEL"},
                                         {"日期", "CARD_FOUND_TIME"},
                                         {"销售顾问", "CREATE_BY"}})
        cxGrid1->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    for (const auto& [caption, field] : {std::pair{"销售顾问", "CONSULTANT"},
                                         {"客户名称", "CUSTOMER_NAME"},
                                         {"手机", "SR_TELEPHONE"},
                                         {"来店时间", "CREATE_DATE"},
                                         {"车系", "INTENT_SERIES"}})
        cxGrid2->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
    // Both grids sit on the same data set, with columns named after the fields of their own query:
    // the phone is MOBILE for prospects and SR_TELEPHONE for receptions. Both start hidden until
    // ShowProspects or ShowReceptions picks one.
    for (DataGrid* g : {cxGrid1, cxGrid2}) {
        g->setDataSet(&khxx_cds);
        g->hide();
        layout->addWidget(g, 1);
        connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { RunGuarded([this] { pickClick(); }); });
    }
    connect(cx_btn, &QAction::triggered, this, [this] { cx_btnClick(); });
    connect(bsSkinSpeedButton2, &QAction::triggered, this, [this] { RunGuarded([this] { pickClick(); }); });
    connect(piLiang_sbt, &QAction::triggered, this, [this] { piLiang_sbtClick(); });
    connect(close_btn, &QAction::triggered, this, &QDialog::reject);
}

// The grids are child widgets, deleted by the base class after the members of this class are gone.
// Detaching them here keeps them from reaching into a destroyed khxx_cds.
TiCrEAM_gkjdf::~TiCrEAM_gkjdf() {
    for (DataGrid* g : {cxGrid1, cxGrid2})
        g->setDataSet(nullptr);
}

// Call this or ShowReceptions before the form is shown, because the first showEvent already
// searches in the mode chosen here.
void TiCrEAM_gkjdf::ShowProspects(Tgkjdxjf* editor) {
    prospectEditor_ = editor;
    cxGrid1->show();
    cxGrid2->hide();
}

void TiCrEAM_gkjdf::ShowReceptions(Tklnrf* editor, ClientDataSet* visits) {
    trafficEditor_ = editor;
    visits_ = visits;
    cxGrid2->show();
    cxGrid1->hide();
}

// The visible grid is the mode of the form; there is no separate flag. The test uses isHidden
// because isVisible would also be false while the dialog itself is not on screen yet.
bool TiCrEAM_gkjdf::receptions() const {
    return !cxGrid2->isHidden();
}

// The answer is a CTM_ID for prospects and a phone for receptions. It stays empty after a cancel
// or a batch, since pickClick is what sets result_, and callers take empty as nothing picked.
QString TiCrEAM_gkjdf::PickOtherCustomer() {
    ExecModal(*this);
    return result_;
}

void TiCrEAM_gkjdf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can come more than once. The flag keeps the operator's dates and result from
    // being reset to today and searched again.
    if (searched_) return;
    searched_ = true;
    kdrq1_dtp->setDate(QDate::currentDate());
    kdrq2_dtp->setDate(QDate::currentDate());
    cx_btnClick();
    if (receptions()) piLiang_sbt->setEnabled(true);
}

void TiCrEAM_gkjdf::cx_btnClick() {
    // There is no box yet when the session was already open and the login dialog was skipped. The
    // constructor registers the new one, so WaitBox finds it on the next line.
    if (!WaitBox()) new Tmsg_f;
    WaitBox()->showText(QStringLiteral("正在查询,请稍等。。。。。。"));
    const QString from = kdrq1_dtp->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = kdrq2_dtp->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = cph_edt->text(), mobile = wtsh_edt->text();
    engine_.setQueryWarnings(true);
    try {
        // The two brands share the reception query and differ in the one for prospects. For
        // another brand no query runs and khxx_cds keeps what it had.
        if (DealerBrand == QStringLiteral("上海大众"))
            receptions() ? engine_.QueryReceptions(from, to, name, mobile, khxx_cds)
                         : engine_.QueryProspectsVw(from, to, name, mobile, khxx_cds);
        else if (DealerBrand == QStringLiteral("斯柯达"))
            receptions() ? engine_.QueryReceptions(from, to, name, mobile, khxx_cds)
                         : engine_.QueryProspects(from, to, name, mobile, khxx_cds);
    } catch (const std::exception& e) {
        LogCaught();
        const QString reason = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).message()
                                                              : QString::fromUtf8(e.what());
        ShowError(QStringLiteral("对不起，客户信息检索出错！  \r错误原因：") + reason);
    }
    // Placed after the catch, so the warnings are switched off and the box is hidden after a
    // failed search too.
    engine_.setQueryWarnings(false);
    hideWaitBox();
    for (DataGrid* g : {cxGrid1, cxGrid2})
        g->setDataSet(&khxx_cds);
}

void TiCrEAM_gkjdf::pickClick() {
    // A closed set gives null here, and the test below stops at that before it touches a row. A
    // row with a blank customer name counts as no choice.
    const Field* name = khxx_cds.Active() ? khxx_cds.FindField(QStringLiteral("CUSTOMER_NAME")) : nullptr;
    if (!name || khxx_cds.IsEmpty() || name->AsString().trimmed().isEmpty())
        return ShowInfo(QStringLiteral("请选择客户信息。"));
    if (AskOkCancel(QStringLiteral("确定导入客户信息") + name->AsString().trimmed() + QStringLiteral("吗？"),
                    false) != mbOk)
        return;
    if (!receptions()) {
        ClientDataSet* p = dm->cds_gkjdxj;
        // A record already being edited or inserted is continued as it is; Edit is called just
        // when neither is under way.
        if (p->State() != dsEdit && p->State() != dsInsert) p->Edit();
        p->FieldByName(QStringLiteral("lxdh")).SetAsString(rowText(khxx_cds, "MOBILE"));
        p->Post();
        // The phone travels through the lxdh field just posted, while the id goes back as the
        // result. FetchOutsideProspect picks up both.
        result_ = rowText(khxx_cds, "CTM_ID");
    } else {
        // The visit row receives the phone alone. The times, series, consultant and name are left
        // on the editor, which FetchOutsideReception later passes to the import.
        if (visits_) {
            if (visits_->State() != dsEdit && visits_->State() != dsInsert) visits_->Edit();
            visits_->FieldByName(QStringLiteral("dh")).SetAsString(rowText(khxx_cds, "SR_TELEPHONE"));
        }
        if (trafficEditor_) {
            trafficEditor_->OtherReceptionTime = compactTime(khxx_cds, "SR_IN_DATE");
            trafficEditor_->OtherLeaveTime = compactTime(khxx_cds, "SR_OUT_DATE");
            trafficEditor_->OtherSeries = rowText(khxx_cds, "INTENT_SERIES");
            trafficEditor_->OtherConsultant = rowText(khxx_cds, "CONSULTANT");
            trafficEditor_->OtherCustomerName = rowText(khxx_cds, "CUSTOMER_NAME");
        }
        if (visits_) visits_->Post();
        result_ = rowText(khxx_cds, "SR_TELEPHONE");
    }
    accept();
}

void TiCrEAM_gkjdf::piLiang_sbtClick() {
    if (!receptions() || !visits_ || !khxx_cds.Active()) return;
    try {
        khxx_cds.First();
        // This statement has the columns of klb but no rows, so visits_ loses what it held and
        // then contains nothing but the rows appended below.
        OpenWith(*visits_, LinkSql("traffic_empty"));
        QString number;
        NewDocumentNo(DealerCode, QStringLiteral("klb"), number);
        // The receptions this batch adds, and their phones: a reception listed twice is stored once.
        QSet<QString> listed, listedPhones;
        for (; !khxx_cds.Eof(); khxx_cds.Next()) {
            const QString phone = rowText(khxx_cds, "SR_TELEPHONE");
            const QString arrival = compactTime(khxx_cds, "SR_IN_DATE");
            const QString leaving = compactTime(khxx_cds, "SR_OUT_DATE");
            const QString key = phone + u'|' + arrival;
            // With an arrival time, a stored visit must match phone, day and time. Without one,
            // any stored visit of this phone at this dealer is enough to skip the row.
            const bool stored =
                arrival.isEmpty()
                    ? QueryHasRows(LinkSql("traffic_by_phone"),
                                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dh"), phone}})
                    : QueryHasRows(LinkSql("traffic_duplicate"), {{QStringLiteral("jxsh"), DealerCode},
                                                                  {QStringLiteral("dh"), phone},
                                                                  {QStringLiteral("rq"), arrival.left(8)},
                                                                  {QStringLiteral("sj"), arrival.mid(8, 6)}});
            // The database does not know the rows added in this loop, so they are checked here by
            // the same rule. A phone listed with two different arrivals gives two rows, the same
            // pair again is skipped, and a later line of that phone without an arrival is skipped
            // too.
            const bool batched = listed.contains(key) || (arrival.isEmpty() && listedPhones.contains(phone));
            if (!stored && !batched) {
                listed.insert(key);
                listedPhones.insert(phone);
                ClientDataSet& v = *visits_;
                v.Append();
                const auto put = [&v](const char* f, const QString& value) {
                    v.FieldByName(QString::fromLatin1(f)).SetAsString(value);
                };
                if (!arrival.isEmpty()) {
                    // The first eight of the fourteen digits are the day and the last six the
                    // time. With no arrival, neither rq nor sj is set by this loop.
                    put("rq", arrival.left(8));
                    put("sj", arrival.mid(8, 6));
                }
                // Hours and minutes, as the traffic editor stamps a leaving time.
                if (!leaving.isEmpty()) put("ldsj", leaving.mid(8, 4));
                put("zyh", number);
                put("jdr", rowText(khxx_cds, "CONSULTANT"));
                put("khdw", rowText(khxx_cds, "CUSTOMER_NAME"));
                put("cx", rowText(khxx_cds, "INTENT_SERIES"));
                put("pcname", PcName);
                QString date, time;
                GetServerDate(&date, &time);
                put("czsj", date + time);
                put("dh", phone);
                put("pcczymc", OperatorName);
                put("czymc", OperatorName);
                put("jxsh", DealerCode);
                put("jxsjc", DealerShortName);
                put("fgsh", BranchCode);
                put("fgsjc", BranchShortName);
                put("lb", QStringLiteral("首次到店"));
                v.Post();
            }
            // Runs for skipped rows as well, so the numbers of the stored rows need not be
            // consecutive.
            NextSerialNo(number, number);
        }
        // The rows are sent together after the loop, and the result is the number of rejected
        // ones. An error thrown while the list is being read therefore comes before anything is
        // sent.
        const int rejected = visits_->ApplyUpdates(0);
        MessageBox(rejected > 0 ? QStringLiteral("批量保存失败。") : QStringLiteral("批量保存成功。"),
                   QStringLiteral("提示"), MsgIcon::Information);
        // Since result_ is not set here, FetchOutsideReception gets an empty phone and imports
        // nothing on top of the batch.
        accept();
    } catch (const Error& e) {
        // The batch stops at its error; the operator hears why and the form stays open.
        if (!RefusalTold(e)) ShowError(e.message()); // a refusal: told as received
    }
}

// ---------------------------------------------------------------- the editors' "取"

namespace {

const QString kCopied = QStringLiteral("信息复制成功，请点击“保存”按钮保存信息！");

// Runs the body at once, so the callers' lambdas may capture locals by reference. It handles Error
// and lets other exceptions pass. When RefusalTold is true, the message shows the prefix without
// repeating the reason.
template <class Body> void fetch(Body body) {
    try {
        body();
    } catch (const Error& e) {
        LogCaught();
        ShowError(QStringLiteral("失败，原因：") + (RefusalTold(e) ? QString() : e.message()));
    }
}

bool loggedIn(Tcopy_iCrEAM_f& engine, QWidget* parent) {
    // The cookie lives on the engine, so the operator is not asked again while it is filled. A
    // cancelled login gives false, and the fetch ends without a message.
    if (!engine.SessionCookie.isEmpty()) return true;
    TiCrEAM_f login(engine, parent);
    return login.ExecuteOtherLogin();
}

} // namespace

void FetchOutsideProspect(Tgkjdxjf& editor) {
    Tcopy_iCrEAM_f* engine = OutsideSystem();
    if (!engine) return;
    fetch([&] {
        ClientDataSet* p = dm->cds_gkjdxj;
        QString phone = p->FieldByName(QStringLiteral("lxdh")).AsString().trimmed();
        if (!loggedIn(*engine, &editor)) return;
        QString id;
        // With a phone already in the record the query is skipped, and the import runs with an
        // empty id and that phone.
        if (phone.isEmpty()) {
            TiCrEAM_gkjdf query(*engine, &editor);
            query.ShowProspects(&editor);
            id = query.PickOtherCustomer();
            // Read again because pickClick has written the chosen phone into this record. After a
            // cancel it is still empty, and the next test ends the fetch.
            phone = p->FieldByName(QStringLiteral("lxdh")).AsString().trimmed();
        }
        if (phone.isEmpty()) return;
        // Every brand other than 上海大众 takes the general import.
        const bool copied = DealerBrand == QStringLiteral("上海大众")
                                ? engine->ImportProspectVw(id, phone, &editor)
                                : engine->ImportProspect(id, phone, &editor);
        if (copied) ShowInfo(kCopied);
    });
}

void FetchOutsideReception(Tklnrf& editor) {
    Tcopy_iCrEAM_f* engine = OutsideSystem();
    if (!engine) return;
    fetch([&] {
        ClientDataSet* visits = editor.visits();
        QString phone = visits->FieldByName(QStringLiteral("dh")).AsString().trimmed();
        if (!loggedIn(*engine, &editor)) return;
        if (phone.isEmpty()) {
            TiCrEAM_gkjdf query(*engine, &editor);
            query.ShowReceptions(&editor, visits);
            // The reception query returns the phone itself, so the visit row need not be read
            // again.
            phone = query.PickOtherCustomer();
        }
        if (phone.isEmpty()) return;
        if (engine->ImportReceptionToTraffic(phone, &editor, *visits)) ShowInfo(kCopied);
    });
}

} // namespace tarvik
