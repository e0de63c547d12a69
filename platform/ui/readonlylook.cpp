/*
 * Recolours edits as they turn read-only or editable, through one event filter on the application,
 * so no form has to take part. The filter reacts to two event types, picks out the edit widgets
 * and lets apply compare their base colour with the standard palette.
 */
#include "platform/ui/readonlylook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tarvik {

namespace {

class ReadOnlyLook : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Polish catches an edit before it is first shown, ReadOnlyChange each later switch. The
        // filter returns false throughout, so the widget still handles the event itself.
        if (type != QEvent::Polish && type != QEvent::ReadOnlyChange) return false;
        if (auto* w = qobject_cast<QWidget*>(watched); w && isEdit(w)) apply(w);
        return false;
    }

  private:
    static bool isEdit(const QWidget* w) {
        // The line edit inside an editable combo box is left alone.
        if (qobject_cast<const QLineEdit*>(w)) return !qobject_cast<QComboBox*>(w->parentWidget());
        return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w);
    }
    static void apply(QWidget* w) {
        const QPalette standard = QApplication::palette(w);
        const QColor white = standard.color(QPalette::Base), face = standard.color(QPalette::Window);
        const QColor now = w->palette().color(QPalette::Base);
        // Only the two standard colours are replaced. An edit made read-only goes from white to
        // face; made editable again, it is found with face and gets white back.
        if (now != white && now != face) return; // the form's own colour
        const QColor wanted = IsReadOnlyEdit(w) ? face : white;
        if (now == wanted) return;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, wanted);
        w->setPalette(p);
    }
};

} // namespace

bool IsReadOnlyEdit(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
    return false;
}

void InstallReadOnlyLook(QApplication& app) {
    // Further calls do nothing, as a second filter would only repeat the work. The application
    // owns the object.
    static ReadOnlyLook* look = nullptr;
    if (look) return;
    look = new ReadOnlyLook(&app);
    app.installEventFilter(look);
}

} // namespace tarvik
