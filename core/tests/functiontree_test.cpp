#include "core/functiontree.h"
#include "core/mainf.h"
#include "loginfixture.h"
#include "subsystemcodes.h"

#include <QTreeWidget>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// "code(child,child),code" with the image indexes of each node when asked for.
QString shape(QTreeWidgetItem* node, bool images) {
    QString s = NodeData(node).CatalogueCode;
    if (images) s += QStringLiteral("/%1%2").arg(NodeImage(node)).arg(NodeSelectedImage(node));
    if (node->childCount() == 0) return s;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << shape(node->child(i), images);
    return s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString shape(QTreeWidget& tree, bool images = false) {
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << shape(tree.topLevelItem(i), images);
    return top.join(QLatin1Char(','));
}

QStringList captions(QTreeWidget& tree) {
    QStringList out;
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it)
        out << (*it)->text(0);
    return out;
}

} // namespace

// Rows placed one after another, each after the node added before it, as the catalogue order gives.
TEST(FunctionTreeLayout, CodesGiveTheNesting) {
    const struct {
        const char* codes;
        const char* expected;
    } cases[] = {
        {"B B01 B0101 B010101", "B(B01(B0101(B010101)))"},
        // equal lengths are siblings; a shorter code climbs as many levels as needed
        {"B B01 B0101 B010101 B010102 B0102 B02", "B(B01(B0101(B010101,B010102),B0102),B02)"},
        {"B01 B0101 B010101 B02", "B01(B0101(B010101)),B02"},
        // no parent left: a top-level node
        {"B0101 B010101 B01 R01", "B0101(B010101),B01,R01"},
        {"B0101 B010101 B", "B0101(B010101),B"},
        // a longer code under another prefix is no child: the tree of an operator who lacks a group
        {"B01 R01 S0101", "B01,R01,S0101"},
        {"B0105 B010801", "B0105,B010801"},
        {"B01 B0105 B0108 B010801 B0109", "B01(B0105,B0108(B010801),B0109)"},
        {"B0105 B0108 B010801 B0201", "B0105,B0108(B010801),B0201"},
        // a code two or more characters longer than its group, however long
        {"R04 R0402 R04020401 R0403", "R04(R0402(R04020401),R0403)"},
        {"B01 B010) B0101", "B01(B010),B0101)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        QTreeWidget tree;
        QTreeWidgetItem* last = nullptr;
        for (const QString& code : QString::fromLatin1(c.codes).split(QLatin1Char(' ')))
            last = AddFunctionNode(&tree, code, last, code, QStringLiteral("F") + code);
        EXPECT_EQ(shape(tree), QString::fromLatin1(c.expected));
    }
}

TEST(FunctionTreeLayout, NodeImagesAndData) {
    QTreeWidget tree;
    QTreeWidgetItem* a = AddFunctionNode(&tree, "客户管理", nullptr, "B01", "");
    QTreeWidgetItem* b = AddFunctionNode(&tree, "潜在客户管理", a, "B0102", "GKJD");
    QTreeWidgetItem* c = AddFunctionNode(&tree, "来店客流", b, "B0103", "DDKL");
    QTreeWidgetItem* d = AddFunctionNode(&tree, "合同", c, "B02", "");
    // a function without its group: still a page, at the top
    AddFunctionNode(&tree, "库存管理", d, "B0503", "KCGL");
    // groups 0, functions 2 (selected 3)
    EXPECT_EQ(shape(tree, true), "B01/00(B0102/23,B0103/23),B02/00,B0503/23");
    EXPECT_EQ(NodeData(b).FunctionCode, "GKJD");
    EXPECT_EQ(NodeData(b).CatalogueCode, "B0102");
    EXPECT_EQ(b->toolTip(0), "潜在客户管理"); // the narrow panel may cut the caption off
    EXPECT_EQ(NodeData(nullptr).FunctionCode, "");
}

TEST(FunctionTreeLayout, LocateSelectsEveryMatchAndExpandsIt) {
    QTreeWidget tree;
    QTreeWidgetItem* g1 = AddFunctionNode(&tree, "a", nullptr, "B01", "");
    QTreeWidgetItem* n1 = AddFunctionNode(&tree, "b", g1, "B0101", "CKCL");
    QTreeWidgetItem* g2 = AddFunctionNode(&tree, "c", n1, "B02", "");
    QTreeWidgetItem* n2 = AddFunctionNode(&tree, "d", g2, "B0201", "CKCL");
    LocateNodeIn(&tree, "CKCL");
    EXPECT_EQ(tree.currentItem(), n2); // the walk goes on past the first match
    EXPECT_TRUE(n1->isExpanded());
    EXPECT_TRUE(n2->isExpanded());
    EXPECT_FALSE(g1->isExpanded());
    LocateNodeIn(&tree, "NONE");
    EXPECT_EQ(tree.currentItem(), n2);
}

namespace {

class FunctionTrees : public LoginFixture {
  protected:
    void TearDown() override {
        if (frame_) {
            frame_->UpgradeStarted = "1";
            delete frame_;
        }
        LoginFixture::TearDown();
    }
    Tmainf& shown() {
        frame_ = new Tmainf;
        frame_->show();
        return *frame_;
    }
    int catalogueCount(const QString& prefix) {
        return ts_
            .scalar(QStringLiteral("select count(*) from xtgn_jxs where gndm like '%1%' and sfcd = '1'")
                        .arg(prefix))
            .toInt();
    }
    Tmainf* frame_ = nullptr;
};

} // namespace

TEST_F(FunctionTrees, AdministratorSeesTheWholeCatalogue) {
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    Tmainf& w = shown();
    EXPECT_EQ(w.function_pc->count(), 3);
    EXPECT_EQ(w.function_pc->tabText(0), "业务");
    EXPECT_EQ(w.function_pc->tabText(1), "报表");
    EXPECT_EQ(w.function_pc->tabText(2), "系统");
    EXPECT_EQ(captions(*w.yw_tv).size(), catalogueCount("B"));
    EXPECT_EQ(captions(*w.bb_tv).size(), catalogueCount("R"));
    EXPECT_EQ(captions(*w.xt_tv).size(), catalogueCount("S"));
    EXPECT_GT(catalogueCount("B"), 50);
    // groups at the top, functions below them; the first node selected, nothing expanded
    ASSERT_GT(w.yw_tv->topLevelItemCount(), 3);
    EXPECT_EQ(w.yw_tv->topLevelItem(0)->text(0), "客户管理");
    EXPECT_EQ(w.yw_tv->currentItem(), w.yw_tv->topLevelItem(0));
    EXPECT_FALSE(w.yw_tv->topLevelItem(0)->isExpanded());
    // the catalogue reader is closed after the build
    EXPECT_FALSE(w.CzyGn_cds->Active());
    // the web-traffic entry "B010)" sorts before "B0100" on every database
    EXPECT_EQ(NodeData(w.yw_tv->topLevelItem(0)->child(0)).CatalogueCode, "B010)");
}

TEST_F(FunctionTrees, OtherOperatorsSeeTheirGrantedEntries) {
    // 李四 holds the customer group, the prospect list twice (one node), a report without its
    // group, and an action right that has no tree entry.
    ts_.exec("insert into czygn_jxs (bmdm, czydm, gndm) values ('D001', '0101', 'B01'), ('D001', '0101', "
             "'B0102'), "
             "('D001', '0101', 'B0102'), ('D001', '0101', 'B0101'), ('D001', '0101', 'R0105'), "
             "('D001', '0101', 'B010201'), ('D002', '0101', 'B02'), ('D001', '0001', 'B02')");
    login("D001", "一号店", "李四", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    Tmainf& w = shown();
    EXPECT_EQ(captions(*w.yw_tv), QStringList({"客户管理", "到店客流", "潜在客户管理"}));
    EXPECT_EQ(shape(*w.yw_tv), "B01(B0101,B0102)");
    // reports whose group is not granted stand at the top; two entries share one right code
    EXPECT_EQ(shape(*w.bb_tv), "R0105,R0107");
    EXPECT_EQ(NodeData(w.bb_tv->topLevelItem(1)).FunctionCode, "JXSZBFX");
    EXPECT_EQ(w.xt_tv->topLevelItemCount(), 0);
}

// Several trees read in one go hold what each would hold read alone, for the administrator and for an
// operator with granted entries, also where prefixes overlap and where a code differs in case only.
TEST_F(FunctionTrees, TreesReadTogetherHoldWhatEachReadAloneHolds) {
    ts_.exec("insert into xtgn_jxs (gndm, gnmc, gnpy, qxdm, sfcd) values ('b99', '小写分组', '', 'b99', '1'), "
             "('b9901', '小写功能', 'XXGN', 'b9901', '1')");
    ts_.exec("insert into czygn_jxs (bmdm, czydm, gndm) values ('D001', '0101', 'B01'), ('D001', '0101', "
             "'B0102'), ('D001', '0101', 'R0105'), ('D001', '0101', 'b9901'), ('D001', '0101', 'S01')");
    const QStringList prefixes{"B", "S", "R", "B01", "b"};
    for (const char* op : {"管理员", "李四"}) {
        SCOPED_TRACE(op);
        delete form_;
        form_ = nullptr;
        login("D001", QString::fromUtf8(op) == "李四" ? "一号店" : "", op, kPassword);
        ASSERT_TRUE(form_->LoggedIn);
        ClientDataSet catalogue("catalogue");
        catalogue.SetRemoteServer(dm->SocketConnection1);
        catalogue.SetProviderName("dsp_pub");
        std::vector<std::unique_ptr<QTreeWidget>> alone, together;
        QVector<FunctionTreeOf> trees;
        for (const QString& prefix : prefixes) {
            alone.push_back(std::make_unique<QTreeWidget>());
            together.push_back(std::make_unique<QTreeWidget>());
            ASSERT_TRUE(IniCzyGn(prefix, alone.back().get(), &catalogue, false));
            trees.push_back({prefix, together.back().get()});
        }
        ASSERT_TRUE(IniCzyGnTrees(trees, &catalogue, true));
        EXPECT_FALSE(catalogue.Active());
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE(prefixes[int(i)].toStdString());
            EXPECT_EQ(shape(*together[i], true), shape(*alone[i], true));
            EXPECT_EQ(captions(*together[i]), captions(*alone[i]));
            if (together[i]->topLevelItemCount() > 0) {
                EXPECT_EQ(together[i]->currentItem(), together[i]->topLevelItem(0));
            }
        }
        EXPECT_FALSE(shape(*together[3]).isEmpty()); // "B01" overlaps "B": its rows are in both
    }
}

TEST_F(FunctionTrees, ExpansionSwitchOpensEveryTree) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n[login]\ncdzk=1\n");
    login("D001", "", "管理员", kPassword);
    Tmainf& w = shown();
    for (QTreeWidget* tree : {w.yw_tv, w.bb_tv, w.xt_tv}) {
        int parents = 0;
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if ((*it)->childCount() > 0) {
                ++parents;
                EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
            }
        EXPECT_GT(parents, 0);
    }
}

TEST_F(FunctionTrees, ClickOnAGroupOnlyFolds) {
    login("D001", "", "管理员", kPassword);
    Tmainf& w = shown();
    QTreeWidgetItem* group = w.yw_tv->topLevelItem(0);
    w.yw_tv->setCurrentItem(group);
    w.TreeClick(w.yw_tv);
    EXPECT_EQ(w.CurrentFunctionCode, "");
    // a leaf dispatches its function code; an unbuilt form says so
    tarvik::testing::addSubsystemCodesOfTheCoreTests();
    QTreeWidgetItem* leaf = group->child(1);
    ASSERT_EQ(leaf->childCount(), 0);
    w.yw_tv->setCurrentItem(leaf);
    dialogs_.expectInfo("该功能尚未提供。");
    w.TreeClick(w.yw_tv);
    EXPECT_EQ(w.CurrentFunctionCode, NodeData(leaf).FunctionCode);
}

TEST_F(FunctionTrees, ApprovalGateOfAContract) {
    login("D001", "", "管理员", kPassword);
    ts_.exec("insert into xsht (htbh, jxsh, dsr, dshj, dszt) values ('H1', 'D001', '', '合同审核', '1'), "
             "('H2', 'D001', null, null, null), ('H3', 'D001', '王经理', '预收处理', '2'), "
             "('H4', 'D001', '王经理', '合同审核', '1'), ('H5', 'D001', '王经理', '预收处理', '1')");
    EXPECT_TRUE(CheckQX("xsht", "dsr", "H1", true));
    EXPECT_TRUE(CheckQX("xsht", "dsr", "H2", true));
    EXPECT_TRUE(CheckQX("xsht", "dsr", "H3", true));   // the pre-receipt step passes although named
    EXPECT_TRUE(CheckQX("xsht", "dsr", "NONE", true)); // a missing row passes
    EXPECT_FALSE(CheckQX("xsht", "dsr", "H4", false));
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
    dialogs_.expectError("对不起，该单据'合同审核'环节还未完成审核流程。  ");
    EXPECT_FALSE(CheckQX("xsht", "dsr", "H4", true));
    dialogs_.expectError("对不起，该单据'预收处理'环节还未完成审核流程。  ");
    EXPECT_FALSE(CheckQX("xsht", "dsr", "H5", true));
}
