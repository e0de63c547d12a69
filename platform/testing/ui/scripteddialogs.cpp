/*
 * Answers dialog requests from a script: while the object is the installed DialogService, each
 * request is checked against the front of one queue. The expect methods append to that queue, so
 * boxes, file dialogs and modal forms must appear in the order they were queued, across kinds.
 * Each request goes through takeExpectation(), which removes the entry or may report a failure,
 * and is recorded whether it was expected or not. A failure does not stop the test; the caller
 * still gets an answer and carries on.
 */
#include "platform/testing/ui/scripteddialogs.h"

#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

namespace tarvik::testing {

namespace {

std::string quoted(const QString& s) {
    return ("\"" + s + "\"").toStdString();
}

// Indexed by Kind, so the names must stay in the order of that enum.
QString kindName(int k) {
    static const char* names[] = {"message box", "open-file dialog", "save-file dialog", "folder dialog",
                                  "modal form"};
    return QString::fromLatin1(names[k]);
}

} // namespace

MsgButton SafeAnswer(const MessageRequest& request) {
    if (request.buttons.contains(mbNo)) return mbNo;
    if (request.buttons.contains(mbCancel)) return mbCancel;
    return request.buttons.isEmpty() ? mbOk : request.buttons.first();
}

ScriptedDialogs::ScriptedDialogs() {
    // The destructor puts the previous service back, so nested objects must end in reverse order.
    previous_ = SetDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogService(previous_);
    for (const Expectation& e : queue_)
        ADD_FAILURE() << "expected but never shown: " << describe(e).toStdString();
}

QString ScriptedDialogs::describe(const Expectation& e) {
    QString s = kindName(int(e.kind));
    if (e.caption) s += QStringLiteral(" caption \"%1\"").arg(*e.caption);
    if (e.text) s += QStringLiteral(" text \"%1\"").arg(*e.text);
    if (!e.texts.isEmpty()) s += QStringLiteral(" text one of \"%1\"").arg(e.texts.join(QStringLiteral("\", \"")));
    if (!e.className.isEmpty()) s += QStringLiteral(" %1").arg(e.className);
    if (e.kind != Kind::Box && e.kind != Kind::Modal)
        s += QStringLiteral(" -> \"%1\"").arg(e.paths.join(","));
    return s;
}

ScriptedDialogs& ScriptedDialogs::expect(const QString& caption, const QString& text, MsgButton answer) {
    Expectation e;
    e.caption = caption;
    e.text = text;
    e.answer = answer;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOneOf(const QString& caption, const QStringList& texts) {
    Expectation e;
    e.caption = caption;
    e.texts = texts;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectAnswer(const QString& caption, const QString& text, bool positive) {
    Expectation e;
    e.caption = caption;
    e.text = text;
    e.positive = positive;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answer(MsgButton button) {
    // Caption and text stay unset, which messageBox() takes as matching whatever is shown.
    Expectation e;
    e.answer = button;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& path) {
    Expectation e;
    e.kind = Kind::OpenFile;
    // An empty list, not a list holding an empty string, means cancelled.
    if (!path.isEmpty()) e.paths << path;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFiles(const QStringList& paths) {
    Expectation e;
    e.kind = Kind::OpenFile;
    e.paths = paths;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& path) {
    Expectation e;
    e.kind = Kind::SaveFile;
    if (!path.isEmpty()) e.paths << path;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectDirectory(const QString& path) {
    Expectation e;
    e.kind = Kind::Directory;
    if (!path.isEmpty()) e.paths << path;
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(const QString& className, ModalScript script) {
    Expectation e;
    e.kind = Kind::Modal;
    e.className = className;
    e.script = std::move(script);
    queue_.push_back(std::move(e));
    return *this;
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const auto& b : boxes_)
        out << b.text;
    return out;
}

QStringList ScriptedDialogs::captions() const {
    QStringList out;
    for (const auto& b : boxes_)
        out << b.caption;
    return out;
}

// The lenient switches and the script for unexpected modal forms stay as they are. Entries dropped
// here no longer fail the test in the destructor.
void ScriptedDialogs::clear() {
    queue_.clear();
    boxes_.clear();
    files_.clear();
    modals_.clear();
}

// Returns true only when the front entry has this kind; it is then moved to out and removed. On
// false the queue is unchanged, so a stray dialog of another kind does not use up the entry meant
// for a later one.
bool ScriptedDialogs::takeExpectation(Kind kind, const QString& shownWhat, Expectation* out) {
    if (queue_.empty()) {
        // Leniency applies only once the queue is empty. With a save-file entry still waiting, a
        // message box fails below even after setLenient(true).
        if ((kind == Kind::Box && lenient_) || (kind == Kind::Modal && lenientModals_)) return false;
        if ((kind == Kind::OpenFile || kind == Kind::SaveFile || kind == Kind::Directory) && lenientFiles_)
            return false;
        ADD_FAILURE() << "unexpected " << kindName(int(kind)).toStdString() << ": "
                      << shownWhat.toStdString();
        return false;
    }
    if (queue_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)).toStdString() << ": " << shownWhat.toStdString()
                      << "\n  expected next: " << describe(queue_.front()).toStdString();
        return false;
    }
    *out = std::move(queue_.front());
    // Removed before the caller runs a modal script, so dialogs opened by that script meet the
    // entries queued after this one.
    queue_.pop_front();
    return true;
}

MsgButton ScriptedDialogs::messageBox(const MessageRequest& request) {
    ShownBox shown;
    shown.caption = request.caption;
    shown.text = request.text;
    shown.icon = request.icon;
    shown.buttons = request.buttons;
    shown.defaultButton = request.defaultButton;

    const QString what = QStringLiteral("caption \"%1\" text \"%2\"").arg(request.caption, request.text);
    Expectation e;
    MsgButton answer = lenient_ ? request.defaultButton : SafeAnswer(request);
    if (takeExpectation(Kind::Box, what, &e)) {
        // Unset conditions match. The entry is already consumed at this point, so a box with a
        // different text uses it up, unlike a dialog of a different kind.
        bool matches = (!e.caption || *e.caption == request.caption) && (!e.text || *e.text == request.text) &&
                       (e.texts.isEmpty() || e.texts.contains(request.text));
        if (!matches) {
            ADD_FAILURE() << "message box differs from the expected one\n  shown:    caption "
                          << quoted(request.caption) << " text " << quoted(request.text)
                          << "\n  expected: caption " << quoted(e.caption.value_or(QString())) << " text "
                          << (e.texts.isEmpty() ? quoted(e.text.value_or(QString()))
                                                : "one of " + quoted(e.texts.join(QStringLiteral("\" | \""))));
            answer = SafeAnswer(request);
        } else if (e.positive) {
            // Picks by what the box offers: for a negative answer, Yes/No gives mbNo and OK/Cancel
            // gives mbCancel. A box with just OK also gets mbCancel, which the check below reports
            // and turns into mbOk.
            if (*e.positive)
                answer = request.buttons.contains(mbYes) ? mbYes : mbOk;
            else
                answer = request.buttons.contains(mbNo) ? mbNo : mbCancel;
        } else if (e.answer != mbNone) {
            answer = e.answer;
        } else {
            answer = request.defaultButton != mbNone ? request.defaultButton : SafeAnswer(request);
        }
        if (!request.buttons.contains(answer)) {
            ADD_FAILURE() << "scripted answer " << msgButtonName(answer).toStdString()
                          << " is not a button of the box " << what.toStdString();
            answer = SafeAnswer(request);
        }
    }
    shown.answer = answer;
    boxes_.append(shown);
    return answer;
}

QStringList ScriptedDialogs::openFiles(const FileDialogRequest& request) {
    ShownFileDialog shown;
    shown.kind = ShownFileDialog::Open;
    shown.request = request;
    Expectation e;
    if (takeExpectation(Kind::OpenFile,
                        QStringLiteral("caption \"%1\" filter \"%2\"").arg(request.caption, request.filter),
                        &e))
        shown.answer = request.multiple ? e.paths : e.paths.mid(0, 1);
    files_.append(shown);
    return shown.answer;
}

QString ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    ShownFileDialog shown;
    shown.kind = ShownFileDialog::Save;
    shown.request = request;
    Expectation e;
    if (takeExpectation(Kind::SaveFile,
                        QStringLiteral("caption \"%1\" filter \"%2\"").arg(request.caption, request.filter),
                        &e))
        shown.answer = e.paths.mid(0, 1);
    files_.append(shown);
    // value(0) on an empty list gives a null string, which stands for cancelled.
    return shown.answer.value(0);
}

QString ScriptedDialogs::chooseDirectory(const QString& caption, const QString& initialDir) {
    ShownFileDialog shown;
    shown.kind = ShownFileDialog::Directory;
    shown.request.caption = caption;
    shown.request.initialDir = initialDir;
    Expectation e;
    if (takeExpectation(Kind::Directory, QStringLiteral("caption \"%1\"").arg(caption), &e))
        shown.answer = e.paths.mid(0, 1);
    files_.append(shown);
    return shown.answer.value(0);
}

int ScriptedDialogs::execModal(QDialog& dialog) {
    ShownModal shown;
    // The name includes the namespace, and a class without Q_OBJECT reports its nearest base that
    // has it.
    shown.className = QString::fromLatin1(dialog.metaObject()->className());
    shown.objectName = dialog.objectName();
    shown.title = dialog.windowTitle();
    const QString what = QStringLiteral("%1 \"%2\" (%3)").arg(shown.className, shown.objectName, shown.title);

    Expectation e;
    // A script that neither accepts nor rejects ends as Rejected, even when the dialog still holds
    // Accepted from an earlier run.
    dialog.setResult(QDialog::Rejected);
    const auto run = [&](const ModalScript& script) {
        // The script may delete the dialog. guard then turns null, and the result is what the
        // finished signal left in `finished`, or Rejected if it did not fire.
        QPointer<QDialog> guard(&dialog);
        int finished = QDialog::Rejected;
        auto c = QObject::connect(&dialog, &QDialog::finished, [&finished](int r) { finished = r; });
        // Shown (not modal) so that the form's show handlers run and its widgets are laid out.
        dialog.show();
        if (script) script(dialog);
        if (guard) {
            // The lambda writes to a local variable, so the connection must not outlive this call.
            QObject::disconnect(c);
            if (guard->isVisible()) guard->hide();
            finished = guard->result();
        }
        shown.result = finished;
        // Added after the script, so a modal form opened from within it comes earlier in modals()
        // than its parent.
        modals_.append(shown);
        return finished;
    };
    // takeExpectation() returns false both for a tolerated form and for a reported one; this flag
    // tells them apart, so that the fallback script runs only for the first.
    const bool unexpected = queue_.empty() && lenientModals_ && unexpectedModal_;
    if (takeExpectation(Kind::Modal, what, &e)) {
        // When neither name fits, the entry is still used up and the form is rejected without
        // being shown.
        if (!e.className.isEmpty() && e.className != shown.className && e.className != shown.objectName) {
            ADD_FAILURE() << "modal form differs from the expected one\n  shown:    " << what.toStdString()
                          << "\n  expected: " << e.className.toStdString();
        } else {
            return run(e.script);
        }
    } else if (unexpected) {
        // A copy: the script may set another one while it runs.
        const ModalScript script = unexpectedModal_;
        return run(script);
    }
    shown.result = QDialog::Rejected;
    modals_.append(shown);
    return shown.result;
}

} // namespace tarvik::testing
