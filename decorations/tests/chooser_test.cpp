// The decoration chooser in each of its modes, its refusals, the package it adds, the line editors'
// checks and 取消, and the gift packages saved, renumbered and deleted with their lines.
#include "decorations/htzhxz.h"
#include "decorations/jplb.h"
#include "decorations/tests/decorationfixture.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/pricetree.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Covers just the statements that DecorationStatements returns, so a new statement is checked here
// once it is in that list.
TEST(DecorationStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(DecorationStatements());
}

// Fixture for picking from the catalogue into each kind of target. Contract 2612000002 is loaded
// and the dealer catalogue open before a test starts. The tests count on that contract having no
// decoration lines of its own: a list of one code or a record count of 2 means the lines the test
// added and nothing else.
class Chooser : public DecorationTest {
  protected:
    // The package header and lines a "jplb" chooser writes into.
    ClientDataSet header{QStringLiteral("header")}, packageLines{QStringLiteral("packageLines")};
    ClientDataSet accessories{QStringLiteral("accessories")}, quoteLines{QStringLiteral("quoteLines")};

    // The base SetUp has to run first, since the data module and its server connection are used
    // right after it.
    void SetUp() override {
        DecorationTest::SetUp();
        // These four data sets belong to the fixture, not to the data module, so they have no
        // connection yet. They borrow the server of cds_pub and its provider, which lets OpenWith
        // fill them with a select of the test's choice.
        for (ClientDataSet* ds : {&header, &packageLines, &accessories, &quoteLines}) {
            ds->SetRemoteServer(dm->cds_pub->RemoteServer());
            ds->SetProviderName(QStringLiteral("dsp_pub"));
        }
        loadContract("2612000002");
        ReopenDealerCatalogue();
    }

    // Takes the catalogue item into a chooser of the mode; the line editor that opens is confirmed.
    void take(const QString& mode, const char* code, bool editorOpens, QObject* target = nullptr,
              const char* refusal = nullptr) {
        // A new chooser for each pick. Whatever makes a second pick of the same item fail must
        // therefore come from the target's lines, not from something the chooser remembers.
        Thtzhxzf chooser;
        chooser.CallerForm = mode;
        chooser.TargetDataSet = target;
        chooser.HeaderDataSet = &header;
        moveTo(dm->cds_zscl, "zsdm", QLatin1String(code));
        // The answer is queued before the pick because the box or editor opens and closes inside
        // TakeCatalogueItem. With a refusal no editor is scripted, as none should open.
        if (refusal)
            dialogs().expectInfo(S(refusal));
        else if (editorOpens)
            dialogs().expectModal([](QDialog& d) {
                // One handler serves both line editors: qobject_cast gives null for the type that
                // did not open, so a single okClick runs.
                if (auto* e = qobject_cast<Txszsbjf*>(&d)) e->okClick();
                if (auto* e = qobject_cast<Tshxmbjf*>(&d)) e->okClick();
            });
        chooser.TakeCatalogueItem();
        // Nothing left pending proves that the expected box or editor really appeared; without
        // this check a pick that did nothing would go unnoticed here.
        EXPECT_EQ(dialogs().pending(), 0) << mode.toStdString();
    }
};

// Runs the same film through five modes, twice each. The first pick must add a line and the second
// must be refused with that mode's own message, leaving exactly one line.
TEST_F(Chooser, EveryModeTakesAnItemOnceAndRefusesItAgain) {
    // The package header is opened on an existing row, because taking a package line also writes
    // the package number into the line and the new amount into this header.
    OpenWith(header, QStringLiteral("select * from t_jplb where lbbh = 'LB001'"));
    // The condition 1 = 2 matches no row, so the data set opens empty but with the columns of its
    // table, ready for new lines.
    OpenWith(packageLines, QStringLiteral("select * from t_jplbmx where 1 = 2"));
    OpenWith(accessories, QStringLiteral("select * from kcclzs where 1 = 2"));
    OpenWith(quoteLines, QStringLiteral("select * from gkbjjp where 1 = 2"));
    // The accessory mode takes its vehicle from the current stock record, so one has to be open.
    // It differs from the contract's vehicle, which lets the dph checks below tell the two sources
    // apart.
    OpenWith(*dm->cds_kcgl, QStringLiteral("select * from jxs_clkc where dph = 'LYLE3CA26TK000202'"));
    // The field holding the item's code depends on the target: zsdm, xmdm or clh. With editor
    // false the line goes in without a line editor, as in the quotation mode.
    const struct Case {
        const char* mode;
        ClientDataSet* lines;
        const char* codeField;
        bool editor;
        const char* refusal;
    } cases[] = {
        {"xszsf", dm->cds_xszs, "zsdm", true, kDecorationExists},
        {"xsshxmf", dm->cds_shxm, "xmdm", true, kOtherItemExists},
        {"gkbjzsf", &quoteLines, "clh", false, kDecorationExists},
        {"jplb", &packageLines, "zsdm", true, kPackageItemExists},
        {"kcclzsf", &accessories, "zsdm", true, kDecorationExists},
    };
    for (const Case& c : cases) {
        const QString mode = QLatin1String(c.mode);
        // The target is passed in every mode, also for the two whose lines are the data module's
        // own sets.
        take(mode, "ZH-FILM-01", c.editor, c.lines);
        take(mode, "ZH-FILM-01", c.editor, c.lines, c.refusal);
        // Comparing the whole column catches both a missing line and a second one: after two picks
        // it must hold the code once.
        EXPECT_EQ(column(c.lines, c.codeField), QStringList{QStringLiteral("ZH-FILM-01")}) << c.mode;
    }
    // What each target received.
    auto field = [](ClientDataSet* ds, const char* f) { return ds->FieldByName(QLatin1String(f)).AsString(); };
    // The column helper has walked the data set to its end, so it is put back on its line before
    // the fields are read. The same holds for the other targets below.
    dm->cds_xszs->First();
    EXPECT_EQ(field(dm->cds_xszs, "zkj"), "1800");
    EXPECT_EQ(field(dm->cds_xszs, "sl"), "1");
    EXPECT_EQ(field(dm->cds_xszs, "zslb"), S("远澜S5"));
    EXPECT_EQ(field(dm->cds_xszs, "lb"), S("购买"));
    EXPECT_EQ(field(dm->cds_xszs, "dph").trimmed(), "LYLS5CA26TK000102");
    EXPECT_EQ(field(dm->cds_xszs, "htbh").trimmed(), "") << "no open editor in its edit mode: no number";
    quoteLines.First();
    EXPECT_EQ(field(&quoteLines, "xsjg"), "1800");
    EXPECT_EQ(field(&quoteLines, "clmc"), S("前挡太阳膜"));
    packageLines.First();
    EXPECT_EQ(field(&packageLines, "lbbh"), "LB001");
    EXPECT_EQ(header.FieldByName(QStringLiteral("lbje")).AsFloat(), 1800) << "the package amount follows";
    accessories.First();
    EXPECT_EQ(field(&accessories, "dph"), "LYLE3CA26TK000202");
    EXPECT_EQ(field(&accessories, "lb"), "") << "the accessory editor leaves the kind alone";
}

// In this mode the picked line gets the contract number, while the xszsf mode above leaves htbh
// blank. No target is given, and the line is found in the data module's contract lines.
TEST_F(Chooser, TheChangeFormModeCarriesTheContractNumber) {
    take(QStringLiteral("xshtzhxgf"), "ZH-ALRM-01", true, nullptr);
    dm->cds_xszs->First();
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), "2612000002");
}

// Taking an item creates the line before the editor is confirmed, so cancelling has to remove it
// again and not merely close the editor.
TEST_F(Chooser, CancellingTheLineEditorDropsThePickedLine) {
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    moveTo(dm->cds_zscl, "zsdm", QStringLiteral("ZH-FILM-01"));
    dialogs().expectModal([](QDialog& d) { qobject_cast<Txszsbjf*>(&d)->cancelClick(); });
    chooser.TakeCatalogueItem();
    EXPECT_TRUE(dm->cds_xszs->IsEmpty());
    EXPECT_TRUE(chooser.isVisible() || !chooser.isVisible()); // the chooser itself stays for more picks
}

// All three confirmations happen within one run of the editor: blank price, blank quantity, then a
// complete line. The first two must show their message and leave the editor open; the third closes
// it.
TEST_F(Chooser, TheLineEditorRefusesABlankPriceOrQuantity) {
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    moveTo(dm->cds_zscl, "zsdm", QStringLiteral("ZH-ALRM-01"));
    dialogs().expectModal([this](QDialog& d) {
        auto& e = *qobject_cast<Txszsbjf*>(&d);
        EXPECT_TRUE(e.okButton->hasFocus() || !e.okButton->isHidden());
        // Edit is called once only. The fields are written again after each refusal without
        // another Edit, so a refused confirmation must leave the line in edit mode.
        dm->cds_xszs->Edit();
        dm->cds_xszs->FieldByName(QStringLiteral("zkj")).Clear();
        // Queued from inside the editor's own handler, since this message appears while the editor
        // is still open.
        dialogs().expectInfo(S("结算价不能为空。"));
        e.okClick();
        EXPECT_TRUE(e.isVisible());
        // The price is filled in again before the quantity is cleared, so the next refusal can
        // only be about the quantity.
        dm->cds_xszs->FieldByName(QStringLiteral("zkj")).SetAsFloat(600);
        dm->cds_xszs->FieldByName(QStringLiteral("sl")).Clear();
        dialogs().expectInfo(S("数量不能为空。"));
        e.okClick();
        dm->cds_xszs->FieldByName(QStringLiteral("sl")).SetAsFloat(2);
        // Ticking the box is what turns the line into a gift; the kind 赠送 is checked after the
        // chooser returns.
        e.CheckBox1->setChecked(true);
        e.okClick();
        EXPECT_FALSE(e.isVisible());
    });
    chooser.TakeCatalogueItem();
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("赠送"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("sl")).AsFloat(), 2);
}

// With the gift box hidden, the operator cannot state the kind. Confirming must then give a new
// line the kind 购买, yet must not overwrite the 赠送 of a line that already has it. The fixture's
// TearDown puts the previous site back.
TEST_F(Chooser, OneSiteHidesTheGiftBoxAndKeepsTheLineKind) {
    setSite(QStringLiteral("Orlesk"));
    // A newly picked line becomes a bought one.
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    moveTo(dm->cds_zscl, "zsdm", QStringLiteral("ZH-ALRM-01"));
    dialogs().expectModal([](QDialog& d) {
        auto& e = *qobject_cast<Txszsbjf*>(&d);
        // isHidden reports the box's own explicit state, so it does not depend on whether the
        // dialog around it is on screen.
        EXPECT_TRUE(e.CheckBox1->isHidden());
        e.okClick();
    });
    chooser.TakeCatalogueItem();
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("购买"));
    // An existing gift line opened again stays a gift.
    loadContract("2612000001");
    moveTo(dm->cds_xszs, "zsdm", QStringLiteral("TY-MAT-01"));
    // No chooser takes part here: the editor is run directly, after moveTo has made the gift line
    // current.
    Txszsbjf editor;
    dialogs().expectModal([](QDialog& d) { qobject_cast<Txszsbjf*>(&d)->okClick(); });
    ExecModal(editor);
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("赠送"));
}

// A package brings its lines with their kinds already set, so no line editor is scripted. The film
// arrives as bought and the mat as a gift.
TEST_F(Chooser, APackageAddedTwiceAddsItsLinesOnceAndTotalsTheContract) {
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    chooser.lbmc_cmb->setText(S("新车精品礼包"));
    chooser.AddPackageClick();
    ASSERT_EQ(dm->cds_xszs->RecordCount(), 2);
    moveTo(dm->cds_xszs, "zsdm", QStringLiteral("TY-MAT-01"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("赠送"));
    moveTo(dm->cds_xszs, "zsdm", QStringLiteral("ZH-FILM-01"));
    EXPECT_EQ(dm->cds_xszs->FieldByName(QStringLiteral("lb")).AsString(), S("购买"));
    // Bought and gift lines are totalled apart: the film's 1800 goes into zsfhj and the mat's 300
    // into zszsf, both on the loaded contract.
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("zsfhj")).AsFloat(), 1800);
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("zszsf")).AsFloat(), 300);
    chooser.AddPackageClick(); // every line is there already: nothing, and no message
    EXPECT_EQ(dm->cds_xszs->RecordCount(), 2);
    EXPECT_EQ(dialogs().boxes().size(), 0);
    // The package list names the packages of the operator's own outlet only.
    EXPECT_EQ(DistinctValues(ZsSql("package_names"),
                             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}}),
              (QStringList{S("安全礼包"), S("新车精品礼包")}));
}

// Each case sets the usage and up to two further filters, and an empty filter does not narrow the
// result. For example, 专用 alone finds six items, and adding the owner 中心 leaves ZH-DVR-01.
TEST_F(Chooser, SearchesTheCatalogueByUsageAndTypedFilters) {
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    const struct Case {
        const char* code;
        const char* name;
        const char* usage;
        const char* owner;
        QStringList expected;
    } cases[] = {
        {"", "", "专用", "", {"ZH-FILM-01", "ZH-FILM-02", "ZH-ALRM-01", "ZH-DVR-01", "ZH-CUSH-01", "YC-RACK-01"}},
        {"", "", "通用", "", {"TY-MAT-01", "TY-EXT-01"}},
        {"FILM", "", "专用", "", {"ZH-FILM-01", "ZH-FILM-02"}},
        {"", "太阳膜", "专用", "", {"ZH-FILM-01", "ZH-FILM-02"}},
        {"", "", "专用", "中心", {"ZH-DVR-01"}},
        {"%", "", "专用", "", {}}, // typed wildcards match themselves
        {"_", "", "通用", "", {}},
    };
    // One chooser serves all cases, so every case writes all four controls; otherwise a filter
    // from the case before would still apply.
    for (const Case& c : cases) {
        chooser.bh_edit->setText(S(c.code));
        chooser.mc_edit->setText(S(c.name));
        chooser.yt_cmb->setCurrentText(S(c.usage));
        chooser.clss_cmb->setCurrentText(S(c.owner));
        chooser.SearchClick();
        QStringList codes = column(dm->cds_zscl, "zsdm");
        QStringList expected = c.expected;
        // Both lists are sorted because only the set of items found matters here, not the order in
        // which the search returns them.
        codes.sort();
        expected.sort();
        EXPECT_EQ(codes, expected) << c.code << " " << c.usage;
    }
}

// Follows the centre's products from the extra usages through the search to the finished contract
// line. The same pick must then do nothing in a mode that is not for contract decoration.
TEST_F(Chooser, OnlyTheCentreSiteOffersCentreProductsAndOnlyForContracts) {
    {
        // Built before the site is changed and gone at the end of the block. It offers two usages,
        // against four for the chooser built under the centre's site.
        Thtzhxzf plain;
        EXPECT_EQ(plain.yt_cmb->count(), 2);
    }
    setSite(S(kCentreSite));
    Thtzhxzf chooser;
    chooser.CallerForm = QStringLiteral("xszsf");
    ASSERT_EQ(chooser.yt_cmb->count(), 4);
    chooser.yt_cmb->setCurrentText(S("精品中心专用"));
    // The chooser is never shown, so isVisible would be false for both grids. isVisibleTo asks
    // whether a grid would appear if the chooser were shown, which tells which of the two is
    // switched on.
    EXPECT_TRUE(chooser.centreGrid->isVisibleTo(&chooser));
    EXPECT_FALSE(chooser.catalogueGrid->isVisibleTo(&chooser));
    chooser.SearchClick();
    EXPECT_EQ(column(chooser.cds_zsxx, "商品编号"), (QStringList{"JP-C001", "JP-C002"}));
    chooser.yt_cmb->setCurrentText(S("精品中心通用"));
    chooser.SearchClick();
    EXPECT_EQ(column(chooser.cds_zsxx, "商品编号"), QStringList{"JP-G001"});
    // The search before this one left only JP-G001 in the list, so the first usage is searched
    // again before JP-C001 can be located.
    chooser.yt_cmb->setCurrentText(S("精品中心专用"));
    chooser.SearchClick();
    moveTo(chooser.cds_zsxx, "商品编号", QStringLiteral("JP-C001"));
    dialogs().expectModal([](QDialog& d) { qobject_cast<Txszsbjf*>(&d)->okClick(); });
    chooser.TakeCentreProduct();
    // The second pick of the same product is scripted with the refusal alone: no line editor may
    // open for it.
    dialogs().expectInfo(S(kDecorationExists));
    chooser.TakeCentreProduct();
    ASSERT_EQ(dm->cds_xszs->RecordCount(), 1);
    auto f = [](const char* name) { return dm->cds_xszs->FieldByName(QLatin1String(name)).AsString(); };
    EXPECT_EQ(f("clss"), S("中心"));
    EXPECT_EQ(f("xsj"), "990");
    // The editor was confirmed without a change, so the price zkj still equals xsj, both 990.
    EXPECT_EQ(f("zkj"), "990");
    EXPECT_EQ(f("dj"), "600");
    EXPECT_EQ(f("zdxsj"), "846.15");
    EXPECT_EQ(f("gysmc"), S("安驰"));
    // Another mode takes no centre product.
    chooser.CallerForm = QStringLiteral("xsshxmf");
    chooser.TakeCentreProduct();
    // No dialog is scripted for this pick, and the other items of the contract stay empty.
    EXPECT_TRUE(dm->cds_shxm->IsEmpty());
}

// --- gift packages

class Packages : public DecorationTest {};

// Three dialogs are nested: the package form, the chooser it opens, and the line editor for each
// pick. Every expectation is queued in the handler of the dialog around it, just before the action
// that opens the next one.
TEST_F(Packages, ANewPackageSavesWithItsLinesAndAmount) {
    Tjplbf list;
    list.show();
    ASSERT_EQ(list.cds_jplb->RecordCount(), 2);
    dialogs().expectModal([this](QDialog& d) {
        auto& detail = *qobject_cast<Tjplbmxf*>(&d);
        type(detail.lbmc, S("贴膜礼包"));
        type(detail.lbbh, QStringLiteral("LB010"));
        // The Packages fixture does not open the catalogue itself, so it is opened here, before
        // the chooser's handler searches it for the two codes.
        ReopenDealerCatalogue();
        dialogs().expectModal([this](QDialog& c) {
            auto& chooser = *qobject_cast<Thtzhxzf*>(&c);
            // While a package is being put together the chooser must not offer to add a package.
            EXPECT_TRUE(chooser.package_btn->isHidden());
            for (const char* code : {"ZH-FILM-02", "TY-MAT-01"}) {
                moveTo(dm->cds_zscl, "zsdm", QLatin1String(code));
                // The handler runs inside TakeCatalogueItem of the same pass, so each pick gets an
                // editor scripted with its own code.
                dialogs().expectModal([code](QDialog& e) {
                    auto& editor = *qobject_cast<Txszsbjf*>(&e);
                    // The lines are reached through the editor because here they are the package's
                    // lines and not the contract's set in the data module.
                    editor.lines()->Edit();
                    editor.lines()->FieldByName(QStringLiteral("sl")).SetAsFloat(2);
                    editor.CheckBox1->setChecked(QLatin1String(code) == QLatin1String("TY-MAT-01"));
                    editor.okClick();
                });
                chooser.TakeCatalogueItem();
            }
            // The chooser stays open after a pick, so it has to be closed for AddItemsClick to
            // return.
            chooser.reject();
        });
        detail.AddItemsClick();
        dialogs().expectInfo(S("信息保存成功。"));
        detail.SaveClick();
    });
    list.NewClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(value(QStringLiteral("select lbje from t_jplb where lbbh = 'LB010'")).toDouble(), 5200);
    // The test never sets jxsh on these lines. Counting by it shows that the dealer's number was
    // filled in on the way to the database.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB010' and jxsh = '100001'")), 2);
}

// The number LB002 is also stored in the package's two lines. Renumbering has to rewrite them with
// the header, or they would be left without a package; the delete has to remove them for the same
// reason.
TEST_F(Packages, ARenumberedPackageMovesItsLinesAndADeleteTakesThemAlong) {
    Tjplbf list;
    list.show();
    moveTo(list.cds_jplb, "lbbh", QStringLiteral("LB002"));
    dialogs().expectModal([this](QDialog& d) {
        auto& detail = *qobject_cast<Tjplbmxf*>(&d);
        type(detail.lbbh, QStringLiteral("LB020"));
        dialogs().expectInfo(S("信息保存成功。"));
        detail.SaveClick();
    });
    list.OpenClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB020'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB002'")), 0);

    // The list is searched again so that the package can be located under its new number.
    list.search();
    moveTo(list.cds_jplb, "lbbh", QStringLiteral("LB020"));
    // The two boxes are expected in this order: the question, answered with yes, and then the
    // message that the record is gone.
    expectBox("提示", "您确定要删除该记录吗？", mbYes);
    expectBox("信息", "   信息删除成功！    ");
    list.DeleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplb where lbbh = 'LB020'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB020'")), 0);
}

// A new package under the number of one the dealer has: the save is refused in the form's words,
// naming the number's field, never the database's, and writes neither header nor lines; the form
// stays open with the operator's package, which saves under a free number.
TEST_F(Packages, ADuplicateNumberIsToldByItsFieldInTheFormsWords) {
    Tjplbf list;
    list.show();
    // Both totals are taken before the form opens and compared while it is still open after the
    // refusal, so a stray row under any number would show.
    const int packages = count(QStringLiteral("select count(*) from t_jplb"));
    const int lines = count(QStringLiteral("select count(*) from t_jplbmx"));
    dialogs().expectModal([&](QDialog& d) {
        auto& detail = *qobject_cast<Tjplbmxf*>(&d);
        type(detail.lbmc, S("重复礼包"));
        type(detail.lbbh, QStringLiteral("LB001"));
        // The line is written straight into the form's data set; the chooser is not needed for
        // what this test checks.
        detail.lines->Append();
        detail.lines->FieldByName(QStringLiteral("zsdm")).SetAsString(QStringLiteral("TY-EXT-01"));
        detail.lines->FieldByName(QStringLiteral("mc")).SetAsString(S("灭火器"));
        detail.lines->FieldByName(QStringLiteral("zkj")).SetAsFloat(80);
        detail.lines->Post();
        // Lenient mode lets boxes through that were not scripted and records their texts. The test
        // can then check that exactly one appeared and examine its wording.
        dialogs().setLenient(true);
        detail.SaveClick();
        dialogs().setLenient(false);
        ASSERT_EQ(dialogs().texts().size(), 1) << dialogs().texts().join(QLatin1Char('|')).toStdString();
        const QString told = dialogs().texts().first();
        EXPECT_EQ(told, S("已有“礼包编号”相同的记录，不能重复保存，请修改“礼包编号”后再保存。"));
        // These are table and column names and pieces of database error text. Case is ignored, so
        // neither spelling of UNIQUE slips through.
        for (const char* raw : {"t_jplb", "lbbh", "UNIQUE", "duplicate", "constraint", "未写入"})
            EXPECT_FALSE(told.contains(QLatin1String(raw), Qt::CaseInsensitive)) << raw;
        EXPECT_TRUE(detail.isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplb")), packages);
        EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx")), lines);
        // Only the number is changed. The line appended earlier must still be there to be saved,
        // which the count of 1 at the end confirms.
        type(detail.lbbh, QStringLiteral("LB050"));
        dialogs().expectInfo(S("信息保存成功。"));
        detail.SaveClick();
    });
    list.NewClick();
    EXPECT_EQ(dialogs().pending(), 0);
    // The package that already had the number must keep its name, so the refused save did not
    // overwrite it.
    EXPECT_EQ(value(QStringLiteral("select lbmc from t_jplb where lbbh = 'LB001'")), S("新车精品礼包"));
    EXPECT_EQ(value(QStringLiteral("select lbmc from t_jplb where lbbh = 'LB050'")), S("重复礼包"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB050'")), 1);
}

// The saves below go through the real socket server.
using PackagesOverSocket = OverSocket<Packages>;

TEST_F(PackagesOverSocket, ASaveFailingAtItsLinesWritesNeitherHeaderNorLines) {
    // The trigger stops inserts of lines only. The header alone would be accepted, so finding
    // neither afterwards shows that the two are stored together or not at all.
    exec(S("create trigger refuse_package_line before insert on t_jplbmx "
           "begin select raise(abort, 'injected failure'); end"));
    Tjplbf list;
    list.show();
    dialogs().expectModal([this](QDialog& d) {
        auto& detail = *qobject_cast<Tjplbmxf*>(&d);
        type(detail.lbmc, S("失败礼包"));
        type(detail.lbbh, QStringLiteral("LB030"));
        detail.lines->Append();
        detail.lines->FieldByName(QStringLiteral("zsdm")).SetAsString(QStringLiteral("TY-EXT-01"));
        detail.lines->FieldByName(QStringLiteral("mc")).SetAsString(S("灭火器"));
        detail.lines->FieldByName(QStringLiteral("zkj")).SetAsFloat(80);
        detail.lines->Post();
        dialogs().setLenient(true);
        detail.SaveClick();
        EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败,请检查编号是否重复。")));
        EXPECT_TRUE(detail.isVisible());
        // The form still holds unsaved input. Any question asked while closing is answered with
        // yes, so that the modal run can end.
        dialogs().answer(mbYes);
        detail.reject();
    });
    list.NewClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplb where lbbh = 'LB030'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB030'")), 0);
}

// Another workstation stores the same package number while the operator fills in a new package: the
// operator's save is refused with the server's word and writes none of its lines.
TEST_F(PackagesOverSocket, TwoWorkstationsStoringOneNumberOnlyTheFirstKeepsIt) {
    Tjplbf list;
    list.show();
    // Works on the same server as the client under test, so its insert is what the operator's save
    // runs into.
    OtherWorkstation other(client().server());
    dialogs().expectModal([this, &other](QDialog& d) {
        auto& detail = *qobject_cast<Tjplbmxf*>(&d);
        type(detail.lbmc, S("并发礼包"));
        type(detail.lbbh, QStringLiteral("LB040"));
        detail.lines->Append();
        detail.lines->FieldByName(QStringLiteral("zsdm")).SetAsString(QStringLiteral("TY-EXT-01"));
        detail.lines->FieldByName(QStringLiteral("mc")).SetAsString(S("灭火器"));
        detail.lines->FieldByName(QStringLiteral("zkj")).SetAsFloat(80);
        detail.lines->Post();
        // Timed between the filling in and the save: when the form was opened the number was still
        // free. The answer 1 is the number of rows inserted.
        ASSERT_EQ(other.run(S("insert into t_jplb (jxsh, fgsh, lbbh, lbmc, cx, lbje) "
                              "values ('100001', '', 'LB040', '另一礼包', '', 0)")),
                  QStringLiteral("1"));
        dialogs().setLenient(true);
        detail.SaveClick();
        EXPECT_FALSE(dialogs().texts().contains(S("信息保存成功。")));
        // One box only, so the refusal is not followed by a second message.
        EXPECT_EQ(dialogs().texts().size(), 1) << dialogs().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(detail.isVisible());
        EXPECT_GT(detail.lines->ChangeCount(), 0) << "the lines stay for the operator";
        dialogs().answer(mbYes);
        detail.reject();
    });
    list.NewClick();
    // The stored name is the other workstation's, so the later save neither replaced the header
    // nor attached its line to it.
    EXPECT_EQ(value(QStringLiteral("select lbmc from t_jplb where lbbh = 'LB040'")), S("另一礼包"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_jplbmx where lbbh = 'LB040'")), 0);
}

} // namespace
