#pragma once

// "本地400电话配置": the operator's account at the hosted call centre (enterprise id, local number,
// password), kept in configure.ini [login] beside the program, the password protected.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarvik {

class Tbdpz_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tbdpz_f(QWidget* parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3; // 企业ID, 本地电话, 密码
    QPushButton *ok_btn, *cancel_btn;

    void okClick();
};

} // namespace tarvik
