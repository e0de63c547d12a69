#pragma once

// A briefing plan "短信方案": its name (one of the usual ones or typed), its daily send time as
// hours and minutes, and a remark; saved into the current (appended) row of the plan dataset.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class ClientDataSet;

class Tdxfa_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tdxfa_f(ClientDataSet* plans, QWidget* parent = nullptr);

    QComboBox* lb;
    QLineEdit *Edit1, *Edit2, *memo; // hours, minutes, remark
    QPushButton* saveButton;

    void save();
    void done(int result) override; // closing drops what was not saved

  private:
    ClientDataSet* ds_;
};

} // namespace tarvik
