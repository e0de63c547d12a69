// The new-car business gross profit: the figures with the example of the account, a record with its
// lines saved and deleted together, and a save failing at its lines writing nothing.
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "reports/mlhsxs.h"
#include "reports/mlhsxsnr.h"
#include "reports/mlhsxsnrnew.h"
#include "reports/reportforms.h"
#include "testing/formstest.h"

#include <QLineEdit>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(NewCarGrossProfitFigures, TheExampleOfTheAccount) {
    const QVector<GrossProfitLine> lines{{S("整车销售收入"), 100000, 0, 0, 0, 0}, {S("财务账户收入"), 0, 0, 0, 14530, 10000}};
    const GrossProfitFigures r = NewCarGrossProfit({}, lines);
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.income, 100000);
    EXPECT_NEAR(r.s, 543.6, 1e-9);
    EXPECT_NEAR(r.khml, 84926.4, 1e-9);
    EXPECT_EQ(qRound64(r.mll * 100), 73);
    // One line: no income, no figures.
    EXPECT_FALSE(NewCarGrossProfit({}, {lines[0]}).ok);
    // Two total lines: only the first one's taxes count.
    QVector<GrossProfitLine> twice = lines;
    twice.append({S("财务账户收入"), 0, 0, 0, 99999, 0});
    EXPECT_NEAR(NewCarGrossProfit({}, twice).khml, 84926.4, 1e-9);
    // The material subtotal takes the rebate adjustment, the outbound cost the actual rebate.
    const GrossProfitFigures m =
        NewCarGrossProfit({{"zjclcb_clcgjzh", 1000}, {"zjclcb_zjcfl_zr_sj", 30}, {"zjclcb_zjcfl_zr_zrtz", 70}}, lines);
    EXPECT_DOUBLE_EQ(m.zjclcb_xj, 1070);
    EXPECT_DOUBLE_EQ(m.co, 1030);
    EXPECT_DOUBLE_EQ(m.ch, 1070);
}

class NewCarGrossProfitRecords : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterReportForms();
    }
    // A new record with the account's two example lines, saved.
    void saveExample(Txsywmlhsmlf* list, const char* expected) {
        dialogs().expectModal(QStringLiteral("xsywmlhsnrf"), [&](QDialog& d) {
            auto& f = static_cast<Txsywmlhsnrf&>(d);
            const std::tuple<const char*, double, double, double> lines[] = {{"整车销售收入", 100000, 0, 0},
                                                                             {"财务账户收入", 0, 14530, 10000}};
            for (const auto& [kind, income, out, in] : lines) {
                dialogs().expectModal(QStringLiteral("xsywmlhsnr_newf"), [&](QDialog& l) {
                    ClientDataSet* ds = static_cast<Txsywmlhsnr_newf&>(l).master();
                    ds->FieldByName(QStringLiteral("srbf")).SetAsString(S(kind));
                    ds->FieldByName(QStringLiteral("zcxssr")).SetAsFloat(income);
                    ds->FieldByName(QStringLiteral("xxs")).SetAsFloat(out);
                    ds->FieldByName(QStringLiteral("jxs")).SetAsFloat(in);
                    static_cast<Txsywmlhsnr_newf&>(l).save_btn->run();
                });
                f.addLine();
            }
            if (expected) dialogs().expectInfo(S(expected));
            f.saveClick();
            if (f.isVisible()) f.reject();
        });
        list->newClick();
    }
    // The example saved, the list read again and the record opened from it: its form to what the test
    // does there.
    void inSavedExample(const std::function<void(Txsywmlhsnrf&)>& inForm) {
        auto* list = new Txsywmlhsmlf;
        list->show();
        saveExample(list, "信息保存成功。");
        list->SearchAction->run();
        dialogs().expectModal(QStringLiteral("xsywmlhsnrf"),
                              [&](QDialog& d) { inForm(static_cast<Txsywmlhsnrf&>(d)); });
        list->openClick();
        delete list;
    }
};

TEST_F(NewCarGrossProfitRecords, ARecordIsSavedAndDeletedWithItsLines) {
    auto* list = new Txsywmlhsmlf;
    list->show();
    saveExample(list, "信息保存成功。");
    EXPECT_EQ(rows(QStringLiteral("select yf, khml, mll from xsywmlhsml where jxsh = '100001'"),
                   QStringLiteral(":")),
              QStringLiteral("202612:84926.4:0.73"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsywmlhsnr n join xsywmlhsml m on m.zyh = n.zyh and m.jxsh = "
                                   "n.jxsh")),
              2);
    list->SearchAction->run();
    dialogs().expectAnswer(S("提示"), S("确认要删除吗？"), true);
    dialogs().expectInfo(S("该信息删除成功。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsywmlhsml")) + count(QStringLiteral("select count(*) from "
                                                                                            "xsywmlhsnr")),
              0);
    delete list;
}

// Closing a stored record with a line deleted and not saved asks nothing (only the header is asked
// about) and writes nothing.
TEST_F(NewCarGrossProfitRecords, ClosingARecordAsksAboutItsHeaderOnlyNotItsLines) {
    inSavedExample([&](Txsywmlhsnrf& f) {
        ASSERT_EQ(f.Lines->RecordCount(), 2);
        dialogs().expectAnswer(S("提示"), S("确认要删除该信息吗？"), true);
        f.deleteLine();
        f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsywmlhsnr")), 2);
}

// A header input that is no number: the save tells it and "信息保存失败", writes nothing and keeps the
// record form open.
TEST_F(NewCarGrossProfitRecords, AnInputThatIsNoNumberIsToldAndNothingIsWritten) {
    inSavedExample([&](Txsywmlhsnrf& f) {
        auto* input = qobject_cast<QLineEdit*>(f.control(QStringLiteral("zjclcb_yj")));
        ASSERT_NE(input, nullptr);
        input->setText(QStringLiteral("abc"));
        dialogs().expectError(S("“abc”不是有效的数字。")).expectInfo(S("信息保存失败"));
        f.saveClick();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        f.master()->CancelUpdates();
        f.reject();
    });
    EXPECT_EQ(rows(QStringLiteral("select khml, zjclcb_yj from xsywmlhsml"), QStringLiteral(":")),
              QStringLiteral("84926.4:"));
}

TEST_F(NewCarGrossProfitRecords, ASaveFailingAtItsLinesWritesNoHeader) {
    exec(QStringLiteral("create trigger refuse_line before insert on xsywmlhsnr begin select raise(abort, 'injected "
                        "failure'); end"));
    auto* list = new Txsywmlhsmlf;
    list->show();
    dialogs().setLenient(true);
    saveExample(list, nullptr);
    dialogs().setLenient(false);
    EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsywmlhsml")), 0);
    delete list;
}

} // namespace
