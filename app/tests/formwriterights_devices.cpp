// The writing actions of the service card forms whose rights the server holds, taken through their
// forms over the socket server with the simulated card reader (see writerightsfixture.h): a refused
// save leaves the card row, the money and points records and the card in the reader as they were.
#include "app/tests/writerightsfixture.h"
#include "core/datam.h"
#include "core/pubdevices.h"
#include "core/queries.h"
#include "devices/IcCard_U.h"
#include "devices/Icgl_bk_u.h"
#include "devices/Icgl_cz_u.h"
#include "devices/Icgl_u.h"
#include "devices/Icxx_u.h"
#include "devices/dxqf_u.h"
#include "devices/tests/cardsamples.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/fakedevices.h"
#include "platform/ui/formaction.h"
#include "platform/win/inifile.h"

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

// Named, since the program is built in batches of sources.
namespace devicesrights {

class CardWriteRights : public FormWriteRights {
  protected:
    // The cards' sector key, as the main window reads it after each login.
    static void readCardKey() { ICCardParameter = SystemParameter(QStringLiteral("IC")); }
    // The card list searched on one card number.
    static std::unique_ptr<TIcgl_f> listOn(const char* number) {
        readCardKey();
        auto list = std::make_unique<TIcgl_f>();
        list->show();
        list->Ickh_edt->setText(QString::fromLatin1(number));
        list->SearchAction->run();
        EXPECT_TRUE(standOn(list->Icxx_cds, "ICBH", QString::fromLatin1(number)));
        return list;
    }
    // What the card in the reader holds: its VIN and balance.
    static QString inReader() {
        readCardKey();
        if (ReadCard(ICCardParameter) != kCardRead) return QStringLiteral("no card");
        return LastCard().DPH + QLatin1Char('/') + LastCard().KYYE;
    }
    // 何先生's card 000451 laid on the reader as its row holds it.
    static void layCard000451(FakeCardReader& reader) {
        readCardKey();
        reader.serial = 305419896;
        CardFields c;
        c.DPH = QStringLiteral("LYLE3CA26TK000199");
        c.ICLB = QStringLiteral("1");
        c.KHMC = S("何先生");
        c.LJCZYE = QStringLiteral("2000.00");
        c.KYYE = QStringLiteral("1500.00");
        ASSERT_EQ(WriteCard(ICCardParameter, c), kCardWritten);
    }
};

TARVIK_DRIVES_WRITE_RIGHTS(TheCardIssue, "B011102", "B011106");
// 发卡 of the card list: the issue dialog stores the card's row (insert T_ICXX, under 发卡 and 补卡,
// whose reissue inserts the new card's row), the money received and, for a personal card, the points
// given and added to the vehicle (under 发卡 alone). Refused, the card in the reader is put back blank.
TEST_F(CardWriteRights, TheCardIssue) {
    FakeCardReader reader;
    struct Case {
        const char* name;
        quint32 serial; // a blank card no row holds
        QStringList without;
        std::function<void(TIcxx_f&)> fill;
    };
    const Case cases[] = {
        {"a personal card with points, refused at its points",
         305419999,
         {S("B011102")},
         fillPersonalCard},
        {"a company card, refused at its row",
         305419998,
         {S("B011102"), S("B011106")},
         [](TIcxx_f& d) {
             d.Iclb_cmb->setCurrentIndex(1);
             d.KHMC->setText(S("杭州远澜汽车服务有限公司"));
             d.KHH = QStringLiteral("100001000002");
             d.CZJE->setText(QStringLiteral("300"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader.blocks.clear(); // the reader's blocks hold the last card written
        const QString idno = QString::number(c.serial);
        const QString wtsh = QStringLiteral("IC") + idno.right(8);
        const auto issue = [&](bool refused) {
            reader.serial = c.serial;
            reader.blocks.clear();
            auto list = listOn("000451");
            inDialogOf<TIcxx_f>(QStringLiteral("Icxx_f"), list->IssueAction, [&](TIcxx_f& d) {
                c.fill(d);
                expectToldAsError(refused, "充值服务卡信息保存出错！  ", "充值服务卡信息保存成功！  ");
                d.SaveButton->click();
            });
        };
        // The card's row, its money records, its points records, the vehicle's points and the card.
        const auto stored = [&] {
            return QStringList{
                QString::number(
                    count(QStringLiteral("select count(*) from T_ICXX where IDNO = '%1'").arg(idno))),
                QString::number(
                    count(QStringLiteral("select count(*) from T_ZMWL where WTSH = '%1'").arg(wtsh))),
                QString::number(
                    count(QStringLiteral("select count(*) from T_CLXX_JF where WTSH = '%1'").arg(wtsh))),
                text(S("select JFYE from T_CLXX where KHH = '100001000001'")), inReader()}
                .join(QLatin1Char('|'));
        };
        const QString before = stored();
        const bool points = c.without.size() == 1;
        const QString jfye = text(S("select JFYE from T_CLXX where KHH = '100001000001'"));
        const QString after = points
                                  ? QStringLiteral("1|2|1|%1|LYLE3CA26TK000199/550.00").arg(jfye.toInt() + 10)
                                  : QStringLiteral("1|1|0|%1|/300.00").arg(jfye);
        refusedThenAllowed(c.without, issue, Reading(stored), before, after);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCardRecharge, "B011103");
// 充值 of the card list: the recharge dialog changes the card's balances (held to 充值) with its money
// records. Refused, the card in the reader is put back as it was.
TEST_F(CardWriteRights, TheCardRecharge) {
    FakeCardReader reader;
    layCard000451(reader);
    const auto recharge = [&](bool refused) {
        auto list = listOn("000451");
        inDialogOf<TIcgl_cz_f>(QStringLiteral("Icgl_cz_f"), list->RechargeAction, [&](TIcgl_cz_f& d) {
            d.CZJE->setText(QStringLiteral("500"));
            d.ZSJE->setText(QStringLiteral("50"));
            expectToldAsError(refused, "充值服务卡充值失败，请重试！  ", "充值服务卡充值成功！  ");
            d.OkButton->click();
        });
    };
    // The row's balance and total, its money records and the card.
    const auto balances = [&] {
        return text(S("select cast(KYYE as integer) || '/' || cast(LJCZYE as integer) || '/' || CZJBR from "
                      "T_ICXX where ICBH = '000451'")) +
               QLatin1Char('|') +
               QString::number(count(S("select count(*) from T_ZMWL where WTSH = 'IC05419896'"))) +
               QLatin1Char('|') + inReader();
    };
    refusedThenAllowed({S("B011103")}, recharge, Reading(balances),
                       S("1500/2000/管理员|0|LYLE3CA26TK000199/1500.00"),
                       S("2050/2500/管理员|2|LYLE3CA26TK000199/2050.00"));
}

TARVIK_DRIVES_WRITE_RIGHTS(ARefusedCardCancellationOrUndoingIsToldAsFailed, "B011104", "B011105");
// 注销 and 撤消 of the card list (a change log setting the card's state): the state is set by both and
// by 补卡, so each is refused to an operator holding none of the three, in the server's words and then
// as the list's failure, where the list said nothing of its own of a change the server refused whole.
TEST_F(CardWriteRights, ARefusedCardCancellationOrUndoingIsToldAsFailed) {
    const QStringList stateRights = {S("B011104"), S("B011105"), S("B011106")};
    const auto cancel = [&](bool refused) {
        auto list = listOn("000451");
        dialogs().expectAnswer(
            S("请问"), S("何先生的充值服务卡还有可用余额1500元。\n此卡注销之后将不能使用，你确定要注销吗？"),
            true);
        expectToldAsError(refused, "充值服务卡注销失败！  ", "充值服务卡注销成功！  ");
        list->CancelAction->run();
    };
    const auto undo = [&](bool refused) {
        auto list = listOn("000451");
        dialogs().expectAnswer(S("请问"), S("何先生的充值服务卡是“注销”状态，你确定要撤销吗？"), true);
        expectToldAsError(refused, "充值服务卡撤销失败！  ", "充值服务卡撤销成功！  ");
        list->UndoAction->run();
    };
    const QString state = S("select ZT from T_ICXX where ICBH = '000451'");
    refusedThenAllowed(stateRights, cancel, state, S("1"), S("2"));
    refusedThenAllowed(stateRights, undo, state, S("2"), S("1"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheCardReissue, "B011106");
// 补卡 of the card list: the reissue dialog stores the new card's row, cancels the old one pointing at
// the new card (BBKID, held to 补卡) and records the fee, in one statement. Refused, none of it is
// stored and the new card in the reader is put back blank.
TEST_F(CardWriteRights, TheCardReissue) {
    FakeCardReader reader;
    const auto reissue = [&](bool refused) {
        reader.serial = 305419999; // a new blank card
        reader.blocks.clear();
        auto list = listOn("000451");
        inDialogOf<TIcgl_bk_f>(QStringLiteral("Icgl_bk_f"), list->ReissueAction, [&](TIcgl_bk_f& d) {
            d.BKFY->setText(QStringLiteral("20"));
            expectToldAsError(refused, "充值服务卡补办失败！  ", "充值服务卡补办成功！  ");
            d.OkButton->click();
        });
    };
    // The old row's state and replacement, the new card's rows, the fee and the new card.
    const auto stored = [&] {
        return text(S("select ZT || '/' || coalesce(BBKID, '') from T_ICXX where ICBH = '000451'")) +
               QLatin1Char('|') +
               QString::number(count(S("select count(*) from T_ICXX where IDNO = '305419999'"))) +
               QLatin1Char('|') +
               QString::number(count(S("select count(*) from T_ZMWL where WTSH = 'IC05419896'"))) +
               QLatin1Char('|') + inReader();
    };
    refusedThenAllowed({S("B011106")}, reissue, Reading(stored), S("1/|0|0|/"),
                       S("2/305419999|1|1|LYLE3CA26TK000199/1500.00"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheBulkMessagesFailureLog, "B0108");
// 短信群发 of the customer archive list, which checks no right of its own: a message the gateway does not
// take is logged (cxycjlb) under the list's right.
TEST_F(FormWriteRights, TheBulkMessagesFailureLog) {
    IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini")))
        .WriteString(QStringLiteral("sms"), QStringLiteral("webgateway"), QStringLiteral("127.0.0.1:1"));
    const auto send = [this](bool refused) {
        OpenWith(*dm->cds_khda, S("select '13900000001' as lxdh, '赵先生' as yhmc"));
        Tdxqf_f form;
        form.Memo1->setPlainText(S("权限群发"));
        dialogs().expectAnswer(S("提示！"), S("您确定要发送短信吗？"), true);
        // Refused, the run stops at the refusal, told as the client receives it.
        expectRefused(refused);
        if (!refused) dialogs().expect(S("提示"), S("共发送【1】条。成功【0】条"));
        form.Button1->click();
    };
    refusedThenAllowed({S("B0108")}, send, S("select count(*) from cxycjlb where dn = '13900000001'"), 0, 1);
}

} // namespace devicesrights
