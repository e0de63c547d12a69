/*
 * Pins down how SQL text is read without a database: which table a statement concerns, whether it
 * is a procedure call and with what arguments, what field type a column declaration gives, and
 * which names count as plain identifiers. Each test feeds literal texts to one free function and
 * compares the result, mostly from tables of cases that print the failing text. The functions
 * report through return values and out-parameters, and the procedure parser also throws
 * ServerError.
 */
#include "appserver/sqltext.h"

#include "appserver/backend/database.h"
#include "platform/data/errors.h"

#include <gtest/gtest.h>

using namespace tarvik;

TEST(SqlText, FirstTableOf) {
    const struct {
        const char* sql;
        // The name as written, without its schema prefix: main.klb gives klb, and Jxs_Gkjd keeps
        // its case. Empty means no table is found; a from inside parentheses, a string or a
        // comment does not count, so a select from a derived table gives empty, not t4. A null
        // QString equals an empty one here.
        const char* table;
    } cases[] = {
        {"select * from jxs_gkjd where jxsh = :jxsh", "jxs_gkjd"},
        {"SELECT a.zyh, b.jxsjc FROM Jxs_Gkjd a, jxsk b where a.jxsh=b.jxsh", "Jxs_Gkjd"},
        {"select (select max(x) from inner_t) as m from outer_t", "outer_t"},
        {"select * from main.klb", "klb"},
        {"select 'from x' as s, c from real_t", "real_t"},
        {"-- from comment\nselect * /* from c2 */ from t3", "t3"},
        {"select * from (select * from t4) q", ""},
        {"select sys_date()", ""},
        {"insert into ddml (ddh) values (:ddh)", "ddml"},
        {"update xsht set zt = '1'", "xsht"},
        {"delete from klb where 1=0", "klb"},
        {"delete klb", "klb"},
        // Texts that end before the name, or whose name comes late or not at all.
        {"delete", ""},
        {"update", ""},
        {"select * from", ""},
        {"select * from 'quoted'", ""},
        {"insert klb (a) values (1)", "klb"},
        {"insert into", ""},
        {"select a, (b) from\n-- note\n  \"Quoted T\" where x in (select 1 from other)", "Quoted T"},
        {"/* all of it a comment from x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstTableOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST(SqlText, ProcedureCalls) {
    // One key is stored bare and the other with its colon, and the call asks for :RQ where the key
    // is :rq, so neither the colon nor the case may matter in the lookup.
    const Params params{{QStringLiteral("kind"), QStringLiteral("klb")},
                        {QStringLiteral(":rq"), QStringLiteral("2405")}};
    QString name;
    QVariantList args;
    ASSERT_TRUE(
        parseProcedureCall(QStringLiteral("exec sp_getddh :kind, :RQ, 'A''01'"), params, &name, &args));
    EXPECT_EQ(name, QStringLiteral("sp_getddh"));
    EXPECT_EQ(args, (QVariantList{QStringLiteral("klb"), QStringLiteral("2405"), QStringLiteral("A'01")}));

    // The dbo. prefix, the closing semicolon and the N before a string are accepted and leave no
    // trace in the results.
    ASSERT_TRUE(
        parseProcedureCall(QStringLiteral("EXECUTE dbo.p_x 12, -3.5, null, N'中文';"), {}, &name, &args));
    EXPECT_EQ(name, QStringLiteral("p_x"));
    // Asserted, since the lines below index four elements.
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0].toLongLong(), 12);
    EXPECT_DOUBLE_EQ(args[1].toDouble(), -3.5);
    EXPECT_TRUE(args[2].isNull());
    EXPECT_EQ(args[3].toString(), QStringLiteral("中文"));

    // args still holds the four values of the call before, so the parser must clear it.
    ASSERT_TRUE(parseProcedureCall(QStringLiteral("exec p_czrzqc"), {}, &name, &args));
    EXPECT_TRUE(args.isEmpty());

    EXPECT_FALSE(parseProcedureCall(QStringLiteral("select * from t"), {}, &name, &args));
    // Told by the first two tokens, whatever stands before them.
    ASSERT_TRUE(parseProcedureCall(QStringLiteral("-- the day's closing\n /* run */ Exec [p_rj] 1"), {},
                                   &name, &args));
    EXPECT_EQ(name, QStringLiteral("p_rj"));
    EXPECT_EQ(args, (QVariantList{qint64(1)}));
    // Texts that are not calls return false and do not throw, an exec without a name included.
    for (const char* notACall : {"exec", "", "  -- exec p", "select 'exec p'", "exec 'p'",
                                 "/* exec p */ select 1", "executed p", "select exec from t"})
        EXPECT_FALSE(parseProcedureCall(QString::fromUtf8(notACall), {}, &name, &args)) << notACall;
    // Once the text is recognised as a call, a missing parameter, a second statement or two values
    // without a comma throws instead of returning false.
    EXPECT_THROW(parseProcedureCall(QStringLiteral("exec p :missing"), {}, &name, &args), ServerError);
    EXPECT_THROW(parseProcedureCall(QStringLiteral("exec p 'a'; drop table t"), {}, &name, &args),
                 ServerError);
    EXPECT_THROW(parseProcedureCall(QStringLiteral("exec p 'a' 'b'"), {}, &name, &args), ServerError);
}

TEST(SqlText, DeclaredTypes) {
    const struct {
        const char* decl;
        FieldType type;
        int size;
        // Without a written size both numbers are 0, except for money, which gets 18 and 4.
        int scale;
    } cases[] = {
        {"varchar(20)", FieldType::String, 20, 0}, {"VARCHAR (8)", FieldType::String, 8, 0},
        {"char(8)", FieldType::FixedChar, 8, 0},   {"text", FieldType::Memo, 0, 0},
        {"int", FieldType::Integer, 0, 0},         {"integer", FieldType::Integer, 0, 0},
        {"smallint", FieldType::Integer, 0, 0},    {"tinyint", FieldType::Integer, 0, 0},
        {"bigint", FieldType::LargeInt, 0, 0},     {"numeric(18,2)", FieldType::Bcd, 18, 2},
        {"decimal(10, 4)", FieldType::Bcd, 10, 4}, {"money", FieldType::Bcd, 18, 4},
        {"float", FieldType::Float, 0, 0},         {"real", FieldType::Float, 0, 0},
        {"double", FieldType::Float, 0, 0},        {"bit", FieldType::Boolean, 0, 0},
        {"boolean", FieldType::Boolean, 0, 0},     {"datetime", FieldType::DateTime, 0, 0},
        {"timestamp", FieldType::DateTime, 0, 0},  {"blob", FieldType::Blob, 0, 0},
        {"image", FieldType::Blob, 0, 0},
    };
    for (const auto& c : cases) {
        FieldType t;
        // Starting at -1 shows that an expected 0 was really written by the function.
        int size = -1, scale = -1;
        ASSERT_TRUE(fieldTypeFromDeclared(QString::fromLatin1(c.decl), &t, &size, &scale)) << c.decl;
        EXPECT_EQ(t, c.type) << c.decl;
        EXPECT_EQ(size, c.size) << c.decl;
        EXPECT_EQ(scale, c.scale) << c.decl;
    }
    FieldType t;
    int size, scale;
    EXPECT_FALSE(fieldTypeFromDeclared(QString(), &t, &size, &scale));
}

TEST(SqlText, PlainIdentifiers) {
    // Letters outside ASCII are allowed; a leading digit is not.
    for (const char* ok : {"jxs_gkjd", "A1", "_x", "统计类型"})
        EXPECT_TRUE(isPlainIdentifier(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "1a", "a b", "a;drop", "a\"b", "t.c", "a-b", "a'"})
        EXPECT_FALSE(isPlainIdentifier(QString::fromUtf8(bad))) << bad;
}
