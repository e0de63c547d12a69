// The price list template and import, and the broken files it refuses with their reasons.
#include "platform/text/utf8.h"
#include "pricing/pricelistimport.h"
#include "pricing/tests/importfixture.h"
#include "testing/brokenworkbooks.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

class PriceImport : public ImportFixture {
  protected:
    void SetUp() override {
        start(S("insert into pzjg (jxsh, wlh, cx, xsj, dj, zt, ssrq, tcrq) "
                "values ('B02', 'W1', '旧车系', 1, 1, '0', '20240101', '20240301');"));
    }
    // A workbook with all titles (but leaveOut) and the given rows (cells by title; others empty).
    QString workbook(const QList<QHash<QString, QVariant>>& rows, const char* sheetName = "sheet1",
                     const char* leaveOut = nullptr) {
        QStringList titles;
        for (const PriceImportColumn& c : kPriceImportColumns)
            if (!leaveOut || S(c.title) != S(leaveOut)) titles << S(c.title);
        QList<SheetLine> lines;
        for (const auto& row : rows) {
            SheetLine line;
            for (auto it = row.begin(); it != row.end(); ++it)
                line.insert(titles.indexOf(it.key()), it.value());
            lines << line;
        }
        const QString path = dir_.path() + S("/价格.xls");
        EXPECT_TRUE(SaveImportWorkbook(path, S(sheetName), titles, lines));
        return path;
    }
    void import(const QString& path) {
        ImportPriceList(path, S("A01"), *module_->cds_pzjg, *module_->cds_tmp);
    }
    QString rows() {
        return joined(S("select wlh || '|' || jxsh || '|' || zt || '|' || coalesce(cx, '') || '|' || "
                        "cast(cast(xsj as integer) as varchar(20)) || '|' || cast(cast(dj as integer) "
                        "as varchar(20)) || '|' || coalesce(ssrq, '') from pzjg order by wlh, xsj"));
    }
};

TEST_F(PriceImport, TemplateHoldsTheTitlesInOrder) {
    dialogs_.expectInfo(S("配置价格导入模板已经保存到您的桌面上！ "));
    const QString path = WritePriceImportTemplate(dir_.path());
    ASSERT_EQ(path, dir_.path() + S("/配置价格导入模板.xls"));
    Workbook wb;
    ASSERT_TRUE(wb.load(path));
    const QStringList titles = wb.sheets[0].rowTexts(0);
    ASSERT_EQ(titles.size(), 28);
    EXPECT_EQ(titles.first(), S("车系"));
    EXPECT_EQ(titles[11], S("销售价"));
    EXPECT_EQ(titles.last(), S("品牌"));
    EXPECT_EQ(dialogs_.pending(), 0);
}

TEST_F(PriceImport, AddsNewRowsAndTakesOverExistingOnes) {
    const QString path = workbook({
        {{S("物料号"), S(" W1 ")}, {S("车系"), S("新车系 ")}, {S("销售价"), 100.0}}, // dj empty: 0
        {{S("物料号"), S("W2")}, {S("车系"), S("轿车")}, {S("销售价"), S("200")}, {S("进价"), 150.0}},
        {{S("物料号"), S("W2")}, {S("车系"), S("轿车")}, {S("销售价"), 210.0}}, // twice in the file
        {{S("物料号"), S("  ")}, {S("车系"), S("无物料号")}},
    });
    dialogs_.expect(S("信息"), S("   价格配置信息保存成功！    "));
    import(path);
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
    // The taken-over row is active, the importing dealer's, and keeps the columns the file lacks.
    EXPECT_EQ(rows(), S("W1|A01|1|新车系|100|0|20240101 W2|A01|1|轿车|200|150| W2|A01|1|轿车|210|0|"));
    EXPECT_EQ(module_->cds_pzjg->RecordCount(), 2) << "the list shows the rows added";
}

TEST_F(PriceImport, RefusedFiles) {
    const QString before = rows();
    dialogs_.expect(S("提示"), S("工作表的名称必须是<sheet1>！"));
    import(workbook({{ { S("物料号"), S("W3") } }}, "价格"));
    dialogs_.expect(S("提示"), S("工作表的名称必须是<sheet1>！"));
    import(dir_.path() + S("/nosuch.xls"));
    dialogs_.expect(S("提示"), S("数据上传失败，请检查格式是否正确！\n导入文件缺少模板的列：品牌。请按模板填写后再导入，未导入任何数据。"));
    import(workbook({{ { S("物料号"), S("W3") } }}, "sheet1", "品牌"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
}

// Files that are no price list: refused with the reason, nothing stored and no success told.
TEST_F(PriceImport, BrokenFilesAreRefusedWithTheirReasons) {
    QStringList titles;
    for (const PriceImportColumn& c : kPriceImportColumns)
        titles << S(c.title);
    const QString stop = S("数据上传失败，请检查格式是否正确！\n");
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles, stop + S("导入文件缺少模板的列：") + titles.join(S("、")) +
                                      S("。请按模板填写后再导入，未导入任何数据。")},
        // Found by their titles, the columns are read; the first number column holds text.
        {BrokenKind::ReversedTitles, stop + S("第2行：销售价不是数字：R17")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, stop + S("第2行：“车系”有100000个字符，最多100个。")},
    };
    const QString before = rows();
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("sheet1"), titles);
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs_.expect(S("提示"), messages.value(b.kind));
        import(b.path);
        EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
        EXPECT_EQ(rows(), before);
    }
    // Only the text cells too long: no row is stored, so none is told saved.
    QStringList huge;
    for (const PriceImportColumn& c : kPriceImportColumns)
        huge << (c.number ? QString() : QString(100000, QLatin1Char('x')));
    const QString path = dir_.path() + S("/长文本.xlsx");
    ASSERT_TRUE(SaveTestWorkbook(path, QStringLiteral("sheet1"), titles, {huge}));
    dialogs_.expect(S("提示"), messages.value(BrokenKind::HugeCells));
    import(path);
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
    EXPECT_EQ(rows(), before);
}

TEST_F(PriceImport, TextInANumberCell) {
    // In a new row it stops the import: updates made so far stay, no new row is sent.
    dialogs_.expect(S("提示"), S("数据上传失败，请检查格式是否正确！\n第4行：销售价不是数字：面议"));
    import(workbook({
        {{S("物料号"), S("W3")},
         {S("车系"), S("轿车")},
         { S("销售价"),
           300.0 }},
        {{S("物料号"), S("W1")},
         {S("车系"), S("改")},
         { S("销售价"),
           5.0 }},
        {{S("物料号"), S("W4")},
         {S("车系"), S("轿车")},
         { S("销售价"),
           S("面议") }},
    }));
    EXPECT_EQ(rows(), S("W1|A01|1|改|5|0|20240101"));
    // In an existing row only that row fails, with its material number.
    dialogs_.expect(S("提示"), S("W1更新失败,错误原因：销售价不是数字：面议"));
    dialogs_.expect(S("信息"), S("   价格配置信息保存成功！    "));
    import(workbook({
        {{S("物料号"), S("W1")},
         {S("车系"), S("再改")},
         { S("销售价"),
           S("面议") }},
        {{S("物料号"), S("W5")},
         {S("车系"), S("轿车")},
         { S("销售价"),
           500.0 }},
    }));
    EXPECT_EQ(rows(), S("W1|A01|1|改|5|0|20240101 W5|A01|1|轿车|500|0|"));
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
}

TEST_F(PriceImport, RowTheDatabaseRefusesFailsAloneAndTheOthersAreUpdated) {
    // Known rows are updated in groups; a refused row sends its group again one row at a time.
    ts_.exec(S("insert into pzjg (jxsh, wlh, cx, xsj, dj, zt) values ('B02', 'W2', '旧', 2, 0, '0');"
               "insert into pzjg (jxsh, wlh, cx, xsj, dj, zt) values ('B02', 'W3', '旧', 3, 0, '0');"));
    ts_.exec(S("create trigger pzjg_refuse_w2 before update on pzjg when new.wlh = 'W2' "
               "begin select raise(abort, '不允许修改'); end"));
    dialogs_.expect(S("提示"), S("W2更新失败,错误原因：不允许修改"));
    dialogs_.expect(S("信息"), S("   价格配置信息保存成功！    "));
    import(workbook({
        {{S("物料号"), S("W1")},
         {S("车系"), S("甲")},
         { S("销售价"),
           10.0 }},
        {{S("物料号"), S("W2")},
         {S("车系"), S("乙")},
         { S("销售价"),
           20.0 }},
        {{S("物料号"), S("W3")},
         {S("车系"), S("丙")},
         { S("销售价"),
           30.0 }},
    }));
    EXPECT_EQ(rows(), S("W1|A01|1|甲|10|0|20240101 W2|B02|0|旧|2|0| W3|A01|1|丙|30|0|"));
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
}

} // namespace
