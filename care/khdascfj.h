#pragma once

// "附件上传": the scanned vehicle certificate (url1, "HGZ") and purchase invoice (url2, "FP") of the
// archive current in dm->cds_khda, uploaded to the main server's FTP folder "pickhda/" under a name of
// the server's time, and downloaded again over the web host.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarvik {

class Tkhdascfjf : public QDialog {
    Q_OBJECT
  public:
    enum Row { Certificate = 0, Invoice = 1 };
    explicit Tkhdascfjf(QWidget* parent = nullptr);

    QLineEdit *Remote[2], *Local[2];
    QPushButton *Choose[2], *Download[2], *Upload[2];

    void chooseClick(Row row);
    bool uploadClick(Row row);
    void downloadClick(Row row);
};

// What refuses a local file before anything is sent: an empty text when it may go.
enum class AttachmentCheck { Ok, WrongKind, LargeJpg, LargeBmp };
AttachmentCheck CheckAttachmentFile(const QString& fileName, qint64 size);
// The remote name: the FTP base folder, "pickhda/", the row's prefix, the server's fourteen-digit time
// and the local file's extension as typed (with its dot).
QString AttachmentRemoteName(const QString& baseFolder, Tkhdascfjf::Row row, const QString& stamp,
                             const QString& localFile);

} // namespace tarvik
