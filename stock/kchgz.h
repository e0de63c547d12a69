#pragma once

// "库存上传合格证": uploads the picture of the current stock vehicle's certificate of conformity to
// the system's file server and records its remote name in the stock row.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace tarvik {

// What sends a file to the server (remote name as given); the core's file transfer by default.
// Tests install a stand-in; an empty function restores the default.
using CertificateUploader = std::function<bool(const QString& localFile, const QString& remoteName)>;
void SetCertificateUploader(CertificateUploader uploader);

class Tkchgzf : public QDialog {
    Q_OBJECT
  public:
    explicit Tkchgzf(QWidget* parent = nullptr);

    QLineEdit* file_edit; // 合格证附件
    QPushButton *choose_btn, *upload_btn, *close_btn;

    void choose_btnClick();
    void upload_btnClick();
};

} // namespace tarvik
