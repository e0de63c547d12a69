/*
 * Reads SQL text by hand, without a parser, to sort statements for PostgreSQL by kind and to turn
 * :name and ? placeholders into $n. effectOf and readOnlyText go by the first keyword and then by
 * words found further on. endingLimit and translateStatement walk the text from left to right,
 * passing quoted text and comments whole by way of endOfQuoted and endOfComment, so that a
 * semicolon or placeholder inside them counts for nothing. The functions keep no state between
 * calls.
 */
#include "appserver/backend/postgres/pgdatabase_impl.h"

#include "platform/text/sqlquote.h"

#include <algorithm>

namespace tarvik {

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a comment that starts at i: of "--" its line's end, of "/*" (nested as PostgreSQL nests
// them) just past its close, or the text's length; i itself when none starts there.
qsizetype endOfComment(QStringView sql, qsizetype i) {
    const qsizetype n = sql.size();
    if (i + 1 >= n) return i;
    if (sql[i] == u'-' && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        // Stops on the line break itself, not past it, so the caller still sees a blank between
        // the tokens on either side.
        return j < 0 ? n : j;
    }
    if (sql[i] != u'/' || sql[i + 1] != u'*') return i;
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') {
            ++depth;
            j += 2;
        } else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') {
            j += 2;
            if (--depth == 0) break;
        } else {
            ++j;
        }
    }
    return std::min(j, n);
}

} // namespace

namespace pg {

Effect effectOf(QStringView sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Blanks, comments and opening parentheses before the first word.
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == u'('))
            ++i;
        if (sql.mid(i).startsWith(u"--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i).startsWith(u"/*")) {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    // The word ends at the first character that is no ASCII letter, so "select*" gives "select"
    // and the Latin-1 conversion below loses nothing.
    qsizetype e = i;
    while (e < n && sql[e].unicode() < 0x80 && sql[e].isLetter())
        ++e;
    const QByteArray word = sql.mid(i, e - i).toLatin1().toLower();
    const auto among = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
    };
    if (among({"select", "with", "values", "table", "insert", "update", "delete", "merge", "show",
               "explain"})) {
        // "select ... into" makes a table.
        if ((word == "select" || word == "with") &&
            sql.contains(QLatin1String("into"), Qt::CaseInsensitive) &&
            !sql.contains(QLatin1String("insert"), Qt::CaseInsensitive))
            return Effect::Schema;
        // set_config changes a setting from within a query, so such a query counts like a "set".
        return sql.contains(QLatin1String("set_config"), Qt::CaseInsensitive) ? Effect::Session
                                                                              : Effect::None;
    }
    if (among({"begin", "start", "commit", "end", "rollback", "abort", "savepoint", "release", "notify"}))
        return Effect::None;
    if (among({"set", "reset", "prepare", "deallocate", "listen", "unlisten", "declare", "close", "discard",
               "load", "fetch", "move", "execute", "lock"}))
        return Effect::Session;
    // Whatever is not listed, "create" and a text without a first word included, gets the widest
    // effect.
    return Effect::Schema;
}

bool readOnlyText(const QString& sql) {
    // The first keyword decides; "with" writes when its body does.
    const QString t = sql.trimmed().toLower();
    // The keyword must end where it matches: "select(1)" starts with select, "selection" does not.
    auto starts = [&](const char* kw) {
        const QLatin1String k(kw);
        return t.startsWith(k) && (t.size() == k.size() || !isIdentPart(t[k.size()]));
    };
    if (starts("select") || starts("values") || starts("show") || starts("table") || starts("explain"))
        return true;
    if (starts("with")) {
        for (const char* w : {"insert", "update", "delete", "merge"}) {
            qsizetype at = 0;
            while ((at = t.indexOf(QLatin1String(w), at)) >= 0) {
                // Whole words count, so a column last_update leaves the query read-only, since the
                // underscore before "update" is part of a name. The search does not look at
                // quotes: the word inside a literal also makes the answer false.
                const bool before = at == 0 || !isIdentPart(t[at - 1]);
                const qsizetype end = at + qsizetype(qstrlen(w));
                const bool after = end >= t.size() || !isIdentPart(t[end]);
                if (before && after) return false;
                at = end;
            }
        }
        return true;
    }
    return false;
}

// Finds a row limit that closes the outermost query, by keeping its last four tokens and matching
// them against "limit n" or "limit n offset m". "limit 20" gives param 0 and rows 20; "limit $2
// offset 10" gives param 2 and rows -1. The outputs hold a result only when true is returned, as a
// failed number may already have written to them.
bool endingLimit(const QString& sql, int* param, qint64* rows) {
    QStringList last; // the last tokens at the outermost level, up to four
    const auto add = [&last](QString t) {
        if (last.size() == 4) last.removeFirst();
        last << std::move(t);
    };
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (const qsizetype end = endOfComment(sql, i); end > i) {
            i = end;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = endOfQuoted(sql, i);
            // A backslash may be an escape that moves the end of the quote, so the answer is no
            // rather than a guess.
            if (QStringView(sql).mid(i, end - i).contains(u'\\')) return false;
            // Quoted text leaves a mere mark, so a column named "limit" in quotes is not taken for
            // the keyword.
            if (depth == 0) add(QStringLiteral("'"));
            i = end;
        } else if (c == u'$') {
            qsizetype j = i + 1;
            while (j < n && sql[j] >= u'0' && sql[j] <= u'9')
                ++j;
            // A dollar sign without digits may open a dollar quote, which this scan does not
            // follow.
            if (j == i + 1) return false;
            if (depth == 0) add(sql.mid(i, j - i));
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            if (depth == 0) add(sql.mid(i, j - i).toLower());
            i = j;
        } else {
            // Closing before the token is added and opening after it puts both parentheses at the
            // outer level and their content below it. A query ending in "(select a from t limit
            // 5)" thus ends in the tokens ( and ), and the inner limit is not found.
            if (c == u')') --depth;
            if (depth == 0) add(QString(c));
            if (c == u'(') ++depth;
            ++i;
        }
    }
    // A number of rows, or the parameter of one.
    const auto count = [](const QString& t, int* param, qint64* rows) {
        bool ok = false;
        if (t.startsWith(u'$')) {
            *param = t.mid(1).toInt(&ok);
            *rows = -1;
            return ok && *param >= 1;
        }
        if (t.isEmpty() || !std::all_of(t.cbegin(), t.cend(), [](QChar d) { return d >= u'0' && d <= u'9'; }))
            return false;
        *param = 0;
        *rows = t.toLongLong(&ok);
        return ok;
    };
    if (depth != 0) return false;
    const qsizetype k = last.size();
    if (k >= 2 && last[k - 2] == QLatin1String("limit")) return count(last[k - 1], param, rows);
    int offsetParam = 0;
    qint64 offsetRows = 0;
    // The offset is checked to be a number or parameter, but its value is dropped.
    if (k == 4 && last[0] == QLatin1String("limit") && last[2] == QLatin1String("offset") &&
        count(last[3], &offsetParam, &offsetRows))
        return count(last[1], param, rows);
    return false;
}

} // namespace pg

// Cuts the first statement off at a semicolon and numbers its placeholders. The names list stays
// as long as the highest number given out, with an empty entry for each number that came from a
// question mark: "a = :x and b = ? and c = :x" becomes $1, $2, $3 with the names x, empty, x.
PgStatementText translateStatement(const QString& sql) {
    PgStatementText out;
    QString text;
    text.reserve(sql.size());
    int highest = 0;
    bool meaningful = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        text += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u';') {
            out.rest = sql.mid(i + 1);
            ++i;
            break;
        }
        if (c == u'\'' || c == u'"') {
            meaningful = true;
            copyUntil(endOfQuoted(sql, i));
            continue;
        }
        // Comments are copied but do not make the statement meaningful.
        if (const qsizetype end = endOfComment(sql, i); end > i) {
            copyUntil(end);
            continue;
        }
        if (c == u'$') {
            // A dollar quote: $$ ... $$ or $tag$ ... $tag$.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // A tag cannot begin with a digit, so "$1$" opens no quote.
            if (j < n && sql[j] == u'$' && !(j > i + 1 && sql[i + 1].isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype close = sql.indexOf(tag, j + 1);
                meaningful = true;
                copyUntil(close < 0 ? n : close + tag.size());
                continue;
            }
        }
        // Both colons of a cast go at once; otherwise the second one in "a::text" would start a
        // parameter named text.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            copyUntil(i + 2);
            continue;
        }
        // A colon right after a name or number is no placeholder, which leaves an array slice such
        // as "a[1:n]" alone.
        if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1]) && !(i > 0 && isIdentPart(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // Each use of a name is a parameter of its own, bound to the same value: PostgreSQL deduces
            // a type per parameter, and one name used where a text and where a varchar is expected
            // (an insert's select list and its condition) would give it two.
            const QString name = sql.mid(i + 1, j - i - 1);
            const int index = ++highest;
            while (out.names.size() < index)
                out.names << QString();
            out.names[index - 1] = name;
            text += QLatin1Char('$') + QString::number(index);
            meaningful = true;
            i = j;
            continue;
        }
        // The operators ?| and ?& are left as they are.
        if (c == u'?' && !(i + 1 < n && (sql[i + 1] == u'|' || sql[i + 1] == u'&'))) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit() && sql[j].unicode() < 0x80)
                ++j;
            int index = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : highest + 1;
            // Zero, a number out of range and one too long for an int (toInt gives 0) are numbered
            // like a bare question mark. "?, ?5, ?" becomes $1, $5, $6.
            if (index < 1 || index > 32766) index = highest + 1;
            highest = std::max(highest, index);
            while (out.names.size() < highest)
                out.names << QString();
            text += QLatin1Char('$') + QString::number(index);
            meaningful = true;
            i = j;
            continue;
        }
        if (!c.isSpace()) meaningful = true;
        text += c;
        ++i;
    }
    // Blanks and comments alone leave the text unset, while rest may still hold further
    // statements.
    if (meaningful) out.text = text;
    return out;
}

} // namespace tarvik
