// wavechoice: sets the user's preferred playback and recording devices, shows nothing, exits 0.

#include "platform/text/qttranslations.h"
#include "wavechoice/soundmapper.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

namespace {

class MachineSoundDevices : public tarvik::wavechoice::SoundDevices {
  public:
    QVector<tarvik::wavechoice::SoundDevice> playback() override {
        return list(QMediaDevices::audioOutputs());
    }
    QVector<tarvik::wavechoice::SoundDevice> recording() override { return list(QMediaDevices::audioInputs()); }

  private:
    static QVector<tarvik::wavechoice::SoundDevice> list(const QList<QAudioDevice>& devices) {
        QVector<tarvik::wavechoice::SoundDevice> out;
        for (const QAudioDevice& d : devices)
            out.append({d.description(), d.maximumChannelCount()});
        return out;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Nothing is shown nor logged, not even the sound system's own complaints.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    tarvik::LoadQtTranslations(app);
    MachineSoundDevices devices;
    return tarvik::wavechoice::ChooseSoundDevices(devices, tarvik::wavechoice::SoundMapperFile());
}
