#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tarvik {

// The folder of the running program ("beside the program" files live here). Tests and the demo
// point it elsewhere with SetExeDir or the environment variable TARVIK_EXE_DIR.
QString GetExeDir();
void SetExeDir(const QString& dir); // empty: back to the real program folder

// The operator's desktop folder (exports and templates are saved there).
QString GetDesktopDir();

// A text usable as (part of) a file name: characters that a file system refuses or that would leave
// the folder ("/", "\\", ":", "*", "?", "\"", "<", ">", "|", control characters) become "_", and leading
// dots and surrounding blanks go; an empty result is "_".
QString SafeFileName(const QString& text);

// Opens a file or URL with the desktop's default program. Returns false when nothing could open it.
// Tests replace the opener to record what would have been opened.
bool ShellOpen(const QString& fileOrUrl);
// Opens exactly this address, or this local file (never read as an address, whether it exists or not).
bool ShellOpenUrl(const QUrl& url);
bool ShellOpenFile(const QString& path);
using ShellOpener = std::function<bool(const QUrl&)>;
void SetShellOpener(ShellOpener opener); // nullptr: the desktop's default

} // namespace tarvik
