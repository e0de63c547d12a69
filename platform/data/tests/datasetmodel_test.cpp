/*
 * Tests the table model that shows a ClientDataSet to Qt views, checking both what it answers and
 * which signals it sends. In most tests a dataset is loaded and then driven through its own calls,
 * such as Edit, Post, Delete and SetFilter, and the model must follow; one test writes through the
 * model instead. The first half works on a small sample packet, with signal spies kept beside the
 * model, and on one large generated list. The second half compares display text and alignment with
 * a table of expected strings, once for a list loaded whole and once for one opened through a
 * connection.
 */
#include "platform/data/datasetmodel.h"
#include "platform/data/sorting.h"
#include "testutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::samplePacket;

namespace {

// The member order matters: the model takes the address of ds, and the spies attach to the model,
// so each must be built after what it refers to. The packet is loaded in the constructor body,
// when the spies already listen, so signals from the load are recorded too. Tests that count
// exactly call clearSpies first.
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
    // Takes a zero-based model row, one less than the dataset's RecNo. The field must be visible,
    // because columnOf answers -1 for a hidden one.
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
    // The decoder replaces only the shown text: row 1 holds "0" in zt, so the cell reads as the
    // decoded word.
    f.ds.FieldByName("zt").SetDisplayDecoder(
        [](const QVariant& v) { return v.toString() == "0" ? "未审核" : ""; });
    EXPECT_EQ(f.cell(1, "zt"), QStringLiteral("未审核"));
    // Hiding a field removes its column and shifts the later ones left, so xm moves from column 1
    // to column 0.
    f.ds.FieldByName("id").SetVisible(false);
    EXPECT_EQ(f.model.columnCount(), 4);
    EXPECT_EQ(f.model.columnOf("id"), -1);
    EXPECT_EQ(f.model.fieldAt(0)->FieldName(), QStringLiteral("xm"));
    // Only a lower bound, since the spies were not cleared after the fixture's load.
    EXPECT_GE(f.reset.size(), 1);
}

TEST(DataSetModel, SignalsFollowTheDataSet) {
    ModelFixture f;
    f.clearSpies();

    // RecNo counts from 1 and model rows from 0, so record 2 is row 1 in the checks below.
    f.ds.SetRecNo(2);
    f.ds.Edit();
    f.ds.FieldByName("xm").SetAsString("改名");
    EXPECT_EQ(f.cell(1, "xm"), QStringLiteral("改名")); // the edit buffer shows while editing
    f.ds.Post();
    // Editing and posting may report the row more than once, so only the last dataChanged is
    // examined; its first argument is the top left index.
    EXPECT_GE(f.changed.size(), 1);
    EXPECT_EQ(f.changed.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(f.inserted.size(), 0);

    // The new record appears at the cursor's place, row 1, and counts as a row before it is
    // posted. Argument 1 of rowsInserted and rowsRemoved is the first affected row. Cancel must
    // take the unposted row out again with a matching removal.
    f.ds.Insert();
    ASSERT_EQ(f.inserted.size(), 1);
    EXPECT_EQ(f.inserted[0].at(1).toInt(), 1);
    EXPECT_EQ(f.model.rowCount(), 6);
    f.ds.Cancel();
    ASSERT_EQ(f.removed.size(), 1);
    EXPECT_EQ(f.model.rowCount(), 5);

    // The last of five rows is row 4. Its removal is the second entry in the spy because the
    // cancelled insert left the first.
    f.ds.Last();
    f.ds.Delete();
    ASSERT_EQ(f.removed.size(), 2);
    EXPECT_EQ(f.removed[1].at(1).toInt(), 4);
    EXPECT_EQ(f.model.rowCount(), 4);

    // From here the reset counts add up: one for the two filter calls together, a second for the
    // sort by Titleindex and a third for Close.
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

// Posting a changed key under an active index must reach views as one removal and one insertion.
// Id 10 sorts behind the others, so row 0 leaves and comes back at row 4, a position counted after
// the removal. The cursor stays with the record, hence RecNo 5.
TEST(DataSetModel, PostedRowMovesUnderAnIndex) {
    ModelFixture f;
    f.ds.SetIndexFieldNames("id");
    // Cleared after the index is set, so that the signals of that sort don't count as the move.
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

// A write through the model must go through the dataset's normal edit cycle: setData puts the
// cursor on the index's record, row 2 being RecNo 3, and posts once, so AfterPost runs and the
// change is logged.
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

    // Text that is no number is refused with an error message. The dataset must be back in browse
    // state with the earlier 99.5 kept, not left halfway through an edit.
    EXPECT_FALSE(f.model.setData(idx, QStringLiteral("不是数字")));
    EXPECT_FALSE(f.model.lastError().isEmpty());
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(f.ds.FieldByName("je").AsFloat(), 99.5);
}

// Works on 100000 rows of 30 columns, where every third column, from c0 on, is an integer. The
// values follow from the row number, so a cell can be checked by formula: row 99999 has 99999 % 97
// = 89 in c1.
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
    // The values of c0 repeat every 1000 rows and those of c1 every 97, so any 97000 consecutive
    // rows hold each pairing once. Ten values of c0 and eleven of c1 (1 and 10 to 19) match,
    // giving at least 110 hits, which is why the bounds below hold.
    ds.SetFilter("c0 < 10 and c1 like '值1%'");
    ds.SetFiltered(true);
    ds.SetIndexFieldNames("c1;c0");
    EXPECT_GT(model.rowCount(), 0);
    EXPECT_LT(model.rowCount(), 100000);
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
    // Deletes the last shown record while filter and index are both active; the model's row count
    // must still agree with the dataset's.
    ds.SetRecNo(ds.RecordCount());
    ds.Delete();
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
}

// ------------------------------------------------------------------------------------------------
// The texts a grid paints: the display text and the alignment of every column type, for a list
// loaded from a packet (its rows as values) and one received in parts (its rows as cells), before
// and after the rows are sorted, with decoders, calculated and lookup columns beside them.

namespace {

constexpr int kRight = int(Qt::AlignRight | Qt::AlignVCenter);
constexpr int kNoAlignment = -1; // the role answers no value: the style's default

// One column of every type the packets carry.
DataPacket everyTypePacket() {
    using test::fd;
    DataPacket nested;
    nested.fields = {fd("mx", FieldType::String, 10)};
    nested.rows = {Row{QVariant(QStringLiteral("明细"))}};
    const QString memo = QString(300, QChar(0x5907)) + QStringLiteral("尾"); // longer than short texts
    DataPacket p;
    p.tableName = QStringLiteral("lx");
    p.fields = {fd("s", FieldType::String, 20),     fd("c", FieldType::FixedChar, 2),
                fd("m", FieldType::Memo),           fd("i", FieldType::Integer),
                fd("l", FieldType::LargeInt),       fd("f", FieldType::Float),
                fd("b", FieldType::Bcd, 18),        fd("o", FieldType::Boolean),
                fd("d", FieldType::DateTime),       fd("x", FieldType::Blob),
                fd("n", FieldType::DataSet)};
    // These positions follow the field list above: 6 is b and 10 is n. Inserting a field earlier
    // means changing them.
    p.fields[6].scale = 2;
    p.fields[10].nestedFields = std::make_shared<QVector<FieldDef>>(nested.fields);
    const QVariant null;
    const QVariant stamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // The 250 milliseconds are there to show that the painted text stops at whole seconds.
    const QVariant withMsecs(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250)));
    // The rows collect edge cases: null beside empty text, leading spaces, and numbers at the
    // limits of their formats. 9007199254740993 is 2^53 + 1, which a double can't hold, so its
    // exact text proves that large integers don't pass through floating point. Column b gets its
    // 100 once as a double and once as an integer, and both must paint alike.
    p.rows = {
        Row{QStringLiteral("张三"), QStringLiteral("A "), memo, qint64(42), qint64(9007199254740993LL), 1234.5,
            100.0, true, stamp, QByteArray("abc"), QVariant::fromValue(nested)},
        Row{QStringLiteral("  前后有空格  "), QStringLiteral("男"), QStringLiteral("短"), qint64(-7), qint64(-1),
            0.1 + 0.2, 12.35, false, withMsecs, QStringLiteral("汉字").toUtf8(), null},
        Row{QString(""), null, null, qint64(0), null, 1e20, qint64(100), null, null, null, null},
        Row{null, QString(""), QString(""), null, qint64(0), -0.000123, null, true, stamp, QByteArray(""), null},
        Row{QStringLiteral("O'Neil"), QStringLiteral("女"), QStringLiteral("短"), qint64(2147483647),
            qint64(-9007199254740993LL), 3.0, 150000.5, false, null, QByteArray("abc"), null},
        Row{QStringLiteral("张三"), QStringLiteral("A "), memo, qint64(42), qint64(5), 1.0 / 3, 0.005, true, stamp,
            null, null},
    };
    return p;
}

// The expected look of one column. The texts are bare pointers, so what they point to must outlive
// the table.
struct PaintedColumn {
    const char* field;
    int alignment;
    std::vector<const char*> texts; // one a row, in the rows' natural order
};

std::vector<PaintedColumn> everyTypeColumns() {
    // Static because the table returned below keeps c_str() pointers into it; a local string would
    // leave them dangling.
    static const std::string memo = QString(QString(300, QChar(0x5907)) + QStringLiteral("尾")).toStdString();
    return {
        {"s", kNoAlignment, {"张三", "  前后有空格  ", "", "", "O'Neil", "张三"}},
        {"c", kNoAlignment, {"A ", "男", "", "", "女", "A "}},
        {"m", kNoAlignment, {memo.c_str(), "短", "", "", "短", memo.c_str()}},
        {"i", kRight, {"42", "-7", "0", "", "2147483647", "42"}},
        {"l", kRight, {"9007199254740993", "-1", "", "0", "-9007199254740993", "5"}},
        {"f", kRight, {"1234.5", "0.3", "1e+20", "-0.000123", "3", "0.333333333333333"}},
        {"b", kRight, {"100", "12.35", "100", "", "150000.5", "0.005"}},
        {"o", kNoAlignment, {"True", "False", "", "True", "False", "True"}},
        {"d", kNoAlignment,
         {"2026-03-04 05:06:07", "2024-05-17 09:30:15", "", "2026-03-04 05:06:07", "", "2026-03-04 05:06:07"}},
        {"x", kNoAlignment, {"abc", "汉字", "", "", "abc", ""}},
        {"n", kNoAlignment, {"(DATASET)", "", "", "", "", ""}},
    };
}

// Turns a missing answer into -1, so that no alignment at all can be told from a real one.
int alignmentOf(const QVariant& v) {
    return v.isValid() ? v.toInt() : kNoAlignment;
}

// Every painted cell of the model against the table; rowOrder maps a shown row to its natural row.
void expectPainted(DataSetModel& model, const std::vector<PaintedColumn>& columns, const QVector<int>& rowOrder,
                   const char* how) {
    // Checked first because the loop below trusts rowOrder for the number of rows. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(model.rowCount(), rowOrder.size()) << how;
    for (const PaintedColumn& column : columns) {
        const int col = model.columnOf(QString::fromLatin1(column.field));
        ASSERT_GE(col, 0) << how << " " << column.field;
        for (int row = 0; row < rowOrder.size(); ++row) {
            const QModelIndex at = model.index(row, col);
            const QVariant shown = model.data(at, Qt::DisplayRole);
            // A null cell must still answer a string, an empty one, rather than an invalid value.
            EXPECT_EQ(shown.typeId(), QMetaType::QString) << how << " " << column.field << " row " << row;
            // With rowOrder {4, 0, 5, 2, 1, 3}, shown row 0 is compared with text 4 of the column,
            // so the table stays in natural order however the list is sorted.
            EXPECT_EQ(shown.toString(), QString::fromUtf8(column.texts[size_t(rowOrder[row])]))
                << how << " " << column.field << " row " << row;
            EXPECT_EQ(alignmentOf(model.data(at, Qt::TextAlignmentRole)), column.alignment)
                << how << " " << column.field << " row " << row;
            EXPECT_FALSE(model.data(at, Qt::ForegroundRole).isValid()) << how << " " << column.field;
        }
    }
}

// A dataset of every type opened the two ways a list arrives.
struct EveryTypeLists {
    ClientDataSet fromPacket{QStringLiteral("cds_packet")};
    ClientDataSet fromParts{QStringLiteral("cds_parts")};
    test::StreamingConnection conn;

    // Runs prepare on both datasets before either has data, so that calculated and lookup fields
    // are defined when the rows arrive. For fromParts, the connection's packet, the provider and
    // the command are all set before Open, which fetches the rows.
    template <class Prepare> explicit EveryTypeLists(Prepare prepare) {
        prepare(fromPacket);
        prepare(fromParts);
        fromPacket.LoadFromPacket(everyTypePacket());
        conn.packet = everyTypePacket();
        fromParts.SetRemoteServer(&conn);
        fromParts.SetProviderName(QStringLiteral("dsp_lx"));
        fromParts.SetCommandText(QStringLiteral("select * from lx"));
        fromParts.Open();
    }
};

} // namespace

TEST(DataSetModel, PaintedTextsOfEveryColumnType) {
    EveryTypeLists lists([](ClientDataSet&) {});
    const auto columns = everyTypeColumns();
    // Both lists must paint the same, however their rows are stored.
    for (ClientDataSet* ds : {&lists.fromPacket, &lists.fromParts}) {
        const std::string how = ds->objectName().toStdString();
        // The model is created on a dataset that is already open, so it has to pick up existing
        // rows without a load to announce them.
        DataSetModel model(ds);
        expectPainted(model, columns, {0, 1, 2, 3, 4, 5}, how.c_str());
        // Painted again (a grid repaints its rows) and after a scroll of the cursor: the same texts.
        ds->Last();
        expectPainted(model, columns, {0, 1, 2, 3, 4, 5}, (how + " repainted").c_str());
        // Sorted by a number descending (nulls last), then by text: each row keeps its texts.
        ds->AddIndex(QStringLiteral("byI"), QStringLiteral("i"), QStringLiteral("i"));
        ds->SetIndexName(QStringLiteral("byI"));
        // Rows 0 and 5 both hold 42 and keep their natural order; row 3 has no number and comes
        // last.
        expectPainted(model, columns, {4, 0, 5, 2, 1, 3}, (how + " by i desc").c_str());
        ds->SetIndexFieldNames(QStringLiteral("s;l"));
        // The null s of row 3 sorts ahead of the empty text of row 2. Rows 0 and 5 share the same
        // name, so l decides: 5 comes before 9007199254740993.
        expectPainted(model, columns, {3, 2, 1, 4, 5, 0}, (how + " by s").c_str());
        // The row being edited shows its buffer; the others what they hold.
        ds->SetIndexFieldNames(QString());
        // With the index dropped, the first record is natural row 0 again, which the checks below
        // read.
        ds->First();
        ds->Edit();
        ds->FieldByName("s").SetAsString(QStringLiteral("改名"));
        ds->FieldByName("f").SetAsFloat(2.5);
        EXPECT_EQ(model.data(model.index(0, model.columnOf("s"))).toString(), QStringLiteral("改名"));
        EXPECT_EQ(model.data(model.index(0, model.columnOf("f"))).toString(), QStringLiteral("2.5"));
        EXPECT_EQ(model.data(model.index(1, model.columnOf("f"))).toString(), QStringLiteral("0.3"));
        ds->Cancel();
        EXPECT_EQ(model.data(model.index(0, model.columnOf("s"))).toString(), QStringLiteral("张三"));
    }
}

TEST(DataSetModel, PaintedTextsOfDecodedCalculatedAndLookupColumns) {
    // Filled before the lists are opened, since their lookup column reads from it.
    ClientDataSet codes(QStringLiteral("cds_codes"));
    codes.LoadFromPacket([] {
        DataPacket p;
        p.fields = {test::fd("dm", FieldType::LargeInt), test::fd("mc", FieldType::String, 20)};
        p.rows = {Row{qint64(42), QStringLiteral("四十二")}, Row{qint64(0), QStringLiteral("零")}};
        return p;
    }());
    EveryTypeLists lists([&codes](ClientDataSet& ds) {
        ds.AddCalcField(QStringLiteral("twice"), FieldType::Float, 0, QStringLiteral("两倍"));
        ds.AddLookupField(QStringLiteral("imc"), FieldType::String, 20, QStringLiteral("i"), &codes,
                          QStringLiteral("dm"), QStringLiteral("mc"));
        // Works on the dataset passed in, not a captured one, so the same function serves both
        // lists.
        ds.OnCalcFields = [](ClientDataSet& d) {
            if (!d.FieldByName("f").IsNull())
                d.FieldByName("twice").SetAsFloat(d.FieldByName("f").AsFloat() * 2);
        };
    });
    // For imc, 42 and 0 are found in the code list although i and dm differ in integer type; -7,
    // 2147483647 and null find nothing and paint empty. Once decoded, i and b lose the right
    // alignment they have as plain numbers.
    const std::vector<PaintedColumn> columns = {
        // A decoder's text, which reads another column of the row it decodes; no alignment of its own.
        {"i", kNoAlignment, {"42:张三", "-7:  前后有空格  ", "0:", ":", "2147483647:O'Neil", "42:张三"}},
        {"b", kNoAlignment, {"¥100", "¥12.35", "¥100", "-", "¥150000.5", "¥0.005"}},
        {"twice", kRight, {"2469", "0.6", "2e+20", "-0.000246", "6", "0.666666666666667"}},
        {"imc", kNoAlignment, {"四十二", "", "零", "", "", "四十二"}},
        {"s", kNoAlignment, {"张三", "  前后有空格  ", "", "", "O'Neil", "张三"}},
    };
    for (ClientDataSet* ds : {&lists.fromPacket, &lists.fromParts}) {
        const std::string how = ds->objectName().toStdString();
        Field& i = ds->FieldByName("i");
        // The decoder gets only the value of i and reads s through the dataset. That read must
        // answer for the row being painted, not the cursor's row, or all rows would show the same
        // name.
        i.SetDisplayDecoder([&i](const QVariant& v) {
            return v.toString() + QLatin1Char(':') + i.DataSet().FieldByName("s").AsString();
        });
        // Nulls reach the decoder as well, hence the dash. Other values use the standard Bcd text,
        // so 12.35 becomes ¥12.35.
        ds->FieldByName("b").SetDisplayDecoder([](const QVariant& v) {
            return v.isNull() ? QStringLiteral("-") : QStringLiteral("¥") + Field::valueToString(v, FieldType::Bcd);
        });
        DataSetModel model(ds);
        expectPainted(model, columns, {0, 1, 2, 3, 4, 5}, how.c_str());
        // After sorting, a shown row and its natural row differ, so this catches a decoder reading
        // s from the wrong one: shown row 0 is natural row 3, whose i and s are both null, leaving
        // just the colon.
        ds->SetIndexFieldNames(QStringLiteral("s;l"));
        expectPainted(model, columns, {3, 2, 1, 4, 5, 0}, (how + " by s").c_str());
    }
}
