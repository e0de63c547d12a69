#pragma once

// The hosted call centre window "讯通呼叫中心": logs this workstation's telephone in at the centre
// when it is shown, has the centre call the customer's number, downloads a call's recording into
// the folder "call/" beside the program, and logs out. Opened by class name ("TXTCall_F") from the
// customer care forms, which fill the number (or call OpenCallWindow).

#include <QDialog>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace tarvik {

class TXTCall_F : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenerKind MEMBER OpenerKind)
    Q_PROPERTY(QString CallId MEMBER CallId)
    Q_PROPERTY(QString RecordFile MEMBER RecordFile)
  public:
    explicit TXTCall_F(QWidget* parent = nullptr);

    QString CallId, RecordFile, LoginState, OpenerKind;
    QComboBox* Edit1;
    QCheckBox* CheckBox1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton6, *answerButton;

    Q_INVOKABLE void OpenCallWindow(const QString& number, const QString& callId, const QString& recordFile);
    void login();    // 登录
    void callOut();  // 外呼
    void download(); // 下载录音
    void logout();   // 注销
    void quit();     // 退出

    // The account: loads the cached values from configure.ini when one of them is empty; true when
    // all three are set.
    static bool LoadAccount();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setButtons();
};

} // namespace tarvik
