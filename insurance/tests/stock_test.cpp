// The accessory stock: the exact part number before the containing one, the stock per branch, and the
// import by column position that replaces the named branches whole or not at all, refusing broken
// files with their reasons.
#include "core/datam.h"
#include "insurance/bxrules.h"
#include "insurance/kccx.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "testing/brokenworkbooks.h"
#include "testing/formstest.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class AccessoryStock : public FormsTest {
  protected:
    // A stock sheet: titles, then the rows from column 1 (unused) on.
    QString sheet(const QVector<QStringList>& rows) {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("sheet1"));
        s.setValue(0, 1, S("分厂"));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) s.setValue(r + 1, c, rows[r][c]);
        const QString path = dir_.filePath(QStringLiteral("stock.xlsx"));
        EXPECT_TRUE(wb.save(path));
        return path;
    }
    static QStringList row(const char* fc, const char* clh, const char* sl, const char* ckj) {
        return {QString(), S(fc), S("精品"), S(clh), S("名称"), S(sl), S("个"), S(ckj), S("远澜S5"), S("A"), S("供应商")};
    }
    QString stock(const char* where) {
        return rows(
            QStringLiteral("select trim(fc), trim(clh), sl, ckj from t_pj_kc where fwzh = '100001' and %1 "
                           "order by fc, clh")
                .arg(QLatin1String(where)),
            QStringLiteral(":"));
    }
    QTemporaryDir dir_;
};

TEST_F(AccessoryStock, AnExactPartNumberBeforeAContainingOne) {
    auto* form = new Tkccx_f;
    form->show();
    const std::pair<const char*, int> cases[] = {{"JP0001", 2}, {"JP000", 3}, {"jp0001", 2}, {"", 4}, {"NONE", 0}};
    for (const auto& [typed, rows] : cases) {
        form->clh_edit->setText(QString::fromLatin1(typed).toUpper());
        form->searchClick();
        EXPECT_EQ(form->kccx_cds->RecordCount(), rows) << typed;
    }
    // the stock of one part per branch, with the branch names
    form->clh_edit->setText(QStringLiteral("YP0001"));
    form->searchClick();
    Twdkc_f branches(PolicyText(form->kccx_cds, "cldl"), PolicyText(form->kccx_cds, "clh"));
    ASSERT_EQ(branches.wdkc_cds->RecordCount(), 1);
    EXPECT_EQ(branches.grid->visibleCaptions().value(0), S("序号"));
    EXPECT_EQ(PolicyText(branches.wdkc_cds, "dwmc"), S("远澜示范店"));
    // The dialog opens wide enough for all its columns.
    branches.show();
    QApplication::processEvents();
    EXPECT_LE(branches.grid->horizontalHeader()->length(), branches.grid->viewport()->width());
    EXPECT_FALSE(branches.grid->horizontalScrollBar()->isVisible());
    delete form;
}

TEST_F(AccessoryStock, TheImportReplacesTheBranchesItNames) {
    const QString path = sheet({row("01", "N1", "5", "10"), row("01", "N2", "abc", "x"), row("01", "N3", "2.5", "7.5")});
    dialogs().expectOpenFile(path);
    dialogs().expectInfo(S("精品库存导入成功！  "));
    auto* form = new Tkccx_f;
    form->importClick();
    // branch 01 is replaced; non-numbers count 0, a quantity must be whole; branch 02 stays
    EXPECT_EQ(stock("fc = '01'"), QStringLiteral("01:N1:5:10,01:N2:0:0,01:N3:0:7.5"));
    EXPECT_EQ(stock("fc = '02'"), QStringLiteral("02:JP0001:3:1800"));
    // a sheet whose first row has no branch imports nothing and says so, never that it imported
    dialogs().expectOpenFile(sheet({row("", "N9", "1", "1")}));
    dialogs().expect(S("提示"), S("导入文件的标题下没有数据，未导入任何数据。"));
    form->importClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(stock("fc = '01'"), QStringLiteral("01:N1:5:10,01:N2:0:0,01:N3:0:7.5"));
    delete form;
}

// Files that are no stock sheet: the sheet has no template of titles, so a file laid out otherwise
// shows in its rows, whose categories are no category of the list; a cell wider than its column
// refuses the file; a file without lines or no workbook at all is told. None replaces any stock.
TEST_F(AccessoryStock, BrokenFilesAreRefusedWithTheirReasonsAndKeepTheStock) {
    const QStringList titles{S("序号"), S("分厂"), S("类别"), S("配件号"), S("名称"), S("数量"),
                             S("单位"), S("出库价"), S("适用车型"), S("货位号"), S("供货单位")};
    const auto broken = WriteBrokenFiles(dir_.path(), QStringLiteral("sheet1"), titles);
    ASSERT_EQ(broken.size(), 5);
    const QString refusedFile = S("导入文件中有1行不能导入，未导入任何数据：\n");
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles, refusedFile + S("第2行：“类别”应为“精品”或“养护品”，文件中为“3”。")},
        {BrokenKind::ReversedTitles, refusedFile + S("第2行：“类别”应为“精品”或“养护品”，文件中为“R3”。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, refusedFile + S("第2行：“分厂”有100000个字符，最多2个。")},
        {BrokenKind::NotAWorkbook, S("文件 %1 不是电子表格，未导入任何数据。").arg(broken.last().path)},
    };
    // what the station holds, read alike on every backend
    const QString held = QStringLiteral("select cast(count(*) as varchar(20)) || ':' || "
                                        "cast(coalesce(sum(sl), 0) as varchar(30)) from t_pj_kc where fwzh = '100001'");
    const QString before = text(held);
    ASSERT_NE(before.left(2), QStringLiteral("0:"));
    auto* form = new Tkccx_f;
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs().expectOpenFile(b.path);
        dialogs().expect(S("提示"), messages.value(b.kind));
        form->importClick();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(text(held), before);
    }
    delete form;
}

TEST_F(AccessoryStock, AnImportFailingAtItsThirdRowKeepsTheOldStock) {
    exec(QStringLiteral("create trigger aftersales.refuse_n3 before insert on t_pj_kc when new.clh = 'N3' "
                        "begin select raise(abort, 'refused'); end"));
    const QString before = stock("1 = 1");
    dialogs().expectOpenFile(sheet({row("01", "N1", "1", "1"), row("01", "N2", "1", "1"), row("01", "N3", "1", "1"),
                                    row("02", "N4", "1", "1"), row("02", "N5", "1", "1")}));
    dialogs().expectError(S("精品库存导入失败！  "));
    auto* form = new Tkccx_f;
    form->importClick();
    EXPECT_EQ(stock("1 = 1"), before);
    delete form;
}

} // namespace
