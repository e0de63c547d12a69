// The price list template and import.
#include "core/tests/coretestfixture.h"
#include "platform/office/spreadsheet.h"
#include "pricing/pricelistimport.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class PriceImport : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ts_.exec(S("insert into pzjg (jxsh, wlh, cx, xsj, dj, zt, ssrq, tcrq) "
                   "values ('B02', 'W1', '旧车系', 1, 1, '0', '20240101', '20240301');"));
        module();
    }
    // A workbook with all titles and the given rows (cells by title; others empty).
    QString workbook(const QList<QHash<QString, QVariant>>& rows, const char* sheetName = "sheet1",
                     const char* leaveOut = nullptr) {
        Workbook wb;
        Sheet& sheet = wb.addSheet(S(sheetName));
        int col = 0;
        QHash<QString, int> cols;
        for (const PriceImportColumn& c : kPriceImportColumns) {
            if (leaveOut && S(c.title) == S(leaveOut)) continue;
            cols.insert(S(c.title), col);
            sheet.setValue(0, col++, S(c.title));
        }
        for (int r = 0; r < rows.size(); ++r)
            for (auto it = rows[r].begin(); it != rows[r].end(); ++it)
                sheet.setValue(r + 1, cols.value(it.key()), it.value());
        const QString path = dir_.path() + S("/价格.xls");
        EXPECT_TRUE(wb.save(path));
        return path;
    }
    void import(const QString& path) {
        ImportPriceList(path, S("A01"), *module_->cds_pzjg, *module_->cds_tmp);
    }
    QString rows() {
        QStringList out;
        auto conn = ts_.connect();
        DataPacket p =
            conn->getRecords(S("dsp_pub"),
                             S("select wlh || '|' || jxsh || '|' || zt || '|' || coalesce(cx, '') || '|' || "
                               "cast(cast(xsj as integer) as varchar(20)) || '|' || cast(cast(dj as integer) "
                               "as varchar(20)) || '|' "
                               "|| coalesce(ssrq, '') from pzjg order by wlh, xsj"),
                             {});
        for (const Row& r : p.rows)
            out << r[0].toString();
        return out.join(QLatin1Char(' '));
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
    dialogs_.expect(S("提示"), S("数据上传失败，请检查格式是否正确！"));
    import(workbook({{ { S("物料号"), S("W3") } }}, "sheet1", "品牌"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
}

TEST_F(PriceImport, TextInANumberCell) {
    // In a new row it stops the import: updates made so far stay, no new row is sent.
    dialogs_.expect(S("提示"), S("数据上传失败，请检查格式是否正确！"));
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

} // namespace
