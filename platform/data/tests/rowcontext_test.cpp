// Code that runs for one row while the cursor stands elsewhere (display decoders of grid cells,
// calculated fields) reads that row; and what a failing Post does with OnPostError.
#include "platform/data/clientdataset.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::samplePacket;

namespace {

QStringList columnTexts(ClientDataSet& ds, const char* field) {
    QStringList out;
    for (int row = 0; row < ds.viewRowCount(); ++row)
        out << ds.displayTextAt(row, ds.FieldByName(field));
    return out;
}

QList<qint64> columnValues(ClientDataSet& ds, const char* field) {
    QList<qint64> out;
    for (int row = 0; row < ds.viewRowCount(); ++row)
        out << ds.valueAt(row, ds.FieldByName(field)).toLongLong();
    return out;
}

} // namespace

TEST(RowContext, DecodersOfGridCellsReadTheirOwnRow) {
    ClientDataSet ds(QStringLiteral("cds_gkjd"));
    // "zt" shows the name of its own row and where that row stands.
    ds.DeclareField("zt").SetDisplayDecoder([&ds](const QVariant& v) {
        return v.toString() + ":" + ds.FieldByName("xm").AsString() + ":" + QString::number(ds.RecNo());
    });
    ds.LoadFromPacket(samplePacket());
    ds.Last();
    EXPECT_EQ(columnTexts(ds, "zt"),
              (QStringList{QStringLiteral("1:王五:1"), QStringLiteral("0:李四:2"), QStringLiteral("2:赵六:3"),
                           QStringLiteral(":O'Neil:4"), QStringLiteral("0:abc:5")}));
    // The cursor's row is read again afterwards.
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(ds.FieldByName("zt").DisplayText(), QStringLiteral("0:abc:5"));

    // A row being edited shows its edit buffer; the other rows their stored values.
    ds.First();
    ds.Edit();
    ds.FieldByName("xm").SetAsString(QStringLiteral("改名"));
    EXPECT_EQ(ds.displayTextAt(0, ds.FieldByName("zt")), QStringLiteral("1:改名:1"));
    EXPECT_EQ(ds.displayTextAt(1, ds.FieldByName("zt")), QStringLiteral("0:李四:2"));
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();

    // Under an index and a filter, positions are those of the view.
    ds.SetIndexFieldNames("xm");
    ds.SetFilter("zt='0'");
    ds.SetFiltered(true);
    EXPECT_EQ(columnTexts(ds, "zt"), (QStringList{QStringLiteral("0:abc:1"), QStringLiteral("0:李四:2")}));
}

TEST(RowContext, RecNoInCalcFieldsIsThePositionOfTheCalculatedRow) {
    ClientDataSet ds(QStringLiteral("cds_tmp"));
    ds.AddFieldDef("xm", FieldType::String, 20);
    ds.AddCalcField("id", FieldType::Integer);
    ds.OnCalcFields = [](ClientDataSet& d) { d.FieldByName("id").SetAsInteger(d.RecNo()); };
    ds.CreateDataSet();
    for (const char* xm : {"c", "a", "d", "b"}) {
        ds.Append();
        ds.FieldByName("xm").SetAsString(xm);
        ds.Post();
    }
    ds.First();
    EXPECT_EQ(columnValues(ds, "id"), (QList<qint64>{1, 2, 3, 4}));
    ds.Last();
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 4);
    EXPECT_EQ(ds.RecNo(), 4); // outside the event: the cursor's row

    // Positions follow the view: an index, a delete, an insert in the middle, a filter.
    ds.SetIndexFieldNames("xm");
    EXPECT_EQ(columnValues(ds, "id"), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(ds.valueAt(0, ds.FieldByName("xm")).toString(), QStringLiteral("a"));
    ds.First();
    ds.Delete();
    EXPECT_EQ(columnValues(ds, "id"), (QList<qint64>{1, 2, 3}));
    ds.SetIndexFieldNames(QString());
    ds.SetRecNo(2);
    ds.Insert();
    ds.FieldByName("xm").SetAsString("e");
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 2); // the row being inserted
    ds.Post();
    EXPECT_EQ(columnValues(ds, "id"), (QList<qint64>{1, 2, 3, 4}));
    ds.SetFilter("xm>'c'");
    ds.SetFiltered(true);
    EXPECT_EQ(columnValues(ds, "id"), (QList<qint64>{1, 2}));
    EXPECT_EQ(columnTexts(ds, "xm"), (QStringList{"e", "d"}));
}

TEST(RowContext, PostErrorActions) {
    struct Case {
        const char* name;
        QList<DataAction> answers; // in turn, one per failure
        bool fixOnRetry;           // the handler supplies the missing value before retrying
        bool throws;
        DataSetState stateAfter;
        int calls;
    };
    const Case cases[] = {
        {"fail", {DataAction::Fail}, false, true, dsInsert, 1},
        {"abort", {DataAction::Abort}, false, false, dsInsert, 1},
        {"retry fixed", {DataAction::Retry}, true, false, dsBrowse, 1},
        {"retry fails again, abort", {DataAction::Retry, DataAction::Abort}, false, false, dsInsert, 2},
        {"retry fails again, retry", {DataAction::Retry, DataAction::Retry}, false, true, dsInsert, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet ds(QStringLiteral("cds_x"));
        ds.AddFieldDef("dm", FieldType::String, 10, true);
        ds.AddFieldDef("mc", FieldType::String, 20);
        ds.CreateDataSet();
        QList<DataAction> answers = c.answers;
        QStringList seen;
        ds.OnPostError = [&](ClientDataSet& d, const DataSetError& e) {
            seen << e.message();
            EXPECT_EQ(&d, &ds);
            const DataAction a = answers.isEmpty() ? DataAction::Fail : answers.takeFirst();
            if (a == DataAction::Retry && c.fixOnRetry) d.FieldByName("dm").SetAsString("01");
            return a;
        };
        ds.Append();
        ds.FieldByName("mc").SetAsString("a");
        bool threw = false;
        try {
            ds.Post();
        } catch (const DataSetError& e) {
            threw = true;
            EXPECT_EQ(e.message(), QStringLiteral("字段“dm”必须有值"));
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(ds.State(), c.stateAfter);
        EXPECT_EQ(seen.size(), c.calls);
        EXPECT_EQ(seen.value(0), QStringLiteral("字段“dm”必须有值"));
        EXPECT_EQ(ds.FieldByName("mc").AsString(), QStringLiteral("a")); // the edit is kept either way
        EXPECT_EQ(ds.RecordCount(), c.stateAfter == dsBrowse ? 1 : 0);
    }
}

TEST(RowContext, AbandonedPostKeepsTheEditAndStopsWhatNeededIt) {
    test::FakeConnection conn;
    conn.packet = samplePacket();
    ClientDataSet ds(QStringLiteral("cds_gkjd"));
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("dsp_gkjd");
    ds.Open();
    ds.BeforePost = [](ClientDataSet& d) {
        if (d.FieldByName("xm").AsString().isEmpty()) throw DataSetError(QStringLiteral("姓名不能为空"));
    };
    int calls = 0;
    ds.OnPostError = [&](ClientDataSet&, const DataSetError& e) {
        ++calls;
        EXPECT_EQ(e.message(), QStringLiteral("姓名不能为空"));
        return DataAction::Abort;
    };
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("xm").SetAsString(QString());
    ds.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.State(), dsEdit);

    // Moving, locating, inserting, reordering, filtering: the post is tried, abandoned, and the
    // operation does nothing; the cursor stays on the edited row.
    ds.Next();
    EXPECT_EQ(ds.MoveBy(2), 0);
    ds.First();
    EXPECT_FALSE(ds.Locate("id", 5));
    ds.Append();
    ds.SetIndexFieldNames("xm");
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 2);

    // Applying with an edit that cannot be posted is an error, and nothing is sent.
    EXPECT_THROW(ds.ApplyUpdates(0), DataSetError);
    EXPECT_TRUE(conn.deltas.isEmpty());

    // Fixed, the edit posts and the cursor moves again.
    ds.FieldByName("xm").SetAsString(QStringLiteral("李四丰"));
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// The error of something other than the post itself (a handler failing with another exception)
// reaches the caller unchanged, without OnPostError.
TEST(RowContext, OnlyDataSetErrorsGoToOnPostError) {
    ClientDataSet ds(QStringLiteral("cds_x"));
    ds.AddFieldDef("dm", FieldType::String, 10);
    ds.CreateDataSet();
    int calls = 0;
    ds.OnPostError = [&](ClientDataSet&, const DataSetError&) {
        ++calls;
        return DataAction::Abort;
    };
    ds.BeforePost = [](ClientDataSet&) { throw std::runtime_error("boom"); };
    ds.Append();
    EXPECT_THROW(ds.Post(), std::runtime_error);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ds.State(), dsInsert);
}
