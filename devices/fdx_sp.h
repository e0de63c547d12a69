#pragma once

// The text-message dialog "发短信": sends a text to one mobile number, or to every number the calling
// form put into the data module's recipient list, through the gateway library; keeps the dealer's
// gateway account (dxk) and records every accepted message (wx_fdx). It opens connected when the
// stored account logs in, else with the account boxes open for a connect by hand. Closing it
// disconnects and empties the recipient list. Opened by class name ("Tfdx"): the caller sets the
// account key, the sender code and, for one person, the recipient's mobile and name.

#include "core/dispatch.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class Tfdx : public QDialog, public DispatchTarget {
    Q_OBJECT
    Q_PROPERTY(QString SmsAccountKey MEMBER SmsAccountKey)
    Q_PROPERTY(QString SmsSenderCode MEMBER SmsSenderCode)
    Q_PROPERTY(QString RecipientMobile READ recipientMobile WRITE setRecipientMobile)
    Q_PROPERTY(QString RecipientName READ recipientName WRITE setRecipientName)
  public:
    explicit Tfdx(QWidget* parent = nullptr);
    ~Tfdx() override;

    QString SmsAccountKey; // the dxk row: the dealer number
    QString SmsSenderCode; // the operator written into every record

    QGroupBox *GroupBox2, *GroupBox1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QPlainTextEdit* Memo1;
    QPushButton *Button3, *Button1, *Button5, *Button2;

    bool connectedToGateway() const { return connected_; }
    void FormShow();
    void Button2Click(); // 连接
    void Button3Click(); // 发送
    void Button1Click(); // 群发
    void FormClose();

    QString recipientMobile() const;
    void setRecipientMobile(const QString& number);
    QString recipientName() const;
    void setRecipientName(const QString& name);
    void DispatchArgument(const QString& functionCode, const QString& argument) override;

    // The gateway's host name and the proxy address: settings of the installation (configure.ini,
    // section "sms", keys "gateway" and "proxy").
    static QString GatewayHost();
    static QString ProxyAddress();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setConnectedLook(bool connected);
    bool record(const QString& mobile, const QString& text, const QString& name);
    bool connected_ = false;
    bool shownOnce_ = false;
    bool closed_ = false;
};

// Sets a line or text box editable and white, or read-only and grey.
void SetBoxEditable(QWidget* box, bool editable);

} // namespace tarvik
