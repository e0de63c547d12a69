#include "organisation/orgexchange.h"

#include "platform/data/clientdataset.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

class BoxLeaveWatcher : public QObject {
  public:
    BoxLeaveWatcher(QWidget* box, std::function<void()> left) : QObject(box), left_(std::move(left)) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && left_) left_();
        return false;
    }

  private:
    std::function<void()> left_;
};

} // namespace

QToolBar* DialogToolBar(QWidget* form) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (auto* box = qobject_cast<QBoxLayout*>(form->layout())) box->insertWidget(0, bar);
    return bar;
}

FormAction* AddBarAction(QWidget* owner, QToolBar* bar, const ActionSpec& decl, std::function<void()> body) {
    auto* a = new FormAction(decl, std::move(body), owner);
    a->addTo(bar);
    return a;
}

void WhenLeft(QWidget* box, std::function<void()> left) {
    new BoxLeaveWatcher(box, std::move(left));
}

void SetBoxWritable(QWidget* box, bool writable) {
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setReadOnly(!writable);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(box))
        m->setReadOnly(!writable);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(box))
        s->setReadOnly(!writable);
    else
        box->setEnabled(writable);
    if (auto* c = qobject_cast<QComboBox*>(box)) c->setEnabled(writable);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, writable ? QColor(Qt::white) : QColor(0xc8, 0xc8, 0xc8));
    box->setPalette(p);
}

QString RowText(const ClientDataSet* ds, const char* field) {
    if (!ds || !ds->Active()) return QString();
    const Field* f = ds->FindField(QString::fromUtf8(field));
    return f ? f->AsString().trimmed() : QString();
}

void PutText(ClientDataSet* ds, const char* field, const QString& value) {
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromUtf8(field)).SetAsString(value);
}

void PostPending(ClientDataSet* ds) {
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Post();
}

} // namespace tarvik
