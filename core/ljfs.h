#pragma once

// The connection settings form "服务器连接方式设置", opened from the login form: the server address
// lists of the sales, after-sales and head-office servers, the line, and the web port. Saving
// tests the connection first.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class DigitEdit;

class Tljfs_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tljfs_f(QWidget* parent = nullptr);

    // The default proxy host of each carrier for the hidden carrier box (installation settings).
    static void SetDefaultProxyHosts(const QString& telecom, const QString& netcom);

    // Buttons.
    void OkClick();     // "确定（&O）"
    void CancelClick(); // "取消（&C）"

    QRadioButton *ip_rb, *dns_rb, *proxy_rb;
    QLineEdit *ip1_edt, *ip2_edt, *wxip1_edt, *wxip2_edt, *zbip1_edt, *zbip2_edt;
    QCheckBox *dx_ck, *wt_ck;
    DigitEdit* port_edt;
    QLineEdit *dns_edt, *proxy_edt, *pcid_edt;
    QComboBox* carrier_cb;

  private:
    void loadSettings();
    bool testConnection();
};

} // namespace tarvik
