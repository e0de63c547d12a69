#pragma once

// The bulk text message "短信群发" of the customer archive list: one text to every customer of the
// archive dataset with an eleven-digit mobile number beginning with 1, through the provider's web
// gateway (an HTTP GET per message, values percent-encoded in GBK); each accepted message is
// recorded (wx_fdx), each refusal logged in the program's error log (cxycjlb). Opened by class name
// ("Tdxqf_f") without inputs.

#include <QByteArray>
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class Tdxqf_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tdxqf_f(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QPushButton *Button1, *Button2; // 发送, 取消

    void Button1Click();

    // The provider's web gateway host ("host" or "host:port"): configure.ini, section "sms", key
    // "webgateway".
    static QString WebGatewayHost();
    // The request of one message.
    static QByteArray RequestTarget(const QString& corpId, const QString& login, const QString& password,
                                    const QString& mobile, const QString& text);
    // The gateway's answer as a result code: the whole number before the first ","; 0 otherwise.
    static int ResultCode(const QByteArray& body);
    // The error text logged for a result code of 0 or below.
    static QString ResultText(int code);
};

} // namespace tarvik
