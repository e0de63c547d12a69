/*
 * Small helpers shared by forms: toolbars, focus handling, read-only boxes, access to dataset
 * rows, and saving or reading with the failure told to the user. The focus helpers work through
 * event filters owned by the widget they watch, so they need no clean-up by the caller. The
 * dataset helpers depend on the dataset's state: pending edits are posted before changes are
 * counted, and a row is put into edit only from browsing.
 */
#include "organisation/orgexchange.h"

#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/documentform.h"
#include "platform/ui/failurewords.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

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
    // The box is the parent, so the watcher is deleted together with it.
    BoxLeaveWatcher(QWidget* box, std::function<void()> left) : QObject(box), left_(std::move(left)) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt also sends FocusOut when the window loses focus or a popup opens, so the callback has
        // to bear being called with nothing changed.
        if (event->type() == QEvent::FocusOut && left_) left_();
        // The event is only observed; the box still handles it.
        return false;
    }

  private:
    std::function<void()> left_;
};

// Enter anywhere in the form's boxes moves the focus on, as Tab does.
class EnterWatcher : public QObject {
  public:
    // Installed on the application, because a filter on the form would not see keys sent to its
    // child widgets.
    explicit EnterWatcher(QWidget* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* box = qobject_cast<QWidget*>(watched);
        // Lets everything through except Enter in a child of this form; a multi-line text box
        // keeps Enter for its line breaks.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !box || box == form_ ||
            !form_->isAncestorOf(box) || qobject_cast<QPlainTextEdit*>(box))
            return false;
        // The Tab is posted in place of the Enter, which is swallowed and so cannot press a
        // default button.
        QApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return true;
    }

  private:
    QWidget* form_;
};

} // namespace

QToolBar* DialogToolBar(QWidget* form) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Placed on top only if the form already has a box layout; set the layout before calling.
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

// Text and spin boxes become read-only, so their text can still be selected; other widgets are
// disabled. The background turns grey to show it.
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

// An inactive dataset, a missing field and a blank value all give an empty text.
QString RowText(const ClientDataSet* ds, const char* field) {
    if (!ds || !ds->Active()) return QString();
    const Field* f = ds->FindField(QString::fromUtf8(field));
    return f ? f->AsString().trimmed() : QString();
}

void PutText(ClientDataSet* ds, const char* field, const QString& value) {
    // An insert or edit already under way is continued.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromUtf8(field)).SetAsString(value);
}

// A row being inserted counts even while the dataset is otherwise empty.
bool OnRow(const ClientDataSet* ds) {
    return ds && ds->Active() && (ds->State() == dsInsert || !ds->IsEmpty());
}

void PostPending(ClientDataSet* ds) {
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Post();
}

bool MayDiscardChanges(ClientDataSet* ds, const QString& question) {
    if (!ds || !ds->Active()) return true;
    // Posted first, so that a change still being typed is included in the count.
    PostPending(ds);
    if (ds->ChangeCount() == 0) return true;
    if (MessageBox(question, QStringLiteral("警告信息"), MsgIcon::Warning, {mbYes, mbNo}, mbNo) != mbYes)
        return false;
    ds->CancelUpdates();
    return true;
}

// A false answer shows the plain words; an Error passes them through FailureWords first. Either
// way the user has been told when this returns false.
bool SaveSucceeds(const std::function<bool()>& save, const SaveFailure& failed) {
    try {
        if (save()) return true;
    } catch (const Error&) {
        MessageBox(FailureWords(failed.words), failed.caption, failed.icon);
        return false;
    }
    MessageBox(failed.words, failed.caption, failed.icon);
    return false;
}

void SetUploadSave(DocumentForm& form, const QString& saved) {
    form.setNothingToSaveWords({.text = QStringLiteral("没有数据需要保存。                    "),
                                .caption = QStringLiteral("警告信息"),
                                .icon = MsgIcon::Warning});
    form.setSaveWords({.failed = QStringLiteral("数据保存出错，请修改。            "),
                       .saved = saved,
                       .caption = QStringLiteral("出错信息"),
                       .failedIcon = MsgIcon::Error,
                       .savedCaption = QStringLiteral("提示信息")});
    // The form stays open after a save.
    form.setClosedBySave(false);
}

bool ReadRowsOrTell(ClientDataSet* ds, const QueryBuilder& q, QLabel* wait) {
    wait->setText(QStringLiteral("正在检索数据，请稍候…… "));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Old rows go first, so a failed read does not leave them on show.
        if (ds->Active()) ds->EmptyDataSet();
        q.applyTo(*ds);
        ds->Open();
    } catch (const Error&) {
        // Restored before the message box, so it does not appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        wait->clear();
        MessageBox(FailureWords(QStringLiteral("检索数据出错，请重试。            ")),
                   QStringLiteral("出错信息"), MsgIcon::Error);
        return false;
    }
    // The wait text stays on success; the caller replaces it.
    QApplication::restoreOverrideCursor();
    return true;
}

void EnterMovesToNextBox(QWidget* form) {
    new EnterWatcher(form);
}

} // namespace tarvik
