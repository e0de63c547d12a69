// The invoicing dialogs, the late invoice and the invoice change form on the demo database: what
// reaches the contract, the refusals, the picture limits on the client and on the server, and a
// failed invoicing that still closes.

#include "contracts/fpxgnr.h"
#include "contracts/htkpd.h"
#include "contracts/htyckp.h"
#include "contracts/tests/htlistfixture.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "prospects/prospectlinks.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

const char* const kInvoicedContract = "2612000001"; // invoiced, archived vehicle LYLS5CA26TK000101
const char* const kConfirmedContract = "2612000002"; // confirmed, advance received

// Runs the invoicing dialogs on the demo database with the picture transfer replaced by a
// recorder. Tests compare the database with what was handed to the transfer, and sendWorks decides
// whether a transfer succeeds.
class Invoicing : public ContractListTest {
  protected:
    void SetUp() override {
        ContractListTest::SetUp();
        // Forms are created by class name from this registry. The late-invoice test relies on it,
        // since it asks for "Thtyckpf" through a FormRequest.
        registry_.add(QStringLiteral("Thtkpdf"), [] { return new Thtkpdf; });
        registry_.add(QStringLiteral("Thtyckpf"), [] { return new Thtyckpf; });
        registry_.add(QStringLiteral("Tfpxgnrf"), [] { return new Tfpxgnrf; });
        // The change requests of these tests start from none (the demo has some).
        exec(QStringLiteral("delete from fpxg"));
        // Notes the transfer before giving the result, so an attempt that fails is recorded as
        // well. An entry reads like "limit.jpg -> remote path".
        SetInvoicePictureSender([this](const QString& local, const QString& remote) {
            sent << QFileInfo(local).fileName() + QStringLiteral(" -> ") + remote;
            return sendWorks;
        });
    }
    void TearDown() override {
        // The sender captured this fixture, so it has to be taken out before the fixture is
        // destroyed.
        SetInvoicePictureSender({});
        ContractListTest::TearDown();
    }
    // Makes the contract the current row of the shared list, which the dialogs work on. The
    // assertion ends this helper alone, not the test that called it.
    void openContract(const char* htbh) {
        ASSERT_TRUE(OpenWith(*dm->cds_xsht,
                             QStringLiteral("select * from xsht where jxsh = :jxsh and htbh = :htbh"),
                             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), S(htbh)}}));
    }
    // A file of that many bytes starting like the kind given.
    QString file(const char* name, qsizetype size, const QByteArray& magic = "\xFF\xD8\xFF\xE0") {
        const QString path = dir.filePath(S(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = magic;
        // Pads the signature to the exact size: 204801 bytes with a four-byte signature take
        // 204797 fillers. The size must not be smaller than the signature. The file is closed when
        // f goes out of scope, so it is complete on disk before a dialog reads it.
        bytes.append(QByteArray(size - magic.size(), 'x'));
        f.write(bytes);
        return path;
    }
    // The invoicing dialog as payment processing fills it for the confirmed contract.
    std::unique_ptr<Thtkpdf> filledDialog() {
        // The contract is opened before the dialog is built, so the dialog finds its row from the
        // start.
        openContract(kConfirmedContract);
        auto d = std::make_unique<Thtkpdf>();
        d->kpmc_edt->setText(S("郑先生"));
        // as payment processing fills it: the eight digits into the masked box
        static_cast<QLineEdit*>(d->MaskEdit1)->setText(QStringLiteral("20261217"));
        d->Edit3->setText(S("李娜"));
        d->Edit2->setText(QStringLiteral("137800"));
        // Real key events, unlike setText, pass through the box's handling of typing; the
        // lower-case text here comes out as "FP2612A".
        QTest::keyClicks(d->Edit1, QStringLiteral("fp2612a"));
        return d;
    }
    // Reads one value straight from the database, so it shows what was stored and not what a
    // dataset still holds. Several columns are joined with ||, and one null would make the whole
    // result null, hence the coalesce around columns that may be empty.
    QString contract(const char* columns, const char* htbh = kConfirmedContract) {
        return text(S("select ") + S(columns) + S(" from xsht where htbh = '") + S(htbh) + S("'"));
    }
    QTemporaryDir dir;
    QStringList sent;
    bool sendWorks = true;
};

} // namespace

TEST_F(Invoicing, TheInvoiceReachesTheContractWhichBecomesInvoiced) {
    auto d = filledDialog();
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("FP2612A"));
    // The defaults are checked before the click on RadioButton1 changes the type to "增值税".
    EXPECT_TRUE(d->RadioButton2->isChecked());
    EXPECT_TRUE(d->RadioButton4->isChecked());
    d->RadioButton1->click();
    d->SpecialInvoice = S("是");
    dialogs().expectInfo(S("开票操作成功。"));
    d->sure_spbtn->run();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The type comes from the radio button and "是" from SpecialInvoice. zt moves from 1 to 2, and
    // the bar at the end is followed by an empty url because no picture was given.
    EXPECT_EQ(
        contract("fph || '|' || fplx || '|' || kpr || '|' || kprq || '|' || cast(kpje as integer) || '|' || "
                 "tskp || '|' || kpmc || '|' || zt || '|' || kpsx || '|' || coalesce(url, '')"),
        S("FP2612A|增值税|李娜|20261217|137800|是|郑先生|2|1|"));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(Invoicing, ALateInvoiceSendsThePlaceholderNoAmountNoDateAndNoPicture) {
    auto d = filledDialog();
    // The picture is chosen first, so that switching to the late invoice has something to clear.
    d->url_edt->setText(file("a.jpg", 100));
    d->RadioButton3->click();
    EXPECT_EQ(d->Edit1->text(), S("延迟开票"));
    EXPECT_TRUE(d->Edit1->isReadOnly());
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("0"));
    EXPECT_TRUE(d->url_edt->text().isEmpty());
    dialogs().expectInfo(S("开票操作成功。"));
    d->sure_spbtn->run();
    // Nothing stands between the two bars because no date was stored. The contract still moves to
    // zt 2, as with an ordinary invoice.
    EXPECT_EQ(contract("fph || '|' || coalesce(kprq, '') || '|' || cast(kpje as integer) || '|' || zt"),
              S("延迟开票||0|2"));
    // Going back must remove the placeholder and unlock the box; otherwise the placeholder could
    // be sent as a real number.
    d->RadioButton4->click();
    EXPECT_TRUE(d->Edit1->text().isEmpty());
    EXPECT_FALSE(d->Edit1->isReadOnly());
}

TEST_F(Invoicing, RefusalsBeforeAnythingIsSent) {
    // Each case spoils one entry of a dialog that is otherwise complete, so the message can come
    // from that entry alone. 20260230 fills the mask with eight digits but names no day of the
    // calendar, which is why it gets a different message from an empty date.
    struct Case {
        const char* number;
        const char* date;
        const char* caption;
        const char* message;
    } cases[] = {
        {"", "20261217", "提示", "请输入发票号。"},
        {"FP1", "", "提示", "请输入开票日期。"},
        {"FP1", "20260230", "警告", "开票日期输入有误，请重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto d = filledDialog();
        d->Edit1->setText(S(c.number));
        d->MaskEdit1->setValue(S(c.date));
        dialogs().expect(S(c.caption), S(c.message));
        d->sure_spbtn->run();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(contract("zt"), QStringLiteral("1"));
    }
}

TEST_F(Invoicing, AFailedInvoicingIsReportedAndStillClosesWithTheListRefreshed) {
    // The fault is raised inside the database as soon as the invoice number is written, so the
    // dialog's own checks pass and the failure comes back from the server side.
    exec(QStringLiteral("create trigger invoice_fault before update of fph on xsht "
                        "begin select raise(abort, '发票号重复'); end"));
    auto d = filledDialog();
    // The message joins the dialog's own beginning with the database's reason, so it is collected
    // and checked in parts instead of being expected word for word.
    dialogs().setLenient(true);
    d->sure_spbtn->run();
    ASSERT_EQ(dialogs().texts().size(), 1);
    EXPECT_TRUE(dialogs().texts()[0].startsWith(S("开票操作失败,失败原因:")))
        << dialogs().texts()[0].toStdString();
    EXPECT_TRUE(dialogs().texts()[0].contains(S("发票号重复")));
    // The dialog is accepted even on failure, so a caller cannot take Accepted as proof that an
    // invoice was stored. The contract below still has zt 1 and no number.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(dm->cds_xsht->Active());
    EXPECT_EQ(contract("zt || '|' || coalesce(fph, '')"), QStringLiteral("1|"));
}

TEST_F(Invoicing, PictureLimitsOnTheClientAndTheServer) {
    // The limit is 200 * 1024 = 204800 bytes: that size passes and one byte more is refused.
    // "limit.BMP" shows that the extension is recognised in capitals too, and the over-size
    // message depends on the kind of picture.
    struct Case {
        const char* name;
        qsizetype size;
        QByteArray magic;
        const char* caption; // empty: accepted and sent
        const char* message;
    } cases[] = {
        {"limit.jpg", 204800, "\xFF\xD8\xFF\xE0", "", ""},
        {"limit.BMP", 204800, "BM", "", ""},
        {"over.jpg", 204801, "\xFF\xD8\xFF\xE0", "警告信息",
         "JPG文件大于200K，请处理后再上传！             "},
        {"over.jpeg", 204801, "\xFF\xD8\xFF\xE0", "警告信息",
         "JPG文件大于200K，请处理后再上传！             "},
        {"over.bmp", 204801, "BM", "警告信息", "BMP文件大于200K，请处理后再上传！            "},
        {"scan.png", 100, "\x89PNG", "提示", "上传的文件格式不正确，请核对。"},
        // renamed: the client goes by the name, the server by the content
        {"renamed.jpg", 100, "\x89PNG", "警告信息", "上传的文件格式不正确，请核对。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves a transfer on the list, zt 2 and a url, so all three are put
        // back before the next one.
        sent.clear();
        exec(QStringLiteral("update xsht set zt = '1', url = '' where htbh = '2612000002'"));
        auto d = filledDialog();
        d->url_edt->setText(file(c.name, c.size, c.magic));
        // An empty caption marks the cases that are accepted; the others end at the continue.
        if (*c.caption) {
            dialogs().expect(S(c.caption), S(c.message));
            d->sure_spbtn->run();
            // This holds for "renamed.jpg" too. Its name satisfies the client, so the refusal by
            // content has to come before the transfer.
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(contract("zt"), QStringLiteral("1"));
            continue;
        }
        dialogs().expectInfo(S("开票操作成功。"));
        d->sure_spbtn->run();
        // The picture gets a new name on the way but keeps its extension as written: "limit.BMP"
        // arrives as "FP20261217100000.BMP". The contract stores the same path the sender was
        // given.
        const QString ext = S(c.name).mid(S(c.name).lastIndexOf(QLatin1Char('.')));
        const QString remote = dm->FtpBaseFolder + QStringLiteral("FP20261217100000") + ext;
        EXPECT_EQ(sent, QStringList{S(c.name) + QStringLiteral(" -> ") + remote});
        EXPECT_EQ(contract("url"), remote);
    }
}

TEST_F(Invoicing, AMissingPictureOrAFailedTransferStopsTheInvoicing) {
    auto d = filledDialog();
    // The path lies in the test's own directory, but no file is ever made there.
    d->url_edt->setText(dir.filePath(QStringLiteral("gone.jpg")));
    dialogs().expect(S("警告"), S("找不到指定的附件，请检查路径！"));
    d->sure_spbtn->run();
    // The same dialog is used again, as the first refusal left it open. The transfer comes before
    // the invoicing, so its failure must leave the contract at zt 1.
    sendWorks = false;
    d->url_edt->setText(file("ok.jpg", 10));
    dialogs().expect(S("警告"), S("附件上传失败，请检查网络是否畅通！"));
    d->sure_spbtn->run();
    EXPECT_EQ(contract("zt"), QStringLiteral("1"));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(Invoicing, TheLateInvoiceReplacesThePlaceholderAndReachesTheArchive) {
    // Turns the contract into a late-invoiced one before the list is opened; opened earlier, the
    // list would still hold the old number.
    exec(QStringLiteral("update xsht set fph = '延迟开票', kprq = '' where htbh = '2612000001'"));
    openContract(kInvoicedContract);
    // The form is made by name, and its Amount property is set from text; it shows up as "141950"
    // in Edit2.
    FormRequest request{.className = QStringLiteral("Thtyckpf"),
                        .properties = {{QStringLiteral("Amount"), QStringLiteral("141950")}}};
    // The handler runs inside ShowFormModal below, so its references to the test's variables are
    // still valid.
    dialogs().expectModal(QStringLiteral("htyckpf"), [&](QDialog& dialog) {
        auto& d = dynamic_cast<Thtyckpf&>(dialog);
        EXPECT_EQ(d.windowTitle(), S("延迟开票补开发票"));
        EXPECT_EQ(d.htbh_edt->text().trimmed(), S(kInvoicedContract));
        EXPECT_TRUE(d.dph_edt->isReadOnly());
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("141950"));
        // With the number alone the data is incomplete, so the first click is refused and the form
        // stays open for the rest.
        d.Edit1->setText(QStringLiteral("FP88"));
        dialogs().expect(S("警告"), S("请输入完整数据！"));
        d.sure_spbtn->run();
        d.Edit3->setText(S("李娜"));
        d.MaskEdit1->setValue(QStringLiteral("20261216"));
        d.url_edt->setText(file("late.jpg", 500));
        dialogs().expectInfo(S("开票操作成功。"));
        d.sure_spbtn->run();
    });
    EXPECT_EQ(ShowFormModal(request), QDialog::Accepted);
    // zt stays 4 here, whereas the ordinary invoicing moves a contract to 2. Filling in a late
    // invoice must not set a delivered contract back.
    EXPECT_EQ(contract("fph || '|' || kprq || '|' || cast(kpje as integer) || '|' || zt", kInvoicedContract),
              S("FP88|20261216|141950|4"));
    // The archive record is found by the vehicle's number, and its invoice number and date have to
    // follow the contract's.
    EXPECT_EQ(text(QStringLiteral("select kpdj || '|' || kprq from khda where dph = 'LYLS5CA26TK000101'")),
              S("FP88|20261216"));
    // Two clicks but one transfer: the refused one sent nothing.
    EXPECT_EQ(sent.size(), 1);
}

namespace {

// A change request of the delivered contract as the finance-step chooser prepares it.
std::unique_ptr<Tfpxgnrf> requestForm() {
    ClientDataSet& ds = *dm2->cds_fpxg;
    auto form = std::make_unique<Tfpxgnrf>();
    // The condition 1=2 gives the columns without rows, so the request appended below is the
    // single record in the dataset.
    OpenWith(ds, QStringLiteral("select * from fpxg where 1=2"));
    PrivateQuery contract;
    contract.open(QStringLiteral("select * from xsht where htbh = '2612000001'"));
    ds.Append();
    // These columns have the same names in both tables and carry the present invoice, against
    // which the _new fields are later entered.
    for (const char* f : {"yhmc", "dph", "htbh", "cx", "xh", "clys", "kprq", "fplx", "kpmc", "kpje", "fph"})
        ds.FieldByName(QString::fromLatin1(f)).SetAsString(contract.text(QString::fromLatin1(f)));
    // The new amount starts equal to the old one; the tests fill in the other _new fields
    // themselves.
    ds.FieldByName(QStringLiteral("kpje_new")).SetAsString(contract.text(QStringLiteral("kpje")));
    // Post completes the record in the dataset only. Nothing is in the database until the form
    // saves, which the test of the too wide number relies on.
    ds.Post();
    return form;
}

// A field can be written only in edit or insert state. A posted request is therefore put into edit
// first, while one already being edited is left as it is, so several calls add up to one change.
void setNew(const char* field, const QString& value) {
    ClientDataSet& ds = *dm2->cds_fpxg;
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QString::fromLatin1(field)).SetAsString(value);
}

} // namespace

TEST_F(Invoicing, AChangeRequestNeedsItsFieldsAndIsNumberedPerContract) {
    // The second round makes another request for the same contract, which has to be stored beside
    // the first under the next number.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto form = requestForm();
        EXPECT_FALSE(form->btn_makeSure->isVisible());
        const char* const required[][2] = {{"fph_new", "发票号必填。"},
                                           {"kprq_new", "开票日期必填。"},
                                           {"fplx_new", "发票类型必填。"},
                                           {"kpmc_new", "开票名称必填。"}};
        const QString values[] = {QStringLiteral("FPN%1").arg(round), QStringLiteral("20261216"), S("普通"),
                                  S("吴女士公司")};
        // The form names the first missing field and stops. Each pass fills the field just named,
        // so the next save gets one field further: four refusals, then the save after the loop
        // succeeds.
        for (int i = 0; i < 4; ++i) {
            dialogs().expectInfo(S(required[i][1]));
            form->saveClick();
            setNew(required[i][0], values[i]);
        }
        dialogs().expectInfo(S("信息保存成功。"));
        form->saveClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // A reviewed request does not change the numbering.
        if (round == 1) exec(QStringLiteral("update fpxg set zt = '2'"));
    }
    // Columns are joined by ":" and rows by ",". The second request gets 2 although the first had
    // already moved to zt 2, so the numbering does not count open requests alone.
    EXPECT_EQ(
        rows(QStringLiteral("select bh, fph_new, czymc, rq from fpxg order by bh"), QStringLiteral(":")),
        S("1:FPN1:管理员:20261217,2:FPN2:管理员:20261217"));
}

// A request whose invoice number is wider than its column is refused in the form's own words; the
// form stays open and nothing is written.
TEST_F(Invoicing, AChangeRequestTooWideForItsColumnIsRefusedInItsOwnWordsAndTheFormStaysOpen) {
    auto form = requestForm();
    // A widget that was not shown reports itself invisible, so the form is shown for the later
    // check that it stayed open to mean something.
    form->show();
    // The number is 26 characters long. The other required fields are filled properly, so the
    // width is the one thing left to refuse.
    setNew("fph_new", QStringLiteral("FPN9-0123456789-0123456789"));
    setNew("kprq_new", QStringLiteral("20261216"));
    setNew("fplx_new", S("普通"));
    setNew("kpmc_new", S("吴女士公司"));
    dialogs().expectInfo(S("信息保存失败。"));
    form->saveClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from fpxg")), QStringLiteral("0"));
}

// Two workstations enter change requests of one contract at once over the socket server: the other
// one has drawn its request's number and not yet stored the request when the operator saves. The
// operator's request takes the next number, and the other's save still goes through.
class InvoicingOverSocket : public OverSocket<Invoicing> {};

TEST_F(InvoicingOverSocket, TwoRequestsOfOneContractAtOnceAreNumberedApart) {
    OtherWorkstation other(client().server());
    // Draws a number on the other connection without storing a request. The table therefore has no
    // trace of it yet, and a number worked out from stored rows alone would be 1 for both.
    const DataPacket drawn = other.connection->getRecords(
        QStringLiteral("dsp_tmp"), QStringLiteral("exec sp_getbh 'fpxg', '100001', '2612000001'"), {});
    ASSERT_EQ(drawn.rows.size(), 1);
    const int theirs = drawn.rows[0][0].toInt();
    EXPECT_EQ(theirs, 1);
    auto form = requestForm();
    setNew("fph_new", QStringLiteral("FPN-MINE"));
    setNew("kprq_new", QStringLiteral("20261216"));
    setNew("fplx_new", S("普通"));
    setNew("kpmc_new", S("吴女士公司"));
    dialogs().expectInfo(S("信息保存成功。"));
    // The operator saves between the other side's draw and its insert, the moment at which the two
    // numbers could collide.
    form->saveClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Stores the other request late, with the number it drew at the beginning. The insert can go
    // through because the operator's request did not take that number.
    EXPECT_EQ(
        other.run(QStringLiteral("insert into fpxg (jxsh, htbh, bh, dph, fph_new, czymc, rq, zt) values "
                                 "('100001', '2612000001', :bh, 'LYLS5CA26TK000101', 'FPN-THEIRS', '李娜', "
                                 "'20261217', '1')"),
                  {{QStringLiteral("bh"), theirs}}),
        QStringLiteral("1"));
    // The order is by number, not by time of storing: the operator's request was stored first and
    // still has 2.
    EXPECT_EQ(rows(QStringLiteral("select bh, fph_new from fpxg where htbh = '2612000001' order by bh"),
                   QStringLiteral(":")),
              S("1:FPN-THEIRS,2:FPN-MINE"));
}

TEST_F(Invoicing, ReviewRewritesTheContractsInvoiceOnceAndKeepsTheAmount) {
    // An open request with the old and the new invoice side by side. Date, type, name and number
    // differ while the amount is 136800 in both, so the result shows which values were taken over.
    exec(S(
        "insert into fpxg (jxsh, htbh, bh, dph, kprq, fplx, kpmc, kpje, fph, kprq_new, fplx_new, kpmc_new, "
        "kpje_new, fph_new, czymc, rq, zt) values ('100001', '2612000001', 1, 'LYLS5CA26TK000101', "
        "'20261208', "
        "'机动车', '吴女士', 136800, '26120801', '20261216', '增值税', '吴女士公司', 136800, 'FPX1', '李娜', "
        "'20261216', '1')"));
    auto form = std::make_unique<Tfpxgnrf>();
    OpenWith(*dm2->cds_fpxg, QStringLiteral("select * from fpxg where jxsh = '100001' order by bh"));
    form->SetReviewMode(true);
    EXPECT_TRUE(form->btn_makeSure->isVisible());
    EXPECT_FALSE(form->save_btn->isVisible());
    EXPECT_FALSE(form->btn2->isVisible());
    // The review stores the approval alone: it leaves no field to change that it would drop while
    // telling its success (the remark among them).
    for (const FieldSpec& f : form->fields()) {
        // A field may have no control at all, and a read-only line edit may still be enabled. The
        // check therefore fails only for a control that exists, is enabled and accepts changes.
        QWidget* w = form->control(f.field);
        const auto* line = qobject_cast<QLineEdit*>(w);
        EXPECT_FALSE(w && w->isEnabled() && !(line && line->isReadOnly())) << f.field.toStdString();
    }
    dialogs().expectInfo(S("信息审核成功。"));
    form->makeSureClick();
    EXPECT_EQ(contract("kprq || '|' || fplx || '|' || kpmc || '|' || fph || '|' || cast(kpje as integer)",
                       kInvoicedContract),
              S("20261216|增值税|吴女士公司|FPX1|136800"));
    // The approval also marks the request itself with zt 2, the reviewer and the day.
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || shr || '|' || shrq from fpxg")),
              S("2|管理员|20261217"));
    // Changes the contract after the approval. If the second approval wrote the invoice again, the
    // number would go back to "FPX1".
    exec(QStringLiteral("update xsht set fph = 'OTHER' where htbh = '2612000001'"));
    dialogs().expectInfo(S("信息已审核，无需再次审核。"));
    form->makeSureClick();
    EXPECT_EQ(contract("fph", kInvoicedContract), QStringLiteral("OTHER"));
}

TEST_F(Invoicing, WalkingOffAnEditedRequestAsksFirst) {
    // Two requests of one contract, ordered by bh, give the form a next and a prior record to move
    // between.
    exec(S("insert into fpxg (jxsh, htbh, bh, dph, fph_new, zt) values ('100001', '2612000001', 1, 'V', 'A', "
           "'1'),"
           " ('100001', '2612000001', 2, 'V', 'B', '1')"));
    auto form = std::make_unique<Tfpxgnrf>();
    ClientDataSet& ds = *dm2->cds_fpxg;
    OpenWith(ds, QStringLiteral("select * from fpxg where jxsh = '100001' order by bh"));
    form->SetReviewMode(true);
    // The field is written through the dataset, which leaves the first request with an unsaved
    // change.
    setNew("memo", QStringLiteral("x"));
    // Answering no keeps the form on request 1 with the change still there, which is why the
    // second attempt asks again.
    dialogs().expect(S("警告信息"), S("当前数据信息已被修改，确认放弃吗？             "), mbNo);
    form->nextClick();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("bh")).AsInteger(), 1);
    dialogs().expect(S("警告信息"), S("当前数据信息已被修改，确认放弃吗？             "), mbYes);
    form->nextClick();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("bh")).AsInteger(), 2);
    // Answering yes discards the change instead of carrying it along to be saved later with
    // another record.
    EXPECT_EQ(ds.ChangeCount(), 0);
    // No question is expected on the way back, as nothing has been changed since.
    form->priorClick();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("bh")).AsInteger(), 1);
}
