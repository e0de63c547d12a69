// The login log on the demo database: today's logins, the online filter, counts per operator with
// their details, clearing old records.

#include "administration/swcx.h"
#include "core/datam.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/loggedinclient.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class LoginLogTest : public LoggedInTest {
  protected:
    void SetUp() override {
        // The base class logs the client in, which the date query and the inserts below depend on.
        LoggedInTest::SetUp();
        GetServerDate(&today, nullptr); // the date the form starts from
        // Dealer 100001 gets three logins of today and one from 2020; the fifth belongs to another
        // dealer and must never show up. TODAY is replaced in the finished statement, so
        // TODAY090000 becomes a full time stamp such as 20240501090000.
        client().server().exec(
            QStringLiteral("insert into czrz (bmdm, bmmc, czydm, czymc, pcname, dlsj, zt) values "
                           "('100001', '远澜', '800001', '张伟', 'PC-A', 'TODAY090000', '1'),"
                           "('100001', '远澜', '800001', '张伟', 'PC-A', 'TODAY080000', '0'),"
                           "('100001', '远澜', '800002', '李娜', 'PC-B', 'TODAY100000', '0'),"
                           "('100001', '远澜', '800002', '李娜', 'PC-B', '20200101100000', '0'),"
                           "('100002', '别家', '900001', '外人', 'PC-X', 'TODAY100000', '1')")
                .replace(QStringLiteral("TODAY"), today));
    }
    QString today;
};

} // namespace

TEST_F(LoginLogTest, TodaysLoginsTheOnlineFilterAndCountsPerOperator) {
    Tswcxf form;
    ClientDataSet* ds = dm->cds_swcx;
    // The administrator's own login of the fixture counts too.
    const int mine =
        client()
            .server()
            .scalar(QStringLiteral(
                        "select count(*) from czrz where bmdm = '100001' and substr(dlsj, 1, 8) = '%1'")
                        .arg(today))
            .toInt();
    EXPECT_EQ(ds->RecordCount(), mine);
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("共【%1】条记录").arg(mine));

    // Setting the index by code does not emit activated, so the handler is called directly.
    form.StateBox->setCurrentIndex(1);
    form.StateClick();
    for (ds->First(); !ds->Eof(); ds->Next())
        EXPECT_EQ(ds->FieldByName("zt").AsString(), QStringLiteral("1"));

    // 李 matches 李娜, who has one login today; her second, from 2020, lies outside the range. The
    // one today is offline, so finding it also proves that the search lifted the online filter.
    form.OperatorEdit->setText(QStringLiteral("李"));
    form.SearchAction->run();
    EXPECT_EQ(form.StateBox->currentIndex(), 0);
    EXPECT_EQ(ds->RecordCount(), 1);

    // Counts ignore the name and computer filters.
    form.FromDate->setValue(QStringLiteral("20200101"));
    // From 2020 on, 800002 has two logins, although 李 is still in the operator box.
    form.CountAction->run();
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    ClientDataSet* counts = dm->cds_swtj;
    // Locate also makes this the current row, which the double-click below takes its operator
    // from. The failed Locate for 900001 must not move it.
    ASSERT_TRUE(counts->Locate("czydm", QStringLiteral("800002")));
    EXPECT_EQ(counts->FieldByName("num").AsInteger(), 2);
    EXPECT_FALSE(counts->Locate("czydm", QStringLiteral("900001")));
    form.CountDoubleClick();
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("dlsj").AsString().left(8), today); // newest date first

    // A page chosen by hand starts empty.
    form.Pages->setCurrentIndex(1);
    EXPECT_FALSE(ds->Active());
    EXPECT_FALSE(counts->Active());
}

TEST_F(LoginLogTest, ClearingRemovesRecordsOlderThanAMonth) {
    Tswcxf form;
    dialogs().expectAnswer(QStringLiteral("提示！"), QStringLiteral("您确定要清除一个月以前的上网记录吗？"),
                           true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("上网记录成功清除！   "));
    form.ClearAction->run();
    // The login of 2020 is older than a month on any day the test runs. The second check makes
    // sure that newer records survived.
    EXPECT_EQ(
        client().server().scalar(QStringLiteral("select count(*) from czrz where dlsj like '2020%'")).toInt(),
        0);
    EXPECT_GT(client().server().scalar(QStringLiteral("select count(*) from czrz")).toInt(), 0);
}
