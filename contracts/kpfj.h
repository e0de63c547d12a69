#pragma once

// What the two invoicing dialogs share: the invoice boxes (number, kind, issuer, date, amount),
// the invoice picture with its choice and its upload to the attachment server, and the checks
// of both.
//
// The picture upload: a JPG, JPEG or BMP file of at most 204800 bytes; the application server
// checks the same of the file's content before it is sent (wx_fjjc); then the file goes to the
// attachment server as FtpBaseFolder + "FP" + server date and time + the file's extension.

#include <QDialog>
#include <functional>

class QButtonGroup;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace tarvik {

class DBComboBox;
class DigitEdit;
class FormAction;
class MaskEdit;

// The largest invoice picture, in bytes.
inline constexpr qint64 kInvoicePictureLimit = 204800;

// Sends a checked picture (local file, remote name); answers whether it arrived. The default is
// the core's FTP upload to the main server's host, which tells the operator when it fails.
using InvoicePictureSender = std::function<bool(const QString& localFile, const QString& remoteName)>;
void SetInvoicePictureSender(InvoicePictureSender sender); // empty: back to the FTP upload

// Checks and uploads the picture at path; answers true with its remote name, false after telling
// the operator why (the focus then goes to focusOnMissing when the file is missing).
bool UploadInvoicePicture(const QString& path, QString& remoteName, QWidget* focusOnMissing);
// Sends a checked attachment to the attachment server as FtpBaseFolder + prefix + the server's date
// and time + the file's extension (through the installed sender when there is one); answers true
// with its remote name, false after telling the operator.
bool SendAttachment(const QString& path, const QString& prefix, QString& remoteName);

class InvoiceEntryDialog : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* Edit1 = nullptr;           // 发票号码 (upper case)
    QRadioButton* RadioButton1 = nullptr; // 增值税
    QRadioButton* RadioButton2 = nullptr; // 普通 (default)
    DBComboBox* Edit3 = nullptr;          // 开票人
    MaskEdit* MaskEdit1 = nullptr;        // 开票日期, eight digits
    DigitEdit* Edit2 = nullptr;           // 开票金额, digits only
    QLineEdit* url_edt = nullptr;         // 发票附件 (read-only)
    QPushButton* url_spt = nullptr;       // 选择附件
    FormAction* close_spbtn = nullptr;    // 关闭
    FormAction* sure_spbtn = nullptr;     // 确认

    QString InvoiceKind() const;  // the caption of the checked kind button
    QString InvoiceDate() const;  // the date box's eight digits
    bool DateConverts() const;    // the date box holds a real day
    void ChooseAttachment();      // 选择附件
    virtual void sureClick() = 0; // 确认

  protected:
    InvoiceEntryDialog(const char* name, const char* caption, QWidget* parent);
    // The boxes in their order on the dialog.
    void addNumberAndKind();
    void addIssuerDateAmount();
    void addAttachment();
    // "开票日期输入有误，请重新输入！" with the focus on the date.
    void refuseDate();
    // The contract's list again, errors ignored.
    static void refreshContracts();
    QFormLayout* fields = nullptr;
    QToolBar* bar = nullptr;

  private:
    QButtonGroup* kinds_ = nullptr;
};

} // namespace tarvik
