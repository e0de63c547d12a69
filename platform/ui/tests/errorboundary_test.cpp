/*
 * Follows exceptions thrown in interface code to the place that stops them: a FormAction,
 * RunGuarded() or event delivery. Each turns the exception into a message for the error handler or
 * a box, and the program runs on. Further tests cover the checks RunAction() makes before its
 * body, and a grid and an edit that must keep following a shared dataset. The error handler and
 * the right checker are global, so a test that replaces one puts the previous one back before it
 * ends.
 */
#include "platform/data/errors.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/tests/uitestutil.h"
#include "platform/ui/workforms.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;
using tarvik::uitest::makePeople;

namespace {

// The message of a missing field, as a form's slot would raise it.
void readMissingField(ClientDataSet& ds) {
    ds.FieldByName(QStringLiteral("no_such_field")).AsString();
}

} // namespace

TEST(ErrorBoundary, AnActionThatThrowsShowsTheBoxAndTheProgramGoesOn) {
    ScriptedDialogs dialogs;
    auto ds = makePeople();
    QWidget form;
    FormAction action(
        {.caption = QStringLiteral("查询")}, [&] { readMissingField(*ds); }, &form);
    QAbstractButton* button = action.makeButton(&form);
    form.show();

    // Scripted before the click, because the box is raised and answered inside mouseClick().
    dialogs.expectError(QStringLiteral("数据集“cds_people”中字段“no_such_field”不存在"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes().size(), 1);

    // The form still works: the next press runs again.
    int runs = 0;
    FormAction ok(
        {.caption = QStringLiteral("刷新")}, [&] { ++runs; }, &form);
    // run() answers true when the body ran to its end, the counterpart of the thrown error above.
    EXPECT_TRUE(ok.run());
    EXPECT_EQ(runs, 1);
}

// The slot is connected directly, with no FormAction around it, so the exception leaves the slot
// and is stopped only where the event is delivered.
TEST(ErrorBoundary, EventDeliveryIsTheBackstopForAPlainSlot) {
    ScriptedDialogs dialogs;
    dialogs.setLenient(true);
    QPushButton button(QStringLiteral("保存"));
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw ServerError(QStringLiteral("违反唯一约束")); });
    button.show();
    // The counter runs for the whole process, so only its growth is compared.
    const int before = Application::backstopCount();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(Application::backstopCount(), before + 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("违反唯一约束")});
    // Events keep flowing.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().size(), 2);
}

TEST(ErrorBoundary, TheInstalledHandlerTakesEveryErrorAndAFailingHandlerIsContained) {
    ScriptedDialogs dialogs;
    QStringList seen;
    ErrorHandler previous = SetErrorHandler([&](const QString& m) { seen << m; });
    // The message depends on what was thrown: the platform's errors and std::exception pass on
    // their own text, while a thrown int has none and is told as "未知错误". A body that returns
    // normally gives true and leaves seen untouched.
    EXPECT_FALSE(RunGuarded([] { throw ConnectionError(QStringLiteral("Socket error")); }));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("plain"); }));
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(seen, (QStringList{"Socket error", "plain", QStringLiteral("未知错误")}));

    // The returned handler is dropped on purpose: it is the one from this test, and previous still
    // holds the one to restore.
    SetErrorHandler([](const QString&) { throw std::runtime_error("handler broke"); });
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("x"); })); // no escape
    SetErrorHandler(std::move(previous));
    // An installed handler replaces the box, and a handler that throws does not bring the box back
    // either.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST(FormActions, ChecksRunInOrderBeforeTheBody) {
    ScriptedDialogs dialogs;
    QStringList asked;
    // Grants B01 only and records each code it is asked for, which shows later when the right was
    // checked and when it was skipped.
    RightChecker previous = SetRightChecker([&](const QString& code) {
        asked << code;
        return code == QLatin1String("B01");
    });
    auto ds = makePeople();
    int runs = 0;
    auto body = [&] { ++runs; };

    EXPECT_FALSE(RunAction({.rightCode = "B02"}, body)); // refused: the checker told the operator
    EXPECT_EQ(runs, 0);

    // Created and open but without a row, so the right passes and the action stops at the row
    // check.
    ClientDataSet empty;
    empty.AddFieldDef("a", FieldType::String, 5);
    empty.CreateDataSet();
    dialogs.expectInfo(QStringLiteral("请先选择一条记录！"));
    EXPECT_FALSE(RunAction({.rightCode = "B01", .needsRow = &empty}, body));

    dialogs.expect(QStringLiteral("请问"), QStringLiteral("确实要删除吗？"), mbCancel);
    EXPECT_FALSE(RunAction({.needsRow = ds.get(), .confirm = QStringLiteral("确实要删除吗？")}, body));
    // The confirmation defaults to Cancel, so confirming takes a deliberate choice.
    EXPECT_EQ(dialogs.boxes().last().defaultButton, mbCancel);
    EXPECT_EQ(runs, 0);

    dialogs.expect(QStringLiteral("请问"), QStringLiteral("确实要删除吗？"), mbOk);
    QWidget area;
    area.resize(200, 100);
    area.show();
    int busyWhileRunning = 0;
    // With all the checks passed, the body runs inside one busy scope: depth 1 while it runs, 0
    // once the action has returned.
    EXPECT_TRUE(RunAction({.rightCode = "B01",
                           .needsRow = ds.get(),
                           .confirm = QStringLiteral("确实要删除吗？"),
                           .busyText = QStringLiteral("正在删除……"),
                           .busyArea = &area},
                          [&] { busyWhileRunning = BusyScope::depth(); }));
    EXPECT_EQ(busyWhileRunning, 1);
    EXPECT_EQ(BusyScope::depth(), 0);
    // Four actions but three codes: the one without a rightCode did not ask the checker.
    EXPECT_EQ(asked, (QStringList{"B02", "B01", "B01"}));
    SetRightChecker(std::move(previous));
}

// A form that assigns its own scroll handler to a shared dataset must not cut off the grid and
// the bound controls of another form on the same dataset.
TEST(SharedDataSets, AssigningAnEventLeavesGridAndControlsFollowingTheCursor) {
    auto ds = makePeople();
    DataGrid grid;
    grid.setDataSet(ds.get());
    grid.show();
    DBEdit edit;
    edit.setDataField(ds.get(), QStringLiteral("xm"));

    int formScrolls = 0;
    // Assigned after the grid and the edit were attached. The event holds a single handler, so
    // their own updates must not depend on it.
    ds->AfterScroll = [&](ClientDataSet&) { ++formScrolls; };
    ds->Next();
    ds->Next();
    EXPECT_EQ(formScrolls, 2);
    // Two steps from the first record reach row 2, counted from 0; both the edit's text and the
    // grid's row must show it.
    EXPECT_EQ(edit.text(), QStringLiteral("赵六"));
    EXPECT_EQ(grid.currentRecordRow(), 2);

    // Clearing the handler must leave them attached too: Last() moves both to row 4.
    ds->AfterScroll = nullptr;
    ds->Last();
    EXPECT_EQ(edit.text(), QStringLiteral("孙八"));
    EXPECT_EQ(grid.currentRecordRow(), 4);
}
