/*
 * Opens forms that are known here by class name alone: the registry creates the form, the request
 * adjusts it by property, caption and object name, and it then runs as a dialog, a work form or a
 * window of its own. The adjustments have a fixed order, settings first and button presses last,
 * so that a pressed routine finds the settings in place. The text-message functions use the same
 * path, and a list hands its recipients over through the shared data set dm->cds_phone.
 */
#include "prospects/prospectlinks.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <memory>

namespace tarvik {

namespace {

// Takes a copy because remove() changes the string. "&Save " gives "Save", but "保存(&S)" gives
// "保存(S)", which does not match the caption "保存".
QString plain(QString caption) {
    return caption.remove(QLatin1Char('&')).trimmed();
}

// Every button and action of the form with the caption.
void forCaption(QWidget* form, const QString& caption, const std::function<void(QObject*)>& f) {
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (plain(b->text()) == caption) f(b);
    for (QAction* a : form->findChildren<QAction*>())
        if (plain(a->text()) == caption) f(a);
}

void setEnabled(QObject* o, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setEnabled(on);
    if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(on);
}

void press(QWidget* form, const QString& caption) {
    // One flag serves both loops: a tool button that shows an action carries the same caption, and
    // without the flag its routine could run twice. Disabled matches are passed over, and a
    // caption with no enabled match does nothing.
    bool done = false;
    for (QAction* a : form->findChildren<QAction*>())
        if (!done && plain(a->text()) == caption && a->isEnabled()) {
            a->trigger();
            done = true;
        }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (!done && plain(b->text()) == caption && b->isEnabled()) {
            b->click();
            done = true;
        }
}

void makeReadOnly(QWidget* form, const QString& name) {
    QWidget* w = form->findChild<QWidget*>(name);
    // An object name the form does not have is passed over silently.
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(true);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(true);
    else
        w->setEnabled(false); // a combo box has no read-only state
    w->setProperty("readOnly", true);
}

} // namespace

int ShowFormModal(const FormRequest& request, const std::function<void(QWidget*)>& prepare) {
    // Owns the form until it is handed on. A dialog is destroyed on return, so a caller gets its
    // result code but can no longer read its controls.
    std::unique_ptr<QWidget> form(Forms().create(request.className));
    if (!form) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return -1;
    }
    if (!request.openMode.isEmpty()) {
        if (auto* entry = qobject_cast<EntryForm*>(form.get())) entry->OpenMode = request.openMode;
        form->setProperty("OpenMode", request.openMode);
    }
    for (auto it = request.properties.begin(); it != request.properties.end(); ++it)
        form->setProperty(it.key().toUtf8().constData(), it.value());
    for (const QString& c : request.disabled)
        forCaption(form.get(), c, [](QObject* o) { setEnabled(o, false); });
    // Runs after the disabling, so a caption in both lists ends up enabled.
    for (const QString& c : request.enabled)
        forCaption(form.get(), c, [](QObject* o) { setEnabled(o, true); });
    for (const QString& n : request.readOnly)
        makeReadOnly(form.get(), n);
    // Sees the form with the request's settings applied and nothing pressed yet.
    if (prepare) prepare(form.get());
    for (const QString& c : request.press)
        press(form.get(), c);
    if (auto* dialog = qobject_cast<QDialog*>(form.get())) return ExecModal(*dialog);
    if (auto* work = qobject_cast<WorkForm*>(form.get())) {
        if (MainFrame* frame = MainFrame::instance()) {
            // The frame takes the form over, hence the release after these calls. Without a main
            // frame the work form becomes a separate window below, which deletes itself when
            // closed.
            frame->addForm(work);
            frame->showForm(work);
            (void)form.release();
            return 0;
        }
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form.release()->show();
    return 0;
}

void ShowListTextMessage(ClientDataSet* ds, const char* keyField, const char* mobileField,
                         const char* nameField) {
    auto textOf = [](ClientDataSet* d, const char* f) {
        Field* field = d->FindField(QLatin1String(f));
        return field ? field->AsString().trimmed() : QString();
    };
    // Read before the loop moves the cursor: the key leads back to this row, the other two go to
    // the dialog.
    const QString mobile = textOf(ds, mobileField), key = textOf(ds, keyField), name = textOf(ds, nameField);
    ClientDataSet* phones = dm->cds_phone;
    if (!phones->Active()) phones->CreateDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString number = textOf(ds, mobileField);
        // "13912345678" passes; "01088776655" also has eleven characters but begins with 0 and is
        // skipped.
        if (number.size() != 11 || !number.startsWith(QLatin1Char('1'))) continue;
        phones->Append();
        if (Field* f = phones->FindField(QStringLiteral("phone"))) f->SetAsString(number);
        if (Field* f = phones->FindField(QStringLiteral("yhmc"))) f->SetAsString(textOf(ds, nameField));
        phones->Post();
    }
    ds->Locate(QLatin1String(keyField), key);
    ShowTextMessageDialog(mobile, name);
}

void ShowTextMessageDialog(const QString& mobile, const QString& name) {
    ShowFormModal({.className = QString::fromLatin1(kTextMessageDialog),
                   .properties = {{QStringLiteral("SmsAccountKey"), DealerCode},
                                  {QStringLiteral("SmsSenderCode"), OperatorCode},
                                  {QStringLiteral("RecipientMobile"), mobile},
                                  {QStringLiteral("RecipientName"), name}}});
}

} // namespace tarvik
