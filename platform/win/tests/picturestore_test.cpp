// The folder picture store: sizes, missing pictures, copies, paths that leave the folder, and the
// calls it counts.
#include "platform/win/picturestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

// A size has three outcomes: a number of bytes, -1 when the store answers that there is no such
// picture, and no value when the store cannot be reached. A caller must keep the last two apart,
// because only -1 says anything about the picture.
TEST(FolderPictureStore, ServesTheFolderAndCountsTheCalls) {
    QTemporaryDir root, cache;
    QDir(root.path()).mkpath(QStringLiteral("CarPicture/3"));
    {
        QFile f(root.filePath(QStringLiteral("CarPicture/3/12.exc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    // The block above has closed the file by now, so all 7 bytes of "picture" are there to be
    // measured.
    FolderPictureStore store(root.path());
    EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/12.exc")), std::optional<qint64>(7));
    EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/13.exc")), std::optional<qint64>(-1));
    EXPECT_EQ(store.size(QStringLiteral("../outside.exc")), std::optional<qint64>(-1));
    const QString local = cache.filePath(QStringLiteral("12.exc"));
    EXPECT_TRUE(store.fetch(QStringLiteral("CarPicture/3/12.exc"), local));
    EXPECT_TRUE(store.fetch(QStringLiteral("CarPicture/3/12.exc"), local)) << "a cached copy is replaced";
    EXPECT_FALSE(store.fetch(QStringLiteral("CarPicture/3/13.exc"), cache.filePath(QStringLiteral("13.exc"))));
    // Calls for missing pictures and for the path outside the folder count too.
    EXPECT_EQ(store.sizeCalls, 3);
    EXPECT_EQ(store.fetchCalls, 3);
    store.reachable = false;
    EXPECT_FALSE(store.size(QStringLiteral("CarPicture/3/12.exc")).has_value());
}
