/*
 * Lets the user pick a scan for each of two documents of the current archive, sends it by FTP and
 * records its remote path in the archive row. The row number 0 or 1 ties the parts together: it
 * indexes the widgets, the database column and the file prefix. An upload checks the local file
 * and then the server before sending, and writes the path to dm->cds_khda once the transfer has
 * succeeded. A download starts from the path in the remote box.
 */
#include "care/khdascfj.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/ftp.h"
#include "platform/win/safepaths.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr qint64 kAttachmentLimit = 204800;
// Both arrays are indexed by Tkhdascfjf::Row, so their order must follow that enum.
const char* const kAttachmentColumns[] = {"url1", "url2"};
const char* const kAttachmentPrefixes[] = {"HGZ", "FP"};

// A closed or empty dataset, or a missing field, reads as an empty text, so the dialog can be
// built without a current archive.
QString archiveValue(const char* field) {
    ClientDataSet* ds = dm->cds_khda;
    const Field* f = ds->Active() && !ds->IsEmpty() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// The kind is judged by the extension alone and before the size, so a huge "a.png" is WrongKind. A
// "scan.jpeg" of 204800 bytes is Ok, one of 204801 is LargeJpg.
AttachmentCheck CheckAttachmentFile(const QString& fileName, qint64 size) {
    const QString suffix = QLatin1Char('.') + QFileInfo(fileName).suffix().toUpper();
    const bool jpg = suffix == QLatin1String(".JPG") || suffix == QLatin1String(".JPEG");
    if (!jpg && suffix != QLatin1String(".BMP")) return AttachmentCheck::WrongKind;
    if (size > kAttachmentLimit) return jpg ? AttachmentCheck::LargeJpg : AttachmentCheck::LargeBmp;
    return AttachmentCheck::Ok;
}

// With base "x/", the invoice row, stamp 20240501093015 and local file "scan.v2.JPG" the name is
// "x/pickhda/FP20240501093015.JPG". The local name itself is dropped, and without a dot nothing
// follows the stamp.
QString AttachmentRemoteName(const QString& baseFolder, Tkhdascfjf::Row row, const QString& stamp,
                             const QString& localFile) {
    const QString name = QFileInfo(localFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return baseFolder + QStringLiteral("pickhda/") + QLatin1String(kAttachmentPrefixes[row]) + stamp +
           (dot < 0 ? QString() : name.mid(dot));
}

Tkhdascfjf::Tkhdascfjf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("khdascfjf"));
    setWindowTitle(S("附件上传"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const char* captions[] = {"合格证附件", "发票附件"};
    const char* hints[] = {"选择合格证附件", "选择发票附件"};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(S(captions[r]), this), r, 0);
        // Read once, while the dialog is built: the archive must be current before that, and a
        // later move of the dataset is not followed.
        Remote[r] = new QLineEdit(archiveValue(kAttachmentColumns[r]), this);
        Remote[r]->setObjectName(QStringLiteral("remote%1").arg(r + 1));
        Local[r] = new QLineEdit(this);
        Local[r]->setObjectName(QStringLiteral("local%1").arg(r + 1));
        Choose[r] = new QPushButton(QStringLiteral("..."), this);
        Choose[r]->setToolTip(S(hints[r]));
        Download[r] = new QPushButton(S("下载"), this);
        Download[r]->setToolTip(S("下载附件"));
        Upload[r] = new QPushButton(S("上传"), this);
        grid->addWidget(Remote[r], r, 1);
        grid->addWidget(Local[r], r, 2);
        int c = 3;
        for (QPushButton* b : {Choose[r], Download[r], Upload[r]}) {
            // Push buttons in a QDialog are auto-default, so Enter in a path box would otherwise
            // press one of them.
            b->setAutoDefault(false);
            grid->addWidget(b, r, c++);
        }
        // Copied by value into the handlers, which run long after the loop variable is gone.
        const Row row = static_cast<Row>(r);
        connect(Choose[r], &QPushButton::clicked, this, [this, row] { RunGuarded([this, row] { chooseClick(row); }); });
        connect(Download[r], &QPushButton::clicked, this, [this, row] { RunGuarded([this, row] { downloadClick(row); }); });
        connect(Upload[r], &QPushButton::clicked, this, [this, row] { RunGuarded([this, row] { uploadClick(row); }); });
    }
    layout->addWidget(new QLabel(S("提示:") + S("证件上传格式为.JPG 或者.BMP    证件大小控制在 200K以内"), this));
    layout->addWidget(new QLabel(S("上传失败:请检查一下防火墙设置,可以暂时关闭防火墙或者设置一下防火墙21端口"), this));
}

// Opens in the folder of the file chosen before; a cancelled dialog leaves the box as it was.
void Tkhdascfjf::chooseClick(Row row) {
    const QString current = Local[row]->text().trimmed();
    const QString file = OpenFileDialog(QString(), S("选择附件存放位置"), current.isEmpty() ? QString() : QFileInfo(current).path());
    if (!file.isEmpty()) Local[row]->setText(file);
}

// True means that the file was sent and its path saved as well; every early exit gives false and
// leaves the archive row unchanged up to the point where the transfer is done.
bool Tkhdascfjf::uploadClick(Row row) {
    // An archive whose kpdj says "延迟开票" takes no invoice here; its certificate can still be
    // uploaded.
    if (row == Invoice && archiveValue("kpdj") == S("延迟开票")) {
        ShowInfo(S("延迟开票请走正常延迟开票程序。"));
        return false;
    }
    ClientDataSet* ds = dm->cds_khda;
    if (!ds->Active()) return false;
    const QString local = Local[row]->text().trimmed();
    if (local.isEmpty()) {
        ShowInfo(S("请选择要上传得附件。"));
        return false;
    }
    if (!Remote[row]->text().trimmed().isEmpty() &&
        MessageBox(S("该附件已经上传，要重新上传吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return false;
    const QFileInfo file(local);
    if (!file.exists()) {
        MessageBox(S("找不到指定的附件，请检查路径！"), S("警告"), MsgIcon::Warning);
        Local[row]->setFocus();
        return false;
    }
    switch (CheckAttachmentFile(local, file.size())) {
    case AttachmentCheck::WrongKind:
        ShowInfo(S("上传的文件格式不正确，请核对。"));
        return false;
    case AttachmentCheck::LargeJpg:
        MessageBox(S("JPG文件大于200K，请处理后再上传！             "), S("警告信息"), MsgIcon::Warning);
        return false;
    case AttachmentCheck::LargeBmp:
        MessageBox(S("BMP文件大于200K，请处理后再上传！            "), S("警告信息"), MsgIcon::Warning);
        return false;
    case AttachmentCheck::Ok:
        break;
    }
    const FtpAccount account{dm->ServerAddress, 21, dm->FtpUser, dm->FtpPassword};
    qint64 size = 0;
    // Probes the server before the transfer, so that a connection failure gets its own message.
    // The size it returns is not used.
    if (!FtpFileSize(account, QStringLiteral("."), &size, nullptr, 5000)) {
        ShowInfo(S("连接ftp服务器失败，请检查网络。"));
        return false;
    }
    QString date, time;
    // The name is built from the server's clock, so it does not depend on the workstation's.
    GetServerDate(&date, &time);
    const QString remote = AttachmentRemoteName(dm->FtpBaseFolder, row, date + time, local);
    if (!FtpUpload(account.host, account.port, account.user, account.password, local, remote)) return false;
    // A row that is already being edited or inserted stays in that state.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QLatin1String(kAttachmentColumns[row])).SetAsString(remote);
    // Shown before the row is saved: if the save fails, the file is already on the server, and
    // another try first asks whether to upload again.
    Remote[row]->setText(remote);
    if (!ApplyChanges(*ds)) {
        ShowInfo(S("附件上传成功，附件路径关联更新失败请重试"));
        return false;
    }
    ShowInfo(S("附件上传成功。"));
    return true;
}

void Tkhdascfjf::downloadClick(Row row) {
    const QString remote = Remote[row]->text().trimmed();
    if (remote.isEmpty()) {
        ShowWarning(S("    附件为空！    "));
        return;
    }
    QString refused;
    // The box can be edited, so its text is turned into an address on the server's host first;
    // when that yields no valid address, refused holds the reason to show.
    const QUrl address = UrlOnHost(dm->ServerAddress, remote, &refused);
    if (!address.isValid()) {
        ShowWarning(refused);
        return;
    }
    DownloadFile(address.toString(QUrl::FullyEncoded), remote);
}

} // namespace tarvik
