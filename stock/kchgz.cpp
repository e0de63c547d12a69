/*
 * Shows the current stock vehicle read-only, takes a picture file from the operator and sends it
 * to the file server under a name made from the server's clock. The checks run first, then the
 * transfer, and only then is the remote name written to the row's url field and applied to the
 * database. The row shown is the stock list's own current row, which must not change while the
 * dialog is open. The transfer goes through a replaceable function, with FtpUpload as the
 * fallback.
 */
#include "stock/kchgz.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "platform/text/utf8.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Created empty on first use; an empty function is what selects FtpUpload at upload time.
CertificateUploader& uploader() {
    static CertificateUploader u;
    return u;
}

// 200 * 1024 bytes, the 200K of the messages.
constexpr qint64 kMaxBytes = 204800;

} // namespace

void SetCertificateUploader(CertificateUploader u) {
    uploader() = std::move(u);
}

Tkchgzf::Tkchgzf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kchgzf"));
    setWindowTitle(S("库存上传合格证"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (const auto& [label, field] :
         std::initializer_list<std::pair<const char*, const char*>>{{"发动机号", "fdjh"},
                                                                    {"车系", "cx"},
                                                                    {"车辆颜色", "ys"},
                                                                    {"选装件", "xzj"},
                                                                    {"配置", "pzlx"},
                                                                    {"物料号", "wlh"},
                                                                    {"合格证号", "hgzh"},
                                                                    {"生产日期", "scrq"},
                                                                    {"车型", "xh"},
                                                                    {"内饰", "ns"}}) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(dm->cds_kcgl, QLatin1String(field));
        e->setReadOnly(true);
        form->addRow(S(label), e);
    }
    auto* fileRow = new QHBoxLayout;
    file_edit = new QLineEdit(this);
    file_edit->setObjectName(QStringLiteral("file_edit"));
    choose_btn = new QPushButton(QStringLiteral("..."), this);
    choose_btn->setToolTip(S("选择附件"));
    fileRow->addWidget(file_edit, 1);
    fileRow->addWidget(choose_btn);
    form->addRow(S("合格证附件"), fileRow);
    // The text is only a marker that the row already has a picture. Having no dot, it yields an
    // empty extension, so pressing upload without choosing a file ends at the format message.
    if (dm->cds_kcgl->Active() && !dm->cds_kcgl->IsEmpty() &&
        !dm->cds_kcgl->FieldByName(QStringLiteral("url")).AsString().trimmed().isEmpty())
        file_edit->setText(S("已上传"));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    upload_btn = new QPushButton(S("上传"), this);
    close_btn = new QPushButton(S("退出"), this);
    row->addStretch();
    row->addWidget(upload_btn);
    row->addWidget(close_btn);
    connect(choose_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { choose_btnClick(); }); });
    connect(upload_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { upload_btnClick(); }); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tkchgzf::choose_btnClick() {
    FileDialogRequest request;
    request.caption = S("选择附件存放位置");
    // Starts in the folder of the file chosen before; the marker text has no folder and resolves
    // to the working directory.
    request.initialDir = QFileInfo(file_edit->text()).absolutePath();
    const QString file = OpenFileDialog(request);
    if (!file.isEmpty()) file_edit->setText(file);
}

void Tkchgzf::upload_btnClick() {
    ClientDataSet& ds = *dm->cds_kcgl;
    if (!ds.Active()) return;
    const QString path = file_edit->text().trimmed();
    if (path.isEmpty()) {
        Say(S("请选择要上传得附件。"));
        return;
    }
    const QFileInfo info(path);
    // Takes the text from the last dot on, dot included: "a.b.jpg" gives ".jpg". The test for a
    // dot is needed because lastIndexOf would give -1 and mid would then return the whole name.
    const QString ext = info.fileName().contains(QLatin1Char('.'))
                            ? info.fileName().mid(info.fileName().lastIndexOf(QLatin1Char('.')))
                            : QString();
    const QString upper = ext.toUpper();
    if (upper != QLatin1String(".JPG") && upper != QLatin1String(".JPEG") && upper != QLatin1String(".BMP")) {
        Say(S("上传的文件格式不正确，请核对。"));
        return;
    }
    const qint64 size = info.size();
    // Both branches draw the same limit: 204800 bytes pass and 204801 are refused. Only the
    // message differs.
    if (upper == QLatin1String(".BMP") ? size >= kMaxBytes + 1 : size > kMaxBytes) {
        MessageBox(upper == QLatin1String(".BMP") ? S("BMP文件大于200K，请处理后再上传！            ")
                                                  : S("JPG文件大于200K，请处理后再上传！             "),
                   S("警告信息"), MsgIcon::Warning);
        return;
    }
    // A missing file has size 0 and so gets past the size check; it is caught here.
    if (!info.exists()) {
        MessageBox(S("找不到指定的附件，请检查路径！"), S("警告"), MsgIcon::Warning);
        return;
    }
    // With date 20240305, time 101500 and a .jpg file the name ends in HGZ20240305101500.jpg. The
    // extension keeps the case it was typed in, as upper serves only the comparisons.
    QString date, time;
    GetServerDate(&date, &time);
    const QString remote = dm->FtpBaseFolder + QStringLiteral("HGZ") + date + time + ext;
    const bool sent = uploader()
                          ? uploader()(path, remote)
                          : FtpUpload(dm->ServerAddress, 21, dm->FtpUser, dm->FtpPassword, path, remote);
    if (!sent) {
        // The file transfer has told the operator already.
        if (uploader()) MessageBox(S("附件上传失败，请检查网络是否畅通！"), S("警告"), MsgIcon::Warning);
        return;
    }
    // The row is touched only after the transfer has succeeded, so a failed one leaves the url as
    // it was.
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QStringLiteral("url")).SetAsString(remote);
    ds.Post();
    // At this point the picture is already on the server, so the message tells a failed path
    // update apart from a failed upload, and the dialog stays open.
    if (!ApplyChanges(ds)) {
        Say(S("库存合格证上传成功，路径更新失败，请联系系统管理员。"));
        return;
    }
    Say(S("库存合格证上传成功。"));
    ReopenQuietly(ds);
    accept();
}

} // namespace tarvik
