// Every registered form as the operator meets it on a 1366x768 screen, through the real main window
// on the demo database: each is opened once, its search runs, and then
// - no visible grid column, tree column or chart legend is captioned with a bare field name;
// - every bound drop-down shows the value its field holds;
// - no push button is default or auto-default unless the form made it default itself, and Enter in
//   a field presses none;
// - every text edit bound to a text column takes no more than the column's width;
// - the form fits: its minimum size fits the screen (a work form: the main window's work area) and
//   it opens inside it;
// - a count line that tells a grid's rows follows them: the rows gone, it says so;
// - every bound text edit of an entry form, given more than its width, keeps to its width and
//   says why it stopped taking characters;
// - no read-only edit is drawn on the white of an edit the operator can type into.
// Every registered form also opens where its place is, by every way it is opened (function code,
// menu, class name): maximised where it opens maximised, otherwise at its own size centred on its
// owner and inside the work area or screen, and always the active window in front.
// TARVIK_SCREENSHOTS names a folder that receives a picture of every form.
#include "app/allforms.h"
#include "app/fontwarmup.h"
#include "app/sessionbuswarmup.h"
#include "core/czlc.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/text/gbk.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datetext.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/listform.h"
#include "platform/ui/readonlylook.h"
#include "platform/ui/workforms.h"
#include "prospects/gkjdxj.h"
#include "prospects/htgk.h"
#include "stock/clrk.h"
#include "stock/kcgl.h"
#include "testing/loggedinclient.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The program runs on one offscreen screen of 1366x768 pixels with window frames: set before the
// application object exists.
const bool kScreen = [] {
    // One file per process: test programs run side by side and must not read each other's half-written one.
    const std::string path = "/tmp/tarvik-screen-1366x768-" + std::to_string(getpid()) + ".json";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, "
                   "\"width\": 1366, \"height\": 768, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
                   "\"dpr\": 1}]}",
                   f);
        std::fclose(f);
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return true;
}();

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A caption that is a field's own name: lower-case letters, digits and underscores.
bool isBareName(const QString& caption) {
    static const QRegularExpression bare(QStringLiteral("^[a-z][a-z0-9_]*$"));
    return bare.match(caption.trimmed()).hasMatch();
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

bool fitsIn(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

QString sizeText(const QSize& s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

class EveryForm : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        RegisterAllForms();
        client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        QString date, time;
        GetServerDate(&date, &time, true);
        LoginServerTime = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
        frame = new Tmainf;
        frame->showMaximized();
        QApplication::processEvents();
        dialogs().setLenient(true);
        dialogs().setLenientModals(true);
    }
    void TearDown() override {
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
        LoggedInTest::TearDown();
    }

    QWidget* open(const QString& cls) {
        QWidget* made = Forms().create(cls);
        if (auto* form = qobject_cast<WorkForm*>(made)) {
            frame->addForm(form);
            frame->CloseOtherForms(form);
            frame->showForm(form);
        } else if (made) {
            made->show();
        }
        QApplication::processEvents();
        return made;
    }

    // The form's search, as its search button runs it.
    static void search(QWidget* form) {
        for (FormAction* a : form->findChildren<FormAction*>())
            if ((a->text() == S("检索") || a->text() == S("查询")) && a->isEnabled()) {
                a->run();
                return;
            }
        if (auto* list = qobject_cast<ListForm*>(form)) list->search();
    }

    void close(QWidget* form) {
        if (auto* work = qobject_cast<WorkForm*>(form)) {
            if (QMdiSubWindow* w = work->subWindow()) w->close();
        } else if (form) {
            if (auto* entry = qobject_cast<EntryForm*>(form)) entry->discardEdits();
            form->hide();
            delete form;
        }
        QApplication::processEvents();
    }

    Tmainf* frame = nullptr;
};

void checkCaptions(const QWidget* form) {
    for (const QTableView* view : form->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model || !view->isVisible() || view->horizontalHeader()->isHidden()) continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->horizontalHeader()->isSectionHidden(c)) continue;
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            EXPECT_FALSE(isBareName(caption))
                << describe(view).toStdString() << " column " << caption.toStdString();
        }
    }
    for (const QTreeView* view : form->findChildren<QTreeView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model || !view->isVisible() || view->isHeaderHidden()) continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            EXPECT_FALSE(isBareName(caption))
                << describe(view).toStdString() << " column " << caption.toStdString();
        }
    }
    for (const QChartView* view : form->findChildren<QChartView*>())
        for (const QLegendMarker* marker : view->chart()->legend()->markers())
            EXPECT_FALSE(isBareName(marker->label()))
                << describe(view).toStdString() << " legend " << marker->label().toStdString();
}

void checkBoundControls(const QWidget* form) {
    for (DBComboBox* box : form->findChildren<DBComboBox*>()) {
        Field* f = box->link().field();
        ClientDataSet* ds = box->link().dataSet();
        if (!f) continue;
        if (box->isEditable() && f->Size() > 0 &&
            (f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar)) {
            EXPECT_LE(box->lineEdit()->maxLength(), f->Size())
                << describe(box).toStdString() << " of width " << f->Size();
        }
        if (ds->IsEmpty()) continue;
        EXPECT_EQ(box->currentText(), f->AsString())
            << describe(box).toStdString() << " of " << ds->objectName().toStdString();
    }
    for (DBEdit* edit : form->findChildren<DBEdit*>()) {
        Field* f = edit->link().field();
        if (!f || f->Size() <= 0 || !edit->inputMask().isEmpty()) continue;
        if (f->DataType() != FieldType::String && f->DataType() != FieldType::FixedChar) continue;
        // A read-only edit showing a stored date with its separators takes nothing typed.
        if (edit->isReadOnly() && !StoredDateShown(f->AsString()).isNull()) continue;
        EXPECT_LE(edit->maxLength(), f->Size()) << describe(edit).toStdString() << " of width " << f->Size();
    }
}

void checkButtons(const QWidget* form) {
    for (const QPushButton* b : form->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_FALSE(b->autoDefault()) << describe(b).toStdString() << " " << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << describe(b).toStdString() << " " << b->text().toStdString();
    }
}

// Enter in a field presses no button: it moves on, or does what the form made it do.
void checkEnterInFields(QWidget* form) {
    int pressed = 0;
    QStringList which;
    QList<QMetaObject::Connection> watch;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        watch << QObject::connect(b, &QPushButton::clicked, [&pressed, &which, b] {
            ++pressed;
            which << b->text();
        });
    QApplication::setActiveWindow(form->window());
    int tried = 0;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        if (tried == 6) break;
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() ||
            qobject_cast<QComboBox*>(edit->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        ++tried;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }
    for (const QMetaObject::Connection& c : watch)
        QObject::disconnect(c);
    EXPECT_EQ(pressed, 0) << "Enter pressed " << which.join(QLatin1Char(',')).toStdString();
}

QList<int> numbersIn(const QString& text) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<int> found;
    for (auto it = number.globalMatch(text); it.hasNext();)
        found << it.next().captured().toInt();
    return found;
}

// Every visible label that tells the rows of a shown grid ("共检索到【 12 】份记录") tells them again
// when they change: each grid's rows are dropped (as a search that finds nothing leaves them), and
// the label must now say 0.
void checkCountLines(QWidget* form) {
    static const QRegularExpression countWords(QStringLiteral("共|记录|纪录|条|份|笔|辆"));
    QList<ClientDataSet*> shown;
    for (DataGrid* grid : form->findChildren<DataGrid*>()) {
        ClientDataSet* ds = grid->dataSet();
        // Lists read from the server (statistics built in memory change only by their search).
        if (grid->isVisible() && ds && ds->Active() && ds->RemoteServer() && ds->RecordCount() > 1 &&
            ds->State() == dsBrowse && !shown.contains(ds))
            shown << ds;
    }
    struct Line {
        QLabel* label;
        QString before;
    };
    QList<Line> lines;
    for (QLabel* label : form->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!label->isVisible() || !text.contains(countWords)) continue;
        const QList<int> numbers = numbersIn(text);
        for (ClientDataSet* ds : shown)
            if (numbers.contains(ds->RecordCount())) {
                lines << Line{label, text};
                break;
            }
    }
    if (lines.isEmpty()) return;
    for (ClientDataSet* ds : shown)
        ds->EmptyDataSet();
    QApplication::processEvents();
    for (const Line& line : lines) {
        if (!line.label) continue;
        EXPECT_TRUE(numbersIn(line.label->text()).contains(0))
            << describe(line.label).toStdString() << " still says \"" << line.label->text().toStdString()
            << "\" (was \"" << line.before.toStdString() << "\")";
    }
}

void checkEditsKeepToTheirWidth(QWidget* form) {
    if (!qobject_cast<EntryForm*>(form)) return;
    for (DBEdit* edit : form->findChildren<DBEdit*>()) {
        Field* f = edit->link().field();
        if (!f || f->Size() <= 0 || !edit->inputMask().isEmpty() || qobject_cast<DigitEdit*>(edit)) continue;
        if (f->DataType() != FieldType::String && f->DataType() != FieldType::FixedChar) continue;
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || f->ReadOnly()) continue;
        const QString before = edit->text();
        edit->setFocus();
        edit->selectAll();
        QInputMethodEvent typed;
        typed.setCommitString(QString(f->Size() + 3, QLatin1Char('7')));
        QCoreApplication::sendEvent(edit, &typed);
        // A date box takes a date typed with its separators, which its check stores as digits.
        const int width = qMax(f->Size(), edit->typedLength());
        EXPECT_LE(edit->text().size(), width) << describe(edit).toStdString() << " of width " << width;
        if (edit->gbkLimit() > 0) {
            EXPECT_LE(GbkLength(edit->text()), qMax(edit->gbkLimit(), edit->typedLength()))
                << describe(edit).toStdString();
        }
        EXPECT_FALSE(edit->property("tarvik_refusal").toString().isEmpty())
            << describe(edit).toStdString() << " stopped taking characters without saying why";
        edit->selectAll();
        QInputMethodEvent back;
        back.setCommitString(before);
        QCoreApplication::sendEvent(edit, &back);
    }
}

// Every number box of an entry form lets Ctrl+A select its text, so that the amount typed next
// replaces what it held (a "0" it starts with), and puts back what it held.
void checkNumberBoxesTakeTheAmountOverTheirSelection(QWidget* form) {
    if (!qobject_cast<EntryForm*>(form)) return;
    auto press = [](QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w, &up);
    };
    for (DigitEdit* edit : form->findChildren<DigitEdit*>()) {
        Field* f = edit->link().field();
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || (f && f->ReadOnly())) continue;
        if (!edit->accepts(QStringLiteral("5"))) continue;
        const QString before = edit->text();
        edit->setFocus();
        edit->setText(QStringLiteral("0"));
        edit->setCursorPosition(1);
        press(edit, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        press(edit, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        EXPECT_EQ(edit->text(), QStringLiteral("5")) << describe(edit).toStdString() << " kept its 0 before the amount";
        edit->selectAll();
        QInputMethodEvent back;
        back.setCommitString(before);
        QCoreApplication::sendEvent(edit, &back);
    }
}

// A bar of tabs over a list keeps its tabs as wide as their captions.
void checkTabBars(QWidget* form) {
    for (QTabBar* bar : form->findChildren<QTabBar*>())
        if (bar->isVisible() && !qobject_cast<QTabWidget*>(bar->parentWidget())) {
            EXPECT_FALSE(bar->expanding()) << describe(bar).toStdString() << " stretches its tabs";
        }
}

// A combo shows its text whole: its field is as wide as the longest of its items and the text it
// shows.
bool insideAnItemView(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

// Every drop-down of a form offers something on the demo database: what its list reads is in the
// demo. A list that depends on another box's choice is tried again with the other boxes on their first
// items; each box shows what it showed before afterwards. The lists that depend on a choice this check
// cannot make (the record's own series, model or city, the form opened on no record) and the demo's
// deliberate gaps are named.
void checkDropDownsOfferTheDemoSomething(const QString& cls, QWidget* form) {
    static const QSet<QString> dependent{
        // the models, colours and districts of the record's series, model and city
        QStringLiteral("Tesc_gkjdxj_f/xh"), QStringLiteral("Tesc_gkjdxj_f/ys"), QStringLiteral("Tesc_gkjdxj_f/xq"),
        QStringLiteral("Tkcglnrf/xh"), QStringLiteral("Tkcglnrf/ys"), QStringLiteral("Txshtxjf/xq"),
        // the models of the strategies of a series: the demo's strategies hold for whole series
        QStringLiteral("Txsclmlf/"),
        // the service station's factories (分厂): the demo's station keeps its parts without factories
        QStringLiteral("Tzhclkcglf/fc_cmb")};
    QList<DBComboBox*> boxes;
    for (DBComboBox* box : form->findChildren<DBComboBox*>())
        if (box->isVisible() && box->isEnabled() && !insideAnItemView(box)) boxes << box;
    auto offered = [](DBComboBox* box) {
        box->showPopup();
        QApplication::processEvents();
        const int n = box->count();
        box->hidePopup();
        return n;
    };
    QList<DBComboBox*> empty;
    for (DBComboBox* box : boxes)
        if (offered(box) == 0) empty << box;
    if (empty.isEmpty()) return;
    QHash<DBComboBox*, QString> shown;
    for (DBComboBox* box : boxes)
        shown.insert(box, box->currentText());
    // Chosen as the operator chooses: the box's field takes the item.
    auto chooseFirst = [](DBComboBox* box) {
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemText(i).trimmed().isEmpty()) {
                box->setCurrentIndex(i);
                emit box->activated(i);
                return;
            }
    };
    for (DBComboBox* box : boxes)
        if (!empty.contains(box)) chooseFirst(box);
    // A chain of choices (series, model, colour) is followed one step a round.
    for (int round = 0; round < 3 && !empty.isEmpty(); ++round)
        for (DBComboBox* box : QList<DBComboBox*>(empty))
            if (offered(box) > 0) {
                empty.removeOne(box);
                chooseFirst(box);
            }
    for (DBComboBox* box : empty)
        if (!dependent.contains(cls + QLatin1Char('/') + box->objectName()))
            ADD_FAILURE() << describe(box).toStdString() << " offers nothing on the demo";
    for (DBComboBox* box : boxes)
        box->setText(shown.value(box));
}

void checkCombosShowTheirText(QWidget* form) {
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        if (!box->isVisible() || insideAnItemView(box)) continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // An editable box's line edit keeps a margin of its own on either side.
        const int room = field.width() - (box->isEditable() ? 4 : 0);
        QStringList texts{box->currentText()};
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        for (const QString& text : texts) {
            const int wide = box->fontMetrics().horizontalAdvance(text);
            if (wide > room) {
                ADD_FAILURE() << describe(box).toStdString() << " cuts \"" << text.toStdString() << "\" ("
                              << wide << " pixels in " << room << ")";
                break;
            }
        }
    }
}

// Where the operator reads a date or a time, a grid or an edit shows it as one ("2026/12/24
// 19:26:09", "2026/12/24"), not as the fourteen or eight digits stored.
bool isRawStamp(const QString& text) {
    static const QRegularExpression fourteen(QStringLiteral("^\\d{14}$"));
    return fourteen.match(text).hasMatch() &&
           QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss")).isValid();
}

bool isRawDate(const QString& text) {
    static const QRegularExpression eight(QStringLiteral("^(19|20)\\d{6}$"));
    return eight.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

bool namesADate(const QString& caption) {
    static const QRegularExpression words(QStringLiteral("日期|时间|日$|时$"));
    return caption.contains(words);
}

void checkDatesShowAsDates(QWidget* form) {
    for (const QTableView* view : form->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model || !view->isVisible()) continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c)) continue;
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < qMin(model->rowCount(), 30); ++r) {
                const QString text = model->data(model->index(r, c)).toString().trimmed();
                if (isRawStamp(text) || (isRawDate(text) && namesADate(caption))) {
                    ADD_FAILURE() << describe(view).toStdString() << " column " << caption.toStdString()
                                  << " shows " << text.toStdString();
                    break;
                }
            }
        }
    }
    for (const QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || insideAnItemView(edit)) continue;
        const QString text = edit->text().trimmed();
        if (isRawStamp(text))
            ADD_FAILURE() << describe(edit).toStdString() << " shows " << text.toStdString();
    }
    // A day that only reads as one: a read-only edit under a caption that names a date.
    for (DBEdit* edit : form->findChildren<DBEdit*>()) {
        const Field* f = edit->link().field();
        if (!f || !edit->isVisible() || !edit->isReadOnly()) continue;
        const QString caption = FieldCaption(f->DataSet(), f->FieldName());
        if (namesADate(caption) && isRawDate(edit->text().trimmed()))
            ADD_FAILURE() << describe(edit).toStdString() << " " << caption.toStdString() << " shows "
                          << edit->text().toStdString();
    }
}

void checkReadOnlyLook(QWidget* form) {
    const QColor white = QApplication::palette().color(QPalette::Base);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisible() || !IsReadOnlyEdit(w) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        EXPECT_NE(w->palette().color(QPalette::Base), white) << describe(w).toStdString() << " is read-only";
    }
}

// A field the operator can type into or choose in, which Enter walks through.
bool isEnterField(QWidget* w) {
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return !edit->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget()) &&
               !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w);
}

// What happens while one key is handled: "F" for each move of the focus, "T" for each Tab sent.
class KeyTrail : public QObject {
  public:
    KeyTrail() {
        qApp->installEventFilter(this);
        moved_ = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
            if (now) trail += QLatin1Char('F');
        });
    }
    ~KeyTrail() override { QObject::disconnect(moved_); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
            watched == QApplication::focusWidget())
            trail += QLatin1Char('T');
        return false;
    }
    QString trail;

  private:
    QMetaObject::Connection moved_;
};

// One Enter in a field moves the focus one field on: where the form's own Enter handler puts it,
// or else on to the next control; never a further step after a handler has moved it.
void checkEnterMovesOnce(QWidget* form) {
    QPointer<QWidget> alive(form);
    QApplication::setActiveWindow(form->window());
    QList<QPointer<QWidget>> fields;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (isEnterField(w)) fields << w;
    KeyTrail keys;
    int tried = 0;
    for (const QPointer<QWidget>& field : fields) {
        if (!alive || tried == 30) break;
        if (!field || !isEnterField(field) || field->window() != form->window()) continue;
        field->setFocus();
        QApplication::processEvents();
        if (QApplication::focusWidget() != field) continue;
        ++tried;
        const QString name = describe(field);
        keys.trail.clear();
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        // A Tab after the focus had moved, or more than one Tab, is a second step.
        const bool twice = keys.trail.count(QLatin1Char('T')) > 1 ||
                           (keys.trail.contains(QLatin1Char('T')) && !keys.trail.startsWith(QLatin1Char('T')));
        EXPECT_FALSE(twice) << "Enter in " << name.toStdString() << " moved on twice (" << keys.trail.toStdString()
                            << "), to "
                            << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString()
                                                            : "nothing");
    }
}

void checkSize(QWidget* form, Tmainf* frame) {
    if (auto* work = qobject_cast<WorkForm*>(form)) {
        const QRect area = frame->mdiArea()->viewport()->rect();
        EXPECT_TRUE(fitsIn(form->minimumSizeHint(), area.size()))
            << "minimum " << sizeText(form->minimumSizeHint()).toStdString() << " in a work area of "
            << sizeText(area.size()).toStdString();
        if (QMdiSubWindow* w = work->subWindow(); w && !w->isMaximized()) {
            EXPECT_TRUE(area.contains(w->geometry()))
                << "opens at " << w->geometry().x() << "," << w->geometry().y() << " "
                << sizeText(w->size()).toStdString();
        }
        return;
    }
    const QRect screen = form->screen()->availableGeometry();
    const QSize minimum = form->minimumSize().expandedTo(form->minimumSizeHint());
    EXPECT_TRUE(fitsIn(minimum, screen.size()))
        << "minimum " << sizeText(minimum).toStdString() << " on " << sizeText(screen.size()).toStdString();
    if (form->isVisible()) {
        EXPECT_TRUE(screen.contains(form->frameGeometry()))
            << "opens at " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
            << sizeText(form->frameGeometry().size()).toStdString();
    }
}

} // namespace

TEST_F(EveryForm, OpensOnASmallScreenShowsCaptionsAndValuesAndLeavesEnterToTheFields) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    QStringList classes = Forms().classNames();
    classes.sort();
    ASSERT_GT(classes.size(), 40);
    const QString shots = qEnvironmentVariable("TARVIK_SCREENSHOTS");
    for (const QString& cls : classes) {
        SCOPED_TRACE(cls.toStdString());
        QWidget* form = open(cls);
        if (!form) continue; // a form its registry entry declines to make without its caller
        QPointer<QWidget> alive(form);
        search(form);
        QApplication::processEvents();
        if (!alive) continue; // the search ended the form
        checkCaptions(form);
        // Each page of the form's tabs, as the operator turns to it.
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count() && alive; ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                    SCOPED_TRACE(tabs->tabText(i).toStdString());
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    if (alive) checkCaptions(form);
                }
        if (!alive) continue;
        checkBoundControls(form);
        checkButtons(form);
        checkReadOnlyLook(form);
        checkCombosShowTheirText(form);
        checkDatesShowAsDates(form);
        checkTabBars(form);
        checkSize(form, frame);
        checkEnterInFields(form);
        QApplication::processEvents();
        if (!alive) continue;
        checkEnterMovesOnce(form);
        QApplication::processEvents();
        if (!alive) continue;
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            form->window()->grab().save(shots + QLatin1Char('/') + cls + QStringLiteral(".png"));
        }
        checkCountLines(form);
        QApplication::processEvents();
        if (!alive) continue;
        checkEditsKeepToTheirWidth(form);
        QApplication::processEvents();
        if (!alive) continue;
        checkNumberBoxesTakeTheAmountOverTheirSelection(form);
        QApplication::processEvents();
        if (!alive) continue;
        checkDropDownsOfferTheDemoSomething(cls, form);
        QApplication::processEvents();
        if (!alive) continue;
        close(form);
    }
}

// Every list form, reloaded as an action reloads it (its statement closed and opened again), stays on
// the row the operator was on: the next action acts on that record, not on the first row.
TEST_F(EveryForm, EveryListStaysOnItsRowWhenAnActionReloadsIt) {
    QStringList classes = Forms().classNames();
    classes.sort();
    int checked = 0;
    for (const QString& cls : classes) {
        SCOPED_TRACE(cls.toStdString());
        QWidget* form = open(cls);
        QPointer<QWidget> alive(form);
        auto* list = qobject_cast<ListForm*>(form);
        if (list && list->dataSet()) {
            search(form);
            QApplication::processEvents();
        }
        ClientDataSet* ds = alive && list ? list->dataSet() : nullptr;
        if (ds && ds->Active() && ds->RecordCount() >= 2) {
            const QStringList keys = list->decl().keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            EXPECT_FALSE(keys.isEmpty()) << "a list that names no key fields cannot find its row again";
            auto key = [&] {
                QStringList values;
                for (const QString& k : keys)
                    if (const Field* f = ds->FindField(k)) values << f->AsString();
                return values.join(QLatin1Char('|'));
            };
            ds->Last();
            const QString before = key();
            ds->Close();
            ds->Open();
            QApplication::processEvents();
            EXPECT_EQ(key(), before) << "reloaded, the list went to another row";
            EXPECT_EQ(list->grid()->currentIndex().row(), ds->RecNo() - 1) << "the grid shows the row";
            ++checked;
        }
        if (alive) close(form);
    }
    EXPECT_GT(checked, 5);
}

// Forms the lists open with what they have found: the chart of the stock statistics, the quote
// editor's prospect chooser.
TEST_F(EveryForm, FormsOpenedFromTheListsShowCaptions) {
    auto* stock = static_cast<Tkcglf*>(open(QStringLiteral("Tkcglf")));
    ASSERT_TRUE(stock);
    for (Tkcglf::Tab tab : {Tkcglf::SeriesColour, Tkcglf::Series, Tkcglf::Model}) {
        SCOPED_TRACE(stock->PageControl1->tabText(tab).toStdString());
        stock->PageControl1->setCurrentIndex(tab); // the tab's statistics run
        bool charted = false;
        dialogs().expectModal(QStringLiteral("Tchatf"), [&](QDialog& chart) {
            charted = true;
            checkCaptions(&chart);
            checkSize(&chart, frame);
            const QString shots = qEnvironmentVariable("TARVIK_SCREENSHOTS");
            if (!shots.isEmpty()) chart.grab().save(shots + QStringLiteral("/Tchatf-%1.png").arg(int(tab)));
        });
        stock->chart_btnClick();
        EXPECT_TRUE(charted);
    }
    close(stock);

    Thtgkf chooser(QStringLiteral("gkjdnrf"), nullptr, frame);
    chooser.show();
    chooser.approvedOnly->setChecked(false);
    chooser.search();
    QApplication::processEvents();
    ASSERT_GT(dm->cds_gkjd->RecordCount(), 0);
    checkCaptions(&chooser);
    checkSize(&chooser, frame);
}

// The receiving note's editor, opened from the list on a stored note: its warehouse and supplier
// boxes show their values whole, and its times show as times.
TEST_F(EveryForm, TheReceivingNoteShowsItsBoxesWholeAndItsTimesAsTimes) {
    auto* list = static_cast<Tclrkf*>(open(QStringLiteral("Tclrkf")));
    ASSERT_TRUE(list);
    list->search();
    ASSERT_GT(list->cds_rkd->RecordCount(), 0);
    bool shown = false;
    dialogs().expectModal(QStringLiteral("tarvik::Trkdxjf"), [&](QDialog& editor) {
        shown = true;
        QApplication::processEvents();
        for (QComboBox* box : editor.findChildren<QComboBox*>())
            if (box->isVisible() && !box->currentText().isEmpty()) box->showPopup(), box->hidePopup();
        QApplication::processEvents();
        checkCombosShowTheirText(&editor);
        checkDatesShowAsDates(&editor);
        const QString shots = qEnvironmentVariable("TARVIK_SCREENSHOTS");
        if (!shots.isEmpty()) editor.grab().save(shots + QStringLiteral("/Trkdxjf.png"));
    });
    list->openNote();
    EXPECT_TRUE(shown);
    close(list);
}

// The prospect editor on a stored prospect: its last follow-up time reads as a time.
TEST_F(EveryForm, TheProspectEditorShowsItsTimesAsTimes) {
    const QString zyh =
        client()
            .server()
            .scalar(S("select zyh from jxs_gkjd where jxsh = '100001' and length(zhgjsj) = 14 "
                      "order by zyh"))
            .toString();
    ASSERT_FALSE(zyh.isEmpty());
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(zyh));
    auto* editor = new Tgkjdxjf;
    editor->show();
    QApplication::processEvents();
    for (int i = 0; i < editor->Pages->count(); ++i) {
        SCOPED_TRACE(editor->Pages->tabText(i).toStdString());
        editor->Pages->setCurrentIndex(i);
        QApplication::processEvents();
        checkDatesShowAsDates(editor);
    }
    auto* last = editor->findChild<DBEdit*>(QStringLiteral("zhgjsj"));
    if (!last)
        for (DBEdit* e : editor->findChildren<DBEdit*>())
            if (e->link().field() && e->link().field()->FieldName() == QLatin1String("zhgjsj")) last = e;
    ASSERT_TRUE(last);
    const QString stored = dm->cds_gkjdxj->FieldByName(QStringLiteral("zhgjsj")).AsString().trimmed();
    EXPECT_EQ(last->text(), StoredDateShown(stored));
    close(editor);
}

// Every entry of the function trees is read whole in the tree panel as the window opens on the
// demo, at any depth, without scrolling sideways.
TEST_F(EveryForm, TheFunctionTreesShowEveryEntryWhole) {
    for (QTreeWidget* tree : {frame->yw_tv, frame->bb_tv, frame->xt_tv}) {
        SCOPED_TRACE(tree->objectName().toStdString());
        frame->function_pc->setCurrentWidget(tree);
        tree->expandAll();
        QApplication::processEvents();
        ASSERT_GT(tree->topLevelItemCount(), 0);
        int checked = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            tree->horizontalScrollBar()->setValue(0);
            const QRect at = tree->visualItemRect(*it);
            const int wide = tree->fontMetrics().horizontalAdvance((*it)->text(0));
            ++checked;
            EXPECT_LE(at.left() + tree->iconSize().width() + wide, tree->viewport()->width())
                << "\"" << (*it)->text(0).toStdString() << "\" is cut at the panel's edge";
        }
        EXPECT_GT(checked, 3);
    }
}

// 本日集客数 counts again when the operator comes back to the main window from a form, not only at
// the next login.
TEST_F(EveryForm, TheDayCountersCountAgainWhenTheOperatorComesBack) {
    const int before = frame->DayProspectsValue->text().toInt();
    client().server().exec(
        S("insert into jxs_gkjd (jxsh, fgsh, zyh, czy, zhjg, khlb, khdw, lxdh, jqrq) values "
          "('100001', '', 'G261217901', '张伟', '待定', 'B级', '今天来的', '17700000019', '") +
        ServerDateCompact + S("')"));
    QWidget* form = open(QStringLiteral("Tkcglf"));
    ASSERT_TRUE(form);
    EXPECT_EQ(frame->DayProspectsValue->text().toInt(), before + 1);
    close(form);
}

namespace {

// The work forms that open maximised in the work area; every other one opens at its own size.
const QSet<QString> kMaximisedWorkForms = {
    "Tczlcf",   "Tqyxxf",    "Tgjjl_f",  "Tclcxf",     "Tjplbf",  "Txshtzhf", "Tdhbgf",      "Tjpdd_f",
    "Tkhdatjf", "Tkhhf_f",   "Ttsxxglf", "Txslf",      "Tjxsjckf", "Tjxsjcktjf", "Tdxjl_f",   "Tdxtx_f",
    "Tggzlpgf", "Tfgsf",     "Txsyf",    "Tfwzxx",     "Twjxzgl", "Tfwzzp",   "Tzdscxxfk_f", "Tlckhgl",
    "Tzyxjf",   "Txckhgl",   "Tzjjhf",
};
// The forms of a window of their own that open maximised.
const QSet<QString> kMaximisedWindows = {"Tdhjhxjf", "Tddxjf", "Tddxjtsf", "Tsapf", "Txz_zjjhf", "Tchatf", "Trkdxjf", "Tdztcf"};

bool nearly(int a, int b) {
    return std::abs(a - b) <= 2;
}

class FormPlacement : public EveryForm {
  protected:
    void SetUp() override {
        EveryForm::SetUp();
        OpenNavigationPicture(*frame);
        QApplication::processEvents();
    }

    QList<QWidget*> windows() const {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
                out << w;
        return out;
    }

    // Back to the start: the navigation picture alone, no window of its own open.
    void reset() {
        frame->CloseOtherForms(nullptr);
        for (QWidget* w : windows()) {
            if (auto* entry = qobject_cast<EntryForm*>(w)) entry->discardEdits();
            w->hide();
            w->deleteLater();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Runs an opening and checks the place of what it opened; answers the class it opened.
    QString openAndCheck(const QString& path, const std::function<void()>& opening) {
        SCOPED_TRACE(path.toStdString());
        const QList<QWidget*> before = windows();
        try {
            opening();
        } catch (const Error& e) {
            ADD_FAILURE() << "the opening failed: " << e.message().toStdString();
            return QString();
        }
        QApplication::processEvents();
        QApplication::processEvents();
        for (QWidget* w : windows())
            if (!before.contains(w)) {
                checkWindow(w);
                return FormClassName(w);
            }
        QMdiSubWindow* sub = frame->mdiArea()->activeSubWindow();
        auto* work = sub ? qobject_cast<WorkForm*>(sub->widget()) : nullptr;
        if (!work) return QString();
        const QString cls = FormClassName(work);
        SCOPED_TRACE(cls.toStdString());
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(sub->isMaximized(), kMaximisedWorkForms.contains(cls))
            << (sub->isMaximized() ? "opens maximised" : "opens at its own size");
        if (!sub->isMaximized()) {
            const QRect area = frame->mdiArea()->viewport()->rect();
            const QRect at = sub->geometry();
            EXPECT_TRUE(area.contains(at)) << "opens at " << at.x() << "," << at.y() << " " << sizeText(at.size()).toStdString();
            if (at.width() < area.width()) {
                EXPECT_TRUE(nearly(at.center().x(), area.center().x())) << "left " << at.x();
            }
            if (at.height() < area.height()) {
                EXPECT_TRUE(nearly(at.center().y(), area.center().y())) << "top " << at.y();
            }
            // Not the few pixels a sub-window gets before its form has laid itself out.
            EXPECT_TRUE(fitsIn(work->minimumSizeHint(), work->size())) << sizeText(work->size()).toStdString();
            // A list shows a page of rows, not the few a grid asks for by itself (unless the work
            // area is full).
            const QTableView* list = nullptr;
            for (const QTableView* view : work->findChildren<QTableView*>())
                if (view->isVisible() && (!list || view->height() > list->height())) list = view;
            if (list && at.height() < area.height()) {
                EXPECT_GE(list->height(), 10 * list->verticalHeader()->defaultSectionSize())
                    << "a list of " << list->height() << " pixels";
            }
        }
        return cls;
    }

    void checkWindow(QWidget* w) {
        const QString cls = FormClassName(w);
        SCOPED_TRACE(cls.toStdString());
        EXPECT_TRUE(w->isActiveWindow()) << "not the active window";
        EXPECT_TRUE(w->parentWidget() || (w->windowHandle() && w->windowHandle()->transientParent()))
            << "owned by no window: it may open behind the main window";
        EXPECT_EQ(bool(w->windowState() & Qt::WindowMaximized), kMaximisedWindows.contains(cls));
        if (w->windowState() & Qt::WindowMaximized) return;
        const QRect screen = w->screen()->availableGeometry();
        const QRect at = w->frameGeometry();
        EXPECT_TRUE(screen.contains(at)) << "opens at " << at.x() << "," << at.y() << " " << sizeText(at.size()).toStdString();
    }

    // A top-level form opened by its class name (shown without waiting, as its openers do): centred
    // on its owner unless it places itself.
    void checkCentredByClassName(const QString& cls) {
        SCOPED_TRACE(cls.toStdString());
        QWidget* made = nullptr;
        try {
            made = Forms().create(cls);
        } catch (const Error&) {
            return;
        }
        if (!made) return;
        const bool placesItself = made->testAttribute(Qt::WA_Moved);
        made->show();
        QApplication::processEvents();
        QApplication::processEvents();
        checkWindow(made);
        if (!placesItself && !(made->windowState() & Qt::WindowMaximized)) {
            const QRect at = made->frameGeometry();
            const QRect over = frame->frameGeometry();
            const QRect screen = made->screen()->availableGeometry();
            if (at.width() < screen.width()) {
                EXPECT_TRUE(nearly(at.center().x(), over.center().x())) << "left " << at.x();
            }
            if (at.height() < screen.height()) {
                EXPECT_TRUE(nearly(at.center().y(), over.center().y())) << "top " << at.y();
            }
        }
        if (auto* entry = qobject_cast<EntryForm*>(made)) entry->discardEdits();
        made->hide();
        delete made;
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(FormPlacement, EveryFormOpensInItsPlaceWhicheverWayItIsOpened) {
    QStringList classes = Forms().classNames();
    classes.sort();
    // By its function codes, from the trees: the navigation picture is the active form before.
    QSet<QString> opened;
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!row.formClass) continue;
        switch (row.special) {
        case DispatchSpecial::AfterSales:
        case DispatchSpecial::Upgrade:
        case DispatchSpecial::CloseMain:
        case DispatchSpecial::SendSms:
        case DispatchSpecial::OrderEntry:
        case DispatchSpecial::Forum:
        case DispatchSpecial::Nothing:
            continue;
        default:
            break;
        }
        const QString code = QString::fromLatin1(row.code);
        reset();
        const QString cls = openAndCheck(QStringLiteral("function code ") + code,
                                         [&] { frame->dispatcher().PerformWithoutRight(code); });
        if (!cls.isEmpty()) opened << cls;
    }
    // By the main menu, while a form at its own size is the active one.
    const QStringList menus = {"N_dhcl", "N_sctg", "N_wdgl", "N_tzpx", "N_xxgl", "N_cwcl"};
    for (const QString& name : menus) {
        auto* menu = frame->menuBar()->findChild<QMenu*>(name);
        ASSERT_TRUE(menu) << name.toStdString();
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || item->text() == S("发送短信") || item->text() == S("订单管理")) continue;
            reset();
            frame->dispatcher().PerformWithoutRight(QStringLiteral("CDSB")); // 场地设备, at its own size
            QApplication::processEvents();
            const QString cls = openAndCheck(QStringLiteral("menu item ") + item->text(), [&] { item->trigger(); });
            if (!cls.isEmpty()) opened << cls;
        }
    }
    // By class name, as other forms open them.
    for (const QString& cls : classes) {
        reset();
        QWidget* made = nullptr;
        try {
            made = Forms().create(cls);
        } catch (const Error&) {
            continue; // a form that needs what its caller reads first
        }
        if (!made) continue;
        if (auto* work = qobject_cast<WorkForm*>(made)) {
            openAndCheck(QStringLiteral("class name ") + cls, [&] {
                frame->addForm(work);
                frame->showForm(work);
            });
            continue;
        }
        delete made;
        checkCentredByClassName(cls);
    }
    EXPECT_GT(opened.size(), 100);
}

// Every form of a window of its own, opened without waiting from a modal form (the contract
// editor's decoration stock picker, say): modal over that form, in front of it and active; a form
// the modal one blocked would open behind it and could not be used. Once it is closed the modal
// form takes the input again.
TEST_F(FormPlacement, AFormOpenedFromAModalFormIsModalOverIt) {
    QStringList classes = Forms().classNames();
    classes.sort();
    int checked = 0;
    for (const QString& cls : classes) {
        SCOPED_TRACE(cls.toStdString());
        reset();
        QDialog opener(frame);
        opener.setWindowTitle(QStringLiteral("modal opener"));
        opener.setWindowModality(Qt::ApplicationModal);
        opener.show();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), &opener);
        QWidget* made = nullptr;
        try {
            made = Forms().create(cls);
        } catch (const Error&) {
            continue; // a form that needs what its caller reads first
        }
        if (!made || qobject_cast<WorkForm*>(made)) {
            delete made;
            continue;
        }
        QPointer<QWidget> form(made);
        form->show();
        QApplication::processEvents();
        QApplication::processEvents();
        if (!form || !form->isVisible()) continue; // it closed itself
        ++checked;
        EXPECT_EQ(QApplication::activeModalWidget(), form.data()) << "not modal over the modal form";
        EXPECT_TRUE(form->windowHandle() && form->windowHandle()->transientParent() == opener.windowHandle())
            << "not in front of the modal form";
        EXPECT_TRUE(form->isActiveWindow()) << "not the active window";
        if (auto* entry = qobject_cast<EntryForm*>(form.data())) entry->discardEdits();
        form->hide();
        delete form.data();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), &opener);
    }
    EXPECT_GT(checked, 100);

    // The decoration stock list, which the contract editor and the decoration forms open as a window
    // of its own to pick from.
    reset();
    QDialog editor(frame);
    editor.setWindowModality(Qt::ApplicationModal);
    editor.show();
    QApplication::processEvents();
    QPointer<QWidget> picker(Forms().create(QStringLiteral("Tzhclkcglf")));
    ASSERT_TRUE(picker);
    picker->setParent(nullptr);
    picker->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), picker.data());
    EXPECT_TRUE(picker->isActiveWindow());
    EXPECT_TRUE(picker->screen()->availableGeometry().contains(picker->frameGeometry()))
        << "opens at " << picker->frameGeometry().x() << "," << picker->frameGeometry().y() << " "
        << sizeText(picker->frameGeometry().size()).toStdString();
    picker->close();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &editor);
}

// Where a form gives Enter a path of its own through its fields, Enter follows it one field at a
// time: the batch rebate's amount goes on to its note, the rebate entry walks type, amount and
// chassis number.
TEST_F(EveryForm, EnterFollowsTheFieldOrderOfTheFormsThatGiveOne) {
    const struct {
        const char* form;
        const char* from;
        const char* to;
    } paths[] = {
        {"Tclflcx_f", "je_edt", "memo_edt"},
        {"Tflxx_f", "fllx", "je"},
        {"Tflxx_f", "je", "dph"},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(std::string(p.form) + " " + p.from);
        QWidget* form = open(QLatin1String(p.form));
        ASSERT_TRUE(form);
        QApplication::setActiveWindow(form->window());
        auto* from = form->findChild<QWidget*>(QLatin1String(p.from));
        auto* to = form->findChild<QWidget*>(QLatin1String(p.to));
        ASSERT_TRUE(from && to);
        QWidget* typed = qobject_cast<QComboBox*>(from) && static_cast<QComboBox*>(from)->lineEdit()
                             ? static_cast<QComboBox*>(from)->lineEdit()
                             : from;
        from->setFocus();
        QApplication::processEvents();
        QTest::keyClick(typed, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == to || (focus && focus->parentWidget() == to))
            << "lands on " << (focus ? describe(focus).toStdString() : "nothing");
        close(form);
    }
}

// The navigation picture as the program starts: opened before the main window is shown, then
// maximised with it; it fills the work area and is seen whole from its left edge.
TEST_F(EveryForm, TheNavigationPictureOpensWholeAtStart) {
    frame->UpgradeStarted = QStringLiteral("1");
    delete frame;
    frame = new Tmainf;
    Tczlcf* picture = OpenNavigationPicture(*frame);
    ASSERT_TRUE(picture);
    frame->showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    QMdiSubWindow* w = picture->subWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    const QRect area = frame->mdiArea()->viewport()->rect();
    EXPECT_EQ(w->geometry().topLeft(), area.topLeft());
    EXPECT_GE(picture->mapTo(frame->mdiArea()->viewport(), QPoint(0, 0)).x(), 0) << "cut on its left";
    const QString shots = qEnvironmentVariable("TARVIK_SCREENSHOTS");
    if (!shots.isEmpty()) frame->grab().save(shots + QStringLiteral("/start.png"));
}

// The client's fonts thread, started at the top of main(), ends whether or not the application
// ever became ready (a start that ends before QApplication exists must not wait for ever), and
// once told the application exists it leaves Qt's font list made for the main thread.
TEST(FontsThread, EndsWithoutTheApplicationAndLeavesTheFontListMadeWithIt) {
    {
        FontConfigWarmUp neverReady;
        neverReady.wait();
        neverReady.wait(); // a second wait returns at once
    }
    FontConfigWarmUp fonts;
    {
        fonts.applicationReady();
        const FontWarmUpEnd done(fonts);
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    fonts.wait();
}

// The session bus asked for ahead, with or without a bus to answer: the thread is done when the
// warm-up leaves its scope, and a second warm-up finds the connection made by the first.
TEST(SessionBusThread, EndsWithItsScopeAndLeavesTheConnectionMadeWithIt) {
    { const SessionBusWarmUp bus; }
    const QString name = QDBusConnection::sessionBus().name();
    EXPECT_FALSE(name.isEmpty());
    { const SessionBusWarmUp again; }
    EXPECT_EQ(QDBusConnection::sessionBus().name(), name);
}
