// The data dictionary: the base schema creates on every backend, every (table, column) pair the
// forms rely on exists, every view selects on an empty database, and keys, identity columns and
// defaults behave alike on both backends.
#include "appserver/backend/database.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "testing/testserver.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

struct DictionaryEntry {
    const char* object;
    const char* column;
};

// Tables and views with the columns the forms read and write (generated from the data model).
constexpr DictionaryEntry kDictionary[] = {
#include "dictionary.inc"
};

// Every view of the dealer database.
constexpr const char* kViews[] = {
    "v_clxx_pdijc", "v_czy",       "v_dxjl",        "v_dxjl_all",   "V_Getfgsjc",  "v_gkjd",
    "v_gkjdgj",     "v_htsk",      "v_jxsfgs",      "v_jxskl",      "v_jxsrkml",   "v_khda",
    "v_txxx",       "v_xsht",      "v_zbfx",        "v_zbyy",       "v_zyxx",      "view_ckpdi",
    "view_clkc",    "view_rkcltj", "view_ssdzc",    "view_xsgs",    "view_cxkc",   "view_jhtj",
    "view_jhtq",    "view_scddzt", "view_ddtj_jxs", "view_ddtj_01", "view_ysclxx", "v_ddml",
    "v_jxskctc",    "view_tccl",   "V_JXSKC",       "view_klb",     "view_ewcxnr", "view_xzcxnr",
};

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class DataDictionaryTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Runs a statement that returns no row: empty on success, else the database's message.
    QString tryQuery(const QString& sql) {
        try {
            auto st = ts.db().prepare(sql);
            if (st) st->step();
            return {};
        } catch (const ServerError& e) {
            return e.message();
        }
    }

    QStringList catalogueViews() {
        const QString sql =
            ts.db().dialect() == QLatin1String("sqlite")
                ? QStringLiteral("select name from sqlite_master where type = 'view' order by name")
                : QStringLiteral("select table_name from information_schema.views "
                                 "where table_schema = current_schema() order by table_name");
        QStringList out;
        auto st = ts.db().prepare(sql);
        while (st->step())
            out << st->textValue(0);
        return out;
    }

    TestServer ts{GetParam()};
};

TEST_P(DataDictionaryTest, TheSchemaCreatesTheDealerTables) {
    for (const char* table : {"jxsk", "jxs_fgs", "czy_jxs", "cssz", "jxs_cssz", "jxs_gkjd", "xsht",
                              "jxs_clkc", "khda", "pzjg", "t_clxx", "T_KHXX"})
        EXPECT_TRUE(ts.db().tableExists(u(table))) << table;
    // The hotline server's tables live in its own database.
    EXPECT_FALSE(ts.db().tableExists(QStringLiteral("gd")));
}

TEST_P(DataDictionaryTest, EveryNamedColumnExists) {
    QMap<QString, QStringList> byObject;
    for (const DictionaryEntry& e : kDictionary)
        byObject[u(e.object)] << u(e.column);
    ASSERT_GT(byObject.size(), 300);

    for (auto it = byObject.cbegin(); it != byObject.cend(); ++it) {
        const QString& object = it.key();
        // One statement per object; only when it fails look for the columns at fault.
        if (tryQuery(QStringLiteral("select %1 from %2 where 1 = 0").arg(it.value().join(u(", ")), object))
                .isEmpty())
            continue;
        const QString whole = tryQuery(QStringLiteral("select * from %1 where 1 = 0").arg(object));
        if (!whole.isEmpty()) {
            ADD_FAILURE() << object.toStdString() << ": " << whole.toStdString();
            continue;
        }
        for (const QString& column : it.value()) {
            const QString err = tryQuery(QStringLiteral("select %1 from %2 where 1 = 0").arg(column, object));
            EXPECT_TRUE(err.isEmpty())
                << object.toStdString() << "." << column.toStdString() << ": " << err.toStdString();
        }
    }
}

TEST_P(DataDictionaryTest, EveryViewSelectsOnAnEmptyDatabase) {
    QSet<QString> listed;
    for (const char* view : kViews) {
        listed << u(view).toLower();
        EXPECT_EQ(tryQuery(QStringLiteral("select * from %1").arg(u(view))), QString()) << view;
    }
    // Views added later are held to the same rule.
    const QStringList present = catalogueViews();
    for (const QString& view : present) {
        if (listed.contains(view.toLower())) continue;
        EXPECT_EQ(tryQuery(QStringLiteral("select * from %1").arg(view)), QString()) << view.toStdString();
    }
    EXPECT_GE(present.size(), int(std::size(kViews)));
}

TEST_P(DataDictionaryTest, PrimaryKeysAsDeclared) {
    const struct {
        const char* table;
        QStringList key;
    } cases[] = {
        {"jxs_gkjd", {u("jxsh"), u("zyh")}},
        {"jxs_gkjdnr", {u("jxsh"), u("zyh"), u("bh")}},
        {"b_dbgs", {u("jxsh"), u("dm")}},
        {"wjwh", {u("wjlx"), u("bh"), u("jxsh")}},
        {"khda", {u("dph")}},
        {"t_khxx", {u("fwzh"), u("fc"), u("khh")}},
        {"xsht", {}}, // rows are found by all their original values
    };
    for (const auto& c : cases) {
        QStringList key = ts.db().primaryKey(u(c.table));
        for (QString& k : key)
            k = k.toLower();
        EXPECT_EQ(key, c.key) << c.table;
    }
}

TEST_P(DataDictionaryTest, IdentityColumnsNumberNewRows) {
    Database& db = ts.db();
    // A database-assigned number that is the whole key, and one beside a declared key.
    db.exec(u("insert into t_js (JXSH, MC) values ('A01', '销售顾问')"));
    db.exec(u("insert into t_js (JXSH, MC) values ('A01', '展厅经理')"));
    EXPECT_EQ(db.scalar(u("select count(distinct BH) from t_js where BH is not null")).toInt(), 2);

    db.exec(u("insert into zjjh (yf, jxsh, bh, cx, xh, ys) values ('202405', 'A01', 1, '轿车', '', '')"));
    db.exec(u("insert into zjjh (yf, jxsh, bh, cx, xh, ys) values ('202405', 'A01', 2, '轿车', '', '')"));
    EXPECT_EQ(db.scalar(u("select count(distinct lsh) from zjjh where lsh is not null")).toInt(), 2);
    // The declared key stays unique.
    EXPECT_FALSE(
        tryQuery(u("insert into zjjh (yf, jxsh, bh, cx, xh, ys) values ('202405', 'A01', 1, '轿车', '', '')"))
            .isEmpty());
}

TEST_P(DataDictionaryTest, DefaultsFillOmittedColumns) {
    Database& db = ts.db();
    db.exec(u("insert into jxs_clkc (dph, jxsh) values ('LVSHCAMB1CE000001', 'A01')"));
    EXPECT_EQ(db.scalar(u("select sfxyc from jxs_clkc where dph = 'LVSHCAMB1CE000001'")).toString().trimmed(),
              u("否"));
    EXPECT_EQ(db.scalar(u("select jyf from jxs_clkc where dph = 'LVSHCAMB1CE000001'")).toDouble(), 0.0);
}

TARVIK_ON_EVERY_BACKEND(DataDictionaryTest);

} // namespace
} // namespace tarvik
