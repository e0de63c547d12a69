#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QDialog;

namespace tarvik {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons of a message box; the values are the results the box answers (Windows numbering,
// so "1 OK, 2 Cancel" reads as it does in the forms' rules).
enum MsgButton {
    mbNone = 0,
    mbOk = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

// A set of buttons, in the order they are shown.
using MsgButtons = QList<MsgButton>;

struct MessageRequest {
    QString text; // shown unchanged, leading and trailing blanks included
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons{mbOk};
    MsgButton defaultButton = mbOk;
};

// Open and save dialogs. The filter uses the Windows form "description|patterns|description|patterns",
// patterns separated by ";".
struct FileDialogRequest {
    QString caption;
    QString filter;
    int filterIndex = 1; // 1-based, as the Windows dialogs count
    QString initialDir;
    QString fileName;      // proposed file name
    QString defaultExt;    // added to a typed name without extension (save dialogs), without dot
    bool multiple = false; // open dialogs: several files
};

// The one seam through which every box, question, file dialog and modal form is shown.
class DialogService {
  public:
    virtual ~DialogService() = default;
    virtual MsgButton messageBox(const MessageRequest& request) = 0;
    // The chosen files; empty when cancelled.
    virtual QStringList openFiles(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0; // empty when cancelled
    virtual QString chooseDirectory(const QString& caption, const QString& initialDir) = 0;
    virtual int
    execModal(QDialog& dialog) = 0; // the dialog's result (QDialog::Accepted / Rejected / done(n))
};

// The service in force; the Qt one unless a test installed another.
DialogService& Dialogs();
// Installs a service (not owned); nullptr restores the Qt one. Answers the previous one (nullptr
// when it was the Qt one).
DialogService* SetDialogService(DialogService* service);

// The Qt dialogs.
class QtDialogService : public DialogService {
  public:
    MsgButton messageBox(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseDirectory(const QString& caption, const QString& initialDir) override;
    int execModal(QDialog& dialog) override;
};

// The standard boxes.
void ShowError(const QString& text);   // "错误"
void ShowWarning(const QString& text); // "警告"
void ShowInfo(const QString& text);    // "提示"
// "请问" with OK and Cancel: answers the button pressed, mbOk (1) or mbCancel (2). Compare the answer
// (`AskOkCancel(t) == mbOk`): both values are true as a condition.
[[nodiscard]] MsgButton AskOkCancel(const QString& text, bool defaultOk = true);
bool AskYesNo(const QString& text, bool defaultYes = true); // "请问": true when Yes was pressed
// The application's title ("VornelQIRN—整车销售" at start, the system title after login); plain
// message boxes carry it as their caption.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// A plain box: the text unchanged, the application title as caption, no icon.
void ShowPlainMessage(const QString& text);
// Any other box: answers the button pressed.
MsgButton MessageBox(const QString& text, const QString& caption, MsgIcon icon,
                     const MsgButtons& buttons = {mbOk}, MsgButton defaultButton = mbNone);

// File dialogs; empty results when cancelled.
QString OpenFileDialog(const QString& filter, const QString& caption = QString(),
                       const QString& initialDir = QString());
QStringList OpenFilesDialog(const QString& filter, const QString& caption = QString(),
                            const QString& initialDir = QString());
QString SaveFileDialog(const QString& filter, const QString& fileName = QString(),
                       const QString& defaultExt = QString(), const QString& caption = QString(),
                       const QString& initialDir = QString());
QString OpenFileDialog(const FileDialogRequest& request);
QString SaveFileDialog(const FileDialogRequest& request);
QString ChooseDirectory(const QString& caption, const QString& initialDir = QString());

// Shows a form modally and answers its result.
int ExecModal(QDialog& dialog);

// A file's modification time as the Qt file dialogs list it: "2026/12/24 19:26".
QString FileDialogDateText(const QDateTime& time);

// "Excel文档（*.xls）|*.xls|文本文件（*.txt）|*.txt" -> "Excel文档（*.xls） (*.xls);;文本文件（*.txt）
// (*.txt)".
QString WindowsFilterToQt(const QString& filter);
// The Qt filter at a 1-based index of a Windows filter (empty when out of range).
QString QtFilterAt(const QString& windowsFilter, int index);
// The patterns of each entry of a Windows filter, in order ({"*.xls"}, {"*.txt"}).
QList<QStringList> WindowsFilterPatterns(const QString& filter);

QString msgButtonName(MsgButton button); // "OK", "Cancel", "Yes", ... (test messages)
QString msgIconName(MsgIcon icon);

} // namespace tarvik
