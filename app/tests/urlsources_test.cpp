// No product source makes a web or FTP address by writing a scheme before text of its own at run
// time ("http://" + host + url, "http://%1/…".arg(…), prepend("https://")): every such address is
// built by UrlOnHost (platform/win/safepaths.h), which keeps it on its host whatever the text holds.
#include "buildpaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The unit that builds the addresses, and so writes the schemes itself.
const char* const kHelper = "platform/win/safepaths.cpp";

// A string literal of a unit's code: where it stands and what it holds (escapes as written).
struct Literal {
    qsizetype begin = 0, end = 0; // the opening quote (or the R of a raw string), past the closing one
    QString text;
};

// The code of a unit with its comments blanked, and its string literals.
struct Code {
    QString text;
    QVector<Literal> literals;
};

Code readCode(const QString& source) {
    Code out{source, {}};
    QString& t = out.text;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = t.at(i);
        if (c == u'/' && i + 1 < n && t.at(i + 1) == u'/') {
            for (; i < n && t.at(i) != u'\n'; ++i)
                t[i] = u' ';
        } else if (c == u'/' && i + 1 < n && t.at(i + 1) == u'*') {
            const qsizetype end = t.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (t.at(i) != u'\n') t[i] = u' ';
        } else if (c == u'R' && i + 1 < n && t.at(i + 1) == u'"' &&
                   (i == 0 || !t.at(i - 1).isLetterOrNumber())) {
            const qsizetype open = t.indexOf(u'(', i + 2);
            if (open < 0) break;
            const QString delimiter = u')' + t.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = t.indexOf(delimiter, open);
            const qsizetype stop = close < 0 ? n : close + delimiter.size();
            out.literals.push_back({i, stop, t.mid(open + 1, (close < 0 ? n : close) - open - 1)});
            i = stop;
        } else if (c == u'\'') {
            for (++i; i < n && t.at(i) != u'\'' && t.at(i) != u'\n'; ++i)
                if (t.at(i) == u'\\') ++i;
            ++i;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            for (; j < n && t.at(j) != u'"' && t.at(j) != u'\n'; ++j)
                if (t.at(j) == u'\\') ++j;
            out.literals.push_back({i, j + 1, t.mid(i + 1, j - i - 1)});
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The literals of a unit's code that put a scheme before text of its own: the literal starts with
// the scheme and is joined to something ("+" either side, prepend, an "%1" for arg()), or is the bare
// scheme outside a comparison (kept for a later join). A complete address, or a scheme looked for in
// text (startsWith and the like), is none.
QStringList schemeJoins(const QString& source) {
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp)://"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    // The wrappers a literal stands in ("QStringLiteral(", "QLatin1String(", …) and what stands before.
    static const QRegularExpression before(QStringLiteral(
        "(\\+|\\bprepend|\\binsert|\\bstartsWith|\\bendsWith|\\bcontains|\\bindexOf|\\bcompare|==|!=)?"
        "\\s*\\(?\\s*(?:[A-Za-z_][\\w:]*\\s*\\(\\s*)?(?:u8|u|L)?$"));
    static const QRegularExpression after(QStringLiteral("^[\\s)]*(\\+(?!\\+)|\\.arg\\b|,\\s*Qt::Case)?"));
    const Code code = readCode(source);
    QStringList out;
    for (const Literal& l : code.literals) {
        if (!l.text.contains(scheme)) continue;
        const QString bare = l.text.mid(l.text.indexOf(QLatin1String("://")) + 3);
        const QString head =
            code.text.mid(std::max<qsizetype>(0, l.begin - 60), std::min<qsizetype>(60, l.begin));
        const QString tail = code.text.mid(l.end, 40);
        const QString ahead = before.match(head).captured(1);
        const QString next = after.match(tail).captured(1);
        const bool looked = ahead == QLatin1String("startsWith") || ahead == QLatin1String("endsWith") ||
                            ahead == QLatin1String("contains") || ahead == QLatin1String("indexOf") ||
                            ahead == QLatin1String("compare") || ahead == QLatin1String("==") ||
                            ahead == QLatin1String("!=") || next.startsWith(u',');
        const bool joined = ahead == QLatin1String("+") || ahead == QLatin1String("prepend") ||
                            ahead == QLatin1String("insert") || next == QLatin1String("+") ||
                            next == QLatin1String(".arg") || l.text.contains(placeholder);
        if (joined || (bare.isEmpty() && !looked)) {
            const qsizetype line = code.text.left(l.begin).count(u'\n') + 1;
            out << QStringLiteral("%1: \"%2\"").arg(line).arg(l.text);
        }
    }
    return out;
}

// The units of the programs (tests, test fixtures, benchmarks and tools left out), under the root.
QStringList productUnits() {
    const QString root = QStringLiteral(TARVIK_SOURCE_DIR "/");
    static const QSet<QString> outside{QStringLiteral("bench"), QStringLiteral("build"),
                                       QStringLiteral("cmake"), QStringLiteral("testing"),
                                       QStringLiteral("tools")};
    QStringList units;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(root.size());
        const QStringList parts = path.split(u'/');
        if (parts.size() < 2 || outside.contains(parts.first()) || parts.first().startsWith(u'.') ||
            parts.first().startsWith(QLatin1String("build")) || parts.contains(QStringLiteral("tests")) ||
            parts.contains(QStringLiteral("testing")))
            continue;
        units << path;
    }
    units.sort();
    return units;
}

} // namespace

// The check itself finds the joins it is meant to find, and no constant address or scheme test.
TEST(UrlSources, TheCheckFindsEveryJoinOfASchemeAndText) {
    const struct {
        const char* code;
        bool joined;
    } cases[] = {
        {R"(return QStringLiteral("http://") + host + url;)", true},
        {R"(t->target = "ftp://" + host.toUtf8() + ':' + port;)", true},
        {R"(const QUrl url = QUrl::fromEncoded("http://" + host.toUtf8() + target);)", true},
        {R"(return QStringLiteral("http://127.0.0.1:%1/icream/servlet").arg(port);)", true},
        {R"(if (!root.contains(QStringLiteral("://"))) root.prepend(QStringLiteral("http://"));)", true},
        {R"(host = QStringLiteral("https://") +
               host;)",
         true},
        {R"(const QString scheme = QLatin1String("http://");)", true},
        {R"(QUrl u(QString::fromLatin1("http://%1").arg(h));)", true},
        {R"(const QString a = prefix + QStringLiteral("http://x.org/");)", true},
        {R"(return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);)", false},
        {R"(if (text == QLatin1String("http://")) return;)", false},
        {R"(w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), x);)", false},
        {R"(const QUrl help(QStringLiteral("http://help.example/index.html"));)", false},
        {R"(// return QStringLiteral("http://") + host;)", false},
        {R"(/* "ftp://" + host */ int x = 0;)", false},
        {R"(tell(S("上传页面的地址必须以 https:// 开头。"));)", false},
        {R"(const QUrl url = UrlOnHost(host, path);)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!schemeJoins(QString::fromUtf8(c.code)).isEmpty(), c.joined) << c.code;
}

TEST(UrlSources, NoProductSourceWritesASchemeBeforeTextOfItsOwn) {
    const QStringList units = productUnits();
    ASSERT_GT(units.size(), 500);
    QStringList found;
    for (const QString& unit : units) {
        if (unit == QLatin1String(kHelper)) continue;
        QFile f(QStringLiteral(TARVIK_SOURCE_DIR "/") + unit);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << unit.toStdString();
        for (const QString& join : schemeJoins(QString::fromUtf8(f.readAll())))
            found << unit + QLatin1Char(':') + join;
    }
    EXPECT_TRUE(found.isEmpty()) << "addresses made by hand, not by UrlOnHost:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    // The helper itself is among the units read, and builds its addresses from the scheme's name.
    EXPECT_TRUE(units.contains(QLatin1String(kHelper)));
}
