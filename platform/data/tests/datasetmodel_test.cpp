#include "platform/data/datasetmodel.h"
#include "platform/data/sorting.h"
#include "testutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::samplePacket;

namespace {

struct ModelFixture {
    ClientDataSet ds{QStringLiteral("cds_gkjd")};
    DataSetModel model{&ds};
    QSignalSpy reset{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};
    ModelFixture() { ds.LoadFromPacket(samplePacket()); }
    void clearSpies() {
        reset.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
    }
    QString cell(int row, const char* field) {
        return model.data(model.index(row, model.columnOf(field))).toString();
    }
};

} // namespace

TEST(DataSetModel, ColumnsHeadersAndCells) {
    ModelFixture f;
    EXPECT_EQ(f.model.rowCount(), 5);
    EXPECT_EQ(f.model.columnCount(), 5);
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    EXPECT_EQ(f.cell(1, "xm"), QStringLiteral("李四"));
    EXPECT_EQ(f.model.data(f.model.index(0, f.model.columnOf("je")), Qt::EditRole).toDouble(), 100.0);
    f.ds.FieldByName("zt").SetDisplayDecoder(
        [](const QVariant& v) { return v.toString() == "0" ? "未审核" : ""; });
    EXPECT_EQ(f.cell(1, "zt"), QStringLiteral("未审核"));
    f.ds.FieldByName("id").SetVisible(false);
    EXPECT_EQ(f.model.columnCount(), 4);
    EXPECT_EQ(f.model.columnOf("id"), -1);
    EXPECT_EQ(f.model.fieldAt(0)->FieldName(), QStringLiteral("xm"));
    EXPECT_GE(f.reset.size(), 1);
}

TEST(DataSetModel, SignalsFollowTheDataSet) {
    ModelFixture f;
    f.clearSpies();

    f.ds.SetRecNo(2);
    f.ds.Edit();
    f.ds.FieldByName("xm").SetAsString("改名");
    EXPECT_EQ(f.cell(1, "xm"), QStringLiteral("改名")); // the edit buffer shows while editing
    f.ds.Post();
    EXPECT_GE(f.changed.size(), 1);
    EXPECT_EQ(f.changed.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(f.inserted.size(), 0);

    f.ds.Insert();
    ASSERT_EQ(f.inserted.size(), 1);
    EXPECT_EQ(f.inserted[0].at(1).toInt(), 1);
    EXPECT_EQ(f.model.rowCount(), 6);
    f.ds.Cancel();
    ASSERT_EQ(f.removed.size(), 1);
    EXPECT_EQ(f.model.rowCount(), 5);

    f.ds.Last();
    f.ds.Delete();
    ASSERT_EQ(f.removed.size(), 2);
    EXPECT_EQ(f.removed[1].at(1).toInt(), 4);
    EXPECT_EQ(f.model.rowCount(), 4);

    f.clearSpies();
    f.ds.SetFilter("zt='0'");
    f.ds.SetFiltered(true);
    EXPECT_EQ(f.reset.size(), 1);
    EXPECT_EQ(f.model.rowCount(), 1);
    Titleindex(f.ds, "xm");
    EXPECT_EQ(f.reset.size(), 2);
    f.ds.Close();
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_EQ(f.reset.size(), 3);
}

TEST(DataSetModel, PostedRowMovesUnderAnIndex) {
    ModelFixture f;
    f.ds.SetIndexFieldNames("id");
    f.clearSpies();
    f.ds.First();
    f.ds.Edit();
    f.ds.FieldByName("id").SetAsInteger(10);
    f.ds.Post();
    ASSERT_EQ(f.removed.size(), 1);
    ASSERT_EQ(f.inserted.size(), 1);
    EXPECT_EQ(f.removed[0].at(1).toInt(), 0);
    EXPECT_EQ(f.inserted[0].at(1).toInt(), 4);
    EXPECT_EQ(f.ds.RecNo(), 5);
    EXPECT_EQ(f.cell(4, "id"), QStringLiteral("10"));
}

TEST(DataSetModel, SetDataEditsThroughEditAndPost) {
    ModelFixture f;
    int posts = 0;
    f.ds.AfterPost = [&](ClientDataSet&) { ++posts; };
    QModelIndex idx = f.model.index(2, f.model.columnOf("je"));
    EXPECT_TRUE(f.model.flags(idx) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model.setData(idx, 99.5));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_EQ(f.ds.RecNo(), 3);
    EXPECT_DOUBLE_EQ(f.ds.FieldByName("je").AsFloat(), 99.5);
    EXPECT_EQ(f.ds.ChangeCount(), 1);

    EXPECT_FALSE(f.model.setData(idx, QStringLiteral("不是数字")));
    EXPECT_FALSE(f.model.lastError().isEmpty());
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(f.ds.FieldByName("je").AsFloat(), 99.5);
}

TEST(DataSetModel, LargeDataSetIsServedOnDemand) {
    DataPacket p;
    for (int c = 0; c < 30; ++c)
        p.fields << test::fd(QStringLiteral("c%1").arg(c),
                             c % 3 == 0 ? FieldType::Integer : FieldType::String, 20);
    p.rows.reserve(100000);
    for (int r = 0; r < 100000; ++r) {
        Row row(30);
        for (int c = 0; c < 30; ++c)
            row[c] =
                c % 3 == 0 ? QVariant(qint64(r * 7 % 1000)) : QVariant(QStringLiteral("值%1").arg(r % 97));
        p.rows << row;
    }
    ClientDataSet ds;
    DataSetModel model(&ds);
    ds.LoadFromPacket(p);
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.data(model.index(99999, 1)).toString(), QStringLiteral("值%1").arg(99999 % 97));
    ds.SetFilter("c0 < 10 and c1 like '值1%'");
    ds.SetFiltered(true);
    ds.SetIndexFieldNames("c1;c0");
    EXPECT_GT(model.rowCount(), 0);
    EXPECT_LT(model.rowCount(), 100000);
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
    ds.SetRecNo(ds.RecordCount());
    ds.Delete();
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
}
