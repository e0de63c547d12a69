// The message records, the briefing plans and receivers with their dialogs, and the staff finder,
// against the in-process server on the demo database.

#include "core/datam.h"
#include "core/queries.h"
#include "devices/dxfa_u.h"
#include "devices/dxjl_u.h"
#include "devices/dxjsr_u.h"
#include "devices/dxtx_u.h"
#include "devices/zyxz_u.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "testing/loggedinclient.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class BriefingsTest : public LoggedInTest {
  protected:
    // Returns one field of the rows in dataset order, trimmed so that padded values compare equal.
    // It moves the dataset's cursor to the end, so a test that needs a certain current row must
    // position it afterwards.
    QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
        return out;
    }
    // Asks the server's database directly, so it shows what was really stored and not what a
    // form's dataset holds.
    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
};

} // namespace

TEST_F(BriefingsTest, TheRecordListFindsSentMessagesByDateMobileAndText) {
    Tdxjl_f list;
    struct Case {
        const char* from;
        const char* to;
        const char* mobile;
        const char* text;
        QStringList mobiles;
    };
    // The rows narrow one filter at a time. Together they also place the third message: it is
    // missing up to 12-05 and again from 12-06 to 12-09, yet found up to 12-31, so it was sent
    // after the 9th. "0007" shows that part of a mobile number is enough.
    const Case cases[] = {
        {"2026-12-01", "2026-12-31", "", "", {"13900000001", "13900000004", "13900000007"}},
        {"2026-12-01", "2026-12-05", "", "", {"13900000001", "13900000004"}},
        {"2026-12-01", "2026-12-31", "0007", "", {"13900000007"}},
        {"2026-12-01", "2026-12-31", "", "城西", {"13900000007"}},
        {"2026-12-06", "2026-12-09", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + std::string(" ") + c.mobile + c.text);
        list.FromDate->setDate(QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate));
        list.ToDate->setDate(QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate));
        list.Mobile->setText(QString::fromLatin1(c.mobile));
        list.Content->setText(QString::fromUtf8(c.text));
        list.SearchAction->run();
        EXPECT_EQ(column(list.dataSet(), "lxdh"), c.mobiles) << "queued messages without a send time never match";
        EXPECT_EQ(list.countLabel()->text(), QStringLiteral("共检索到【%1】条信息！").arg(c.mobiles.size()));
    }
    // The last case left the range at 12-06 to 12-09 with both text filters empty. Moving only the
    // start gives 12-01 to 12-09, which brings back rows to read a send time from.
    list.FromDate->setDate(QDate(2026, 12, 1));
    list.SearchAction->run();
    EXPECT_EQ(list.dataSet()->FieldByName(QStringLiteral("fssj")).DisplayText(), QStringLiteral("2026/12/01 09:30:00"));
    // Opening on the first of a month lists that day only.
    SetMonthUpTo(list.FromDate, list.ToDate, QStringLiteral("2026-12-01"));
    EXPECT_EQ(list.FromDate->date(), list.ToDate->date());
}

// Tries the plan dialog's refusals in one sitting: each step types new values and clicks save, and
// only the last step passes.
TEST_F(BriefingsTest, APlanNeedsANameAndATimeOfDay) {
    Tdxtx_f form;
    form.searchBoth();
    EXPECT_EQ(column(form.cds_dxtx, "lb"), QStringList({"当日销售", "车辆保险"}));
    EXPECT_EQ(column(form.cds_dxtx2, "jsr"), QStringList({"李娜", "张伟", "李娜"}));
    struct Step {
        const char* name;
        const char* hours;
        const char* minutes;
        const char* word;
    };
    // Each refusal breaks one rule: no name, no hour, hour 24, minute 60, and an hour of one
    // digit. "8" is a valid hour but is refused for its form, so the stored time has the shape
    // 08:05.
    const Step steps[] = {
        {"", "08", "05", "方案名称不能为空。"},
        {"二手车销售", "", "05", "发送时间不能为空。"},
        {"二手车销售", "24", "00", "发送时间格式错误。"},
        {"二手车销售", "23", "60", "发送时间格式错误。"},
        {"二手车销售", "8", "05", "发送时间格式错误，正确的格式应为“**：**”。"},
        {"二手车销售", "08", "05", "信息保存成功。"},
    };
    // The expectation is registered before the action runs, because the modal dialog holds up the
    // test's own code until it closes; the steps run inside this callback.
    dialogs().expectModal(QStringLiteral("dxfa_f"), [&](QDialog& d) {
        auto& plan = static_cast<Tdxfa_f&>(d);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.word);
            plan.lb->setEditText(QString::fromUtf8(s.name));
            plan.Edit1->setText(QString::fromLatin1(s.hours));
            plan.Edit2->setText(QString::fromLatin1(s.minutes));
            dialogs().expect(QStringLiteral("提示"), QString::fromUtf8(s.word));
            plan.saveButton->click();
        }
    });
    form.AddPlanAction->run();
    // A plan and its receivers share one table. The plan's row has 'AAAAAA' in dm and jxsh and
    // keeps the send time in jsr, the column that holds the name in a receiver's row.
    EXPECT_EQ(count("select count(*) from b_dxtx where lb = '二手车销售' and dm = 'AAAAAA' and jsr = '08:05' and "
                    "jxsh = 'AAAAAA'"),
              1);
    // A plan given up leaves nothing behind.
    dialogs().expectModal(QStringLiteral("dxfa_f"), [&](QDialog& d) { d.reject(); });
    form.AddPlanAction->run();
    // addPlan() has already appended a row before the dialog opens. No pending change may remain
    // after the reject, or a later save would send the abandoned row as well.
    EXPECT_FALSE(form.cds_dxtx->ChangeCount() > 0);
}

TEST_F(BriefingsTest, DeletingAPlanDeletesItsReceiversOfEveryDealer) {
    // Adds a receiver under another dealer's number. The form lists only the dealer's own
    // receivers, so this row can be checked only through the database.
    client().server().exec("insert into b_dxtx (lb, dm, jsr, jxsh) values ('当日销售', '900001', '外店', '100002')");
    Tdxtx_f form;
    form.searchBoth();
    // deletePlan() takes the category from the current row, so the cursor must stand on the right
    // plan first.
    form.cds_dxtx->Locate(QStringLiteral("lb"), QStringLiteral("当日销售"));
    dialogs().expectAnswer(QStringLiteral("警告"),
                           QStringLiteral("删除类别将删除改方案下的所有接收人，你确定要删除选中的类别吗？"), true);
    form.deletePlanAction->trigger();
    // Zero covers the plan's own row, the dealer's receivers and the row inserted for dealer
    // 100002.
    EXPECT_EQ(count("select count(*) from b_dxtx where lb = '当日销售'"), 0);
    EXPECT_EQ(column(form.cds_dxtx2, "lb"), QStringList({"车辆保险"}));
    dialogs().expectAnswer(QStringLiteral("警告"), QStringLiteral("你确定要删除选中的接收人吗？"), true);
    // One receiver is left in the list, so it is the current row that deleteReceiver() removes.
    // After that the table holds no row other than plans.
    form.deleteReceiverAction->trigger();
    EXPECT_EQ(count("select count(*) from b_dxtx where dm <> 'AAAAAA'"), 0);
}

// Goes through three dialogs, one inside the other: the form opens the receiver dialog, which
// opens the staff finder. Each expectation is registered just before the step that opens its
// dialog.
TEST_F(BriefingsTest, AReceiverIsAStaffMemberChosenInTheFinder) {
    Tdxtx_f form;
    form.searchBoth();
    dialogs().expectModal(QStringLiteral("dxjsr_f"), [&](QDialog& d) {
        auto& receiver = static_cast<Tdxjsr_f&>(d);
        receiver.lb->addItem(QStringLiteral("车辆保险"));
        receiver.lb->setCurrentText(QStringLiteral("车辆保险"));
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("接收人不能为空。"));
        // The first save is tried with a category but no receiver and must be refused; the dialog
        // stays open for the steps that follow.
        receiver.saveButton->click();
        dialogs().expectModal(QStringLiteral("zyxz_f"), [&](QDialog& f) {
            auto& finder = static_cast<Tzyxz_f&>(f);
            finder.zymc_edt->setText(QStringLiteral("王芳"));
            finder.search();
            EXPECT_TRUE(finder.choose());
        });
        receiver.pickReceiver();
        EXPECT_EQ(receiver.jsr->text(), QStringLiteral("王芳"));
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("信息保存成功。"));
        receiver.saveButton->click();
    });
    form.AddReceiverAction->run();
    // The row takes the chosen person's staff number as dm and the dealer's own number as jxsh,
    // which sets it apart from a plan's row.
    EXPECT_EQ(count("select count(*) from b_dxtx where lb = '车辆保险' and dm = '800003' and jsr = '王芳' and "
                    "jxsh = '100001'"),
              1);
}

TEST_F(BriefingsTest, TheStaffFinderFiltersTheOutletsActiveStaff) {
    // Changes the state of one staff member before the finder opens, so that its list can be
    // checked for leaving that person out.
    client().server().exec("update zyxx set zt = '0' where zydm = '800001'"); // left
    Tzyxz_f finder;
    // This body runs only when PickStaff() opens the dialog further down. An empty position and
    // false are passed there, which is why the position box shows "全部" and is disabled.
    dialogs().expectModal(QStringLiteral("zyxz_f"), [&](QDialog& d) {
        auto& f = static_cast<Tzyxz_f&>(d);
        EXPECT_FALSE(f.zylb_cb->isEnabled());
        EXPECT_EQ(f.zylb_cb->currentText(), QStringLiteral("全部"));
        const QStringList everyone = column(f.zy_cds, "zymc");
        EXPECT_FALSE(everyone.contains(QStringLiteral("张伟"))) << "staff who left are not listed";
        EXPECT_FALSE(everyone.contains(QStringLiteral("刘洋"))) << "another outlet's staff are not listed";
        EXPECT_EQ(f.countLabel->text(), QStringLiteral("[找到数量:%1]").arg(everyone.size()));
        // The staff number is matched from its beginning: "YL00" keeps the whole list, while
        // "L00", found only inside the numbers, gives an empty one.
        f.Edit1->setText(QStringLiteral("YL00"));
        f.search();
        EXPECT_EQ(column(f.zy_cds, "zymc").size(), everyone.size()) << "staff numbers beginning with YL00";
        f.Edit1->setText(QStringLiteral("L00"));
        f.search();
        EXPECT_TRUE(column(f.zy_cds, "zymc").isEmpty()) << "a staff number that only contains it";
        f.Edit1->clear();
        // Choosing a position filters at once; no search() is called between this line and the
        // check.
        f.zylb_cb->setCurrentText(QStringLiteral("销售经理"));
        EXPECT_EQ(column(f.zy_cds, "zymc"), QStringList({"李娜"}));
        d.reject();
    });
    EXPECT_EQ(finder.PickStaff(QString(), false), QString()) << "closing chooses nobody";
    // A position nobody holds selects "全部".
    dialogs().expectModal(QStringLiteral("zyxz_f"), [&](QDialog& d) {
        auto& f = static_cast<Tzyxz_f&>(d);
        EXPECT_EQ(f.zylb_cb->currentText(), QStringLiteral("全部"));
        EXPECT_TRUE(f.zylb_cb->isEnabled());
        f.zymc_edt->setText(QStringLiteral("李娜"));
        f.search();
        f.choose();
    });
    // PickStaff() returns the chosen name. The finder's dataset still stands on that person's row
    // after closing, so a caller can read further fields, such as the staff number, from it.
    EXPECT_EQ(finder.PickStaff(QStringLiteral("总经理"), true), QStringLiteral("李娜"));
    EXPECT_EQ(finder.zy_cds->FieldByName(QStringLiteral("zydm")).AsString().trimmed(), QStringLiteral("800002"));
}
