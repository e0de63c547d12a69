#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/tests/uitestutil.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::uitest::makePeople;

namespace {

// Column values as the grid shows them, top to bottom.
QStringList shown(DataGrid& grid, const QString& field) {
    QStringList out;
    int c = grid.modelColumnOf(field);
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        out << grid.model()->index(r, c).data().toString();
    return out;
}

void clickTitle(DataGrid& grid, const QString& field) {
    QHeaderView* h = grid.horizontalHeader();
    int logical = grid.modelColumnOf(field);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(logical) + 5, 5));
}

class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetExeDir(dir.path());
        ds = makePeople();
        grid.resize(600, 300);
        grid.setDataSet(ds.get());
        grid.show();
    }
    void TearDown() override { SetExeDir(QString()); }

    QTemporaryDir dir;
    std::unique_ptr<ClientDataSet> ds;
    DataGrid grid;
};

} // namespace

TEST_F(GridTest, CaptionsFromLabelsOrGivenPerColumn) {
    EXPECT_EQ(grid.columnCaptions(), (QStringList{"id", "姓名", "金额", "状态", "日期"}));
    EXPECT_EQ(grid.model()->headerData(grid.modelColumnOf("xm"), Qt::Horizontal).toString(),
              QStringLiteral("姓名"));

    grid.setColumns({{"zt", "客户状态"}, {"xm", QString()}});
    EXPECT_EQ(grid.visibleCaptions(), (QStringList{"客户状态", "姓名"}));
    QHeaderView* h = grid.horizontalHeader();
    EXPECT_EQ(h->visualIndex(grid.modelColumnOf("zt")), 0);
    EXPECT_EQ(h->visualIndex(grid.modelColumnOf("xm")), 1);
    EXPECT_TRUE(h->isSectionHidden(grid.modelColumnOf("je")));
    EXPECT_EQ(grid.model()->headerData(grid.modelColumnOf("zt"), Qt::Horizontal).toString(),
              QStringLiteral("客户状态"));
}

TEST_F(GridTest, TitleClicksSortAscendingDescendingAscending) {
    clickTitle(grid, "je");
    EXPECT_EQ(shown(grid, "id"), (QStringList{"5", "3", "4", "1", "2"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(grid, "je");
    EXPECT_EQ(shown(grid, "id"), (QStringList{"2", "1", "4", "3", "5"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTitle(grid, "je");
    EXPECT_EQ(shown(grid, "id"), (QStringList{"5", "3", "4", "1", "2"}));
    // The cursor is on the first row, and so is the grid.
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(grid.currentRecordRow(), 0);
    // Another column starts ascending again.
    clickTitle(grid, "xm");
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("xm"));
}

TEST_F(GridTest, CursorAndCurrentRowFollowEachOther) {
    grid.setCurrentIndex(grid.model()->index(3, 1));
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 4);
    ds->First();
    EXPECT_EQ(grid.currentRecordRow(), 0);
    ds->Last();
    EXPECT_EQ(grid.currentRecordRow(), 4);
}

TEST_F(GridTest, LayoutSavedUnderPxAndReloaded) {
    grid.applyLayout({"金额", "姓名"});
    EXPECT_EQ(grid.visibleCaptions(), (QStringList{"金额", "姓名"}));
    ASSERT_TRUE(grid.saveLayout("gkjd"));
    EXPECT_EQ(IniFile(dir.filePath("System.ini")).ReadString("PX", "gkjd"), QStringLiteral("金额:姓名"));

    DataGrid other;
    other.setDataSet(ds.get());
    EXPECT_EQ(other.loadLayout("gkjd"), (QStringList{"金额", "姓名"}));
    EXPECT_EQ(other.visibleCaptions(), (QStringList{"金额", "姓名"}));
    QHeaderView* h = other.horizontalHeader();
    EXPECT_EQ(h->visualIndex(other.modelColumnOf("je")), 0);
    EXPECT_EQ(h->visualIndex(other.modelColumnOf("xm")), 1);
    for (const char* hidden : {"id", "zt", "rq"})
        EXPECT_TRUE(h->isSectionHidden(other.modelColumnOf(hidden))) << hidden;

    // An empty value shows every column; so does a missing key.
    DataGrid::writeLayout("gkjd", {});
    EXPECT_EQ(IniFile(dir.filePath("System.ini")).ReadString("PX", "gkjd"), QString());
    other.loadLayout("gkjd");
    other.applyLayout({});
    EXPECT_EQ(other.visibleCaptions().size(), 5);
    DataGrid third;
    third.setDataSet(ds.get());
    EXPECT_TRUE(third.loadLayout("khda").isEmpty());
    EXPECT_EQ(third.visibleCaptions().size(), 5);
}

TEST_F(GridTest, LayoutWithAVanishedCaptionAndLeadingBlanks) {
    // "旧列" no longer exists: the two matching columns come first, then whichever column stands
    // third stays shown; everything after the third place is hidden. Blanks at the start of a
    // part are ignored.
    QFile f(dir.filePath("System.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[PX]\nxsht=状态: 姓名:旧列\n").toUtf8());
    f.close();
    grid.loadLayout("xsht");
    EXPECT_EQ(grid.columnCaptions().mid(0, 3), (QStringList{"状态", "姓名", "id"}));
    EXPECT_EQ(grid.visibleCaptions(), (QStringList{"状态", "姓名", "id"}));
    // Captions compare exactly.
    grid.applyLayout({"姓名 ", "金额"});
    EXPECT_EQ(grid.visibleCaptions(), (QStringList{"状态", "金额"}));
}

TEST_F(GridTest, SummariesOverFilteredRows) {
    grid.setFooterVisible(true);
    grid.addFooterSummary({"je", SummaryKind::Sum, QStringLiteral("合计：%1")});
    grid.addFooterSummary({"id", SummaryKind::Count});
    EXPECT_EQ(grid.footerText("je"), QStringLiteral("合计：480.50"));
    EXPECT_EQ(grid.footerText("id"), QStringLiteral("5"));

    ds->SetFilter(QStringLiteral("zt='1'"));
    ds->SetFiltered(true);
    EXPECT_DOUBLE_EQ(grid.summaryValue("je", SummaryKind::Sum).toDouble(), 150);
    EXPECT_EQ(grid.summaryValue("je", SummaryKind::Count).toInt(), 3);
    EXPECT_DOUBLE_EQ(grid.summaryValue("je", SummaryKind::Average).toDouble(), 50);
    EXPECT_DOUBLE_EQ(grid.summaryValue("je", SummaryKind::Max).toDouble(), 100);
    EXPECT_EQ(grid.footerText("je"), QStringLiteral("合计：150.00"));
    EXPECT_EQ(grid.footerText("id"), QStringLiteral("3"));

    ds->SetFilter(QStringLiteral("zt<>'9'"));
    auto groups = grid.groupSummaries("zt", {{"je", SummaryKind::Sum}, {"je", SummaryKind::Average}});
    ASSERT_EQ(groups.size(), 3);
    QMap<QString, GroupSummary> byKey;
    for (const auto& g : groups)
        byKey.insert(g.keyText, g);
    EXPECT_EQ(byKey["1"].rows, 3);
    EXPECT_DOUBLE_EQ(byKey["1"].values[0].toDouble(), 150);
    EXPECT_DOUBLE_EQ(byKey["0"].values[1].toDouble(), 250.5);
    EXPECT_EQ(byKey["2"].rows, 1);

    // Empty result: count 0, no average.
    ds->SetFilter(QStringLiteral("zt='9'"));
    EXPECT_EQ(grid.summaryValue("je", SummaryKind::Count).toInt(), 0);
    EXPECT_TRUE(grid.summaryValue("je", SummaryKind::Average).isNull());
    EXPECT_EQ(grid.footerText("je"), QStringLiteral("合计：0.00"));
}

TEST_F(GridTest, CellPainterSeesRowValues) {
    QStringList painted;
    grid.setCellPainter([&](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName() != "zt") return;
        if (c.valueOf("je").toDouble() > 90) {
            s.text = QStringLiteral("√");
            s.foreground = Qt::red;
            painted << c.valueOf("xm").toString();
        }
    });
    grid.grab();
    painted.removeDuplicates();
    painted.sort();
    EXPECT_EQ(painted, (QStringList{"李四", "王五"}));
}

TEST_F(GridTest, DoubleClickAndEnterSignals) {
    QSignalSpy enter(&grid, &DataGrid::enterPressed);
    QSignalSpy dbl(&grid, &DataGrid::rowDoubleClicked);
    ds->SetRecNo(3);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.takeFirst().at(0).toInt(), 2);
    QRect r = grid.visualRect(grid.model()->index(1, grid.modelColumnOf("xm")));
    // A double click is a press and release followed by the double-click event.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.takeFirst().at(0).toInt(), 1);
}

TEST_F(GridTest, ReadOnlyByDefaultEditableOnRequest) {
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    grid.setEditable(true);
    QModelIndex idx = grid.model()->index(1, grid.modelColumnOf("xm"));
    ASSERT_TRUE(grid.model()->setData(idx, QStringLiteral("李四四")));
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("李四四"));
}

// A vertical wheel turn anywhere steps the current row while the converter lives; a sideways turn
// and every turn after it is gone stay wheel turns.
TEST_F(GridTest, WheelTurnsStepTheRowsWhileTheConverterLives) {
    auto turn = [this](QPoint delta) {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
    };
    grid.setCurrentIndex(grid.model()->index(1, 1));
    auto owner = std::make_unique<QObject>();
    new WheelAsArrowKeys(owner.get());
    const struct {
        QPoint delta;
        int row;
    } steps[] = {{{0, -120}, 2}, {{0, -120}, 3}, {{0, 120}, 2}, {{120, 0}, 2}};
    for (const auto& s : steps) {
        turn(s.delta);
        EXPECT_EQ(grid.currentRecordRow(), s.row) << s.delta.x() << "," << s.delta.y();
        EXPECT_EQ(ds->RecNo(), s.row + 1);
    }
    owner.reset();
    turn({0, -120});
    EXPECT_EQ(grid.currentRecordRow(), 2) << "the wheel scrolls again once the form is gone";
}

// A list before its first search: the dataset is closed and knows none of its fields (or only its
// calculated ones), yet the grid shows the titles of its declared columns; opened, the columns
// are the fields again; closed, the titles come back.
TEST(GridBeforeOpen, ShowsTheTitlesOfItsDeclaredColumnsWhileTheDatasetIsClosed) {
    ClientDataSet ds(QStringLiteral("cds_later"));
    DataGrid grid;
    grid.resize(600, 300);
    grid.setDataSet(&ds);
    grid.setColumns({{"zt", "客户状态"}, {"id", QString()}, {"xm", "姓名"}, {"je", "金额", 90}});
    grid.show();
    auto titles = [&grid] {
        QStringList out;
        QHeaderView* h = grid.horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                out << grid.model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
        return out;
    };
    // A column without a caption of its own would show a bare field name: left out.
    EXPECT_EQ(titles(), (QStringList{"客户状态", "姓名", "金额"}));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 90);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    grid.applyLayout({"金额", "客户状态"});
    EXPECT_EQ(titles(), (QStringList{"金额", "客户状态"}));

    ds.AddFieldDef(QStringLiteral("id"), FieldType::Integer);
    ds.AddFieldDef(QStringLiteral("xm"), FieldType::String, 20);
    ds.AddFieldDef(QStringLiteral("je"), FieldType::Bcd, 18);
    ds.AddFieldDef(QStringLiteral("zt"), FieldType::String, 1);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("id")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("je")).SetAsFloat(100);
    ds.Post();
    EXPECT_EQ(titles(), (QStringList{"金额", "客户状态"}));
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.modelColumnOf("je"), grid.horizontalHeader()->logicalIndex(0));
    grid.applyLayout({});
    EXPECT_EQ(titles(), (QStringList{"金额", "客户状态", "id", "姓名"}));

    ds.Close();
    EXPECT_EQ(titles(), (QStringList{"金额", "客户状态", "姓名"}));
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

// A grid that shows every field of a dataset never opened yet shows the fields declared on it (a
// hidden one and one without a caption left out), then its calculated ones.
TEST(GridBeforeOpen, ShowsTheDeclaredFieldsOfADatasetNeverOpened) {
    ClientDataSet ds(QStringLiteral("cds_declared"));
    ds.DeclareField(QStringLiteral("htbh")).SetDisplayLabel(QStringLiteral("合同编号"));
    ds.DeclareField(QStringLiteral("jxsh")).SetVisible(false);
    ds.DeclareField(QStringLiteral("memo"));
    ds.DeclareField(QStringLiteral("yhmc")).SetDisplayLabel(QStringLiteral("客户名称"));
    ds.AddCalcField(QStringLiteral("ml"), FieldType::Float, 0, QStringLiteral("毛利"));
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.show();
    auto titles = [&grid] {
        QStringList out;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (!grid.horizontalHeader()->isSectionHidden(c))
                out << grid.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"合同编号", "客户名称", "毛利"}));
    EXPECT_TRUE(ClientDataSet(QStringLiteral("cds_plain")).DeclaredFields().isEmpty());
}

TEST_F(GridTest, BandsStandAboveTheTitlesOfTheirColumns) {
    grid.setColumns({{"xm", "姓名", 80}, {"je", "金额", 60}, {"zt", "状态", 70}, {"rq", "日期", 90}});
    const int plainTop = grid.horizontalHeader()->geometry().top();
    grid.setBands({{QStringLiteral("客户"), {"xm"}}, {QStringLiteral("业务"), {"je", "zt"}}, {QStringLiteral("无"), {"nope"}}});
    QApplication::processEvents();
    const QHeaderView* h = grid.horizontalHeader();
    // The band row takes room above the titles; each band spans its columns.
    EXPECT_GT(h->geometry().top(), plainTop);
    EXPECT_EQ(grid.bandRect(0).left(), h->sectionViewportPosition(grid.modelColumnOf("xm")));
    EXPECT_EQ(grid.bandRect(0).width(), 80);
    EXPECT_EQ(grid.bandRect(1).left(), h->sectionViewportPosition(grid.modelColumnOf("je")));
    EXPECT_EQ(grid.bandRect(1).width(), 130);
    EXPECT_TRUE(grid.bandRect(2).isEmpty()); // no column of its own
    // A hidden column leaves its band; the band follows a resized title.
    grid.setColumnVisible("zt", false);
    EXPECT_EQ(grid.bandRect(1).width(), 60);
    grid.horizontalHeader()->resizeSection(grid.modelColumnOf("je"), 100);
    EXPECT_EQ(grid.bandRect(1).width(), 100);
    // While the dataset is closed the bands stand over the declared titles.
    ds->Close();
    grid.setColumnVisible("zt", true);
    EXPECT_EQ(grid.bandRect(1).width(), grid.horizontalHeader()->sectionSize(1) + grid.horizontalHeader()->sectionSize(2));
    grid.setBands({});
    QApplication::processEvents();
    EXPECT_EQ(grid.horizontalHeader()->geometry().top(), plainTop);
}

// The count line under a list follows its rows: a row added and saved, one deleted, a filter, a
// search that finds nothing. With a text of its own it writes that; without one it keeps the form's
// wording and puts the current count where the form's text showed the count.
TEST_F(GridTest, CountLineFollowsTheRowsAfterEveryChange) {
    QLabel own, formWorded;
    CountLine::follow(&own, ds.get(), [](int rows) { return QStringLiteral("共计[ %1 ]份订单").arg(rows); });
    CountLine::follow(&formWorded, ds.get());
    EXPECT_EQ(own.text(), QStringLiteral("共计[ 5 ]份订单"));
    formWorded.setText(QStringLiteral("第 1 页，共检索到【 5 】份客户接待纪录"));

    ds->Append();
    ds->FieldByName(QStringLiteral("id")).SetAsInteger(6);
    ds->Post();
    EXPECT_EQ(own.text(), QStringLiteral("共计[ 6 ]份订单"));
    EXPECT_EQ(formWorded.text(), QStringLiteral("第 1 页，共检索到【 6 】份客户接待纪录"));

    ds->Delete();
    ds->Delete();
    EXPECT_EQ(formWorded.text(), QStringLiteral("第 1 页，共检索到【 4 】份客户接待纪录"));

    ds->SetFilter(QStringLiteral("zt='1'"));
    ds->SetFiltered(true);
    EXPECT_EQ(own.text(), QStringLiteral("共计[ %1 ]份订单").arg(ds->RecordCount()));
    EXPECT_EQ(formWorded.text(), QStringLiteral("第 1 页，共检索到【 %1 】份客户接待纪录").arg(ds->RecordCount()));

    // The form words its line anew after a search; the count in it keeps following.
    ds->SetFiltered(false);
    formWorded.setText(QStringLiteral("共检索到【 %1 】份潜在客户纪录").arg(ds->RecordCount()));
    ds->EmptyDataSet();
    EXPECT_EQ(own.text(), QStringLiteral("共计[ 0 ]份订单"));
    EXPECT_EQ(formWorded.text(), QStringLiteral("共检索到【 0 】份潜在客户纪录"));
    ds->Close();
    EXPECT_EQ(own.text(), QStringLiteral("共计[ 0 ]份订单"));
}

// Days and time stamps kept as text show as dates where the column's caption names a date or a
// time; other digits, a caption that names none and a field with a decoder of its own show as
// they are, and what the grid sorts and edits stays the digits.
TEST(GridDates, StoredDaysAndStampsShowAsDatesUnderACaptionThatNamesOne) {
    ClientDataSet ds(QStringLiteral("cds_dates"));
    ds.AddFieldDef(QStringLiteral("zhgjsj"), FieldType::FixedChar, 14);
    ds.AddFieldDef(QStringLiteral("jqrq"), FieldType::FixedChar, 8);
    ds.AddFieldDef(QStringLiteral("zyh"), FieldType::FixedChar, 14);
    ds.AddFieldDef(QStringLiteral("rq"), FieldType::FixedChar, 8);
    ds.CreateDataSet();
    ds.FieldByName(QStringLiteral("rq")).SetDisplayDecoder([](const QVariant& v) {
        return v.toString() + "*";
    });
    ds.Append();
    ds.FieldByName(QStringLiteral("zhgjsj")).SetAsString(QStringLiteral("20261224192609"));
    ds.FieldByName(QStringLiteral("jqrq")).SetAsString(QStringLiteral("20261203"));
    ds.FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("20261216000001"));
    ds.FieldByName(QStringLiteral("rq")).SetAsString(QStringLiteral("20261203"));
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("zhgjsj")).SetAsString(QStringLiteral("20261399000000")); // no date
    ds.FieldByName(QStringLiteral("jqrq")).SetAsString(QStringLiteral(""));
    ds.Post();
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns({{"zhgjsj", "最后跟进时间"}, {"jqrq", "接洽日期"}, {"zyh", "流水号"}, {"rq", "日期"}});
    grid.show();
    EXPECT_EQ(shown(grid, "zhgjsj"), (QStringList{"2026/12/24 19:26:09", "20261399000000"}));
    EXPECT_EQ(shown(grid, "jqrq"), (QStringList{"2026/12/03", ""}));
    EXPECT_EQ(shown(grid, "zyh"), (QStringList{"20261216000001", ""}));
    EXPECT_EQ(shown(grid, "rq"), (QStringList{"20261203*", "*"}));
    const QModelIndex stamp = grid.model()->index(0, grid.modelColumnOf("zhgjsj"));
    EXPECT_EQ(stamp.data(Qt::EditRole).toString().trimmed(), QStringLiteral("20261224192609"));
}
