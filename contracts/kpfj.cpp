/*
 * Checks and uploads invoice pictures, and supplies the common boxes from which the invoicing
 * dialogs are put together. A picture passes the local tests of extension, size and existence,
 * then the server's test of its content, and only then goes to SendAttachment, which names and
 * transmits it. The way of transmission is one process-wide setting held by sender(). A derived
 * dialog calls the add functions in the order in which the rows should appear, and implements
 * sureClick; the boxes stay null until their add function has run.
 */
#include "contracts/kpfj.h"

#include "contracts/kxsql.h"
#include "core/datam.h"
#include "core/localmachine.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// The function-local static is created at first use, so a sender can be installed at any point of
// startup. The reference lets SetInvoicePictureSender replace it in place; an empty function tests
// false and selects the FTP branch in SendAttachment.
InvoicePictureSender& sender() {
    static InvoicePictureSender s;
    return s;
}

void warn(const QString& text, const char* caption) {
    MessageBox(text, S(caption), MsgIcon::Warning);
}

// The server looks at the content itself: a renamed file or one grown since it was chosen is refused.
bool serverAccepts(const QString& path, const QString& ext) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(S("找不到指定的附件，请检查路径！"), "警告");
        return false;
    }
    // Reads at most 204801 bytes: the one byte past the limit is enough to show that the file is
    // too large, without loading all of a huge one.
    const QByteArray content = file.read(kInvoicePictureLimit + 1);
    try {
        // Only the extension of the local name is sent, with its case kept: "scan.JPG" goes as
        // "FP.JPG".
        ExecuteWith(
            *dm->cds_tmp, KxSql("picture_check"),
            {{QStringLiteral("name"), QStringLiteral("FP") + ext}, {QStringLiteral("content"), content}});
    } catch (const Error& e) {
        LogCaught();
        // A refusal that RefusalTold reports as already told must not bring up a second message.
        if (!RefusalTold(e)) warn(e.message(), "警告信息");
        return false;
    }
    return true;
}

} // namespace

void SetInvoicePictureSender(InvoicePictureSender s) {
    sender() = std::move(s);
}

// Runs the cheap local tests before the server is asked. Each failure has told the operator by the
// time false is returned, so callers need no message of their own, and remoteName is then
// unchanged.
bool UploadInvoicePicture(const QString& path, QString& remoteName, QWidget* focusOnMissing) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The last dot counts: "a.b.jpg" gives ".jpg", while a name without a dot gives an empty
    // extension and is refused below.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    const QString upper = ext.toUpper();
    const bool bmp = upper == QLatin1String(".BMP");
    if (upper != QLatin1String(".JPG") && upper != QLatin1String(".JPEG") && !bmp) {
        MessageBox(S("上传的文件格式不正确，请核对。"), S("提示"), MsgIcon::Information);
        return false;
    }
    // Exactly 204800 bytes still pass, 204801 do not. A missing file skips this test and gets its
    // own message in the next one.
    if (info.exists() && info.size() > kInvoicePictureLimit) {
        warn(bmp ? S("BMP文件大于200K，请处理后再上传！            ")
                 : S("JPG文件大于200K，请处理后再上传！             "),
             "警告信息");
        return false;
    }
    if (!info.exists()) {
        warn(S("找不到指定的附件，请检查路径！"), "警告");
        if (focusOnMissing) focusOnMissing->setFocus();
        return false;
    }
    if (!serverAccepts(path, ext)) return false;
    return SendAttachment(path, QStringLiteral("FP"), remoteName);
}

// Does not check the file; that is the caller's part. remoteName is written only after the
// transfer has succeeded.
bool SendAttachment(const QString& path, const QString& prefix, QString& remoteName) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    QString date, time;
    GetServerDate(&date, &time);
    // The parts are joined without separators, so any slash after the folder has to be part of
    // FtpBaseFolder. The server's clock is used, which keeps names independent of the
    // workstation's.
    const QString remote = dm->FtpBaseFolder + prefix + date + time + ext;
    // An installed sender only answers true or false, so its failure is told here; the FTP upload
    // gives its own message.
    if (sender()) {
        if (!sender()(path, remote)) {
            warn(S("附件上传失败，请检查网络是否畅通！"), "警告");
            return false;
        }
    } else if (!FtpUpload(dm->ServerAddress, 21, dm->FtpUser, dm->FtpPassword, path, remote)) {
        return false; // the upload has told the operator
    }
    remoteName = remote;
    return true;
}

// Creates just the toolbar and an empty form. sureClick is pure virtual here, which is fine
// because the lambda calls it on a click, after the derived object is complete.
InvoiceEntryDialog::InvoiceEntryDialog(const char* name, const char* caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(S(caption));
    auto* layout = new QVBoxLayout(this);
    bar = new QToolBar(this);
    layout->addWidget(bar);
    close_spbtn = new FormAction(
        {.caption = S("关闭")}, [this] { reject(); }, this);
    close_spbtn->setObjectName(QStringLiteral("close_spbtn"));
    close_spbtn->addTo(bar);
    sure_spbtn = new FormAction(
        {.caption = S("确认")}, [this] { sureClick(); }, this);
    sure_spbtn->setObjectName(QStringLiteral("sure_spbtn"));
    sure_spbtn->addTo(bar);
    fields = new QFormLayout;
    layout->addLayout(fields);
}

void InvoiceEntryDialog::addNumberAndKind() {
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // textEdited is not emitted by setText, so the correction does not call itself. setText moves
    // the cursor to the end, hence the restore: typing c between A and B gives "ACB" with the
    // cursor still after the C.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == text.toUpper()) return;
        const int at = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(at);
    });
    fields->addRow(S("发票号码"), Edit1);
    auto* row = new QHBoxLayout;
    // The group keeps these two exclusive among themselves, apart from other radio buttons on the
    // same dialog.
    kinds_ = new QButtonGroup(this);
    RadioButton1 = new QRadioButton(S("增值税"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(S("普通"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    for (QRadioButton* r : {RadioButton1, RadioButton2}) {
        kinds_->addButton(r);
        row->addWidget(r);
    }
    RadioButton2->setChecked(true);
    fields->addRow(S("发票类型"), row);
}

void InvoiceEntryDialog::addIssuerDateAmount() {
    Edit3 = new DBComboBox(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setDropDownFill([] {
        QStringList names;
        PrivateQuery q;
        q.open(KxSql("issuers"), {{QStringLiteral("jxsh"), DealerCode}});
        for (q->First(); !q->Eof(); q->Next())
            names << q.text(QStringLiteral("czymc"));
        return names;
    });
    fields->addRow(S("开票人"), Edit3);
    MaskEdit1 = new MaskEdit(QStringLiteral("!9999/99/99;0;_"), this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    fields->addRow(S("开票日期"), MaskEdit1);
    Edit2 = new DigitEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setClipboardKeys(false);
    fields->addRow(S("开票金额"), Edit2);
}

void InvoiceEntryDialog::addAttachment() {
    auto* row = new QHBoxLayout;
    url_edt = new QLineEdit(this);
    url_edt->setObjectName(QStringLiteral("url_edt"));
    // Typing is off, so the operator can set the path only through ChooseAttachment.
    url_edt->setReadOnly(true);
    url_spt = new QPushButton(S("选择附件"), this);
    url_spt->setObjectName(QStringLiteral("url_spt"));
    url_spt->setAutoDefault(false);
    connect(url_spt, &QPushButton::clicked, this, [this] { RunAction({}, [this] { ChooseAttachment(); }); });
    row->addWidget(url_edt, 1);
    row->addWidget(url_spt);
    fields->addRow(S("发票附件"), row);
}

// The caption itself is the value returned, so rewording a button changes what callers receive.
// With neither button checked the answer is 普通.
QString InvoiceEntryDialog::InvoiceKind() const {
    return RadioButton1->isChecked() ? RadioButton1->text() : RadioButton2->text();
}

QString InvoiceEntryDialog::InvoiceDate() const {
    return MaskEdit1->value();
}

// Length alone is not enough: "20240230" has eight digits but names no day and gives false, while
// "20240229" gives true.
bool InvoiceEntryDialog::DateConverts() const {
    const QString d = InvoiceDate();
    return d.size() == 8 && QDate::fromString(d, QStringLiteral("yyyyMMdd")).isValid();
}

// Starts in the folder of the file chosen before, if there is one. An empty answer from the dialog
// leaves the earlier choice in place.
void InvoiceEntryDialog::ChooseAttachment() {
    FileDialogRequest request;
    request.caption = S("选择附件存放位置");
    if (!url_edt->text().isEmpty()) request.initialDir = QFileInfo(url_edt->text()).absolutePath();
    const QString file = OpenFileDialog(request);
    if (!file.isEmpty()) url_edt->setText(file);
}

// Only tells and moves the focus; the calling sureClick has to return by itself afterwards.
void InvoiceEntryDialog::refuseDate() {
    MessageBox(S("开票日期输入有误，请重新输入！"), S("警告"), MsgIcon::Warning);
    MaskEdit1->setFocus();
}

void InvoiceEntryDialog::refreshContracts() {
    ReopenQuietly(*dm->cds_xsht);
}

} // namespace tarvik
