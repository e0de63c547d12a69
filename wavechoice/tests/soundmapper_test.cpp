// The sound device selector on fake device lists and a sound mapper file in a temporary folder.

#include "wavechoice/soundmapper.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik::wavechoice;

namespace {

// Runs the selector on made-up device lists against real ini files in temporary folders, so
// neither sound hardware nor the user's own mapper file is touched. Each test fills a Listed,
// calls ChooseSoundDevices and then looks at what the file holds. The exit code is 0 even when a
// run stops on an error, so the file's content is what tells the outcomes apart.
class Listed : public SoundDevices {
  public:
    QVector<SoundDevice> out, in;
    QVector<SoundDevice> playback() override { return out; }
    QVector<SoundDevice> recording() override { return in; }
};

// Gives an empty string for a missing value, and also for a list of several entries, which
// QVariant does not turn into one string.
QString read(const QString& file, const char* value) {
    QSettings s(file, QSettings::IniFormat);
    return s.value(QStringLiteral("Sound Mapper/") + QString::fromLatin1(value)).toString();
}

// The file closes when f goes out of scope, so the text is on disk before the selector opens it. A
// failed ASSERT_TRUE leaves only this helper, not the calling test.
void writeFile(const QString& file, const QByteArray& text) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(SoundMapper, TheLastQualifyingDeviceOfEachKindIsStored) {
    struct Case {
        const char* name;
        QVector<SoundDevice> out, in;
        const char* playback;
        const char* record;
    };
    // In the second case "usb headset" replaces "old out", then "Phone USB" is skipped, so the
    // last device listed is not the one stored.
    const Case cases[] = {
        {"two qualifying: the second", {{"Speakers A", 2}, {"Speakers B", 2}}, {{"Mic A", 2}}, "Speakers B", "Mic A"},
        {"upper-case USB skipped, other cases qualify",
         {{"Phone USB Audio", 2}, {"usb headset", 2}, {"Phone USB", 2}},
         {{"Line uSb", 2}, {"Phone USB", 2}},
         "usb headset",
         "Line uSb"},
        {"mono inputs are never chosen", {}, {{"Mono Mic", 1}, {"Stereo Mic", 2}, {"Other Mono", 1}}, "old out",
         "Stereo Mic"},
        {"none qualifying leaves the values", {{"  ", 2}, {"USB", 2}}, {{"", 2}, {"Desk Mic", 1}}, "old out", "old in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("soundmapper.ini"));
        writeFile(file, "[Sound Mapper]\nPlayback=old out\nRecord=old in\n");
        Listed devices;
        devices.out = c.out;
        devices.in = c.in;
        EXPECT_EQ(ChooseSoundDevices(devices, file), 0);
        EXPECT_EQ(read(file, "Playback"), QString::fromUtf8(c.playback));
        EXPECT_EQ(read(file, "Record"), QString::fromUtf8(c.record));
    }
}

TEST(SoundMapper, NothingIsWrittenOrCreatedWithoutTheKey) {
    QTemporaryDir dir;
    Listed devices;
    // Both names qualify, so only the missing file or section can keep them from being written.
    devices.out = {{"Speakers", 2}};
    devices.in = {{"Mic", 2}};
    const QString missing = dir.filePath(QStringLiteral("soundmapper.ini"));
    EXPECT_EQ(ChooseSoundDevices(devices, missing), 0);
    EXPECT_FALSE(QFile::exists(missing));

    // The file without the section: it stays as it was.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    writeFile(other, "[Elsewhere]\nPlayback=x\n");
    EXPECT_EQ(ChooseSoundDevices(devices, other), 0);
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Elsewhere]\nPlayback=x\n"));
}

TEST(SoundMapper, AValueThatIsNoTextEndsTheRunSilently) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("soundmapper.ini"));
    // QSettings reads the unquoted comma as a string list, which makes writePreferred throw on
    // "Record".
    writeFile(file, "[Sound Mapper]\nPlayback=old\nRecord=one, two\n"); // a list, not a text
    Listed devices;
    devices.out = {{"Speakers", 2}};
    devices.in = {{"Mic", 2}, {"Other Mic", 2}};
    EXPECT_EQ(ChooseSoundDevices(devices, file), 0);
    EXPECT_EQ(read(file, "Playback"), QStringLiteral("Speakers")) << "written before the error, it stays";
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Sound Mapper/Record")).toStringList(),
              QStringList({QStringLiteral("one"), QStringLiteral("two")}));
}
