/*
 * Compiles the text of a filter condition into a tree of nodes that is then evaluated against one
 * row at a time. The parser splits the whole text into tokens first, then descends from "or"
 * through "and" and "not" to single predicates, building nodes on the way. Field names are
 * resolved to indexes during parsing, so matching a row needs just a reader that returns the value
 * at an index. Syntax errors and unknown fields throw DataSetError before any row is tested.
 */
#include "filterexpr.h"

#include "errors.h"
#include "variantkind.h"

#include <QDateTime>
#include <QVector>

namespace tarvik {

// Matches the whole text, with '%' standing for any run of characters, even an empty one, and '_'
// for exactly one. There is no escape character, so neither can be matched literally.
bool likeMatch(const QString& text, const QString& pattern, Qt::CaseSensitivity cs) {
    // Iterative wildcard match with backtracking to the last '%'.
    auto eq = [cs](QChar a, QChar b) {
        return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    int t = 0, p = 0, starP = -1, starT = 0;
    const int tn = text.size(), pn = pattern.size();
    while (t < tn) {
        if (p < pn &&
            (pattern[p] == QLatin1Char('_') || (pattern[p] != QLatin1Char('%') && eq(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pn && pattern[p] == QLatin1Char('%')) {
            // Lets '%' match nothing at first and notes both positions, so that a later mismatch
            // can return here.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // Lets the last '%' swallow one more character and retries what follows it. For
            // "abcbd" and "a%bd", the 'b' at 1 fits but 'c' is not 'd', so the search resumes at 2
            // and succeeds from the 'b' at 3. starT only grows, so the loop ends.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so the remaining pattern may consist only of '%': "ab" matches "ab%%"
    // but not "ab_".
    while (p < pn && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pn;
}

namespace {

enum class Tok { End, Ident, String, Number, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text; // identifier (as written), string value, number text or operator
    int pos = 0;
};

// Either a field read anew for each row or a constant fixed at parse time. The numeric flag is set
// for number literals and numeric fields and steers how CompareNode compares.
struct Operand {
    enum Kind { FieldOp, Literal } kind = Literal;
    int field = -1;
    FieldType type = FieldType::String;
    QVariant value;
    bool numeric = false;
};

class Node : public FilterExpr {};

// Serves both "and" and "or". The right side is not evaluated when the left one already decides
// the result.
class AndNode : public Node {
  public:
    AndNode(std::shared_ptr<const FilterExpr> a, std::shared_ptr<const FilterExpr> b, bool isOr)
        : a_(std::move(a)), b_(std::move(b)), or_(isOr) {}
    bool matches(const Reader& r) const override {
        return or_ ? (a_->matches(r) || b_->matches(r)) : (a_->matches(r) && b_->matches(r));
    }

  private:
    std::shared_ptr<const FilterExpr> a_, b_;
    bool or_;
};

// Logic here has two values, unlike SQL: a comparison with null is simply false, so "not (A = 5)"
// accepts rows where A is null.
class NotNode : public Node {
  public:
    explicit NotNode(std::shared_ptr<const FilterExpr> a) : a_(std::move(a)) {}
    bool matches(const Reader& r) const override { return !a_->matches(r); }

  private:
    std::shared_ptr<const FilterExpr> a_;
};

QVariant operandValue(const Operand& o, const FilterExpr::Reader& r) {
    return o.kind == Operand::FieldOp ? r(o.field) : o.value;
}

class IsNullNode : public Node {
  public:
    IsNullNode(Operand o, bool negate) : o_(std::move(o)), negate_(negate) {}
    bool matches(const Reader& r) const override {
        QVariant v = operandValue(o_, r);
        bool isNull = !v.isValid() || v.isNull();
        return negate_ ? !isNull : isNull;
    }

  private:
    Operand o_;
    bool negate_;
};

class LikeNode : public Node {
  public:
    LikeNode(Operand a, Operand b) : a_(std::move(a)), b_(std::move(b)) {}
    bool matches(const Reader& r) const override {
        QVariant va = operandValue(a_, r), vb = operandValue(b_, r);
        // Null matches no pattern, not even "%". Other values are matched by their text form.
        if (va.isNull() || vb.isNull()) return false;
        return likeMatch(va.toString(), vb.toString());
    }

  private:
    Operand a_, b_;
};

class CompareNode : public Node {
  public:
    CompareNode(Operand a, const QString& op, Operand b)
        : a_(std::move(a)), op_(opOf(op)), b_(std::move(b)) {}
    bool matches(const Reader& r) const override {
        QVariant va = operandValue(a_, r), vb = operandValue(b_, r);
        if (!va.isValid() || va.isNull() || !vb.isValid() || vb.isNull()) return false;
        int c = 0;
        // One numeric side is enough to compare as numbers: a field holding 10 is greater than the
        // literal '9', though as text "10" sorts before "9".
        bool numeric = a_.numeric || b_.numeric || (isNumericVariant(va) && isNumericVariant(vb));
        bool okA = false, okB = false;
        double da = 0, db = 0;
        if (numeric) {
            da = va.toDouble(&okA);
            db = vb.toDouble(&okB);
        }
        // If either side does not convert, as with 'abc', the comparison falls through to the
        // branches below instead of failing.
        if (numeric && okA && okB) {
            c = da < db ? -1 : (da > db ? 1 : 0);
        } else if (va.typeId() == QMetaType::Bool || vb.typeId() == QMetaType::Bool) {
            auto asBool = [](const QVariant& v) {
                // QVariant's own conversion takes nearly any non-empty string as true, "no"
                // included. Here only "1", "true" and "t" count, ignoring case and outer spaces.
                if (v.typeId() == QMetaType::QString) {
                    QString s = v.toString().trimmed().toLower();
                    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
                }
                return v.toBool();
            };
            // Gives -1, 0 or 1, with false ordered before true.
            c = int(asBool(va)) - int(asBool(vb));
        } else if (va.typeId() == QMetaType::QDateTime && vb.typeId() == QMetaType::QDateTime) {
            QDateTime x = va.toDateTime(), y = vb.toDateTime();
            c = x < y ? -1 : (y < x ? 1 : 0);
        } else {
            // A date-time compared with a string becomes ISO text, yyyy-MM-ddTHH:mm:ss, whose text
            // order follows time. A literal with only the day is a shorter prefix, so a moment on
            // that day compares greater than it, not equal.
            QString sa =
                va.typeId() == QMetaType::QDateTime ? va.toDateTime().toString(Qt::ISODate) : va.toString();
            QString sb =
                vb.typeId() == QMetaType::QDateTime ? vb.toDateTime().toString(Qt::ISODate) : vb.toString();
            c = QString::compare(sa, sb, Qt::CaseSensitive);
        }
        switch (op_) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            break;
        }
        return c >= 0;
    }

  private:
    // The operator decided once at parse time rather than by text for every row.
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    static Op opOf(const QString& op) {
        if (op == QLatin1String("=")) return Op::Eq;
        if (op == QLatin1String("<>")) return Op::Ne;
        if (op == QLatin1String("<")) return Op::Lt;
        if (op == QLatin1String(">")) return Op::Gt;
        if (op == QLatin1String("<=")) return Op::Le;
        // The tokenizer yields just six operators, so ">=" is the one left.
        return Op::Ge;
    }

    Operand a_;
    Op op_;
    Operand b_;
};

// A bare boolean field used as a condition.
class TruthNode : public Node {
  public:
    explicit TruthNode(Operand o) : o_(std::move(o)) {}
    bool matches(const Reader& r) const override {
        QVariant v = operandValue(o_, r);
        return v.isValid() && !v.isNull() && v.toBool();
    }

  private:
    Operand o_;
};

class Parser {
  public:
    Parser(const QString& text, const FilterExpr::Resolver& resolve) : text_(text), resolve_(resolve) {
        tokenize();
    }

    std::shared_ptr<const FilterExpr> parseAll() {
        auto e = parseOr();
        // Rejects what follows a complete condition: in "A = 1 2" the 2 is left over.
        if (peek().kind != Tok::End) fail(QStringLiteral("“%1”附近有多余的内容").arg(peek().text));
        return e;
    }

  private:
    [[noreturn]] void fail(const QString& why) const {
        throw DataSetError(QStringLiteral("过滤条件“%1”有误：%2").arg(text_, why));
    }

    static bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    void tokenize() {
        int i = 0;
        const int n = text_.size();
        while (i < n) {
            QChar c = text_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('\'')) {
                QString s;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text_[i] == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote inside the string: 'it''s' gives
                        // it's.
                        if (i + 1 < n && text_[i + 1] == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    s += text_[i++];
                }
                if (!closed) fail(QStringLiteral("字符串缺少结束的单引号"));
                t.kind = Tok::String;
                t.text = s;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text_[i + 1].isDigit()) ||
                       (c == QLatin1Char('-') && operandExpected() && i + 1 < n &&
                        (text_[i + 1].isDigit() || text_[i + 1] == QLatin1Char('.')))) {
                int start = i++;
                // Digits and dots are collected freely and the conversion below rejects forms like
                // 1.2.3. Exponents are not read: 1e5 splits into the number 1 and the word e5.
                while (i < n && (text_[i].isDigit() || text_[i] == QLatin1Char('.')))
                    ++i;
                t.kind = Tok::Number;
                t.text = text_.mid(start, i - start);
                bool ok = false;
                t.text.toDouble(&ok);
                if (!ok) fail(QStringLiteral("“%1”不是有效的数字").arg(t.text));
            } else if (isIdentStart(c)) {
                int start = i++;
                while (i < n && isIdentChar(text_[i]))
                    ++i;
                t.kind = Tok::Ident;
                t.text = text_.mid(start, i - start);
            } else if (c == QLatin1Char('(')) {
                t.kind = Tok::LParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.kind = Tok::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('=')) {
                t.kind = Tok::Op;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
                t.kind = Tok::Op;
                t.text = c;
                ++i;
                // Takes the longer operator when it fits, so "<=" , ">=" and "<>" are one token
                // each.
                if (i < n &&
                    (text_[i] == QLatin1Char('=') || (c == QLatin1Char('<') && text_[i] == QLatin1Char('>'))))
                    t.text += text_[i++];
            } else {
                fail(QStringLiteral("无法识别的字符“%1”").arg(c));
            }
            tokens_.append(t);
        }
        // A closing End token lets peek() read without a bounds check, since take() never moves
        // past it. Its text appears in error messages.
        Token end;
        end.pos = n;
        end.text = QStringLiteral("结尾");
        tokens_.append(end);
    }

    // A '-' starts a negative number where an operand is expected.
    bool operandExpected() const {
        // In "A = -5" the minus follows an operator and belongs to the number. In "A -5" it
        // follows a field name and is refused as an unknown character, as there is no arithmetic.
        if (tokens_.isEmpty()) return true;
        const Token& last = tokens_.last();
        return last.kind == Tok::Op || last.kind == Tok::LParen ||
               (last.kind == Tok::Ident && isKeyword(last.text));
    }

    static bool isKeyword(const QString& s) {
        static const char* kw[] = {"and", "or", "not", "like", "is", "null"};
        for (const char* k : kw)
            if (s.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    const Token& peek() const { return tokens_[pos_]; }
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool peekWord(const char* w) const {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // "or" binds loosest because each of its sides is a whole "and" chain: "A or B and C" means "A
    // or (B and C)".
    std::shared_ptr<const FilterExpr> parseOr() {
        auto left = parseAnd();
        while (peekWord("or")) {
            take();
            left = std::make_shared<AndNode>(left, parseAnd(), true);
        }
        return left;
    }

    std::shared_ptr<const FilterExpr> parseAnd() {
        auto left = parseNot();
        while (peekWord("and")) {
            take();
            left = std::make_shared<AndNode>(left, parseNot(), false);
        }
        return left;
    }

    // "not" covers just the next predicate or bracket: "not A = 1 and B = 2" means "(not A = 1)
    // and B = 2". The recursion allows it to be repeated.
    std::shared_ptr<const FilterExpr> parseNot() {
        if (peekWord("not")) {
            take();
            return std::make_shared<NotNode>(parseNot());
        }
        return parsePredicate();
    }

    std::shared_ptr<const FilterExpr> parsePredicate() {
        // Brackets hold a condition, not a value, so "(A) = 1" is rejected.
        if (peek().kind == Tok::LParen) {
            take();
            auto e = parseOr();
            if (peek().kind != Tok::RParen) fail(QStringLiteral("缺少右括号"));
            take();
            return e;
        }
        Operand a = parseOperand();
        if (peekWord("is")) {
            take();
            bool negate = false;
            if (peekWord("not")) {
                take();
                negate = true;
            }
            if (!peekWord("null")) fail(QStringLiteral("“is”后面应为“null”或“not null”"));
            take();
            return std::make_shared<IsNullNode>(a, negate);
        }
        // Negation goes in front, as in "not A like 'x%'"; "A not like 'x%'" is not accepted.
        if (peekWord("like")) {
            take();
            Operand b = parseOperand();
            return std::make_shared<LikeNode>(a, b);
        }
        if (peek().kind == Tok::Op) {
            QString op = take().text;
            Operand b = parseOperand();
            return std::make_shared<CompareNode>(a, op, b);
        }
        // Tried last, so that a Boolean field followed by an operator becomes a comparison. Any
        // other lone operand is an error.
        if (a.kind == Operand::FieldOp && a.type == FieldType::Boolean) return std::make_shared<TruthNode>(a);
        fail(QStringLiteral("“%1”附近缺少比较运算符").arg(peek().text));
    }

    Operand parseOperand() {
        Token t = take();
        Operand o;
        switch (t.kind) {
        case Tok::String:
            o.value = t.text;
            return o;
        case Tok::Number:
            o.value = t.text.toDouble();
            o.numeric = true;
            return o;
        case Tok::Ident: {
            // Keywords cannot serve as field names or values, so "A = null" is refused and a null
            // test has to use "is null".
            if (isKeyword(t.text)) fail(QStringLiteral("“%1”处应为字段名或常量").arg(t.text));
            FilterExpr::FieldRef ref;
            if (!resolve_ || !resolve_(t.text, &ref)) fail(QStringLiteral("字段“%1”不存在").arg(t.text));
            o.kind = Operand::FieldOp;
            // The tree keeps the index, not the name, so the reader must number fields the same
            // way as the resolver.
            o.field = ref.index;
            o.type = ref.type;
            o.numeric = isNumericType(ref.type);
            return o;
        }
        case Tok::End:
            fail(QStringLiteral("条件不完整"));
        default:
            fail(QStringLiteral("“%1”处应为字段名或常量").arg(t.text));
        }
    }

    QString text_;
    // Held by reference, so the resolver must outlive the parser; the nodes do not keep it.
    const FilterExpr::Resolver& resolve_;
    QVector<Token> tokens_;
    int pos_ = 0;
};

} // namespace

std::shared_ptr<const FilterExpr> FilterExpr::parse(const QString& text, const Resolver& resolve) {
    // Blank text yields a null pointer, not a match-all node, so callers must check before calling
    // matches().
    if (text.trimmed().isEmpty()) return nullptr;
    Parser p(text, resolve);
    return p.parseAll();
}

} // namespace tarvik
