// The service card list on the demo cards: the filters, the totals of valid cards, the card in the
// simulated reader shown, a card cancelled and a cancellation undone.

#include "core/datam.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "devices/IcCard_U.h"
#include "devices/Icgl_bk_u.h"
#include "devices/Icgl_cz_u.h"
#include "devices/Icgl_u.h"
#include "devices/Icxx_u.h"
#include "devices/tests/cardsamples.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/fakedevices.h"
#include "platform/devices/simulatorwindow.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/linkpicker.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The common ground of the card tests: a logged-in client with the reader's parameter loaded, and
// two helpers that read results back, one from a form's data set and one straight from the server.
class CardsTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        // ReadCard, WriteCard and ReadCardSerial are handed this value in the tests below, so it
        // has to be set before the first of them touches a reader.
        ICCardParameter = SystemParameter(QStringLiteral("IC")); // as the main window reads it
    }
    // Collects one field over the whole data set, in its present order. The walk leaves the data
    // set at its end, so a caller that needs a current row has to position it again. Trimming
    // drops the padding of stored values.
    QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
        return out;
    }
    // Asks the server and not a form's data set, so it shows what was really stored. The two
    // values come joined by a slash, as in 1500/2000.
    QString balance000451() {
        return client().server().rows(QStringLiteral("select KYYE, LJCZYE from T_ICXX where ICBH = '000451'"),
                                      "/");
    }
};

} // namespace

// 序号 numbers the rows from 1; the current row is sky blue but for the focused cell.
TEST_F(CardsTest, TheListNumbersItsRowsAndPaintsTheCurrentRowSkyBlue) {
    TIcgl_f form;
    form.resize(1200, 500);
    form.show();
    form.SearchAction->run();
    DataGrid* grid = form.grid();
    ASSERT_EQ(grid->visibleCaptions().value(0), QStringLiteral("序号"));
    const int number = grid->modelColumnOf(QStringLiteral("XH"));
    const int name = grid->modelColumnOf(QStringLiteral("KHMC"));
    const int plate = grid->modelColumnOf(QStringLiteral("CPH"));
    // The third row's name cell becomes the current one and takes the focus, so the row holds both
    // a focused cell and ordinary cells to compare.
    grid->setCurrentIndex(grid->model()->index(2, name));
    grid->setFocus();
    // Paints the viewport into an image and reads one pixel two steps in from the cell's top left
    // corner, where the background shows rather than the text.
    auto colourAt = [grid](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return grid->viewport()->grab().toImage().pixelColor(r.left() + 2, r.top() + 2);
    };
    const QColor sky(0xa6, 0xca, 0xf0);
    // Three pixels settle the rule: another cell of the current row is sky blue, the focused cell
    // of that row is not, and the same column one row up is not.
    EXPECT_EQ(colourAt(2, plate), sky);
    EXPECT_NE(colourAt(2, name), sky) << "the focused cell keeps its own look";
    EXPECT_NE(colourAt(1, plate), sky);
    // The number painted in each row of the number column.
    const Field& xh = *form.Icxx_cds->FindField(QStringLiteral("XH"));
    // Rows 0 and 6 are the first and last of the seven demo cards and must read 1 and 7. The
    // cell's own value is passed as an empty QVariant, so the number has to come from the row's
    // position.
    for (int row : {0, 6}) {
        CellStyle style;
        CellContext c{*form.Icxx_cds, row, xh, QVariant(), false};
        grid->cellPainter()(c, style);
        EXPECT_EQ(style.text, QString::number(row + 1));
        EXPECT_EQ(style.alignment, Qt::AlignCenter);
        EXPECT_EQ(style.foreground, QColor(Qt::darkGreen));
    }
    EXPECT_NE(number, -1);
}

// Each date filter stands on one line: its check box, the first date, "～" and the second date, in
// that order, each range on a line of its own in the query panel.
TEST_F(CardsTest, EachDateFilterStandsOnOneLine) {
    TIcgl_f form;
    form.resize(1200, 700);
    form.show();
    // The layout is settled by the event loop, so pending events are handled before positions are
    // read.
    QApplication::processEvents();
    // Centres are mapped into the form's coordinates, because widgets under different parents
    // cannot be compared directly. Using centres lets a check box and a date box differ in height
    // and still count as one line.
    const auto centre = [&](QWidget* w) { return w->mapTo(&form, w->rect().center()); };
    for (auto [check, from, to] : {std::tuple<QWidget*, QWidget*, QWidget*>{form.fkrq_chk, form.fkrq1, form.fkrq2},
                                   std::tuple<QWidget*, QWidget*, QWidget*>{form.czrq_chk, form.czrq1, form.czrq2}}) {
        SCOPED_TRACE(check->objectName().toStdString());
        EXPECT_EQ(centre(from).y(), centre(check).y());
        EXPECT_EQ(centre(to).y(), centre(check).y());
        EXPECT_LT(centre(check).x(), centre(from).x());
        EXPECT_LT(centre(from).x(), centre(to).x());
        // This takes the first label found under the date's parent. It works while each range has
        // a parent of its own whose first label is the "～"; another label placed before it would
        // fail the text check.
        auto* tilde = from->parentWidget()->findChild<QLabel*>();
        ASSERT_NE(tilde, nullptr);
        EXPECT_EQ(tilde->text(), QStringLiteral("～"));
        EXPECT_LT(centre(from).x(), centre(tilde).x());
        EXPECT_LT(centre(tilde).x(), centre(to).x());
    }
}

TEST_F(CardsTest, TheFiltersFindTheDealersCards) {
    TIcgl_f form;
    // A case sets a single filter on a form whose filters were just cleared, and names the card
    // numbers the search must then list, in order.
    struct Case {
        const char* name;
        std::function<void()> set;
        QStringList numbers;
    };
    // The customer 何先生 has cards, yet the name 何 finds none, since the name filter matches in
    // full. For the issue dates the first day counts too: a card issued on 20261101 is found by a
    // range that starts on that day.
    const Case cases[] = {
        {"all", [] {}, {"000451", "000452", "000453", "000454", "000455", "000456", "000457"}},
        {"company cards", [&] { form.Icklb_cmb->setCurrentIndex(2); }, {"000452"}},
        {"cancelled", [&] { form.Ickzt_cmb->setCurrentIndex(2); }, {"000454", "000456"}},
        {"card number", [&] { form.Ickh_edt->setText(QStringLiteral("000453")); }, {"000453"}},
        {"a name is exact", [&] { form.khmc_edt->setText(QStringLiteral("何")); }, {}},
        {"plate", [&] { form.cph_edt->setText(QStringLiteral("浙A33333")); }, {"000456", "000457"}},
        {"outlet", [&] { form.Edit4->setText(QStringLiteral("01")); }, {"000453"}},
        {"issue dates", [&] {
             form.fkrq_chk->setChecked(true);
             form.fkrq1->setDate(QDate(2026, 11, 1));
             form.fkrq2->setDate(QDate(2026, 11, 30));
         }, {"000451", "000452"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filters add up, so what an earlier case set is undone first; index 0 of the two lists
        // means no restriction. The dates themselves may stay, because an unticked box leaves them
        // out of the search.
        form.Icklb_cmb->setCurrentIndex(0);
        form.Ickzt_cmb->setCurrentIndex(0);
        for (QLineEdit* e : {form.Ickh_edt, form.khmc_edt, form.cph_edt, form.Edit4})
            e->clear();
        form.fkrq_chk->setChecked(false);
        c.set();
        form.SearchAction->run();
        EXPECT_EQ(column(form.Icxx_cds, "ICBH"), c.numbers);
    }
    // The last case left its November range switched on. Card 000454 was issued on 2026/10/01 and
    // would not be found with it.
    form.fkrq_chk->setChecked(false);
    form.Ickh_edt->setText(QStringLiteral("000454"));
    form.SearchAction->run();
    // DisplayText gives what the grid shows and not what is stored: the state as a word, the
    // balance with two decimals, the date with slashes.
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("ZT")).DisplayText(), QStringLiteral("注销"));
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("KYYE")).DisplayText(), QStringLiteral("300.00"));
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("FKRQ")).DisplayText(), QStringLiteral("2026/10/01"));
}

// TotalsAction fills the data set of the page that is open, so the tab is chosen before each run.
// The counts 2, 1 and 1 make four valid cards out of seven, and the second page has four issue
// dates to match.
TEST_F(CardsTest, TotalsCountValidCardsOnly) {
    TIcgl_f form;
    form.Tabs->setCurrentIndex(1);
    form.TotalsAction->run();
    EXPECT_EQ(column(form.byCategory_cds, "ICLB"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(form.byCategory_cds, "SL"), QStringList({"2", "1", "1"}));
    form.Tabs->setCurrentIndex(2);
    form.TotalsAction->run();
    EXPECT_EQ(column(form.byDate_cds, "FKRQ"), QStringList({"20261101", "20261115", "20261205", "20261212"}));
}

TEST_F(CardsTest, CancellingAndUndoing) {
    TIcgl_f form;
    form.Ickh_edt->setText(QStringLiteral("000451"));
    form.SearchAction->run();
    // The first question is answered with no, and the state on the server must still be 1
    // afterwards.
    dialogs().expectAnswer(QStringLiteral("请问"),
                           QStringLiteral("何先生的充值服务卡还有可用余额1500元。\n此卡注销之后将不能使用，你确定要注销吗？"),
                           false);
    form.CancelAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = '000451'").toString(), QStringLiteral("1"));
    dialogs().expectAnswer(QStringLiteral("请问"),
                           QStringLiteral("何先生的充值服务卡还有可用余额1500元。\n此卡注销之后将不能使用，你确定要注销吗？"),
                           true);
    dialogs().expectInfo(QStringLiteral("充值服务卡注销成功！  "));
    form.CancelAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = '000451'").toString(), QStringLiteral("2"));
    // The list is not searched again between the two runs, so the form must already know the new
    // state of its current row and refuse without asking.
    dialogs().expectInfo(QStringLiteral("此卡已经注销或报废，不能再次注销！  "));
    form.CancelAction->run();
    // Undoing starts from the same row, now with state 2, and brings it back to 1 after a yes.
    dialogs().expectAnswer(QStringLiteral("请问"), QStringLiteral("何先生的充值服务卡是“注销”状态，你确定要撤销吗？"), true);
    dialogs().expectInfo(QStringLiteral("充值服务卡撤销成功！  "));
    form.UndoAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = '000451'").toString(), QStringLiteral("1"));
    // A card replaced by a reissue stays cancelled.
    form.Ickh_edt->setText(QStringLiteral("000456"));
    form.SearchAction->run();
    // State 2 alone does not allow an undo: this card was replaced by another, and bringing it
    // back would leave two usable cards for one balance.
    dialogs().expectInfo(QStringLiteral("此卡已补卡，不能撤销！  "));
    form.UndoAction->run();
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = '000456'").toString(), QStringLiteral("2"));
}

TEST_F(CardsTest, TheCardInTheReaderIsShown) {
    FakeCardReader reader;
    TIcgl_f form;
    form.SearchAction->run();
    // A fresh FakeCardReader has a card lying on it with no data, which is reported as an error
    // and opens no window.
    dialogs().expectError(QStringLiteral("充值服务卡上无数据！  "));
    form.CheckAction->run(); // a blank card
    CardFields card;
    card.DPH = QStringLiteral("LYLE3CA26TK000199");
    card.ICLB = QStringLiteral("1");
    card.KHMC = QStringLiteral("何先生");
    card.KYYE = QStringLiteral("1500");
    card.FKRQ = QStringLiteral("20261101");
    // The serial ties the card to its row: this one belongs to card 000451, which the list must be
    // standing on after the check.
    reader.serial = 305419896;
    ASSERT_EQ(WriteCard(ICCardParameter, card), kCardWritten);
    // The callback runs while the modal window is open. The cast relies on the window's name, so
    // the name and the type have to be changed together.
    dialogs().expectModal(QStringLiteral("ICCard_Xx_f"), [](QDialog& d) {
        auto& view = static_cast<TICCard_Xx_f&>(d);
        // The window turns codes into words, category 1 into 个人卡 and 20261101 into 2026-11-01. A
        // field that was not written to the card shows as empty.
        EXPECT_EQ(view.text(QStringLiteral("类别")), QStringLiteral("个人卡"));
        EXPECT_EQ(view.text(QStringLiteral("发卡日期")), QStringLiteral("2026-11-01"));
        EXPECT_EQ(view.text(QStringLiteral("最近扣款")), QString());
        EXPECT_EQ(view.stateLabel->text(), QStringLiteral("正常"));
    });
    form.CheckAction->run();
    EXPECT_EQ(form.Icxx_cds->FieldByName(QStringLiteral("ICBH")).AsString().trimmed(), QStringLiteral("000451"));
    reader.cardPresent = false;
    dialogs().expectError(QStringLiteral("读写器寻卡失败！"));
    form.CheckAction->run();
}

// ---------------------------------------------------------------- issuing a card

namespace {

// Puts twelve fields of a card into one line so that a card can be compared before and after an
// operation. A field added to CardFields takes part in that comparison once it is listed here.
QString cardText(const CardFields& c) {
    return QStringList{c.DPH, c.CPH, c.LJJF, c.KYJF, c.ICLB, c.KHH, c.KHMC, c.LJCZYE, c.KYYE, c.Password, c.FKRQ, c.FKR}
        .join(QLatin1Char('|'));
}

// LastCard() hands out what the latest read brought, so the read has to come first. The check is
// an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
CardFields cardInReader() {
    EXPECT_EQ(ReadCard(ICCardParameter), kCardRead);
    return LastCard();
}

// A blank card no row holds (the simulated reader's own serial is 何先生's card 000451).
constexpr quint32 kBlankCard = 305419999;

// A personal card for 何先生's car, 500 paid, 50 given, 10 points.
void fillPersonal(TIcxx_f& d) {
    // Setting the number by hand makes 000458 certain for the checks that follow. Tests about the
    // proposed number call fillPersonalCard alone, which leaves the box as it is.
    d.ICBH->setText(QStringLiteral("000458"));
    fillPersonalCard(d);
}

} // namespace

// The proposal of the issue dialog, drawn on the server, for each highest number of the outlet.
TEST_F(CardsTest, TheNextNumberKeepsTheWidthAndStopsAtLetters) {
    FakeCardReader reader;
    // Leading zeros are kept, so 0099 gives 0100, while 999 grows to 1000. A letter or a dash
    // anywhere gives no proposal, and the empty string stands for an outlet without cards.
    const std::pair<const char*, const char*> cases[] = {
        {"000457", "000458"}, {"0099", "0100"}, {"999", "1000"}, {"B0042", ""}, {"0042b", ""}, {"", ""}, {"12-3", ""},
    };
    auto& db = client().server();
    for (const auto& [highest, next] : cases) {
        // The highest number counts over all of the outlet's cards, so the rows of the previous
        // case have to go, together with whatever sys_docno remembers.
        db.exec(QStringLiteral("delete from T_ICXX where FWZH = '100001'; delete from sys_docno"));
        if (*highest)
            db.exec(QStringLiteral(
                        "insert into T_ICXX (FWZH, FC, IDNO, ICBH, ZT) values ('100001', '', '1', '%1', '1')")
                        .arg(QString::fromUtf8(highest)));
        // The dialog is made new for each case, because the number is proposed when it opens.
        TIcxx_f d;
        d.show();
        EXPECT_EQ(d.ICBH->text(), QString::fromUtf8(next)) << highest;
    }
}

// The proposal is only offered: dialogs closed without saving leave no gap in the printed numbers, and
// the next dialog after a save goes on from the stored card.
TEST_F(CardsTest, IssuingProposesTheNextNumberOfTheOutletAndACancelledDialogBurnsNone) {
    FakeCardReader reader;
    // If opening a dialog used up a number, the second round would show 000459 and the third
    // 000460.
    for (int i = 0; i < 3; ++i) {
        TIcxx_f d;
        d.show();
        EXPECT_EQ(d.ICBH->text(), QStringLiteral("000458")) << "the demo's highest number is 000457; dialog " << i;
        EXPECT_EQ(d.serial, QStringLiteral("305419896"));
        d.reject();
    }
    // The proposal comes from the server and the serial from the reader, so a missing card must
    // empty the serial and leave the number alone.
    reader.cardPresent = false;
    {
        TIcxx_f d;
        d.show();
        EXPECT_EQ(d.ICBH->text(), QStringLiteral("000458")) << "the cancelled dialogs took no number";
        EXPECT_EQ(d.serial, QString()) << "no card: an empty serial and no message";
    }
    reader.cardPresent = true;
    // The earlier serial belongs to a card that has a row already, and a save with it would be
    // refused. This one is free.
    reader.serial = 305419999;
    {
        TIcxx_f d;
        d.show();
        // The number box is not touched here, so what gets stored is the proposed 000458.
        fillPersonalCard(d);
        dialogs().expectInfo(QStringLiteral("充值服务卡信息保存成功！  "));
        ASSERT_TRUE(d.save());
        EXPECT_EQ(client().server().scalar("select IDNO from T_ICXX where ICBH = '000458'").toString().trimmed(),
                  QStringLiteral("305419999"));
    }
    {
        TIcxx_f d;
        d.show();
        EXPECT_EQ(d.ICBH->text(), QStringLiteral("000459"));
    }
    // A highest number with a letter proposes nothing.
    client().server().exec(QStringLiteral("insert into T_ICXX (FWZH, FC, IDNO, ICBH, ZT) values ('100001', '', '1', "
                                          "'B0042', '1')"));
    // B0042 now ranks as the outlet's highest number, above 000459. The dialog does not fall back
    // to the highest number made of digits.
    TIcxx_f d;
    d.show();
    EXPECT_EQ(d.ICBH->text(), QString());
}

TEST_F(CardsTest, EachIssueCheckRefusesInOrderAndStoresNothing) {
    FakeCardReader reader;
    // Each case spoils one thing in a dialog that is otherwise ready to save, then names the
    // message and the widget that must get the focus. A null focus means the focus is not checked.
    struct Case {
        const char* name;
        std::function<void(TIcxx_f&)> set;
        const char* caption;
        const char* text;
        const char* focus;
    };
    const Case cases[] = {
        {"no category", [](TIcxx_f& d) { d.Iclb_cmb->setCurrentIndex(-1); }, "警告", "充值服务卡类别没有输入，不能保存！   ",
         "Iclb_cmb"},
        {"a personal card without VIN", [](TIcxx_f& d) { d.DPH->clear(); }, "警告", "底盘号没有输入，不能保存！   ", "CPH"},
        {"a discount card without password", [](TIcxx_f& d) { d.Iclb_cmb->setCurrentIndex(2); }, "警告",
         "请输入打折卡密码！  ", "dzkmm_edt"},
        {"a discount card without the second password",
         [](TIcxx_f& d) {
             // Index 2 is the discount card in this list. In the query panel the same index means
             // company cards, because an entry for all cards comes first there.
             d.Iclb_cmb->setCurrentIndex(2);
             d.dzkmm_edt->setText(QStringLiteral("1234"));
         },
         "警告", "请输入验证密码！  ", "yzmm_edt"},
        {"passwords differ",
         [](TIcxx_f& d) {
             d.Iclb_cmb->setCurrentIndex(2);
             d.dzkmm_edt->setText(QStringLiteral("1234"));
             d.yzmm_edt->setText(QStringLiteral("1243"));
         },
         "警告", "验证密码错误！  ", "yzmm_edt"},
        {"a negative amount", [](TIcxx_f& d) { d.CZJE->setText(QStringLiteral("-600")); }, "警告",
         "充值金额不能为负数！  ", "CZJE"},
        {"no card at the save", [&reader](TIcxx_f&) { reader.cardPresent = false; }, "错误", "读写器寻卡失败！", nullptr},
        // Rows are found by their card's serial: a second row of one serial would take the first one's changes.
        {"a card already issued", [&reader](TIcxx_f&) { reader.serial = 305419896; }, "警告",
         "此卡已经发行，不能重复发卡！  ", nullptr},
    };
    const int rows = client().server().scalar("select count(*) from T_ICXX").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases change the reader itself, so its card, serial and contents are put back
        // before each dialog opens.
        reader.cardPresent = true;
        reader.serial = kBlankCard;
        reader.blocks.clear();
        TIcxx_f d;
        d.show();
        fillPersonal(d);
        c.set(d);
        dialogs().expect(QString::fromUtf8(c.caption), QString::fromUtf8(c.text));
        EXPECT_FALSE(d.save());
        if (c.focus) {
            EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(),
                      QString::fromLatin1(c.focus));
        }
        // The refusal has to come before the card is written, as a card with data but no row could
        // not be matched to anything.
        EXPECT_TRUE(reader.blocks.isEmpty()) << "the card was written";
    }
    // Both counts are taken once after all cases, so a row or a recharge record left behind by any
    // one of them shows up here.
    EXPECT_EQ(client().server().scalar("select count(*) from T_ICXX").toInt(), rows);
    EXPECT_EQ(client().server().scalar("select count(*) from T_ZMWL where KXXZ = '服务卡充值'").toInt(), 0);
}

TEST_F(CardsTest, AnIssuedCardHoldsWhatItsRowAndLedgerHold) {
    FakeCardReader reader;
    // The customer already has points in the demo data, so the check at the end is against this
    // value plus 10.
    const int points = client().server().scalar("select JFYE from T_CLXX where KHH = '100001000001'").toInt();
    reader.serial = kBlankCard;
    TIcxx_f d;
    d.show();
    fillPersonal(d);
    dialogs().expectInfo(QStringLiteral("充值服务卡信息保存成功！  "));
    ASSERT_TRUE(d.save());
    const CardFields card = cardInReader();
    // The balance is the 500 paid plus the 50 given, 550.00, while LJCZYE takes in the paid amount
    // alone, 500.00.
    EXPECT_EQ(card.KYYE, QStringLiteral("550.00"));
    EXPECT_EQ(card.LJCZYE, QStringLiteral("500.00"));
    EXPECT_EQ(card.KYJF, QStringLiteral("10"));
    EXPECT_EQ(card.KHMC, QStringLiteral("何先生"));
    auto& db = client().server();
    EXPECT_EQ(
        db.rows(QStringLiteral("select KYYE, LJCZYE, KYJF, ZT, IDNO from T_ICXX where ICBH = '000458'"), "/"),
        QStringLiteral("550/500/10/1/305419999"));
    // Money and points records refer to the card by IC and the last eight digits of its serial:
    // 305419999 becomes IC05419999. The gift has a record of its own, and sorting by amount puts
    // its 50 before the 500.
    EXPECT_EQ(
        db.rows(QStringLiteral(
                    "select SRJE, FKFS, KXXZ, WTSH from T_ZMWL where WTSH = 'IC05419999' order by SRJE"),
                "", ","),
        QStringLiteral("50赠送充值赠送IC05419999,500现金服务卡充值IC05419999"));
    EXPECT_EQ(db.rows(QStringLiteral("select JF, BZ from T_CLXX_JF where WTSH = 'IC05419999'"), ""),
              QStringLiteral("10购买充值服务卡，赠送积分10分"));
    EXPECT_EQ(db.scalar("select JFYE from T_CLXX where KHH = '100001000001'").toInt(), points + 10);
}

TEST_F(CardsTest, AFailingMoneyRecordLeavesNoRowNoLedgerAndTheCardAsBefore) {
    FakeCardReader reader;
    reader.serial = kBlankCard;
    // What is on the card before the save is kept as text, to be compared with a new read after
    // the failure.
    const QString before = cardText(cardInReader());
    // The trigger makes any insert into the money ledger fail, so the save breaks off partway
    // through its statements and has to take back the rest.
    client().server().exec(QStringLiteral(
        "create trigger aftersales.refuse_money before insert on T_ZMWL begin select raise(abort, 'injected failure'); end"));
    TIcxx_f d;
    d.show();
    fillPersonal(d);
    dialogs().expectError(QStringLiteral("充值服务卡信息保存出错！  "));
    EXPECT_FALSE(d.save());
    auto& db = client().server();
    // Card row, points record and card contents are checked separately, since the first two are
    // undone by the database and the card is not part of its transaction.
    EXPECT_EQ(db.scalar("select count(*) from T_ICXX where ICBH = '000458'").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from T_CLXX_JF where WTSH = 'IC05419999'").toInt(), 0);
    EXPECT_EQ(cardText(cardInReader()), before);
}

// Two workstations issue cards at once over the socket server: both are offered the next number, the
// other workstation stores its card first, and this one's save, before it writes the card, is stopped
// with the next number put into the box and said; saved again it stores that number. A number the
// operator typed that another card took meanwhile stays as typed and is refused.
class CardsOverSocket : public OverSocket<CardsTest> {};

namespace {

// The parameters of a company card without any money, as the second workstation would send them.
// The order counts as well as the names, because the same list is also addressed by position.
Params otherIssue(const QString& serial, const QString& number) {
    return Params{{"fwzh", "100001"}, {"fc", ""}, {"idno", serial}, {"icbh", number}, {"iclb", "2"},
                  {"dph", ""}, {"cph", ""}, {"khh", "100001000002"}, {"cl_dm", ""},
                  {"khmc", "杭州远澜汽车服务有限公司"}, {"khjb", ""}, {"gfyh", 100.0}, {"clyh", 100.0},
                  {"jf", 0}, {"ljczye", 0.0}, {"kyye", 0.0}, {"czje", 0.0}, {"zsje", 0.0},
                  {"rq", "20261218"}, {"sj", "09:30:00"}, {"czy", "李娜"}, {"memo", ""},
                  {"wtsh", QString(QStringLiteral("IC") + serial.right(8))}, {"bz", ""},
                  {"updaterq", "2026-12-18 09:30:00"}};
}

} // namespace

TEST_F(CardsOverSocket, TwoWorkstationsIssuingAtOnceStoreDifferentNumbers) {
    FakeCardReader reader;
    reader.serial = kBlankCard;
    // The second workstation has a connection of its own to the same server, so its card is stored
    // without this client hearing of it.
    OtherWorkstation other(client().server());
    TIcxx_f d;
    d.show();
    // This dialog has its number before the other card is stored, which is what makes the two
    // collide.
    ASSERT_EQ(d.ICBH->text(), QStringLiteral("000458"));
    // The other workstation's dialog is offered the same number and stores its card first.
    const DataPacket theirs = other.connection->getRecords(
        QStringLiteral("dsp_tmp"), QStringLiteral("exec sp_getbh 't_icxx', '100001', ''"), {});
    ASSERT_EQ(theirs.rows.size(), 1);
    EXPECT_EQ(theirs.rows[0][0].toString().trimmed(), QStringLiteral("000458"));
    // RunSqlBatch answers "1" when the whole batch was stored. Stopping here on another answer
    // matters, because without the other card there is no collision to test. The three zeros are
    // the paid amount, the gift and the points.
    ASSERT_EQ(RunSqlBatch(other.connection.get(),
                          CardIssueStatements(otherIssue(QStringLiteral("305419998"), QStringLiteral("000458")), 0, 0, 0)),
              QStringLiteral("1"));
    fillPersonalCard(d);
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("卡号000458已被使用，已改为000459，请核对后再保存！  "));
    // The first save ends without storing even though a free number was found: the operator is to
    // see 000459 before it is written to the card.
    EXPECT_FALSE(d.save());
    EXPECT_TRUE(reader.blocks.isEmpty()) << "the card was written";
    EXPECT_EQ(d.ICBH->text(), QStringLiteral("000459"));
    EXPECT_EQ(d.focusWidget(), d.ICBH);
    dialogs().expectInfo(QStringLiteral("充值服务卡信息保存成功！  "));
    // The second save goes through with nothing typed in between, so the number that the refusal
    // put into the box is the one stored.
    ASSERT_TRUE(d.save());
    EXPECT_EQ(client().server().rows(QStringLiteral("select ICBH, IDNO from T_ICXX where ICBH in ('000458', "
                                                    "'000459') order by ICBH"),
                                     "/"),
              QStringLiteral("000458/305419998,000459/305419999"));
    // A typed number another card took meanwhile is refused as typed.
    reader.serial = 305419997;
    // This part needs a blank card with another serial, as the previous one was just issued.
    reader.blocks.clear();
    TIcxx_f typed;
    typed.show();
    EXPECT_EQ(typed.ICBH->text(), QStringLiteral("000460"));
    fillPersonalCard(typed);
    // The typed number differs from the proposal 000460, which is how the dialog can tell that it
    // must not replace it by itself.
    typed.ICBH->setText(QStringLiteral("000470"));
    ASSERT_EQ(RunSqlBatch(other.connection.get(),
                          CardIssueStatements(otherIssue(QStringLiteral("305419996"), QStringLiteral("000470")), 0, 0, 0)),
              QStringLiteral("1"));
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("卡号000470已被使用，请重新输入卡号！  "));
    EXPECT_FALSE(typed.save());
    EXPECT_EQ(typed.ICBH->text(), QStringLiteral("000470"));
    EXPECT_TRUE(reader.blocks.isEmpty()) << "the card was written";
    // Nothing may be stored under this card's serial, neither with the typed number nor with
    // another one.
    EXPECT_EQ(client().server().scalar("select count(*) from T_ICXX where IDNO = '305419997'").toInt(), 0);
    // No expected message is left over, so each of the announced dialogs really appeared.
    EXPECT_EQ(dialogs().pending(), 0);
}

// The issue's statements over the socket, on every backend: all or nothing.
class CardIssueTransaction : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(CardIssueTransaction);

TEST_P(CardIssueTransaction, StoresTheRowAndLedgerTogetherOrNeither) {
    // The server runs on the backend given as the test's parameter, and the statements reach it
    // through a real socket connection.
    TestServer ts(TestData::Demo, GetParam());
    auto connection = ts.connectSocket();
    TestServer::logIn(*connection);
    // One number serves as serial, card number and the end of the ledger reference, so the records
    // of each issue can be counted apart from the others.
    auto row = [](const char* number) {
        return Params{{"fwzh", "100001"}, {"fc", ""}, {"idno", number}, {"icbh", number}, {"iclb", "1"},
                      {"dph", "LYLE3CA26TK000199"}, {"cph", "浙A12345"}, {"khh", "100001000001"},
                      {"cl_dm", "100001000001"}, {"khmc", "何先生"}, {"khjb", ""}, {"gfyh", 0.0}, {"clyh", 0.0},
                      {"jf", 10}, {"ljczye", 500.0}, {"kyye", 550.0}, {"czje", 500.0}, {"zsje", 50.0},
                      {"rq", "20261218"}, {"sj", "09:30:00"}, {"czy", "管理员"}, {"memo", ""},
                      {"wtsh", QString(QStringLiteral("IC") + number)}, {"bz", "积分"},
                      {"updaterq", "2026-12-18 09:30:00"}};
    };
    EXPECT_EQ(RunSqlBatch(connection.get(), CardIssueStatements(row("000901"), 500, 50, 10)), QStringLiteral("1"));
    // Paid amount and gift are two money records, the points one more in their own table.
    EXPECT_EQ(ts.scalar("select count(*) from T_ZMWL where WTSH = 'IC000901'").toInt(), 2);
    EXPECT_EQ(ts.scalar("select count(*) from T_CLXX_JF where WTSH = 'IC000901'").toInt(), 1);
    // The points record failing after the card row and the money: none of them is kept.
    ts.exec(QStringLiteral("alter table T_CLXX_JF rename to T_CLXX_JF_gone"));
    // With the points table renamed, the last part of the batch fails once card row and money have
    // gone in, so a batch without a transaction would leave both behind.
    EXPECT_NE(RunSqlBatch(connection.get(), CardIssueStatements(row("000902"), 500, 50, 10)), QStringLiteral("1"));
    EXPECT_EQ(ts.scalar("select count(*) from T_ICXX where ICBH = '000902'").toInt(), 0);
    EXPECT_EQ(ts.scalar("select count(*) from T_ZMWL where WTSH = 'IC000902'").toInt(), 0);
    // A card number another card holds is refused in the transaction, nothing of that issue kept: the
    // number checked by the dialog may be stored by another workstation before its save arrives.
    ts.exec(QStringLiteral("alter table T_CLXX_JF_gone rename to T_CLXX_JF"));
    Params again = row("000903");
    // Position 3 is icbh in the list above, so a new entry before it would shift this. Serial and
    // reference remain 000903, which makes the card number the one thing that collides with the
    // first issue.
    again[3].value = QStringLiteral("000901");
    EXPECT_NE(RunSqlBatch(connection.get(), CardIssueStatements(again, 500, 50, 10)), QStringLiteral("1"));
    EXPECT_EQ(ts.scalar("select count(*) from T_ICXX where ICBH = '000901'").toInt(), 1);
    // The reference is looked up under 000903, as the money of the first issue stands under 000901
    // and would hide a leftover.
    EXPECT_EQ(ts.scalar("select count(*) from T_ZMWL where WTSH = 'IC000903'").toInt(), 0);
}

// ---------------------------------------------------------------- recharging and reissuing

namespace {

// The list on one card, and a dialog of its current row.
template <class Dialog>
struct OnCard {
    // The dialog works on the list's data set, so the list is declared first: members are
    // destroyed in reverse order and the dialog goes before the data it points to.
    TIcgl_f list;
    Dialog dialog;
    explicit OnCard(const char* number) {
        list.Ickh_edt->setText(QString::fromLatin1(number));
        list.SearchAction->run();
        // The data set is handed over as a property before show(), because the dialog takes its
        // card from there when it opens.
        dialog.setProperty("Cards", QVariant::fromValue(static_cast<QObject*>(list.Icxx_cds)));
        dialog.show();
    }
};

// What 何先生's card 000451 holds on the reader.
void layCard000451(FakeCardReader& reader, const char* dph = "LYLE3CA26TK000199", const char* category = "1") {
    // The amounts written here agree with the row's 1500/2000, so a test starts with card and row
    // in step. The parameters let a test lay a card with the right serial but another car or
    // category.
    reader.serial = 305419896;
    CardFields c;
    c.DPH = QString::fromLatin1(dph);
    c.ICLB = QString::fromLatin1(category);
    c.KHMC = QStringLiteral("何先生");
    c.LJCZYE = QStringLiteral("2000.00");
    c.KYYE = QStringLiteral("1500.00");
    // A failed ASSERT leaves this helper and not the test that called it; the failure is still
    // recorded.
    ASSERT_EQ(WriteCard(ICCardParameter, c), kCardWritten);
}

} // namespace

TEST_F(CardsTest, EachRechargeCheckRefusesInOrder) {
    FakeCardReader reader;
    struct Case {
        const char* name;
        const char* number;
        std::function<void(TIcgl_cz_f&)> set;
        const char* caption;
        const char* text;
    };
    // The replaced card is refused by its row alone, while the reader holds a good card. In the
    // case of another customer the serial is right and the DPH is not. A gift of 50 without a paid
    // amount counts as no amount.
    const Case cases[] = {
        {"a replaced card", "000456", [](TIcgl_cz_f&) {}, "警告", "此卡已补卡，不能充值！  "},
        {"no card", "000451", [&reader](TIcgl_cz_f&) { reader.cardPresent = false; }, "错误", "读写器寻卡失败！"},
        {"a discount card", "000451", [&reader](TIcgl_cz_f&) { layCard000451(reader, "LYLE3CA26TK000199", "3"); }, "警告",
         "打折卡不能充值！  "},
        {"a blank card", "000451", [&reader](TIcgl_cz_f&) { reader.blocks.clear(); }, "警告",
         "此卡是空白卡，不能充值！  "},
        {"another customer's card", "000451", [&reader](TIcgl_cz_f&) { layCard000451(reader, "LYLS5CA26TK000101"); },
         "警告", "此卡信息不正确，不能充值！  "},
        {"no amount", "000451", [](TIcgl_cz_f& d) { d.ZSJE->setText(QStringLiteral("50")); }, "警告",
         "充值金额不能为零，请重新输入！  "},
        {"a reversal beyond the balance", "000451",
         [](TIcgl_cz_f& d) {
             // Paid amount and gift are both taken back in a reversal: 1500 and 1 make 1501, one
             // more than the balance of 1500.
             d.CZJE->setText(QStringLiteral("1500"));
             d.ZSJE->setText(QStringLiteral("1"));
             d.Reverse_chk->setChecked(true);
         },
         "警告", "充值后余额不能小于零！  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card has to be present again before layCard000451 writes to it, since the case
        // without a card takes it away. The case's own change comes last, after the dialog has
        // opened.
        reader.cardPresent = true;
        layCard000451(reader);
        OnCard<TIcgl_cz_f> on(c.number);
        c.set(on.dialog);
        dialogs().expect(QString::fromUtf8(c.caption), QString::fromUtf8(c.text));
        EXPECT_FALSE(on.dialog.recharge());
    }
    // Checked once after all refusals: the row has its old values and the ledger has no record for
    // this card.
    EXPECT_EQ(balance000451(), QStringLiteral("1500/2000"));
    EXPECT_EQ(client().server().scalar("select count(*) from T_ZMWL where WTSH = 'IC05419896'").toInt(), 0);
}

TEST_F(CardsTest, RechargesAndReversalsMoveCardRowAndLedgerAlike) {
    FakeCardReader reader;
    layCard000451(reader);
    struct Case {
        const char* amount;
        const char* gift;
        bool reverse;
        const char* row;
        const char* card;
    };
    // The second case goes on from the first. 1500 plus 500 and 50 gives 2050, with 2500 in
    // LJCZYE; taking back 200 leaves 1850 and 2300.
    const Case cases[] = {
        {"500", "50", false, "2050/2500", "2050.00"},
        {"200", "0", true, "1850/2300", "1850.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // A new list and dialog for each case read the row again, so the reversal starts from the
        // stored 2050.
        OnCard<TIcgl_cz_f> on("000451");
        on.dialog.CZJE->setText(QString::fromLatin1(c.amount));
        on.dialog.ZSJE->setText(QString::fromLatin1(c.gift));
        on.dialog.Reverse_chk->setChecked(c.reverse);
        dialogs().expectInfo(QStringLiteral("充值服务卡充值成功！  "));
        EXPECT_TRUE(on.dialog.recharge());
        EXPECT_EQ(balance000451(), QString::fromLatin1(c.row));
        EXPECT_EQ(cardInReader().KYYE, QString::fromLatin1(c.card));
    }
    // The reversal is recorded as a negative amount beside the recharge, which stays as it was.
    // Its gift of 0 leaves no record.
    EXPECT_EQ(
        client().server().rows(
            QStringLiteral("select SRJE, KXXZ from T_ZMWL where WTSH = 'IC05419896' order by lsh"), "", ","),
        QStringLiteral("500服务卡充值,50充值赠送,-200服务卡充值"));
}

TEST_F(CardsTest, AFailingRechargeRecordLeavesTheRowAndTheCardAsBefore) {
    FakeCardReader reader;
    layCard000451(reader);
    const QString before = cardText(cardInReader());
    // The recharge changes the row and adds a money record; with the record refused, the change of
    // the row has to be taken back too, and the card must not end up with the new balance.
    client().server().exec(QStringLiteral(
        "create trigger aftersales.refuse_money before insert on T_ZMWL begin select raise(abort, 'injected'); end"));
    OnCard<TIcgl_cz_f> on("000451");
    on.dialog.CZJE->setText(QStringLiteral("500"));
    dialogs().expectError(QStringLiteral("充值服务卡充值失败，请重试！  "));
    EXPECT_FALSE(on.dialog.recharge());
    EXPECT_EQ(balance000451(), QStringLiteral("1500/2000"));
    EXPECT_EQ(cardText(cardInReader()), before);
}

TEST_F(CardsTest, AReissuedCardCarriesTheOldBalanceAndTheOldRowIsCancelled) {
    FakeCardReader reader;
    // Of the demo cards that begin with 00045 the old card alone is left, which makes the next
    // number 000452.
    client().server().exec(QStringLiteral("delete from T_ICXX where ICBH like '00045%' and ICBH <> '000451'"));
    reader.serial = 305419999; // a new blank card
    OnCard<TIcgl_bk_f> on("000451");
    EXPECT_FALSE(on.dialog.dzkmm_edt->isVisible()) << "only a discount card asks its password";
    EXPECT_EQ(on.dialog.XKBH->text(), QStringLiteral("000452")) << "the next number after the one left";
    // A number typed by hand may hold letters, although such a number would not lead to a proposal
    // for the next card.
    on.dialog.XKBH->setText(QStringLiteral("VIP0100"));
    on.dialog.BKFY->setText(QStringLiteral("20"));
    dialogs().expectInfo(QStringLiteral("充值服务卡补办成功！  "));
    ASSERT_TRUE(on.dialog.reissue());
    auto& db = client().server();
    // The old row stays in the table with state 2 and remembers the serial of the card that
    // replaced it.
    EXPECT_EQ(db.scalar("select ZT || '/' || BBKID from T_ICXX where ICBH = '000451'").toString(),
              QStringLiteral("2/305419999"));
    // Balance and points move to the row of the new serial unchanged; the fee of 20 is not taken
    // from the balance.
    EXPECT_EQ(
        db.rows(QStringLiteral("select KYYE, KYJF, ZT, KHMC from T_ICXX where IDNO = '305419999'"), "/"),
        QStringLiteral("1500/80/1/何先生"));
    // The fee is booked under the old card's serial, 305419896, and not under the new one.
    EXPECT_EQ(db.rows(QStringLiteral("select SRJE, KXXZ from T_ZMWL where WTSH = 'IC05419896'"), ""),
              QStringLiteral("20补卡费用"));
    // The old card was not on the reader in this test, so what the new card holds comes from the
    // stored data.
    const CardFields card = cardInReader();
    EXPECT_EQ(card.KYYE, QStringLiteral("1500.00"));
    EXPECT_EQ(card.KYJF, QStringLiteral("80"));
    EXPECT_EQ(card.DPH, QStringLiteral("LYLE3CA26TK000199"));
}

TEST_F(CardsTest, EachReissueCheckRefusesAndAFailureKeepsAllAsItWas) {
    FakeCardReader reader;
    struct Case {
        const char* name;
        const char* number;
        std::function<void(TIcgl_bk_f&)> set;
        const char* caption;
        const char* text;
    };
    // The case with the trigger has to stay last: the trigger remains in the database and would
    // make a later case fail for the wrong reason.
    const Case cases[] = {
        {"a replaced card", "000456", [](TIcgl_bk_f&) {}, "警告", "此卡已补卡，不能再补卡！  "},
        {"no card", "000451", [&reader](TIcgl_bk_f&) { reader.cardPresent = false; }, "提示", "读卡器寻卡失败！  "},
        {"the old card itself", "000451", [&reader](TIcgl_bk_f&) { reader.serial = 305419896; }, "提示",
         "请将新卡放在读卡器上。"},
        {"another customer's card", "000451", [&reader](TIcgl_bk_f&) { reader.serial = 305419897; }, "警告",
         "此卡已经发行，不能重复发卡！  "},
        {"a discount card without password", "000453", [](TIcgl_bk_f&) {}, "警告", "请输入打折卡密码！  "},
        {"the ledger refuses", "000451",
         [this](TIcgl_bk_f& d) {
             d.BKFY->setText(QStringLiteral("20"));
             client().server().exec(QStringLiteral("create trigger aftersales.refuse_money before insert on T_ZMWL "
                                                   "begin select raise(abort, 'injected'); end"));
         },
         "错误", "充值服务卡补办失败！  "},
    };
    const int rows = client().server().scalar("select count(*) from T_ICXX").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader.cardPresent = true;
        reader.serial = 305419999;
        reader.blocks.clear();
        // The list shows the old card, while the reader holds what is meant to be the new one.
        OnCard<TIcgl_bk_f> on(c.number);
        c.set(on.dialog);
        dialogs().expect(QString::fromUtf8(c.caption), QString::fromUtf8(c.text));
        EXPECT_FALSE(on.dialog.reissue());
        // The case without a card took it off the reader. It is put back so that its contents can
        // be read, and a blank card reads with an empty DPH.
        reader.cardPresent = true;
        EXPECT_EQ(cardInReader().DPH, QString()) << "the new card stays blank";
    }
    EXPECT_EQ(client().server().scalar("select count(*) from T_ICXX").toInt(), rows);
    EXPECT_EQ(client().server().scalar("select ZT from T_ICXX where ICBH = '000451'").toString(), QStringLiteral("1"));
}

TEST_F(CardsTest, TheChooserFillsThePersonalCardsCustomerAndCar) {
    FakeCardReader reader;
    TIcgl_f list;
    list.SearchAction->run();
    // Counted before the dialog opens, since the dialog works on the list's own data set and must
    // leave no extra row in it.
    const int rows = list.Icxx_cds->RecordCount();
    TIcxx_f d;
    d.setProperty("Cards", QVariant::fromValue(static_cast<QObject*>(list.Icxx_cds)));
    d.show();
    // The handler is registered before the button is clicked, because the click does not return
    // until the chooser has closed.
    dialogs().expectModal(QStringLiteral("dhjlkhf"), [](QDialog& picker) {
        auto& p = static_cast<LinkPicker&>(picker);
        // The range is made wide enough to take in the demo customers whatever their dates, so the
        // name alone narrows the search.
        p.dateFrom->setValue(QStringLiteral("20000101"));
        p.dateTo->setValue(QStringLiteral("20991231"));
        p.customer->setText(QStringLiteral("何"));
        p.search();
        ASSERT_FALSE(p.grid->dataSet()->IsEmpty());
        const QStringList captions = p.grid->visibleCaptions();
        EXPECT_TRUE(captions.contains(QStringLiteral("车架号码")) && captions.contains(QStringLiteral("客户代码")))
            << "the archive's columns under their captions";
        // A column without a caption of its own would show its field name as the title.
        for (const QString& field : p.grid->visibleFieldNames())
            EXPECT_NE(p.grid->captionOf(field), field) << "a column titled by its field name";
        p.choose();
    });
    d.PlateButton->click();
    EXPECT_FALSE(d.KHMC->text().isEmpty());
    EXPECT_FALSE(d.DPH->text().isEmpty());
    EXPECT_EQ(list.Icxx_cds->RecordCount(), rows) << "the chooser's row goes again";
}

// The simulator's reader: a new blank card of its own serial for a reissue, and each card of the
// wallet keeps what was written on it.
TEST_F(CardsTest, TheSimulatorLaysANewCardAndKeepsWhatEachHolds) {
    // The simulator window takes the place of the FakeCardReader here and answers the same card
    // functions.
    DeviceSimulatorWindow simulator;
    const QString first = ReadCardSerial(ICCardParameter);
    CardFields card;
    card.DPH = QStringLiteral("LYLE3CA26TK000199");
    card.KHMC = QStringLiteral("何先生");
    ASSERT_EQ(WriteCard(ICCardParameter, card), kCardWritten);
    simulator.newCard();
    const QString second = ReadCardSerial(ICCardParameter);
    EXPECT_NE(second, first);
    // QueryString returns false when no row matches. That is the point here: a new card with a
    // serial already in the table would be refused as issued.
    QString state;
    EXPECT_FALSE(QueryString(QStringLiteral("select ZT from T_ICXX where IDNO = :idno"), QStringLiteral("ZT"), state,
                             {{QStringLiteral("idno"), second}}))
        << "no demo card holds the new card's serial";
    EXPECT_EQ(cardInReader().DPH, QString()) << "a new card is blank";
    // The first card is laid back by its position in the wallet and must bring its old serial and
    // its contents along.
    simulator.layCard(0);
    EXPECT_EQ(ReadCardSerial(ICCardParameter), first);
    EXPECT_EQ(cardInReader().KHMC, QStringLiteral("何先生"));
}

// The reissue's new card number likewise: proposed, taken by another workstation meanwhile, replaced and said.
TEST_F(CardsOverSocket, AReissueWhoseProposedNumberAnotherWorkstationTookIsOfferedTheNext) {
    FakeCardReader reader;
    reader.serial = kBlankCard;
    OtherWorkstation other(client().server());
    // The demo cards are all in place here, so the proposal is 000458, the number the other
    // workstation is about to take.
    OnCard<TIcgl_bk_f> on("000451");
    ASSERT_EQ(on.dialog.XKBH->text(), QStringLiteral("000458"));
    ASSERT_EQ(RunSqlBatch(other.connection.get(),
                          CardIssueStatements(otherIssue(QStringLiteral("305419998"), QStringLiteral("000458")), 0, 0, 0)),
              QStringLiteral("1"));
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("卡号000458已被使用，已改为000459，请核对后再保存！  "));
    // As with a new card, the refused attempt stores nothing and leaves the next free number in
    // the box for the second attempt.
    EXPECT_FALSE(on.dialog.reissue());
    EXPECT_EQ(on.dialog.XKBH->text(), QStringLiteral("000459"));
    dialogs().expectInfo(QStringLiteral("充值服务卡补办成功！  "));
    ASSERT_TRUE(on.dialog.reissue());
    // The row is looked up by the new card's serial, to show which number this card really got.
    EXPECT_EQ(client().server().scalar("select ICBH from T_ICXX where IDNO = '305419999'").toString().trimmed(),
              QStringLiteral("000459"));
    EXPECT_EQ(dialogs().pending(), 0);
}
