// The manufacturer file import: rows into notes by waybill number, unknown material numbers
// collected once, known vehicles skipped or overwritten (the dealer's own lines only), an accepted
// note sent back to checking, the file's outcome column and the new price rows saved.
#include "core/datam.h"
#include "core/queries.h"
#include "platform/office/spreadsheet.h"
#include "platform/win/system.h"
#include "stock/clrk.h"
#include "stock/rkimport.h"
#include "stock/rksql.h"
#include "stock/tests/receivingfixture.h"
#include "testing/brokenworkbooks.h"

#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Most tests run the import on sheets built in memory and then read its outcome column and the
// tables. Another dealer's vehicle stands beside the demo's to show where the import must stop.
class ReceivingImport : public ReceivingTest {
  protected:
    void SetUp() override {
        ReceivingTest::SetUp();
        // Instead of starting a program, the opener records the path, so a test can tell whether a
        // file was shown. It captures this, which is why TearDown removes it before the fixture is
        // gone.
        SetShellOpener([this](const QUrl& url) {
            opened_ = url.toLocalFile();
            return true;
        });
        // The import adds unknown material numbers to this dataset, so it has to be open
        // beforehand.
        OpenWith(*dm->cds_pzjg, ReceivingSql("rkimp_new_prices"));
        // A line of another dealer.
        exec(S("insert into jxsk (jxsh, jxsjc) values ('200002', '邻店')"));
        // The number belongs to November and leaves the next December number at 2026120003.
        exec(S("insert into jxsrkml (zyh, jxsh, ydh, zt) values ('2026110009', '200002', 'OTHER', '0')"));
        exec(S("insert into jxsrknr (zyh, jxsh, dph, wlh, kw) values ('2026110009', '200002', "
               "'LOTHER00000000001', 'YLS5015TAT26HHXWHT', 'O-1')"));
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        ReceivingTest::TearDown();
    }
    // A generic-layout row: material number, VIN, waybill number, location.
    static QStringList row(const char* wlh, const char* dph, const char* ydh, const char* kw = "") {
        // One cell for each of the 23 titles. Cell 1 names a wrong car series, which the price
        // list has to correct, and the dates carry dashes that must not reach the tables.
        QStringList r(23);
        r[1] = S("写错的车系");
        r[6] = S(wlh);
        r[7] = S(dph);
        r[9] = S("E") + S(dph).right(6);
        r[10] = S("H") + S(dph).right(6);
        r[11] = S("2026-11-20");
        r[12] = S(ydh);
        r[13] = S("2026-12-16");
        r[14] = S(kw);
        r[15] = S("abc");
        r[16] = S("99");
        return r;
    }
    // The titles take row 0, so rows[0] becomes sheet row 1. Empty cells are not set at all.
    static Sheet sheetOf(const QVector<QStringList>& rows) {
        Sheet sheet;
        const QStringList titles = ReceivingImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) sheet.setValue(r + 1, c, rows[r][c]);
        return sheet;
    }
    // The outcome of the generic layout stands in column 24, counted from 0, one column clear of
    // the titles in 0 to 22. A newly imported vehicle leaves it empty.
    static QStringList outcomes(const Sheet& sheet, int rows) {
        QStringList out;
        for (int r = 1; r <= rows; ++r)
            out << sheet.text(r, 24);
        return out;
    }
    QString kw(const char* table, const char* dph) {
        return value(S("select kw from %1 where dph = '%2'").arg(QLatin1String(table), S(dph))).trimmed();
    }
    QString opened_;
};

TEST_F(ReceivingImport, RowsGoToTheNoteOfTheirWaybillAndUnknownMaterialsAreCollectedOnce) {
    Sheet sheet =
        sheetOf({row("YLS5015TAT26HHXWHT", "LIMP0000000000001", "YD-A", "K-1"),
                 row("NEWMAT001", "LIMP0000000000002", "YD-A"), row("NEWMAT001", "LIMP0000000000003", "YD-A"),
                 row("YLS5015TAT26HHXWHT", "LYQI7YP58VU094327", "YD-A", "K-NEW"),
                 row("YLS5015TAT26HHXWHT", "LOTHER00000000001", "YD-A", "K-NEW"),
                 row("YLE3015LMT26SSXRED", "LIMP0000000000004", "YD-A"),
                 row("YLE3015LMT26SSXRED", "LIMP0000000000005", ""), QStringList(23),
                 row("YLE3015LMT26SSXRED", "LIMP0000000000006", "YD-A")});
    const ReceivingImportOutcome out =
        ImportReceivingSheet(sheet, ReceivingLayout::Generic, false, dm->cds_pzjg);
    // Rows 1 and 6 get in. The blank row 8 ends the reading, so row 9 is neither counted nor
    // stored although it is complete.
    EXPECT_EQ(out.rows, 7);
    EXPECT_EQ(out.lines, 2);
    EXPECT_EQ(outcomes(sheet, 8), QStringList({QString(), S("物料号(VSN)不匹配"), S("物料号(VSN)不匹配"),
                                               S("系统中已存在,跳过更新"), S("系统中已存在,跳过更新"),
                                               QString(), S("订单号为空"), QString()}));
    EXPECT_EQ(column(dm->cds_pzjg, "wlh"), QStringList{S("NEWMAT001")});
    EXPECT_EQ(count(S("select count(*) from jxsrkml where ydh = 'YD-A'")), 1);
    const QString zyh = value(S("select zyh from jxsrkml where ydh = 'YD-A'")).trimmed();
    EXPECT_EQ(zyh, S("2026120003"));
    EXPECT_EQ(
        value(S("select rks || '/' || zt || '/' || memo || '/' || rklx from jxsrkml where ydh = 'YD-A'")),
        S("2/0/导入/厂家入库"));
    // The price list's values replace the file's; the dates are digits.
    EXPECT_EQ(
        value(S(
            "select cx || '/' || scrq || '/' || kdrq || '/' || cast(jj as integer) from jxsrknr where dph = "
            "'LIMP0000000000001'")),
        S("远澜S5/20261120/20261216/125000"));
    // The imported line has no status yet, while its stock row is already in transit.
    EXPECT_TRUE(value(S("select coalesce(zt, '') from jxsrknr where dph = 'LIMP0000000000001'")).isEmpty());
    EXPECT_EQ(value(S("select zt from jxs_clkc where dph = 'LIMP0000000000001'")), S("3"));
    // Without overwriting, a vehicle on record keeps its location, whichever dealer it belongs to.
    EXPECT_EQ(kw("jxsrknr", "LYQI7YP58VU094327"), S("A-04"));
    EXPECT_EQ(kw("jxsrknr", "LOTHER00000000001"), S("O-1"));

    // A second file of the same waybill joins the same note.
    Sheet more = sheetOf({row("YLS5015TAT26HHXWHT", "LIMP0000000000007", "YD-A")});
    // The waybill number picks the note. YD-A has one by now, so the vehicle is added to it and
    // the count goes from 2 to 3.
    ImportReceivingSheet(more, ReceivingLayout::Generic, false, dm->cds_pzjg);
    EXPECT_EQ(value(S("select rks from jxsrkml where ydh = 'YD-A'")), S("3"));
}

TEST_F(ReceivingImport, OverwriteTouchesOnlyTheDealersOwnLines) {
    Sheet sheet = sheetOf({row("YLS5015TAT26HHXWHT", "LYQI7YP58VU094327", "YD-A", "K-NEW"),
                           row("YLS5015TAT26HHXWHT", "LOTHER00000000001", "YD-A", "K-NEW")});
    // The true asks for overwriting. The other dealer's vehicle is skipped all the same, with the
    // outcome it would have had without it.
    ImportReceivingSheet(sheet, ReceivingLayout::Generic, true, dm->cds_pzjg);
    EXPECT_EQ(outcomes(sheet, 2), QStringList({S("更新成功"), S("系统中已存在,跳过更新")}));
    EXPECT_EQ(kw("jxsrknr", "LYQI7YP58VU094327"), S("K-NEW"));
    EXPECT_EQ(kw("jxs_clkc", "LYQI7YP58VU094327"), S("K-NEW")) << "the stock row follows its line";
    EXPECT_EQ(kw("jxsrknr", "LOTHER00000000001"), S("O-1"));
    // An overwritten line stays in its old note, and a waybill that brings no new vehicle gets no
    // note.
    EXPECT_EQ(count(S("select count(*) from jxsrkml where ydh = 'YD-A'")), 0);
}

TEST_F(ReceivingImport, AVehicleImportedIntoAnAcceptedNoteSendsItsVehiclesBackToChecking) {
    ASSERT_EQ(value(S("select zt from jxsrkml where zyh = '2026120001'")), S("1"));
    Sheet sheet = sheetOf({row("YLS5015TAT26HHXWHT", "LIMP0000000000009", "YD26120501")});
    ImportReceivingSheet(sheet, ReceivingLayout::Generic, false, dm->cds_pzjg);
    // The waybill YD26120501 belongs to this accepted note. The new vehicle is its fifth and takes
    // the note back from 1 to 0.
    EXPECT_EQ(value(S("select zt || '/' || rks from jxsrkml where zyh = '2026120001'")), S("0/5"));
    // A vehicle of the note goes to 4, to be checked again, but one that is reserved, status 1,
    // must keep its reservation.
    EXPECT_EQ(value(S("select zt from jxs_clkc where dph = 'LYLS5CA26TK000103'")), S("4"));
    EXPECT_EQ(value(S("select zt from jxs_clkc where dph = 'LYLS5CA26TK000102'")), S("1"))
        << "reserved stays";
}

TEST_F(ReceivingImport, TheBrandLayoutsBuildTheirMaterialNumbersWaybillsAndColours) {
    EXPECT_EQ(ReceivingLayoutOfBrand(S("宝马")), ReceivingLayout::Bm);
    EXPECT_EQ(ReceivingLayoutOfBrand(S("上海大众")), ReceivingLayout::Hzdz);
    EXPECT_EQ(ReceivingLayoutOfBrand(S("斯柯达")), ReceivingLayout::Skd);
    EXPECT_EQ(ReceivingLayoutOfBrand(S("远澜")), ReceivingLayout::Generic);
    // The price row must have exactly the material number that the import builds: X5, then 珍珠白 out
    // of 珍珠白色, then 黑色真皮 out of 黑色真皮内饰. Otherwise the vehicle would be refused as unmatched.
    exec(S("insert into pzjg (jxsh, wlh, cx, xh, ys, ns, dj, xsj, zt) values ('100001', 'X5珍珠白黑色真皮', "
           "'X系', 'X5', '珍珠白', '黑色真皮', 400000, 520000, '1')"));
    // The file gives a colour code, and this row of the brand turns Q1 into 月光银.
    exec(S("insert into b_ys (dm, ys, memo) values ('Q1', '月光银', '上海大众')"));

    // 宝马: model, the colour's first three and the interior's first four characters; today's waybill.
    QStringList bm(21);
    bm[2] = S("X系");
    bm[3] = S("X5");
    bm[4] = S("530000");
    bm[5] = S("2026年10月");
    bm[7] = S("LBMW0000000000001");
    bm[9] = S("珍珠白色");
    bm[10] = S("黑色真皮内饰");
    bm[14] = S("2026-12-15");
    bm[20] = S("到港");
    Sheet bmSheet = sheetOf({bm});
    EXPECT_EQ(ImportReceivingSheet(bmSheet, ReceivingLayout::Bm, false, dm->cds_pzjg).lines, 1);
    // With no waybill in the file, the day of the fixed clock serves as one. A production month
    // becomes its first day, so 2026年10月 is stored as 20261001.
    EXPECT_EQ(value(S("select m.ydh || '/' || n.wlh || '/' || n.scrq || '/' || n.kdrq || '/' || n.memo from "
                      "jxsrknr n join jxsrkml m on m.zyh = n.zyh where n.dph = 'LBMW0000000000001'")),
              S("20261217/X5珍珠白黑色真皮/20261001/20261215/到港"));

    // 上海大众: the colour code through the colour list; an unknown material number collected with it.
    QStringList known(12), unknown(12);
    known[0] = S("YLS5015TAT26HHXWHT");
    known[7] = S("LSVW0000000000001");
    known[11] = S("SVW-1");
    unknown[0] = S("SVWNEW");
    unknown[1] = S("朗逸");
    unknown[4] = S("Q1");
    unknown[7] = S("LSVW0000000000002");
    unknown[8] = S("99000");
    unknown[11] = S("SVW-1");
    Sheet hzdz = sheetOf({known, unknown});
    ImportReceivingSheet(hzdz, ReceivingLayout::Hzdz, false, dm->cds_pzjg);
    EXPECT_EQ(hzdz.text(2, 13), S("物料号(VSN)不匹配"));
    // The vehicle was refused, yet its material number is offered with what the file tells: the
    // colour by its name and the price from cell 8.
    ASSERT_TRUE(dm->cds_pzjg->Locate(QStringLiteral("wlh"), S("SVWNEW")));
    EXPECT_EQ(dm->cds_pzjg->FieldByName(QStringLiteral("ys")).AsString(), S("月光银"));
    EXPECT_EQ(dm->cds_pzjg->FieldByName(QStringLiteral("dj")).AsFloat(), 99000.0);
    EXPECT_EQ(value(S("select m.ydh from jxsrknr n join jxsrkml m on m.zyh = n.zyh where n.dph = "
                      "'LSVW0000000000001'")),
              S("SVW-1"));
}

// Files that are no delivery file of the template: refused with the reason before any row is read;
// a row whose cells do not fit their columns is refused and told, and offers no new material.
TEST_F(ReceivingImport, BrokenFilesAreRefusedWithTheirReasons) {
    QTemporaryDir dir;
    // The row number in the last text counts the titles as row 1, so the first data row is 第2行.
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“经销商号”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“经销商号”，文件中为“订单日期(STD)”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“物料号”有100000个字符，最多50个。")},
    };
    const int lines = count(S("select count(*) from jxsrknr"));
    const int notes = count(S("select count(*) from jxsrkml"));
    const int prices = count(S("select count(*) from pzjg"));
    // The texts are looked up by kind, and a kind without one would yield an empty string. The
    // check for 4 files shows when the two sets no longer match.
    const auto broken = WriteBrokenWorkbooks(dir.path(), QStringLiteral("sheet1"), ReceivingImportTitles());
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        // Cleared for each file, or the path of the one before would pass for this one's.
        opened_.clear();
        Tclrkf form;
        dialogs().expectOpenFile(b.path);
        dialogs().expect(S("提示"), messages.value(b.kind));
        form.ImportAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // Wrong titles stop the import before the file is shown. With titles alone or an oversized
        // cell it is still opened, so its path is recorded.
        EXPECT_EQ(opened_.isEmpty(), b.kind == BrokenKind::OtherTitles || b.kind == BrokenKind::ReversedTitles)
            << "a refused file shows no outcomes";
        // The counts were taken before the first file, so they must hold after each one. Unchanged
        // prices also show that the oversized material number was not saved.
        EXPECT_EQ(count(S("select count(*) from jxsrknr")), lines);
        EXPECT_EQ(count(S("select count(*) from jxsrkml")), notes);
        EXPECT_EQ(count(S("select count(*) from pzjg")), prices);
    }
}

// Follows one file from the open dialog through the form for new materials and back to the disk,
// with one unknown and one known material.
TEST_F(ReceivingImport, TheListImportsAFileShowsItAndSavesTheNewMaterials) {
    QTemporaryDir dir;
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    sheet = sheetOf({row("NEWMAT001", "LIMP0000000000002", "YD-B"),
                     row("YLS5015TAT26HHXWHT", "LIMP0000000000001", "YD-B")});
    // Assigning the built sheet replaced the name along with the cells, so it is set again.
    sheet.name = QStringLiteral("sheet1");
    const QString path = dir.filePath(QStringLiteral("delivery.xls"));
    ASSERT_TRUE(wb.save(path));
    Tclrkf form;
    dialogs().expectOpenFile(path);
    dialogs().expectModal(QStringLiteral("drxxf"), [this](QDialog& d) {
        auto& f = static_cast<Tdrxxf&>(d);
        // The file has one unknown material, NEWMAT001, so the dataset's current row is the one to
        // complete before saving.
        dm->cds_pzjg->Edit();
        dm->cds_pzjg->FieldByName(QStringLiteral("cx")).SetAsString(S("远澜S5"));
        dm->cds_pzjg->Post();
        dialogs().expect(S("信息"), S("   价格配置信息保存成功！    "));
        f.SaveAction->run();
    });
    form.ImportAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(opened_, path);
    // The file is loaded again because the outcome has to be on disk, where the operator sees it,
    // and not just in memory.
    Workbook shown;
    ASSERT_TRUE(shown.load(path));
    EXPECT_EQ(shown.sheets[0].text(1, 24), S("物料号(VSN)不匹配"));
    EXPECT_EQ(value(S("select cx from pzjg where wlh = 'NEWMAT001'")), S("远澜S5"));
    // The refused row before it does not keep this vehicle out.
    EXPECT_EQ(count(S("select count(*) from jxsrknr where dph = 'LIMP0000000000001'")), 1);

    // The template holds the generic layout's titles.
    dialogs().expectInfo(S("车辆入库导入模板已经保存到您的桌面上！ "));
    // The message appears during this call and is therefore queued before it.
    const QString tpl = WriteReceivingTemplate(dir.path());
    Workbook t;
    ASSERT_TRUE(t.load(tpl));
    // Column 12 is where row() puts the waybill number, and 22 is the last title of the layout.
    EXPECT_EQ(t.sheets[0].text(0, 12), S("订单号(必填)"));
    EXPECT_EQ(t.sheets[0].text(0, 22), S("订单日期(STD)"));
}

} // namespace
