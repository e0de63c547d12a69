#include "platform/ui/windowrules.h"

#include "platform/ui/workforms.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>

namespace tarvik {

namespace {

// Whether anybody listens to a signal of an object (QObject keeps the question to itself).
struct SignalPeek : QObject {
    static bool connected(const QObject* object, const QMetaMethod& signal) {
        return (object->*(&SignalPeek::isSignalConnected))(signal);
    }
};

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// A control on which an Enter that nobody took moves on to the next control.
bool movesOnEnter(QWidget* focus) {
    QWidget* parent = focus->parentWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) return true;
        // A form that listens to the edit's Enter gave it its own meaning.
        return !SignalPeek::connected(edit, QMetaMethod::fromSignal(&QLineEdit::returnPressed));
    }
    return qobject_cast<QComboBox*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QCheckBox*>(focus) || qobject_cast<QRadioButton*>(focus);
}

bool hasDefaultButton(QWidget* window) {
    if (!qobject_cast<QDialog*>(window)) return false;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible()) return true;
    return false;
}

// The Enter key as it reaches the window: every widget below has let it pass. pressedIn is the
// control that had the focus when the key was pressed: a form's own Enter handler that moved the
// focus on has done what Enter does, and the key moves no further.
bool enterReachedWindow(QWidget* window, QWidget* pressedIn) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == window || focus->window() != window) return false;
    if (pressedIn && focus != pressedIn) return true;
    if (hasDefaultButton(window)) return false; // the form's own default button takes it
    if (qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus)) {
        auto* button = static_cast<QAbstractButton*>(focus);
        if (button->isEnabled()) button->click();
        return true;
    }
    if (!movesOnEnter(focus)) return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(focus, &tab);
    return true;
}

bool isFittedWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    default:
        return false;
    }
}

// A form's own window: a window or dialog (no menu, tool tip, splash or tool window), not a main window.
bool isFormWindow(const QWidget* w) {
    if (!w->isWindow() || qobject_cast<const QMainWindow*>(w)) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

const char* const kMadeModal = "tarvikModalOverOpener";
const char* const kCentredAt = "tarvikCentredAt"; // where the window rules centred a window as it opened

// Centres a window that nobody placed over the window it opens over and keeps it inside the screen;
// fitSize also sizes it (what its content asks for, no larger than the screen).
void placeOnScreen(QWidget* window, bool fitSize);

bool isAncestorOf(const QWidget* ancestor, const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor) return true;
    return false;
}

// The window a form opens over and stays in front of: the window that stood in front when it
// opened (the modal form that opened it, or else the active window), or else the main window.
QWidget* ownerFor(QWidget* window) {
    if (QWidget* parent = window->parentWidget()) return parent->window();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active != window && active->isVisible())
        return active;
    if (MainFrame* main = MainFrame::instance(); main && main != window && main->isVisible()) return main;
    return nullptr;
}

// Before a form's window appears: it is owned by the window it opens over (which keeps it in front
// of that window), and a form opened while a modal form is open is modal over that form: a window
// the modal form blocked would open behind it and could not be used.
void takeOwner(QWidget* window) {
    if (!isFormWindow(window) || !window->windowHandle()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && !window->isModal() && !isAncestorOf(window, modal)) {
        window->windowHandle()->setTransientParent(modal->windowHandle());
        window->setWindowModality(Qt::ApplicationModal);
        window->setProperty(kMadeModal, true);
        return;
    }
    if (window->windowHandle()->transientParent()) return;
    if (QWidget* owner = ownerFor(window); owner && owner->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());
}

// A form made modal over its opener is a plain window again once it is hidden: shown later without
// a modal form open, it blocks nothing.
void releaseOwner(QWidget* window) {
    if (!window->property(kMadeModal).toBool()) return;
    window->setProperty(kMadeModal, QVariant());
    window->setWindowModality(Qt::NonModal);
    if (window->windowHandle()) window->windowHandle()->setTransientParent(nullptr);
}

// In front and active once it is on screen.
void bringToFront(QWidget* window) {
    if (!isFormWindow(window) || window->testAttribute(Qt::WA_ShowWithoutActivating) ||
        (window->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        return;
    QTimer::singleShot(0, window, [window] {
        if (!window->isVisible()) return;
        // A form that took another size in its own show handler is centred again at that size.
        const QVariant centred = window->property(kCentredAt);
        window->setProperty(kCentredAt, QVariant());
        if (centred.isValid() && centred.toRect().size() != window->size() &&
            centred.toRect().topLeft() == window->pos()) {
            window->setAttribute(Qt::WA_Moved, false);
            placeOnScreen(window, false); // the size it took is its own
        }
        window->raise();
        window->activateWindow();
    });
}

bool insideAnItemView(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

const char* const kOwnWidths = "tarvikComboOwnWidths"; // the minimum and maximum the form gave the box

// The width a combo needs to show the longest of its items and its current text whole: the room
// its style leaves for the text at its present width, widened by what the text lacks (an editable
// box's line edit keeps a margin of its own on either side).
int comboWidthFor(QComboBox* box) {
    const QFontMetrics metrics = box->fontMetrics();
    int text = metrics.horizontalAdvance(box->currentText());
    for (int i = 0; i < box->count(); ++i)
        text = qMax(text, metrics.horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const int margins = box->isEditable() ? 6 : 2;
    return box->width() - field.width() + text + margins;
}

void fitComboToItsText(QComboBox* box) {
    const QVariant own = box->property(kOwnWidths);
    if (!own.isValid()) return;
    const QSize widths = own.toSize(); // width: the minimum, height: the maximum
    const int needed = comboWidthFor(box);
    const int minimum = qMax(widths.width(), needed);
    if (box->minimumWidth() != minimum) box->setMinimumWidth(minimum);
    const int maximum = qMax(widths.height(), minimum);
    if (box->maximumWidth() != maximum) box->setMaximumWidth(maximum);
}

// A combo box of a form is never narrower than its longest item and the text it shows: on a small
// screen the layouts squeeze the boxes to what they ask for at least, and a box that asks for
// less than its text cuts it ("远澜汽车销售有限公司" read "有限公司"). Its width follows its items as they
// change (a list filled as it opens, a value typed or read).
void keepComboTextWhole(QComboBox* box) {
    if (box->property(kOwnWidths).isValid() || insideAnItemView(box)) return;
    box->setProperty(kOwnWidths, QSize(box->minimumWidth(), box->maximumWidth()));
    auto pending = std::make_shared<bool>(false);
    auto later = [box, pending] {
        if (*pending) return;
        *pending = true;
        QTimer::singleShot(0, box, [box, pending] {
            *pending = false;
            fitComboToItsText(box);
        });
    };
    QAbstractItemModel* model = box->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, later);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, later);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, later);
    QObject::connect(box, &QComboBox::currentTextChanged, box, later);
}

// The list a combo box drops down is as wide as its longest item, inside the screen: the box may be
// narrower, its items filled as it opens, after the layout gave it its width, and the list cut them
// ("区域市场支持" read "区域…支持").
void fitComboPopupToItems(QWidget* popup, QComboBox* box) {
    QAbstractItemView* view = box->view();
    if (!view || box->count() == 0) return;
    const int frame = popup->width() > view->width() && view->width() > 0 ? popup->width() - view->width() : 0;
    int needed = view->sizeHintForColumn(box->modelColumn()) + 2 * view->frameWidth() + frame;
    if (box->count() > box->maxVisibleItems()) needed += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    if (needed <= popup->width()) return;
    QRect at = popup->geometry();
    at.setWidth(needed);
    if (const QScreen* screen = popup->screen() ? popup->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        at.setWidth(qMin(at.width(), area.width()));
        if (at.right() > area.right()) at.moveRight(area.right());
    }
    popup->setGeometry(at);
}

class WindowRules : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* button = qobject_cast<QPushButton*>(watched)) button->setAutoDefault(false);
            if (auto* box = qobject_cast<QComboBox*>(watched)) keepComboTextWhole(box);
            break;
        case QEvent::Show:
            if (auto* box = qobject_cast<QComboBox*>(watched)) fitComboToItsText(box);
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                auto* window = static_cast<QWidget*>(watched);
                if (auto* box = qobject_cast<QComboBox*>(window->parentWidget())) {
                    fitComboPopupToItems(window, box);
                    break;
                }
                takeOwner(window);
                if (isFittedWindow(window)) FitWindowOnScreen(window);
                bringToFront(window);
            }
            break;
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                releaseOwner(static_cast<QWidget*>(watched));
            break;
        case QEvent::KeyPress:
            if (watched->isWidgetType() && isEnter(static_cast<QKeyEvent*>(event))) {
                auto* widget = static_cast<QWidget*>(watched);
                if (!widget->isWindow()) {
                    // The first receiver, the focused control: where the key was pressed, before
                    // any handler ran.
                    if (widget == QApplication::focusWidget()) {
                        pressEvent_ = event;
                        pressedIn_ = widget;
                    }
                    break;
                }
                QWidget* pressedIn = event == pressEvent_ ? pressedIn_.data() : nullptr;
                pressEvent_ = nullptr;
                return enterReachedWindow(widget, pressedIn);
            }
            break;
        default:
            break;
        }
        return false;
    }

  private:
    const QEvent* pressEvent_ = nullptr; // the Enter key on its way up to its window
    QPointer<QWidget> pressedIn_;
};

} // namespace

void InstallWindowRules(QApplication& app) {
    static QObject* rules = nullptr;
    if (rules) return;
    rules = new WindowRules(&app);
    app.installEventFilter(rules);
}

void FitWindowOnScreen(QWidget* window) {
    placeOnScreen(window, true);
}

namespace {

void placeOnScreen(QWidget* window, bool fitSize) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame: known once the window exists on some platforms; a title bar is assumed otherwise.
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = QMargins(4, title + 4, 4, 4);
    }
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size = window->size();
    // A window nobody sized gets what its content asks for (not just two thirds of the screen).
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? size : window->sizeHint().expandedTo(size);
    const QSize fitted = fitSize ? wanted.boundedTo(room).expandedTo(window->minimumSize()) : size;
    if (fitted != size) window->resize(fitted);
    // Centred over the window it opens over (or the screen), unless somebody placed it.
    QPoint at = window->pos();
    const bool centred = !window->testAttribute(Qt::WA_Moved);
    if (centred) {
        const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (!over && window->windowHandle())
            if (QWindow* owner = window->windowHandle()->transientParent())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == owner) over = w;
        const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : area.center();
        at = centre - QPoint((fitted.width() + frame.left() + frame.right()) / 2,
                             (fitted.height() + frame.top() + frame.bottom()) / 2);
    }
    // The frame's top-left corner inside the area, as far as the window fits.
    const int right = area.right() + 1 - frame.left() - frame.right() - fitted.width();
    const int bottom = area.bottom() + 1 - frame.top() - frame.bottom() - fitted.height();
    at.setX(qMax(area.left(), qMin(at.x(), right)));
    at.setY(qMax(area.top(), qMin(at.y(), bottom)));
    if (at != window->pos()) window->move(at);
    if (centred) window->setProperty(kCentredAt, QRect(at, fitted));
}

} // namespace

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("fittingScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

void FittingScrollArea::showEvent(QShowEvent* event) {
    // The form's layout keeps the size this area asked for when it was made, before the fields
    // came: it asks again before the window takes its size, or the form opens at the size of the
    // empty content.
    updateGeometry();
    QScrollArea::showEvent(event);
}

QSize FittingScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    // Room for a vertical scroll bar, so that a content just taller than the screen needs no
    // horizontal one as well.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(bar, 0);
}

QSize FittingScrollArea::minimumSizeHint() const {
    return QSize(160, 120);
}

} // namespace tarvik
