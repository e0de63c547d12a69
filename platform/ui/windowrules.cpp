#include "platform/ui/windowrules.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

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

// The Enter key as it reaches the window: every widget below has let it pass.
bool enterReachedWindow(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == window || focus->window() != window) return false;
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

class WindowRules : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* button = qobject_cast<QPushButton*>(watched)) button->setAutoDefault(false);
            break;
        case QEvent::Show:
            if (watched->isWidgetType() && isFittedWindow(static_cast<QWidget*>(watched)))
                FitWindowOnScreen(static_cast<QWidget*>(watched));
            break;
        case QEvent::KeyPress:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                isEnter(static_cast<QKeyEvent*>(event)))
                return enterReachedWindow(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void InstallWindowRules(QApplication& app) {
    static QObject* rules = nullptr;
    if (rules) return;
    rules = new WindowRules(&app);
    app.installEventFilter(rules);
}

void FitWindowOnScreen(QWidget* window) {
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
    const QSize fitted = wanted.boundedTo(room).expandedTo(window->minimumSize());
    QPoint at = window->pos();
    if (fitted != size) {
        window->resize(fitted);
        // Placed anew over what it was centred on, unless somebody placed it.
        if (!window->testAttribute(Qt::WA_Moved)) {
            const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : area.center();
            at = centre - QPoint((fitted.width() + frame.left() + frame.right()) / 2,
                                 (fitted.height() + frame.top() + frame.bottom()) / 2);
        }
    }
    // The frame's top-left corner inside the area, as far as the window fits.
    const int right = area.right() + 1 - frame.left() - frame.right() - fitted.width();
    const int bottom = area.bottom() + 1 - frame.top() - frame.bottom() - fitted.height();
    at.setX(qMax(area.left(), qMin(at.x(), right)));
    at.setY(qMax(area.top(), qMin(at.y(), bottom)));
    if (at != window->pos()) window->move(at);
}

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
