#pragma once

// The compose form of online messages ("新消息"): a new message ("xj") or the forward of the current
// message of cds_ywxx ("zf"), to the recipients gathered in cds_jsr through the recipient picker;
// the server method zxxx stores one message row per recipient.

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tarvik {

class DataGrid;

class Txjxxf : public QDialog {
    Q_OBJECT
  public:
    explicit Txjxxf(QWidget* parent = nullptr);

    QString ComposeMode;             // "xj" new, "zf" forward the current message
    std::function<void()> AfterSent; // after a new message was sent (the list searches again)
    QDialog* ReadForm = nullptr;     // closed after a forward was sent

    QPushButton *NewButton, *SendButton, *ExitButton, *AddRecipientButton;
    QToolButton* AttachmentButton;                                          // "选择消息附件"
    QLineEdit *fsbm_edit, *fsbmjc_edit, *fsrmc_edit, *rq_edit, *fsrdm_edit; // sender, read-only
    QComboBox* fslb_cb;                                                     // "普通" / "紧急"
    QPlainTextEdit* fsnr_memo;
    QLineEdit* url_edit;
    DataGrid* RecipientGrid; // cds_jsr

    void NewClick();          // "新建": the fields for the mode
    void SendClick();         // "发送"
    void AddRecipientClick(); // "添加接收人": the picker
    void AttachmentClick();   // file dialog for the attachment

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setEditing(bool on);
    void emptyRecipients();
    bool uploadAttachment(const QString& date, const QString& time);
};

} // namespace tarvik
