#include "app/tests/formsources.h"

#include "buildpaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace tarvik::testing {

namespace {

// The folders whose units make the client's forms.
const char* const kFormFolders[] = {"administration", "care",      "contracts",  "core",      "dealerlink",
                                    "decorations",    "devices",   "insurance",  "orders",    "organisation",
                                    "pricing",        "programmes", "prospects", "reports",   "stock",
                                    "usedcars"};
// The units that make the right checks themselves (the check, its installation into the actions, the
// function tree's table of the lists' codes), not a form's check of its own.
const char* const kMachinery[] = {"core/sharedroutines.cpp", "core/sharedroutines.h", "core/formrules.cpp",
                                  "core/dispatch.cpp"};

QString readSource(const QString& path) {
    QFile f(QStringLiteral(TARVIK_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The units of the forms' folders with one of the suffixes, tests left out, as paths under the root.
QStringList formUnits(const QStringList& suffixes, bool withPlatform = false) {
    QStringList folders;
    for (const char* f : kFormFolders)
        folders << QString::fromLatin1(f);
    if (withPlatform) folders << QStringLiteral("platform");
    const QString root = QStringLiteral(TARVIK_SOURCE_DIR "/");
    QStringList units;
    for (const QString& folder : folders) {
        QDirIterator it(root + folder, suffixes, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(root.size());
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("testing/"))) continue;
            units << path;
        }
    }
    units.sort();
    return units;
}

// A unit's text and the same text with comments and the contents of string and character literals
// blanked out, so that brackets can be counted in the code alone.
struct Unit {
    QString path;
    QString text;
    QString code;

    explicit Unit(const QString& p) : path(p), text(readSource(p)), code(text) {
        const int n = text.size();
        for (int i = 0; i < n;) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
                for (; i < n && text.at(i) != QLatin1Char('\n'); ++i)
                    code[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
                const int end = text.indexOf(QLatin1String("*/"), i + 2);
                const int stop = end < 0 ? n : end + 2;
                for (; i < stop; ++i)
                    if (text.at(i) != QLatin1Char('\n')) code[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('R') && i + 1 < n && text.at(i + 1) == QLatin1Char('"') &&
                       (i == 0 || !text.at(i - 1).isLetterOrNumber())) {
                const int open = text.indexOf(QLatin1Char('('), i + 2);
                const QString delimiter = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const int end = text.indexOf(delimiter, open);
                const int stop = end < 0 ? n : end + delimiter.size();
                for (int j = i + 2; j < stop - 1; ++j)
                    if (text.at(j) != QLatin1Char('\n')) code[j] = QLatin1Char(' ');
                i = stop;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                int j = i + 1;
                for (; j < n && text.at(j) != c && text.at(j) != QLatin1Char('\n'); ++j) {
                    if (text.at(j) == QLatin1Char('\\')) code[j++] = QLatin1Char(' ');
                    if (j < n) code[j] = QLatin1Char(' ');
                }
                i = j + 1;
            } else {
                ++i;
            }
        }
    }

    int lineOf(int at) const { return int(text.left(at).count(QLatin1Char('\n'))) + 1; }

    // The bracket opening the innermost bracketed span around at, searching back from at; -1 at the
    // start of a definition (a brace opened on a line that starts at its first column).
    int enclosingOpen(int at) const {
        int depth = 0;
        for (int i = at - 1; i >= 0; --i) {
            const QChar c = code.at(i);
            if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                ++depth;
            } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
                if (depth > 0) {
                    --depth;
                    continue;
                }
                if (c == QLatin1Char('{') && definitionStarts(i)) return -1;
                return i;
            }
        }
        return -1;
    }
    bool definitionStarts(int brace) const {
        const int lineStart = code.lastIndexOf(QLatin1Char('\n'), brace) + 1;
        return lineStart < code.size() && !code.at(lineStart).isSpace() &&
               code.at(lineStart) != QLatin1Char('}');
    }
    // The bracket closing the one opened at open.
    int matchingClose(int open) const {
        int depth = 0;
        for (int i = open; i < code.size(); ++i) {
            const QChar c = code.at(i);
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) &&
                     --depth == 0)
                return i;
        }
        return code.size();
    }
    // The depth of at inside the span opened at open (0: among the span's own arguments).
    int depthIn(int open, int at) const {
        int depth = 0;
        for (int i = open + 1; i < at; ++i) {
            const QChar c = code.at(i);
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
                --depth;
        }
        return depth;
    }
};

// A literal as the code writes it: "…", or wrapped in one of the string makers.
const QRegularExpression& literal() {
    static const QRegularExpression re(QStringLiteral(
        R"re((?:\b(?:QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|S)\s*\(\s*)?"([^"\\\n]*)"\s*\)?)re"));
    return re;
}
// The text of a literal standing alone (spaces aside), else a null string.
QString literalValue(const QString& expression) {
    static const QRegularExpression whole(QStringLiteral(
        R"re(^\s*(?:(?:QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|S)\s*\(\s*"([^"\\\n]*)"\s*\)|"([^"\\\n]*)")\s*$)re"));
    const auto m = whole.match(expression);
    if (!m.hasMatch()) return QString();
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}
// The text of a literal, or of a constant of the unit named instead (kOpenRight, or
// QLatin1String(kOpenRight) for a constant written as "…"), else a null string.
QString literalOrConstant(const Unit& u, const QString& expression) {
    const QString value = literalValue(expression);
    if (!value.isNull()) return value;
    static const QRegularExpression named(QStringLiteral(
        R"(^\s*(?:(?:QLatin1String|QString::fromLatin1|QString::fromUtf8|QStringLiteral)\s*\(\s*)?(\w+)\s*\)?\s*$)"));
    const auto m = named.match(expression);
    if (!m.hasMatch()) return QString();
    const QRegularExpression defined(
        QStringLiteral(R"re(\b%1\s*=\s*("[^"\n]*"))re").arg(QRegularExpression::escape(m.captured(1))));
    const auto d = defined.match(u.text);
    return d.hasMatch() ? literalValue(d.captured(1)) : QString();
}

bool looksLikeRight(const QString& s) {
    static const QRegularExpression re(QStringLiteral(R"(^[BRS][0-9][0-9A-Z)]{3,9}$)"));
    return re.match(s).hasMatch();
}
bool isCaption(const QString& s) {
    if (s.isEmpty() || s.size() > 12) return false;
    for (const QChar c : s)
        if (c.unicode() < 0x2e80) return false;
    return true;
}

// Whether the parenthesis at open is a string maker's (QStringLiteral("…")).
bool isMaker(const Unit& u, int open) {
    static const QRegularExpression maker(QStringLiteral(
        R"((?:\bQStringLiteral|\bQLatin1String|QString::fromUtf8|QString::fromLatin1|\bS)\s*$)"));
    return maker.match(u.code.mid(std::max(0, open - 24), std::min(open, 24))).hasMatch();
}

// The caption of the call opened at open: its .caption, or the first caption-like literal among its
// own arguments.
QString callCaption(const Unit& u, int open) {
    if (u.code.at(open) != QLatin1Char('(')) return QString();
    const int close = u.matchingClose(open);
    const QString args = u.text.mid(open, close - open);
    static const QRegularExpression declared(QStringLiteral(R"(\.caption\s*=\s*)"));
    for (auto m = declared.globalMatch(args); m.hasNext();) {
        const auto c = m.next();
        const int at = open + int(c.capturedEnd());
        if (u.depthIn(open, at) > 1) continue;
        const auto lit = literal().match(u.text, at, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
        if (lit.hasMatch() && isCaption(lit.captured(1))) return lit.captured(1);
    }
    for (auto m = literal().globalMatch(args); m.hasNext();) {
        const auto lit = m.next();
        const int at = open + int(lit.capturedStart());
        if (u.depthIn(open, at) == 0 && isCaption(lit.captured(1))) return lit.captured(1);
    }
    return QString();
}

// The caption of the innermost call around at that names one, up to the definition at holds in.
QString captionAround(const Unit& u, int at) {
    for (int open = u.enclosingOpen(at); open >= 0; open = u.enclosingOpen(open)) {
        const QString caption = callCaption(u, open);
        if (!caption.isEmpty()) return caption;
    }
    return QString();
}

// The function whose definition holds at: its class (empty for a free function) and name; the name
// empty when none, or for a constructor (whose callers make the form rather than run an action of it).
struct Function {
    QString cls, name;
};
Function functionAround(const Unit& u, int at) {
    int brace = -1, depth = 0;
    for (int i = at - 1; i >= 0 && brace < 0; --i) {
        const QChar c = u.code.at(i);
        if (c == QLatin1Char('}')) ++depth;
        if (c != QLatin1Char('{')) continue;
        if (depth > 0)
            --depth;
        else if (u.definitionStarts(i))
            brace = i;
    }
    if (brace < 0) return {};
    const int lineStart = u.code.lastIndexOf(QLatin1Char('\n'), brace) + 1;
    static const QRegularExpression name(QStringLiteral(R"((?:(\w+)::)?(\w+)\s*\()"));
    const auto m = name.match(u.code.mid(lineStart, brace - lineStart));
    if (!m.hasMatch() || m.captured(1) == m.captured(2)) return {};
    return {m.captured(1), m.captured(2)};
}

QStringList captionsOfCheck(const QVector<Unit>& units, const Unit& u, int at, int hops = 2);

// The captions of what runs the function: those around the calls of it in the units defining its
// class's members, or for a free function in the units of its folder.
QStringList captionsOfCallers(const QVector<Unit>& units, const Unit& u, const Function& function, int hops) {
    if (function.name.isEmpty() || hops == 0) return {};
    const QString folder = u.path.section(QLatin1Char('/'), 0, 0);
    const QRegularExpression call(
        QStringLiteral(R"((?<![\w~])%1\b)").arg(QRegularExpression::escape(function.name)));
    QStringList captions;
    for (const Unit& other : units) {
        if (!other.path.endsWith(QLatin1String(".cpp"))) continue;
        if (function.cls.isEmpty() ? other.path.section(QLatin1Char('/'), 0, 0) != folder
                                   : !other.code.contains(function.cls + QLatin1String("::")))
            continue;
        for (auto m = call.globalMatch(other.code); m.hasNext();) {
            const int at = int(m.next().capturedStart());
            const int lineStart = other.code.lastIndexOf(QLatin1Char('\n'), at) + 1;
            if (!other.code.at(lineStart).isSpace()) continue; // its definition, not a call
            captions << captionsOfCheck(units, other, at, hops - 1);
        }
    }
    captions.removeDuplicates();
    return captions;
}

// The captions of the buttons or menus that run the check at: the call around it that names one, else
// the captions around the calls of the function it stands in.
QStringList captionsOfCheck(const QVector<Unit>& units, const Unit& u, int at, int hops) {
    const QString caption = captionAround(u, at);
    if (!caption.isEmpty()) return {caption};
    return captionsOfCallers(units, u, functionAround(u, at), hops);
}

const QVector<Unit>& formUnitTexts() {
    static const QVector<Unit> units = [] {
        QVector<Unit> all;
        for (const QString& path : formUnits({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            bool machinery = false;
            for (const char* m : kMachinery)
                machinery = machinery || path == QLatin1String(m);
            if (!machinery) all.append(Unit(path));
        }
        return all;
    }();
    return units;
}

// The first argument of the call whose parenthesis opens at open.
QString firstArgument(const Unit& u, int open) {
    int depth = 0;
    for (int i = open + 1; i < u.code.size(); ++i) {
        const QChar c = u.code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth == 0) return u.text.mid(open + 1, i - open - 1);
            --depth;
        }
        if (c == QLatin1Char(',') && depth == 0) return u.text.mid(open + 1, i - open - 1);
    }
    return QString();
}

// The value of a designated initializer starting at at, up to the next ',' or the closing brace.
QString initializerValue(const Unit& u, int at) {
    int depth = 0;
    for (int i = at; i < u.code.size(); ++i) {
        const QChar c = u.code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth == 0) return u.text.mid(at, i - at);
            --depth;
        }
        if (c == QLatin1Char(',') && depth == 0) return u.text.mid(at, i - at);
    }
    return QString();
}

struct Scan {
    QVector<SourceRightCheck> checks;
    QHash<QString, int> computed;
};

const Scan& scan() {
    static const Scan result = [] {
        Scan s;
        const QVector<Unit>& units = formUnitTexts();
        static const QRegularExpression checkCall(QStringLiteral(R"(\bCheckCzyQx\s*\()"));
        static const QRegularExpression runAction(QStringLiteral(R"(\bRunAction\s*\()"));
        static const QRegularExpression rightCode(QStringLiteral(R"(\.rightCode\s*=\s*)"));
        for (const Unit& u : units) {
            QSet<int> seen; // offsets of the literals already taken
            const auto add = [&](const QString& right, const QStringList& captions, int at) {
                for (const QString& caption : captions.isEmpty() ? QStringList{QString()} : captions)
                    s.checks.append({right.toUpper(), caption, u.path, u.lineOf(at)});
            };
            for (auto m = checkCall.globalMatch(u.code); m.hasNext();) {
                const auto c = m.next();
                const int open = int(c.capturedEnd()) - 1;
                const QString argument = firstArgument(u, open);
                const QString right = literalOrConstant(u, argument);
                if (!looksLikeRight(right)) {
                    ++s.computed[u.path];
                    continue;
                }
                seen.insert(open + 1 + int(argument.indexOf(QLatin1Char('"'))));
                add(right, captionsOfCheck(units, u, int(c.capturedStart())), int(c.capturedStart()));
            }
            for (auto m = rightCode.globalMatch(u.code); m.hasNext();) {
                const auto c = m.next();
                const int at = int(c.capturedEnd());
                const QString value = initializerValue(u, at);
                const QString right = literalValue(value);
                if (!looksLikeRight(right)) continue; // a helper's parameter: its callers' literals are read
                seen.insert(at + int(value.indexOf(QLatin1Char('"'))));
                add(right, captionsOfCheck(units, u, at), at);
            }
            for (auto m = runAction.globalMatch(u.code); m.hasNext();) {
                const auto c = m.next();
                const QString options = firstArgument(u, int(c.capturedEnd()) - 1);
                const int code = int(options.indexOf(QLatin1String(".rightCode")));
                if (code < 0) continue;
                static const QRegularExpression assigned(QStringLiteral(R"(^\.rightCode\s*=\s*)"));
                const auto a = assigned.match(options.mid(code));
                const QString value =
                    options.mid(code + int(a.capturedLength())).section(QLatin1Char(','), 0, 0);
                if (!looksLikeRight(literalValue(value.section(QLatin1Char('}'), 0, 0))))
                    ++s.computed[u.path];
            }
            // A right code handed to a call beside the caption of the action it makes.
            for (auto m = literal().globalMatch(u.text); m.hasNext();) {
                const auto lit = m.next();
                const int quote = int(u.text.indexOf(QLatin1Char('"'), lit.capturedStart()));
                if (!looksLikeRight(lit.captured(1)) || seen.contains(quote)) continue;
                if (u.code.at(quote) != QLatin1Char('"')) continue; // inside a comment
                int open = u.enclosingOpen(quote);
                if (open > 0 && isMaker(u, open)) open = u.enclosingOpen(open);
                if (open < 0 || u.code.at(open) != QLatin1Char('(')) continue;
                const QString caption = callCaption(u, open);
                if (!caption.isEmpty()) add(lit.captured(1), {caption}, quote);
            }
        }
        return s;
    }();
    return result;
}

struct Classes {
    QHash<QString, QString> forms;
    QStringList bases;
    QSet<QString> all; // every class of the headers that derives from another
};

const Classes& classes() {
    static const Classes result = [] {
        static const QRegularExpression derived(
            QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:tarvik::)?(\w+))"));
        QHash<QString, QString> baseOf, headerOf;
        for (const QString& path : formUnits({QStringLiteral("*.h")}, true)) {
            const Unit u(path);
            for (auto m = derived.globalMatch(u.code); m.hasNext();) {
                const auto c = m.next();
                baseOf.insert(c.captured(1), c.captured(2));
                headerOf.insert(c.captured(1), path);
            }
        }
        static const QSet<QString> roots = {QStringLiteral("WorkForm"), QStringLiteral("EntryForm"),
                                            QStringLiteral("ListDialog")};
        Classes c;
        for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it)
            c.all.insert(it.key());
        for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
            QString cls = it.key();
            for (int depth = 0; depth < 10 && baseOf.contains(cls); ++depth) {
                cls = baseOf.value(cls);
                if (roots.contains(cls)) {
                    c.forms.insert(it.key(), headerOf.value(it.key()));
                    break;
                }
            }
        }
        QSet<QString> bases;
        for (const QString& b : baseOf)
            bases.insert(b);
        // Classes a unit keeps to itself derive from the forms of the headers too.
        for (const Unit& u : formUnitTexts())
            if (u.path.endsWith(QLatin1String(".cpp")))
                for (auto m = derived.globalMatch(u.code); m.hasNext();)
                    bases.insert(m.next().captured(2));
        c.bases = QStringList(bases.cbegin(), bases.cend());
        c.bases.sort();
        return c;
    }();
    return result;
}

} // namespace

QVector<SourceRightCheck> SourceRightChecks() {
    return scan().checks;
}

QHash<QString, int> ComputedRightChecks() {
    return scan().computed;
}

QStringList UnitsMaking(const QString& className) {
    const QString name = QRegularExpression::escape(className);
    const QRegularExpression made(
        QStringLiteral(
            R"((?:\bnew\s+(?:tarvik::)?%1\b|\bmake_(?:unique|shared)<(?:tarvik::)?%1>|(?<![\w:~])%1\s+\w+\s*[({;]))")
            .arg(name));
    QStringList units;
    for (const Unit& u : formUnitTexts())
        if (u.path.endsWith(QLatin1String(".cpp")) && u.code.contains(made)) units << u.path;
    return units;
}

QVector<NamedForm> FormsNamedInSources() {
    QVector<NamedForm> named;
    static const QRegularExpression quoted(QStringLiteral(R"re("(?:tarvik::)?(\w+)")re"));
    static const QRegularExpression notOpening(
        QStringLiteral(R"((?:setObjectName|\.add)\s*\(\s*(?:QStringLiteral|QLatin1String|S)?\s*\(?\s*$)"));
    for (const Unit& u : formUnitTexts()) {
        for (auto m = quoted.globalMatch(u.text); m.hasNext();) {
            const auto c = m.next();
            const int quote = int(c.capturedStart());
            if (!classes().all.contains(c.captured(1)) || u.code.at(quote) != QLatin1Char('"')) continue;
            const int lineStart = int(u.code.lastIndexOf(QLatin1Char('\n'), quote)) + 1;
            if (u.code.mid(lineStart, quote - lineStart).contains(notOpening)) continue;
            named.append({c.captured(1), u.path + QLatin1Char(':') + QString::number(u.lineOf(quote))});
        }
    }
    return named;
}

QHash<QString, QString> FormClassesInSources() {
    return classes().forms;
}

QStringList BaseClassesInSources() {
    return classes().bases;
}

} // namespace tarvik::testing
