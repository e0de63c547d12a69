// The orderable-series tree of the order editors.
#include "core/tests/coretestfixture.h"
#include "pricing/seriestree.h"
#include "platform/text/utf8.h"

#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// The tree as text: "root(series(category category) series)".
QString shape(QTreeWidgetItem* item) {
    // A node without children is just its text, so a series with no matching category prints
    // without brackets.
    QString out = item->text(0);
    if (item->childCount() == 0) return out;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << shape(item->child(i));
    // Sorting makes the text independent of the order in which the database returns rows. Each
    // child is already complete with its own brackets when it is sorted.
    children.sort();
    return out + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
}

class SeriesTree : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The codes cover the edge cases: 'C2 ' has a trailing blank, W3 is empty, W4 is null and
        // W6 holds an underscore. W5 differs by its state '0', which keeps its series out of the
        // tree.
        ts_.exec(S(
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('A01', 'W1', '轿车', '国产', 'C1', '1');"
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('A01', 'W2', '轿车', '进口', 'C2 ', '1');"
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('B02', 'W3', 'SUV', '国产', '', '1');"
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('A01', 'W4', 'SUV', '改装', null, '1');"
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('A01', 'W5', '停产车', '国产', '', '0');"
            "insert into pzjg (jxsh, wlh, cx, fl, sqcx, zt) values ('A01', 'W6', '跑车', '国产', 'C_', "
            "'1');"));
        module();
    }
    // Besides returning the shape, each build checks what must hold afterwards: a single root that
    // is current and expanded, and both scratch datasets closed again.
    QString build(const char* allowed) {
        tree.clear();
        TTreeOperate::BuildSeriesTree(&tree, S("车系"), S(allowed));
        EXPECT_EQ(tree.topLevelItemCount(), 1);
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
        EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
        EXPECT_FALSE(module_->cds_tmp->Active());
        EXPECT_FALSE(module_->tmp_cds->Active());
        return shape(tree.topLevelItem(0));
    }
    QTreeWidget tree;
};

// A category appears when its code, without trailing blanks, occurs anywhere in the allowed text.
// "C1C2" contains both C1 and C2, so 轿车 gets both categories, while "C1,C3" leaves it 国产 alone.
// The series itself stays even when none of its categories match.
TEST_F(SeriesTree, CategoriesFollowTheAuthorisedSeriesText) {
    const struct {
        const char* allowed;
        const char* expected;
    } cases[] = {
        // Empty codes match every text, also the empty one; a missing code matches none; a
        // discontinued series does not appear; other dealers' rows count too.
        {"", "车系(SUV(国产) 跑车 轿车)"},
        {"C1,C3", "车系(SUV(国产) 跑车 轿车(国产))"},
        {"C1C2", "车系(SUV(国产) 跑车 轿车(国产 进口))"},
        {"CX", "车系(SUV(国产) 跑车 轿车)"}, // "C_" is a code, not a pattern
        {"C_", "车系(SUV(国产) 跑车(国产) 轿车)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build(c.allowed), S(c.expected)) << c.allowed;
}

TEST_F(SeriesTree, ReadingErrorClosesTheScratchDatasets) {
    // Dropping the table makes the read fail. Postgres refuses to drop a table that other objects
    // depend on unless cascade is given.
    ts_.exec(ts_.backend() == TestBackend::Postgres ? S("drop table pzjg cascade") : S("drop table pzjg"));
    EXPECT_ANY_THROW(TTreeOperate::BuildSeriesTree(&tree, S("车系"), S("C1")));
    EXPECT_FALSE(module_->cds_tmp->Active());
    EXPECT_FALSE(module_->tmp_cds->Active());
    // Painting must be switched on again on the error path too, or the tree would stay frozen.
    EXPECT_TRUE(tree.updatesEnabled());
}

} // namespace
