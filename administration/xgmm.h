#pragma once

// "修改密码": the logged-in operator changes the own password. Only the cipher is stored.

#include <QDialog>

class QLineEdit;

namespace tarvik {

class Txgmmf : public QDialog {
    Q_OBJECT
  public:
    explicit Txgmmf(QWidget* parent = nullptr);
    QLineEdit *UserEdit, *OldEdit, *NewEdit, *ConfirmEdit;
    void OkClick(); // 确认

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tarvik
