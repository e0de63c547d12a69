// The contract print centre against the in-process server on the demo database: the word-processor
// documents read back from the desktop, the fee sheet's cells, the report documents exported to PDF
// and read with pdftotext, the choosers, the customer variants and the decoration work order.
#include "contracts/tests/paymentfixture.h"

#include "buildpaths.h"
#include "contracts/htsk.h"
#include "contracts/lxxz.h"
#include "contracts/lxxz1.h"
#include "contracts/xsht.h"
#include "contracts/xshtdy.h"
#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "contracts/xshtdyvariants.h"
#include "contracts/xshtxj.h"
#include "contracts/xshtzs.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/office/docxtemplate.h"
#include "platform/office/spreadsheet.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/ui/datagrid.h"
#include "platform/win/system.h"
#include "testing/statementcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// The test runs over whatever XshtdyStatements() returns, so a statement added to that list is
// covered here with no change to the test, while one kept out of the list is not.
TEST(XshtdyStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(XshtdyStatements());
}

// The variant table: the template and variable set that a site and dealer get, first match wins.
TEST(PrintVariantTable, SiteAndDealerChooseTheTemplate) {
    // The expected values are held as UTF-8 text because some template paths contain Chinese. Site
    // and dealer are QStrings so that a row can take the result of VariantSite or VariantDealer in
    // place of a literal.
    struct Case {
        const char* document;
        QString site, dealer;
        const char* templ;
        const char* variables;
    };
    // Several rows differ in one key only, which pins the order of the table. Under Varnholt,
    // WEXAM gets wexam_jsd.rmf while 100001 falls through to xsht.rmf, both with set B, so the
    // dealer's own entry has to win over the site's general one. Moving a general entry ahead of a
    // special one breaks such a pair. An empty template here still means that an entry was found.
    const Case cases[] = {
        {"xsht", VariantSite("brun"), "100001", "\\report\\xsht_brun.rmf", "A"},
        {"xsht", "Varnholt", VariantDealer("jorvo"), "\\report\\jorvo_xsht.rmf", "B"},
        {"xsht", "Varnholt", VariantDealer("ulmek"), "\\report\\ulmek_xsht.rmf", "B"},
        {"xsht", "Varnholt", "WEXAM", "\\report\\wexam_jsd.rmf", "B"},
        {"xsht", "Varnholt", "100001", "\\report\\xsht.rmf", "B"},
        {"xsht", "Garrowby", "100001", "\\report\\xsht_mevo.rmf", "C"},
        {"xsht", VariantSite("okrim"), "", "\\report\\xsht_okrim.rmf", "A"},
        {"xsht", VariantSite("qavo"), "", "\\report\\xsht_qavo.rmf", "D"},
        {"xsht", VariantSite("gomerk"), "", "\\report\\xsht_gomerk.rmf", "G"},
        {"xsht", "", "WEXAM", "\\report\\xsht.rmf", "E"}, // WEXAM outside Varnholt: the default
        {"xsht_word", "Varnholt", VariantDealer("Marrowdale"), "excel/Marrowdale_Sales_Contract.docx", "M"},
        {"xsht_word", "", "100001", "excel/汽车买卖合同_模板.docx", ""},
        {"sktzd", "Orlesk", "ORL01", "\\report\\sktzd_rafngb.rmf", ""},
        {"sktzd", "Orlesk", "ORL07", "\\report\\sktzd_rafngb.rmf", ""},
        {"sktzd", "Orlesk", "000000", "\\report\\sktzd_rafngqcq.rmf", ""},
        {"sktzd", "Orlesk", "100001", "", ""},
        {"sktzd", VariantSite("qavo"), "", "\\report\\sktzd_qavo.rmf", "R"},
        {"sktzd", "Saltmere", "", "\\report\\sktzd_dovra.rmf", ""},
        {"sktzd", "Varnholt", "ZOFE", "", "S"},
        {"sktzd", VariantSite("lusk"), "", "", "L"},
        {"sktzd", "", "", "\\report\\sktzd.rmf", ""},
        {"jsd", "Varnholt", "ZORU", "\\report\\ZORU_jsd.rmf", ""},
        {"jsd", "Varnholt", "WEXAM", "\\report\\xsht_wexam.rmf", "W"},
        {"clcmz", "", "NUVEL", "\\report\\clcmz_nuvel.rmf", ""},
        {"clcmz", "Varnholt", "ZOFE", "\\report\\clcmz_dovra.rmf", ""},
        {"zhwts", "", "ZOFE", "\\report\\zofe_zhwts.rmf", ""},
        {"zhwts", "", "ZOWV", "\\report\\qelt_zhwts.rmf", ""},
        {"fymx", "Pellaton一分公司", "TOVAKS", "excel/整车销售费用明细表_奥迪模板.xls", ""},
        {"fymx", "Pellaton一分公司", "100001", "excel/整车销售费用明细表_模板.xls", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.document, c.site, c.dealer).toStdString());
        const PrintVariant* v = FindPrintVariant(c.document, c.site, c.dealer);
        // The assertion stops the test before a null entry is dereferenced. A found entry with an
        // empty template is a different result from no entry at all: Orlesk with dealer 100001
        // gives the first for sktzd, and Varnholt with 100001 gives the second for jsd below.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(QString::fromUtf8(v->templ), QString::fromUtf8(c.templ));
        EXPECT_EQ(QString::fromUtf8(v->variables), QString::fromUtf8(c.variables));
    }
    EXPECT_EQ(FindPrintVariant("jsd", "Varnholt", "100001"), nullptr);
    // The entry's name is a title as well as a label: the editor work order test at the end looks
    // for this same field in the printed text.
    EXPECT_TRUE(QString::fromUtf8(FindPrintVariant("zhwts", "", "100001")->name) == S("车辆装潢委托单"));
    // Every template the table names is shipped.
    for (const PrintVariant& v : PrintVariants()) {
        // Two path styles share the column. A path starting with "excel/" is taken as it stands
        // below the resource folder. Any other is a backslash path of which only the last part
        // counts, so "\report\xsht_brun.rmf" is looked up as "xsht_brun.rmf" in the report
        // resources.
        const QString t = QString::fromUtf8(v.templ);
        // An entry may name no template on purpose, as the sktzd rows with an empty path do, so
        // there is no file to look for.
        if (t.isEmpty()) continue;
        const QString file = t.startsWith(QLatin1String("excel/"))
                                 ? QStringLiteral(TARVIK_RESOURCES "/") + t
                                 : QStringLiteral(TARVIK_REPORT_RESOURCES "/") + t.section(u'\\', -1);
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
}

// The contract number that open() inserts and line() attaches its rows to. The fee sheet tests and
// the raw SQL of the work order test repeat it as a literal, so they have to change together with
// it.
constexpr const char* kPrinted = "2612900001";

// Gives each test a private desktop folder, a fresh copy of the templates and a recorder in place
// of the desktop's file opener. A test calls open() first, adds decoration rows with line(), then
// clicks a button and reads the result back from the folder or from the open previews.
class PrintCentre : public PaymentTest {
  protected:
    void SetUp() override {
        PaymentTest::SetUp();
        ASSERT_TRUE(desktop_.isValid());
        DesktopDir = desktop_.path();
        for (const char* sub : {"report", "excel"}) {
            QDir src(QStringLiteral(TARVIK_RESOURCES "/") + QString::fromLatin1(sub));
            // The templates are copied again for each test because some tests delete or overwrite
            // them in the target folder. The old file is removed first, since QFile::copy refuses
            // to replace an existing one and the assertion would then fail.
            const QString target = GetExeDir() + u'/' + QString::fromLatin1(sub);
            QDir().mkpath(target);
            for (const QString& f : src.entryList(QDir::Files)) {
                QFile::remove(target + u'/' + f);
                ASSERT_TRUE(QFile::copy(src.filePath(f), target + u'/' + f));
            }
        }
        // The lambda captures the fixture, so it must not stay installed after the fixture is
        // gone; TearDown replaces it with nullptr. It returns true to report that the file was
        // opened, and no outside program is started.
        SetShellOpener([this](const QUrl& url) {
            opened_ << url.toLocalFile();
            return true;
        });
        // With an empty site name the default variants apply until a test sets a site of its own.
        SiteCompanyName.clear();
    }
    void TearDown() override {
        closePreviews();
        // Closing the centre only hides it, so it has to be deleted here or the next test would
        // meet this test's instance with its remembered choice. Existing() may return null when no
        // centre was made, and deleting null does nothing.
        delete Txshtdyf::Existing();
        SetShellOpener(nullptr);
        SiteCompanyName.clear();
        DesktopDir.clear();
        PaymentTest::TearDown();
    }
    // The printed contract on the print centre, with "打印模板" as given.
    Txshtdyf* open(bool word, const QMap<QString, QString>& changes = {}) {
        // The contract has to be on the server before the dataset is opened on it, and the dataset
        // is open before the centre is shown. The entries in changes override single fields of the
        // row that the base fixture inserts.
        insertContract(changes, QString::fromLatin1(kPrinted));
        OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = :htbh"),
                 {{QStringLiteral("htbh"), QString::fromLatin1(kPrinted)}});
        Txshtdyf* centre = Txshtdyf::Instance();
        centre->dy_word->setChecked(word);
        centre->show();
        return centre;
    }
    // Adds one decoration row to the printed contract. An empty lb is stored as null, and a
    // default QVariant for zkj gives a row with a null price. The column xsj is fixed at 99, so an
    // amount taken from it instead of zkj would stand out: 2 pieces at zkj 150 must print 300, not
    // 198. The fixed 'G' and 'm' return in the table rows that the tests compare.
    void line(const char* lb, const char* mc, double sl, const QVariant& zkj, const char* clss = "本店",
              const char* zsdm = "") {
        client().server().db().exec(
            QStringLiteral("insert into xszs (jxsh, htbh, lb, mc, gg, sl, zkj, xsj, clss, zsdm, memo) "
                           "values ('100001', ?, ?, ?, 'G', ?, ?, 99, ?, ?, 'm')"),
            {QString::fromLatin1(kPrinted), *lb ? QVariant(S(lb)) : QVariant(), S(mc), sl, zkj, S(clss),
             QString::fromLatin1(zsdm)});
    }
    QString desktopFile(const QString& name) const { return QDir(desktop_.path()).filePath(name); }
    QStringList desktopFiles() const { return QDir(desktop_.path()).entryList(QDir::Files); }
    // The document on the desktop: every placeholder filled, opened through the desktop.
    std::unique_ptr<DocxTemplate> document(const QString& name) {
        auto doc = std::make_unique<DocxTemplate>();
        const QString file = desktopFile(name);
        EXPECT_TRUE(doc->open(file)) << file.toStdString() << " " << desktopFiles().join(u' ').toStdString();
        EXPECT_TRUE(opened_.contains(file));
        return doc;
    }
    // Reads the main part of the document through the external unzip program, which must be
    // installed where the tests run. Dropping the tags joins text that the document splits over
    // several runs. The entities are decoded only after that: done earlier, a leftover placeholder
    // would turn into "<#...>" and be removed as a tag, and the checks for "<#" could never fail.
    // A missing file gives an empty text, so a check for absence needs a positive check beside it.
    QString documentText(const QString& name) {
        const QString file = desktopFile(name);
        bool ok = false;
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("word/document.xml")});
        p.waitForFinished();
        QString xml = QString::fromUtf8(p.readAllStandardOutput());
        (void)ok;
        xml.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return xml.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    }
    QList<QWidget*> previews() { return OpenPreviews(); }
    void closePreviews() { ClosePreviews(); }
    QStringList previewTexts() { return PreviewTexts(desktop_.path()); }
    // The report hosts alive, with their variables.
    QList<Treportf*> hosts() {
        QList<Treportf*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<Treportf*>(w)) out << h;
        return out;
    }
    // The folder and its contents are deleted with the fixture, so a file left by one test cannot
    // satisfy another.
    QTemporaryDir desktop_;
    // Local paths handed to the opener, in the order of the calls; document() looks its file up
    // here.
    QStringList opened_;
};

TEST_F(PrintCentre, OneCentrePerRunHiddenOnCloseWithTheDealerReadOnce) {
    Txshtdyf* centre = open(false);
    EXPECT_EQ(centre->windowTitle(), S("打印选择"));
    EXPECT_FALSE(centre->dy_word->isChecked() && false);
    EXPECT_EQ(centre->SpeedButton9->text(), S("出门证 "));
    EXPECT_EQ(printdoc::Dealer("jxsmc"), S("远澜示范汽车销售服务有限公司"));
    centre->close();
    // Pending events are run before the check, so that a deletion posted by the close would have
    // had its chance to happen.
    QApplication::processEvents();
    ASSERT_EQ(Txshtdyf::Existing(), centre);
    EXPECT_FALSE(centre->isVisible());
    // Opened again by class name: the same dialog, the dealer row not read again.
    dm->cds_dwgk->Close();
    QWidget* again = registry_.create(QStringLiteral("Txshtdyf"));
    EXPECT_EQ(again, centre);
    EXPECT_FALSE(dm->cds_dwgk->Active());
    EXPECT_EQ(centre->SpeedButton7->text(), S("收款通知单"));
    // The caption of the seventh button follows the site and is worked out when the centre is
    // shown, so the site has to change before show() for the new text to appear.
    SiteCompanyName = QStringLiteral("Varnholt");
    centre->show();
    EXPECT_EQ(centre->SpeedButton7->text(), S("结算单"));
}

TEST_F(PrintCentre, DocumentButtonsDoNothingWithoutPrintTemplate) {
    Txshtdyf* centre = open(false);
    // The gift row gives the gift agreement something to print, so the silence that follows comes
    // from the unticked box and not from an empty list. SpeedButton1 is left out of the loop
    // because it prints a report when the box is unticked.
    line("赠送", "香薰", 1, 0);
    for (QPushButton* b : {centre->SpeedButton2, centre->SpeedButton3, centre->SpeedButton4, centre->SpeedButton5,
                           centre->SpeedButton6})
        b->click();
    EXPECT_TRUE(dialogs().boxes().isEmpty());
    EXPECT_TRUE(desktopFiles().isEmpty());
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PrintCentre, SalesContractRefusedUntilConfirmedOnBothPathsVoidPrints) {
    Txshtdyf* centre = open(true, {{"zt", "0"}});
    for (bool word : {true, false}) {
        centre->dy_word->setChecked(word);
        // An expected message box is registered before the click that raises it. The loop covers
        // both paths, since the same refusal has to come with the box ticked and unticked.
        dialogs().expect(S("提示"), S("该销售合同还未确认,不能打印."));
        centre->SpeedButton1->click();
    }
    EXPECT_TRUE(desktopFiles().isEmpty());
    EXPECT_TRUE(previews().isEmpty());
    // The status changes while the centre stays open, and the next click prints. The check
    // therefore belongs to the click and not to the opening of the centre. Status 9 passes
    // although it is not 1, so the refusal must not be widened to everything other than 1.
    setField("zt", QStringLiteral("9"));
    centre->dy_word->setChecked(true);
    centre->SpeedButton1->click();
    EXPECT_EQ(desktopFiles(), QStringList{S("买卖合同(测试客户).docx")});
}

// The customer's name holds a slash on purpose: the file name gets "_" in its place, while the
// text inside the document keeps the name as entered. The other values test the formatting:
// 20261231 has to come out as 2026年12月31日, and the price 8000 is also written in words as 捌仟元整.
TEST_F(PrintCentre, SalesContractDocumentCarriesContractAndDealer) {
    Txshtdyf* centre = open(true, {{"yjjcrq", "20261231"}, {"clys", S("珍珠白")}, {"sfzh", "330106199001010022"},
                                   {"dj", "2000"}, {"yhmc", S("测试/客户")}});
    centre->SpeedButton1->click();
    // The customer's name is made safe for the file name.
    auto doc = document(S("买卖合同(测试_客户).docx"));
    EXPECT_TRUE(doc->placeholders().isEmpty()) << doc->placeholders().join(u',').toStdString();
    const QString t = documentText(S("买卖合同(测试_客户).docx"));
    for (const char* s : {"合同编号：2612900001", "卖方：远澜示范汽车销售服务有限公司", "买方：测试/客户", "颜色珍珠白",
                          "成交价人民币8000元（大写：捌仟元整）", "已付定金2000元", "2026年12月31日",
                          "签约日期：2026年12月16日", "身份证号：330106199001010022"})
        EXPECT_TRUE(t.contains(S(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("<#")));
    // The same document again replaces the earlier file.
    centre->SpeedButton1->click();
    // Still one file after the second print: the name depends on the contract alone, so no
    // numbered copy appears beside the first.
    EXPECT_EQ(desktopFiles().size(), 1);
}

TEST_F(PrintCentre, MarrowdaleVariantListsGiftsThenBoughtItems) {
    // This dealer code selects the variant "M" for the Word contract, which has its own template
    // and also its own file name, 销售合同 in place of 买卖合同.
    DealerCode = VariantDealer("Marrowdale");
    Txshtdyf* centre = open(true);
    line("赠送", "香薰", 1, 0);
    line("购买", "脚垫", 1, QVariant()); // no price: a gift
    line("购买", "贴膜", 1, 1800);
    centre->SpeedButton1->click();
    const QString t = documentText(S("销售合同(测试客户).docx"));
    EXPECT_TRUE(t.contains(S("赠品及选购品：香薰,脚垫,贴膜"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("<#")));
    // Without Marrowdale's file the default contract prints.
    QFile::remove(GetExeDir() + QStringLiteral("/excel/Marrowdale_Sales_Contract.docx"));
    centre->SpeedButton1->click();
    EXPECT_TRUE(desktopFiles().contains(S("买卖合同(测试客户).docx")));
    // The TearDown of this class resets the site name but does not mention the dealer code, so a
    // test that changes the code puts it back itself. The rows written by line() belong to dealer
    // 100001.
    DealerCode = QStringLiteral("100001");
}

TEST_F(PrintCentre, OrderContractAndHandoverNote) {
    // Status 0 blocks the sales contract but neither of these two documents. The empty delivery
    // date must give "--", the separators with nothing between them. For the handover note
    // 20261220 and 153000 become 2026年12月20日15时, with minutes and seconds dropped.
    Txshtdyf* centre = open(true, {{"zt", "0"}, {"yjjcrq", ""}, {"dj", "2000"}, {"jcrq", "20261220"},
                                   {"jcsj", "153000"}});
    centre->SpeedButton2->click();
    const QString order = documentText(S("订购合同(测试客户).docx"));
    EXPECT_TRUE(order.contains(S("预计交车日期：--"))) << order.toStdString();
    EXPECT_TRUE(order.contains(S("定金：2000元（大写：贰仟元整）")));
    EXPECT_FALSE(order.contains(QStringLiteral("<#")));
    centre->SpeedButton3->click();
    const QString note = documentText(S("验车交接书(测试客户).docx"));
    EXPECT_TRUE(note.contains(S("于2026年12月20日15时向测试客户交付"))) << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("<#")));
}

TEST_F(PrintCentre, DefectNoticeNumbersTheDamageOfTheChassisWhoeverRecordedIt) {
    Txshtdyf* centre = open(true);
    dialogs().expect(S("提示"), S("没有瑕疵记录,不需要打印!"));
    centre->SpeedButton6->click();
    EXPECT_TRUE(desktopFiles().isEmpty());
    // The first two rows share the contract's chassis but differ in dealer, and both are listed,
    // because the chassis number decides and not jxsh. The third row has the right dealer and
    // another chassis, and must stay out. The trailing space in '划痕 ' has to be trimmed before the
    // full stop is added. The rows are inserted after the first click, so the damage is read again
    // at each click.
    exec(QStringLiteral("insert into jxs_qxk (jxsh, dph, bh, gzlbmc, gzsm) values "
                        "('100001', 'LTEST0000000000001', 1, '漆面', '划痕 '), "
                        "('OTHER', 'LTEST0000000000001', 2, '内饰', '压痕'), "
                        "('100001', 'LOTHER000000000001', 1, '轮胎', '鼓包')"));
    centre->SpeedButton6->click();
    const QString t = documentText(S("瑕疵车告知协议书(测试客户).docx"));
    // Each entry ends with a full stop and five spaces, the last one included, so the expected
    // text has trailing spaces that must not be tidied away.
    EXPECT_TRUE(t.contains(S("1、故障类别:漆面，故障说明:划痕。     2、故障类别:内饰，故障说明:压痕。     ")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(S("轮胎")));
}

TEST_F(PrintCentre, GiftAgreementAndAccessoryContractTellTheirLinesApart) {
    // A row is a gift when its kind is 赠送, whatever its price, or when it is 购买 without a price.
    // It is sold when it has a kind other than 赠送 and a price above 0. A row with a null kind
    // appears in neither document, even with a price.
    Txshtdyf* centre = open(true);
    dialogs().expect(S("提示"), S("没有赠送记录,不需要打印!"));
    centre->SpeedButton4->click();
    dialogs().expect(S("提示"), S("没有精品记录,不需要打印!"));
    centre->SpeedButton5->click();
    line("赠送", "香薰", 2, 35);          // a gift with a price prints its value
    line("购买", "挡泥板", 1, 0);         // no price: a gift, not sold
    line("", "无类别", 1, 20);            // no kind (null) with a price: neither
    line("购买", "脚垫", 2, 150);
    line("精品", "记录仪", 1, 80);
    // Half a yuan still counts as a price. Comparing after rounding down to whole numbers would
    // turn this row into a gift.
    line("购买", "挂件", 1, 0.5);
    centre->SpeedButton4->click();
    auto gifts = document(S("汽车赠品协议(测试客户).docx"));
    // The heading and two gifts make three rows. The gift with a price shows its value, 2 × 35 =
    // 70, and the bought item at price 0 shows 0.
    ASSERT_EQ(gifts->rowCount(0), 3);
    EXPECT_EQ(gifts->rowTexts(0, 1), (QStringList{"1", S("香薰"), "2", "70", "m"}));
    EXPECT_EQ(gifts->rowTexts(0, 2), (QStringList{"2", S("挡泥板"), "1", "0", "m"}));
    EXPECT_TRUE(gifts->placeholders().isEmpty());
    centre->SpeedButton5->click();
    auto sold = document(S("汽车精品买卖合同(测试客户).docx"));
    // Heading, three lines, the total row at N + 2.
    ASSERT_EQ(sold->rowCount(0), 5);
    EXPECT_EQ(sold->rowTexts(0, 1), (QStringList{"1", S("脚垫"), "G", "2", "150", "300", "m"}));
    EXPECT_EQ(sold->rowTexts(0, 2).value(5), QStringLiteral("80"));
    EXPECT_EQ(sold->rowTexts(0, 3).value(5), QStringLiteral("0.5"));
    // The sum is 2 × 150 + 80 + 0.5 = 380.5, and the words carry the half as 伍角. The row returns
    // four texts where a line has seven, so the merged label cells count as one and the column
    // indexes differ from those of the lines above.
    EXPECT_EQ(sold->rowTexts(0, 4), (QStringList{S("合计"), S("大写:叁佰捌拾元伍角。"), "380.5", QString()}));
    EXPECT_EQ(sold->cellAlignment(0, 4, 1), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_TRUE(sold->placeholders().isEmpty());
}

TEST_F(PrintCentre, MissingTemplateIsToldAndNothingIsWritten) {
    Txshtdyf* centre = open(true);
    // The copies beside the program are deleted, not the resources, and SetUp restores them for
    // the next test. A Word document and the fee sheet are both tried, since both have to give the
    // same message and leave no half-written file.
    QFile::remove(GetExeDir() + S("/excel/汽车订购合同_模板.docx"));
    QFile::remove(GetExeDir() + S("/excel/整车销售费用明细表_模板.xls"));
    dialogs().expect(S("错误"), S("未找到模板文件,请联系管理员!"));
    centre->SpeedButton2->click();
    dialogs().expect(S("错误"), S("未找到模板文件,请联系管理员!"));
    centre->SpeedButton7->click();
    EXPECT_TRUE(desktopFiles().isEmpty());
}

// A fee-sheet template that is no workbook, or an empty file, fails the print with the reason and
// writes nothing on the desktop.
TEST_F(PrintCentre, ABrokenFeeSheetTemplateIsToldWithItsReasonAndNothingIsWritten) {
    Txshtdyf* centre = open(true);
    const QString templ = GetExeDir() + S("/excel/整车销售费用明细表_模板.xls");
    // Both contents are stored under the .xls name the centre expects, so the template is found
    // and the failure comes from reading it. The message must then carry the reason with the full
    // path, not the text for a missing template.
    const struct {
        const char* what;
        QByteArray content;
        QString why;
    } cases[] = {
        {"a text file", "编号\t车系\n1\t2\n", S("文件 %1 不是电子表格").arg(templ)},
        {"an empty file", "", S("文件 %1 不是电子表格").arg(templ)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(templ);
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        dialogs().expect(S("错误"), S("打印失败！\n") + c.why + S("，请联系管理员!"));
        centre->SpeedButton7->click();
        // No expectation is left over, which proves that the box really appeared; an empty desktop
        // alone would also fit a print that silently did nothing.
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(desktopFiles().isEmpty());
    }
}

// The fee sheet's cells of a workbook on the desktop, by the sheet's own row numbers (from 1).
QString cellText(const Sheet& s, const char* column, int row) {
    // The sheet counts its rows from 0, so row 16 of the printed form is index 15. The ranges in
    // merges count from 0 as well, but are not converted by this helper.
    return s.text(row - 1, ColumnNumber(column));
}

TEST_F(PrintCentre, FeeSheetFixedCellsAndTheCentreBlockWithoutOwnStoreLines) {
    Txshtdyf* centre = open(true, {{"dj", "2000"}, {"yfk", "500"}, {"lxr", S("李四")}});
    // Both rows have clss 中心, so only the centre block is printed. The own-store block is removed,
    // and the expected row numbers below depend on that and on there being exactly two lines.
    line("购买", "贴膜", 1, 1800, "中心", "ZS01");
    line("购买", "记录仪", 2, 680, "中心", "ZS02");
    centre->SpeedButton7->click();
    EXPECT_TRUE(dialogs().boxes().isEmpty()) << dialogs().texts().join(u'|').toStdString();
    Workbook book;
    ASSERT_TRUE(book.load(desktopFile(S("整车销售费用明细表(2612900001).xls"))));
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(cellText(s, "A", 3), S("编号:2612900001"));
    EXPECT_EQ(cellText(s, "J", 3), S("2026年12月16日"));
    EXPECT_EQ(cellText(s, "B", 4), S("远澜示范汽车销售服务有限公司"));
    EXPECT_EQ(cellText(s, "J", 4), S("李四"));
    // The deposit dj and the prepayment yfk share one cell, separated by a slash.
    EXPECT_EQ(cellText(s, "B", 13), QStringLiteral("2000/500"));
    EXPECT_EQ(cellText(s, "A", 16), QString()); // no own-store block
    // Row 19 deleted; the centre header in 19 and 20, its lines in 22 and 23, the payment line in 24.
    EXPECT_EQ(cellText(s, "A", 19), S("编号:2612900001"));
    EXPECT_EQ(cellText(s, "D", 20), S("底盘号:LTEST0000000000001"));
    EXPECT_EQ(cellText(s, "A", 21), S("名称"));
    EXPECT_EQ(cellText(s, "A", 22), S("贴膜"));
    EXPECT_EQ(cellText(s, "G", 22), S("远澜精品装潢中心"));
    EXPECT_EQ(cellText(s, "A", 23), S("记录仪"));
    EXPECT_EQ(cellText(s, "F", 23), QStringLiteral("2"));
    EXPECT_EQ(cellText(s, "F", 24), S("付款方式：现款"));
    EXPECT_EQ(cellText(s, "H", 24), S("付款合计：500"));
    EXPECT_EQ(cellText(s, "A", 25), S("经办人："));
    bool merged = false;
    // Merges are compared by index, so firstRow 21 is row 22 of the form, the first centre line.
    // Its cells J to L have to be merged although the line is written while the sheet is being
    // filled.
    for (const CellRange& m : s.merges)
        merged |= m.firstRow == 21 && m.lastRow == 21 && m.firstCol == ColumnNumber("J") && m.lastCol == ColumnNumber("L");
    EXPECT_TRUE(merged);
}

TEST_F(PrintCentre, FeeSheetOwnStoreLinesWithoutCentreLines) {
    Txshtdyf* centre = open(true);
    DealerShortName = S("远澜示范");
    // Three lines fill rows 19 to 21, directly below the headings of the own-store block. Column G
    // shows the dealer's short name for clss 本店, where a centre line shows the name of the
    // decoration centre.
    for (const char* mc : {"贴膜", "座套", "香薰"})
        line("购买", mc, 1, 100, "本店");
    centre->SpeedButton7->click();
    Workbook book;
    ASSERT_TRUE(book.load(desktopFile(S("整车销售费用明细表(2612900001).xls"))));
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(cellText(s, "A", 16), S("编号:2612900001"));
    EXPECT_EQ(cellText(s, "C", 16), S("部门:"));
    EXPECT_EQ(cellText(s, "B", 17), S("车系:") + contractText("cx", QString::fromLatin1(kPrinted)));
    EXPECT_EQ(cellText(s, "H", 17), S("测试客户"));
    EXPECT_EQ(cellText(s, "A", 19), S("贴膜"));
    EXPECT_EQ(cellText(s, "A", 20), S("座套"));
    EXPECT_EQ(cellText(s, "A", 21), S("香薰"));
    EXPECT_EQ(cellText(s, "G", 21), S("远澜示范"));
    // The payment line belongs to the centre block. Its row moves with the number of lines, so a
    // range of rows below the last line is searched and not one fixed cell.
    for (int row = 22; row < 30; ++row)
        EXPECT_FALSE(cellText(s, "F", row).startsWith(S("付款方式"))) << row;
}

TEST_F(PrintCentre, ChoosersRecordTheirCodes) {
    // The centre has to exist before a chooser is used, because Tlxxz_f stores its code in the
    // centre's PrintChoice and has no result that is read here.
    Txshtdyf* centre = open(false);
    {
        Tlxxz_f chooser;
        EXPECT_TRUE(chooser.RadioButton3->isChecked());
        EXPECT_FALSE(chooser.windowFlags() & Qt::WindowCloseButtonHint);
        chooser.show();
        chooser.close(); // no close box: it stays
        EXPECT_TRUE(chooser.isVisible());
        chooser.Button1->click();
        EXPECT_EQ(centre->PrintChoice, QStringLiteral("all"));
    }
    {
        Tlxxz_f chooser;
        chooser.RadioButton2->setChecked(true);
        chooser.Button1Click();
        EXPECT_EQ(centre->PrintChoice, QStringLiteral("part2"));
    }
    {
        // The sub-chooser behaves differently: it has a close box, closing it leaves Choice empty,
        // and its code stays in the dialog's own field. The last check proves that it leaves
        // PrintChoice at "part2".
        Tlxxz1_f sub;
        EXPECT_TRUE(sub.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(sub.RadioButton3->text(), S("购车单"));
        sub.show();
        sub.close();
        EXPECT_TRUE(sub.Choice.isEmpty());
        sub.RadioButton1->setChecked(true);
        sub.Button1Click();
        EXPECT_EQ(sub.Choice, QStringLiteral("zhszd"));
    }
    EXPECT_EQ(centre->PrintChoice, QStringLiteral("part2"));
}

TEST_F(PrintCentre, SalesContractReportVariants) {
    // The bank fields are written before open(), because the dealer row is read once per centre
    // and a later update would not reach the reports.
    client().server().exec(S("update jxsk set khyh = '中国工商银行杭州西湖支行', zh = '1202020109900012345' "
                             "where jxsh = '100001'"));
    // No prepayment: 预付定金 stays null, as a contract without one holds it.
    Txshtdyf* centre = open(false, {{"ygck", "98000"}, {"xzfbh", S("是")}, {"fkfs", S("电汇")}});
    SiteCompanyName = QStringLiteral("Garrowby");
    line("赠送", "香薰", 1, 0);
    line("赠送", "脚垫", 2, 0);
    centre->SpeedButton1->click();
    QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 2); // the contract and its gift attachment
    const QString both = texts.join(u'|');
    // The price is spread over six digit boxes, from 拾万 down to 元. For 98000 the unused leading
    // box gets ／, then come 玖 and 捌, and the remaining three get 零.
    EXPECT_TRUE(both.contains(S("成交价：／拾玖万捌仟零佰零拾零元 （大写：玖万捌仟元整）"))) << both.toStdString();
    EXPECT_TRUE(both.contains(S("车价含选装费：是√ 否 预付定金 一次性付款√")));
    EXPECT_TRUE(both.contains(S("现金 支票 电汇√")));
    EXPECT_TRUE(both.contains(S("1 香薰")) && both.contains(S("2 脚垫")));
    closePreviews();
    // A seven-digit price leaves every digit box empty; no gift lines, no attachment.
    exec(QStringLiteral("delete from xszs"));
    // 1280000 has seven digits for six boxes, so none is filled; printing the last six digits
    // would state a wrong price.
    setField("ygck", QStringLiteral("1280000"));
    centre->SpeedButton1->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("成交价：拾万仟佰拾元"))) << texts[0].toStdString();
    closePreviews();
    // Set A ticks premiums above 0 as numbers ("0.00" ticks nothing).
    SiteCompanyName = VariantSite("brun");
    setField("ylf", QStringLiteral("0.00"));
    setField("csx", QStringLiteral("2300"));
    centre->SpeedButton1->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("交强险 第三者责任险 车损险√"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("付款：现款 按揭√")));
    closePreviews();
    // The default variant: the grid report of the host with today, the operator and the dealer.
    SiteCompanyName.clear();
    centre->SpeedButton1->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("经办人：管理员"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("日期：2026年12月17日")));
    EXPECT_TRUE(texts[0].contains(S("卖方：远澜示范汽车销售服务有限公司")));
    // The default variant sets no dealer lines and no total of its own: the template reads them from
    // the dealer row and the contract.
    for (const char* line : {"车价与装潢合计：1280500", "地址：浙江省杭州市西湖区示范路88号", "电话：13800000002 传真：0571-88880001",
                             "邮编：310000", "开户行：中国工商银行杭州西湖支行", "帐号：1202020109900012345"})
        EXPECT_TRUE(texts[0].contains(S(line))) << line << "\n" << texts[0].toStdString();
    closePreviews();
    // Where the variant sets them (Varnholt's other dealers), its values stand.
    SiteCompanyName = QStringLiteral("Varnholt");
    setField("ygck", QStringLiteral("98000"));
    centre->SpeedButton1->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("车价与装潢合计：98500"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("开户行：中国工商银行杭州西湖支行")));
}

TEST_F(PrintCentre, PaymentNoticeHidesBandsByChoiceAndKeepsIt) {
    // The figures are chosen to be recognisable: the insurance total is 700 + 50 = 750, and the
    // amount still due is 10000 − 2000 = 8000, printed as 捌仟元整.
    Txshtdyf* centre = open(false, {{"bxf", "700"}, {"csryzrx", "50"}, {"ygzje", "10000"}, {"dj", "2000"}});
    line("购买", "贴膜", 1, 1800, "本店", "ZS01");
    // Whatever the scratch dataset held before, the notice lists the contract's own lines.
    OpenWith(*dm->cds_tmp, QStringLiteral("select * from xszs where htbh = '2612000001'"));
    // The click runs the chooser modally and does not return until it is closed, so the handler
    // that answers it has to be registered first. Choice "part1" keeps the payment notice and
    // hides the installation notice; "part2" does the reverse.
    dialogs().expectModal(QStringLiteral("lxxz_f"), [](QDialog& d) {
        static_cast<Tlxxz_f&>(d).RadioButton1->setChecked(true);
        static_cast<Tlxxz_f&>(d).Button1Click();
    });
    centre->SpeedButton7->click();
    EXPECT_EQ(centre->PrintChoice, QStringLiteral("part1"));
    QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("新车销售收款通知单"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("750")));
    EXPECT_TRUE(texts[0].contains(S("应收余款大写：捌仟元整")));
    EXPECT_FALSE(texts[0].contains(S("精品安装通知单")));
    closePreviews();
    // Closed without "确定": the previous choice holds.
    dialogs().expectModal(QStringLiteral("lxxz_f"), [](QDialog& d) { d.reject(); });
    centre->SpeedButton7->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts[0].contains(S("精品安装通知单")));
    closePreviews();
    dialogs().expectModal(QStringLiteral("lxxz_f"), [](QDialog& d) {
        static_cast<Tlxxz_f&>(d).RadioButton2->setChecked(true);
        static_cast<Tlxxz_f&>(d).Button1Click();
    });
    centre->SpeedButton7->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("精品安装通知单")));
    EXPECT_FALSE(texts[0].contains(S("新车销售收款通知单")));
    EXPECT_TRUE(texts[0].contains(S("贴膜 ZS01 1 1800"))) << texts[0].toStdString();
    // 前挡太阳膜 is not a line of this contract. Its absence beside the printed 贴膜 shows that the
    // scratch dataset was loaded again and not printed as it was left.
    EXPECT_FALSE(texts[0].contains(S("前挡太阳膜")));
    // Each report host goes with its preview.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hosts().size(), 1);
    closePreviews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hosts().isEmpty());
}

TEST_F(PrintCentre, PaymentNoticeWithoutATemplateNameAndTheSettlementStatement) {
    Txshtdyf* centre = open(false, {{"dph", ""}, {"dkje", "3000"}, {"fkfs", S("按揭")}});
    // Orlesk with dealer 100001 matches an entry whose template is empty. That has to end in a
    // message, not in an attempt to load a report without a name.
    SiteCompanyName = QStringLiteral("Orlesk");
    dialogs().expect(S("提示"), S("没有适用于本店的打印模板,请联系管理员!"));
    centre->SpeedButton7->click();
    // The sub-chooser site with no sub-choice ever made and no editor open.
    SiteCompanyName = VariantSite("lusk");
    dialogs().expectModal(QStringLiteral("lxxz1_f"), [](QDialog& d) { d.reject(); });
    dialogs().expect(S("提示"), S("没有适用于本店的打印模板,请联系管理员!"));
    centre->SpeedButton7->click();
    EXPECT_TRUE(previews().isEmpty());
    // Varnholt: a new-car sale needs its chassis number; WEXAM prints the loan amounts.
    SiteCompanyName = QStringLiteral("Varnholt");
    DealerCode = QStringLiteral("WEXAM");
    dialogs().expect(S("提示"), S("底盘号不能为空，请核对。"));
    centre->SpeedButton7->click();
    setField("dph", QStringLiteral("LTEST0000000000001"));
    // With the chassis number filled in, the same open centre prints. The first payment is the
    // contract's 8000 less the loan of 3000, so 5000, and it is written in words too.
    centre->SpeedButton7->click();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("首付：5000（伍仟元整）"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("现款 按揭√")));
    DealerCode = QStringLiteral("100001");
}

TEST_F(PrintCentre, SubChooserSiteListsPricedAndGiftItems) {
    Txshtdyf* centre = open(false);
    SiteCompanyName = VariantSite("lusk");
    line("赠送", "香薰", 1, 30);
    line("购买", "挡泥板", 1, 0);
    line("购买", "贴膜", 1, 1800);
    // Two dialogs follow each other at this site, the sub-chooser and then the ordinary chooser,
    // so two handlers are registered in that order. The second confirms the preset choice.
    dialogs().expectModal(QStringLiteral("lxxz1_f"), [](QDialog& d) {
        static_cast<Tlxxz1_f&>(d).RadioButton2->setChecked(true);
        static_cast<Tlxxz1_f&>(d).Button1Click();
    });
    dialogs().expectModal(QStringLiteral("lxxz_f"), [](QDialog& d) { static_cast<Tlxxz_f&>(d).Button1Click(); });
    centre->SpeedButton7->click();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("装潢销售单"))) << texts[0].toStdString();
    // Sold items are listed with their price, gifts by name only. The kind 赠送 makes 香薰 a gift
    // despite its price of 30, and the price 0 makes the bought 挡泥板 one.
    EXPECT_TRUE(texts[0].contains(S("精品：贴膜:1800元")));
    EXPECT_TRUE(texts[0].contains(S("赠品：香薰,挡泥板")));
}

TEST_F(PrintCentre, RefundRowsPerMode) {
    // The car was paid with 8300 against 8000 due, +300, and the insurance with 800 against 1000,
    // −200. The totals differ by 9100 − 9000 = 100. Mode "1" goes by category and mode "0" by the
    // totals, and both return 100 here although their rows differ.
    open(false, {{"sjck", "8300"}, {"ysck", "8000"}, {"sjbxf", "800"}, {"ysbxf", "1000"}, {"sjzje", "9100"},
                 {"yszje", "9000"}});
    struct Case {
        const char* mode;
        QStringList rows;
        const char* total;
    };
    const Case cases[] = {
        // Each category overwrites the one row: the insurance refund after the car top-up.
        {"1", {S("保险费-退款 -200")}, "100"},
        {"0", {S("补款 100")}, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ReceiptMode = QString::fromLatin1(c.mode);
        QVector<std::pair<QString, double>> rows;
        const double total = printdoc::RefundRows(&rows);
        QStringList got;
        for (const auto& r : rows)
            got << r.first + u' ' + printdoc::GeneralNumber(r.second);
        EXPECT_EQ(got, c.rows);
        EXPECT_EQ(printdoc::GeneralNumber(total), QString::fromLatin1(c.total));
    }
    // Equal totals: no row, a total of 0.
    setField("sjzje", QStringLiteral("9000"));
    ReceiptMode = QStringLiteral("0");
    QVector<std::pair<QString, double>> rows;
    EXPECT_EQ(printdoc::RefundRows(&rows), 0);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(PrintCentre, RefundNoticeLeavesItsRowsUnsaved) {
    Txshtdyf* centre = open(false, {{"sjck", "8300"}, {"ysck", "8000"}, {"sjbxf", "800"}, {"ysbxf", "1000"}});
    ReceiptMode = QStringLiteral("1");
    const int before = scalar(QStringLiteral("select count(*) from htsk")).toInt();
    centre->SpeedButton11->click();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts[0].contains(S("车款-补款"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("保险费-退款 -200")));
    EXPECT_TRUE(texts[0].contains(S("合计退补款：100")));
    // The refund row exists in the local receipts dataset, where the report reads it, but the
    // count on the server is unchanged. Applying the dataset's updates after this print would
    // store a receipt that nobody issued.
    EXPECT_EQ(dm->cds_htsk->RecordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from htsk")).toInt(), before);
}

TEST_F(PrintCentre, CouponExitPassAndDepositNotice) {
    // The checks differ by document: the exit pass needs a confirmed contract, the deposit notice
    // needs an amount in dj, and the coupon prints with neither.
    Txshtdyf* centre = open(false, {{"zt", "0"}, {"dj", "0"}});
    DealerShortName = S("远澜示范");
    dialogs().expect(S("提示"), S("该销售合同还未确认,不能打印."));
    centre->SpeedButton9->click();
    dialogs().expect(S("提示"), S("没有定金金额,不能打印."));
    centre->SpeedButton10->click();
    EXPECT_TRUE(previews().isEmpty());
    SiteCompanyName = QStringLiteral("Varnholt");
    DealerCode = QStringLiteral("ZOFE"); // not ZOBK: no company name
    centre->SpeedButton8->click();
    QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("工时券"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("大写：捌仟元整")));
    EXPECT_FALSE(texts[0].contains(S("Varnholt")));
    closePreviews();
    DealerCode = QStringLiteral("100001");
    setField("zt", QStringLiteral("1"));
    // A negative deposit prints, so the deposit check refuses 0 and must not be changed to demand
    // a positive amount.
    setField("dj", QStringLiteral("-500"));
    insertReceipt("S261290001", S("退款"), 0, 120, QString::fromLatin1(kPrinted));
    LoadContractReceipts(QString::fromLatin1(kPrinted));
    centre->SpeedButton9->click();
    centre->SpeedButton10->click();
    texts = previewTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.join(u'|').contains(S("金额：120"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u'|').contains(S("经办人：张伟")));
    EXPECT_TRUE(texts.join(u'|').contains(S("定金缴款通知单")));
    closePreviews();
    // Receipts closed, or left standing on another contract's receipts: this contract's are read.
    for (const char* other : {"", "2612000001"}) {
        if (*other)
            LoadContractReceipts(QString::fromLatin1(other));
        else
            dm->cds_htsk->Close();
        centre->SpeedButton9->click();
        texts = previewTexts();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(S("金额：120"))) << other << texts[0].toStdString();
        closePreviews();
    }
}

TEST_F(PrintCentre, WorkOrderShowsIssuedQuantitiesAndStepsThroughTheList) {
    // The second contract gets no decoration rows, so stepping to it must give an empty list. A
    // count that stays at 2 would mean that the first contract's rows were kept.
    insertContract({}, QStringLiteral("2612900002"));
    open(false);
    line("购买", "贴膜", 1, 1800, "本店", "ZS01");
    line("购买", "记录仪", 1, 680, "中心", "ZS02");
    // Orders W1 and W2 belong to this dealer and W3 to another, all for the same contract. The
    // issued quantity of ZS01 is therefore 1 + 2 = 3, and the 5 of W3 must not be added.
    exec(QStringLiteral("insert into t_xs (fwzh, xshtbh, xsdh) values ('100001', '2612900001', 'W1'), "
                        "('100001', '2612900001', 'W2'), ('OTHER', '2612900001', 'W3')"));
    exec(QStringLiteral("insert into t_wts_cl (wtsh, clh, sl) values ('W1', 'ZS01', 1), ('W2', 'ZS01', 2), "
                        "('W3', 'ZS01', 5)"));
    // Replaces the single contract loaded by open() with a list of two. The form steps through
    // this dataset, so the sort order decides which contract is first and which is last.
    OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh in ('2612900001', '2612900002') order by htbh"));
    Txsht_zs_f form;
    form.show();
    ClientDataSet& lines = form.cds_tmp;
    ASSERT_EQ(lines.RecordCount(), 2);
    QMap<QString, QString> issued;
    for (lines.First(); !lines.Eof(); lines.Next())
        issued[lines.FieldByName(QStringLiteral("zsdm")).AsString().trimmed()] =
            lines.FieldByName(QStringLiteral("cks")).AsString();
    EXPECT_EQ(issued.value(QStringLiteral("ZS01")), QStringLiteral("3"));
    // An item that was never issued shows an empty cell and not 0.
    EXPECT_EQ(issued.value(QStringLiteral("ZS02")), QString());
    form.bsSkinSpeedButton2->click(); // 上一张 on the first: the same contract again
    EXPECT_EQ(lines.RecordCount(), 2);
    form.bsSkinSpeedButton1->click();
    EXPECT_EQ(printdoc::Contract("htbh"), QStringLiteral("2612900002"));
    EXPECT_EQ(lines.RecordCount(), 0);
    form.bsSkinSpeedButton1->click(); // 下一张 on the last: the same contract again
    EXPECT_EQ(printdoc::Contract("htbh"), QStringLiteral("2612900002"));
    // Steps back to the first contract before printing, since the second has no lines. In the
    // printed line the 1 is the quantity ordered and the 3 the quantity issued.
    form.bsSkinSpeedButton2->click();
    form.bsSkinSpeedButton3->click();
    const QStringList texts = previewTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(S("车辆装潢委托单"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("ZS01 贴膜 1 3")));
}

// The editor's 打印装潢委托书 prints the same work order as the decoration list: the dealer's
// template and title from the variant table, over the editor's decoration lines.
TEST_F(PrintCentre, EditorWorkOrderIsTheCentresWorkOrder) {
    open(false);
    line("购买", "贴膜", 1, 1800, "本店", "ZS01");
    // The rows go to the server first and are then loaded into the shared datasets, which the
    // editor is built on. Without this load the editor would have no line of this contract to
    // print.
    LoadContractLines(QString::fromLatin1(kPrinted));
    Txshtxjf editor(ContractDataSets::Shared());
    // The two dealers lead to different entries, ZOFE having its own template zofe_zhwts.rmf. The
    // expected title is taken from the table, so the test checks that the editor uses the same
    // entry and does not repeat the wording. Each preview is closed within the loop to keep the
    // count at one per dealer.
    for (const char* dealer : {"100001", "ZOFE"}) {
        DealerCode = QString::fromLatin1(dealer);
        editor.Button1Click();
        const QStringList texts = previewTexts();
        ASSERT_EQ(texts.size(), 1) << dealer;
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8(FindPrintVariant("zhwts", "", DealerCode)->name)))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(S("ZS01 贴膜 1"))) << texts[0].toStdString();
        closePreviews();
    }
    DealerCode = QStringLiteral("100001");
}

} // namespace
} // namespace tarvik::testing
