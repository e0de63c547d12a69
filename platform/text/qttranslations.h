#pragma once

// Qt's own texts (the file dialogs, the edit menu of every text field, the standard buttons) speak
// Chinese like the rest of the program: Qt's Chinese translations, which Qt ships (the Debian
// package qt6-translations-l10n), installed on the application at start. Header only, so that every
// program (also those that link no more than Qt Core) loads them the same way.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QTranslator>

namespace tarvik {

// Installs the Chinese translations of Qt's catalogues that are found; answers the installed
// translators (owned by the application; empty when none was found).
inline QList<QTranslator*> LoadQtTranslations(QCoreApplication& app) {
    QList<QTranslator*> installed;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtmultimedia"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, QLatin1String(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed << translator;
        } else {
            delete translator;
        }
    }
    return installed;
}

} // namespace tarvik
