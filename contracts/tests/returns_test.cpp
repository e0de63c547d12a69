// Vehicle returns: a new request's vehicle from the customer archive, its attachments and their
// limits, a new number at every save, review and approval with the database's effects, and an
// approval that another client made first.
#include "contracts/khcl.h"
#include "contracts/kpfj.h"
#include "contracts/tccl.h"
#include "contracts/tcclnr.h"
#include "contracts/tests/contractfixture.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"

#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The demo data holds one khda row for this chassis number; the approval tests watch that row
// disappear and contract 2612000001 go to status 5.
constexpr const char* kDelivered = "LYLS5CA26TK000101";

// Drives the real list and return forms against the fixture's server with scripted dialogs. A
// modal is announced first, together with a handler that works the form; the list call that opens
// the form then runs the handler before it returns. Results are mostly read back from the tables
// rather than from the forms. File transfers end at a stub that records the remote names in sent
// and reports success.
class Returns : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        // The tests file and decide returns of their own; the demo's waiting return stands aside.
        exec(S("delete from jxs_tccl"));
        SetInvoicePictureSender([this](const QString&, const QString& remote) {
            sent << remote;
            return true;
        });
    }
    // The stub sender captures this and is held outside the fixture, so it is cleared before the
    // fixture goes away.
    void TearDown() override {
        SetInvoicePictureSender({});
        ContractTest::TearDown();
    }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Writes the head and fills up with 'x' to exactly size bytes, so content and length can be
    // chosen apart: the 7-byte rar head with size 504800 gets 504793 filler bytes. The file is
    // closed when f goes out of scope, before a form reads it.
    QString file(const QString& name, const QByteArray& head, qint64 size) {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.write(QByteArray(size - head.size(), 'x'));
        return path;
    }
    // The range 20000101 to 20301231 is wide enough to take in the rows the tests insert, dated
    // 20261217. The caller gets a bare pointer and ends its use with close().
    Ttcclf* openList() {
        auto* list = new Ttcclf;
        list->Dates.from->setValue(QStringLiteral("20000101"));
        list->Dates.to->setValue(QStringLiteral("20301231"));
        list->show();
        list->search();
        return list;
    }
    // A new request for the delivered demo vehicle, chosen from the archive, saved with the attachments.
    void fileReturn(Ttcclf* list, const QString& report, const QString& picture, const char* expected) {
        // This handler runs inside newReturn() below, and the chooser's handler inside
        // cxButton1Click(), so each is registered before the call that opens its dialog.
        dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
            auto& f = static_cast<Ttcclnrf&>(d);
            EXPECT_EQ(f.ReturnFormMode, QStringLiteral("new"));
            EXPECT_FALSE(f.control(QStringLiteral("tclx"))->isEnabled());
            EXPECT_FALSE(f.control(QStringLiteral("tcly"))->isEnabled());
            dialogs().expectModal(QStringLiteral("khclf"), [](QDialog& c) {
                auto& chooser = static_cast<Tkhclf&>(c);
                chooser.Edit4->setText(QString::fromLatin1(kDelivered));
                chooser.Button1Click();
                chooser.choose();
            });
            f.cxButton1Click();
            // The choice must have reached the open dataset row, which is what gets saved, and not
            // just the form.
            EXPECT_EQ(dm->cds_tccl->FieldByName(QStringLiteral("dph")).AsString().trimmed(), QString::fromLatin1(kDelivered));
            EXPECT_EQ(dm->cds_tccl->FieldByName(QStringLiteral("ys")).AsString().trimmed(), S("珍珠白"));
            f.Edit2->setText(report);
            f.url_edt->setText(picture);
            // Lenient around the save alone, so its messages need not be scripted one by one; the
            // check afterwards only asks that the expected text is among those shown.
            dialogs().setLenient(true);
            f.save_spbtnClick();
            dialogs().setLenient(false);
            EXPECT_TRUE(dialogs().texts().contains(S(expected))) << dialogs().texts().join('|').toStdString();
            // A refused save leaves the form open and newReturn() would not come back, so the form
            // is rejected here, which first asks whether to drop the changes. A successful save
            // has already accepted the dialog.
            if (d.result() != QDialog::Accepted) {
                dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
                d.reject();
            }
        });
        list->newReturn();
        dialogs().clear();
    }
    QTemporaryDir dir;
    QStringList sent;
};

TEST_F(Returns, AttachmentsAreCheckedByNameSizeAndContentAndEverySaveDrawsANumber) {
    Ttcclf* list = openList();
    // The length is given because the seventh byte is a NUL; taken as a plain C string the head
    // would end after six bytes.
    const QByteArray rar("Rar!\x1a\x07\x00", 7);
    struct Case {
        QString report, picture;
        const char* message;
    };
    // fake.rar has the right name but the wrong head, so only a look at the content can refuse it.
    // 504801 is one byte above the size accepted further down, and missing.rar is never created.
    const Case cases[] = {
        {file(QStringLiteral("a.zip"), "PK", 100), QString(), "上传的附件格式必须为压缩rar格式，请核对。"},
        {file(QStringLiteral("big.rar"), rar, 504801), QString(), "rar文件大于500K，请处理后再上传！             "},
        {file(QStringLiteral("fake.rar"), "PK", 100), QString(), "上传的附件格式必须为压缩rar格式，请核对。"},
        {QString(), file(QStringLiteral("p.png"), "\x89PNG", 100), "图片必须为压缩格式JPG|JPEG|BMP，请核对。"},
        {QString(), file(QStringLiteral("big.jpg"), "\xFF\xD8\xFF", 504801), "文件大于500K，请处理后再上传！             "},
        {dir.path() + QStringLiteral("/missing.rar"), QString(), "找不到指定的附件，请检查路径！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fileReturn(list, c.report, c.picture, c.message);
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(text(S("select count(*) from jxs_tccl")), "0");

    // At the limit both files go, both names are stored.
    fileReturn(list, file(QStringLiteral("ok.rar"), rar, 504800), file(QStringLiteral("ok.jpg"), "\xFF\xD8\xFF", 504800),
               "退车申请信息保存成功.");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("tccl")) && sent[0].endsWith(QStringLiteral(".rar")));
    // The report's remote name is stored in url2 and the picture's in url. The report is sent
    // first, so joining sent gives the same order.
    EXPECT_EQ(text(S("select url2 || '|' || url from jxs_tccl")), sent.join(u'|'));
    // The expected number below takes year and month with mid(2, 4): on 20261217 that is 2612, so
    // after the six refused saves this one gets T261200007.
    const QString first = text(S("select zyh from jxs_tccl"));
    // Every save draws, the refused ones included: the seventh of the month.
    EXPECT_EQ(first, QStringLiteral("T") + ServerDateCompact.mid(2, 4) + QStringLiteral("00007"));

    // Saved again, the request gets another number; a request of the vehicle that waits is refused.
    list->search();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        dialogs().expectInfo(S("退车申请信息保存成功."));
        f.save_spbtnClick();
    });
    list->openReturn();
    EXPECT_NE(text(S("select zyh from jxs_tccl")), first);
    // The two attachment rows stand under their captions, left of their boxes.
    dialogs().expectModal(QStringLiteral("tcclnrf"), [](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        // Pending layout and show events are handled first, because the positions compared below
        // are not final until then.
        QApplication::processEvents();
        for (const auto& [box, caption] : {std::pair<QLineEdit*, const char*>{f.Edit2, "申请报告"}, {f.url_edt, "附件"}}) {
            QLabel* label = nullptr;
            // The label is found through its buddy, not its text, so a caption attached to the
            // wrong box fails the text check.
            for (QLabel* l : f.findChildren<QLabel*>())
                if (l->buddy() == box) label = l;
            ASSERT_TRUE(label) << caption;
            EXPECT_EQ(label->text(), S(caption));
            EXPECT_TRUE(label->isVisible());
            // mapTo brings both widgets into the form's coordinates; their own x() would be
            // relative to parents that may differ.
            EXPECT_LT(label->mapTo(&f, QPoint(0, 0)).x(), box->mapTo(&f, QPoint(0, 0)).x());
        }
        d.reject();
    });
    list->openReturn();
    // The chooser is used on its own here, so the caller's name is set by hand. The saved request
    // still waits for its decision, so choose() refuses the vehicle and leaves ChosenChassisNo
    // empty.
    Tkhclf chooser;
    chooser.ChooserCaller = QStringLiteral("tcclnrf");
    chooser.Edit4->setText(QString::fromLatin1(kDelivered));
    chooser.Button1Click();
    dialogs().expectInfo(S("该车辆已经申请退车处理，请等待审批。"));
    chooser.choose();
    EXPECT_TRUE(chooser.ChosenChassisNo.isEmpty());
    list->close();
}

// A request without a vehicle is refused in its words; another workstation deletes a stored request
// meanwhile: its save is refused, told by the refused row and then in the form's own words, the form
// stays open and nothing is written.
TEST_F(Returns, ARequestWithoutAVehicleOrDeletedMeanwhileIsRefusedInItsWordsWithTheFormOpen) {
    Ttcclf* list = openList();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        dialogs().expectInfo(S("请选择退车车辆。"));
        static_cast<Ttcclnrf&>(d).save_spbtnClick();
        EXPECT_TRUE(d.isVisible());
        dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->newReturn();
    // Nothing left pending shows that both the missing-vehicle message and the discard question
    // really came.
    EXPECT_EQ(dialogs().pending(), 0);
    fileReturn(list, QString(), QString(), "退车申请信息保存成功.");
    ASSERT_EQ(text(S("select count(*) from jxs_tccl")), "1");
    list->search();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        // Deleted inside the handler, when the form has already loaded the row, so the save meets
        // a row that is gone from the table.
        exec(S("delete from jxs_tccl"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(S("退车申请信息保存失败."));
        static_cast<Ttcclnrf&>(d).save_spbtnClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openReturn();
    // The failed save must not bring the deleted request back as a new row.
    EXPECT_EQ(text(S("select count(*) from jxs_tccl")), "0");
    list->close();
}

TEST_F(Returns, ReviewAndApprovalTakeTheVehicleBackAndASecondApproverIsRefused) {
    // Inserted with a fixed number, because the dialog texts below quote it. Status '1' is the
    // stage before review: the review button is open and the approval button is not until the
    // review has gone through.
    exec(S("insert into jxs_tccl (zyh, jxsh, dph, sqrq, zt, tclx, tcly) values "
           "('T261200009', '100001', '%1', '20261217', '1', '客户退车', '客户档案')").arg(QLatin1String(kDelivered)));
    Ttcclf* list = openList();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        EXPECT_TRUE(f.sh->isEnabled());
        EXPECT_FALSE(f.sp->isEnabled());
        dialogs().expect(S("确认"), S("确认审核退货单【T261200009】吗？"), mbYes);
        dialogs().expectInfo(S("退货单【T261200009】审核成功！"));
        f.shClick();
    });
    list->openReturn();
    dialogs().expectInfo(S("该退车申请已经审核不能删除."));
    list->deleteReturn();

    // Another approver decides first: this approval is refused and changes nothing more.
    list->search();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        EXPECT_TRUE(f.sp->isEnabled());
        // Only zbshr changes while zt stays '2', so the status alone would still permit the
        // approval. The refusal has to come from the row having changed since the form read it.
        exec(S("update jxs_tccl set zbshr = '李娜' where zyh = 'T261200009'"));
        dialogs().expect(S("确认"), S("确认审批退货单【T261200009】吗？"), mbYes);
        dialogs().setLenient(true);
        f.spClick();
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().contains(S("退货单【T261200009】审批失败！")));
        dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openReturn();
    dialogs().clear();
    EXPECT_EQ(text(S("select zt from jxs_tccl")), "2");
    EXPECT_EQ(text(S("select count(*) from khda where dph = '%1'").arg(QLatin1String(kDelivered))), "1");

    // The new search reads the row with 李娜 in it, and the approval then succeeds and replaces that
    // name. So it was the outdated row that stood in the way, not the filled field.
    list->search();
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        dialogs().expect(S("确认"), S("确认审批退货单【T261200009】吗？"), mbYes);
        dialogs().expectInfo(S("退货单【T261200009】审批成功！"));
        f.spClick();
    });
    list->openReturn();
    EXPECT_EQ(dialogs().pending(), 0);
    // Status, shzt and approver are joined without separators: '3', '1' and 管理员 give "31管理员".
    EXPECT_EQ(text(S("select zt || shzt || zbshr from jxs_tccl")), S("31管理员"));
    // The approval reaches beyond the request: the archive row is removed, the sales contract goes
    // to '5' and the vehicle's lead in jxs_gkjd is closed as 已战败.
    EXPECT_EQ(text(S("select count(*) from khda where dph = '%1'").arg(QLatin1String(kDelivered))), "0");
    EXPECT_EQ(text(S("select zt from xsht where htbh = '2612000001'")), "5");
    EXPECT_EQ(text(S("select zhjg from jxs_gkjd where zyh = 'G261200002'")), S("已战败"));
    list->close();
}

using ReturnsOverSocket = OverSocket<Returns>;

// Two head-office approvers decide one reviewed return at once, each over his own socket: the other one
// approves first; this approval is refused, and the return's effects happen once.
TEST_F(ReturnsOverSocket, OfTwoApproversOfOneReturnOnlyTheFirstApproves) {
    // Stored as already reviewed (zt '2', shzt '1'), so the approval button is open at once and
    // the review step can be left out.
    exec(S("insert into jxs_tccl (zyh, jxsh, dph, sqrq, zt, shzt, shr, tclx, tcly) values "
           "('T261200009', '100001', '%1', '20261217', '2', '1', '管理员', '客户退车', '客户档案')")
             .arg(QLatin1String(kDelivered)));
    Ttcclf* list = openList();
    OtherWorkstation other(client().server());
    dialogs().expectModal(QStringLiteral("tcclnrf"), [&](QDialog& d) {
        auto& f = static_cast<Ttcclnrf&>(d);
        ASSERT_TRUE(f.sp->isEnabled());
        // Runs inside the handler, after the form has read the row. The other client sends nothing
        // but this update, yet at the end the khda row is gone and the contract stands at '5':
        // these effects come from the database, not from the approving form.
        ASSERT_EQ(other.run(S("update jxs_tccl set zt = '3', shzt = '1', zbshr = '李娜', zbshsj = '20261218100000' "
                              "where zyh = 'T261200009' and jxsh = '100001'")),
                  "1");
        dialogs().expect(S("确认"), S("确认审批退货单【T261200009】吗？"), mbYes);
        dialogs().setLenient(true);
        f.spClick();
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().contains(S("退货单【T261200009】审批失败！")))
            << dialogs().texts().join(u'|').toStdString();
        dialogs().expect(S("警告信息"), S("您确认放弃修改吗？             "), mbYes);
        d.reject();
    });
    list->openReturn();
    dialogs().clear();
    list->close();
    // 李娜 still stands as approver, so the refused approval wrote nothing over the first one.
    EXPECT_EQ(text(S("select zt || shzt || zbshr from jxs_tccl")), S("31李娜"));
    EXPECT_EQ(text(S("select count(*) from khda where dph = '%1'").arg(QLatin1String(kDelivered))), "0");
    EXPECT_EQ(text(S("select zt from xsht where htbh = '2612000001'")), "5");
}

} // namespace
