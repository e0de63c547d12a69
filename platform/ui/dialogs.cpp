/*
 * Puts message boxes, file choosers and modal runs behind one replaceable service. The free
 * functions fill in a request and pass it to whatever Dialogs() returns at that moment: the
 * service installed with SetDialogService, or else the built-in Qt one. The Qt one builds its
 * boxes and file dialogs over the window in use and turns Qt's answers back into the program's own
 * values. Filters arrive in the Windows form "text|patterns|text|patterns"; the filter functions
 * at the end walk the same pairs, so one position means the same filter in the Qt text and in the
 * pattern lists.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/workforms.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace tarvik {

namespace {

// nullptr means the built-in Qt service. The pointer is not owned: whoever installs a service
// keeps it alive until another one is set.
DialogService* g_service = nullptr;

// Built on the first call, so it does not exist as long as an installed service answers all
// requests.
QtDialogService& qtService() {
    static QtDialogService service;
    return service;
}

// The modal widget comes first: a box opened from inside a modal dialog has to belong to that
// dialog, not to the window it blocks. The active window is null while the program has no focus,
// hence the last fallback.
QWidget* ownerWindow() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return MainFrame::instance(); // boxes belong to the main window
}

QMessageBox::StandardButton toQt(MsgButton b) {
    switch (b) {
    case mbOk:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    case mbNone:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Windows caption texts of the standard buttons.
QString buttonText(MsgButton b) {
    switch (b) {
    case mbOk:
        return QStringLiteral("确定");
    case mbCancel:
        return QStringLiteral("取消");
    case mbAbort:
        return QStringLiteral("中止");
    case mbRetry:
        return QStringLiteral("重试");
    case mbIgnore:
        return QStringLiteral("忽略");
    case mbYes:
        return QStringLiteral("是");
    case mbNo:
        return QStringLiteral("否");
    case mbNone:
        break;
    }
    return QString();
}

// The modification times of a file dialog's list in the program's language: the file model
// writes them in the system's locale ("24 Dec", "12/24/26 7:26 PM").
class FileDatesInChinese : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Column 3 is the file model's modification time. The index belongs to this proxy and must be
    // mapped before the file model can read it. Other roles and columns, and files without a valid
    // time, get the model's own answer.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == 3)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid()) return FileDialogDateText(modified);
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own file dialog, not the desktop's: it speaks the program's language (Qt's translations,
// the dates above) and opens in the folder and with the name proposed.
QStringList runFileDialog(const FileDialogRequest& request, QFileDialog::FileMode mode, QString* selected) {
    // selected works both ways: on entry the filter to preselect, in the exact text
    // WindowsFilterToQt produces; after acceptance the filter the operator left chosen. A
    // cancelled dialog leaves it untouched and gives an empty list.
    QFileDialog dialog(ownerWindow(), request.caption, request.initialDir, WindowsFilterToQt(request.filter));
    // Set before the proxy model below, which has no effect on a native dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    // AnyFile, the mode that allows a name not yet on disk, is the one saveFile passes; the modes
    // for existing files open.
    dialog.setAcceptMode(mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The dialog is the proxy's parent and deletes it on return.
    dialog.setProxyModel(new FileDatesInChinese(&dialog));
    if (!selected->isEmpty()) dialog.selectNameFilter(*selected);
    // A relative name is joined to the folder: "D:/out" and "a.xls" give "D:/out/a.xls". A name
    // with a full path keeps its own folder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(QFileInfo(QDir(request.initialDir), request.fileName).filePath());
    if (dialog.exec() != QDialog::Accepted) return {};
    *selected = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

// The locale is fixed, so the text does not follow the system's settings: 7:26 PM on 24 December
// 2026 gives "2026/12/24 19:26".
QString FileDialogDateText(const QDateTime& time) {
    return QLocale(QLocale::Chinese, QLocale::China).toString(time, QStringLiteral("yyyy/MM/dd HH:mm"));
}

DialogService& Dialogs() {
    return g_service ? *g_service : qtService();
}

// Returns the service installed before, nullptr for the built-in one, so that a caller can put it
// back by passing the result in again.
DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = g_service;
    g_service = service;
    return previous;
}

// --- Qt implementation

MsgButton QtDialogService::messageBox(const MessageRequest& request) {
    QMessageBox box(ownerWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    // Without this Qt guesses the format, and a text holding something like tags would be shown as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(toQt(request.icon));
    MsgButtons buttons = request.buttons.isEmpty() ? MsgButtons{mbOk} : request.buttons;
    // Leads from the clicked Qt button back to the program's value.
    QHash<QAbstractButton*, MsgButton> map;
    for (MsgButton b : buttons) {
        QPushButton* pb = box.addButton(toQt(b));
        pb->setText(buttonText(b));
        map.insert(pb, b);
        if (b == request.defaultButton) box.setDefaultButton(pb);
    }
    // Esc answers Cancel where there is one, else No: a Yes/No box left with Esc returns mbNo.
    if (buttons.contains(mbCancel))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (buttons.contains(mbNo))
        box.setEscapeButton(box.button(QMessageBox::No));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && map.contains(clicked)) return map.value(clicked);
    // Closed by the window's close box: the Windows answer is Cancel (or the only button).
    if (buttons.contains(mbCancel)) return mbCancel;
    // With several buttons and no Cancel among them the result is mbNone. AskYesNo counts that as
    // no, since it tests for mbYes alone.
    if (buttons.size() == 1) return buttons.first();
    return mbNone;
}

QStringList QtDialogService::openFiles(const FileDialogRequest& request) {
    QString selected = QtFilterAt(request.filter, request.filterIndex);
    const QStringList files = runFileDialog(
        request, request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, &selected);
    // The condition reads (multiple or empty) ? files : first file, so first() is not reached on
    // the empty list of a cancelled dialog.
    return request.multiple || files.isEmpty() ? files : QStringList{files.first()};
}

QString QtDialogService::saveFile(const FileDialogRequest& request) {
    QString selected = QtFilterAt(request.filter, request.filterIndex);
    const QStringList files = runFileDialog(request, QFileDialog::AnyFile, &selected);
    // value(0) yields an empty string for a cancelled dialog, where first() would need a non-empty
    // list.
    QString f = files.value(0);
    if (f.isEmpty()) return f;
    // Whatever follows the last dot counts as an extension: "report.2026" is returned as it is,
    // "report" gets one added.
    if (QFileInfo(f).suffix().isEmpty()) {
        // As the Windows dialog does: the extension of the chosen filter, else the default one.
        QString ext = request.defaultExt;
        const QString qtFilter = WindowsFilterToQt(request.filter);
        const QStringList entries = qtFilter.split(QStringLiteral(";;"));
        // The chosen filter's text is looked up among the Qt entries, and its position then
        // selects the pattern list. This holds because both functions produce one entry for each
        // pair.
        int idx = entries.indexOf(selected);
        const auto patterns = WindowsFilterPatterns(request.filter);
        if (idx >= 0 && idx < patterns.size() && !patterns[idx].isEmpty()) {
            QString p = patterns[idx].first();
            // "*.xls" gives "xls". "*.*" has a second star at position 2, so the default extension
            // stays.
            if (p.startsWith(QLatin1String("*.")) && p.indexOf(QLatin1Char('*'), 1) < 0) ext = p.mid(2);
        }
        if (!ext.isEmpty()) f += QLatin1Char('.') + ext;
    }
    return f;
}

// Uses Qt's static function and not runFileDialog, so the desktop's own folder chooser may appear.
// Cancelling gives an empty string.
QString QtDialogService::chooseDirectory(const QString& caption, const QString& initialDir) {
    return QFileDialog::getExistingDirectory(ownerWindow(), caption, initialDir);
}

int QtDialogService::execModal(QDialog& dialog) {
    return dialog.exec();
}

// --- free functions

void ShowError(const QString& text) {
    MessageBox(text, QStringLiteral("错误"), MsgIcon::Error, {mbOk}, mbOk);
}

void ShowWarning(const QString& text) {
    MessageBox(text, QStringLiteral("警告"), MsgIcon::Warning, {mbOk}, mbOk);
}

void ShowInfo(const QString& text) {
    MessageBox(text, QStringLiteral("提示"), MsgIcon::Information, {mbOk}, mbOk);
}

MsgButton AskOkCancel(const QString& text, bool defaultOk) {
    // A box closed without a button (Esc, the close box) counts as Cancel.
    return MessageBox(text, QStringLiteral("请问"), MsgIcon::Question, {mbOk, mbCancel},
                      defaultOk ? mbOk : mbCancel) == mbOk
               ? mbOk
               : mbCancel;
}

bool AskYesNo(const QString& text, bool defaultYes) {
    return MessageBox(text, QStringLiteral("请问"), MsgIcon::Question, {mbYes, mbNo},
                      defaultYes ? mbYes : mbNo) == mbYes;
}

// Kept here, not as Qt's application display name: the window systems append that name to the
// title of every window, and a message box's caption would come out as "提示 — <title>", cut to
// the box's width.
namespace {
// A static inside a function exists from its first use, whatever the order in which other globals
// are initialised.
QString& applicationTitle() {
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle() {
    return applicationTitle();
}

void SetApplicationTitle(const QString& title) {
    applicationTitle() = title;
}

void ShowPlainMessage(const QString& text) {
    MessageBox(text, ApplicationTitle(), MsgIcon::None);
}

MsgButton MessageBox(const QString& text, const QString& caption, MsgIcon icon, const MsgButtons& buttons,
                     MsgButton defaultButton) {
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    // The service thus receives at least one button, and a default left at mbNone becomes the
    // first: {mbYes, mbNo} gives mbYes.
    r.buttons = buttons.isEmpty() ? MsgButtons{mbOk} : buttons;
    r.defaultButton = defaultButton == mbNone ? r.buttons.first() : defaultButton;
    return Dialogs().messageBox(r);
}

QString OpenFileDialog(const FileDialogRequest& request) {
    FileDialogRequest r = request;
    // Forced off whatever the caller set, since only one name is returned.
    r.multiple = false;
    QStringList files = Dialogs().openFiles(r);
    return files.isEmpty() ? QString() : files.first();
}

QString OpenFileDialog(const QString& filter, const QString& caption, const QString& initialDir) {
    FileDialogRequest r;
    r.filter = filter;
    r.caption = caption;
    r.initialDir = initialDir;
    return OpenFileDialog(r);
}

QStringList OpenFilesDialog(const QString& filter, const QString& caption, const QString& initialDir) {
    FileDialogRequest r;
    r.filter = filter;
    r.caption = caption;
    r.initialDir = initialDir;
    r.multiple = true;
    return Dialogs().openFiles(r);
}

QString SaveFileDialog(const FileDialogRequest& request) {
    return Dialogs().saveFile(request);
}

QString SaveFileDialog(const QString& filter, const QString& fileName, const QString& defaultExt,
                       const QString& caption, const QString& initialDir) {
    FileDialogRequest r;
    r.filter = filter;
    r.fileName = fileName;
    r.defaultExt = defaultExt;
    r.caption = caption;
    r.initialDir = initialDir;
    return SaveFileDialog(r);
}

QString ChooseDirectory(const QString& caption, const QString& initialDir) {
    return Dialogs().chooseDirectory(caption, initialDir);
}

int ExecModal(QDialog& dialog) {
    return Dialogs().execModal(dialog);
}

// --- filters

QList<QStringList> WindowsFilterPatterns(const QString& filter) {
    QList<QStringList> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "Excel|*.xls; *.xlsx|All|*.*" gives {"*.xls", "*.xlsx"} and {"*.*"}. A last part without a
    // partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            if (!t.isEmpty()) patterns << t;
        }
        // Added even when empty: skipping a pair would shift the later positions against those of
        // WindowsFilterToQt.
        out << patterns;
    }
    return out;
}

QString WindowsFilterToQt(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Must step through the pairs as WindowsFilterPatterns does. The same example gives "Excel
    // (*.xls *.xlsx);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) patterns << p.trimmed();
        // Qt reads the patterns from the last "(...)"; the description keeps its own brackets.
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFilterAt(const QString& windowsFilter, int index) {
    const QStringList entries = WindowsFilterToQt(windowsFilter).split(QStringLiteral(";;"));
    // The index counts from 1, as in Windows dialogs: 2 picks entries[1]. Outside the range the
    // result is empty, and runFileDialog then preselects nothing.
    if (index < 1 || index > entries.size()) return QString();
    return entries[index - 1];
}

// Fixed English names, independent of the captions buttonText puts on the buttons.
QString msgButtonName(MsgButton button) {
    switch (button) {
    case mbOk:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Cancel");
    case mbAbort:
        return QStringLiteral("Abort");
    case mbRetry:
        return QStringLiteral("Retry");
    case mbIgnore:
        return QStringLiteral("Ignore");
    case mbYes:
        return QStringLiteral("Yes");
    case mbNo:
        return QStringLiteral("No");
    case mbNone:
        break;
    }
    return QStringLiteral("None");
}

QString msgIconName(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QStringLiteral("information");
    case MsgIcon::Warning:
        return QStringLiteral("warning");
    case MsgIcon::Error:
        return QStringLiteral("error");
    case MsgIcon::Question:
        return QStringLiteral("question");
    case MsgIcon::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace tarvik
