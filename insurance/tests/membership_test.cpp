// Extended-warranty memberships: the amortisation, the save's refusals and numbering per month and
// station, collecting and revoking as ledger rows with the fee locked, and a collect that fails half-way.
#include "core/datam.h"
#include "insurance/bxrules.h"
#include "insurance/insuranceforms.h"
#include "insurance/ycwy.h"
#include "insurance/ycwyrules.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Checks the amortisation as a plain function, then drives the membership list and its modal edit
// form with scripted dialogs. A test opens the list, queues a handler and the messages it expects,
// and then clicks; the handler runs inside that click while the modal is open, so the queueing has
// to come first. List and form share the dataset khxx_cds, which is why handlers read and write
// form values through it. Stored results are read back with SQL, independent of what the form
// shows.
TEST(MembershipRules, Amortisation) {
    // a leap year's 1 March to 1 March three years later counts 35 months
    std::optional<Amortisation> a =
        Amortise({"20280301", "20310301", "360", "60", "100", "202805"});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->qyys, 35);
    // 360 / 35 = 10.29, which becomes the whole amount 10. March to May 2028 makes 3 months, so 3
    // * 10 = 30 falls on the first month and 35 - 3 = 32 months remain for ftjsyf.
    EXPECT_EQ(a->yftje, 10.0);
    EXPECT_EQ(a->ftqsje_sl, 3);
    EXPECT_EQ(a->qsyje, 30.0);
    EXPECT_EQ(a->ftjsyf, QStringLiteral("203101")); // 32 months after May 2028
    EXPECT_DOUBLE_EQ(a->bhsxfje, 300);
    EXPECT_DOUBLE_EQ(a->jyje, 200);
    // what stops the computation
    const MembershipTerms stops[] = {{"2028031", "20310301", "360", "", "", ""},
                                     {"20280230", "20310301", "360", "", "", ""},
                                     {"20280301", "20310301", "abc", "", "", ""}};
    // The rows fail on a seven-digit date, on 30 February and on a fee that is not a number. The
    // streamed values tell which row broke.
    for (const MembershipTerms& t : stops)
        EXPECT_FALSE(Amortise(t)) << t.qsrq.toStdString() << " " << t.hyf.toStdString();
    // without a first month the first-month values are left alone; a fee rounds half up
    a = Amortise({"20260101", "20260401", "5", "", "", ""});
    ASSERT_TRUE(a);
    // The 90 days from 1 January to 1 April fall short of three average months of 30.4375 days,
    // hence 2. Then 5 / 2 = 2.5 must give 3; rounding half to even would give 2.
    EXPECT_EQ(a->qyys, 2);
    EXPECT_EQ(a->yftje, 3.0);
    EXPECT_FALSE(a->ftqsje_sl);
}

class Memberships : public FormsTest {
  protected:
    // RegisterInsuranceForms() takes no registry argument, so the registry passed in is made the
    // current one before the call.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterInsuranceForms();
    }
    // Returns a list that has already searched, so its dataset holds rows. The caller deletes it.
    Tkhxx_ycwy_f* openList() {
        auto* list = new Tkhxx_ycwy_f;
        list->show();
        list->search();
        return list;
    }
    static void put(ClientDataSet* ds, const char* f, const QString& v) { SetPolicyText(ds, f, v); }
};

// The list's first column numbers the rows, centred, red on the focused cell and green elsewhere;
// the current row is painted sky blue.
TEST_F(Memberships, TheListNumbersItsRowsAndPaintsTheCurrentRowSkyBlue) {
    Tkhxx_ycwy_f* list = openList();
    DataGrid* grid = list->grid();
    ASSERT_EQ(list->khxx_cds->RecordCount(), 2);
    ASSERT_EQ(grid->visibleCaptions().value(0), S("序号"));
    const int number = grid->modelColumnOf(QStringLiteral("XH"));
    const int name = grid->modelColumnOf(QStringLiteral("czmc"));
    const int chassis = grid->modelColumnOf(QStringLiteral("dph"));
    grid->resize(900, 300);
    // The focus goes to the name column of the second row. The chassis cell sampled below is thus
    // in the current row without being the focused cell, so its colour is that of the row.
    grid->setCurrentIndex(grid->model()->index(1, name));
    grid->setFocus();
    QApplication::processEvents();
    // Samples two pixels inside the cell's top left corner, away from its border. visualRect()
    // gives viewport coordinates, so the grab is taken of the viewport and not of the whole grid.
    auto colourAt = [grid](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return grid->viewport()->grab().toImage().pixelColor(r.left() + 2, r.top() + 2);
    };
    const QColor sky(0xa6, 0xca, 0xf0);
    EXPECT_EQ(colourAt(1, chassis), sky);
    EXPECT_NE(colourAt(0, chassis), sky);
    const Field& xh = *list->khxx_cds->FindField(QStringLiteral("XH"));
    for (bool focused : {false, true}) {
        CellStyle style;
        CellContext c{*list->khxx_cds, 1, xh, QVariant(), focused, true, focused};
        // The painter is called directly, once per focus state. Row index 1 with an empty value
        // must still give "2", so the number comes from the row's position and not from field
        // data.
        grid->cellPainter()(c, style);
        EXPECT_EQ(style.text, QStringLiteral("2"));
        EXPECT_EQ(style.alignment, Qt::AlignCenter);
        EXPECT_EQ(style.foreground, focused ? QColor(Qt::red) : QColor(Qt::darkGreen));
    }
    EXPECT_NE(number, -1);
    delete list;
}

// The saves, numbers and ledger batches on SQLite and, when TARVIK_TEST_PG names a server, on PostgreSQL.
using MembershipsOnEveryBackend = OnBackend<Memberships>;

TEST_P(MembershipsOnEveryBackend, TheSaveRefusesInOrderAndNumbersPerMonth) {
    Tkhxx_ycwy_f* list = openList();
    ASSERT_EQ(list->khxx_cds->RecordCount(), 2);
    ClientDataSet* ds = list->khxx_cds;
    const std::pair<const char*, const char*> fills[] = {
        {"xsy", "张伟"}, {"czmc", "赵先生"}, {"dph", "LVIN00000000000A1"}, {"pp", "远澜"}, {"xh", "远澜S5"},
        {"Sjh1", "13800000009"}, {"lb", "安心无忧"}, {"nx", "6年/15万公里"}, {"qsrq", "20261217"},
        {"jsrq", "20291217"}, {"hyf", "3600"}};
    const auto checks = MembershipSaveChecks(false, false);
    dialogs().expectModal(QStringLiteral("khxx_ycwl_xg_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhxx_ycwl_xg_f&>(d);
        EXPECT_EQ(PolicyText(ds, "xsbm"), S("销售部"));
        EXPECT_EQ(PolicyText(ds, "cl"), S("新车首保"));
        put(ds, "xsbm", QString());
        dialogs().expectInfo(S(checks[0].second));
        form.saveClick();
        put(ds, "xsbm", S("售后部"));
        for (int i = 0; i < int(std::size(fills)); ++i) {
            // A save is refused for the field still empty, which is then filled so that the next
            // save reaches the next check. Entries 0 to 4 use checks 1 to 5, entries 5 to 10 use
            // checks 7 to 12; check 6 is skipped.
            dialogs().expectInfo(S(checks[i < 5 ? i + 1 : i + 2].second)); // 车龄 is preset
            form.saveClick();
            put(ds, fills[i].first, S(fills[i].second));
        }
        // Once jfrq is set, fkfs and jfdh are demanded as well, in that order. The second
        // membership below leaves all three untouched and is saved.
        put(ds, "jfrq", QStringLiteral("20261217"));
        dialogs().expectInfo(S("收款方式不能为空！"));
        form.saveClick();
        put(ds, "fkfs", S("现金"));
        dialogs().expectInfo(S("收款单号不能为空！"));
        form.saveClick();
        put(ds, "jfdh", QStringLiteral("YB0001"));
        dialogs().expectInfo(S("保存成功！"));
        form.saveClick();
        EXPECT_EQ(PolicyText(ds, "bh"), QStringLiteral("2026120003"));
        // 17 December 2026 to 17 December 2029 spans a leap day: 1096 days, just over 36 average
        // months. The 1095 days in the amortisation test give 35.
        EXPECT_EQ(PolicyText(ds, "qyys"), QStringLiteral("36"));
        d.reject();
    });
    list->newClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_khxx_ycwy where bh = '2026120003' and fwzh = '100001'")), 1);
    // the first of another month starts at 0001
    setToday(QStringLiteral("20270105"));
    dialogs().expectModal(QStringLiteral("khxx_ycwl_xg_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhxx_ycwl_xg_f&>(d);
        for (const auto& [f, v] : fills)
            put(ds, f, S(v));
        dialogs().expectInfo(S("保存成功！"));
        form.saveClick();
        // qsrq is still 20261217 here, so the prefix 202701 follows the current date and not the
        // start of the membership.
        EXPECT_EQ(PolicyText(ds, "bh"), QStringLiteral("2027010001"));
        d.reject();
    });
    list->newClick();
    delete list;
}

TEST_P(MembershipsOnEveryBackend, CollectingAndRevokingAreLedgerRowsAndLockTheFee) {
    Tkhxx_ycwy_f* list = openList();
    ClientDataSet* ds = list->khxx_cds;
    ASSERT_TRUE(ds->Locate(QStringLiteral("bh"), QStringLiteral("2026120002")));
    dialogs().expectModal(QStringLiteral("khxx_ycwl_xg_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhxx_ycwl_xg_f&>(d);
        EXPECT_EQ(form.sk_btn->text(), S("收款"));
        // An open edit alone blocks collecting; Cancel() drops it so that the second click gets as
        // far as the question.
        ds->Edit();
        put(ds, "Bz3", S("改"));
        dialogs().expectInfo(S("有数据已被修改，请先保存单据，再进行收款！"));
        form.collectClick();
        ds->Cancel();
        dialogs().expectAnswer(S("请问"), S("确定收款吗？\n收款后“会员费”、“收款方式”、“付款日期”将不允许修改。"), true);
        dialogs().expectInfo(S("收款成功！ "));
        form.collectClick();
        EXPECT_EQ(form.sk_btn->text(), S("撤销收款"));
        EXPECT_TRUE(static_cast<QLineEdit*>(form.control(QStringLiteral("hyf")))->isReadOnly());
        EXPECT_FALSE(form.control(QStringLiteral("fkfs"))->isEnabled());
        dialogs().expectAnswer(S("请问"), S("确定撤销收款吗？"), true);
        dialogs().expectInfo(S("撤销收款成功！ "));
        form.collectClick();
        EXPECT_EQ(form.sk_btn->text(), S("收款"));
        EXPECT_FALSE(static_cast<QLineEdit*>(form.control(QStringLiteral("hyf")))->isReadOnly());
        d.reject();
    });
    list->editClick();
    // Ordered by lsh, the first row is the collection and the last its reversal. Revoking adds a
    // row of -2400 and leaves the first in place, so the two sum to zero.
    EXPECT_EQ(text("select cast(SRJE as integer) from T_ZMWL where WTSH = '2026120002' order by lsh limit 1"),
              QStringLiteral("2400"));
    EXPECT_EQ(text("select cast(SRJE as integer) from T_ZMWL where WTSH = '2026120002' order by lsh desc limit 1"),
              QStringLiteral("-2400"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_ZMWL where WTSH = '2026120002'")), 2);
    EXPECT_EQ(text("select coalesce(skr, '') from t_khxx_ycwy where bh = '2026120002'"), QString());
    // a collected membership is not deleted
    ASSERT_TRUE(ds->Locate(QStringLiteral("bh"), QStringLiteral("2026120001")));
    dialogs().expectInfo(S("请先“撤销付款”再进行删除！"));
    list->deleteClick();
    delete list;
}

TEST_P(MembershipsOnEveryBackend, ACollectFailingAtItsSecondStatementWritesNoLedgerRow) {
    // The failure is set on the update of the membership, so the ledger insert has already run
    // when it strikes. The count of 0 below holds only if both statements share one transaction.
    InjectFailure(client().server(), GetParam(), "update", "t_khxx_ycwy", true);
    Tkhxx_ycwy_f* list = openList();
    ClientDataSet* ds = list->khxx_cds;
    ASSERT_TRUE(ds->Locate(QStringLiteral("bh"), QStringLiteral("2026120002")));
    dialogs().expectModal(QStringLiteral("khxx_ycwl_xg_f"), [&](QDialog& d) {
        auto& form = static_cast<Tkhxx_ycwl_xg_f&>(d);
        dialogs().expectAnswer(S("请问"), S("确定收款吗？\n收款后“会员费”、“收款方式”、“付款日期”将不允许修改。"), true);
        dialogs().expectError(S("对不起，收款失败！ "));
        form.collectClick();
        d.reject();
    });
    list->editClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_ZMWL where WTSH = '2026120002'")), 0);
    delete list;
}

TARVIK_ON_EVERY_BACKEND(MembershipsOnEveryBackend);

} // namespace
