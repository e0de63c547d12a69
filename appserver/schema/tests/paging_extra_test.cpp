// The generic page reader: pages in the given order, the count of matching rows, and refusals of
// anything in its names or condition that could change the statement it runs.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class PageReader : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("create table t_page (k varchar(10) not null primary key, v integer, mc varchar(20))"));
        QString sql;
        for (int i = 1; i <= 25; ++i)
            sql += QStringLiteral("insert into t_page (k, v, mc) values ('K%1', %2, '%3');")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(i % 3)
                       .arg(i % 2 ? S("单") : S("双"));
        ts.exec(sql);
    }
    // The page as "key|...;" rows and the count of the first row.
    QString page(const QString& args, int* count = nullptr) {
        const DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec UP_GetRecordByPage ") + args, {});
        QStringList keys;
        const int k = p.fieldIndex(S("k")), rc = p.fieldIndex(S("RecordCount"));
        for (const Row& r : p.rows)
            keys << r[k].toString().trimmed();
        if (count) *count = p.rows.isEmpty() || rc < 0 ? -1 : p.rows[0][rc].toInt();
        return keys.join(u',');
    }
    QString refusal(const QString& args) {
        try {
            page(args);
        } catch (const Error& e) {
            return e.message();
        }
        return S("(no refusal)");
    }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(PageReader, PagesInOrderWithTheirCount) {
    const struct {
        const char* args;
        const char* keys;
        int count;
    } cases[] = {
        // Page and size below 1 read as the first page of 10.
        {"'t_page', 'k', 0, 0, '', '', ''", "K01,K02,K03,K04,K05,K06,K07,K08,K09,K10", 25},
        // The third page of 10 skips the first 20 keys.
        {"'t_page', 'k', 3, 10, '', '', ''", "K21,K22,K23,K24,K25", 25},
        {"'t_page', 'k', 2, 4, 'k, v', 'k desc', ''", "K21,K20,K19,K18", 25},
        // Ties in the order are broken by the key, so pages neither share nor skip a row.
        {"'t_page', 'k', 1, 3, '*', 'v DESC', ''", "K02,K05,K08", 25},
        {"'t_page', 'k', 2, 3, '*', 'v DESC', ''", "K11,K14,K17", 25},
        // Conditions count and select alike; texts in them are values.
        {"'t_page', 'k', 1, 5, '', '', 'v = 0 and mc = ''双'''", "K06,K12,K18,K24", 4},
        {"'t_page', 'K', 1, 3, '', '', 'k in (''K03'', ''K30'') or (v > 1 and k like ''K1%'')'",
         "K03,K11,K14", 4},
        {"'t_page', 'k', 1, 3, '', '', 'mc = ''x'' or mc = ''--'''", "", -1},
        {"'t_page', 'k', 9, 10, '', '', ''", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        int count = 0;
        EXPECT_EQ(page(S(c.args), &count), S(c.keys));
        EXPECT_EQ(count, c.count);
    }
}

TEST_P(PageReader, RefusesWhatCouldChangeTheStatement) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"'t_page; delete from t_page', 'k', 1, 10, '', '', ''", "对象名\"t_page; delete from t_page\"无效"},
        {"'t_nothing', 'k', 1, 10, '', '', ''", "对象\"t_nothing\"不存在"},
        {"'t_page', '', 1, 10, '', '', ''", "分页处理需要主键（或者惟一键）"},
        {"'t_page', 'k) or 1=1 --', 1, 10, '', '', ''", "分页参数FieldKey中的“k) or 1=1 --”不是对象的列"},
        {"'t_page', 'k', 1, 10, 'k, (select count(*) from czy_jxs) as n', '', ''",
         "分页参数FieldShow中的“(select count(*) from czy_jxs) as n”不是对象的列"},
        {"'t_page', 'k', 1, 10, '', 'k; drop table t_page', ''", "分页排序“k; drop table t_page”无效"},
        {"'t_page', 'k', 1, 10, '', 'k desc nulls', ''", "分页排序“k desc nulls”无效"},
        {"'t_page', 'k', 1, 10, '', 'k', '1 = 1; delete from t_page'",
         "分页条件在“; delete from t_page”处有不允许的内容"},
        {"'t_page', 'k', 1, 10, '', 'k', 'v = 1 -- and k = ''K01'''",
         "分页条件在“-- and k = 'K01'”处有不允许的内容"},
        {"'t_page', 'k', 1, 10, '', 'k', 'k in (select k from t_page)'",
         "分页参数Where中的“select”不是对象的列"},
        {"'t_page', 'k', 1, 10, '', 'k', 'k = ''K01'' or (v = 1'", "分页条件在“”处有不允许的内容"},
        {"'t_page', 'k', 1, 10, '', 'k', 'k = ''K01'''''", "分页条件在“'K01''”处有不允许的内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(refusal(S(c.args)), S(c.message));
    }
    EXPECT_EQ(ts.scalar("select count(*) from t_page").toInt(), 25);
}

// A view pages like a table.
TEST_P(PageReader, ReadsAView) {
    ts.exec(S("create view v_page as select k, v from t_page where v = 1"));
    int count = 0;
    EXPECT_EQ(page(S("'v_page', 'k', 2, 3, 'k', '', ''"), &count), S("K10,K13,K16"));
    EXPECT_EQ(count, 9);
}

TARVIK_ON_EVERY_BACKEND(PageReader);

} // namespace
