/*
 * Checks the client dataset without a real server: moving about, editing states, the change log,
 * filters, indexes, computed fields, searching, packets, parameters and events. Most tests load
 * the same five sample rows into a fresh dataset, act on it and compare the visible ids, the state
 * or the log. Tests that open or execute use a fake connection which keeps what it was sent. Many
 * are tables of cases, each run on its own dataset so that no case sees the edits of another.
 */
#include "platform/data/clientdataset.h"
#include "platform/data/filterexpr.h"
#include "platform/data/sorting.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::ids;
using tarvik::test::samplePacket;

namespace {

// Five rows loaded from a packet, with no connection. The results expected below rest on these
// values for ids 1 to 5: je is 100, 250.5, null, 50 and 75, and zt is 1, 0, 2, null and 0.
struct Opened {
    ClientDataSet ds{QStringLiteral("cds_gkjd")};
    Opened() { ds.LoadFromPacket(samplePacket()); }
};

// Returns the message of a DataSetError, or an empty string when nothing was thrown. Any other
// exception passes through and fails the test.
template <class F> QString errorOf(F f) {
    try {
        f();
    } catch (const DataSetError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(ClientDataSet, NavigationAndBoundaries) {
    Opened o;
    ClientDataSet& ds = o.ds;
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    EXPECT_FALSE(ds.Bof());
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    // Next on the last row neither throws nor moves; the dataset stays on row 5 with Eof set.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    // Returns the rows really moved, not those asked for: from row 5 the first row is only four
    // back.
    EXPECT_EQ(ds.MoveBy(-10), -4);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("xm").AsString(), QStringLiteral("赵六"));
    Bookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.RecNo(), 3);

    // The usual loop visits every row once.
    int seen = 0;
    // Eof must still be false when Next arrives at row 5 and turn true only on the Next after it.
    // Were it set on arrival, the loop would count 4.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++seen;
    EXPECT_EQ(seen, 5);

    ClientDataSet empty;
    empty.AddFieldDef("a", FieldType::String, 10);
    empty.CreateDataSet();
    // An empty dataset is at both ends at once, has record number 0, and reads its fields as null
    // instead of throwing.
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_TRUE(empty.FieldByName("a").IsNull());
}

// Each case starts in browse state on five rows and gives the state and row count expected after
// its operations. A new row is not counted until it is posted, which is why an open insert still
// shows 5.
TEST(ClientDataSet, StateTransitions) {
    struct Case {
        const char* name;
        std::function<void(ClientDataSet&)> ops;
        DataSetState state;
        int recordCount;
    };
    auto setName = [](ClientDataSet& ds, const char* v) {
        ds.FieldByName("xm").SetAsString(QString::fromUtf8(v));
    };
    const Case cases[] = {
        {"open", [](ClientDataSet&) {}, dsBrowse, 5},
        {"edit", [](ClientDataSet& ds) { ds.Edit(); }, dsEdit, 5},
        {"edit post",
         [&](ClientDataSet& ds) {
             ds.Edit();
             setName(ds, "x");
             ds.Post();
         },
         dsBrowse, 5},
        {"edit cancel",
         [](ClientDataSet& ds) {
             ds.Edit();
             ds.Cancel();
         },
         dsBrowse, 5},
        {"insert", [](ClientDataSet& ds) { ds.Insert(); }, dsInsert, 5},
        {"append post",
         [&](ClientDataSet& ds) {
             ds.Append();
             setName(ds, "n");
             ds.Post();
         },
         dsBrowse, 6},
        {"insert cancel",
         [](ClientDataSet& ds) {
             ds.Insert();
             ds.Cancel();
         },
         dsBrowse, 5},
        {"insert delete",
         [](ClientDataSet& ds) {
             ds.Insert();
             // Deleting a row that was never posted only drops that new row, so no stored row is
             // lost.
             ds.Delete();
         },
         dsBrowse, 5},
        {"edit delete",
         [](ClientDataSet& ds) {
             ds.Edit();
             // Here the row being edited is a stored one, so it goes and 4 remain.
             ds.Delete();
         },
         dsBrowse, 4},
        {"modified edit, next",
         [&](ClientDataSet& ds) {
             ds.Edit();
             setName(ds, "y");
             // Moving off a modified row posts it first, so the dataset is back in browse state.
             ds.Next();
         },
         dsBrowse, 5},
        {"untouched insert, next",
         [](ClientDataSet& ds) {
             ds.Insert();
             // An insert in which no field was set is dropped by the move and not posted as an
             // empty row.
             ds.Next();
         },
         dsBrowse, 5},
        {"filled append, first",
         [&](ClientDataSet& ds) {
             ds.Append();
             setName(ds, "z");
             // Once a field was set, the same kind of move posts the new row, giving 6.
             ds.First();
         },
         dsBrowse, 6},
        {"edit then insert",
         [&](ClientDataSet& ds) {
             ds.Edit();
             setName(ds, "q");
             // The pending edit is posted before the new row starts. The state is then insert, and
             // the count stays 5 because the new row is unposted.
             ds.Insert();
         },
         dsInsert, 5},
        {"close",
         [](ClientDataSet& ds) {
             ds.Edit();
             ds.Close();
         },
         dsInactive, 0},
    };
    for (const Case& c : cases) {
        Opened o;
        c.ops(o.ds);
        EXPECT_EQ(o.ds.State(), c.state) << c.name;
        EXPECT_EQ(o.ds.RecordCount(), c.recordCount) << c.name;
    }
}

TEST(ClientDataSet, FieldAccessErrorsAndConversions) {
    Opened o;
    ClientDataSet& ds = o.ds;
    // FindField answers an unknown name with null, while FieldByName throws, so only the first
    // suits an optional field.
    EXPECT_EQ(ds.FindField("nope"), nullptr);
    EXPECT_TRUE(errorOf([&] { ds.FieldByName("nope"); }).contains(QStringLiteral("字段“nope”不存在")));
    EXPECT_TRUE(errorOf([&] {
                    // The dataset is still in browse state, and a field can be written only while
                    // editing or inserting.
                    ds.FieldByName("xm").SetAsString("x");
                }).contains(QStringLiteral("不在编辑或插入状态")));
    // The name is matched without regard to case. A field without a label of its own, like zt
    // below, shows its name.
    EXPECT_EQ(ds.FieldByName("XM").DisplayLabel(), QStringLiteral("姓名"));
    EXPECT_EQ(ds.FieldByName("zt").DisplayLabel(), QStringLiteral("zt"));
    EXPECT_EQ(ds.FieldByName("xm").Size(), 20);
    EXPECT_DOUBLE_EQ(ds.FieldByName("je").AsFloat(), 100.0);
    EXPECT_EQ(ds.FieldByName("je").AsString(), QStringLiteral("100"));
    EXPECT_EQ(ds.FieldByName("id").AsString(), QStringLiteral("1"));
    ds.Edit();
    ds.FieldByName("je").SetAsString(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(ds.FieldByName("je").AsFloat(), 12.5);
    // Text that is not a number is refused with an error, not stored as 0.
    EXPECT_FALSE(errorOf([&] { ds.FieldByName("je").SetAsString(QStringLiteral("abc")); }).isEmpty());
    // Empty text clears a number field to null.
    ds.FieldByName("je").SetAsString(QString());
    EXPECT_TRUE(ds.FieldByName("je").IsNull());
    // OldValue still gives the value from before the edit, which Cancel then restores.
    EXPECT_DOUBLE_EQ(ds.FieldByName("je").OldValue().toDouble(), 100.0);
    ds.Cancel();
    EXPECT_DOUBLE_EQ(ds.FieldByName("je").AsFloat(), 100.0);
    ClientDataSet closed;
    EXPECT_FALSE(errorOf([&] { closed.Next(); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { closed.Open(); }).isEmpty());
}

TEST(ClientDataSet, RequiredFieldsAndBeforePost) {
    ClientDataSet ds(QStringLiteral("cds_x"));
    ds.AddFieldDef("dm", FieldType::String, 10, true);
    ds.AddFieldDef("mc", FieldType::String, 20);
    ds.CreateDataSet();
    ds.FieldByName("dm").SetDisplayLabel(QStringLiteral("代码"));
    ds.Append();
    ds.FieldByName("mc").SetAsString("a");
    // The message names the field by its display label, as the user sees it, and not by dm.
    EXPECT_EQ(errorOf([&] { ds.Post(); }), QStringLiteral("字段“代码”必须有值"));
    // A refused Post leaves the dataset in insert state with the typed values kept, so the row can
    // be corrected and posted again.
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("dm").SetAsString(QString()); // empty text is no value either
    EXPECT_EQ(errorOf([&] { ds.Post(); }), QStringLiteral("字段“代码”必须有值"));
    ds.FieldByName("dm").SetAsString("01");
    // A handler vetoes the post by throwing; its message reaches the caller of Post unchanged.
    ds.BeforePost = [](ClientDataSet& d) {
        if (d.FieldByName("mc").AsString() == "a") throw DataSetError(QStringLiteral("名称不能为a"));
    };
    EXPECT_EQ(errorOf([&] { ds.Post(); }), QStringLiteral("名称不能为a"));
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("mc").SetAsString("b");
    int afterPost = 0;
    ds.AfterPost = [&](ClientDataSet&) { ++afterPost; };
    ds.Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(ClientDataSet, EventsNewRecordScrollDelete) {
    Opened o;
    ClientDataSet& ds = o.ds;
    int scrollA = 0, scrollB = 0, beforeDelete = 0, afterDelete = 0;
    ds.AfterScroll.connect([&](ClientDataSet&) { ++scrollA; });
    ds.AfterScroll.connect([&](ClientDataSet&) { ++scrollB; });
    // Runs when a new row is started, and can already write fields there, so defaults are in place
    // before the user types.
    ds.OnNewRecord = [](ClientDataSet& d) { d.FieldByName("zt").SetAsString("0"); };
    ds.BeforeDelete = [&](ClientDataSet&) { ++beforeDelete; };
    ds.AfterDelete = [&](ClientDataSet&) { ++afterDelete; };
    ds.Next();
    EXPECT_EQ(scrollA, 1);
    EXPECT_EQ(scrollB, 1);
    ds.Append();
    EXPECT_EQ(ds.FieldByName("zt").AsString(), QStringLiteral("0"));
    ds.Cancel();
    ds.Delete();
    EXPECT_EQ(beforeDelete, 1);
    EXPECT_EQ(afterDelete, 1);
    {
        // The listener is tied to this object, whose end at the closing brace must also end the
        // connection.
        QObject listener;
        ds.AfterScroll.connect(&listener, [&](ClientDataSet&) { scrollA += 100; });
    }
    int before = scrollA;
    ds.First();
    // Only the first listener still adds to scrollA, by 1. Had the third survived, the sum would
    // be 101 higher.
    EXPECT_EQ(scrollA, before + 1); // the destroyed listener is gone
}

// The log holds the net effect on each row, not each step. Later edits of a row merge into its
// first entry, and an entry with no effect left disappears.
TEST(ClientDataSet, ChangeLogCases) {
    struct Case {
        const char* name;
        std::function<void(ClientDataSet&)> ops;
        int changeCount;
        QList<RowChange::Kind> kinds;
    };
    auto edit = [](ClientDataSet& ds, const char* f, QVariant v) {
        ds.Edit();
        ds.FieldByName(f).SetValue(v);
        ds.Post();
    };
    const Case cases[] = {
        {"modify", [&](ClientDataSet& ds) { edit(ds, "xm", "新"); }, 1, {RowChange::Modify}},
        {"insert then modify stays insert",
         [&](ClientDataSet& ds) {
             ds.Append();
             ds.FieldByName("id").SetAsInteger(9);
             ds.Post();
             // The server has not seen this row yet, so the edit goes into the pending insert and
             // no modify is logged.
             edit(ds, "xm", "后改");
         },
         1,
         {RowChange::Insert}},
        {"insert then delete vanishes",
         [&](ClientDataSet& ds) {
             ds.Append();
             ds.FieldByName("id").SetAsInteger(9);
             ds.Post();
             // A row the server never had needs no delete, so both steps cancel out.
             ds.Delete();
         },
         0,
         {}},
        {"modify then delete",
         [&](ClientDataSet& ds) {
             edit(ds, "xm", "新");
             ds.Delete();
         },
         1,
         {RowChange::Delete}},
        {"modify back to the original",
         [&](ClientDataSet& ds) {
             edit(ds, "xm", "新");
             // Restoring the value first read removes the entry: the comparison is with the
             // original row, not with the last post.
             edit(ds, "xm", "王五");
         },
         0,
         {}},
        {"post without change",
         [&](ClientDataSet& ds) {
             ds.Edit();
             ds.Post();
         },
         0,
         {}},
        {"order of changes",
         [&](ClientDataSet& ds) {
             // The last row is deleted before the first is edited, so the delta must follow the
             // order of the changes and not the order of the rows.
             ds.Last();
             ds.Delete();
             ds.First();
             edit(ds, "je", 1.0);
         },
         2,
         {RowChange::Delete, RowChange::Modify}},
    };
    for (const Case& c : cases) {
        Opened o;
        c.ops(o.ds);
        EXPECT_EQ(o.ds.ChangeCount(), c.changeCount) << c.name;
        DeltaPacket d = o.ds.Delta();
        QList<RowChange::Kind> kinds;
        for (const RowChange& ch : d.changes)
            kinds << ch.kind;
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }

    // Modify then delete sends the values read from the server.
    Opened o;
    edit(o.ds, "xm", "新");
    o.ds.Delete();
    DeltaPacket d = o.ds.Delta();
    ASSERT_EQ(d.changes.size(), 1);
    // The delete carries the name first read and not the edited one, since the edit never reached
    // the server.
    EXPECT_EQ(d.changes[0].oldValues[1].toString(), QStringLiteral("王五"));
    EXPECT_EQ(d.tableName, QStringLiteral("gkjd"));
}

TEST(ClientDataSet, CancelRevertMergeAndUpdateStatus) {
    Opened o;
    ClientDataSet& ds = o.ds;
    ds.Edit();
    ds.FieldByName("xm").SetAsString("改");
    ds.Post();
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::usModified);
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName("id").SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::usInserted);
    EXPECT_EQ(ds.ChangeCount(), 3);
    // One row was deleted and one appended, so the count is 5 again although three changes are
    // pending.
    EXPECT_EQ(ds.RecordCount(), 5);

    ds.RevertRecord(); // the appended row goes
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_EQ(ds.RecordCount(), 4);

    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    // The deleted row is back in its old place, not at the end.
    EXPECT_EQ(ids(ds), (QList<qint64>{1, 2, 3, 4, 5}));
    ds.First();
    EXPECT_EQ(ds.FieldByName("xm").AsString(), QStringLiteral("王五"));
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::usUnmodified);

    ds.Edit();
    ds.FieldByName("xm").SetAsString("合并");
    ds.Post();
    ds.Last();
    ds.Delete();
    // Takes the changes as the new base without sending them. The deleted row is gone for good,
    // and OldValue gives the merged text from now on.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.First();
    EXPECT_EQ(ds.FieldByName("xm").AsString(), QStringLiteral("合并"));
    EXPECT_EQ(ds.FieldByName("xm").OldValue().toString(), QStringLiteral("合并"));
    ds.CancelUpdates(); // nothing left to undo
    EXPECT_EQ(ds.FieldByName("xm").AsString(), QStringLiteral("合并"));
}

TEST(ClientDataSet, FilterExpressions) {
    struct Case {
        const char* expr;
        QList<qint64> ids;
    };
    // Points to note: and binds tighter than or, so id 5 (zt 0, je 75) passes without the
    // parentheses and fails with them. A null je, as in id 3, meets neither < nor >. Field names
    // and keywords ignore case. A doubled quote stands for one quote, and a quoted number can be
    // compared with a number field.
    const Case cases[] = {
        {"zt='0'", {2, 5}},
        {"zt<>'1'", {2, 3, 5}}, // a null status matches no comparison
        {"je > 80", {1, 2}},
        {"je >= 75 and je <= 100", {1, 5}},
        {"je < 100.5", {1, 4, 5}},
        {"id = 3", {3}},
        {"id <> -1", {1, 2, 3, 4, 5}},
        {"xsy like '张%'", {1, 2, 5}},
        {"xsy like '张_'", {1, 5}},
        {"XM LIKE '%i%'", {4}},
        {"zt is null", {4}},
        {"je is not null and zt is not null", {1, 2, 5}},
        {"not (zt = '0') and zt is not null", {1, 3}},
        {"zt='0' or zt='2'", {2, 3, 5}},
        {"(zt='0' or zt='1') and je > 90", {1, 2}},
        {"zt='0' or zt='1' and je > 90", {1, 2, 5}},
        {"xm = 'O''Neil'", {4}},
        {"xm = '李四'", {2}},
        {"xm > 'a'", {1, 2, 3, 5}}, // plain text order: Chinese sorts after Latin
        {"id = '2'", {2}},
        {"not not id = 1", {1}},
        {"", {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Opened o;
        o.ds.SetFilter(QString::fromUtf8(c.expr));
        o.ds.SetFiltered(true);
        EXPECT_EQ(ids(o.ds), c.ids) << c.expr;
        EXPECT_EQ(o.ds.RecordCount(), c.ids.size()) << c.expr;
    }

    const char* bad[] = {"zt=", "zt = 'abc", "(zt='1'", "nope = 1",  "zt = '1' zt",
                         "and", "zt ! 1",    "zt is 1", "id = 1.2.3"};
    // The error may come from setting the text or from switching the filter on, so both calls are
    // inside. Either way filtering must stay off and the five rows visible.
    for (const char* b : bad) {
        Opened o;
        QString err = errorOf([&] {
            o.ds.SetFilter(QString::fromUtf8(b));
            o.ds.SetFiltered(true);
        });
        EXPECT_TRUE(err.startsWith(QStringLiteral("过滤条件"))) << b << " -> " << err.toStdString();
        EXPECT_FALSE(o.ds.Filtered()) << b;
        EXPECT_EQ(o.ds.RecordCount(), 5) << b;
    }
    // A bad expression while filtered leaves the old one in force.
    Opened o;
    o.ds.SetFilter("zt='0'");
    o.ds.SetFiltered(true);
    EXPECT_FALSE(errorOf([&] { o.ds.SetFilter("zt=="); }).isEmpty());
    EXPECT_EQ(o.ds.Filter(), QStringLiteral("zt='0'"));
    EXPECT_EQ(ids(o.ds), (QList<qint64>{2, 5}));
}

TEST(ClientDataSet, FilterFollowsEditsAndCallback) {
    Opened o;
    ClientDataSet& ds = o.ds;
    ds.SetFilter("zt='0'");
    ds.SetFiltered(true);
    ds.First();
    ds.Edit();
    ds.FieldByName("zt").SetAsString("1");
    ds.Post();
    // The posted row no longer meets the condition and leaves the view at once; only id 5 is left.
    EXPECT_EQ(ids(ds), (QList<qint64>{5}));
    ds.Append();
    ds.FieldByName("id").SetAsInteger(8);
    ds.FieldByName("zt").SetAsString("0");
    ds.Post();
    EXPECT_EQ(ids(ds), (QList<qint64>{5, 8}));

    // Clears the expression, so that from here on the callback alone decides which rows show.
    ds.SetFilter(QString());
    ds.OnFilterRecord = [](ClientDataSet& d) { return d.FieldByName("id").AsInteger() % 2 == 0; };
    // Switching off and on again rebuilds the view with the callback just assigned.
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_EQ(ids(ds), (QList<qint64>{2, 4, 8}));
    ds.SetFiltered(false);
    // The five loaded rows and the appended id 8, all visible once the filter is off.
    EXPECT_EQ(ds.RecordCount(), 6);
}

// The pattern must cover the whole text: % takes any run of characters, also none, and _ takes
// exactly one. For aXbXc and %b%c the first % takes aX and the second takes X. Case counts unless
// the caller says otherwise.
TEST(ClientDataSet, LikeMatcher) {
    EXPECT_TRUE(likeMatch("张三", "张%"));
    EXPECT_TRUE(likeMatch("abc", "a_c"));
    EXPECT_FALSE(likeMatch("abcd", "a_c"));
    EXPECT_TRUE(likeMatch("", "%"));
    EXPECT_TRUE(likeMatch("aXbXc", "%b%c"));
    EXPECT_FALSE(likeMatch("ABC", "abc"));
    EXPECT_TRUE(likeMatch("ABC", "abc", Qt::CaseInsensitive));
}

TEST(ClientDataSet, TitleindexThreeClicks) {
    Opened o;
    ClientDataSet& ds = o.ds;
    ds.SetRecNo(3);
    // No index is set yet, so the first click sorts ascending through IndexFieldNames and moves
    // from row 3 to the first row.
    Titleindex(ds, "je");
    EXPECT_EQ(ids(ds), (QList<qint64>{3, 4, 5, 1, 2})); // nulls first
    EXPECT_EQ(ds.RecNo(), 1);
    // IndexFieldNames now equals je, so this click adds and selects the descending index ije and
    // clears IndexFieldNames.
    Titleindex(ds, "je");
    EXPECT_EQ(ids(ds), (QList<qint64>{2, 1, 5, 4, 3}));
    EXPECT_EQ(ds.IndexName(), QStringLiteral("ije"));
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
    // IndexFieldNames was cleared, so the column counts as new again: the index definitions are
    // dropped and the order is ascending.
    Titleindex(ds, "je");
    EXPECT_EQ(ids(ds), (QList<qint64>{3, 4, 5, 1, 2}));
    EXPECT_TRUE(ds.IndexDefs().isEmpty());
    Titleindex(ds, "id");
    EXPECT_EQ(ids(ds), (QList<qint64>{1, 2, 3, 4, 5}));

    ClientDataSet closed;
    Titleindex(closed, "x"); // nothing happens
    EXPECT_FALSE(closed.Active());
}

TEST(ClientDataSet, IndexesAreStableAndDescending) {
    Opened o;
    ClientDataSet& ds = o.ds;
    ds.SetIndexFieldNames("zt");
    // The null of id 4 comes first, then the two rows with 0, then 1, then 2.
    EXPECT_EQ(ids(ds), (QList<qint64>{4, 2, 5, 1, 3})); // 2 before 5: stable
    // The second argument lists the sort fields and the third those that run descending. zt falls
    // 2, 1, 0, null, while id still rises within equal zt, so 2 stays before 5.
    ds.AddIndex("byZtDesc", "zt;id", "zt");
    ds.SetIndexName("byZtDesc");
    EXPECT_EQ(ids(ds), (QList<qint64>{3, 1, 2, 5, 4}));
    // A named index and IndexFieldNames exclude each other: setting one clears the other.
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
    ds.AddIndex("byId", "id", "id");
    ds.SetIndexName("byId");
    EXPECT_EQ(ids(ds), (QList<qint64>{5, 4, 3, 2, 1}));
    EXPECT_FALSE(errorOf([&] { ds.SetIndexName("none"); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { ds.SetIndexFieldNames("nope"); }).isEmpty());
    // Neither failed call above has changed the order in force.
    EXPECT_EQ(ds.IndexName(), QStringLiteral("byId"));

    // A posted row moves to its place; the cursor follows it.
    ds.SetIndexFieldNames("je");
    ds.Last(); // id 2, je 250.5
    ds.Edit();
    ds.FieldByName("je").SetAsFloat(0.5);
    ds.Post();
    // With je 0.5 id 2 moves from the end to just behind the null, and the cursor goes with it.
    EXPECT_EQ(ids(ds), (QList<qint64>{3, 2, 4, 5, 1}));
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 2);
    ds.Append();
    ds.FieldByName("id").SetAsInteger(6);
    ds.FieldByName("je").SetAsFloat(60);
    ds.Post();
    // je 60 falls between 50 (id 4) and 75 (id 5), so the appended row ends up fourth and stays
    // current.
    EXPECT_EQ(ids(ds), (QList<qint64>{3, 2, 4, 6, 5, 1}));
    EXPECT_EQ(ds.RecNo(), 4);
}

TEST(ClientDataSet, LookupAndCalculatedFields) {
    // Declared before ds, which is given its address for the lookup field, so that it outlives ds.
    ClientDataSet outlets(QStringLiteral("cds_fgsjc"));
    outlets.AddFieldDef("fgsh", FieldType::String, 10);
    outlets.AddFieldDef("fgsjc", FieldType::String, 40);

    ClientDataSet ds(QStringLiteral("cds_gkjd"));
    ds.AddFieldDef("id", FieldType::Integer);
    ds.AddFieldDef("fgsh", FieldType::String, 10);
    ds.AddFieldDef("ylf", FieldType::Float);
    ds.AddFieldDef("jqxfl", FieldType::Float);
    // The value of fgsh in this row is searched in the fgsh column of outlets, and the fgsjc found
    // there is shown.
    ds.AddLookupField("fgsjc", FieldType::String, 40, "fgsh", &outlets, "fgsh", "fgsjc",
                      QStringLiteral("网点简称"));
    ds.AddCalcField("jqxlr", FieldType::Float, 0, QStringLiteral("交强险利润"));
    ds.AddInternalCalcField("memo", FieldType::String, 20);
    int calcCalls = 0;
    ds.OnCalcFields = [&](ClientDataSet& d) {
        ++calcCalls;
        // While the handler runs the dataset is in a state of its own, in which calculated fields
        // can be written but stored ones cannot, as the EXPECT_THROW below shows.
        EXPECT_EQ(d.State(), dsCalcFields);
        d.FieldByName("jqxlr").SetAsFloat(d.FieldByName("ylf").AsFloat() * d.FieldByName("jqxfl").AsFloat() /
                                          100);
        EXPECT_THROW(d.FieldByName("ylf").SetAsFloat(1), DataSetError);
    };
    ds.CreateDataSet();
    auto add = [&](int id, const char* fgsh, double ylf, double fl) {
        ds.Append();
        ds.FieldByName("id").SetAsInteger(id);
        ds.FieldByName("fgsh").SetAsString(fgsh);
        ds.FieldByName("ylf").SetAsFloat(ylf);
        ds.FieldByName("jqxfl").SetAsFloat(fl);
        ds.Post();
    };
    // The calculated profit is ylf times jqxfl over 100: 1000 * 10 / 100 = 100 here, and 500 * 4 /
    // 100 = 20 for the next row.
    add(1, "01", 1000, 10);
    add(2, "02", 500, 4);
    ds.First();
    EXPECT_TRUE(ds.FieldByName("fgsjc").IsNull()); // the outlets are not open yet
    outlets.CreateDataSet();
    outlets.Append();
    outlets.FieldByName("fgsh").SetAsString("01");
    outlets.FieldByName("fgsjc").SetAsString("总店");
    outlets.Post();
    // The lookup finds the outlet added meanwhile without ds being reopened or moved.
    EXPECT_EQ(ds.FieldByName("fgsjc").AsString(), QStringLiteral("总店"));
    EXPECT_EQ(ds.FieldByName("fgsjc").DisplayLabel(), QStringLiteral("网点简称"));
    EXPECT_DOUBLE_EQ(ds.FieldByName("jqxlr").AsFloat(), 100.0);
    ds.Next();
    // No outlet has the key 02, and a lookup that finds nothing reads as null.
    EXPECT_TRUE(ds.FieldByName("fgsjc").IsNull());
    EXPECT_DOUBLE_EQ(ds.FieldByName("jqxlr").AsFloat(), 20.0);

    // Editing recomputes; lookup fields are read-only; internal calc values are kept with the row.
    ds.Edit();
    ds.FieldByName("ylf").SetAsFloat(1000);
    // Recomputed during the edit, before Post: 1000 * 4 / 100 = 40.
    EXPECT_DOUBLE_EQ(ds.FieldByName("jqxlr").AsFloat(), 40.0);
    EXPECT_THROW(ds.FieldByName("fgsjc").SetAsString("x"), DataSetError);
    EXPECT_THROW(ds.FieldByName("jqxlr").SetAsFloat(1), DataSetError);
    // Unlike the other two computed kinds, an internal calculated field can be written while
    // editing.
    ds.FieldByName("memo").SetAsString("备注");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("memo").AsString(), QStringLiteral("备注"));
    EXPECT_DOUBLE_EQ(ds.FieldByName("jqxlr").AsFloat(), 40.0);

    // Sorting and filtering by computed columns.
    ds.SetIndexFieldNames("jqxlr");
    // Sorted by the computed values, 40 for id 2 comes before 100 for id 1.
    EXPECT_EQ(ids(ds), (QList<qint64>{2, 1}));
    ds.SetFilter("fgsjc = '总店'");
    ds.SetFiltered(true);
    EXPECT_EQ(ids(ds), (QList<qint64>{1}));
    ds.SetFiltered(false);

    // Calculated and lookup columns never reach the server.
    DeltaPacket d = ds.Delta();
    // Seven fields are declared. The lookup, the calculated and the internal calculated one are
    // left out, which leaves id, fgsh, ylf and jqxfl.
    ASSERT_EQ(d.fields.size(), 4);
    for (const RowChange& c : d.changes)
        EXPECT_EQ(c.newValues.size(), 4);
    // Makes sure that the handler ran at all, as otherwise the expectations inside it would have
    // checked nothing.
    EXPECT_GT(calcCalls, 0);
    EXPECT_EQ(ds.Data().fields.size(), 4);
}

TEST(ClientDataSet, AggregatesFollowTheFilter) {
    Opened o;
    ClientDataSet& ds = o.ds;
    EXPECT_DOUBLE_EQ(ds.Aggregate(AggregateKind::Sum, "je").toDouble(), 475.5);
    // Count skips nulls: id 3 has no je, so 4 of the 5 rows count, and Avg divides by 4 as well.
    EXPECT_EQ(ds.Aggregate(AggregateKind::Count, "je").toInt(), 4);
    EXPECT_DOUBLE_EQ(ds.Aggregate(AggregateKind::Min, "je").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(ds.Aggregate(AggregateKind::Max, "je").toDouble(), 250.5);
    EXPECT_DOUBLE_EQ(ds.Aggregate(AggregateKind::Avg, "je").toDouble(), 475.5 / 4);
    EXPECT_EQ(ds.Aggregate(AggregateKind::Max, "xm").toString(), QStringLiteral("赵六"));
    ds.SetFilter("xsy like '张%'");
    ds.SetFiltered(true);
    // Only ids 1, 2 and 5 pass the filter: 100 + 250.5 + 75.
    EXPECT_DOUBLE_EQ(ds.Aggregate(AggregateKind::Sum, "je").toDouble(), 425.5);
    EXPECT_EQ(ds.Aggregate(AggregateKind::Count, "id").toInt(), 3);
    ds.SetFilter("id > 100");
    // Over no rows Sum is null and not 0, while Count is 0.
    EXPECT_TRUE(ds.Aggregate(AggregateKind::Sum, "je").isNull());
    EXPECT_EQ(ds.Aggregate(AggregateKind::Count, "je").toInt(), 0);
    EXPECT_THROW(ds.Aggregate(AggregateKind::Sum, "nope"), DataSetError);
}

TEST(ClientDataSet, LocateOptions) {
    struct Case {
        const char* fields;
        QVariant values;
        LocateOptions options;
        qint64 id; // 0: not found
    };
    // Without options the text must match exactly, case included; loPartialKey accepts the
    // beginning of the value. A null finds a null, and text finds the number it spells. Several
    // fields take a list with one value for each.
    const Case cases[] = {
        {"xm", QStringLiteral("李四"), 0, 2},
        {"XM", QStringLiteral("ABC"), 0, 0},
        {"xm", QStringLiteral("ABC"), loCaseInsensitive, 5},
        {"xm", QStringLiteral("o'"), loCaseInsensitive | loPartialKey, 4},
        {"xm", QStringLiteral("O'"), 0, 0},
        {"xsy", QStringLiteral("张"), loPartialKey, 1},
        {"xsy;zt", QVariantList{QStringLiteral("张三"), QStringLiteral("0")}, 0, 5},
        {"id", 3, 0, 3},
        {"id", QStringLiteral("4"), 0, 4},
        {"je", 250.5, 0, 2},
        {"zt", QVariant(), 0, 4},
        {"id", 42, 0, 0},
    };
    for (const Case& c : cases) {
        Opened o;
        // Starts on row 2 so that two things show: the search runs from the first row (the partial
        // key for xsy finds id 1), and a failed search leaves the cursor alone.
        o.ds.SetRecNo(2);
        bool found = o.ds.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields << " " << c.values.toString().toStdString();
        if (found)
            EXPECT_EQ(o.ds.FieldByName("id").AsInteger(), c.id) << c.fields;
        else
            EXPECT_EQ(o.ds.RecNo(), 2) << c.fields; // the cursor stays
    }
    Opened o;
    // Two fields were named but only one value given, which is an error and not a search that
    // finds nothing.
    EXPECT_THROW(o.ds.Locate("xm;zt", QStringLiteral("x")), DataSetError);
}

TEST(ClientDataSet, PacketRoundTripOfEveryType) {
    DataPacket nested;
    nested.fields = {test::fd("n", FieldType::String, 10)};
    nested.rows = {Row{QStringLiteral("明细")}};
    FieldDef nf = test::fd("det", FieldType::DataSet);
    nf.nestedFields = std::make_shared<QVector<FieldDef>>(nested.fields);
    DataPacket p;
    p.tableName = QStringLiteral("t");
    p.fields = {test::fd("s", FieldType::String, 10, QStringLiteral("文本")),
                test::fd("c", FieldType::FixedChar, 1),
                test::fd("m", FieldType::Memo),
                test::fd("i", FieldType::Integer),
                test::fd("l", FieldType::LargeInt),
                test::fd("f", FieldType::Float),
                test::fd("b", FieldType::Bcd, 18),
                test::fd("o", FieldType::Boolean),
                test::fd("d", FieldType::DateTime),
                test::fd("x", FieldType::Blob),
                nf};
    // Has a leap day and milliseconds, so that a format which cuts the time to seconds would fail
    // the comparison.
    QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 7, 250));
    // One row with ordinary values, one with empty but non-null texts and zeros, and one with
    // eleven nulls, one for each field. The large integer needs more than 32 bits, and the blob
    // gives its length because its first byte is zero.
    p.rows = {
        Row{QStringLiteral("中文“引号”"), QStringLiteral("1"), QStringLiteral("多行\n文本"), qint64(-7),
            qint64(1) << 40, 3.25, 1234.56, true, when, QByteArray("\x00\xff", 2),
            QVariant::fromValue(nested)},
        Row{QString(""), QString(""), QString(""), qint64(0), qint64(0), 0.0, 0.0, false, QVariant(),
            QByteArray(), QVariant()},
        Row(11),
    };
    DataPacket back = DataPacket::fromCbor(p.toCbor());
    EXPECT_EQ(back, p);

    ClientDataSet ds;
    ds.LoadFromPacket(back);
    ds.SetRecNo(2);
    EXPECT_FALSE(ds.FieldByName("s").IsNull()); // empty text is not null
    EXPECT_EQ(ds.FieldByName("s").AsString(), QString());
    ds.SetRecNo(3);
    EXPECT_TRUE(ds.FieldByName("s").IsNull());
    ds.First();
    EXPECT_EQ(ds.FieldByName("s").AsString(), QStringLiteral("中文“引号”"));
    EXPECT_EQ(ds.FieldByName("l").AsInteger(), qint64(1) << 40);
    EXPECT_TRUE(ds.FieldByName("o").AsBoolean());
    EXPECT_EQ(ds.FieldByName("d").AsDateTime(), when);
    EXPECT_EQ(ds.FieldByName("s").DisplayLabel(), QStringLiteral("文本"));
    // Goes through the dataset as well, so loading and reading back must lose neither a type nor
    // the difference between empty and null.
    DataPacket again = DataPacket::fromCbor(ds.Data().toCbor());
    EXPECT_EQ(again, p);
    EXPECT_THROW(DataPacket::fromCbor(QByteArray("\x01\x02", 2)), DataSetError);
}

TEST(ClientDataSet, ParamsFromCommandText) {
    test::FakeConnection conn;
    conn.packet = samplePacket();
    ClientDataSet ds(QStringLiteral("cds_tmp"));
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("dsp_tmp");
    ds.SetCommandText(
        "select * from t where a=:jxsh and b = ':no' and c = \":nope\" and d=:Jxsh and e=x::text"
        " and f=:rq -- :comment\n and g=:xm");
    QStringList names;
    for (const Param& p : ds.Params())
        names << p.name;
    // Names inside single or double quotes, after the double colon of a cast and in a comment are
    // passed over. Jxsh is the same parameter as jxsh, so it is listed once, as first written.
    EXPECT_EQ(names, (QStringList{"jxsh", "rq", "xm"}));
    ds.ParamByName("JXSH").value = QStringLiteral("A001");
    EXPECT_THROW(ds.ParamByName("no"), DataSetError);
    ds.SetCommandText("select * from t where a=:jxsh and z=:z");
    EXPECT_EQ(ds.ParamByName("jxsh").value.toString(), QStringLiteral("A001")); // kept by name
    EXPECT_TRUE(ds.ParamByName("z").value.isNull());
    ds.Open();
    EXPECT_EQ(conn.lastProvider, QStringLiteral("dsp_tmp"));
    EXPECT_EQ(conn.lastParams.size(), 2);
    EXPECT_EQ(conn.lastParams[0].value.toString(), QStringLiteral("A001"));
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Close();
    conn.executeResult = 3;
    ds.SetCommandText("update t set a=1");
    // Execute returns the number the connection reports and leaves the dataset closed.
    EXPECT_EQ(ds.Execute(), 3);
    EXPECT_FALSE(ds.Active());
}

TEST(ClientDataSet, ReopenKeepsFieldSettingsAndDecoders) {
    test::FakeConnection conn;
    conn.packet = samplePacket();
    ClientDataSet ds(QStringLiteral("cds_xsht"));
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("dsp_xsht");
    // Declares the field before the dataset has any data, as a form does that sets labels first.
    // Open then has to use this same object.
    Field& zt = ds.DeclareField("ZT");
    zt.SetDisplayLabel(QStringLiteral("状态"));
    zt.SetDisplayDecoder([](const QVariant& v) {
        QString s = v.toString();
        return s == "0" ? QStringLiteral("未审核") : s == "1" ? QStringLiteral("已审核") : QString();
    });
    int opened = 0, closed = 0;
    ds.AfterOpen = [&](ClientDataSet&) { ++opened; };
    ds.AfterClose = [&](ClientDataSet&) { ++closed; };
    ds.Open();
    // Compares addresses: code that keeps a reference to a field may go on using it after the
    // dataset is opened.
    EXPECT_EQ(&ds.FieldByName("zt"), &zt);
    EXPECT_EQ(zt.DisplayText(), QStringLiteral("已审核"));
    EXPECT_EQ(zt.AsString(), QStringLiteral("1")); // the stored code is unchanged
    ds.SetRecNo(3);
    // Row 3 has the code 2, which the decoder does not know.
    EXPECT_EQ(zt.DisplayText(), QString()); // unknown codes show empty
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.FieldByName("zt").DisplayLabel(), QStringLiteral("状态"));
    EXPECT_EQ(zt.DisplayText(), QStringLiteral("已审核"));
    EXPECT_EQ(opened, 2);
    // Only the Close between the two openings counts; opening a dataset that is not open raises no
    // close event.
    EXPECT_EQ(closed, 1);
}

TEST(ClientDataSet, FailingOpenFilterOrHandlerLeavesAConsistentState) {
    test::FakeConnection conn;
    conn.packet = samplePacket();
    ClientDataSet ds(QStringLiteral("cds_tmp"));
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("dsp_tmp");
    // A closed dataset takes the name unchecked. The error comes in Open, which must then leave
    // the dataset closed and not half open.
    ds.SetIndexFieldNames("nope");
    EXPECT_TRUE(errorOf([&] { ds.Open(); }).contains(QStringLiteral("nope")));
    EXPECT_FALSE(ds.Active());
    ds.SetIndexFieldNames("xm");
    ds.SetFilter("missing = 1");
    // The same for a filter on an unknown field: switching it on while closed is accepted, and
    // Open fails.
    ds.SetFiltered(true);
    EXPECT_FALSE(errorOf([&] { ds.Open(); }).isEmpty());
    EXPECT_FALSE(ds.Active());
    ds.SetFiltered(false);
    ds.SetFilter(QString());
    ds.Open();
    EXPECT_EQ(ids(ds), (QList<qint64>{4, 5, 2, 1, 3})); // plain text order of the names

    ds.OnFilterRecord = [](ClientDataSet& d) -> bool {
        if (d.FieldByName("id").AsInteger() == 3) throw DataSetError(QStringLiteral("坏行"));
        return true;
    };
    EXPECT_EQ(errorOf([&] { ds.SetFiltered(true); }), QStringLiteral("坏行"));
    // The handler let two rows through before it threw on id 3, yet none is visible: the view is
    // left empty and not partly filled.
    EXPECT_EQ(ds.viewRowCount(), 0);
    ds.OnFilterRecord = nullptr;
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(ClientDataSet, AssigningAnEventKeepsTheListeners) {
    Opened o;
    ClientDataSet& ds = o.ds;
    QStringList calls;
    ds.AfterScroll.connect([&](ClientDataSet&) { calls << "grid"; });
    // Assigning fills a single slot kept among the connected listeners, and a later assignment
    // replaces only what is in that slot. The order of calls therefore stays grid, form, control.
    ds.AfterScroll = [&](ClientDataSet&) { calls << "form1"; };
    ds.AfterScroll.connect([&](ClientDataSet&) { calls << "control"; });
    ds.AfterScroll = [&](ClientDataSet&) { calls << "form2"; }; // replaces form1 in its place
    ds.Next();
    EXPECT_EQ(calls, QStringList({"grid", "form2", "control"}));
    EXPECT_TRUE(ds.AfterScroll.isAssigned());
    calls.clear();
    ds.AfterScroll = nullptr; // the form lets go of its handler only
    ds.First();
    EXPECT_EQ(calls, QStringList({"grid", "control"}));
    // Tells only whether the slot is filled; the two connected listeners do not count.
    EXPECT_FALSE(ds.AfterScroll.isAssigned());
}
