// The grid's record navigator, incremental search and grouping, on real widgets.
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datanavigator.h"
#include "platform/ui/tests/uitestutil.h"
#include "platform/win/system.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;
using tarvik::uitest::makePeople;

namespace {

// The dataset is declared before the grid, so the grid, which holds a raw pointer to it, is
// destroyed first.
class GridKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The program directory points into the temporary one during a test, and TearDown resets
        // it before that directory is removed.
        SetExeDir(dir.path());
        // The names are Latin so that key clicks can type them, and they share beginnings on
        // purpose: Li and Lisa, Wang and Wu. The zt values make three groups: "0" with record 2,
        // "1" with 1, 3 and 5, "2" with 4.
        ds = makePeople({{1, "Wang", 100, "1"},
                         {2, "Li", 250.5, "0"},
                         {3, "Zhao", 30, "1"},
                         {4, "Lisa", 80, "2"},
                         {5, "Wu", 20, "1"}});
        grid.resize(700, 400);
        grid.setDataSet(ds.get());
        grid.show();
    }
    void TearDown() override { SetExeDir(QString()); }

    void onColumn(const QString& field) {
        // RecNo counts from 1 and dataset rows from 0. viewRowOf gives -1 for a record in a folded
        // group; qMax turns that into view row 0, so the grid still gets a valid index.
        grid.setCurrentIndex(grid.model()->index(qMax(0, grid.viewRowOf(ds->RecNo() - 1)), grid.modelColumnOf(field)));
    }
    int currentId() const { return ds->FieldByName(QStringLiteral("id")).AsInteger(); }
    // The view rows as "g:<text>", "<id>" or "f:<je footer>".
    QStringList viewRows() {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            // Group rows are picked out first; of the remaining rows, one without a dataset row is
            // a group footer.
            if (grid.groupOfViewRow(r) >= 0)
                out << QStringLiteral("g:") + grid.viewRowText(r, QStringLiteral("id"));
            else if (grid.dataRowOf(r) < 0)
                out << QStringLiteral("f:") + grid.viewRowText(r, QStringLiteral("je"));
            else
                out << grid.viewRowText(r, QStringLiteral("id"));
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<ClientDataSet> ds;
    DataGrid grid;
};

} // namespace

// --- navigator

TEST_F(GridKitTest, NavigatorButtonsMoveTheCursorAndFollowItsPlace) {
    grid.setNavigatorButtons(NavMoves | NavFilter);
    DataNavigator* nav = grid.navigator();
    ASSERT_NE(nav, nullptr);
    QStringList hints;
    for (auto* b : nav->findChildren<QToolButton*>())
        hints << b->toolTip();
    EXPECT_EQ(hints, (QStringList{"第一条记录", "上一条记录", "下一条记录", "最后一条记录", "增加过滤条件"}));
    // A button that was not asked for does not exist, unlike one that is only switched off.
    EXPECT_EQ(nav->button(NavInsert), nullptr);

    // firstOn is the state of both the first and prior buttons, nextOn that of next and last.
    struct Step {
        NavigatorButton press;
        int recNo;
        bool firstOn, nextOn;
    };
    // Each step starts where the one before it ended: 1, 2, 5, 4, 1. The last step clicks prior at
    // the first record, where the button is disabled, so the click does nothing and the record
    // stays 1.
    const Step steps[] = {
        {NavNext, 2, true, true}, {NavLast, 5, true, false}, {NavPrior, 4, true, true},
        {NavFirst, 1, false, true}, {NavPrior, 1, false, true},
    };
    for (const Step& s : steps) {
        nav->button(s.press)->click();
        EXPECT_EQ(ds->RecNo(), s.recNo) << nav->button(s.press)->toolTip().toStdString();
        EXPECT_EQ(grid.currentRecordRow(), s.recNo - 1);
        EXPECT_EQ(nav->button(NavFirst)->isEnabled(), s.firstOn);
        EXPECT_EQ(nav->button(NavPrior)->isEnabled(), s.firstOn);
        EXPECT_EQ(nav->button(NavNext)->isEnabled(), s.nextOn);
        EXPECT_EQ(nav->button(NavLast)->isEnabled(), s.nextOn);
    }
    // A click on a row moves the buttons' state too.
    grid.setCurrentIndex(grid.model()->index(4, grid.modelColumnOf("xm")));
    // The grid moved the dataset to the fifth and last record, and the navigator followed without
    // a click of its own.
    EXPECT_FALSE(nav->button(NavNext)->isEnabled());
    // A read-only grid shows the editing buttons switched off.
    grid.setNavigatorButtons(NavAll);
    // The navigator is fetched again after the set of buttons changes, so no pointer from before
    // the call is used.
    nav = grid.navigator();
    for (NavigatorButton b : {NavInsert, NavDelete, NavEdit, NavPost, NavCancel})
        EXPECT_FALSE(nav->button(b)->isEnabled()) << nav->button(b)->toolTip().toStdString();
    EXPECT_TRUE(nav->button(NavBookmark)->isEnabled());
    // It stands under the rows, below the footer, inside the grid.
    grid.setFooterVisible(true);
    EXPECT_GE(nav->geometry().top(), grid.viewport()->geometry().bottom());
    EXPECT_TRUE(nav->isVisible());
}

// Follows the dataset's state through the buttons: post is on only after an edit has begun, and
// delete is off while it lasts.
TEST_F(GridKitTest, NavigatorEditsBookmarksAndAsksBeforeDeleting) {
    grid.setEditable(true);
    grid.setNavigatorButtons(NavAll);
    DataNavigator* nav = grid.navigator();
    EXPECT_FALSE(nav->button(NavPost)->isEnabled());
    nav->button(NavEdit)->click();
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_TRUE(nav->button(NavPost)->isEnabled());
    EXPECT_FALSE(nav->button(NavDelete)->isEnabled());
    ds->FieldByName("xm").SetAsString("Wang2");
    nav->button(NavPost)->click();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), "Wang2");

    nav->button(NavInsert)->click();
    EXPECT_EQ(ds->State(), dsInsert);
    // Cancelling drops the inserted record, so the count is still five.
    nav->button(NavCancel)->click();
    EXPECT_EQ(ds->RecordCount(), 5);

    // Bookmark on row 2, away to the last row, back to row 2.
    ds->SetRecNo(2);
    // One button does both jobs: the first click sets the bookmark and changes the hint to 转到书签,
    // the second goes back to the marked record.
    nav->button(NavBookmark)->click();
    ds->Last();
    EXPECT_EQ(nav->button(NavBookmark)->toolTip(), "转到书签");
    nav->button(NavBookmark)->click();
    EXPECT_EQ(ds->RecNo(), 2);

    {
        ScriptedDialogs d;
        // The answer false keeps the record and true deletes it, so the count goes from 5 to 5 and
        // then to 4.
        d.expectAnswer("请问", "删除记录吗？", false);
        nav->button(NavDelete)->click();
        EXPECT_EQ(ds->RecordCount(), 5);
        d.expectAnswer("请问", "删除记录吗？", true);
        nav->button(NavDelete)->click();
        EXPECT_EQ(ds->RecordCount(), 4);
    }
}

// Text values are quoted with their inner quotes doubled, so input such as ' or 1=1 or ' stays a
// value to search for and does not become part of the expression. Numeric input is trimmed (" 50 "
// gives je > 50) and refused with a message when it is empty or no number.
TEST(GridFilterCondition, TypedValuesStayValues) {
    auto ds = makePeople();
    const Field& xm = ds->FieldByName("xm");
    const Field& je = ds->FieldByName("je");
    struct Case {
        const Field* field;
        // Position in the operator list. The cases show 0 as =, 1 as <>, 2 as >, 5 as <=, 6 as
        // contains, 7 as starts with, 8 as empty and 9 as not empty; the last two ignore the
        // value.
        int op;
        const char* value;
        const char* text;    // empty: refused
        const char* problem; // when refused
    };
    const Case cases[] = {
        {&xm, 0, "王'五", "xm = '王''五'", ""},
        {&xm, 1, "李四", "xm <> '李四'", ""},
        {&xm, 6, "' or 1=1 or '", "xm like '%'' or 1=1 or ''%'", ""},
        {&xm, 7, "王", "xm like '王%'", ""},
        {&xm, 8, "", "xm is null or xm = ''", ""},
        {&je, 9, "", "je is not null", ""},
        {&je, 2, " 50 ", "je > 50", ""},
        {&je, 5, "80.5", "je <= 80.5", ""},
        {&je, 0, "abc", "", "请输入数字。"},
        {&je, 3, "", "", "请输入数字。"},
    };
    for (const Case& c : cases) {
        QString problem;
        const QString text = GridFilterDialog::conditionText(*c.field, c.op, QString::fromUtf8(c.value), &problem);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem)) << c.value;
        if (!text.isEmpty()) {
            // An accepted text must also be one the dataset's own filter can parse.
            EXPECT_NO_THROW(ds->SetFilter(text)) << c.text;
        }
    }
}

// The navigator's conditions narrow the filter the form has set and add up with each other;
// clearing them brings back the form's filter text and leaves filtering on.
TEST_F(GridKitTest, FilterButtonAddsConditionsOverTheFormsFilterAndClearsThem) {
    ds->SetFilter("id <> 5");
    ds->SetFiltered(true);
    grid.setNavigatorButtons(NavMoves | NavFilter);
    DataNavigator* nav = grid.navigator();
    // Returns the handler that fills in the dialog and confirms it. The inner lambda copies the
    // arguments, since it runs after fill has returned.
    auto fill = [](const char* caption, int op, const char* value) {
        return [=](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "增加过滤条件");
            auto* field = dialog.findChild<QComboBox*>("cbField");
            field->setCurrentIndex(field->findText(QString::fromUtf8(caption)));
            dialog.findChild<QComboBox*>("cbOperator")->setCurrentIndex(op);
            dialog.findChild<QLineEdit*>("edValue")->setText(QString::fromUtf8(value));
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "确定") b->click();
        };
    };
    ScriptedDialogs d;
    d.expectModal("tarvik::GridFilterDialog", fill("金额", 4, "200")); // 小于 200: 1, 3, 4 (5 by the form)
    nav->button(NavFilter)->click();
    // 100, 30, 80 and 20 are below 200, but record 5 with 20 is already excluded by the form's
    // filter.
    EXPECT_EQ(ds->RecordCount(), 3);
    // A refused value keeps the dialog open; the next value is taken.
    d.expectModal([&](QDialog& dialog) {
        // The warning is queued from inside the handler, because it comes up while the filter
        // dialog is still open.
        d.expectWarning("请输入数字。");
        fill("金额", 2, "many")(dialog);
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        fill("金额", 2, "50")(dialog);
    });
    nav->button(NavFilter)->click();
    EXPECT_EQ(ds->RecordCount(), 2); // 100 and 80
    // Both conditions are kept, je below 200 and je above 50; the refused "many" added none.
    EXPECT_EQ(nav->conditions().size(), 2);
    d.expectModal([](QDialog& dialog) {
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text() == "清除过滤条件") b->click();
    });
    nav->button(NavFilter)->click();
    // Only the navigator's conditions are gone; id <> 5 still hides one of the five records.
    EXPECT_EQ(ds->Filter(), "id <> 5");
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 4);
}

// --- incremental search

TEST_F(GridKitTest, TypingMovesToTheFirstRowFromTheCurrentOneStartingWithTheText) {
    struct Case {
        const char* keys; // '<' Backspace, '!' Escape
        int id;           // where the cursor ends
        const char* text; // the search text left
    };
    // A key that would leave no match is dropped: "lq" stays on Li with the text "l", and "x"
    // leaves the text empty. Case is ignored in the comparison but kept in the text. The search
    // starts at the current row, so "z<w" goes from Zhao to Wu (5) and not back to Wang (1).
    const Case cases[] = {
        {"l", 2, "l"},      {"li", 2, "li"},   {"lis", 4, "lis"}, {"LIS", 4, "LIS"},
        {"lq", 2, "l"},     {"z", 3, "z"},     {"zw", 3, "z"},    {"z<w", 5, "w"},
        {"z!w", 5, "w"},    {"ww", 1, "w"},    {"x", 1, ""},
    };
    for (const Case& c : cases) {
        // Every case starts at record 1, because the result depends on the row the search starts
        // from.
        ds->First();
        onColumn("xm");
        grid.setFocus();
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '<')
                QTest::keyClick(&grid, Qt::Key_Backspace);
            else if (*k == '!')
                QTest::keyClick(&grid, Qt::Key_Escape);
            else
                QTest::keyClicks(&grid, QString(QChar::fromLatin1(*k)));
        }
        EXPECT_EQ(currentId(), c.id) << c.keys;
        EXPECT_EQ(grid.incrementalSearchText(), QString::fromLatin1(c.text)) << c.keys;
        // Escape clears the search text, which would otherwise run on into the next case.
        QTest::keyClick(&grid, Qt::Key_Escape);
    }
}

TEST_F(GridKitTest, TypingIsIgnoredWhenOffAndStartsAgainAfterThePause) {
    onColumn("xm");
    // With the search off, "z" neither moves to Zhao nor leaves any text.
    grid.setIncrementalSearch(false);
    QTest::keyClicks(&grid, "z");
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(grid.incrementalSearchText(), "");

    grid.setIncrementalSearch(true);
    grid.setIncrementalSearchTimeout(-1); // every key comes after the pause
    QTest::keyClicks(&grid, "l");
    QTest::keyClicks(&grid, "w");
    EXPECT_EQ(currentId(), 5); // "w" alone, from Li onwards
    EXPECT_EQ(grid.incrementalSearchText(), "w");

    // An editable grid edits instead.
    grid.setIncrementalSearchTimeout(1500);
    grid.setEditable(true);
    ds->First();
    // The search is called directly, since a typed key would go to editing; the cursor must stay
    // on record 1 although Zhao matches.
    grid.keyboardSearch("z");
    EXPECT_EQ(currentId(), 1);
}

// --- grouping

TEST_F(GridKitTest, GroupRowsWithKeyAndCountThenRowsThenGroupFooters) {
    grid.setFooterVisible(true);
    grid.addFooterSummary(SummaryItem("je", SummaryKind::Sum, "合计：%1"));
    grid.setGroupField("zt");
    EXPECT_EQ(grid.groupCount(), 3);
    // Groups come in the order of their key, and records keep the dataset's order inside them. A
    // title holds the label, the key and the record count, and each footer sums its own group: 100
    // + 30 + 20 gives 150.00.
    EXPECT_EQ(viewRows(), (QStringList{"g:状态：0（1）", "2", "f:合计：250.50",
                                       "g:状态：1（3）", "1", "3", "5", "f:合计：150.00",
                                       "g:状态：2（1）", "4", "f:合计：80.00"}));
    EXPECT_EQ(grid.footerText("je"), "合计：480.50"); // the grid's footer stays over every row

    // View rows and dataset rows map both ways; a click on a data row moves the cursor there.
    EXPECT_EQ(grid.dataRowOf(5), 2);
    // Counting the rows listed above from 0, view row 5 is record 3, which is dataset row 2.
    EXPECT_EQ(grid.viewRowOf(2), 5);
    grid.setCurrentIndex(grid.model()->index(5, grid.modelColumnOf("xm")));
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(grid.currentRecordRow(), 2);
    // A group row leaves the cursor where it is.
    grid.setCurrentIndex(grid.model()->index(3, grid.modelColumnOf("xm")));
    EXPECT_EQ(currentId(), 3);
    // The dataset stays on record 3, but the grid's current row is now a group title and stands
    // for no record.
    EXPECT_EQ(grid.currentRecordRow(), -1);

    // Enter on a group row folds it, double-click opens it again.
    QTest::keyClick(&grid, Qt::Key_Return);
    // Groups are numbered from 0 in display order, so 1 is the second group; that its key is also
    // "1" is a coincidence.
    EXPECT_FALSE(grid.isGroupExpanded(1));
    EXPECT_EQ(viewRows(), (QStringList{"g:状态：0（1）", "2", "f:合计：250.50", "g:状态：1（3）",
                                       "g:状态：2（1）", "4", "f:合计：80.00"}));
    // Record 1 is in the folded group, so it has no view row.
    EXPECT_EQ(grid.viewRowOf(0), -1);
    // The cursor moved into a folded group opens it.
    ds->First();
    EXPECT_TRUE(grid.isGroupExpanded(1));
    EXPECT_EQ(grid.currentRecordRow(), 0);
    // Record 1 follows the first group's three rows and its own group's title: view row 4.
    EXPECT_EQ(grid.currentIndex().row(), 4);

    // Sorting keeps the groups and orders the rows inside them; the folding is kept.
    grid.setGroupExpanded(2, false);
    grid.sortByField("je");
    // By amount the middle group runs 20, 30, 100, which is records 5, 3, 1. The last group is
    // folded and hides its footer together with its record.
    EXPECT_EQ(viewRows(), (QStringList{"g:状态：0（1）", "2", "f:合计：250.50", "g:状态：1（3）", "5", "3", "1",
                                       "f:合计：150.00", "g:状态：2（1）"}));

    // Without group footers; then ungrouped, the rows are as before.
    grid.setGroupFootersVisible(false);
    grid.setAllGroupsExpanded(false);
    EXPECT_EQ(viewRows(), (QStringList{"g:状态：0（1）", "g:状态：1（3）", "g:状态：2（1）"}));
    // An empty field name ends the grouping, after which view rows and dataset rows have the same
    // numbers again.
    grid.setGroupField(QString());
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.dataRowOf(3), 3);
}

TEST_F(GridKitTest, GroupsFollowTheRowsAFilterLeavesAndNullKeysComeFirst) {
    ds->Append();
    // Only id is set, so zt and je stay null in this record.
    ds->FieldByName("id").SetAsInteger(6);
    ds->Post();
    grid.addFooterSummary(SummaryItem("je", SummaryKind::Count, "共%1条"));
    grid.setGroupField("zt");
    // The null key makes a group of its own with nothing after the label, ahead of "0".
    EXPECT_EQ(viewRows().first(), "g:状态：（1）");
    ds->SetFilter("je >= 80");
    ds->SetFiltered(true);
    // Records 1, 2 and 4 pass; the null je does not, so the null group disappears until the filter
    // is switched off.
    EXPECT_EQ(viewRows(), (QStringList{"g:状态：0（1）", "2", "f:共1条", "g:状态：1（1）", "1", "f:共1条",
                                       "g:状态：2（1）", "4", "f:共1条"}));
    ds->SetFiltered(false);
    EXPECT_EQ(grid.groupCount(), 4);
}

// Grouping by mouse: the panel shows a hint while nothing is grouped and a button for the group
// field afterwards.
TEST_F(GridKitTest, ATitleDraggedIntoThePanelGroupsAndItsButtonUngroups) {
    grid.setGroupPanelVisible(true);
    QWidget* panel = grid.groupPanel();
    ASSERT_NE(panel, nullptr);
    auto* hint = panel->findChild<QLabel*>();
    EXPECT_EQ(hint->text(), "拖动列标题到此处以分组");
    EXPECT_TRUE(hint->isVisible());
    QHeaderView* h = grid.horizontalHeader();
    EXPECT_LE(panel->geometry().bottom(), h->geometry().top());
    // The titles have moved down to make room for the panel above them.
    EXPECT_GT(h->geometry().top(), 0);

    // Let go on the titles: a plain click that sorts, no grouping.
    const QPoint title(h->sectionViewportPosition(grid.modelColumnOf("zt")) + 5, 5);
    // Press and release at the same point on the title count as a click and must not group.
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, title);
    EXPECT_FALSE(grid.isGrouped());

    // All the mouse events go to the header's viewport, where the press began, so the target in
    // the panel is converted to the header's coordinates; it lies above the header.
    const QPoint overPanel = h->viewport()->mapFromGlobal(panel->mapToGlobal(QPoint(20, panel->height() / 2)));
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseMove(h->viewport(), overPanel);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, overPanel);
    EXPECT_EQ(grid.groupField(), "zt");
    EXPECT_EQ(grid.groupCount(), 3);
    // The hint gives way to the group button and returns once that button has ended the grouping.
    EXPECT_FALSE(hint->isVisible());
    QToolButton* button = panel->findChild<QToolButton*>("groupButton");
    EXPECT_TRUE(button->text().startsWith("状态"));
    button->click();
    EXPECT_FALSE(grid.isGrouped());
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(GridKitTest, SearchAndTheNavigatorWorkOverGroupedRows) {
    grid.setNavigatorButtons(NavMoves);
    grid.setGroupField("zt");
    grid.setAllGroupsExpanded(false);
    // Record 1 is hidden in a folded group, so this lands on view row 0, a group title; the
    // dataset stays on record 1 and the search starts from there.
    onColumn("xm");
    QTest::keyClicks(&grid, "zh");
    EXPECT_EQ(currentId(), 3);
    // Zhao is in the folded second group, and finding it opens that group.
    EXPECT_TRUE(grid.isGroupExpanded(1));
    EXPECT_EQ(grid.currentRecordRow(), 2);
    grid.navigator()->button(NavLast)->click();
    EXPECT_EQ(currentId(), 5);
    // The view row differs from the dataset row because of the group titles, so it is mapped back:
    // record 5 is dataset row 4.
    EXPECT_EQ(grid.dataRowOf(grid.currentIndex().row()), 4);
}

// The grid gets its columns while the dataset is closed and must take up the rows and the cursor
// when data arrives later.
TEST(GridKitBeforeOpen, AGridOpenedAfterItsDeclaredTitlesKeepsTheCursorRowWhenGrouped) {
    QTemporaryDir dir;
    SetExeDir(dir.path());
    auto ds = makePeople();
    // The rows are copied out before Close, so the same data can be loaded again under the grid.
    const DataPacket rows = ds->Data();
    ds->Close();
    DataGrid grid;
    grid.setColumns({{"xm", "姓名"}, {"zt", "状态"}, {"je", "金额"}});
    grid.setDataSet(ds.get());
    grid.setGroupPanelVisible(true);
    grid.show();
    ds->LoadFromPacket(rows);
    ds->SetRecNo(3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setGroupField("zt");
    // The record's view row changes with the grouping, so it is asked for rather than written as a
    // number; the current row has to move with it.
    EXPECT_EQ(grid.currentIndex().row(), grid.viewRowOf(2));
    EXPECT_EQ(grid.currentRecordRow(), 2);
    grid.setGroupField(QString());
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // No fixture does it here: the path is reset before the local directory is removed.
    SetExeDir(QString());
}
