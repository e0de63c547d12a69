/*
 * Drives the notice form Tggxjf over a seeded database and checks what it shows, what it opens and
 * what it writes back. The form works on the rows of dm->cds_tzgg, so the fixture seeds the
 * tables, logs in and opens that dataset before a test builds the form. Downloading passes the
 * attachment's address to a recording shell opener and marks the dealer's receipt in tzggnr. The
 * last test leaves the form aside and runs the procedure p_czrzqc on the login records.
 */
#include "core/datam.h"
#include "core/ggxj.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "loginfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class NoticeView : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // N1 has an attachment and goes to two dealers, so a receipt written for the wrong dealer
        // would show. N2's url holds only spaces, which must count as no attachment.
        ts_.exec(
            "insert into tzggml (bh, rq, bt, url, lb, lxr, bm, lxdh, czymc, zt) values "
            "('N1', '20240510', '五月促销政策', 'notice/may.doc', '政策', '钱经理', '市场部', '0571-1234', "
            "'孙主管', '1'),"
            "('N2', '20240512', '培训安排', '  ', '培训', '周老师', '培训部', '0571-5678', '吴专员', '1');"
            "insert into tzggnr (bh, fwzh, hzzt) values ('N1', 'D001', '0'), ('N2', 'D001', '0'), ('N1', "
            "'D002', '0')");
        // Records each address instead of starting a program. The lambda captures this, so
        // TearDown has to remove it before the fixture is destroyed.
        SetShellOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        login("D001", "", "管理员", kPassword);
        // The opener fills and positions the list.
        dm->cds_tzgg->Close();
        dm->cds_tzgg->SetCommandText(
            "select * from tzggml where bh in (select bh from tzggnr where fwzh = :fwzh) "
            "order by bh");
        dm->cds_tzgg->ParamByName("fwzh").value = DealerCode;
        dm->cds_tzgg->Open();
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        LoginFixture::TearDown();
    }
    // Joins the four receipt columns of N1 into one comparable text. Without coalesce a single
    // null column would make the whole result null; with it an unread receipt reads "0|||".
    QString receipt(const QString& dealer) {
        return ts_
            .scalar("select hzzt || '|' || coalesce(hzsj, '') || '|' || coalesce(ckrdm, '') || '|' || "
                    "coalesce(ckrmc, '') from tzggnr where bh = 'N1' and fwzh = '" +
                    dealer + "'")
            .toString();
    }
    QStringList opened;
};

} // namespace

TEST_F(NoticeView, ShowsOneNoticeAtATime) {
    Tggxjf view;
    view.show();
    EXPECT_EQ(view.windowTitle(), "通知查看");
    EXPECT_EQ(view.Edit2->text(), "2024-05-10");
    EXPECT_EQ(view.Memo1->toPlainText(), "五月促销政策");
    EXPECT_EQ(view.Edit1->text(), ServerWebUrl("notice/may.doc"));
    EXPECT_EQ(view.Edit6->text(), "政策");
    EXPECT_EQ(view.Edit7->text(), "市场部");
    EXPECT_EQ(view.Edit4->text(), "钱经理");
    EXPECT_EQ(view.Edit5->text(), "0571-1234");
    EXPECT_EQ(view.Label8->text(), "孙主管");
    view.NextClick();
    EXPECT_EQ(view.Memo1->toPlainText(), "培训安排");
    EXPECT_EQ(view.Edit1->text(), "此通知没有附件");
    view.NextClick(); // past the last: the last stays
    EXPECT_EQ(view.Memo1->toPlainText(), "培训安排");
    view.PriorClick();
    // The first step back reaches N1 and the second must stay there, as the first notice has none
    // before it.
    view.PriorClick();
    EXPECT_EQ(view.Memo1->toPlainText(), "五月促销政策");
}

TEST_F(NoticeView, DownloadRecordsTheReceiptOnce) {
    Tggxjf view;
    view.show();
    view.DownloadClick();
    EXPECT_EQ(opened, QStringList({ServerWebUrl("notice/may.doc")}));
    // State, time from the test clock, operator code and operator name, in the order receipt()
    // joins them.
    EXPECT_EQ(receipt("D001"), "1|20240517093015|0001|管理员");
    EXPECT_EQ(receipt("D002"), "0|||");                          // another dealer's receipt stays
    EXPECT_EQ(dm->cds_tzgg->FieldByName("bh").AsString(), "N1"); // refreshed on the same notice

    // A later fetch by another operator keeps the first receipt.
    OperatorCode = "0101";
    OperatorName = "李四";
    // With the operator and the clock both changed, an overwritten receipt would differ in time,
    // code and name.
    ts_.clock().set(QDateTime(QDate(2024, 5, 18), QTime(8, 0)));
    // A double click on the address is a second way to download: it opens the file again, which
    // brings the count to 2.
    QTest::mouseDClick(view.Edit1, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(receipt("D001"), "1|20240517093015|0001|管理员");

    // A notice without attachment only informs.
    view.NextClick();
    // The expected box is registered before the click because the form shows it while the click is
    // being handled.
    dialogs_.expectInfo("此通知没有附件！");
    view.DownloadButton->click();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(ts_.scalar("select hzzt from tzggnr where bh = 'N2'").toString(), "0");
}

TEST_F(NoticeView, LoginRecordsOlderThanAMonthAreCleared) {
    // With the test clock at 2024-05-17 09:30:15 the limit is 2024-04-17 09:30:15. Operator 0002
    // sits exactly on it and stays, while 0001 is over it and goes, as does 0003 from January. The
    // row without a login time stays too.
    ts_.exec("delete from czrz; insert into czrz (bmdm, czydm, dlsj, zt) values ('D001', '0001', "
             "'20240416093014', '0'), "
             "('D002', '0002', '20240417093015', '0'), ('D001', '0003', '20240101000000', '0'), ('D001', "
             "'0004', null, '0')");
    dm->cds_tmp->Close();
    dm->cds_tmp->SetCommandText("exec p_czrzqc");
    dm->cds_tmp->Execute();
    EXPECT_EQ(ts_.scalar("select count(*) from czrz").toInt(), 2);
    EXPECT_EQ(ts_.scalar("select count(*) from czrz where czydm in ('0002', '0004')").toInt(), 2);
}
