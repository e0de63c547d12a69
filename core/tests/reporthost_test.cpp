/*
 * Exercises Treportf, the host that loads print templates, ties them to datasets and shows them in
 * a preview. Most tests put a template into the report folder under binDir(), load it through the
 * host and set links, variables or a grid before the pages are laid out. The printed result is
 * checked by exporting the preview to PDF and reading its text back. Other tests cover the link
 * table, the template paths, a template that cannot be read and how long a host lives.
 */
#include "core/moneytext.h"
#include "core/reporthost.h"
#include "core/tests/coretestfixture.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "buildpaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

using report::testing::MakeBand;
using report::testing::MakeDataSet;
using report::testing::Memo;
using report::testing::PdfPages;

class ReportHostTest : public CoreFixture {
  protected:
    QString writeTemplate(const QString& name, const report::ReportTemplate& t) {
        QDir().mkpath(binDir() + "/report");
        QString file = binDir() + "/report/" + name;
        t.save(file);
        return file;
    }
};

TEST_F(ReportHostTest, LinksNameTheDatasetsOfTheDataModules) {
    // Both module calls come before the host is built, because its links are expected to point at
    // datasets of dm and dm2.
    module();
    module2();
    Treportf host;
    EXPECT_EQ(host.windowTitle(), "报表");
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(host.DataLinks().size(), 26);
    struct Case {
        const char* component;
        const char* alias; // the name templates use
        // Null where the link is expected to have no dataset of its own.
        ClientDataSet* dataSet;
        int labels;
    };
    // A sample of 15 of the 26 links. Component and alias can differ, as with cds_skpz, which
    // templates know as xsht, and several links may share a dataset: cds_xsht stands behind both
    // cds_skpz and tzs_xsht.
    const Case cases[] = {
        {"cds_xszs", "xszs", dm->cds_xszs, 0},       {"cds_skpz", "xsht", dm->cds_xsht, 0},
        {"DB_ddtj", "DB_ddtj", dm2->cds_ddtj, 11},   {"DB_jsdcl", "DB_jsdcl", nullptr, 6},
        {"DB_ddnr", "DB_ddnr", dm->cds_ddnr, 28},    {"RMDBDataSet3", "jxsk", dm->cds_dwgk, 0},
        {"tzs_xsht", "tzs_xsht", dm->cds_xsht, 3},   {"tzs_xszs", "tzs_xszs", dm->cds_xszs, 15},
        {"RMDBDataSet8", "htsk", dm->cds_htsk, 0},   {"pdi", "pdisqd", dm->cds_pdi, 0},
        {"xszs_free", "xszs_free", dm->cds_tmp, 15}, {"RMDBDataSet10", "tzs_bxdl", dm->cds_bxdl, 1},
        {"db_dbml", "db_dbml", dm2->cds_dbml, 0},    {"ds_clxxcx", "ds_clxxcx", dm2->cds_jccx, 5},
        {"ds_jccx", "ds_jccx", nullptr, 6},
    };
    for (const auto& c : cases) {
        report::DataLink* l = host.FindDataLink(c.component);
        ASSERT_NE(l, nullptr) << c.component;
        EXPECT_EQ(l->name(), c.alias) << c.component;
        EXPECT_EQ(l->DataSet.data(), c.dataSet) << c.component;
        EXPECT_EQ(l->FieldLabels.size(), c.labels) << c.component;
        // The report must resolve the alias to the same dataset as the link, since templates only
        // know the alias.
        EXPECT_EQ(host.RMReport1->FindDataSet(c.alias), c.dataSet) << c.component;
    }
    EXPECT_EQ(host.DB_ddtj->FieldLabels.value("pzlx"), "配置类型");
    EXPECT_EQ(host.tzs_xszs->FieldLabels.value("lb"), "适用车型");
    EXPECT_EQ(host.DB_ddnr->FieldLabels.value("flf"), "");
}

TEST_F(ReportHostTest, TemplatesComeFromTheReportFolderBesideTheProgram) {
    QString expected = QDir(binDir()).filePath("report/skpz.rmf");
    // A backslash path, a slash path and a bare file name all lead to the same file, so callers
    // may use whichever form they have.
    EXPECT_EQ(Treportf::ReportFile("\\report\\skpz.rmf"), expected);
    EXPECT_EQ(Treportf::ReportFile("skpz.rmf"), expected);
    EXPECT_EQ(Treportf::ReportFile("/report/skpz.rmf"), expected);
}

TEST_F(ReportHostTest, AMissingTemplateIsReportedWithItsFileAndKeepsTheLoadedOne) {
    report::ReportTemplate t;
    t.title = "凭证";
    writeTemplate("skpz.rmf", t);
    Treportf host;
    // A good template is loaded first, so that the failed load below has something it could
    // wrongly replace.
    ASSERT_TRUE(host.LoadReport("\\report\\skpz.rmf"));
    dialogs_.expectError(
        QString("报表模板 %1 无法读取：文件不存在或不能打开").arg(Treportf::ReportFile("gone.rmf")));
    EXPECT_FALSE(host.LoadReport("\\report\\gone.rmf"));
    EXPECT_EQ(host.RMReport1->Template().title, "凭证");
}

// A receipt voucher as the payment form prints it: the contract through the link cds_skpz pointed
// at the form's own dataset, the amount in capital money by the client's money text routine, a
// variable, and a band the code hides.
TEST_F(ReportHostTest, PrintsAVoucherWithCapitalMoneyThroughTheHost) {
    report::ReportTemplate t;
    t.title = "收款凭证";
    report::Band title = MakeBand("ReportTitle1", report::BandType::ReportTitle, 30,
                                  {Memo("No", 0, 0, 120, 8, "合同编号：[xsht.htbh]"),
                                   Memo("Upper", 0, 10, 180, 8, "金额大写：[DX(xsht.ygzje)]"),
                                   Memo("Maker", 0, 20, 100, 8, "收款人：[czymc]")});
    // The band is called MasterData2 although its type is a report summary; SetBandVisible goes by
    // the name, not the type.
    report::Band extra = MakeBand("MasterData2", report::BandType::ReportSummary, 10,
                                  {Memo("Extra", 0, 0, 100, 8, "精品安装")});
    t.bands = {title, extra};
    writeTemplate("skpz.rmf", t);

    // The two contracts differ in number and amount, so the text in the PDF tells which row was
    // printed: 1001.0 belongs to the second.
    auto contract =
        MakeDataSet("cds_xsht", {"htbh:s", "ygzje:n"}, {{"HT2026001", 123456.78}, {"HT2026002", 1001.0}});
    contract->Next(); // the print reads the contract the cursor stands on
    Treportf host;
    // The link keeps its alias xsht, so [xsht.htbh] in the template now reads this dataset. The
    // link gets a plain pointer; contract is declared before host and therefore outlives it.
    host.cds_skpz->DataSet = contract.get();
    ASSERT_TRUE(host.LoadReport("\\report\\skpz.rmf"));
    host.SetVariable("czymc", "管理员");
    // The band is hidden before ShowReport, so that the pages shown and exported are laid out
    // without it.
    EXPECT_TRUE(host.SetBandVisible("MasterData2", false));
    QPointer<QWidget> preview = host.ShowReport();
    ASSERT_TRUE(preview);
    QString pdf = dir_.filePath("voucher.pdf");
    static_cast<report::ReportPreview*>(preview.data())->ExportToPdf(pdf);
    preview->close();
    QString text = PdfPages(pdf).join("");
    EXPECT_TRUE(text.contains("合同编号：HT2026002"));
    EXPECT_TRUE(text.contains("金额大写：壹仟零壹元整"));
    // Ties the template function DX to MoneyToChinese, so the printed amount cannot drift from the
    // client's own routine.
    EXPECT_TRUE(text.contains("金额大写：" + MoneyToChinese(1001)));
    EXPECT_TRUE(text.contains("收款人：管理员"));
    EXPECT_FALSE(text.contains("精品安装"));
}

TEST_F(ReportHostTest, TheGridReportPrintsAGridInsideTheShippedPageFrame) {
    // The build installs the shipped templates beside the client; the test copies the frame.
    QDir().mkpath(binDir() + "/report");
    // QFile::copy refuses to overwrite, so this fails if a grid.rmf is already in the folder.
    ASSERT_TRUE(QFile::copy(QString(TARVIK_REPORT_RESOURCES) + "/grid.rmf", binDir() + "/report/grid.rmf"));
    auto rows =
        MakeDataSet("cds_gkjd", {"khmc:s", "dh:s"}, {{"张三", "13800000001"}, {"李四", "13800000002"}});
    DataGrid grid;
    grid.setDataSet(rows.get());
    // The captions given here become the heading row that is looked for in the PDF.
    grid.setColumns({GridColumn("khmc", "客户名称"), GridColumn("dh", "电话")});
    Treportf host;
    ASSERT_TRUE(host.LoadGridReport("grid.rmf"));
    host.RMGridReport1->SetVariable("title", "潜在客户");
    host.RMGridReport1->SetGrid(grid);
    QPointer<QWidget> preview = host.ShowGridReport();
    QString pdf = dir_.filePath("grid.pdf");
    static_cast<report::ReportPreview*>(preview.data())->ExportToPdf(pdf);
    preview->close();
    // value(0) gives an empty string if the PDF has no page, and the size check that follows stops
    // the test before lines[0] is read.
    QStringList lines = report::testing::TrimmedLines(PdfPages(pdf).value(0));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "潜在客户");
    // The gap between two columns depends on how the page is laid out, so any run of white space
    // is accepted, but the heading must appear exactly once.
    EXPECT_TRUE(lines.filter(QRegularExpression("^客户名称\\s+电话$")).size() == 1);
    EXPECT_TRUE(lines.filter(QRegularExpression("^李四\\s+13800000002$")).size() == 1);
    EXPECT_TRUE(lines.last().contains("第1页 共1页"));
}

} // namespace
} // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// A print routine hands its host to the preview: the host stays while the preview is open (the
// preview lays pages out from the host's report) and goes with it, for the report and the grid
// report alike; a host whose template cannot be read goes at once.
TEST_F(ReportHostTest, TheHostIsFreedWithItsPreviewAndNotLeftToTheEndOfTheProgram) {
    report::ReportTemplate t;
    t.bands = {
        MakeBand("ReportTitle1", report::BandType::ReportTitle, 20, {Memo("Title", 0, 0, 150, 8, "凭证")})};
    writeTemplate("skpz.rmf", t);
    // The test runs no event loop, so objects given to deleteLater would stay alive. The deferred
    // deletions are sent by hand, and the second round picks up those that the first one may
    // cause.
    auto freeDeferred = [] {
        for (int round = 0; round < 2; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Pointers to the load and show functions let the report and the grid report go through
    // identical steps.
    struct Case {
        const char* component;
        bool (Treportf::*load)(const QString&);
        QWidget* (*show)(std::unique_ptr<Treportf>);
    };
    const Case cases[] = {{"report", &Treportf::LoadReport, &ShowReportPreview},
                          {"grid report", &Treportf::LoadGridReport, &ShowGridReportPreview}};
    for (const Case& c : cases) {
        auto host = std::make_unique<Treportf>();
        ASSERT_TRUE((host.get()->*c.load)("skpz.rmf")) << c.component;
        // Ownership moves into the show function on the next line. QPointer only watches the host
        // and turns null once it is deleted.
        QPointer<Treportf> watched = host.get();
        QPointer<QWidget> preview = c.show(std::move(host));
        ASSERT_TRUE(preview) << c.component;
        // Run while the preview is still open, so that a host already scheduled for deletion would
        // be caught here and not mistaken for one freed by the close.
        freeDeferred();
        EXPECT_TRUE(watched) << c.component << ": the host went while its preview was open";
        preview->close();
        freeDeferred();
        EXPECT_FALSE(preview) << c.component;
        EXPECT_FALSE(watched) << c.component << ": the host outlived its preview";
    }
    EXPECT_EQ(NewReportHost("gone.rmf"), nullptr);
    QFile broken(binDir() + "/report/broken.rmf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a template");
    broken.close();
    // Lets the error box for the unreadable file pass without an expectation, as its wording is
    // not what is tested here.
    dialogs_.setLenient(true);
    EXPECT_EQ(NewReportHost("broken.rmf"), nullptr);
    // NewReportHost returned null, so there is no pointer left to watch; a host left behind can
    // only be found among the application's widgets.
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<Treportf*>(w), nullptr) << "a host whose template could not be read stayed";
}

TEST_F(ReportHostTest, NamedObjectsAreFilledByTheCode) {
    report::ReportTemplate t;
    t.bands = {MakeBand("ReportTitle1", report::BandType::ReportTitle, 20,
                        {Memo("dwmc", 0, 0, 150, 8, "默认标题")})};
    writeTemplate("qelt_zhwts.rmf", t);
    Treportf host;
    ASSERT_TRUE(host.LoadReport("\\report\\qelt_zhwts.rmf"));
    // The template calls the object dwmc, so finding DWMC shows that the lookup ignores case.
    report::ReportObject* title = host.RMReport1->FindObject("DWMC");
    ASSERT_NE(title, nullptr);
    // The change goes through the pointer into the loaded report, so it must be made before
    // Prepare lays out the pages.
    title->text = "车辆装潢委托单";
    EXPECT_EQ(host.RMReport1->FindObject("nothing"), nullptr);
    auto prepared = host.RMReport1->Prepare();
    // Must hold before items[0] is read; the template has one memo, so exactly one item is
    // expected.
    ASSERT_EQ(prepared->pages[0].items.size(), 1u);
    EXPECT_EQ(prepared->pages[0].items[0].text, "车辆装潢委托单");
}

} // namespace
} // namespace tarvik::testing
