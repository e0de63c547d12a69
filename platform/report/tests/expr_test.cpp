/*
 * Checks how text with bracketed expressions turns into printed text, with a context of fixed
 * values in place of real data. TemplateText asks FakeContext for names, link.field pairs,
 * aggregates and amounts in words, and the printed result shows what was asked. The other tests
 * look at parse errors, the fields a text refers to and its use of the page count, and need no
 * context.
 */
#include "platform/report/reportexpr.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tarvik::report;

namespace {

class FakeContext : public ExprContext {
  public:
    QMap<QString, QVariant> names{{"czymc", "管理员"}, {"je", 1234.5}, {"sl", "3"}, {"empty", ""}};
    QMap<QString, QVariant> fields{
        {"xsht.htbh", "HT001"}, {"xsht.qyrq", "20261217"}, {"xsht.ygzje", 100000.0}};
    // Writes found only on failure, so the caller has to set it to true first. "empty" is present
    // with an empty value and so differs from an unknown name.
    QVariant name(const QString& n, bool* found) override {
        if (!names.contains(n)) *found = false;
        return names.value(n);
    }
    QVariant field(const QString& link, const QString& f, bool* found) override {
        QString key = link + "." + f;
        if (!fields.contains(key)) *found = false;
        return fields.value(key);
    }
    // Ignores the argument and returns the function's name with brackets, so SUM(je) prints SUM():
    // the test sees that the call was passed on, not a total.
    QVariant aggregate(const QString& function, const ExprNode*) override { return function + "()"; }
    QString moneyText(double amount) override { return QString("DX(%1)").arg(amount); }
};

TEST(ReportExpressions, TextsWithExpressionsAndFormats) {
    struct Case {
        QString text, format, expected;
    };
    // 1234.5 rounds to 1235 under "0", and (1234.5 + 0.5) / 5 is 247, padded to 247.00. COPY
    // counts from 1: places 5 and 6 of 20261217 are 12.
    const Case cases[] = {
        {"plain text", "", "plain text"},
        {"合同号：[xsht.htbh]", "", "合同号：HT001"},
        {"[xsht.\"htbh\"]", "", "HT001"},
        {"[czymc]签字", "", "管理员签字"},
        {"[je]", "#,##0.00", "1,234.50"},
        {"[je]", "0", "1235"},
        {"[je]", "", "1234.5"},
        {"[je * 2 - 9]", "", "2460"},
        {"[(je + 0.5) / 5]", "0.00", "247.00"},
        {"[sl + 2]", "", "5"},
        {"[empty + 2]", "", "2"},
        {"[czymc + 'x']", "", "管理员x"},
        {"[xsht.htbh & '-' & sl]", "", "HT001-3"},
        {"[-je]", "", "-1234.5"},
        {"[xsht.qyrq]", "yyyy年M月d日", "2026年12月17日"},
        {"[xsht.qyrq]", "yyyy-MM-dd", "2026-12-17"},
        {"[DX(xsht.ygzje)]", "", "DX(100000)"},
        {"[SUM(je)] [COUNT()]", "", "SUM() COUNT()"},
        {"[IIF(sl > 2, '多', '少')]", "", "多"},
        {"[IIF(xsht.htbh = 'HT002', '是', '否')]", "", "否"},
        {"[COPY(xsht.qyrq, 5, 2)]", "", "12"},
        {"[TRIM('  a ')]", "", "a"},
        {"[[literal]", "", "[literal]"},
        {"[unknown]x", "", "x"}, // unknown names print nothing
        {"[je +]", "", ""},      // does not parse: prints nothing
        {"no closing [bracket", "", "no closing [bracket"},
    };
    FakeContext ctx;
    for (const auto& c : cases)
        EXPECT_EQ(TemplateText(c.text).evaluate(ctx, c.format), c.expected) << c.text.toStdString();
}

TEST(ReportExpressions, ParseErrorsAreKeptWithTheExpression) {
    EXPECT_TRUE(Expression("a +").error().contains("a +"));
    EXPECT_TRUE(Expression("IIF(a, b").error().contains("缺少右括号"));
    EXPECT_TRUE(Expression("'open").error().contains("引号"));
    EXPECT_TRUE(Expression("xsht.htbh").error().isEmpty());
}

TEST(ReportExpressions, FieldReferencesForSampleData) {
    // x.y stands outside the brackets and is skipped, references inside function calls count, and
    // the repeated xsht.htbh is listed once, at its first place.
    EXPECT_EQ(TemplateText::fieldReferences("[xsht.htbh] [SUM(xszs.je)] x.y [DX(xsht.ygzje)] [xsht.htbh]"),
              QStringList({"xsht.htbh", "xszs.je", "xsht.ygzje"}));
}

TEST(ReportExpressions, TextsMarkTheirUseOfThePageCount) {
    EXPECT_TRUE(TemplateText("第[PAGE#]页 共[TotalPages]页").usesTotalPages());
    EXPECT_FALSE(TemplateText("第[PAGE#]页").usesTotalPages());
}

} // namespace
