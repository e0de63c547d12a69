#include "platform/office/sheetrecords.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// A price list as the manufacturer sends it: titles in any order, a duplicate title, a blank row,
// numbers as numbers and as text.
Sheet PriceList() {
    Sheet s;
    s.name = QStringLiteral("sheet1");
    const QStringList titles{QStringLiteral(" 车型 "), QStringLiteral("物料号"), QStringLiteral("指导价"),
                             QStringLiteral("车型")};
    for (int c = 0; c < titles.size(); ++c)
        s.setValue(0, c, titles[c]);
    s.setValue(1, 0, QStringLiteral(" 朗逸 "));
    s.setValue(1, 1, QStringLiteral("A001"));
    s.setValue(1, 2, 119900.0);
    s.setValue(1, 3, QStringLiteral("重复"));
    s.setValue(3, 1, QStringLiteral("A002"));
    s.setValue(3, 2, QStringLiteral(" 99800.5 "));
    s.setValue(4, 1, QStringLiteral("A003"));
    s.setValue(4, 2, QStringLiteral("待定"));
    return s;
}

} // namespace

TEST(SheetRecords, ColumnsByTitleAndRecordsBelow) {
    const Sheet sheet = PriceList();
    const SheetRecords rows(sheet);
    EXPECT_EQ(rows.recordCount(), 4);
    EXPECT_EQ(rows.column(QStringLiteral("车型")), 0); // the first of two equal titles
    EXPECT_EQ(rows.column(QStringLiteral("指导价")), 2);
    EXPECT_EQ(rows.missingTitles({QStringLiteral("物料号"), QStringLiteral("颜色"), QStringLiteral("排量")}),
              (QStringList{QStringLiteral("颜色"), QStringLiteral("排量")}));
    EXPECT_EQ(rows.text(0, QStringLiteral("车型")), QStringLiteral("朗逸"));
    EXPECT_EQ(rows.text(0, 1), QStringLiteral("A001"));
    EXPECT_EQ(rows.text(0, QStringLiteral("颜色")), QString());
    EXPECT_TRUE(rows.isBlank(1));
    EXPECT_FALSE(rows.isBlank(2));

    struct Case {
        int record;
        double value;
        bool ok;
    } cases[] = {{0, 119900.0, true}, {1, 0.0, true}, {2, 99800.5, true}, {3, 0.0, false}};
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(rows.number(c.record, QStringLiteral("指导价"), &ok), c.value) << c.record;
        EXPECT_EQ(ok, c.ok) << c.record;
    }
    // A title row further down: the rows above it are not records.
    Sheet titled = sheet;
    titled.insertRows(0, 2);
    titled.setValue(0, 0, QStringLiteral("价格表"));
    const SheetRecords below(titled, 2);
    EXPECT_EQ(below.recordCount(), 4);
    EXPECT_EQ(below.text(2, QStringLiteral("物料号")), QStringLiteral("A002"));
}
