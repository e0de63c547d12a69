#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>
#include <optional>

namespace tarvik::testing {

// A box that was shown, as the operator would have seen it.
struct ShownBox {
    QString caption;
    QString text; // unchanged, blanks included
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons;
    MsgButton defaultButton = mbNone;
    MsgButton answer = mbNone;
};

// A file dialog or a modal form that was shown.
struct ShownFileDialog {
    enum Kind { Open, Save, Directory } kind = Open;
    FileDialogRequest request;
    QStringList answer;
};

struct ShownModal {
    QString className;  // the dialog's class (metaObject()->className())
    QString objectName; // its form name
    QString title;
    int result = 0;
};

// Scripted dialog service for tests. Installed while it lives. Tests queue what they expect to
// be shown, with the answer to give; every box is recorded. A box, file dialog or modal form that
// was not expected (or does not match the next expectation) fails the running test with its
// caption and text, and is answered with a safe default: No, else Cancel, else the only button;
// file dialogs are cancelled, modal forms rejected. Expectations left over when the service is
// destroyed fail the test too.
class ScriptedDialogs : public DialogService {
  public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // --- message boxes
    // The next box must have this caption and text (exactly, blanks included); it is answered
    // with the button given (default: the box's default button).
    ScriptedDialogs& expect(const QString& caption, const QString& text, MsgButton answer = mbNone);
    // Shorthands for the standard boxes.
    ScriptedDialogs& expectError(const QString& text) { return expect(QStringLiteral("错误"), text); }
    ScriptedDialogs& expectWarning(const QString& text) { return expect(QStringLiteral("警告"), text); }
    ScriptedDialogs& expectInfo(const QString& text) { return expect(QStringLiteral("提示"), text); }
    ScriptedDialogs& expectQuestion(const QString& text, bool yesOrOk) {
        return expectAnswer(QStringLiteral("请问"), text, yesOrOk);
    }
    // The next box must have this caption and one of these texts (exactly), answered with its default.
    ScriptedDialogs& expectOneOf(const QString& caption, const QStringList& texts);
    // A question answered positively (Yes / OK) or negatively (No / Cancel), whatever its buttons.
    ScriptedDialogs& expectAnswer(const QString& caption, const QString& text, bool positive);
    // The next box, whatever it says, is answered with this button.
    ScriptedDialogs& answer(MsgButton button);
    // Boxes need no expectation; they are recorded and answered with their default button
    // (or the queued answers while there are any).
    void setLenient(bool on) { lenient_ = on; }
    // Modal forms need no expectation either; they are recorded and rejected.
    void setLenientModals(bool on) { lenientModals_ = on; }
    // File dialogs need no expectation either; they are recorded and cancelled.
    void setLenientFileDialogs(bool on) { lenientFiles_ = on; }

    // --- file dialogs: the next one answers this path (empty: cancelled)
    ScriptedDialogs& expectOpenFile(const QString& path);
    ScriptedDialogs& expectOpenFiles(const QStringList& paths);
    ScriptedDialogs& expectSaveFile(const QString& path);
    ScriptedDialogs& expectDirectory(const QString& path);

    // --- modal forms: the next ExecModal runs the script, which may operate the dialog's widgets
    // and accept or reject it; ExecModal answers the dialog's result afterwards. className, when
    // given, must match the dialog's class name or its objectName.
    using ModalScript = std::function<void(QDialog&)>;
    ScriptedDialogs& expectModal(const QString& className, ModalScript script);
    ScriptedDialogs& expectModal(ModalScript script) { return expectModal(QString(), std::move(script)); }
    // While lenient about modal forms, each one that nobody expected runs this script, shown as an
    // expected one is, instead of being rejected unseen; empty: none.
    void setUnexpectedModalScript(ModalScript script) { unexpectedModal_ = std::move(script); }

    // --- what was shown
    const QVector<ShownBox>& boxes() const { return boxes_; }
    QStringList texts() const;    // texts of the boxes, in order
    QStringList captions() const; // captions of the boxes, in order
    const QVector<ShownFileDialog>& fileDialogs() const { return files_; }
    const QVector<ShownModal>& modals() const { return modals_; }
    int pending() const { return int(queue_.size()); } // expectations not consumed yet
    void clear();                                      // forgets records and expectations

    // DialogService
    MsgButton messageBox(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseDirectory(const QString& caption, const QString& initialDir) override;
    int execModal(QDialog& dialog) override;

  private:
    enum class Kind { Box, OpenFile, SaveFile, Directory, Modal };
    struct Expectation {
        Kind kind = Kind::Box;
        std::optional<QString> caption;
        std::optional<QString> text;
        QStringList texts; // the text is one of these, when there are any
        MsgButton answer = mbNone;
        std::optional<bool> positive;
        QStringList paths;
        QString className;
        ModalScript script;
    };
    static QString describe(const Expectation& e);
    bool takeExpectation(Kind kind, const QString& shownWhat, Expectation* out);

    std::deque<Expectation> queue_;
    QVector<ShownBox> boxes_;
    QVector<ShownFileDialog> files_;
    QVector<ShownModal> modals_;
    DialogService* previous_ = nullptr;
    bool lenient_ = false;
    bool lenientModals_ = false;
    bool lenientFiles_ = false;
    ModalScript unexpectedModal_;
};

// The answer a box gets when nobody scripted it: No, else Cancel, else the only/first button.
MsgButton SafeAnswer(const MessageRequest& request);

} // namespace tarvik::testing
