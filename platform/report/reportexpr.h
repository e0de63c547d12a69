#pragma once

// Expressions inside the texts of report objects: "合同号：[xsht.htbh]  金额：[DX(xsht.ygzje)]".
// A bracket holds an expression of
//   numbers, 'text' or "text", names (a variable, a field of the band's data link, a built-in:
//   PAGE#, TOTALPAGES, LINE#, DATE, TIME), link.field, + - * / (and & joining texts), brackets,
//   and the functions SUM, AVG, MIN, MAX, COUNT (over the rows of the current scope), DX (amount
//   in Chinese capital money), IIF(condition, a, b) with = <> < > <= >= comparisons, TRIM, COPY.
// "[[" stands for a literal "[".

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarvik::report {

struct ExprNode;

// What an expression reads while it is evaluated.
class ExprContext {
  public:
    virtual ~ExprContext() = default;
    // A name without a link: a variable, a built-in or a field of the band's own link. Sets
    // *found to false when unknown (the text then shows nothing).
    virtual QVariant name(const QString& name, bool* found) = 0;
    virtual QVariant field(const QString& link, const QString& field, bool* found) = 0;
    // SUM(expr) and its kind: the values of expr over the rows of the current scope.
    virtual QVariant aggregate(const QString& function, const ExprNode* argument) = 0;
    virtual QString moneyText(double amount) = 0;
};

QVariant evaluate(const ExprNode* node, ExprContext& ctx);

// A parsed expression; a text that does not parse keeps its message in error().
class Expression {
  public:
    Expression() = default;
    explicit Expression(const QString& source);
    QVariant evaluate(ExprContext& ctx) const;
    const QString& error() const { return error_; }
    const ExprNode* root() const { return root_.get(); }

  private:
    std::shared_ptr<ExprNode> root_;
    QString error_;
};

// The text of an object: literal pieces and expressions.
class TemplateText {
  public:
    TemplateText() = default;
    explicit TemplateText(const QString& text);
    // The text with every expression replaced by its value written in format (see formatValue).
    QString evaluate(ExprContext& ctx, const QString& format, bool htmlEscape = false) const;
    bool hasExpressions() const { return hasExpressions_; }
    bool usesTotalPages() const { return usesTotalPages_; }
    // Names the expressions read as link.field (for the designer's sample data).
    static QStringList fieldReferences(const QString& text);

  private:
    struct Piece {
        QString literal;
        Expression expr;
        bool isExpr = false;
    };
    std::vector<Piece> pieces_;
    bool hasExpressions_ = false;
    bool usesTotalPages_ = false;
};

// A value as text: numbers in "0", "0.00", "#,##0.00" (empty: general), dates ("yyyymmdd" texts
// and date-times) in Qt date formats such as "yyyy-MM-dd" or "yyyy年M月d日".
QString formatValue(const QVariant& value, const QString& format);
bool toNumber(const QVariant& v, double* out);

} // namespace tarvik::report
