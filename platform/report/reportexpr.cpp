/*
 * Turns the texts of a report template into printable values. TemplateText cuts a text into
 * literals and bracketed expressions; Parser builds a tree of ExprNode for each expression, and
 * evaluate() walks it, asking the ExprContext for names, fields and aggregates. formatValue() then
 * makes the printed text. A syntax error is thrown as a QString inside Parser and caught by
 * Expression, which keeps the message and a null tree, so one bad expression does not stop a
 * report.
 */
#include "platform/report/reportexpr.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tarvik::report {

// args holds one node for Unary, two for Binary and the arguments of a Call; evaluate() indexes it
// on that basis. Function names are stored in upper case, other names as written.
struct ExprNode {
    enum Kind { Number, Text, Name, Field, Unary, Binary, Call } kind = Number;
    double number = 0;
    QString text;  // literal, name, link of a field, function, operator
    QString field; // Field: the field name
    std::vector<std::shared_ptr<ExprNode>> args;
};

namespace {

using NodePtr = std::shared_ptr<ExprNode>;

// Letters of any script count, so names need not be Latin; # allows names such as PAGE#.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Recursive descent with one method per level of precedence, from loosest to tightest: comparison,
// additive, term, factor. Each leaves pos_ just behind what it has read.
class Parser {
  public:
    explicit Parser(const QString& s) : s_(s) {}

    NodePtr parseAll() {
        NodePtr n = comparison();
        skip();
        // Leftover text is an error, so 1 2 is rejected instead of printing 1. The message counts
        // characters from 1.
        if (pos_ < s_.size())
            throw QStringLiteral("表达式 \"%1\" 在第 %2 个字符处无法识别").arg(s_).arg(pos_ + 1);
        return n;
    }

  private:
    void skip() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool eat(const QString& op) {
        skip();
        if (s_.mid(pos_, op.size()) == op) {
            pos_ += op.size();
            return true;
        }
        return false;
    }
    NodePtr binary(const QString& op, NodePtr a, NodePtr b) {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->text = op;
        n->args = {a, b};
        return n;
    }
    NodePtr comparison() {
        NodePtr a = additive();
        // Longer operators come first; otherwise <= would be read as < and leave = behind. One
        // comparison is read per level, so a<b<c fails in parseAll() while (a<b)=c parses.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (eat(QString::fromLatin1(op))) return binary(QString::fromLatin1(op), a, additive());
        }
        return a;
    }
    // Loops instead of recursing to the right, so 10-4-3 groups as (10-4)-3 and gives 3. The &
    // operator has the same precedence as + and -.
    NodePtr additive() {
        NodePtr a = term();
        for (;;) {
            if (eat("+"))
                a = binary("+", a, term());
            else if (eat("-"))
                a = binary("-", a, term());
            else if (eat("&"))
                a = binary("&", a, term());
            else
                return a;
        }
    }
    NodePtr term() {
        NodePtr a = factor();
        for (;;) {
            if (eat("*"))
                a = binary("*", a, factor());
            else if (eat("/"))
                a = binary("/", a, factor());
            else
                return a;
        }
    }
    NodePtr factor() {
        skip();
        if (pos_ >= s_.size()) throw QStringLiteral("表达式 \"%1\" 不完整").arg(s_);
        QChar c = s_[pos_];
        auto n = std::make_shared<ExprNode>();
        // The sign takes just the next factor: -2*3 is read as (-2)*3.
        if (c == u'-') {
            ++pos_;
            n->kind = ExprNode::Unary;
            n->text = "-";
            n->args = {factor()};
            return n;
        }
        if (c == u'(') {
            ++pos_;
            NodePtr inner = comparison();
            if (!eat(")")) throw QStringLiteral("表达式 \"%1\" 缺少右括号").arg(s_);
            return inner;
        }
        if (c == u'\'' || c == u'"') {
            // There is no escape for a quote; a text containing one kind of quote must be enclosed
            // in the other.
            int end = s_.indexOf(c, pos_ + 1);
            if (end < 0) throw QStringLiteral("表达式 \"%1\" 的文字缺少结束引号").arg(s_);
            n->kind = ExprNode::Text;
            n->text = s_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return n;
        }
        if (c.isDigit() || c == u'.') {
            int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
                ++pos_;
            n->kind = ExprNode::Number;
            n->number = s_.mid(start, pos_ - start).toDouble();
            return n;
        }
        if (!isNameChar(c))
            throw QStringLiteral("表达式 \"%1\" 在第 %2 个字符处无法识别").arg(s_).arg(pos_ + 1);
        QString name = readName();
        skip();
        // The character after a name, spaces skipped, decides whether it is a call, a link with a
        // field or a plain name.
        if (pos_ < s_.size() && s_[pos_] == u'(') {
            ++pos_;
            n->kind = ExprNode::Call;
            n->text = name.toUpper();
            skip();
            if (!eat(")")) {
                do
                    n->args.push_back(comparison());
                while (eat(","));
                if (!eat(")")) throw QStringLiteral("表达式 \"%1\" 缺少右括号").arg(s_);
            }
            return n;
        }
        if (pos_ < s_.size() && s_[pos_] == u'.') {
            ++pos_;
            skip();
            n->kind = ExprNode::Field;
            n->text = name;
            // Quotes allow field names with characters that isNameChar() refuses, such as a space.
            if (pos_ < s_.size() && s_[pos_] == u'"') { // link."field"
                int end = s_.indexOf(u'"', pos_ + 1);
                if (end < 0) throw QStringLiteral("表达式 \"%1\" 的字段名缺少结束引号").arg(s_);
                n->field = s_.mid(pos_ + 1, end - pos_ - 1);
                pos_ = end + 1;
            } else {
                n->field = readName();
            }
            return n;
        }
        n->kind = ExprNode::Name;
        n->text = name;
        return n;
    }
    QString readName() {
        int start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        if (start == pos_) throw QStringLiteral("表达式 \"%1\" 缺少名称").arg(s_);
        return s_.mid(start, pos_ - start);
    }

    // A reference: the source must outlive the parser, as it does in the Expression constructor.
    const QString& s_;
    int pos_ = 0;
};

// Doubles go through formatValue(), which keeps 15 digits, so the sum of 0.1 and 0.2 joins a text
// as 0.3.
QString asText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return formatValue(v, QString());
    return v.toString();
}

// Compares as numbers if both sides can be read as such, else as text: 10 is above 9 even when
// both are texts, while an empty text differs from 0.
int compare(const QVariant& a, const QVariant& b) {
    double x, y;
    if (toNumber(a, &x) && toNumber(b, &y)) return x < y ? -1 : x > y ? 1 : 0;
    return QString::compare(asText(a), asText(b));
}

} // namespace

// False means the value is not a number. An empty text or a boolean leaves out untouched, and a
// text that fails to convert sets it to 0, so callers that ignore the result preset a default.
bool toNumber(const QVariant& v, double* out) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float:
        *out = v.toDouble();
        return true;
    case QMetaType::Bool:
        return false;
    default: {
        bool ok = false;
        // Text is converted in the C locale: 1234.5 is a number, 1,234.5 is not.
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        *out = s.toDouble(&ok);
        return ok;
    }
    }
}

QVariant evaluate(const ExprNode* n, ExprContext& ctx) {
    // Expression holds a null tree after a syntax error, which gives an empty value here.
    if (!n) return {};
    switch (n->kind) {
    case ExprNode::Number:
        return n->number;
    case ExprNode::Text:
        return n->text;
    case ExprNode::Name: {
        // The flag is required by the interface but not looked at: an unknown name simply yields
        // what the context returned.
        bool found = true;
        return ctx.name(n->text, &found);
    }
    case ExprNode::Field: {
        bool found = true;
        return ctx.field(n->text, n->field, &found);
    }
    case ExprNode::Unary: {
        double x = 0;
        toNumber(evaluate(n->args[0].get(), ctx), &x);
        return -x;
    }
    case ExprNode::Binary: {
        QVariant a = evaluate(n->args[0].get(), ctx), b = evaluate(n->args[1].get(), ctx);
        const QString& op = n->text;
        // This operator joins even numbers, where + adds them: 12 & 3 is 123, 12 + 3 is 15.
        if (op == "&") return asText(a) + asText(b);
        if (op == "=") return compare(a, b) == 0;
        if (op == "<>") return compare(a, b) != 0;
        if (op == "<") return compare(a, b) < 0;
        if (op == ">") return compare(a, b) > 0;
        if (op == "<=") return compare(a, b) <= 0;
        if (op == ">=") return compare(a, b) >= 0;
        double x = 0, y = 0;
        bool nx = toNumber(a, &x), ny = toNumber(b, &y);
        if (op == "+") {
            // Numbers add (an empty text counts as 0); any other text joins.
            bool numA = nx || asText(a).trimmed().isEmpty(), numB = ny || asText(b).trimmed().isEmpty();
            return numA && numB ? QVariant(x + y) : QVariant(asText(a) + asText(b));
        }
        // In the remaining operators an operand that is not a number counts as 0.
        if (op == "-") return x - y;
        if (op == "*") return x * y;
        // Dividing by 0 gives 0 rather than an infinite value.
        if (op == "/") return y == 0 ? QVariant(0.0) : QVariant(x / y);
        return {};
    }
    case ExprNode::Call: {
        const QString& f = n->text;
        // The argument goes over as a tree and not as a value, because the context has to evaluate
        // it once for each row.
        if (f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX" || f == "COUNT")
            return ctx.aggregate(f, n->args.empty() ? nullptr : n->args[0].get());
        if (f == "DX") {
            double x = 0;
            if (n->args.empty()) return QString();
            toNumber(evaluate(n->args[0].get(), ctx), &x);
            return ctx.moneyText(x);
        }
        // A number is true when it is not 0, any other text when it is not empty: the text 0 is
        // false, the text no is true. Only the chosen branch is evaluated.
        if (f == "IIF" && n->args.size() == 3) {
            QVariant c = evaluate(n->args[0].get(), ctx);
            double x = 0;
            bool truth = c.typeId() == QMetaType::Bool ? c.toBool()
                                                       : (toNumber(c, &x) ? x != 0 : !c.toString().isEmpty());
            return evaluate(n->args[truth ? 1 : 2].get(), ctx);
        }
        if (f == "TRIM" && n->args.size() == 1) return asText(evaluate(n->args[0].get(), ctx)).trimmed();
        if (f == "COPY" && n->args.size() == 3) { // COPY(text, from 1-based, count)
            double from = 1, count = 0;
            toNumber(evaluate(n->args[1].get(), ctx), &from);
            toNumber(evaluate(n->args[2].get(), ctx), &count);
            // COPY('ABCDE', 2, 3) becomes mid(1, 3) and gives BCD.
            return asText(evaluate(n->args[0].get(), ctx)).mid(int(from) - 1, int(count));
        }
        // An unknown function, or IIF, TRIM or COPY with another number of arguments, gives an
        // empty value without an error.
        return {};
    }
    }
    return {};
}

Expression::Expression(const QString& source) {
    try {
        root_ = Parser(source).parseAll();
    } catch (const QString& message) {
        error_ = message;
    }
}

QVariant Expression::evaluate(ExprContext& ctx) const {
    return report::evaluate(root_.get(), ctx);
}

// A doubled [[ stands for one literal bracket, and a [ without a closing ] stays as it is. No.
// [[x] [A] becomes the literal No. [x] followed by the expression A.
TemplateText::TemplateText(const QString& text) {
    QString literal;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        // The first ] ends the expression, even inside quotes.
        int end = c == u'[' ? text.indexOf(u']', i + 1) : -1;
        if (end < 0) {
            literal += c;
            continue;
        }
        if (!literal.isEmpty()) pieces_.push_back({literal, {}, false});
        literal.clear();
        QString source = text.mid(i + 1, end - i - 1);
        pieces_.push_back({QString(), Expression(source), true});
        hasExpressions_ = true;
        // Found by searching the source, not the tree; the engine uses the flag to pick the items
        // that need the page count filled in.
        if (source.contains(QStringLiteral("TOTALPAGES"), Qt::CaseInsensitive)) usesTotalPages_ = true;
        i = end;
    }
    if (!literal.isEmpty()) pieces_.push_back({literal, {}, false});
}

// Format and escaping apply to values alone. Literals come out as written, so markup typed into a
// rich text object works while a < in the data is shown as a character. A piece with a syntax
// error adds nothing.
QString TemplateText::evaluate(ExprContext& ctx, const QString& format, bool htmlEscape) const {
    if (pieces_.size() == 1 && !pieces_[0].isExpr) return pieces_[0].literal;
    QString out;
    for (const auto& p : pieces_) {
        if (!p.isExpr) {
            out += p.literal;
        } else if (p.expr.error().isEmpty()) {
            QString v = formatValue(p.expr.evaluate(ctx), format);
            out += htmlEscape ? v.toHtmlEscaped() : v;
        }
    }
    return out;
}

QStringList TemplateText::fieldReferences(const QString& text) {
    // Finds references by pattern, without parsing: [SUM(Orders.Qty*Orders."Price")] gives
    // Orders.Qty and Orders.Price. The link must start with a letter or underscore, so 1.5 is not
    // taken for a reference.
    static const QRegularExpression re(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.\"?([A-Za-z0-9_#\\x{4e00}-\\x{9fff}]+)"));
    QStringList out;
    int depth = 0;
    QString inside;
    for (QChar c : text) {
        if (c == u'[') {
            ++depth;
            inside.clear();
        } else if (c == u']' && depth > 0) {
            --depth;
            auto it = re.globalMatch(inside);
            while (it.hasNext()) {
                auto m = it.next();
                QString ref = m.captured(1) + u'.' + m.captured(2);
                if (!out.contains(ref)) out << ref;
            }
        } else if (depth > 0) {
            inside += c;
        }
    }
    return out;
}

QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return QString();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("√") : QString();
    // A format with yy, M or d selects date output. Text is read by its first eight characters as
    // yyyyMMdd, so 20240315 with yyyy/MM/dd prints 2024/03/15; what is not a date comes out as
    // plain text.
    bool dateFormat = format.contains(QStringLiteral("yy")) || format.contains(u'M') || format.contains(u'd');
    if (dateFormat) {
        QDate d;
        if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else
            d = QDate::fromString(value.toString().trimmed().left(8), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(format) : value.toString();
    }
    double x = 0;
    // Text is treated as a number only when a format is given: 007 stays 007 without one and
    // becomes 7.00 with 0.00.
    bool numeric = value.typeId() != QMetaType::QString ? toNumber(value, &x)
                                                        : (!format.isEmpty() && toNumber(value, &x));
    if (!numeric) {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return value.toString();
    }
    if (format.isEmpty()) {
        // Whole numbers print without fraction or exponent; the 1e15 limit keeps the cast to
        // qint64 in range.
        if (x == std::floor(x) && std::fabs(x) < 1e15) return QString::number(qint64(x));
        return QString::number(x, 'g', 15);
    }
    int dot = format.indexOf(u'.');
    // Counts the 0 and # characters right after the dot: #,##0.00 gives 2 decimals, while a format
    // without a dot rounds 12.7 to 13.
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
            ++decimals;
    QString digits = QString::number(x, 'f', decimals);
    if (format.contains(u',')) {
        QLocale c = QLocale::c();
        // The C locale omits group separators by default. Resetting the options brings them back,
        // so 1234.5 with #,##0.00 gives 1,234.50.
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        digits = c.toString(x, 'f', decimals);
    }
    return digits;
}

} // namespace tarvik::report
