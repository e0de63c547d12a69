/*
 * Drives the grid column chooser from end to end on a five-column dataset. LoadGridLayout applies
 * the layout stored under a key, ChooseGridColumns opens the dialog, and a callback registered
 * beforehand with dialogs_ plays the operator. Results are read back from the grid's visible
 * captions, from section PX of System.ini and from the globals GridCaptions and ChosenCaptions.
 * Those globals outlast a test, so the fixture clears them.
 */
#include "core/dbgrid.h"
#include "coretestfixture.h"
#include "platform/ui/datagrid.h"
#include "platform/win/inifile.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ColumnChooserTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ds_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_gkjd"));
        // Field name and caption. The order matters: the tests pick rows of the chooser by index,
        // so row 2 is 销售顾问 and row 4 is 状态.
        const char* fields[][2] = {
            {"gkxm", "客户姓名"}, {"dh", "电话"}, {"xsy", "销售顾问"}, {"djrq", "登记日期"}, {"zt", "状态"}};
        for (const auto& f : fields)
            ds_->AddFieldDef(QString::fromUtf8(f[0]), FieldType::String, 20);
        ds_->CreateDataSet();
        for (const auto& f : fields)
            ds_->FieldByName(QString::fromUtf8(f[0])).SetDisplayLabel(QString::fromUtf8(f[1]));
        grid_.setDataSet(ds_.get());
    }
    void TearDown() override {
        // LayoutGrid and the caption lists are global while grid_ dies with the fixture, so
        // nothing of this test may stay behind for the next.
        LayoutGrid = nullptr;
        GridCaptions.clear();
        ChosenCaptions.clear();
        CoreFixture::TearDown();
    }
    // Opens the file anew for each read, so it sees what was really written. An empty result does
    // not prove that the key is there.
    QString stored(const QString& key) const {
        return IniFile(binDir() + QStringLiteral("/System.ini")).ReadString(QStringLiteral("PX"), key);
    }
    std::unique_ptr<ClientDataSet> ds_;
    // Declared after ds_ and therefore destroyed before it: the grid never outlives the dataset it
    // shows.
    DataGrid grid_;
};

QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(ColumnChooserTest, ChosenLayoutIsStoredAndAppliedToTheGrid) {
    LoadGridLayout(QStringLiteral("gkjd"), &grid_);
    EXPECT_EQ(grid_.visibleCaptions().size(), 5);
    dialogs_.expectModal(QStringLiteral("Tdbgrid_f"), [](QDialog& d) {
        auto& f = static_cast<Tdbgrid_f&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("自定义数据列"));
        EXPECT_EQ(items(f.lb_all).size(), 5);
        EXPECT_TRUE(items(f.lb_now).isEmpty());
        // 销售顾问, then 客户姓名 and 电话 (cursor moves on after each add), 电话 moved up.
        f.lb_all->setCurrentRow(2);
        f.btn_add->click();
        f.lb_all->setCurrentRow(0);
        f.btn_add->click();
        f.btn_add->click();
        f.btn_add->click(); // 销售顾问 again: already chosen, not added twice
        EXPECT_EQ(items(f.lb_now), (QStringList{"销售顾问", "客户姓名", "电话"}));
        // The last caption added is the current row, so the clicks on btn_up below act on 电话.
        EXPECT_EQ(f.lb_now->currentRow(), 2);
        // From row 2 the first click gives 销售顾问, 电话, 客户姓名 and the second 电话, 销售顾问, 客户姓名. The
        // cursor travels with the moved caption.
        f.btn_up->click();
        f.btn_up->click();
        f.btn_up->click(); // at the top: nothing happens
        EXPECT_EQ(items(f.lb_now), (QStringList{"电话", "销售顾问", "客户姓名"}));
        EXPECT_EQ(f.lb_now->currentRow(), 0);
        f.btnOk->click();
    });
    ChooseGridColumns(QStringLiteral("gkjd"), &grid_);
    // Captions are stored, not field names, joined by colons in the chosen order.
    EXPECT_EQ(stored(QStringLiteral("gkjd")), QStringLiteral("电话:销售顾问:客户姓名"));
    EXPECT_EQ(grid_.visibleCaptions(), (QStringList{"电话", "销售顾问", "客户姓名"}));

    // A new grid of the same key loads the same layout; another key is untouched.
    DataGrid other;
    other.setDataSet(ds_.get());
    LoadGridLayout(QStringLiteral("gkjd"), &other);
    EXPECT_EQ(other.visibleCaptions(), (QStringList{"电话", "销售顾问", "客户姓名"}));
    // GridCaptions lists all the columns of the grid, the hidden ones too.
    EXPECT_EQ(GridCaptions.size(), 5);
    DataGrid third;
    third.setDataSet(ds_.get());
    LoadGridLayout(QStringLiteral("xsht"), &third);
    EXPECT_EQ(third.visibleCaptions().size(), 5);
}

TEST_F(ColumnChooserTest, StaleCaptionsAndClearedLayouts) {
    // The space before 旧列 is trimmed on loading. No column has that caption, yet it stays in
    // ChosenCaptions and keeps its place there.
    IniFile(binDir() + QStringLiteral("/System.ini"))
        .WriteString(QStringLiteral("PX"), QStringLiteral("gkjd"), QStringLiteral("状态: 旧列:客户姓名"));
    LoadGridLayout(QStringLiteral("gkjd"), &grid_);
    EXPECT_EQ(ChosenCaptions, (QStringList{"状态", "旧列", "客户姓名"}));
    // Each found caption goes to its list position (客户姓名 to the third place, so 电话 stands
    // second); the columns after the third are hidden.
    EXPECT_EQ(grid_.visibleCaptions(), (QStringList{"状态", "电话", "客户姓名"}));

    // Skip-apply only reads.
    DataGrid other;
    other.setDataSet(ds_.get());
    LoadGridLayout(QStringLiteral("gkjd"), &other, true);
    EXPECT_EQ(other.visibleCaptions().size(), 5);

    // Removing every chosen caption stores an empty value: all columns again.
    LoadGridLayout(QStringLiteral("gkjd"), &grid_);
    dialogs_.expectModal(QStringLiteral("Tdbgrid_f"), [](QDialog& d) {
        auto& f = static_cast<Tdbgrid_f&>(d);
        EXPECT_EQ(items(f.lb_now), (QStringList{"状态", "旧列", "客户姓名"}));
        // Row 1 is 旧列. Deleting it puts the cursor on row 0, and two more clicks remove 状态 and
        // 客户姓名.
        f.lb_now->setCurrentRow(1);
        f.btn_del->click();
        EXPECT_EQ(f.lb_now->currentRow(), 0);
        f.btn_del->click();
        f.btn_del->click();
        f.btn_del->click(); // nothing left: nothing happens
        f.btnOk->click();
    });
    ChooseGridColumns(QStringLiteral("gkjd"), &grid_);
    // Tells an entry with an empty value from a missing one, which reading the string alone would
    // not.
    EXPECT_TRUE(IniFile(binDir() + QStringLiteral("/System.ini"))
                    .ValueExists(QStringLiteral("PX"), QStringLiteral("gkjd")));
    EXPECT_EQ(stored(QStringLiteral("gkjd")), QString());
    EXPECT_EQ(grid_.visibleCaptions().size(), 5);
}

TEST_F(ColumnChooserTest, MultipleSelectionAddsInListOrderAndCancelWritesNothing) {
    LoadGridLayout(QStringLiteral("kcgl"), &grid_);
    dialogs_.expectModal(QStringLiteral("Tdbgrid_f"), [](QDialog& d) {
        auto& f = static_cast<Tdbgrid_f&>(d);
        f.cb_multi->setChecked(true);
        EXPECT_EQ(f.lb_all->selectionMode(), QAbstractItemView::ExtendedSelection);
        f.lb_all->clearSelection();
        // Selected in the order 4, 1 but added as 电话, 状态: the position in the list decides, not
        // the order of selection.
        f.lb_all->item(4)->setSelected(true);
        f.lb_all->item(1)->setSelected(true);
        f.btn_add->click();
        EXPECT_EQ(items(f.lb_now), (QStringList{"电话", "状态"}));
        f.lb_now->setCurrentRow(0);
        f.btn_down->click();
        EXPECT_EQ(items(f.lb_now), (QStringList{"状态", "电话"}));
        f.btnCancel->click();
    });
    ChooseGridColumns(QStringLiteral("kcgl"), &grid_);
    // No file at all, so neither loading the layout nor cancelling the dialog has written
    // anything.
    EXPECT_FALSE(QFile::exists(binDir() + QStringLiteral("/System.ini")));
    EXPECT_EQ(grid_.visibleCaptions().size(), 5);
}
