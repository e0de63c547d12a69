// The certificate picture upload: the file checks with their limits and the remote name recorded.
#include "core/pubmodes.h"
#include "stock/kcgl.h"
#include "stock/kchgz.h"
#include "stock/tests/stockfixture.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class CertificateUpload : public StockFormTest {
  protected:
    QString file(const char* name, qint64 bytes) {
        const QString path = dir_.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The content is plain filler, so acceptance depends on name and size. The file is closed
        // on return, before the form looks at it.
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(CertificateUpload, ChecksTheFileAndRecordsTheRemoteName) {
    StockFormMode = QStringLiteral("0");
    Tkcglf list;
    list.FormShow();
    moveTo(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201"));
    QStringList sent;
    SetCertificateUploader([&](const QString& local, const QString& remote) {
        sent << local << remote;
        return true;
    });
    Tkchgzf form;
    // 200K means 200 * 1024 = 204800 bytes: one byte more is refused, and the accepted file below
    // has exactly that size.
    struct Case {
        QString path;
        const char* caption;
        const char* text;
    } refused[] = {
        {QString(), "提示", "请选择要上传得附件。"},
        {file("a.png", 10), "提示", "上传的文件格式不正确，请核对。"},
        {file("big.jpg", 204801), "警告信息", "JPG文件大于200K，请处理后再上传！             "},
        {file("big.bmp", 204801), "警告信息", "BMP文件大于200K，请处理后再上传！            "},
        {dir_.filePath(QStringLiteral("missing.jpeg")), "警告", "找不到指定的附件，请检查路径！"},
    };
    for (const Case& c : refused) {
        form.file_edit->setText(c.path);
        dialogs().expect(S(c.caption), S(c.text));
        form.upload_btnClick();
    }
    EXPECT_TRUE(sent.isEmpty());
    form.file_edit->setText(file("cert.Jpg", 204800));
    dialogs().expectInfo(S("库存合格证上传成功。"));
    form.upload_btnClick();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].contains(S("HGZ")));
    EXPECT_TRUE(sent[1].endsWith(S(".Jpg")));
    EXPECT_EQ(value(S("select url from jxs_clkc where dph = 'LYLE3CA26TK000201'")), sent[1]);
    // The uploader refers to the local list, so it must be removed before the test ends.
    SetCertificateUploader({});
}

} // namespace
