/*
 * Drives the operator messaging screens end to end over a socket connection and checks the result
 * twice, in what the forms show and in the rows of ywxx. A test can play several operators in
 * turn, because each login throws away the window, login form and data module of the one before
 * while the database stays. Modal dialogs are scripted: a callback is queued before the click that
 * opens the dialog and runs inside that click, so nested dialogs are queued from within the outer
 * callback. A pending count of 0 afterwards shows that every queued step was used.
 */
#include "core/about.h"
#include "core/datam.h"
#include "core/jsrcx.h"
#include "core/login.h"
#include "core/mainf.h"
#include "core/message.h"
#include "core/xjxx.h"
#include "core/zxhf.h"
#include "loginfixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Operators of the demo dealer talking through the socket server, one login after the other.
class Messages : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // RegisterCoreForms is passed no registry, so the test's own one is installed first.
        SetFormRegistry(&registry_);
        RegisterCoreForms();
        // Gives operator 0101, who is 李四 in the rows checked below, the function B0802 at dealer
        // D001.
        ts_.exec("insert into czygn_jxs (bmdm, czydm, gndm) values ('D001', '0101', 'B0802')");
    }
    void TearDown() override {
        // The window goes first, while the registry and the login fixture's objects still exist.
        // The registry pointer is then cleared because registry_ is a member and dies with the
        // fixture.
        closeFrame();
        SetFormRegistry(nullptr);
        LoginFixture::TearDown();
    }
    void closeFrame() {
        if (frame_) {
            // Set before the delete so that the window closes without its closing question, which
            // no test scripts. Clearing frame_ afterwards lets both loginAndOpen and TearDown call
            // this without deleting twice.
            frame_->UpgradeStarted = "1";
            delete frame_;
            frame_ = nullptr;
        }
    }
    // Logs in over the socket and opens the message list through the dispatcher.
    Tmessagef& loginAndOpen(const QString& op, const QString& branch = QString()) {
        // Takes down the previous operator's session from the outside in: window, login form, then
        // the data module beneath them. A form reference from an earlier loginAndOpen must not be
        // used after this point.
        closeFrame();
        delete form_;
        form_ = nullptr;
        module_.reset();
        ts_.exec("delete from czrz");
        // The client finds the server as an installation does: the address list and the port.
        writeIni(
            QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[dlxx]\nwl=电信\n"
                           "[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                .arg(ts_.net().port()));
        // The factory ignores its first argument and opens a SocketConnection for whichever server
        // object is asked for, so the calls travel through the port written above.
        module_ = std::make_unique<Tdm>(QStringList{}, [](const QString&, const QString& object) {
            return std::unique_ptr<AppServerConnection>(std::make_unique<SocketConnection>(object));
        });
        login("D001", branch, op, kPassword);
        EXPECT_TRUE(form_->LoggedIn);
        frame_ = new Tmainf;
        frame_->show();
        frame_->OpenChild("zxxx");
        auto* list = qobject_cast<Tmessagef*>(frame_->activeForm());
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // The picker: dealer operators whose name contains `name`, marked and added.
    void pick(Tjsrcxf& picker, const QString& name) {
        picker.DealerRadio->setChecked(true);
        picker.OperatorNameEdit->setText(name);
        picker.SearchClick();
        // Exactly one match is required, since the next lines mark the first row blindly. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(dm->cds_jsrcx->RecordCount(), 1);
        picker.Grid->setCurrentIndex(picker.Grid->model()->index(0, 0));
        picker.ToggleMark();
        picker.AddClick();
    }
    // Joins the main columns of one message with '|' so that a test can compare a whole row at
    // once. Only jsnr is coalesced: it has no value until there is a reply, and in SQL a single
    // null would turn the whole concatenation null. An unanswered message therefore shows "1||"
    // between state and content. The condition should select a single row.
    QString row(const QString& where) {
        return ts_
            .scalar("select fsrdm || '|' || fsrmc || '|' || fsbm || '|' || jsrdm || '|' || jsrmc || '|' || "
                    "zt || '|' || "
                    "coalesce(jsnr, '') || '|' || fsnr from ywxx where " +
                    where)
            .toString();
    }
    FormRegistry registry_;
    Tmainf* frame_ = nullptr;
};

} // namespace

// Follows one message through its states in zt: 1 when sent, 2 when replied to, 3 once the sender
// has moved past the reply, and finally deletion. The clock stands at 2024-05-17 09:30:15
// throughout.
TEST_F(Messages, SendReplyForwardAndSeenBetweenTwoOperators) {
    // 管理员 writes to 李四.
    Tmessagef& out = loginAndOpen("管理员");
    EXPECT_EQ(out.windowTitle(), "【在线消息】");
    // The default range runs from the first of the current month to today.
    EXPECT_EQ(out.rq_dtp->value(), "20240501");
    EXPECT_EQ(out.rq_dtp2->value(), "20240517");
    EXPECT_EQ(out.Label10->text(), "");
    dialogs_.expectModal("xjxxf", [this](QDialog& d) {
        auto& compose = static_cast<Txjxxf&>(d);
        EXPECT_EQ(compose.fsbm_edit->text(), "D001");
        EXPECT_EQ(compose.fsrmc_edit->text(), "管理员");
        EXPECT_EQ(compose.rq_edit->text(), "2024-05-17");
        EXPECT_FALSE(compose.NewButton->isEnabled());
        // The warning is queued before the click because the click itself raises it. The compose
        // form stays usable, and the same form sends successfully further down.
        dialogs_.expectWarning("接收人不能为空，请添加接收人后再发送！");
        compose.SendClick();
        dialogs_.expectModal("jsrcxf", [this](QDialog& p) { pick(static_cast<Tjsrcxf&>(p), "李"); });
        compose.AddRecipientClick();
        // the same operator twice stays one recipient
        dialogs_.expectModal("jsrcxf", [this](QDialog& p) { pick(static_cast<Tjsrcxf&>(p), "李四"); });
        compose.AddRecipientClick();
        EXPECT_EQ(dm->cds_jsr->RecordCount(), 1);
        compose.fsnr_memo->setPlainText("明天上午九点开会");
        compose.fslb_cb->setCurrentText("紧急");
        dialogs_.expectInfo("信息已成功发送！");
        compose.SendClick();
    });
    out.NewClick();
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(row("jsrdm = '0101'"), "0001|管理员|D001|0101|李四|1||明天上午九点开会");
    // The columns run together without separators: 紧急, 20240517, 093015, D001, 演示经销商. The break
    // between the two literals falls inside the time.
    EXPECT_EQ(ts_.scalar("select fslb || rq || sj || jsbm || jsbmjc from ywxx").toString(),
              "紧急2024051709301"
              "5D001演示经销商");
    EXPECT_EQ(out.Label10->text(), "共检索到【1】条信息！"); // searched again
    // a received message cannot be deleted by its recipient, but this one was sent by 管理员
    const QString sent = ts_.scalar("select bh from ywxx").toString();

    // 李四 reads and replies at once.
    Tmessagef& in = loginAndOpen("李四", "一号店");
    EXPECT_EQ(in.Label10->text(), "共检索到【1】条信息！");
    dialogs_.expect("警告", "你确定要删除选中的记录吗？", mbNo); // not asked: see below
    // Drops the queued answer again, so the deletion below has to get by without asking anything.
    dialogs_.clear();
    in.DeleteClick(); // received: nothing happens
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
    dialogs_.expectModal("zxhff", [this](QDialog& d) {
        auto& read = static_cast<Tzxhff&>(d);
        EXPECT_EQ(read.StateLabel->text(), "未回复");
        EXPECT_FALSE(read.jsnr_memo->isReadOnly()); // replying started at once
        EXPECT_FALSE(read.ReplyButton->isEnabled());
        EXPECT_TRUE(read.SendButton->isEnabled());
        EXPECT_FALSE(read.PriorButton->isEnabled());
        EXPECT_FALSE(read.NextButton->isEnabled());
        EXPECT_FALSE(read.DownloadLink->isVisibleTo(&read));
        dialogs_.expectWarning("请输入回复内容！");
        read.SendClick();
        // The blanks around the text are deliberate: the row checked below holds the reply
        // trimmed.
        read.jsnr_memo->setPlainText("  收到，准时参加。 ");
        dialogs_.expectInfo("回复信息已成功发送！");
        read.SendClick(); // the only message: the form closes
        EXPECT_EQ(read.result(), QDialog::Rejected);
    });
    in.ReplyClick();
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(row("bh = '" + sent + "'"), "0001|管理员|D001|0101|李四|2|收到，准时参加。|明天上午九点开会");
    // The reply has its own date and time columns, 20240517 and 093015 here.
    EXPECT_EQ(ts_.scalar("select jsrq || jssj from ywxx where bh = '" + sent + "'").toString(),
              "20240517093015");

    // 李四 forwards it to 王五: stored under its first sender, the forwarder named in the content;
    // the reply already given stays.
    dialogs_.expectModal("zxhff", [this](QDialog& d) {
        auto& read = static_cast<Tzxhff&>(d);
        EXPECT_EQ(read.StateLabel->text(), "已回复");
        EXPECT_EQ(read.jsnr_memo->toPlainText(), "收到，准时参加。");
        dialogs_.expectModal("xjxxf", [this](QDialog& c) {
            auto& compose = static_cast<Txjxxf&>(c);
            EXPECT_EQ(compose.fsrmc_edit->text(), "管理员");
            EXPECT_EQ(compose.rq_edit->text(), "");
            EXPECT_TRUE(compose.url_edit->isReadOnly());
            EXPECT_EQ(compose.fsnr_memo->toPlainText(), "由【李四】转发：明天上午九点开会");
            dialogs_.expectModal("jsrcxf", [this](QDialog& p) { pick(static_cast<Tjsrcxf&>(p), "王五"); });
            compose.AddRecipientClick();
            dialogs_.expectInfo("信息已成功发送！");
            compose.SendClick();
        });
        read.ForwardClick();
        EXPECT_FALSE(read.isVisible()); // the read form closes with the forward
    });
    in.ReplyClick();
    EXPECT_EQ(dialogs_.pending(), 0);
    // Forwarding adds a new row with state 1 for 王五. The original keeps state 2 and its reply,
    // unlike an unanswered message, whose reply is filled in by the forward.
    EXPECT_EQ(row("jsrdm = '0003'"), "0001|管理员|D001|0003|王五|1||由【李四】转发：明天上午九点开会");
    EXPECT_EQ(row("bh = '" + sent + "'"), "0001|管理员|D001|0101|李四|2|收到，准时参加。|明天上午九点开会");

    // 管理员 sees the reply; moving past it marks it seen.
    Tmessagef& back = loginAndOpen("管理员");
    // Both rows count as sent by 管理员, since the forwarded copy keeps the first sender. Their
    // states differ, 2 and 1, so the two other tabs find one message each.
    EXPECT_EQ(back.Label10->text(), "共检索到【2】条信息！");
    back.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(back.Label10->text(), "共检索到【1】条信息！");
    back.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(back.Label10->text(), "共检索到【1】条信息！");
    back.PageControl1->setCurrentIndex(0);
    // ReplyClick takes no argument and works on the current record, so the cursor must stand on
    // the message first.
    ASSERT_TRUE(dm->cds_ywxx->Locate("bh", sent));
    dialogs_.expectModal("zxhff", [](QDialog& d) {
        auto& read = static_cast<Tzxhff&>(d);
        EXPECT_EQ(read.StateLabel->text(), "已回复");
        EXPECT_FALSE(read.ReplyButton->isEnabled());
        d.reject(); // closing without moving leaves it replied
    });
    back.ReplyClick();
    EXPECT_EQ(ts_.scalar("select zt from ywxx where bh = '" + sent + "'").toString(), "2");
    dm->cds_ywxx->Locate("bh", sent);
    // Picks a direction that has a neighbour: at record 2 of 2 only going back moves off the
    // message, at 1 of 2 only going forward does.
    const bool last = dm->cds_ywxx->RecNo() == dm->cds_ywxx->RecordCount();
    dialogs_.expectModal("zxhff", [last](QDialog& d) {
        auto& read = static_cast<Tzxhff&>(d);
        if (last)
            read.PriorClick();
        else
            read.NextClick();
        d.reject();
    });
    back.ReplyClick();
    EXPECT_EQ(ts_.scalar("select zt from ywxx where bh = '" + sent + "'").toString(), "3");

    // The sender may delete what he sent.
    ASSERT_TRUE(dm->cds_ywxx->Locate("bh", sent));
    dialogs_.expect("警告", "你确定要删除选中的记录吗？", mbYes);
    back.DeleteClick();
    EXPECT_EQ(ts_.scalar("select count(*) from ywxx where bh = '" + sent + "'").toInt(), 0);
}

// Forwarding a message that is still in state 1 counts as dealing with it: the state becomes 2 and
// a note naming the new recipient is stored as the reply. The copy keeps the head office sender
// and the attachment name.
TEST_F(Messages, ForwardingAnUnrepliedMessageMarksIt) {
    ts_.exec("insert into ywxx (bh, rq, sj, fsbm, fsbmjc, fsrdm, fsrmc, fslb, jsbm, jsbmjc, jsrdm, jsrmc, "
             "zt, fsnr, url) "
             "values ('0000000007', '20240516', '080000', 'HQ', '总部', '9001', '赵总', '普通', 'D001', "
             "'演示经销商', "
             "'0101', '李四', '1', '请核对库存', 'XX20240516.doc')");
    // The message is inserted before this login because opening the list already searches.
    Tmessagef& in = loginAndOpen("李四", "一号店");
    dialogs_.expectModal("zxhff", [this](QDialog& d) {
        auto& read = static_cast<Tzxhff&>(d);
        EXPECT_TRUE(read.DownloadLink->isVisibleTo(&read));
        EXPECT_EQ(read.DownloadLink->target, ServerWebUrl("XX20240516.doc"));
        dialogs_.expectModal("xjxxf", [this](QDialog& c) {
            auto& compose = static_cast<Txjxxf&>(c);
            EXPECT_EQ(compose.url_edit->text(), "XX20240516.doc");
            EXPECT_EQ(compose.fsbm_edit->text(), "HQ");
            dialogs_.expectModal("jsrcxf", [this](QDialog& p) { pick(static_cast<Tjsrcxf&>(p), "王五"); });
            compose.AddRecipientClick();
            dialogs_.expectInfo("信息已成功发送！");
            compose.SendClick();
        });
        read.ForwardClick();
    });
    in.ReplyClick();
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(row("bh = '0000000007'"), "9001|赵总|HQ|0101|李四|2|消息已转发给【王五】。|请核对库存");
    EXPECT_EQ(row("jsrdm = '0003'"), "9001|赵总|HQ|0003|王五|1||由【李四】转发：请核对库存");
    EXPECT_EQ(ts_.scalar("select url from ywxx where jsrdm = '0003'").toString(), "XX20240516.doc");
}

TEST_F(Messages, SearchByDirectionAndDateAndAttachments) {
    // 管理员 is operator 0001 of D001. Rows 1 and 3 are sent by him and row 2 is sent to him. Row 4
    // has the same operator codes but belongs to dealer D002, and row 5 passes between two other
    // operators, so neither may be counted.
    ts_.exec("insert into ywxx (bh, rq, sj, fsbm, fsrdm, jsbm, jsrdm, zt, fsnr, url) values "
             "('0000000001', '20240502', '080000', 'D001', '0001', 'D001', '0101', '1', 'a', ''),"
             "('0000000002', '20240503', '080000', 'D001', '0101', 'D001', '0001', '2', 'b', 'x.doc'),"
             "('0000000003', '20240420', '080000', 'D001', '0001', 'D001', '0101', '1', 'c', ''),"
             "('0000000004', '20240504', '080000', 'D002', '0001', 'D002', '0101', '1', 'd', ''),"
             "('0000000005', '20240505', '080000', 'D001', '0003', 'D001', '0101', '1', 'e', '')");
    Tmessagef& list = loginAndOpen("管理员");
    EXPECT_EQ(list.Label10->text(), "共检索到【3】条信息！"); // the newest of every month
    // From 1 May, rows 1 and 2 match: one sent, one received. Starting on 1 April adds row 3,
    // dated 20 April, and June holds none of them.
    const struct {
        QRadioButton* radio;
        const char* from;
        const char* count;
    } cases[] = {{list.AllRadio, "20240501", "共检索到【2】条信息！"},
                 {list.SentRadio, "20240501", "共检索到【1】条信息！"},
                 {list.ReceivedRadio, "20240501", "共检索到【1】条信息！"},
                 {list.AllRadio, "20240401", "共检索到【3】条信息！"},
                 {list.AllRadio, "20240601", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        list.rq_dtp->setValue(c.from);
        // The June case needs a later end date, or its range would end before it starts. Comparing
        // with a QString compares the text, not the pointers.
        list.rq_dtp2->setValue(c.from == QString("20240601") ? "20240630" : "20240517");
        // The last case clicks a button that is already checked, and the search must still run.
        c.radio->click(); // a click on a radio button searches
        EXPECT_EQ(list.Label10->text(), QString::fromUtf8(c.count));
        EXPECT_EQ(list.PageControl1->currentIndex(), 0);
    }
    list.AllRadio->click();
    list.rq_dtp->setValue("20240501");
    list.SearchClick();
    // state and attachment marks of the grid
    ClientDataSet& ds = *dm->cds_ywxx;
    QStringList states, marks;
    // Runs the grid's painter on each cell without drawing: the style starts with the raw value
    // and the painter may replace its text. Row 2 comes before row 1, newest first, so states 2
    // and 1 give 已回复 and 未回复, and x.doc becomes a tick.
    for (int r = 0; r < ds.viewRowCount(); ++r) {
        for (const char* name : {"zt", "url"}) {
            const Field& field = ds.FieldByName(name);
            CellContext cell{ds, r, field, ds.valueAt(r, field), false};
            CellStyle style;
            style.text = cell.value.toString();
            list.Grids[0]->cellPainter()(cell, style);
            (QString(name) == "zt" ? states : marks) << style.text;
        }
    }
    EXPECT_EQ(states, QStringList({"已回复", "未回复"}));
    EXPECT_EQ(marks, QStringList({"√", ""}));
}

// Both ways an attachment can fail must leave ywxx without a row and the compose form open for
// another try.
TEST_F(Messages, AttachmentThatIsMissingOrCannotBeSent) {
    Tmessagef& out = loginAndOpen("管理员");
    const QString file = binDir() + "/报价单.xls";
    // Capturing by reference works here because the callback runs inside NewClick, while file is
    // still alive.
    dialogs_.expectModal("xjxxf", [&](QDialog& d) {
        auto& compose = static_cast<Txjxxf&>(d);
        // The chosen path does not exist yet, which is what makes the first send fail.
        dialogs_.expectOpenFile(file);
        compose.AttachmentClick();
        EXPECT_EQ(compose.url_edit->text(), file);
        EXPECT_EQ(dialogs_.fileDialogs().last().request.initialDir, "");
        dialogs_.expectModal("jsrcxf", [this](QDialog& p) { pick(static_cast<Tjsrcxf&>(p), "李四"); });
        compose.AddRecipientClick();
        dialogs_.expectWarning("找不到指定的附件，请检查路径！");
        compose.SendClick();
        // the file exists, but nothing takes the upload
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Changed only now, since the login and the recipient search needed the working server.
        dm->ServerAddress = "127.0.0.1:9";
        dialogs_.expectWarning("附件上传失败，请检查网络是否畅通！");
        compose.SendClick();
        EXPECT_TRUE(compose.SendButton->isEnabled()); // nothing was sent
        dialogs_.expectOpenFile("");
        compose.AttachmentClick();
        // The second file dialog starts in the folder of the file chosen before.
        EXPECT_EQ(dialogs_.fileDialogs().last().request.initialDir, binDir());
        d.reject();
    });
    out.NewClick();
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(ts_.scalar("select count(*) from ywxx").toInt(), 0);
}
