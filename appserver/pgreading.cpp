/*
 * Compares how PostgreSQL and SQLite split one statement into tokens, and separately collects what
 * PostgreSQL's parse tree of it names. For the comparison, whereReadingsPart() scans the same
 * UTF-8 bytes with libpg_query and with a hand-written SQLite tokenizer, reduces both results to
 * Token lists, and walks them in step until an offset or a class differs. For the names,
 * readAsPostgres() turns the parser's JSON into a PgReading that TreeWalk fills while it descends.
 * The two paths share no state and do not call each other, so a successful parse says nothing
 * about whether the tokens agree.
 */
#include "appserver/pgreading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <pg_query.h>
#include <vector>

namespace tarvik {

namespace {

// What a token is, as far as comparing the two readings goes.
enum class TokenClass { Word, String, Number, Variable, Comment, Punct, Blob, Refused };

// Both scanners produce this form, and byte offsets are what makes their lists comparable. The
// default class is Refused, so a token left unclassified counts as a difference and not as a
// match.
struct Token {
    int start = 0, end = 0; // byte offsets into the UTF-8 text
    TokenClass cls = TokenClass::Refused;
};

// --- PostgreSQL's tokens -------------------------------------------------------------------------

// The token numbers of pg_query.proto's enum Token that the comparison tells apart.
enum PgToken : int {
    // Numbers without a name here that lie below kFirstKeyword, such as operators and single
    // characters, fall to Punct in classOfPg().
    kIdent = 258,
    kUIdent = 259,
    kFConst = 260,
    kSConst = 261,
    kUSConst = 262,
    kBConst = 263,
    kXConst = 264,
    kIConst = 266,
    kParam = 267,
    kSqlComment = 275,
    kCComment = 276,
    // classOfPg() takes each number from here up as a word, so this must stay the lowest keyword
    // number of the linked libpg_query.
    kFirstKeyword = 277,
};

// A protocol buffer's varint at p (moved past it); false at the end of the buffer or on a bad one.
bool readVarint(const unsigned char*& p, const unsigned char* end, quint64* out) {
    // Each byte carries seven bits, lowest group first, and its high bit says that another byte
    // follows. The bytes AC 02 give 0x2C + (2 << 7) = 300. The shift limit of 64 stops the loop
    // after ten bytes.
    quint64 v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char b = *p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            *out = v;
            return true;
        }
    }
    // p has already moved past the bytes read and *out is untouched, so the callers give up on the
    // buffer or token here instead of reading on.
    return false;
}

// Skips a field of the given wire type; false on a type this message never holds.
bool skipField(const unsigned char*& p, const unsigned char* end, int wire) {
    // The wire type alone tells how far to move: 0 is a varint, 1 is eight bytes, 2 is a length
    // followed by that many bytes, 5 is four bytes.
    quint64 n = 0;
    switch (wire) {
    case 0:
        return readVarint(p, end, &n);
    case 1:
        p += 8;
        return p <= end;
    case 2:
        // The length is compared with the bytes left before p moves, so a corrupt length cannot
        // carry it past the end.
        if (!readVarint(p, end, &n) || n > quint64(end - p)) return false;
        p += n;
        return true;
    case 5:
        p += 4;
        return p <= end;
    }
    return false;
}

// Keywords and names both become Word because the SQLite side does not tell them apart either:
// "select" has to come out the same from both. Quoted names arrive as kIdent and match the Word
// that sqliteToken() gives "…".
TokenClass classOfPg(int token) {
    switch (token) {
    case kIdent:
        return TokenClass::Word;
    case kSConst:
        return TokenClass::String;
    case kFConst:
    case kIConst:
        return TokenClass::Number;
    case kParam:
        return TokenClass::Variable;
    case kSqlComment:
    case kCComment:
        return TokenClass::Comment;
    case kUIdent:
    case kUSConst:
    case kBConst:
    case kXConst:
        return TokenClass::Refused; // U&"…", U&'…', B'…', X'…': none is a token SQLite reads alike
    }
    return token >= kFirstKeyword ? TokenClass::Word : TokenClass::Punct;
}

// PostgreSQL's scanner's tokens of text; false when it cannot read it (error says why).
bool pgTokens(const QByteArray& text, std::vector<Token>* out, QString* error) {
    // The scanner takes a C string, so it stops at a zero byte inside the text. sqliteTokens()
    // goes by the size and yields a Refused token there, which makes the two lists part.
    PgQueryScanResult r = pg_query_scan(text.constData());
    bool ok = !r.error;
    if (r.error) *error = QString::fromUtf8(r.error->message);
    const auto* p = reinterpret_cast<const unsigned char*>(r.pbuf.data);
    // After a scanner error the length counts as 0, so the buffer is not read.
    const unsigned char* end = p + (ok ? r.pbuf.len : 0);
    while (ok && p < end) {
        quint64 key = 0;
        if (!readVarint(p, end, &key)) {
            ok = false;
            break;
        }
        // A key is the field number shifted left by three, plus the wire type. The repeated tokens
        // are field 2 with wire type 2, so their key is 18; other fields are skipped.
        if ((key >> 3) != 2 || (key & 7) != 2) {
            ok = skipField(p, end, int(key & 7));
            continue;
        }
        quint64 len = 0;
        if (!readVarint(p, end, &len) || len > quint64(end - p)) {
            ok = false;
            break;
        }
        const unsigned char* q = p;
        const unsigned char* tokenEnd = p + len;
        // p moves to the next token before the fields are read, so leaving the inner loop early
        // cannot put the outer loop out of step.
        p = tokenEnd;
        Token t;
        int token = 0;
        while (q < tokenEnd) {
            quint64 k = 0, v = 0;
            if (!readVarint(q, tokenEnd, &k)) break;
            if ((k & 7) != 0) {
                if (!skipField(q, tokenEnd, int(k & 7))) break;
                continue;
            }
            if (!readVarint(q, tokenEnd, &v)) break;
            // Fields 1, 2 and 4 are the start, the end and the token number. Protocol buffers
            // leave out zero values, so a token at offset 0 has no start field and keeps the
            // default 0.
            switch (k >> 3) {
            case 1:
                t.start = int(v);
                break;
            case 2:
                t.end = int(v);
                break;
            case 4:
                token = int(v);
                break;
            default:
                break;
            }
        }
        t.cls = classOfPg(token);
        out->push_back(t);
    }
    // A damaged buffer has no message of its own. One from the scanner is kept.
    if (!ok && error->isEmpty()) *error = QStringLiteral("无法读取语句");
    // Failures above break out of the loop instead of returning, so the result is freed on each
    // path.
    pg_query_free_scan_result(r);
    return ok;
}

// --- SQLite's tokens (as SQLite 3.40's tokenizer reads them) ----------------------------------

bool idChar(unsigned char c) {
    // Bytes from 0x80 up count, so a name in Chinese characters is one word however many bytes
    // each character takes. A '$' may continue a name, but sqliteToken() does not let it begin a
    // Word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isHex(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// A vertical tab is not in the list, so it becomes a Refused token.
bool sqliteSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The length and class of the token at z (z[n] is the text's end, a zero).
int sqliteToken(const unsigned char* z, TokenClass* cls) {
    *cls = TokenClass::Punct;
    // Looking ahead needs no bounds check: a further byte is read only after the one before it
    // proved not to be zero, and the text ends in a zero.
    const unsigned char c = z[0];
    int i = 0;
    switch (c) {
    case '-':
        if (z[1] == '-') {
            // The newline stays outside the comment, but a carriage return is part of it;
            // whereReadingsPart() allows for that difference.
            for (i = 2; z[i] && z[i] != '\n'; ++i) {
            }
            *cls = TokenClass::Comment;
            return i;
        }
        if (z[1] == '>') return z[2] == '>' ? 3 : 2;
        return 1;
    case '(':
    case ')':
    case ';':
    case '+':
    case '*':
    case '%':
    case ',':
    case '&':
    case '~':
        return 1;
    case '/':
        if (z[1] != '*' || z[2] == 0) return 1;
        for (i = 3; z[i] && !(z[i - 1] == '*' && z[i] == '/'); ++i) {
        }
        if (z[i]) ++i;
        *cls = TokenClass::Comment;
        return i;
    case '=':
        return z[1] == '=' ? 2 : 1;
    case '<':
        return (z[1] == '=' || z[1] == '>' || z[1] == '<') ? 2 : 1;
    case '>':
        return (z[1] == '=' || z[1] == '>') ? 2 : 1;
    case '!':
        if (z[1] != '=') {
            *cls = TokenClass::Refused;
            return 1;
        }
        return 2;
    case '|':
        return z[1] == '|' ? 2 : 1;
    case '\'':
    case '"':
    case '`':
        // A doubled quote stands for one quote inside the token, so 'it''s' is a single token of 7
        // characters. A backslash has no special meaning.
        for (i = 1; z[i]; ++i) {
            if (z[i] == c) {
                if (z[i + 1] == c) {
                    ++i;
                    continue;
                }
                break;
            }
        }
        // The loop ran into the end of the text, so the quote was not closed.
        if (z[i] != c) {
            *cls = TokenClass::Refused;
            return i;
        }
        *cls = c == '\'' ? TokenClass::String : TokenClass::Word;
        return i + 1;
    case '.':
        // ".5" is a number, while the dot in "t.c" is punctuation.
        if (!isDigit(z[1])) return 1;
        [[fallthrough]];
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        *cls = TokenClass::Number;
        // A hex digit must follow the x. Otherwise "0x" is read as 0, and the x is caught as a
        // tail below.
        if (z[0] == '0' && (z[1] == 'x' || z[1] == 'X') && isHex(z[2])) {
            for (i = 3; isHex(z[i]); ++i) {
            }
        } else {
            for (i = 0; isDigit(z[i]); ++i) {
            }
            if (z[i] == '.') {
                ++i;
                while (isDigit(z[i]))
                    ++i;
            }
            // The e belongs to the number only when digits follow it, directly or after a sign, as
            // in 1e5 or 1e+5. In "1e" it is left for the tail check.
            if ((z[i] == 'e' || z[i] == 'E') &&
                (isDigit(z[i + 1]) || ((z[i + 1] == '+' || z[i + 1] == '-') && isDigit(z[i + 2])))) {
                i += 2;
                while (isDigit(z[i]))
                    ++i;
            }
        }
        // Name characters stuck to a number spoil all of it: "12abc" is one Refused token of five
        // characters.
        while (idChar(z[i])) {
            *cls = TokenClass::Refused;
            ++i;
        }
        return i;
    case '[':
        // SQLite takes [name] as a quoted name. PostgreSQL reads the bracket as punctuation, so
        // array subscripts such as a[1] make the readings part.
        for (i = 1; z[i] && z[i] != ']'; ++i) {
        }
        *cls = z[i] == ']' ? TokenClass::Word : TokenClass::Refused;
        return z[i] == ']' ? i + 1 : i;
    case '?':
        *cls = TokenClass::Variable;
        for (i = 1; isDigit(z[i]); ++i) {
        }
        return i;
    case '$':
    case '@':
    case ':':
    case '#': {
        *cls = TokenClass::Variable;
        int n = 0;
        // n counts the name characters after the sign. In "::int" the second colon is followed by
        // a letter, so the loop stops with n at 0 and the first colon is Refused; this is how
        // PostgreSQL's cast operator is caught. "$1" is a Variable in both readings.
        for (i = 1; z[i]; ++i) {
            if (idChar(z[i])) {
                ++n;
            } else if (z[i] == '(' && n > 0) {
                // A parenthesised suffix as in $a(b) belongs to the variable; a space or the end
                // of the text before ")" makes it Refused.
                do {
                    ++i;
                } while (z[i] && !sqliteSpace(z[i]) && z[i] != ')');
                if (z[i] == ')')
                    ++i;
                else
                    *cls = TokenClass::Refused;
                break;
            } else if (z[i] == ':' && z[i + 1] == ':') {
                ++i;
            } else {
                break;
            }
        }
        if (n == 0) *cls = TokenClass::Refused;
        return i;
    }
    case 'x':
    case 'X':
        if (z[1] == '\'') {
            *cls = TokenClass::Blob;
            for (i = 2; isHex(z[i]); ++i) {
            }
            // i stands two past the count of hex digits, so an odd i means an odd number of
            // digits. x'41' stops at 4 and is a Blob; x'4' stops at 3 and is Refused. classOfPg()
            // has no Blob to match it, so either way the readings part.
            if (z[i] != '\'' || i % 2) {
                *cls = TokenClass::Refused;
                while (z[i] && z[i] != '\'')
                    ++i;
            }
            if (z[i]) ++i;
            return i;
        }
        break;
    default:
        break;
    }
    // What is left here, such as '^', a backslash or a control character, begins no SQLite token.
    // One byte is consumed so that scanning goes on.
    if (!idChar(c) || isDigit(c) || c == '$') {
        *cls = TokenClass::Refused;
        return 1;
    }
    for (i = 1; idChar(z[i]); ++i) {
    }
    *cls = TokenClass::Word;
    return i;
}

// Splits the whole text, dropping the white space between tokens and keeping comments. It cannot
// fail: what SQLite would reject becomes a Refused token in its place.
std::vector<Token> sqliteTokens(const QByteArray& text) {
    std::vector<Token> out;
    const auto* z = reinterpret_cast<const unsigned char*>(text.constData());
    for (int i = 0; i < text.size();) {
        if (sqliteSpace(z[i])) {
            ++i;
            continue;
        }
        Token t;
        t.start = i;
        const int n = sqliteToken(z + i, &t.cls);
        // At least one byte is consumed per round and the end is held to the text's size, so the
        // loop finishes and the offsets stay usable for slicing.
        i += std::max(n, 1);
        t.end = std::min(i, int(text.size()));
        out.push_back(t);
    }
    return out;
}

// --- the parse tree ------------------------------------------------------------------------------

QString lastName(const QJsonArray& names) {
    // For the fields of t.c this gives "c". A last part that is not a String node, such as a star,
    // gives an empty string.
    if (names.isEmpty()) return QString();
    return names.last().toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval")).toString();
}

// Joins a qualified name with dots in lower case, as in "pg_catalog.int4"; a part that is not a
// String node becomes "*".
QString joinedNames(const QJsonArray& names) {
    QStringList parts;
    for (const QJsonValue& n : names) {
        const QJsonObject s = n.toObject().value(QLatin1String("String")).toObject();
        parts << (s.contains(QLatin1String("sval")) ? s.value(QLatin1String("sval")).toString()
                                                    : QStringLiteral("*"));
    }
    return parts.join(QLatin1Char('.')).toLower();
}

// Descends through the JSON tree, where a node is mostly an object whose key names its type. It
// only adds to the PgReading it refers to, so the names of several statements pile up in the same
// sets. That object must outlive the walker.
class TreeWalk {
  public:
    explicit TreeWalk(PgReading& out) : out_(out) {}

    // Takes the node type from the statement's key. In a select it sets the plain result columns
    // apart from names used elsewhere. A union keeps its target lists inside its two arms, which
    // are walked the ordinary way, so their columns land in namesUsed.
    void statement(const QJsonObject& stmt) {
        const QString kind = stmt.isEmpty() ? QString() : stmt.constBegin().key();
        out_.kind = kind;
        if (kind == QLatin1String("SelectStmt")) {
            const QJsonObject s = stmt.value(kind).toObject();
            // The plain result columns of the outermost select; everything else is walked as usual.
            for (auto it = s.constBegin(); it != s.constEnd(); ++it) {
                if (it.key() != QLatin1String("targetList")) {
                    walk(it.value());
                    continue;
                }
                for (const QJsonValue& target : it.value().toArray()) {
                    const QJsonObject rt = target.toObject().value(QLatin1String("ResTarget")).toObject();
                    const QJsonObject ref = rt.value(QLatin1String("val")).toObject().value(QLatin1String("ColumnRef")).toObject();
                    const QJsonArray fields = ref.value(QLatin1String("fields")).toArray();
                    // A star ends in a node other than String, so "*" and "t.*" go through walk()
                    // like an expression.
                    if (!ref.isEmpty() && !fields.isEmpty() &&
                        fields.last().toObject().contains(QLatin1String("String"))) {
                        const QString column = lastName(fields).toLower();
                        const QString name = rt.value(QLatin1String("name")).toString().toLower();
                        // "select t.Price as P" gives the pair price and p; without an alias both
                        // halves are price. The qualifier is not kept.
                        out_.plainResults.push_back({column, name.isEmpty() ? column : name});
                        continue;
                    }
                    walk(target);
                }
            }
            return;
        }
        walk(stmt);
    }

    // Records what a node names, then descends into its value as well, so f(g(x)) yields both f
    // and g.
    void walk(const QJsonValue& v) {
        if (v.isArray()) {
            for (const QJsonValue& e : v.toArray())
                walk(e);
            return;
        }
        if (!v.isObject()) return;
        const QJsonObject o = v.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            const QString& key = it.key();
            // A value that is not an object gives an empty node here, and the lookups below then
            // find nothing.
            const QJsonObject node = it.value().toObject();
            if (key == QLatin1String("FuncCall")) {
                const QJsonArray names = node.value(QLatin1String("funcname")).toArray();
                const bool grammars = node.value(QLatin1String("funcformat")).toString() ==
                                      QLatin1String("COERCE_SQL_SYNTAX");
                // trim(a) comes as btrim, its own name.
                QString name = grammars ? lastName(names).toLower() : joinedNames(names);
                if (grammars && name == QLatin1String("btrim")) name = QStringLiteral("trim");
                // "a like b escape c" is like with its escape, as SQLite calls it.
                if (name == QLatin1String("pg_catalog.like_escape")) name = QStringLiteral("like");
                out_.functions.insert(name);
            } else if (key == QLatin1String("RangeVar") ||
                       (key == QLatin1String("relation") && node.contains(QLatin1String("relname")))) {
                // A table read (a RangeVar node), or the one an insert, update or delete writes.
                const QString schema = node.value(QLatin1String("schemaname")).toString();
                const QString name = node.value(QLatin1String("relname")).toString();
                // A name defined by a WITH clause is also a RangeVar where it is read, so it is
                // listed like a table.
                out_.relations.insert((schema.isEmpty() ? name : schema + QLatin1Char('.') + name).toLower());
            } else if (key == QLatin1String("CoalesceExpr")) {
                out_.functions.insert(QStringLiteral("coalesce"));
            } else if (key == QLatin1String("MinMaxExpr")) {
                out_.functions.insert(node.value(QLatin1String("op")).toString().mid(3).toLower()); // IS_GREATEST
            } else if (key == QLatin1String("A_Expr")) {
                // The comparisons SQLite calls as functions.
                const QString k = node.value(QLatin1String("kind")).toString();
                // PostgreSQL gives "not like" the same kind as "like", so both are recorded as
                // like.
                if (k == QLatin1String("AEXPR_NULLIF")) out_.functions.insert(QStringLiteral("nullif"));
                if (k == QLatin1String("AEXPR_LIKE")) out_.functions.insert(QStringLiteral("like"));
                if (k == QLatin1String("AEXPR_ILIKE")) out_.functions.insert(QStringLiteral("ilike"));
                if (k == QLatin1String("AEXPR_SIMILAR")) out_.functions.insert(QStringLiteral("similar to"));
            } else if (key == QLatin1String("SQLValueFunction")) {
                // Cuts off the prefix "SVFOP_": SVFOP_CURRENT_USER becomes current_user.
                out_.valueFunctions.insert(node.value(QLatin1String("op")).toString().mid(6).toLower());
            } else if (key == QLatin1String("TypeCast")) {
                out_.castTypes.insert(joinedNames(
                    node.value(QLatin1String("typeName")).toObject().value(QLatin1String("names")).toArray()));
            } else if (key == QLatin1String("String") && node.contains(QLatin1String("sval"))) {
                // A name of a column reference, a field selection, a column list, an operator or a
                // function: the callers look for the columns they guard among them.
                out_.namesUsed.insert(node.value(QLatin1String("sval")).toString().toLower());
                continue;
            }
            walk(it.value());
        }
    }

  private:
    PgReading& out_;
};

} // namespace

// Text that PostgreSQL rejects returns with its message and parsed false. Empty text is no error:
// it parses with statements 0 and an empty kind.
PgReading readAsPostgres(const QString& sql) {
    PgReading out;
    const QByteArray text = sql.toUtf8();
    PgQueryParseResult r = pg_query_parse(text.constData());
    if (r.error) {
        out.error = QString::fromUtf8(r.error->message);
        pg_query_free_parse_result(r);
        return out;
    }
    // The QByteArray copies the tree's text, so the result can be freed straight after.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(r.parse_tree));
    pg_query_free_parse_result(r);
    const QJsonArray stmts = doc.object().value(QLatin1String("stmts")).toArray();
    out.parsed = doc.isObject();
    out.statements = int(stmts.size());
    if (!out.parsed) {
        out.error = QStringLiteral("无法读取语句");
        return out;
    }
    TreeWalk walk(out);
    for (const QJsonValue& s : stmts) {
        const QJsonObject stmt = s.toObject().value(QLatin1String("stmt")).toObject();
        // The first statement sets kind. Later ones are walked too, so the sets cover "a; b" as a
        // whole while statements tells the caller there were two.
        if (out.kind.isEmpty())
            walk.statement(stmt);
        else
            walk.walk(stmt);
    }
    return out;
}

QString whereReadingsPart(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    std::vector<Token> pg;
    QString error;
    const std::vector<Token> lite = sqliteTokens(text);
    // Cuts 24 bytes, not characters, so the last character may be split and shown as a replacement
    // sign. The excerpt is for display.
    const auto at = [&](int start) {
        return QString::fromUtf8(text.mid(start, 24)).simplified();
    };
    // PostgreSQL cannot scan the text at all, so there is no token to point at and its beginning
    // stands for the place.
    if (!pgTokens(text, &pg, &error)) return at(lite.empty() ? 0 : lite.front().start);
    size_t i = 0;
    for (; i < pg.size() && i < lite.size(); ++i) {
        const Token& p = pg[i];
        const Token& s = lite[i];
        // In "select E'a'" PostgreSQL has a String at 7 and SQLite a Word at 7, so the classes
        // differ and "E'a'" is returned. Two Refused tokens do not match each other either.
        bool same = p.start == s.start && p.cls == s.cls && p.cls != TokenClass::Refused &&
                    !(p.cls == TokenClass::Punct && text[p.start] == ';');
        if (same && p.end != s.end) {
            // "--" ends at a carriage return for PostgreSQL, at the line's end for SQLite: the same
            // when only carriage returns stand between.
            same = p.cls == TokenClass::Comment && p.end < s.end &&
                   std::all_of(text.begin() + p.end, text.begin() + s.end, [](char c) { return c == '\r'; });
        }
        if (!same) return at(std::min(p.start, s.start));
    }
    // One list ended first; what the other still holds is a difference too.
    if (i < pg.size()) return at(pg[i].start);
    if (i < lite.size()) return at(lite[i].start);
    return QString();
}

QString readingsPartRefusal(const QString& where) {
    return QStringLiteral("不允许执行该语句（“%1”处的写法不能确定其读法，请用两种数据库读法相同的写法）").arg(where);
}

} // namespace tarvik
