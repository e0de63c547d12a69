// The car picture catalogue: the numbering of a level's children, pictures served from the cache
// without the server, and refreshing a picture the server no longer has.
#include "buildpaths.h"
#include "platform/win/picturestore.h"
#include "platform/win/system.h"
#include "pricing/dztc.h"
#include "pricing/tests/formtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class CarCatalogue : public PricingFormTest {
  protected:
    void SetUp() override {
        PricingFormTest::SetUp();
        SetExeDir(program_.path());
        QDir().mkpath(program_.filePath(S("CarPicture")));
        QFile::copy(S(TARVIK_RESOURCES "/CarPicture/NotFound.jpg"), notFound());
        exec(S("delete from car"));
    }
    void TearDown() override {
        SetExeDir(QString());
        PricingFormTest::TearDown();
    }
    void node(int id, int fid, const QString& mc) {
        exec(S("insert into car (id, fid, bh, mc) values (%1, %2, 'B%1', '%3')").arg(id).arg(fid).arg(mc));
    }
    QString notFound() const { return program_.filePath(S("CarPicture/NotFound.jpg")); }
    // A picture of one white square with a spot naming the node target.
    static QByteArray picture(const QString& target) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return CatalogPicture::Write(png, {{QRect(0, 0, 20, 20), target}});
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir program_, server_;
};

TEST_F(CarCatalogue, ChildrenAreNumberedWithTwoDigitsBelowNinetyNineAndThreeFrom) {
    node(1, 0, S("远澜S5"));
    node(2, 1, S("S5 两驱"));
    node(3, 1, S("S5 四驱"));
    const struct {
        int model, count;
        const char *first, *last;
    } cases[] = {{2, 98, "01.配置001", "98.配置098"}, {3, 120, "001.配置001", "120.配置120"}};
    for (const auto& c : cases)
        for (int i = 1; i <= c.count; ++i) node(c.model * 1000 + i, c.model, S("配置%1").arg(i, 3, 10, QLatin1Char('0')));
    Tdztcf catalogue;
    catalogue.Store = new FolderPictureStore(server_.path());
    std::unique_ptr<PictureStore> store(catalogue.Store);
    catalogue.FormShow();
    QTreeWidgetItem* series = catalogue.TreeView1->topLevelItem(0);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->text(0), S("远澜S5"));
    EXPECT_EQ(catalogue.Panel2->text(), S("远澜S5"));
    for (const auto& c : cases) {
        QTreeWidgetItem* model = TTreeOperateTwo::FindNodeById(catalogue.TreeView1, QString::number(c.model), series);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->childCount(), c.count);
        EXPECT_EQ(model->child(0)->text(0), S(c.first));
        EXPECT_EQ(model->child(c.count - 1)->text(0), S(c.last));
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
    catalogue.FtpBaseFolder = S("base");
    catalogue.FormShow();
    EXPECT_EQ(store->sizeCalls + store->fetchCalls, 0);
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), program_.filePath(S("CarPicture/1/1.exc")));

    // A click on the picture's spot moves to the model, without the server.
    QTest::mouseClick(catalogue.ShockwaveFlash1, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(TTreeOperateTwo::NodeId(catalogue.TreeView1->currentItem()), S("2"));
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), notFound());
    EXPECT_EQ(store->sizeCalls + store->fetchCalls, 0);

    // A tree click fetches the missing picture once; the next click takes it from the cache.
    catalogue.TreeView1Click();
    const QString model = program_.filePath(S("CarPicture/1/2.exc"));
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), model);
    EXPECT_EQ(store->fetchCalls, 1);
    catalogue.TreeView1Click();
    EXPECT_EQ(store->sizeCalls, 1);
    EXPECT_EQ(store->fetchCalls, 1);

    // The picture leaves the server: 更新图片 deletes the cached copy and shows the not-found picture.
    ASSERT_TRUE(QFile::remove(server_.filePath(S("base/CarPicture/1/2.exc"))));
    catalogue.updatePicture->trigger();
    EXPECT_FALSE(QFile::exists(model));
    EXPECT_EQ(catalogue.ShockwaveFlash1->shownFile(), notFound());
    EXPECT_TRUE(catalogue.PicturePath(S("2")).isEmpty());

    // A server that cannot be reached leaves the cache as it is.
    store->reachable = false;
    TTreeOperateTwo::FindNodeById(catalogue.TreeView1, S("1"))->setSelected(true);
    catalogue.TreeView1->setCurrentItem(catalogue.TreeView1->topLevelItem(0));
    catalogue.updatePicture->trigger();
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
    catalogue.Panel2->clear();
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
        EXPECT_EQ(search.FoundId, c.found ? S(c.found) : QString()) << c.bh << c.mc;
        EXPECT_EQ(search.result(), c.found && *c.found ? QDialog::Accepted : QDialog::Rejected) << c.bh << c.mc;
    }
    EXPECT_EQ(catalogue.Panel2->text(), S("远澜S5"));
}

TEST(CatalogPictureFile, BrokenSpotListsAreNoPicture) {
    QTemporaryDir dir;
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
        f.close();
        CatalogPicture picture;
        EXPECT_EQ(CatalogPicture::Read(file, &picture), c.read) << c.bytes;
    }
}

} // namespace
