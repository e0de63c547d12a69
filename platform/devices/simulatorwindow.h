#pragma once

// A window that stands in for the devices of a workstation: while it lives the simulated counter,
// telephone boxes and text-message gateway (which accepts every message) are the libraries in
// force (the bulk sender's web gateway too), and its buttons drive them: ring, deliver a caller number, lift the handset, dial, hang
// up (the first box records the call into the file it is given, with its wave copy), count visitors, lay a service card of its wallet on the reader (a new blank one when asked) or
// take it away. It stays usable while a modal form is open. The client shows it when the environment
// variable TARVIK_SIMULATED_DEVICES is "1".

#include "platform/devices/devices.h" // SimulatedDevicesRequested

#include <QBasicTimer>
#include <QMap>
#include <QVector>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace tarvik {

class FakePhoneBox;
class FakeSecondPhoneBox;
class FakeSmsGateway;
class FakeCardReader;
class FakeTrafficCounter;
class LoopbackHttpServer;

class DeviceSimulatorWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DeviceSimulatorWindow(QWidget* parent = nullptr);
    ~DeviceSimulatorWindow() override;

    FakePhoneBox& phoneBox() { return *phoneBox_; }
    FakeTrafficCounter& counter() { return *counter_; }

    void ring();
    void sendNumber(const QString& number);
    void lift();
    void dial(const QString& digits);
    void hangUp();
    void countVisitors(int people);
    void newCard();           // a blank card with the next serial, laid on the reader
    void layCard(int index);  // the wallet's card of that place on the reader

  protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    std::unique_ptr<FakeTrafficCounter> counter_;
    std::unique_ptr<FakePhoneBox> phoneBox_;
    std::unique_ptr<FakeSecondPhoneBox> secondBox_;
    std::unique_ptr<FakeSmsGateway> sms_;
    std::unique_ptr<FakeCardReader> cards_;
    std::unique_ptr<LoopbackHttpServer> webGateway_;
    QLineEdit *number_, *digits_;
    QSpinBox* people_;
    QComboBox* wallet_;
    QVector<QMap<int, QString>> cardBlocks_; // what each card of the wallet holds
    QBasicTimer modalWatch_;                 // while a modal window is open
    void followModalWindow();

};

} // namespace tarvik
