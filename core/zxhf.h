#pragma once

// The read and reply form of online messages: the current message of cds_ywxx with its sender,
// recipient, dates, content and reply; replying, forwarding, moving through the list (a replied
// message the operator sent becomes "seen" when he moves past it) and the attachment.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class LinkLabel;

class Tzxhff : public QDialog {
    Q_OBJECT
  public:
    explicit Tzxhff(QWidget* parent = nullptr);

    QLineEdit *fsbmjc_edit, *fsrmc_edit, *jsbmjc_edit, *jsrmc_edit, *rq_edit, *sj_edit, *jsrq_edit,
        *jssj_edit, *fslb_edit;
    QPlainTextEdit* fsnr_memo; // read-only
    QPlainTextEdit* jsnr_memo; // the reply
    QLabel* StateLabel;        // "未回复", "已回复", "已查看"
    QPushButton *ReplyButton, *SendButton, *ForwardButton, *PriorButton, *NextButton, *ExitButton;
    LinkLabel* DownloadLink; // "附件下载"

    void ShowRow();       // the current message on the form
    void ReplyClick();    // "回复"
    void SendClick();     // "发送"
    void ForwardClick();  // "转发"
    void PriorClick();    // "上张"
    void NextClick();     // "下张"
    void DownloadClick(); // "附件下载"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void markSeenAndMove(int step);
    void setReplyEditable(bool on);
};

} // namespace tarvik
