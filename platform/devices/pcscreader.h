#pragma once

// The service cards' reader on a PC/SC card reader (pcsclite): the first reader of the system, the
// MIFARE Classic commands of the PC/SC storage-card interface (load key, authenticate with key A,
// read and write a 16-byte block). The client installs it unless simulated devices are asked for;
// with no reader attached it opens nothing, as the backend without devices does.

#include "platform/devices/devices.h"

#include <memory>

namespace tarvik {

class PcscCardReader : public CardReaderLibrary {
  public:
    PcscCardReader();
    ~PcscCardReader() override;
    int open_reader(int port, int speed) override;
    int close_reader(int handle) override;
    int load_key_hex(int handle, int mode, int sector, const QString& key) override;
    int find_card(int handle, int mode, quint32& serial) override;
    int read_block_hex(int handle, int mode, int block, QString& hex) override;
    int write_block_hex(int handle, int mode, int block, const QString& hex) override;
    int cmd_beep(int handle, int a, int b) override;
    int sleep_card(int handle) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tarvik
