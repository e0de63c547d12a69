/*
 * Checks that templates survive being written as XML and read back, that bad files are refused
 * with a useful message, and that names are found and proposed correctly. FullTemplate builds one
 * template that covers the object kinds and many settings; the writing, file and name tests share
 * it. The round trip compares whole templates with ==, so a new property is covered only once it
 * is set in FullTemplate and taken into that comparison.
 */
#include "platform/report/reporttemplate.h"
#include "platform/report/tests/reportfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik::report;
using namespace tarvik::report::testing;

namespace {

// A template with every kind of object and every band attribute set away from its default.
ReportTemplate FullTemplate() {
    ReportTemplate t;
    t.title = "销售合同";
    t.page = {182, 257, true, 12.5, 8, 9, 11};
    t.pageBorder = true;
    t.dataLinks = {{"xsht", {{"htbh", "合同编号"}, {"yhmc", "客户名称"}}}, {"xszs", {}}};
    t.variables = {{"czymc", "管理员"}, {"dxqkje", ""}};
    // The text holds &, angle brackets and quotes, which XML has to escape and give back
    // unchanged.
    ReportObject memo =
        Memo("Memo1", 1, 2, 30, 6, "合同号：[xsht.htbh] & <x> \"q\"", FrameLeft | FrameBottom);
    memo.font = {"Noto Serif CJK SC", 12, true, true, true};
    memo.align = Qt::AlignRight | Qt::AlignTop;
    memo.wrap = true;
    memo.angle = 90;
    memo.diagonal = Diagonal::Up;
    memo.fill = QColor("#ffeecc");
    memo.color = QColor("#102030");
    memo.format = "#,##0.00";
    memo.frameWidth = 0.5;
    // The line break inside the text has to come back as a line break, not as a space.
    ReportObject multi = Memo("Memo2", 0, 0, 10, 10, "第一行\n第二行");
    multi.visible = false;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = "Line1";
    line.width = 50;
    // A height of 0 is meaningful here, as the line is horizontal, and must not be replaced by a
    // default on reading.
    line.height = 0;
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = "Picture1";
    // QByteArrayLiteral takes its length from the literal, where a plain char pointer would end at
    // the first NUL.
    pic.image = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0binary"); // the NULs inside kept
    pic.keepAspect = false;
    ReportObject bar;
    bar.kind = ObjectKind::Barcode;
    bar.name = "Barcode1";
    bar.text = "[xsht.dph]";
    bar.symbology = "code39";
    bar.showText = false;
    ReportObject box;
    box.kind = ObjectKind::CheckBox;
    box.name = "CheckBox1";
    box.text = "[xj]";
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.name = "Rich1";
    rich.text = "<p><b>甲方</b>：[jxsmc]</p>";
    Band data = MakeBand("MasterData1", BandType::MasterData, 7.5, {memo, multi, line, pic, bar, box, rich});
    data.dataLink = "xsht";
    data.newPageAfter = true;
    data.currentRowOnly = true;
    data.visible = false;
    Band detail = MakeBand("DetailData1", BandType::DetailData, 5);
    detail.dataLink = "xszs";
    // Refers to the master band by name, so it has to match the name given to data above; the same
    // holds for dataBand in the group.
    detail.master = "MasterData1";
    detail.masterFields = "htbh;jxsh";
    detail.detailFields = "htbh;jxsh";
    Band group = MakeBand("GroupHeader1", BandType::GroupHeader, 6);
    group.condition = "xsht.xsy";
    group.repeat = true;
    group.dataBand = "MasterData1";
    t.bands = {MakeBand("PageHeader1", BandType::PageHeader, 10), group, data, detail};
    return t;
}

TEST(ReportTemplate, EveryPropertySurvivesWritingAndReading) {
    ReportTemplate t = FullTemplate();
    QByteArray xml = t.toXml();
    // The second argument names the source for error messages; the text itself comes from xml.
    ReportTemplate back = ReportTemplate::fromXml(xml, "x.rmf");
    EXPECT_TRUE(back == t) << xml.toStdString();
    // Writing is canonical: the same template gives the same bytes.
    EXPECT_EQ(back.toXml(), xml);
    // Human-readable: one object per line, texts as they stand.
    EXPECT_TRUE(xml.contains("<memo name=\"Memo1\""));
    EXPECT_TRUE(QString::fromUtf8(xml).contains("合同号：[xsht.htbh]"));
}

TEST(ReportTemplate, SaveAndLoadThroughAFile) {
    QTemporaryDir dir;
    QString file = dir.filePath("a.rmf");
    FullTemplate().save(file);
    // FullTemplate is called again, so the loaded template is compared with a freshly built one
    // and not with the object that was saved.
    EXPECT_TRUE(ReportTemplate::load(file) == FullTemplate());
}

TEST(ReportTemplate, UnreadableFilesGiveAMessageWithTheFileName) {
    QTemporaryDir dir;
    struct Case {
        const char* content; // nullptr: no file at all
        const char* why;
    };
    // The entries go from a missing file through a wrong root and a missing or too new version to
    // faults inside a band. The later ones carry version 1 so that they get past the version check
    // and reach the fault they are meant to show.
    const Case cases[] = {
        {nullptr, "文件不存在或不能打开"},
        {"not xml at all", "不是报表模板文件"},
        {"<other version=\"1\"/>", "不是报表模板文件"},
        {"<report title=\"x\"/>", "模板没有格式版本"},
        {"<report version=\"9\"/>", "模板格式版本 9 比本程序新"},
        {"<report version=\"1\"><bands><band name=\"B\" type=\"Nonsense\"/></bands></report>",
         "未知的区域类型"},
        {"<report version=\"1\"><bands><band name=\"B\" type=\"PageHeader\" "
         "height=\"abc\"/></bands></report>",
         "属性 height 不是数字"},
        {"<report version=\"1\"><bands><band name=\"B\" type=\"PageHeader\"><blob/></band></bands></report>",
         "未知的对象"},
        {"<report version=\"1\"><bands>", "无法读取"},
    };
    int n = 0;
    for (const auto& c : cases) {
        QString file = dir.filePath(QString("t%1.rmf").arg(n++));
        if (c.content) {
            // The file object lives in this block only, so it is flushed and closed before load
            // opens the same path.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        try {
            ReportTemplate::load(file);
            // Reached only if load did not throw, which is a failure for each of these contents.
            // An exception other than ReportError is not caught here and fails the test as a
            // whole.
            ADD_FAILURE() << "loaded: " << (c.content ? c.content : "(missing)");
        } catch (const ReportError& e) {
            // The message has to name the file as well as the reason, so that a user knows which
            // template to look at.
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
        }
    }
}

TEST(ReportTemplate, FindsBandsAndObjectsByNameAndProposesFreeNames) {
    ReportTemplate t = FullTemplate();
    // Lookup ignores case: the band is named MasterData1 and the object below Barcode1.
    ASSERT_NE(t.findBand("masterdata1"), nullptr);
    Band* band = nullptr;
    // The second argument receives the band that holds the object found.
    ASSERT_NE(t.findObject("barcode1", &band), nullptr);
    EXPECT_EQ(band->name, "MasterData1");
    EXPECT_EQ(t.findObject("Nothing"), nullptr);
    // Memo1 and Memo2 are taken, so the next free number is 3. PageHeader1 is a band, so band
    // names count as taken too.
    EXPECT_EQ(t.uniqueName("Memo"), "Memo3");
    EXPECT_EQ(t.uniqueName("PageHeader"), "PageHeader2");
}

} // namespace
