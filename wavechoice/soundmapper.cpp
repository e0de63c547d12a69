#include "wavechoice/soundmapper.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tarvik::wavechoice {

namespace {

const QString kKey = QStringLiteral("Sound Mapper");

struct StoreFailed {};

// Writes one preferred device; the file and its section must exist already.
void writePreferred(const QString& mapperFile, const QString& value, const QString& device) {
    if (!QFileInfo(mapperFile).isFile()) return; // no key: nothing is written or created
    QSettings store(mapperFile, QSettings::IniFormat);
    if (store.status() != QSettings::NoError) throw StoreFailed{};
    if (!store.childGroups().contains(kKey)) return;
    store.beginGroup(kKey);
    // A sub-key named like the value: written whatever it holds; otherwise only a change is written.
    const bool subKey = store.childGroups().contains(value);
    const QVariant current = store.value(value);
    if (current.isValid() && current.metaType().id() != QMetaType::QString) throw StoreFailed{};
    if (subKey || current.toString() != device) store.setValue(value, device);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError) throw StoreFailed{};
}

} // namespace

QString SoundMapperFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tarvik/soundmapper.ini"));
}

bool QualifyingName(const QString& name) {
    return !name.trimmed().isEmpty() && !name.contains(QStringLiteral("USB"), Qt::CaseSensitive);
}

int ChooseSoundDevices(SoundDevices& devices, const QString& mapperFile) {
    try {
        for (const SoundDevice& d : devices.playback())
            if (QualifyingName(d.name)) writePreferred(mapperFile, QStringLiteral("Playback"), d.name);
        for (const SoundDevice& d : devices.recording())
            if (d.channels != 1 && QualifyingName(d.name))
                writePreferred(mapperFile, QStringLiteral("Record"), d.name);
    } catch (...) {
        // Not logged: silent by design, a program of its own without the client's log; the client that
        // started the selector does not wait for it.
    }
    return 0;
}

} // namespace tarvik::wavechoice
