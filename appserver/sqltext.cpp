/*
 * Works out facts from SQL text by its tokens, without a full parser: the table a statement names
 * first, whether it controls a transaction, whether it replaces conflicting rows, and the name and
 * arguments of a procedure call. These answers rest on one tokenizer that drops comments and keeps
 * quoted text whole, so a keyword inside a string or a comment is not taken for a keyword. The
 * check of a paging condition scans characters itself, since it has to refuse what it does not
 * know rather than skip it, and rebuilds the condition with its strings moved out into bound
 * values. No state outlives a call except constant tables and patterns. Malformed calls and
 * conditions throw ServerError.
 */
#include "appserver/sqltext.h"

#include "platform/data/errors.h"

#include <QRegularExpression>
#include <QSet>

namespace tarvik {

namespace {

// Letters of any script count, so a table name in Chinese characters stays one token.
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Reads SQL a token at a time, dropping comments and whitespace. Quoted strings and identifiers stay
// single tokens with their quotes. A caller that needs only the first few tokens reads no further.
class Tokens {
  public:
    // Keeps a reference, not a copy: the string must outlive the reader, so don't pass a
    // temporary.
    explicit Tokens(const QString& sql) : sql_(sql) {}
    // The next token; false at the end of the text.
    bool next(QString* token) {
        const QString& sql = sql_;
        const qsizetype n = sql.size();
        // An alias of the member, so the place reached is kept for the following call.
        qsizetype& i = at_;
        while (i < n) {
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
                while (i < n && sql[i] != u'\n')
                    ++i;
            } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                // A block comment that is not closed swallows the rest of the text.
                const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
                const QChar close = c == u'[' ? QChar(u']') : c;
                qsizetype j = i + 1;
                while (j < n) {
                    if (sql[j] == close) {
                        // Only the single quote is escaped by doubling here: 'it''s' is one token,
                        // still holding both inner quotes.
                        if (close == u'\'' && j + 1 < n && sql[j + 1] == u'\'') {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                *token = sql.mid(i, j + 1 - i);
                // Without a closing quote j equals n: the token is the rest of the text and i
                // lands at n + 1, which the loop test still takes as the end. Callers can tell by
                // the missing last quote.
                i = j + 1;
                return true;
            } else if (isIdentChar(c) || ((c == u':' || c == u'@') && i + 1 < n && isIdentChar(sql[i + 1]))) {
                qsizetype j = i + 1;
                // A dot continues a name, so dbo.users is one token; a :parameter ends at the dot.
                while (j < n && (isIdentChar(sql[j]) || (sql[j] == u'.' && c != u':')))
                    ++j;
                // A number with a decimal point or exponent stays one token.
                if (c.isDigit()) {
                    while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                        ++j;
                }
                *token = sql.mid(i, j - i);
                i = j;
                return true;
            } else {
                *token = QString(c);
                // Any other character stands alone, so "<=" arrives as "<" and then "=".
                ++i;
                return true;
            }
        }
        return false;
    }

  private:
    const QString& sql_;
    qsizetype at_ = 0;
};

// Every token of sql, or its first max ones.
QStringList tokenize(const QString& sql, qsizetype max = -1) {
    QStringList out;
    Tokens tokens(sql);
    QString t;
    // The size is tested before a token is read, so nothing past max is scanned; -1 matches no
    // size and reads to the end.
    while (out.size() != max && tokens.next(&t))
        out << t;
    return out;
}

// Strips the outer quotes, keeps what follows the last dot, then strips quotes left on that part:
// dbo.users and dbo."users" both give users.
QString unquoteIdentifier(QString t) {
    if (t.size() >= 2 && (t.front() == u'"' || t.front() == u'[' || t.front() == u'`'))
        t = t.mid(1, t.size() - 2);
    const qsizetype dot = t.lastIndexOf(u'.');
    if (dot >= 0) t = t.mid(dot + 1);
    if (t.size() >= 2 && (t.front() == u'"' || t.front() == u'[')) t = t.mid(1, t.size() - 2);
    return t;
}

// Numbers, strings, parameters and punctuation fail this test, while keywords pass it. The
// emptiness test must come first, as front() needs a character.
bool isNameToken(const QString& t) {
    return !t.isEmpty() &&
           (t.front().isLetter() || t.front() == u'_' || t.front() == u'"' || t.front() == u'[');
}

} // namespace

QString firstTableOf(const QString& sql) {
    // Read only as far as the table's name: lists ask for it with every open.
    Tokens tokens(sql);
    QString first, t;
    if (!tokens.next(&first)) return QString();
    first = first.toLower();
    const auto name = [](const QString& token) {
        return isNameToken(token) ? unquoteIdentifier(token) : QString();
    };
    // Empty when the text ends or the next token is no name, as with the "(" of a derived table.
    const auto nameNext = [&]() { return tokens.next(&t) ? name(t) : QString(); };
    if (first == QLatin1String("insert") || first == QLatin1String("delete")) {
        QString second;
        if (!tokens.next(&second)) return QString();
        t = second;
        // Starts with the second token itself, as INTO or FROM usually stands right there. When
        // neither turns up, as in "delete t where id = 1", the second token is the table.
        do {
            const QString lower = t.toLower();
            if (lower == QLatin1String("into") || lower == QLatin1String("from")) return nameNext();
        } while (tokens.next(&t));
        return name(second);
    }
    if (first == QLatin1String("update")) return nameNext();
    // Only a FROM outside parentheses counts: "select (select max(x) from a) from b" gives b.
    int depth = 0;
    // The scan begins at the first token again, so a statement opening with "(" has that
    // parenthesis counted.
    t = first;
    do {
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
        else if (depth == 0 && t.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0)
            return nameNext();
    } while (tokens.next(&t));
    return QString();
}

bool isTransactionControl(const QString& statement) {
    const QStringList tokens = tokenize(statement);
    if (tokens.isEmpty()) return false;
    const QString first = tokens.front().toLower();
    static const QStringList alone = {QStringLiteral("begin"),    QStringLiteral("commit"),
                                      QStringLiteral("end"),      QStringLiteral("rollback"),
                                      QStringLiteral("abort"),    QStringLiteral("savepoint"),
                                      QStringLiteral("release")};
    // The first word decides alone, so "rollback to x" and "release x" count too.
    if (alone.contains(first)) return true;
    // PREPARE also introduces an ordinary prepared statement in PostgreSQL, so these two need
    // TRANSACTION as their second word.
    return (first == QLatin1String("start") || first == QLatin1String("prepare")) && tokens.size() > 1 &&
           tokens[1].compare(QLatin1String("transaction"), Qt::CaseInsensitive) == 0;
}

// Slides a window of three tokens over the first statement: before, last and the current t. For
// "update or replace t set" it answers true when t is read, with before "or" and last "replace".
bool replacesConflictingRows(const QString& sql) {
    Tokens tokens(sql);
    QString before, last, t;
    int depth = 0;
    while (tokens.next(&t)) {
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
        else if (t == QLatin1String(";") && depth <= 0)
            return false; // the first statement ends
        // "replace into", "insert or replace into", "update or replace t set": the keyword followed by
        // a name or INTO, never by "(" as the function of that name is.
        if (last.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0) {
            if (t.compare(QLatin1String("into"), Qt::CaseInsensitive) == 0) return true;
            if (before.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0 && isNameToken(t)) return true;
        }
        // The window moves only after the test, which needs the two tokens preceding t.
        before = last;
        last = t;
    }
    return false;
}

// Builds the condition anew from pieces it recognises and throws on the rest. "name like N'a%' and
// age >= 18" becomes "name like ? and age >= 18", with a% appended to values and both names passed
// through column. Values are appended in the order of their question marks and are not cleared
// first, so earlier entries stay in front.
QString readCondition(const QString& text, const std::function<QString(const QString&)>& column,
                      QVariantList& values) {
    static const QSet<QString> words = {
        QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),  QStringLiteral("like"),
        QStringLiteral("in"),  QStringLiteral("is"), QStringLiteral("null"), QStringLiteral("between")};
    // The first match wins, so the two-character operators must precede their one-character
    // beginnings; otherwise "<=" would be written out as "< =".
    static const QStringList operators = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                          QStringLiteral("!="), QStringLiteral("="),  QStringLiteral("<"),
                                          QStringLiteral(">"),  QStringLiteral("("),  QStringLiteral(")"),
                                          QStringLiteral(","),  QStringLiteral("+"),  QStringLiteral("-"),
                                          QStringLiteral("*"),  QStringLiteral("/")};
    QString out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Throws, so the code after a call to it does not run. The message quotes up to 20 characters
    // from the offending place.
    auto refuse = [&](qsizetype at) {
        throw ServerError(QStringLiteral("分页条件在“%1”处有不允许的内容").arg(text.mid(at, 20)));
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Must be recognised before words are, or the N of N'abc' would be handed to column as a
        // name.
        const bool national =
            (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && text[i + 1] == QLatin1Char('\'');
        if (c == QLatin1Char('\'') || national) {
            qsizetype j = national ? i + 2 : i + 1;
            QString value;
            for (;;) {
                // An unclosed string is reported from where it opens.
                if (j >= n) refuse(i);
                if (text[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            out += QStringLiteral(" ?");
            values << value;
            i = j + 1;
            continue;
        }
        // Only ASCII digits start a number: any other digit (full-width, Arabic-Indic ...) is refused
        // below like every other character the condition may not hold.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // \G ties the match to position i; without it the search could jump ahead over
            // unchecked characters. From "12." it takes 12, and the dot is then refused.
            static const QRegularExpression number(QStringLiteral("\\G[0-9]+(\\.[0-9]+)?"));
            const auto m = number.match(text, i);
            out += QLatin1Char(' ') + m.captured();
            i += m.capturedLength();
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            // isLetter admits letters of any script, but this pattern takes ASCII only, so a name
            // starting with another letter has no match and is refused.
            static const QRegularExpression word(QStringLiteral("\\G[A-Za-z_][A-Za-z0-9_]*"));
            const auto m = word.match(text, i);
            if (!m.hasMatch()) refuse(i);
            const QString w = m.captured();
            // The known keywords are written in lower case. What column returns for another word
            // goes in as it stands, so that function alone decides which names may appear.
            if (words.contains(w.toLower()))
                out += QLatin1Char(' ') + w.toLower();
            else
                out += QLatin1Char(' ') + column(w);
            i += m.capturedLength();
            continue;
        }
        bool matched = false;
        for (const QString& op : operators)
            if (text.mid(i, op.size()) == op) {
                // A comment opener is no operator.
                if ((op == QLatin1String("-") && text.mid(i, 2) == QLatin1String("--")) ||
                    (op == QLatin1String("/") && text.mid(i, 2) == QLatin1String("/*")))
                    refuse(i);
                if (op == QLatin1String("(")) ++depth;
                // Checked at each ")", not just at the end: "a = 1) or (b = 2" balances in total,
                // yet would close a parenthesis it did not open.
                if (op == QLatin1String(")") && --depth < 0) refuse(i);
                // The space before each piece keeps neighbours apart: "- -1" cannot close up into
                // a comment opener.
                out += QLatin1Char(' ') + op;
                i += op.size();
                matched = true;
                break;
            }
        if (!matched) refuse(i);
    }
    // A "(" is still open; the quoted part of the message is empty, as the text has ended.
    if (depth != 0) refuse(n);
    return out.trimmed();
}

// The leading : or @ is optional on both sides and case is ignored. The first match wins; without
// one, value is left untouched.
bool findParam(const Params& params, const QString& name, QVariant* value) {
    QString n = name;
    if (n.startsWith(u':') || n.startsWith(u'@')) n = n.mid(1);
    for (const Param& p : params) {
        QString pn = p.name;
        if (pn.startsWith(u':') || pn.startsWith(u'@')) pn = pn.mid(1);
        if (pn.compare(n, Qt::CaseInsensitive) == 0) {
            *value = p.value;
            return true;
        }
    }
    return false;
}

// False means the text is no call, and name and args are then untouched; a call that can't be read
// throws instead. "exec dbo.p_save :id, N'a', -5" gives the name p_save and the value of id, the
// text a and the number -5.
bool parseProcedureCall(const QString& sql, const Params& params, QString* name, QVariantList* args) {
    // Its first two tokens tell a call from anything else (every list is asked whether it is one).
    const QStringList head = tokenize(sql, 2);
    if (head.size() < 2) return false;
    const QString verb = head[0].toLower();
    if (verb != QLatin1String("exec") && verb != QLatin1String("execute")) return false;
    if (!isNameToken(head[1])) return false;
    const QStringList tokens = tokenize(sql);
    *name = unquoteIdentifier(tokens[1]);
    args->clear();

    // Declared to return bool only so that "return bad();" fits; it throws before returning.
    auto bad = [&]() -> bool {
        throw ServerError(QStringLiteral("无法识别的存储过程调用：%1").arg(sql.trimmed()));
    };
    int i = 2;
    while (i < tokens.size()) {
        if (tokens[i] == QLatin1String(";")) {
            ++i;
            continue;
        }
        // "@name = value" names the parameter; the order still decides.
        if (tokens[i].startsWith(u'@') && i + 1 < tokens.size() && tokens[i + 1] == QLatin1String("="))
            i += 2;
        // Reached when the text stops after "@name =".
        if (i >= tokens.size()) return bad();
        QString t = tokens[i];
        bool negative = false;
        // The tokenizer delivers the sign apart from its digits, so it is remembered here and
        // applied to the parsed number.
        if (t == QLatin1String("-") && i + 1 < tokens.size()) {
            negative = true;
            t = tokens[++i];
        }
        // N'a' comes as the two tokens N and 'a'; the prefix is dropped.
        if ((t == QLatin1String("N") || t == QLatin1String("n")) && i + 1 < tokens.size() &&
            tokens[i + 1].startsWith(u'\''))
            t = tokens[++i];
        if (t.startsWith(u':') && t.size() > 1) {
            QVariant v;
            if (!findParam(params, t, &v)) throw ServerError(QStringLiteral("参数 %1 没有值").arg(t.mid(1)));
            args->append(v);
        } else if (t.startsWith(u'\'')) {
            // A lone quote both starts and ends with a quote, hence the length test; a longer
            // string lacking its end fails the second test.
            if (t.size() < 2 || !t.endsWith(u'\'')) return bad();
            args->append(t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
        } else if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            // An invalid QVariant stands for null, which keeps the argument's place in the order.
            args->append(QVariant());
        } else if (!t.isEmpty() && t.front().isDigit()) {
            bool ok = false;
            // Whole numbers stay exact as qint64. 1.5, or digits beyond that range, fall through
            // to double; a token such as 12abc fails both and is refused.
            const qint64 n = t.toLongLong(&ok);
            if (ok) {
                args->append(negative ? -n : n);
            } else {
                const double d = t.toDouble(&ok);
                if (!ok) return bad();
                args->append(negative ? -d : d);
            }
        } else {
            return bad();
        }
        ++i;
        if (i < tokens.size()) {
            // A comma promises another argument, so "exec p 1," is refused, as is "exec p 1 2" for
            // lacking one. A semicolon is left for the top of the loop to skip.
            if (tokens[i] == QLatin1String(",")) {
                ++i;
                if (i >= tokens.size()) return bad();
            } else if (tokens[i] != QLatin1String(";")) {
                return bad();
            }
        }
    }
    return true;
}

} // namespace tarvik
