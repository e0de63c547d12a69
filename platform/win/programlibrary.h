#pragma once

// A library of the client's own loaded with its first use (the web engine's pages, the charts, the
// printing): the file beside the program, else where the program's search path finds it (a program
// of the build is linked with the folder the build puts it in); `file` alone when one is given.
// Loaded from this program rather than through QLibrary, so that the program's own search path is
// the one that counts. Header only, like sharedlibrary.h.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <dlfcn.h>
#include <initializer_list>
#include <vector>

namespace tarvik {

// The handle of the first of those files that loads and has every function named; null when none
// does, `error` then saying why (the loader's words for the first file that did not load, or for the
// function a loaded one lacks). The library stays loaded for the rest of the run.
inline void* LoadProgramLibrary(const char* name, const QString& file, const std::vector<const char*>& functions,
                                QString& error) {
    QList<QByteArray> paths;
    if (file.isEmpty())
        paths << QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name)))
              << QByteArray(name);
    else
        paths << QFile::encodeName(file);
    for (const QByteArray& path : paths) {
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (error.isEmpty()) error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        bool complete = true;
        for (const char* function : functions)
            if (!dlsym(handle, function)) {
                error = QString::fromLocal8Bit(dlerror());
                complete = false;
                break;
            }
        if (complete) {
            error.clear();
            return handle;
        }
    }
    return nullptr;
}

// Such a library held for its first use: loaded when a function of it is first asked for (once; again
// after setFile), its messages naming it by the file it is.
class ProgramLibrary {
  public:
    ProgramLibrary(const char* name, std::initializer_list<const char*> functions)
        : name_(name), functions_(functions) {}
    ProgramLibrary(const ProgramLibrary&) = delete;
    ProgramLibrary& operator=(const ProgramLibrary&) = delete;

    // The function's address; null when the library did not load (error() says why).
    void* function(const char* name) {
        if (!tried_) {
            tried_ = true;
            handle_ = LoadProgramLibrary(name_, file_, functions_, error_);
        }
        return handle_ ? dlsym(handle_, name) : nullptr;
    }
    const QString& error() const { return error_; }
    // The library's file name, as messages give it.
    QString fileName() const { return file_.isEmpty() ? QString::fromLatin1(name_) : QFileInfo(file_).fileName(); }
    // Another file to load at the next use instead of the client's own (empty: the client's own).
    void setFile(const QString& file) {
        file_ = file;
        tried_ = false;
        handle_ = nullptr;
        error_.clear();
    }

  private:
    const char* name_;
    std::vector<const char*> functions_;
    QString file_;
    bool tried_ = false;
    void* handle_ = nullptr;
    QString error_;
};

} // namespace tarvik
