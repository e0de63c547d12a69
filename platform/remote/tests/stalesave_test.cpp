// Two workstations on one running server, each over a socket of its own and logged in: a save of a
// row the other changed or deleted since it was read is refused whole and told in the operator's
// words; a save of columns nobody else changed goes through. On a table with a key (the customer
// archive) and one without (the colours).
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "testing/serverswitches.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::S;

namespace {

const char* const kVin = "LYLS5CA26TK000101";
const char* const kRefused = "该记录已被其他用户修改或删除，请重新读取后再保存。";

// One workstation: its connection, its login and its dataset over one table.
struct Workstation {
    Workstation(TestServer& ts, const char* sql) : connection(ts.connectSocket()) {
        EXPECT_EQ(TestServer::logIn(*connection), QStringLiteral("0"));
        ds.SetRemoteServer(connection.get());
        ds.SetProviderName(QStringLiteral("dsp_pub"));
        ds.SetCommandText(QString::fromUtf8(sql));
        ds.OnReconcileError = [this](ClientDataSet&, const QString& message, RowChange::Kind) {
            told << message;
            return ReconcileAction::Skip;
        };
        ds.Open();
    }
    // Sets a field of the current row and saves: the rows refused.
    int save(const char* field, const QVariant& value) {
        ds.Edit();
        ds.FieldByName(QString::fromUtf8(field)).SetValue(value);
        ds.Post();
        return ds.ApplyUpdates(0);
    }
    std::unique_ptr<SocketConnection> connection;
    ClientDataSet ds;
    QStringList told;
};

class StaleSave : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.server().setLoginRequired(true);
        // Stale rows alone, on tables a save of any kind may write (the archive's change, a table
        // without a key), whatever the declarations of the function rights hold of them.
        ServerTestSwitches::holdWriteRights(ts.server(), false);
    }
    QString archive(const char* column) {
        return ts
            .scalar(QStringLiteral("select %1 from khda where dph = ?1").arg(QString::fromUtf8(column)),
                    {QString::fromUtf8(kVin)})
            .toString()
            .trimmed();
    }
    static QString archiveSql() {
        return QStringLiteral("select * from khda where dph = '%1'").arg(QString::fromUtf8(kVin));
    }

    TestServer ts{TestData::Demo, GetParam()};
};

} // namespace

TARVIK_ON_EVERY_BACKEND(StaleSave);

TEST_P(StaleSave, TheSecondSaveOfOneArchiveFieldIsRefusedAndTheFirstNumberStays) {
    Workstation first(ts, archiveSql().toUtf8()), second(ts, archiveSql().toUtf8());
    ASSERT_EQ(first.ds.RecordCount(), 1);
    ASSERT_EQ(second.ds.RecordCount(), 1);
    EXPECT_EQ(first.save("lxdh", QStringLiteral("111")), 0);
    EXPECT_EQ(second.save("lxdh", QStringLiteral("222")), 1);
    EXPECT_EQ(second.told, QStringList{QString::fromUtf8(kRefused)});
    EXPECT_EQ(archive("lxdh"), QStringLiteral("111"));
    // The refused change stays for the operator; once the row is read again it saves.
    EXPECT_EQ(second.ds.ChangeCount(), 1);
    second.ds.CancelUpdates();
    second.ds.Close();
    second.ds.Open();
    EXPECT_EQ(second.ds.FieldByName(QStringLiteral("lxdh")).AsString().trimmed(), QStringLiteral("111"));
    EXPECT_EQ(second.save("lxdh", QStringLiteral("222")), 0);
    EXPECT_EQ(archive("lxdh"), QStringLiteral("222"));
}

TEST_P(StaleSave, SavesOfColumnsNobodyElseChangedBothGoThrough) {
    Workstation first(ts, archiveSql().toUtf8()), second(ts, archiveSql().toUtf8());
    EXPECT_EQ(first.save("lxdh", QStringLiteral("111")), 0);
    EXPECT_EQ(second.save("dz", QStringLiteral("浙江省杭州市西湖区文二路1号")), 0);
    // A number column and a padded text column read as they were are found again too.
    EXPECT_EQ(second.save("xsjg", 136900.5), 0);
    EXPECT_EQ(second.save("cph", QStringLiteral("浙A12345")), 0);
    EXPECT_TRUE(second.told.isEmpty()) << second.told.join(u'|').toStdString();
    EXPECT_EQ(archive("lxdh"), QStringLiteral("111"));
    EXPECT_EQ(archive("dz"), QStringLiteral("浙江省杭州市西湖区文二路1号"));
    EXPECT_EQ(ts.scalar(QStringLiteral("select xsjg from khda where dph = ?1"), {QString::fromUtf8(kVin)})
                  .toDouble(),
              136900.5);
    EXPECT_EQ(archive("cph"), QStringLiteral("浙A12345"));
}

TEST_P(StaleSave, AChangeOrDeleteOfAnArchiveDeletedMeanwhileIsRefused) {
    Workstation first(ts, archiveSql().toUtf8()), second(ts, archiveSql().toUtf8());
    first.ds.Delete();
    ASSERT_EQ(first.ds.ApplyUpdates(0), 0);
    EXPECT_EQ(second.save("lxdh", QStringLiteral("222")), 1);
    second.ds.CancelUpdates();
    second.ds.Delete();
    EXPECT_EQ(second.ds.ApplyUpdates(0), 1);
    EXPECT_EQ(second.told, (QStringList{QString::fromUtf8(kRefused), QString::fromUtf8(kRefused)}));
    EXPECT_EQ(ts.scalar(QStringLiteral("select count(*) from khda where dph = ?1"), {QString::fromUtf8(kVin)})
                  .toInt(),
              0);
}

TEST_P(StaleSave, OneRefusedRowOfASaveOfManyWritesNone) {
    const QString sql = QStringLiteral("select * from khda where jxsh = '100001' order by dph");
    Workstation first(ts, sql.toUtf8()), second(ts, sql.toUtf8());
    ASSERT_GE(second.ds.RecordCount(), 2);
    ASSERT_TRUE(first.ds.Locate(QStringLiteral("dph"), QString::fromUtf8(kVin)));
    EXPECT_EQ(first.save("lxdh", QStringLiteral("111")), 0);
    // Every row's telephone, the one changed meanwhile among them, with any number of refusals allowed.
    for (second.ds.First(); !second.ds.Eof(); second.ds.Next()) {
        second.ds.Edit();
        second.ds.FieldByName(QStringLiteral("lxdh")).SetAsString(QStringLiteral("222"));
        second.ds.Post();
    }
    EXPECT_EQ(second.ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(second.told, QStringList{QString::fromUtf8(kRefused)});
    EXPECT_EQ(ts.scalar(QStringLiteral("select count(*) from khda where lxdh = '222'")).toInt(), 0);
    EXPECT_EQ(archive("lxdh"), QStringLiteral("111"));
}

TEST_P(StaleSave, ATableWithoutKeyRefusesAStaleSaveAndTakesAFreshOne) {
    const char* sql = "select * from b_ys where dm = 'WHT'";
    Workstation first(ts, sql), second(ts, sql);
    ASSERT_EQ(first.ds.RecordCount(), 1);
    EXPECT_EQ(first.save("ys", S("珍珠白2")), 0);
    EXPECT_EQ(second.save("memo", S("改")), 1);
    EXPECT_EQ(second.told, QStringList{QString::fromUtf8(kRefused)});
    EXPECT_EQ(ts.scalar(S("select ys || memo from b_ys where dm = 'WHT'")).toString(), S("珍珠白2远澜"));
    second.ds.CancelUpdates();
    second.ds.Close();
    second.ds.Open();
    EXPECT_EQ(second.save("memo", S("改")), 0);
    EXPECT_EQ(ts.scalar(S("select ys || memo from b_ys where dm = 'WHT'")).toString(), S("珍珠白2改"));
}

// A dataset whose form gives it no reconcile handler still has the refusal told, once per save, by
// whoever the application set to tell it (the data module); one with a handler tells it itself.
TEST_P(StaleSave, ARefusalNoHandlerHeardIsToldOnceByTheApplication) {
    QStringList noticed;
    SetStaleSaveNotice([&](const QString& words) { noticed << words; });
    const QString sql = QStringLiteral("select * from khda where jxsh = '100001' order by dph");
    Workstation first(ts, sql.toUtf8()), second(ts, sql.toUtf8());
    second.ds.OnReconcileError = nullptr;
    while (first.ds.RecordCount() > 0)
        first.ds.Delete();
    ASSERT_EQ(first.ds.ApplyUpdates(0), 0);
    for (second.ds.First(); !second.ds.Eof(); second.ds.Next()) {
        second.ds.Edit();
        second.ds.FieldByName(QStringLiteral("lxdh")).SetAsString(QStringLiteral("222"));
        second.ds.Post();
    }
    EXPECT_GE(second.ds.ApplyUpdates(-1), 2);
    EXPECT_EQ(noticed, QStringList{QString::fromUtf8(kRefused)});
    EXPECT_TRUE(first.told.isEmpty());
    SetStaleSaveNotice(nullptr);
}
