// The car picture catalogue: the numbering of a level's children, pictures served from the cache
// without the server, and refreshing a picture the server no longer has.
#include "buildpaths.h"
#include "platform/win/picturestore.h"
#include "platform/win/system.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/dztc.h"
#include "pricing/dztcjg.h"
#include "pricing/tests/formtest.h"
#include "pricing/zoom.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Runs the car catalogue on two temporary folders, one standing for the program folder with its
// picture cache and one for the picture server. The CarCatalogue tests fill the emptied car table
// themselves with node, add price rows with price, and place picture files with write. They then
// drive the tree, the spots in a picture and the price window, and compare the shown file with the
// store's counts of size questions and fetches. The program folder and the files must be in place
// before FormShow, because that already shows the first series with its picture.
class CarCatalogue : public PricingFormTest {
  protected:
    // The base set-up comes first because exec needs its logged-in client. Clearing car at the end
    // removes the demo tree, which frees the small ids the tests insert and leaves only their own
    // nodes to be counted.
    void SetUp() override {
        PricingFormTest::SetUp();
        SetExeDir(program_.path());
        QDir().mkpath(program_.filePath(S("CarPicture")));
        // The form shows this file whenever it has no picture for a node, so the copy gives the
        // tests a real path to compare with.
        QFile::copy(S(TARVIK_RESOURCES "/CarPicture/NotFound.jpg"), notFound());
        exec(S("delete from car"));
    }
    void TearDown() override {
        // The program folder outlives a single test, so it is reset here before the temporary
        // folder is deleted with the fixture.
        SetExeDir(QString());
        PricingFormTest::TearDown();
    }
    // fid is the parent's id, 0 for a series. The code bh is made from the id, so node(3, 2, ...)
    // gets B3; a price row belongs to a configuration when its wlh equals that code.
    void node(int id, int fid, const QString& mc) {
        exec(S("insert into car (id, fid, bh, mc) values (%1, %2, 'B%1', '%3')").arg(id).arg(fid).arg(mc));
    }
    QString notFound() const { return program_.filePath(S("CarPicture/NotFound.jpg")); }
    // A picture of one white square with a spot naming the node target.
    static QByteArray picture(const QString& target) {
        // The spot covers only the upper left quarter of the 40 by 40 picture; the tests click at
        // (5, 5) to hit it.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return CatalogPicture::Write(png, {{QRect(0, 0, 20, 20), target}});
    }
    static void write(const QString& file, const QByteArray& bytes) {
        // Opening a file for writing does not create its folders, and the pictures lie one folder
        // deeper per series.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A failed assertion here leaves only this helper; the calling test goes on and fails
        // later on the missing picture.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A price-list row of the configuration whose code is wlh (its purchase price 1).
    void price(const QString& wlh, const QString& ys, double xsj) {
        // Each row gets the same model name, so the rows of both configurations come up together.
        // The price is written with two decimals: 131800.5 is stored as 131800.50.
        exec(S("insert into pzjg (jxsh, cx, wlh, fl, xh, ys, cpms, dj, xsj, pzlx, ABS, ns, memo) values "
               "('100001', '远澜S5', '%1', 'SUV', 'S5 两驱', '%2', '远澜S5 %2', 1, %3, '豪华', '有', '黑色', '')")
                 .arg(wlh, ys)
                 .arg(xsj, 0, 'f', 2));
    }
    // A series, a model with two configurations and their price rows; the first one's picture is
    // cached.
    void modelWithTwoConfigurations() {
        node(1, 0, S("远澜S5"));
        node(2, 1, S("S5 两驱"));
        node(3, 2, S("珍珠白"));
        node(4, 2, S("曜石黑"));
        price(S("B3"), S("珍珠白"), 129800);
        price(S("B4"), S("曜石黑"), 131800.5);
        // Cached pictures lie under the series' id and then the node's own id, here 1/3.exc. Node
        // 4 is left without a picture, so tests can tell a cached configuration from a missing
        // one.
        write(program_.filePath(S("CarPicture/1/3.exc")), picture(S("3")));
    }
    // Makes the node current without doing the work of a click; a test calls TreeView1Click
    // afterwards for that.
    static QTreeWidgetItem* select(Tdztcf& catalogue, const char* id) {
        QTreeWidgetItem* node = TTreeOperateTwo::FindNodeById(catalogue.TreeView1, S(id));
        catalogue.TreeView1->setCurrentItem(node);
        return node;
    }
    // The configuration window loses the focus to another window.
    static void deactivate(Tdztcjgf* window) {
        // sendEvent delivers the event before it returns, so the window has already reacted when
        // the caller checks it, and no real change of the active window is needed.
        QEvent change(QEvent::ActivationChange);
        QCoreApplication::sendEvent(window, &change);
    }
    // The catalogue opened on a folder store of the server folder.
    void open() {
        // The store must be set before FormShow, which may already ask it for the series' picture.
        // The form keeps a plain pointer, and the fixture stays the owner.
        store_ = std::make_unique<FolderPictureStore>(server_.path());
        catalogue_ = std::make_unique<Tdztcf>();
        catalogue_->Store = store_.get();
        catalogue_->FormShow();
    }
    // The order matters: members are destroyed from the last to the first, so the form goes before
    // the store it points to, and the store before its folder.
    QTemporaryDir program_, server_;
    std::unique_ptr<FolderPictureStore> store_;
    std::unique_ptr<Tdztcf> catalogue_;
};

TEST_F(CarCatalogue, ChildrenAreNumberedWithTwoDigitsBelowNinetyNineAndThreeFrom) {
    node(1, 0, S("远澜S5"));
    node(2, 1, S("S5 两驱"));
    node(3, 1, S("S5 四驱"));
    // The prefix width follows the number of children: 98 of them run from 01 to 98, while 120
    // need three digits from the first one on. The digits after the dot belong to the name itself.
    const struct {
        int model, count;
        const char *first, *last;
    } cases[] = {{2, 98, "01.配置001", "98.配置098"}, {3, 120, "001.配置001", "120.配置120"}};
    // Ids are built as model times 1000 plus the position, 2001 to 2098 and 3001 to 3120, so the
    // two models' children cannot collide. Names are padded to three digits so that sorting by
    // name keeps the order of insertion.
    for (const auto& c : cases)
        for (int i = 1; i <= c.count; ++i) node(c.model * 1000 + i, c.model, S("配置%1").arg(i, 3, 10, QLatin1Char('0')));
    Tdztcf catalogue;
    catalogue.Store = new FolderPictureStore(server_.path());
    std::unique_ptr<PictureStore> store(catalogue.Store);
    catalogue.FormShow();
    QTreeWidgetItem* series = catalogue.TreeView1->topLevelItem(0);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->text(0), S("远澜S5"));
    // Nothing was clicked: showing the form already makes the first series current and writes its
    // name into the panel.
    EXPECT_EQ(catalogue.Panel2->text(), S("远澜S5"));
    for (const auto& c : cases) {
        QTreeWidgetItem* model = TTreeOperateTwo::FindNodeById(catalogue.TreeView1, QString::number(c.model), series);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->childCount(), c.count);
        EXPECT_EQ(model->child(0)->text(0), S(c.first));
        EXPECT_EQ(model->child(c.count - 1)->text(0), S(c.last));
        // SeriesIdOf climbs to the top of the branch, for example from 2001 over 2 to 1. The
        // result names the folder of the node's picture.
        EXPECT_EQ(TTreeOperateTwo::SeriesIdOf(catalogue.TreeView1, TTreeOperateTwo::NodeId(model->child(0))), S("1"));
    }
}

TEST_F(CarCatalogue, CachedPictureNeedsNoServerAndAPictureGoneFromTheServerLeavesTheCache) {
    node(1, 0, S("远澜S5"));
    node(2, 1, S("S5 两驱"));
    node(3, 2, S("豪华型"));
    node(4, 3, S("珍珠白"));
    // The series' picture is cached; the model's lies only on the server; the server has no
    // picture of the configuration.
    write(program_.filePath(S("CarPicture/1/1.exc")), picture(S("2")));
    write(server_.filePath(S("base/CarPicture/1/1.exc")), picture(S("2")));
    write(server_.filePath(S("base/CarPicture/1/2.exc")), picture(S("3")));
    auto store = std::make_unique<FolderPictureStore>(server_.path());
    Tdztcf catalogue;
    catalogue.Store = store.get();
    // The base folder stands in front of CarPicture on the server only; the path in the cache has
    // no such part.
    catalogue.FtpBaseFolder = S("base");
    catalogue.FormShow();
    // The server holds a copy of the same picture, so two counters at 0 show that the cached file
    // is taken without even asking for its size.
    EXPECT_EQ(store->sizeCalls + store->fetchCalls, 0);
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/1.exc")));

    // A click on the picture's spot moves to the model, without the server.
    QTest::mouseClick(catalogue.ShockwaveFlash1, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("2"));
    // The model's picture does lie on the server, but a move made through a spot does not fetch
    // it, so the not-found picture stands in until the node is clicked in the tree.
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), notFound());
    EXPECT_EQ(store->sizeCalls + store->fetchCalls, 0);

    // A tree click fetches the missing picture once; the next click takes it from the cache.
    catalogue.TreeView1Click();
    const QString model = program_.filePath(S("CarPicture/1/2.exc"));
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), model);
    EXPECT_EQ(store->fetchCalls, 1);
    catalogue.TreeView1Click();
    // The first click cost one size question and one fetch; the second added neither.
    EXPECT_EQ(store->sizeCalls, 1);
    EXPECT_EQ(store->fetchCalls, 1);

    // The picture leaves the server: 更新图片 deletes the cached copy and shows the not-found picture.
    ASSERT_TRUE(QFile::remove(server_.filePath(S("base/CarPicture/1/2.exc"))));
    catalogue.updatePicture->trigger();
    EXPECT_FALSE(QFile::exists(model));
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), notFound());
    // With no copy in the cache or on the server the path is empty; it is not the path of the
    // not-found picture.
    EXPECT_TRUE(catalogue.PicturePath(S("2")).isEmpty());

    // A server that cannot be reached leaves the cache as it is.
    store->reachable = false;
    TTreeOperateTwo::FindNodeById(catalogue.TreeView1, S("1"))->setSelected(true);
    catalogue.TreeView1->setCurrentItem(catalogue.TreeView1->topLevelItem(0));
    catalogue.updatePicture->trigger();
    // A cached file may be deleted only on a definite answer that the server no longer has it.
    // Without a connection there is no such answer, so the file must survive.
    EXPECT_TRUE(QFile::exists(program_.filePath(S("CarPicture/1/1.exc"))));
}

TEST_F(CarCatalogue, NodeSearchFindsLoadedNodesOnly) {
    node(1, 0, S("远澜S5"));
    node(2, 1, S("S5 两驱"));
    node(3, 2, S("豪华型"));
    node(4, 3, S("珍珠白"));
    Tdztcf catalogue;
    FolderPictureStore store(server_.path());
    catalogue.Store = &store;
    catalogue.FormShow();
    // Emptied so that the check after the loop sees a text written by the search and not the one
    // left by FormShow.
    catalogue.Panel2->clear();
    // A null box means that no message is expected. The last case fits node 3 by its code B3 and
    // by 豪华, which is only a part of its name.
    const struct {
        const char *bh, *mc, *box;
        const char* found;
    } cases[] = {{"", "", "请输入查找信息", nullptr},
                 {"B4", "", "没有找到相关信息！", ""}, // below the loaded levels
                 {"", "O'", "没有找到相关信息！", ""},
                 {"B3", "豪华", nullptr, "3"}};
    for (const auto& c : cases) {
        TsearchNodef search(catalogue.TreeView1, catalogue.Panel2);
        search.bh_edit->setText(S(c.bh));
        search.mc_edit->setText(S(c.mc));
        if (c.box) expectBox("提示", c.box);
        search.okClick();
        // QString treats null and empty as equal, so both kinds of miss expect an empty id here;
        // the box text is what tells them apart.
        EXPECT_EQ(search.FoundId, c.found ? S(c.found) : QString()) << c.bh << c.mc;
        // A new dialog's result is already 0, the value of Rejected, so a refused search passes
        // whether or not it closed the dialog.
        EXPECT_EQ(search.result(), c.found && *c.found ? QDialog::Accepted : QDialog::Rejected) << c.bh << c.mc;
    }
    // The hit was 豪华型, but the panel takes the name of the series above it.
    EXPECT_EQ(catalogue.Panel2->text(), S("远澜S5"));
}

TEST_F(CarCatalogue, AConfigurationShowsItsModelsPriceRowsUntilTheWindowLosesTheFocus) {
    modelWithTwoConfigurations();
    open();
    Tdztcf& catalogue = *catalogue_;
    FolderPictureStore& store = *store_;
    Tdztcjgf* rows = catalogue.dztcjgf;
    EXPECT_FALSE(rows->isVisible());

    select(catalogue, "4");
    catalogue.TreeView1Click();
    ASSERT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->windowTitle(), S("汽车信息"));
    EXPECT_TRUE(rows->OpenedFromTree);
    // One configuration was clicked, but the rows are chosen by model, so nodes 3 and 4 are both
    // listed.
    EXPECT_EQ(rows->Label_count->text(), S("物料号数 2 条"));
    // The clicked configuration is the current row; its picture is not cached.
    EXPECT_EQ(rows->wlh_edt->text(), S("B4"));
    EXPECT_EQ(rows->ys_edt->text(), S("曜石黑"));
    EXPECT_EQ(rows->xsj_edt->text(), S("131800.50"));
    EXPECT_TRUE(rows->xsj_edt->isReadOnly());
    EXPECT_EQ(rows->ShockwaveFlash1->shownFile(), notFound());
    EXPECT_EQ(rows->DBGrid1->visibleCaptions(),
              QStringList({S("车型"), S("物料号"), S("分类"), S("型号"), S("颜色"), S("产品名称"), S("销售价"),
                           S("配置类型"), S("ABS"), S("内饰"), S("备注")}));
    EXPECT_FALSE(catalogue.cds_jg->FindField(S("dj"))) << "the purchase price stays on the server";

    // Another row shows its own picture from the cache.
    ASSERT_TRUE(catalogue.cds_jg->Locate(S("wlh"), S("B3")));
    EXPECT_EQ(rows->ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/3.exc")));
    EXPECT_EQ(rows->cpms_edt->text(), S("远澜S5 珍珠白"));

    // Losing the focus closes the window at its usual size and moves the tree to the model.
    rows->resize(300, 200);
    deactivate(rows);
    EXPECT_FALSE(rows->isVisible());
    EXPECT_EQ(rows->size(), QSize(Tdztcjgf::RestoredWidth, Tdztcjgf::RestoredHeight));
    EXPECT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("2"));
    // Opening asked for the series' picture and the click asked for node 4's. Node 3's came from
    // the cache, and the move to model 2 on closing asked for nothing.
    EXPECT_EQ(store.sizeCalls, 2) << "only the missing pictures of the series and the clicked configuration";
}

TEST_F(CarCatalogue, ASearchHitShowsItsPriceRowsAndLeavesTheTreeAlone) {
    modelWithTwoConfigurations();
    open();
    Tdztcf& catalogue = *catalogue_;
    // The script is queued before the action, because triggering it runs the modal dialog and
    // returns only once that is closed.
    dialogs().expectModal(S("searchNodef"), [](QDialog& d) {
        auto& search = static_cast<TsearchNodef&>(d);
        search.mc_edit->setText(S("珍珠"));
        search.okClick();
    });
    catalogue.findNode->trigger();
    Tdztcjgf* rows = catalogue.dztcjgf;
    ASSERT_TRUE(rows->isVisible());
    // This flag decides what closing does: a window opened by a tree click moves the tree to the
    // model, one opened by a search hit leaves it where it was.
    EXPECT_FALSE(rows->OpenedFromTree);
    EXPECT_EQ(rows->wlh_edt->text(), S("B3"));
    EXPECT_EQ(rows->ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/3.exc")));
    EXPECT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("1"));
    rows->close();
    EXPECT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("1"));
}

TEST_F(CarCatalogue, ASpotNamingTheSelectedModelListsItsConfigurations) {
    modelWithTwoConfigurations();
    // The spot names the model that the picture itself belongs to, so the click has nowhere to
    // move and lists the configurations instead.
    write(program_.filePath(S("CarPicture/1/2.exc")), picture(S("2")));
    open();
    Tdztcf& catalogue = *catalogue_;
    FolderPictureStore& store = *store_;
    select(catalogue, "2");
    catalogue.TreeView1Click();
    ASSERT_FALSE(catalogue.dztcjgf->isVisible());
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/2.exc")));
    // Opening the form has already asked for the series' picture, so the later check compares with
    // this count and not with 0.
    const int asked = store.sizeCalls + store.fetchCalls;

    QTest::mouseClick(catalogue.ShockwaveFlash1, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(catalogue.dztcjgf->isVisible());
    EXPECT_EQ(catalogue.dztcjgf->Label_count->text(), S("物料号数 2 条"));
    // 曜石黑 sorts before 珍珠白, so node 4 comes first although node 3 has the lower id.
    EXPECT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("4")) << "the first child by name";
    EXPECT_EQ(catalogue.cds_jg->FieldByName(S("id")).AsString(), S("4")) << "its row is the current one";
    EXPECT_EQ(store.sizeCalls + store.fetchCalls, asked) << "pictures reached from a picture are not fetched";
}

TEST_F(CarCatalogue, TheEnlargedPictureOpensFromTheConfigurationWindowAndAnyKeyClosesIt) {
    modelWithTwoConfigurations();
    open();
    Tdztcf& catalogue = *catalogue_;
    select(catalogue, "3");
    catalogue.TreeView1Click();
    Tdztcjgf* rows = catalogue.dztcjgf;
    ASSERT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->zoom_btn->toolTip(), S("在新窗口显示放大的图片"));
    QString shown;
    // shown can be captured by reference because the click below returns only after this script
    // has run.
    dialogs().expectModal(S("zoom"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("汽车放大图"));
        shown = static_cast<Tzoom&>(d).ShockwaveFlash1->shownFile();
        // The enlarged picture takes the focus without closing the window below it.
        deactivate(rows);
        EXPECT_TRUE(rows->isVisible());
    });
    rows->zoom_btn->click();
    EXPECT_EQ(shown, program_.filePath(S("CarPicture/1/3.exc")));

    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Shift}) {
        Tzoom zoom;
        // A new dialog already has the result Rejected, so without this line the check would pass
        // even if the key did nothing.
        zoom.setResult(QDialog::Accepted);
        QTest::keyClick(&zoom, key);
        EXPECT_EQ(zoom.result(), QDialog::Rejected) << key;
    }
}

TEST_F(CarCatalogue, TheViewerTakesTheFocusAndTheTreeHintStandsOverTheNode) {
    node(1, 0, S("远澜S5 一个名字很长很长的车系"));
    FolderPictureStore store(server_.path());
    Tdztcf catalogue;
    catalogue.Store = &store;
    catalogue.resize(900, 600);
    catalogue.show();
    // This test needs a real window, since focus, the tree's width and the rectangle of a node
    // depend on a finished layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&catalogue));
    // The focus is put on the tree before each step, so that finding it on the viewer afterwards
    // proves the step moved it.
    catalogue.TreeView1->setFocus();
    catalogue.resize(1000, 700);
    // focusWidget names the window's own focus child, so the check holds even when the window is
    // not the active one.
    EXPECT_EQ(catalogue.focusWidget(), catalogue.ShockwaveFlash1);
    catalogue.TreeView1->setFocus();
    // Emitted by hand in place of a drag of the splitter's handle.
    emit catalogue.Splitter1->splitterMoved(100, 1);
    EXPECT_EQ(catalogue.focusWidget(), catalogue.ShockwaveFlash1);

    catalogue.leftHide->click();
    // Hiding narrows the tree to one pixel, and showing sets it to 183.
    EXPECT_EQ(catalogue.carTree->width(), 1);
    EXPECT_TRUE(catalogue.leftShow->isVisible());
    catalogue.leftShow->click();
    EXPECT_EQ(catalogue.carTree->width(), 183);
    EXPECT_FALSE(catalogue.leftShow->isVisible());

    QTreeWidgetItem* series = catalogue.TreeView1->topLevelItem(0);
    const QRect rect = catalogue.TreeView1->visualItemRect(series);
    QWidget* viewport = catalogue.TreeView1->viewport();
    // An item view receives tooltip events on its viewport, so the position is given in the
    // viewport's coordinates and again in global ones.
    QHelpEvent hint(QEvent::ToolTip, rect.center(), viewport->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(viewport, &hint);
    EXPECT_EQ(QToolTip::text(), S("远澜S5 一个名字很长很长的车系"));
    catalogue.close();
}

TEST_F(CarCatalogue, TheConfiguredPictureFolderServesWithoutAStore) {
    node(1, 0, S("远澜S5"));
    write(server_.filePath(S("CarPicture/1/1.exc")), picture(S("1")));
    // Without a Store the form takes the folder named in the program folder's configure.ini, so
    // the file must exist before FormShow. The picture is expected under the program folder, which
    // shows that it was copied into the cache.
    write(program_.filePath(S("configure.ini")), QByteArray("[CarPicture]\nFolder=") + server_.path().toUtf8() + "\n");
    Tdztcf catalogue;
    catalogue.FormShow();
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/1.exc")));
}

// The demo's picture store holds a picture of every node of the demo tree, whose spots name the
// node's children or the node itself.
TEST_F(PricingFormTest, TheDemoPictureStoreHasAPictureOfEveryDemoNode) {
    PrivateQuery q;
    q.open(S("select id, fid from car order by id"));
    ClientDataSet& car = q.ds();
    // Guards the loops below, which would pass without checking anything on an empty table.
    ASSERT_GT(car.RecordCount(), 10);
    QHash<QString, QString> parent;
    // Parents are collected in a first pass, because climbing from a node may need rows that come
    // later in the id order.
    for (car.First(); !car.Eof(); car.Next()) parent[car.FieldByName(S("id")).AsString()] = car.FieldByName(S("fid")).AsString();
    for (car.First(); !car.Eof(); car.Next()) {
        const QString id = car.FieldByName(S("id")).AsString();
        // Climbs from the node to the series at the top, the one whose fid is 0. The loop relies
        // on each chain of parents ending there.
        QString series = id;
        while (parent.value(series) != S("0")) series = parent.value(series);
        CatalogPicture picture;
        ASSERT_TRUE(CatalogPicture::Read(S(TARVIK_RESOURCES "/CarPictureStore/CarPicture/%1/%2.exc").arg(series, id), &picture))
            << id.toStdString();
        EXPECT_FALSE(QImage::fromData(picture.image).isNull()) << id.toStdString();
        for (const auto& [rect, target] : picture.spots)
            EXPECT_TRUE(target == id || parent.value(target) == id) << id.toStdString() << " " << target.toStdString();
    }
}

TEST(CatalogPictureFile, BrokenSpotListsAreNoPicture) {
    QTemporaryDir dir;
    // After the mark EXC1 a spot line needs a target and four numbers, and an empty line must
    // separate the list from the image. A missing number, a word in its place or a missing empty
    // line makes Read fail; a file without the mark is accepted as a plain picture.
    const struct {
        const char* bytes;
        bool read;
    } cases[] = {{"EXC1\n7 0 0 10 10\n\nimage", true}, {"EXC1\n7 0 0 10\n\nimage", false},
                 {"EXC1\n7 0 0 ten 10\n\nimage", false}, {"EXC1\n7 0 0 10 10", false}, {"plain image", true}};
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("p.exc"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // The file must be closed before Read opens it by name, or the bytes may still sit in the
        // buffer.
        f.close();
        CatalogPicture picture;
        EXPECT_EQ(CatalogPicture::Read(file, &picture), c.read) << c.bytes;
    }
}

} // namespace
