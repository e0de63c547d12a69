#pragma once

// A briefing receiver "接收人": the plan (one of the existing plan names) and the receiver, a staff
// member of the dealer chosen in the staff finder (a double-click on the box), with a remark; saved
// into the current (appended) row of the receiver dataset.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class ClientDataSet;

class Tdxjsr_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tdxjsr_f(ClientDataSet* receivers, QWidget* parent = nullptr);

    QComboBox* lb;
    QLineEdit *jsr, *memo;
    QPushButton* saveButton;
    QString staffCode; // the chosen staff member's code: the receiver's dm

    void pickReceiver();
    void save();
    void done(int result) override; // closing drops what was not saved

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientDataSet* ds_;
};

} // namespace tarvik
