#pragma once

// The acceptance of a transfer "调拨处理": the transfer's header and vehicle lines; the receiving
// dealer chooses the arrived vehicles by a double click on their status, types their new storage
// places and accepts them one by one through the server. The choice marks stay on the client.

#include <QDialog>

namespace tarvik {

class DataGrid;
class FormAction;
class Tdbmlf;

class Tdbysf : public QDialog {
    Q_OBJECT
  public:
    explicit Tdbysf(Tdbmlf* list);
    ~Tdbysf() override;

    DataGrid* Grid;
    FormAction *CloseAction, *AcceptAction;

  private:
    void accept_();
    Tdbmlf* list_;
};

} // namespace tarvik
