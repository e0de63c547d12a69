#pragma once

// The notice view "通知查看": the manufacturer's notices of the data module's cds_tzgg one at a
// time; fetching a notice's attachment records the dealer's receipt of it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class Tggxjf : public QDialog {
    Q_OBJECT
  public:
    explicit Tggxjf(QWidget* parent = nullptr);

    QLineEdit* Edit2;      // "发布日期"
    QPlainTextEdit* Memo1; // "主题"
    QLineEdit* Edit1;      // "附件" (a double-click downloads)
    QLineEdit* Edit6;      // "公告类别"
    QLineEdit* Edit7;      // "发布部门"
    QLineEdit* Edit4;      // "联系人"
    QLineEdit* Edit5;      // "联系电话"
    QLabel* Label8;        // "发布人"
    QPushButton *PriorButton, *NextButton, *DownloadButton, *ExitButton;

    void ShowNotice();
    void PriorClick();
    void NextClick();
    void DownloadClick(); // "下载" or a double-click on "附件"

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr const char* kNoAttachment = "此通知没有附件";

} // namespace tarvik
