#pragma once

// The sound device selector: picks the playback and the recording device whose names do not
// contain "USB" (the telephone box's own sound device is a USB one) and stores their names as the
// user's preferred devices. The preferred devices live in the user's sound mapper file, an ini file
// whose section "Sound Mapper" holds the values "Playback" and "Record"; the selector never creates
// the file or the section, and the last qualifying device of each kind is the one stored.

#include <QString>
#include <QVector>

namespace tarvik::wavechoice {

struct SoundDevice {
    QString name; // the product name the sound system reports
    int channels = 2;
};

// The devices of the machine, in device order.
class SoundDevices {
  public:
    virtual ~SoundDevices() = default;
    virtual QVector<SoundDevice> playback() = 0;
    virtual QVector<SoundDevice> recording() = 0;
};

// Where the sound mapper file of the current user lies.
QString SoundMapperFile();

// One pass: every qualifying device written in turn. Any error ends the pass silently; what was
// written before stays. Answers the program's exit code, always 0.
int ChooseSoundDevices(SoundDevices& devices, const QString& mapperFile);

// Whether a device name qualifies: not empty after trimming and without the upper-case "USB".
bool QualifyingName(const QString& name);

} // namespace tarvik::wavechoice
