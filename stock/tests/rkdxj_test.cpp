// The receiving note: the line check, numbering over all dealers under concurrent saves, what
// storing, checking, accepting and deleting lines do to the stock, and a save that fails half-way.
#include "core/dispatch.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "stock/clrk.h"
#include "stock/rkdxj.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"
#include "stock/rktj.h"
#include "stock/tests/receivingfixture.h"
#include "testing/statementcheck.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <thread>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(ReceivingStatements, EveryStatementPreparesOnEveryBackend) {
    // A statement is tested here once it is in the list that ReceivingStatements() returns.
    ExpectStatementsPrepare(ReceivingStatements());
}

// Each case changes a few fields of one complete line and compares the first problem with the
// exact text, spaces at either end included. An empty expected text means that the line passes.
TEST(VehicleLineCheck, FirstProblemOfALine) {
    // There is no order date among these fields, so the Pellaton case fails without a change of
    // its own. The chassis number has 17 characters, LNEW and 13 digits.
    const QHash<QString, QString> good{{"wlh", "YLS5015TAT26HHXWHT"},
                                       {"dph", "LNEW0000000000001"},
                                       {"jj", "125000"},
                                       {"kdrq", "20261217"},
                                       {"fdjh", "E000001"},
                                       {"hgzh", "H000001"},
                                       {"scrq", "20261120"},
                                       {"fl", ""}};
    // onRecord says that the vehicle was received before; site and dealer select rules that do not
    // hold everywhere. An empty model, for example, is refused at Varnholt for dealer ZOWV but
    // passes there for dealer 100001.
    struct Case {
        const char* name;
        QHash<QString, QString> changes;
        bool onRecord;
        const char* site;
        const char* dealer;
        const char* problem;
    };
    const Case cases[] = {
        {"complete", {}, false, "", "100001", ""},
        {"no material", {{"wlh", ""}}, false, "", "100001", "物料号不能为空！ "},
        {"Varnholt ZOWV without model", {{"bsxh", ""}}, false, "Varnholt", "ZOWV", "车辆型号不能为空！ "},
        {"Varnholt other dealer", {{"bsxh", ""}}, false, "Varnholt", "100001", ""},
        {"no VIN", {{"dph", ""}}, false, "", "100001", "底盘号不能为空！ "},
        {"VIN of 16", {{"dph", "LNEW000000000001"}}, false, "", "100001", "底盘号长度不是17位，请检查！ "},
        {"VIN of 18", {{"dph", "LNEW00000000000001"}}, false, "", "100001", "底盘号长度不是17位，请检查！ "},
        {"received before",
         {},
         true,
         "",
         "100001",
         "LNEW0000000000001 该车已经做过入库处理，请删掉此车重新保存！  "},
        {"no price", {{"jj", ""}}, false, "", "100001", "进价不能为空！ "},
        {"no receiving date", {{"kdrq", ""}}, false, "", "100001", "入库日期不能为空！ "},
        {"no engine", {{"fdjh", ""}}, false, "", "100001", "发动机号不能为空！ "},
        {"no certificate", {{"hgzh", ""}}, false, "", "100001", "合格证号不能为空！ "},
        {"imported car without certificate", {{"hgzh", ""}, {"fl", "进口"}}, false, "", "100001", ""},
        {"no production date", {{"scrq", ""}}, false, "", "100001", " 生产日期不能为空！  "},
        {"Pellaton without order date",
         {},
         false,
         "Pellaton一分公司",
         "100001",
         " 订单日期(STD)不能为空！  "},
    };
    for (const Case& c : cases) {
        QHash<QString, QString> line = good;
        // The model goes in before the changes, since insert replaces the value of a key already
        // there. Set after them, it would fill the blank again and the ZOWV case would find no
        // problem.
        line.insert("bsxh", "X1");
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            line.insert(it.key(), it.value());
        // A missing key reads as an empty string, which is how the absent order date reaches the
        // check.
        auto field = [&line](const char* f) { return line.value(QLatin1String(f)); };
        EXPECT_EQ(VehicleLineProblem(field, c.onRecord, S(c.site), S(c.dealer)), S(c.problem)) << c.name;
    }
}

class ReceivingNote : public ReceivingTest {
  protected:
    // The list searched from the first of November.
    std::unique_ptr<Tclrkf> list() {
        // The search starts on 1 November so that note 2026110001 is found beside the two of
        // December.
        auto form = std::make_unique<Tclrkf>();
        form->ksrq->setValue(S("20261101"));
        form->SearchAction->run();
        return form;
    }
    // Queues a yes to the question that saving asks. Call it before SaveAction runs and once for
    // each attempt, because a refused save has asked the question too.
    void answerSave() { dialogs().expectAnswer(S("提示！"), S("您确定保存该对入库单吗？"), true); }
    // A new note's 仓库 and 供货单位 drop down the dealer's warehouse and supplier, for every login
    // that receives cars.
    void expectTheDemosWarehouseAndSupplier() {
        // The handler is registered before NewAction runs, as the editor is modal and the handler
        // works while run() is still waiting.
        auto form = std::make_unique<Tclrkf>();
        dialogs().expectModal(QStringLiteral("rkdxjf"), [](QDialog& d) {
            auto& e = static_cast<Trkdxjf&>(d);
            e.FormShow();
            const std::pair<const char*, const char*> choices[] = {{"ck", "总库"},
                                                                   {"ghdw", "远澜汽车销售有限公司"}};
            for (const auto& [field, value] : choices) {
                auto* box = qobject_cast<DBComboBox*>(e.control(QLatin1String(field)));
                ASSERT_NE(box, nullptr) << field;
                // The box is opened and closed before the lookup, so that choices fetched on
                // dropping down are there. findText gives -1 for a missing text.
                box->showPopup();
                box->hidePopup();
                EXPECT_GE(box->findText(S(value)), 0) << field;
            }
        });
        form->NewAction->run();
        // Nothing pending means that the editor did open; otherwise the checks in the handler
        // could be skipped unnoticed.
        EXPECT_EQ(dialogs().pending(), 0);
    }

    // Reads one column of the vehicle's stock row, trimmed so that padding does not matter. In
    // these tests its status is 3 in transit, 4 checked and 0 for sale.
    QString stock(const char* field, const char* dph) {
        return value(S("select %1 from jxs_clkc where dph = '%2'").arg(QLatin1String(field), S(dph)))
            .trimmed();
    }
    // The line has a status of its own, so a test can compare it with stock() for the same
    // vehicle.
    QString line(const char* field, const char* dph) {
        return value(S("select %1 from jxsrknr where dph = '%2'").arg(QLatin1String(field), S(dph)))
            .trimmed();
    }
    // A note's status is 0 until it is accepted and 1 afterwards. Its rks is the number of
    // vehicles and has to follow the lines.
    QString note(const char* field, const char* zyh) {
        return value(S("select %1 from jxsrkml where zyh = '%2'").arg(QLatin1String(field), S(zyh)))
            .trimmed();
    }
};

// The manager, who receives the cars in the demo's day.
using ReceivingNoteAsManager = AsManager<ReceivingNote>;

TEST_F(ReceivingNote, ANewNoteOffersTheDealersWarehouseAndSupplier) {
    expectTheDemosWarehouseAndSupplier();
}

TEST_F(ReceivingNoteAsManager, ANewNoteOffersTheDealersWarehouseAndSupplier) {
    expectTheDemosWarehouseAndSupplier();
}

TEST_F(ReceivingNote, TheFunctionCodesOpenTheListAndTheStatistics) {
    // Creating by name depends on the registration in SetUp. The cast gives null if the name is
    // bound to another class.
    std::unique_ptr<QWidget> rkcl{Forms().create(QStringLiteral("Tclrkf"))};
    EXPECT_NE(qobject_cast<Tclrkf*>(rkcl.get()), nullptr);
    std::unique_ptr<QWidget> rktj{Forms().create(QStringLiteral("Trktj_u"))};
    EXPECT_NE(qobject_cast<Trktj_u*>(rktj.get()), nullptr);
}

TEST_F(ReceivingNote, ANewNoteFromAConfigurationIsStoredWithItsStockRowInTransit) {
    auto form = list();
    EXPECT_EQ(column(form->cds_rkd, "zyh"), QStringList({S("2026110001"), S("2026120001"), S("2026120002")}));
    EXPECT_EQ(form->cds_rkd->FieldByName(QStringLiteral("zt")).DisplayText(), S("未验收"));
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        e.FormShow();
        // The fixed clock stands in December 2026, where the highest number is 2026120002, so the
        // next one is 2026120003.
        EXPECT_EQ(e.cds_rkml->FieldByName(QStringLiteral("zyh")).AsString(), S("2026120003"));
        EXPECT_EQ(e.cds_rkml->FieldByName(QStringLiteral("rklx")).AsString(), S("厂家入库"));
        EXPECT_FALSE(e.AcceptAction->isEnabled());
        EXPECT_FALSE(e.CheckAction->isEnabled());
        EXPECT_FALSE(e.PrintNoteAction->isVisible());
        const QList<QTreeWidgetItem*> series = e.TreeView1->findItems(S("远澜S5"), Qt::MatchExactly);
        ASSERT_EQ(series.size(), 1);
        // The configurations of the series are listed in dm->cds_pub, and adding takes the row
        // under its cursor. Hence the order: list, locate, add.
        e.listConfigurations(series[0]);
        ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("wlh"), S("YLS5015TAT26HHXWHT")));
        e.addFromConfiguration();
        ClientDataSet* l = e.cds_rknr;
        EXPECT_EQ(l->RecordCount(), 1);
        EXPECT_EQ(l->FieldByName(QStringLiteral("cx")).AsString().trimmed(), S("远澜S5"));
        EXPECT_EQ(l->FieldByName(QStringLiteral("kdrq")).AsString(), S("20261217"));
        auto* dph = qobject_cast<QLineEdit*>(e.control(QStringLiteral("dph")));
        ASSERT_NE(dph, nullptr);
        // The number is typed into the control rather than set in the dataset, so the way from the
        // edit box to the line is tested too. The queries below find the vehicle by it.
        dph->clear();
        QTest::keyClicks(dph, S("LNEW0000000000001"));
        l->Edit();
        l->FieldByName(QStringLiteral("fdjh")).SetAsString(S("E000001"));
        l->FieldByName(QStringLiteral("hgzh")).SetAsString(S("H000001"));
        l->Post();
        answerSave();
        dialogs().expectInfo(S("   入库单保存成功！  "));
        e.SaveAction->run();
    });
    form->NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(note("zt", "2026120003"), S("0"));
    EXPECT_EQ(note("rks", "2026120003"), S("1"));
    EXPECT_EQ(note("jxsh", "2026120003"), S("100001"));
    // The line and its stock row both start in transit and both lead back to the note, the line by
    // zyh and the stock row by xszyh.
    EXPECT_EQ(line("zt", "LNEW0000000000001"), S("3"));
    EXPECT_EQ(line("zyh", "LNEW0000000000001"), S("2026120003"));
    EXPECT_EQ(stock("zt", "LNEW0000000000001"), S("3"));
    EXPECT_EQ(stock("xszyh", "LNEW0000000000001"), S("2026120003"));
    // The vehicle also gets one record in clmxzk, which must be neither missing nor doubled.
    EXPECT_EQ(count(S("select count(*) from clmxzk where dph = 'LNEW0000000000001'")), 1);
    EXPECT_TRUE(column(form->cds_rkd, "zyh").contains(S("2026120003"))) << "the list searched again";
}

// Three saves are tried in one editor: without a line, with a chassis number of 16 characters and
// with a vehicle already received. Each is confirmed first and then refused with its reason, and
// the editor stays usable for the next.
TEST_F(ReceivingNote, ARefusedLineStoresNothingAndAnEmptyNoteIsNotStored) {
    auto form = list();
    const int notes = count(S("select count(*) from jxsrkml"));
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        answerSave();
        dialogs().expectInfo(S("没有车辆入库，请重新填写！ "));
        e.SaveAction->run();
        appendVehicle(e.cds_rknr, S("LNEW000000000001"));
        answerSave();
        dialogs().expectInfo(S("底盘号长度不是17位，请检查！ "));
        e.SaveAction->run();
        // The refused line is corrected in place. A second line would leave the short number in
        // the note, to be refused again.
        e.cds_rknr->Edit();
        e.cds_rknr->FieldByName(QStringLiteral("dph")).SetAsString(S("LYLS5CA26TK000101"));
        e.cds_rknr->Post();
        answerSave();
        dialogs().expectInfo(S("LYLS5CA26TK000101 该车已经做过入库处理，请删掉此车重新保存！  "));
        e.SaveAction->run();
        // This fails for a dialog that is hidden and has a result set, which is what a successful
        // save would leave.
        EXPECT_TRUE(e.isVisible() || !e.result());
        // The unsaved line makes reject() ask before the entry is given up.
        dialogs().expectAnswer(S("警告"), S("您确定要放弃保存吗？"), true);
        e.reject();
    });
    form->NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrkml")), notes);
}

// One note is opened four times: to check a vehicle, to delete the other, to accept what is left
// and to see what an accepted note still allows. The steps depend on their order, as each opening
// after the first starts from what was stored before.
TEST_F(ReceivingNote, CheckingAcceptingAndDeletingLinesMoveTheStock) {
    auto form = list();
    // OpenAction works on the row under the cursor. The note is located again before each later
    // step, because the list may have been searched again after a save.
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    // Checking one vehicle: its stock row goes to "检查"; the note stays unaccepted.
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        e.FormShow();
        ASSERT_TRUE(e.cds_rknr->Locate(QStringLiteral("dph"), S("LYLS5CA26TK000104")));
        // Locate moves the dataset's cursor; LineSelected then sets the actions for that line. In
        // transit it can be checked, while the PDI request has to wait for acceptance.
        e.LineSelected();
        EXPECT_TRUE(e.CheckAction->isEnabled());
        EXPECT_FALSE(e.PdiAction->isEnabled());
        dialogs().expectAnswer(S("提示"), S("是否要对该车辆进行PDI检查？"), true);
        e.CheckAction->run();
        EXPECT_EQ(e.cds_rknr->FieldByName(QStringLiteral("zt")).DisplayText(), S("检查"));
        answerSave();
        dialogs().expectInfo(S("   入库单保存成功！  "));
        e.SaveAction->run();
    });
    form->OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The checked vehicle goes from 3 to 4 and its neighbour stays at 3. The note remains at 0 and
    // names nobody as having accepted it.
    EXPECT_EQ(stock("zt", "LYLS5CA26TK000104"), S("4"));
    EXPECT_EQ(stock("zt", "LYLE3CA26TK000204"), S("3"));
    EXPECT_EQ(note("zt", "2026120002"), S("0"));
    EXPECT_EQ(note("ysr", "2026120002"), QString());

    // Deleting the other vehicle takes its stock row and record with it.
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        ASSERT_TRUE(e.cds_rknr->Locate(QStringLiteral("dph"), S("LYLE3CA26TK000204")));
        dialogs().expectAnswer(S("提示"), S("是否要从入库单中的删除该车辆？"), true);
        // The deletion has its own question, and the save that follows is confirmed separately.
        e.DeleteAction->run();
        answerSave();
        dialogs().expectInfo(S("   入库单保存成功！  "));
        e.SaveAction->run();
    });
    form->OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000204'")), 0);
    EXPECT_EQ(count(S("select count(*) from clmxzk where dph = 'LYLE3CA26TK000204'")), 0);
    EXPECT_EQ(note("rks", "2026120002"), S("1"));

    // Accepting all: the note is accepted, its vehicles for sale; an accepted line cannot go.
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        dialogs().expectAnswer(S("提示"), S("是否要对所有车辆进行验收？"), true);
        e.AcceptAllAction->run();
        dialogs().expectInfo(S("该车辆已验收入库，不能删除！ "));
        // deleteLine is called directly, past its action, and still refuses. The acceptance is not
        // saved yet at this point, so the status in the dataset is what decides.
        e.deleteLine();
        answerSave();
        dialogs().expectInfo(S("   入库单保存成功！  "));
        e.SaveAction->run();
    });
    form->OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(note("zt", "2026120002"), S("1"));
    EXPECT_EQ(note("ysr", "2026120002"), S("管理员"));
    // The time starts with the day of the fixed clock; the digits after the first eight are left
    // out of the comparison.
    EXPECT_EQ(note("ysrksj", "2026120002").left(8), S("20261217"));
    EXPECT_EQ(stock("zt", "LYLS5CA26TK000104"), S("0"));
    EXPECT_EQ(line("zt", "LYLS5CA26TK000104"), S("0"));

    // An accepted note opens for printing and the PDI request only, and cannot be deleted.
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    dialogs().expectModal(QStringLiteral("rkdxjf"), [](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        e.FormShow();
        EXPECT_FALSE(e.SaveAction->isEnabled());
        EXPECT_FALSE(e.AcceptAllAction->isEnabled());
        EXPECT_TRUE(e.PdiAction->isEnabled());
        // No answer is queued, since nothing was edited and closing has nothing to ask.
        e.reject();
    });
    form->OpenAction->run();
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    // The refusal comes in place of the usual question, so a message is expected here and no
    // answer.
    dialogs().expectInfo(S("该入库单已经验收不能删除。"));
    form->DeleteAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// Deletes from the list without opening the editor. The stock rows are counted by xszyh, the
// number of the note that brought them in, so both vehicles are covered.
TEST_F(ReceivingNote, DeletingAnUnacceptedNoteTakesItsLinesAndStockRows) {
    auto form = list();
    ASSERT_TRUE(form->cds_rkd->Locate(QStringLiteral("zyh"), S("2026120002")));
    dialogs().expectAnswer(S("提示"), S("确认要删除该入库单吗？"), true);
    form->DeleteAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrkml where zyh = '2026120002'")), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrknr where zyh = '2026120002'")), 0);
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where xszyh = '2026120002'")), 0);
    EXPECT_FALSE(column(form->cds_rkd, "zyh").contains(S("2026120002")));
}

// The second vehicle is refused by the database when the save is already under way. The first one
// is valid, so a save that kept part of its work would show. The retry then proves that the editor
// still holds the whole note.
TEST_F(ReceivingNote, ASaveFailingAtItsLastLineStoresNothing) {
    auto form = list();
    // The trigger fails the insert inside the database, behind the editor's checks. LFAULT and 11
    // digits make 17 characters, so the length check lets both numbers through.
    exec(S("create trigger refuse_last_line before insert on jxsrknr when new.dph = 'LFAULT00000000002' "
           "begin select raise(abort, '第二辆车写入失败'); end"));
    const int notes = count(S("select count(*) from jxsrkml"));
    const int lines = count(S("select count(*) from jxsrknr"));
    const int stockRows = count(S("select count(*) from jxs_clkc"));
    const int records = count(S("select count(*) from clmxzk"));
    // In lenient mode messages need not be announced; they are collected in texts() and looked up
    // after the dialog has closed.
    dialogs().setLenient(true);
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        appendVehicle(e.cds_rknr, S("LFAULT00000000001"));
        appendVehicle(e.cds_rknr, S("LFAULT00000000002"));
        answerSave();
        e.SaveAction->run();
        EXPECT_NE(e.result(), int(QDialog::Accepted));
        // Pending changes show that the failed save did not mark the lines as stored. Without them
        // the retry would have nothing to send.
        EXPECT_GT(e.cds_rknr->ChangeCount(), 0) << "the lines stay for the operator";
        // Once the database takes the vehicle again, the same note saves.
        exec(S("drop trigger refuse_last_line"));
        answerSave();
        e.SaveAction->run();
    });
    form->NewAction->run();
    EXPECT_TRUE(dialogs().texts().contains(S("   入库单保存失败，请重试！  ")));
    EXPECT_TRUE(dialogs().texts().contains(S("   入库单保存成功！  ")));
    // One note and two vehicles more, exactly: leftovers of the failed attempt would make the
    // counts too high, an incomplete retry too low.
    EXPECT_EQ(count(S("select count(*) from jxsrkml")), notes + 1);
    EXPECT_EQ(count(S("select count(*) from jxsrknr")), lines + 2);
    EXPECT_EQ(count(S("select count(*) from jxs_clkc")), stockRows + 2);
    EXPECT_EQ(count(S("select count(*) from clmxzk")), records + 2);
}

// Here the entry is given up after the failure, so the comparison shows what the failed save
// itself left behind, with no later success to hide it.
TEST_F(ReceivingNote, AFailedSaveLeavesEveryTableAsItWas) {
    auto form = list();
    exec(S("create trigger refuse_last_line before insert on jxsrknr when new.dph = 'LFAULT00000000002' "
           "begin select raise(abort, '第二辆车写入失败'); end"));
    // Notes, lines, stock rows and records are counted into one text, separated by slashes, so one
    // comparison covers the four tables.
    const QString before = value(S("select count(*) || '/' || (select count(*) from jxsrknr) || '/' || "
                                   "(select count(*) from jxs_clkc) || '/' || (select count(*) from clmxzk) "
                                   "from jxsrkml"));
    dialogs().setLenient(true);
    dialogs().expectModal(QStringLiteral("rkdxjf"), [this](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        appendVehicle(e.cds_rknr, S("LFAULT00000000001"));
        appendVehicle(e.cds_rknr, S("LFAULT00000000002"));
        answerSave();
        e.SaveAction->run();
        // The edits are dropped first, so that reject() finds nothing unsaved to ask about.
        e.discardEdits();
        e.reject();
    });
    form->NewAction->run();
    EXPECT_TRUE(dialogs().texts().contains(S("   入库单保存失败，请重试！  ")));
    EXPECT_EQ(
        value(S("select count(*) || '/' || (select count(*) from jxsrknr) || '/' || "
                "(select count(*) from jxs_clkc) || '/' || (select count(*) from clmxzk) from jxsrkml")),
        before);
}

// One workstation's new note with one vehicle, over its own socket connection.
struct Workstation {
    // Declared before the datasets and so destroyed after them, as both are given a raw pointer to
    // it.
    std::unique_ptr<AppServerConnection> connection;
    ClientDataSet header{QStringLiteral("cds_rkml")};
    ClientDataSet lines{QStringLiteral("cds_rknr")};
    // Fills a note ready to be stored but leaves zyh empty, since storing assigns the number.
    // Engine and certificate are missing too: the editor's line check is not part of
    // StoreReceivingNote.
    Workstation(TestServer& server, const QString& dph) {
        connection = server.connectSocket();
        TestServer::logIn(*connection);
        header.SetRemoteServer(connection.get());
        header.SetProviderName(QStringLiteral("dsp_rkml"));
        lines.SetRemoteServer(connection.get());
        lines.SetProviderName(QStringLiteral("dsp_rknr"));
        // A result without rows still brings the fields that the new records need. Server and
        // provider are set before, because opening goes through them.
        OpenWith(header, ReceivingSql("rk_note_empty"));
        OpenWith(lines, ReceivingSql("rk_lines_empty"));
        header.Append();
        for (const auto& [f, v] : {std::pair<const char*, QString>{"jxsh", QStringLiteral("100001")},
                                   {"zt", QStringLiteral("0")},
                                   {"rkrq", QStringLiteral("20261217")}})
            header.FieldByName(QLatin1String(f)).SetAsString(v);
        header.Post();
        lines.Append();
        for (const auto& [f, v] : {std::pair<const char*, QString>{"jxsh", QStringLiteral("100001")},
                                   {"dph", dph},
                                   {"wlh", QStringLiteral("YLS5015TAT26HHXWHT")},
                                   {"zt", QStringLiteral("3")}})
            lines.FieldByName(QLatin1String(f)).SetAsString(v);
        lines.Post();
    }
};

// Each workstation has a connection of its own, so both can ask for the next number at the same
// moment. Four rounds give a clash several chances to appear.
TEST_F(ReceivingNote, TwoWorkstationsSavingAtOnceGetDistinctNumbers) {
    TestServer& server = client().server();
    for (int round = 0; round < 4; ++round) {
        // The round is padded to 11 digits after six letters: round 2 gives LPAIRA00000000002, 17
        // characters and not used in another round.
        Workstation a(server, QStringLiteral("LPAIRA%1").arg(round, 11, 10, QLatin1Char('0')));
        Workstation b(server, QStringLiteral("LPAIRB%1").arg(round, 11, 10, QLatin1Char('0')));
        std::atomic<int> ready{0};
        bool storedA = false, storedB = false;
        auto run = [&ready](Workstation& w, bool& stored) {
            // The thread that starts first waits until both have counted themselves in, so the two
            // saves begin nearly together.
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            stored = StoreReceivingNote(w.header, w.lines, true, QStringLiteral("202612"));
        };
        // Each thread uses its own workstation and flag, and the flags are read after both joins,
        // so plain bools will do. The assertions come after the joins as well, because destroying
        // a std::thread that is still joinable ends the program.
        std::thread ta([&] { run(a, storedA); });
        std::thread tb([&] { run(b, storedB); });
        ta.join();
        tb.join();
        ASSERT_TRUE(storedA);
        ASSERT_TRUE(storedB);
        const QString na = a.header.FieldByName(QStringLiteral("zyh")).AsString();
        const QString nb = b.header.FieldByName(QStringLiteral("zyh")).AsString();
        EXPECT_NE(na, nb);
        // Year and month take six characters and the serial four, as in 2026120003.
        EXPECT_TRUE(na.startsWith(QStringLiteral("202612")) && na.size() == 10) << na.toStdString();
        EXPECT_EQ(a.lines.FieldByName(QStringLiteral("zyh")).AsString(), na);
    }
    // The demo's December notes are counted too, so a number that repeats an older one is also
    // caught.
    EXPECT_EQ(count(S("select count(distinct zyh) from jxsrkml where zyh like '202612%'")),
              count(S("select count(*) from jxsrkml where zyh like '202612%'")));
    // Four rounds, two workstations and one vehicle each make 8.
    EXPECT_EQ(count(S("select count(*) from jxsrknr where dph like 'LPAIR%'")), 8);
}

} // namespace
