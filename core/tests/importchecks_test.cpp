// What every import is told of a file it cannot read: the reader's words, "未导入任何数据", a
// workbook that unpacks to far more than the reader takes among them, shown through the one entry
// point the imports that take their file whole or not at all read it with.
#include "core/importchecks.h"
#include "coretestfixture.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/testing/bombworkbook.h"

#include <QFile>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ImportChecksTest : public CoreFixture {};

} // namespace

TEST_F(ImportChecksTest, AWorkbookTooLargeOnceUnpackedIsToldAndReadsNothing) {
    const QStringList titles{QStringLiteral("序号"), QStringLiteral("问题")};
    const QStringList line{QStringLiteral("1"), QStringLiteral("满意吗")};
    struct Case {
        const char* what;
        BombShape shape;
        QString told; // after "文件 <path> "
    };
    const Case cases[] = {
        {"a gigabyte of blanks",
         {BombShape::Spaces, qint64(1) << 30, true},
         QStringLiteral("过大，无法读取：解压后的内容超过256MB，未导入任何数据。")},
        {"64 MB of blanks a thousand times their packed size",
         {BombShape::Spaces, 64 << 20, true},
         QStringLiteral("过大，无法读取：压缩比异常，解压后超过原来的100倍，未导入任何数据。")},
        {"a gigabyte of blanks declared as 4 KB",
         {BombShape::Spaces, qint64(1) << 30, false},
         QStringLiteral("的工作表 xl/worksheets/sheet1.xml 无法读取，未导入任何数据。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir_.filePath(QStringLiteral("bomb.xlsx"));
        ASSERT_TRUE(WriteBombWorkbook(path, titles, line, c.shape));
        dialogs_.expect(QStringLiteral("提示"), QStringLiteral("文件 %1 ").arg(path) + c.told);
        Workbook book;
        EXPECT_FALSE(LoadImportWorkbook(path, &book));
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_TRUE(book.sheets.isEmpty());
    }
    // The same sheet without the blanks reads.
    const QString path = dir_.filePath(QStringLiteral("plain.xlsx"));
    ASSERT_TRUE(WriteBombWorkbook(path, titles, line, {BombShape::Spaces, 1024, true}));
    Workbook book;
    ASSERT_TRUE(LoadImportWorkbook(path, &book));
    EXPECT_EQ(book.sheets[0].rowTexts(1), line);
}
