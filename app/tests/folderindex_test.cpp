// The folder indexes: every form class a subsystem registers is named in the README.md of its
// folder, so that someone looking for a caption or a class finds its unit in one look. Every
// document form saves through the platform's save path or says beside its own save why not. And no
// form catches an error to show a fixed failure text without the server's reason.
#include "administration/adminforms.h"
#include "buildpaths.h"
#include "care/careforms.h"
#include "contracts/contractforms.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "dealerlink/dealerlinkforms.h"
#include "decorations/decorationforms.h"
#include "devices/deviceforms.h"
#include "insurance/insuranceforms.h"
#include "orders/orderforms.h"
#include "organisation/organisationforms.h"
#include "pricing/pricingforms.h"
#include "programmes/programmeforms.h"
#include "prospects/prospectforms.h"
#include "reports/reportforms.h"
#include "stock/stockforms.h"
#include "usedcars/usedcarforms.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <iterator>

using namespace tarvik;

namespace {

struct Registration {
    const char* folder;
    const char* name;
    void (*registerForms)();
};

// Each registration of the client program with the folder whose index names its forms.
const Registration kRegistrations[] = {
    {"core", "RegisterCoreForms", RegisterCoreForms},
    {"administration", "RegisterAdminForms", RegisterAdminForms},
    {"pricing", "RegisterPricingForms", RegisterPricingForms},
    {"stock", "RegisterStockForms", RegisterStockForms},
    {"prospects", "RegisterProspectForms", RegisterProspectForms},
    {"contracts", "RegisterContractForms", RegisterContractForms},
    {"decorations", "RegisterDecorationForms", RegisterDecorationForms},
    {"devices", "RegisterDeviceForms", RegisterDeviceForms},
    {"orders", "RegisterOrderForms", RegisterOrderForms},
    {"insurance", "RegisterInsuranceForms", RegisterInsuranceForms},
    {"care", "RegisterCareForms", RegisterCareForms},
    {"usedcars", "RegisterUsedCarForms", RegisterUsedCarForms},
    {"reports", "RegisterReportForms", RegisterReportForms},
    {"programmes", "RegisterProgrammeForms", RegisterProgrammeForms},
    {"organisation", "RegisterOrganisationForms", RegisterOrganisationForms},
    {"dealerlink", "RegisterDealerLinkForms", RegisterDealerLinkForms},
};

QString sourceFile(const QString& path) {
    QFile f(QStringLiteral(TARVIK_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The code of a source: comments and the contents of string and character literals blanked (each
// character a space, line breaks kept, so that a place in the code is the same place in the source),
// so that a name in a comment or a message is no call.
QString codeOnly(const QString& source) {
    QString code = source;
    enum { Code, Line, Block, Text, Char } at = Code;
    const auto blank = [&](int i) {
        if (i < code.size() && code.at(i) != QLatin1Char('\n')) code[i] = QLatin1Char(' ');
    };
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i), next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (at) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/'))
                at = Line, blank(i), blank(++i);
            else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
                at = Block, blank(i), blank(++i);
            else if (c == QLatin1Char('"'))
                at = Text;
            else if (c == QLatin1Char('\'') && !(i > 0 && source.at(i - 1).isLetterOrNumber()))
                at = Char;
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                at = Code;
            else
                blank(i);
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/'))
                at = Code, blank(i), blank(++i);
            else
                blank(i);
            break;
        case Text:
        case Char:
            if (c == QLatin1Char('\\'))
                blank(i), blank(++i);
            else if (c == QLatin1Char(at == Text ? '"' : '\''))
                at = Code;
            else
                blank(i);
            break;
        }
    }
    return code;
}

// A catch clause of the code: where it starts, its head's declaration ("const Error& e", "..."), its
// body (between its braces) and the block of the try it belongs to.
struct CatchClause {
    int start = 0, end = 0;
    QString declaration, body, tryBlock;
};

// The index of the bracket that opens the one closing at `close`, reading backwards; -1 if none.
int openingOf(const QString& code, int close, QChar open) {
    const QChar closing = code.at(close);
    for (int i = close, depth = 0; i >= 0; --i) {
        if (code.at(i) == closing)
            ++depth;
        else if (code.at(i) == open && --depth == 0)
            return i;
    }
    return -1;
}

// The last word before `at` (spaces skipped) and where it starts.
QString wordBefore(const QString& code, int at, int* start) {
    int end = at;
    while (end > 0 && code.at(end - 1).isSpace())
        --end;
    int begin = end;
    while (begin > 0 && (code.at(begin - 1).isLetterOrNumber() || code.at(begin - 1) == QLatin1Char('_')))
        --begin;
    *start = begin;
    return code.mid(begin, end - begin);
}

// The block of the try that the catch starting at `at` belongs to, stepping back over the clauses
// before it; empty when the code does not read as one.
QString tryBlockBefore(const QString& code, int at) {
    for (int p = at;;) {
        while (p > 0 && code.at(p - 1).isSpace())
            --p;
        if (p == 0 || code.at(p - 1) != QLatin1Char('}')) return QString();
        const int open = openingOf(code, p - 1, QLatin1Char('{'));
        if (open < 0) return QString();
        int wordStart = 0;
        if (wordBefore(code, open, &wordStart) == QLatin1String("try"))
            return code.mid(open + 1, p - 2 - open);
        int head = open;
        while (head > 0 && code.at(head - 1).isSpace())
            --head;
        if (head == 0 || code.at(head - 1) != QLatin1Char(')')) return QString();
        const int paren = openingOf(code, head - 1, QLatin1Char('('));
        if (paren < 0 || wordBefore(code, paren, &wordStart) != QLatin1String("catch")) return QString();
        p = wordStart;
    }
}

// Every catch clause of a source's code.
QList<CatchClause> catchClauses(const QString& code) {
    static const QRegularExpression head(QStringLiteral(R"(\bcatch\s*\(([^)]*)\)\s*\{)"));
    QList<CatchClause> clauses;
    for (auto m = head.globalMatch(code); m.hasNext();) {
        const auto c = m.next();
        int end = c.capturedEnd(), depth = 1;
        for (; end < code.size() && depth > 0; ++end)
            depth += code.at(end) == QLatin1Char('{') ? 1 : code.at(end) == QLatin1Char('}') ? -1 : 0;
        CatchClause clause;
        clause.start = int(c.capturedStart());
        clause.end = end;
        clause.declaration = c.captured(1).simplified();
        clause.body = code.mid(c.capturedEnd(), end - 1 - c.capturedEnd());
        clause.tryBlock = tryBlockBefore(code, clause.start);
        clauses << clause;
    }
    return clauses;
}

// The product's sources (no tests, no test support) under the given folders, by path from the root.
QStringList productSources(const QStringList& folders) {
    const QString root = QStringLiteral(TARVIK_SOURCE_DIR);
    QStringList paths;
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(root.size() + 1);
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("testing/"))) continue;
            paths << path;
        }
    }
    paths.sort();
    return paths;
}

// The folders of the forms, as registered.
QStringList formFolders() {
    QStringList folders;
    for (const Registration& r : kRegistrations)
        if (!folders.contains(QLatin1String(r.folder))) folders << QLatin1String(r.folder);
    return folders;
}

int lineAt(const QString& code, int at) {
    return int(code.left(at).count(QLatin1Char('\n'))) + 1;
}

} // namespace

TEST(FormIndex, EveryRegisteredFormIsInItsFolderIndex) {
    const DeviceRoutines devices = SetDeviceRoutines({});
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.name);
        FormRegistry registry;
        SetFormRegistry(&registry);
        r.registerForms();
        SetFormRegistry(nullptr);
        const QString index = sourceFile(QString::fromLatin1(r.folder) + QStringLiteral("/README.md"));
        ASSERT_FALSE(index.isEmpty()) << r.folder << "/README.md is missing";
        EXPECT_FALSE(registry.classNames().isEmpty());
        for (const QString& form : registry.classNames())
            EXPECT_TRUE(index.contains(QLatin1Char('`') + form + QLatin1Char('`')))
                << form.toStdString() << " is not in " << r.folder << "/README.md";
    }
    SetDeviceRoutines(devices);
}

// A subsystem that registers its forms from the client program (through RegisterAllForms) is in the
// table above.
TEST(FormIndex, EveryRegistrationOfTheClientIsChecked) {
    const QString main = sourceFile(QStringLiteral("app/allforms.cpp"));
    ASSERT_FALSE(main.isEmpty());
    QSet<QString> known;
    for (const Registration& r : kRegistrations)
        known.insert(QString::fromLatin1(r.name));
    static const QRegularExpression call(QStringLiteral(R"(\b(Register\w+Forms)\s*\(\s*\))"));
    int calls = 0;
    for (auto it = call.globalMatch(main); it.hasNext(); ++calls) {
        const QString name = it.next().captured(1);
        if (name == QLatin1String("RegisterAllForms")) {
            --calls;
            continue;
        }
        EXPECT_TRUE(known.contains(name))
            << name.toStdString() << " is called by app/allforms.cpp but not checked";
    }
    EXPECT_EQ(calls, int(std::size(kRegistrations)));
}

// Every class derived from DocumentForm (directly or through a base of its own) saves through
// DocumentForm::save() (its code declares the save action, or calls save() from a handler; a comment
// or a message naming it does not count) or says in a line beside its own save why it does not ("Not
// the platform save: …"), so that no editor leaves the shared save without a reason anyone can read.
TEST(SavePath, EveryDocumentFormSavesThroughItOrSaysWhyNot) {
    static const QRegularExpression derived(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    static const QRegularExpression callsSave(
        QStringLiteral(R"(\baddSaveAction\s*\(|(?<![\w:.>])(?:DocumentForm::)?save\s*\(\s*\))"));
    QHash<QString, QString> baseOf, headerOf;
    const QString root = QStringLiteral(TARVIK_SOURCE_DIR);
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(root.size() + 1);
        if (path.startsWith(QLatin1String("build")) || path.startsWith(QLatin1String("bench/")) ||
            path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("testing/")))
            continue;
        for (auto m = derived.globalMatch(sourceFile(path)); m.hasNext();) {
            const auto c = m.next();
            baseOf.insert(c.captured(1), c.captured(2));
            headerOf.insert(c.captured(1), path);
        }
    }
    const auto isDocument = [&](QString cls) {
        for (int depth = 0; depth < 8 && baseOf.contains(cls); ++depth) {
            cls = baseOf.value(cls);
            if (cls == QLatin1String("DocumentForm")) return true;
        }
        return false;
    };
    int documents = 0;
    for (auto c = headerOf.cbegin(); c != headerOf.cend(); ++c) {
        if (!isDocument(c.key())) continue;
        ++documents;
        const auto unitOf = [&](const QString& header) {
            return codeOnly(sourceFile(header) + sourceFile(header.chopped(2) + QStringLiteral(".cpp")));
        };
        const QString header = c.value();
        const QString unit = unitOf(header);
        const QString sources = sourceFile(header) + sourceFile(header.chopped(2) + QStringLiteral(".cpp"));
        // A form whose own base (below DocumentForm) saves through the path saves through it too.
        bool baseSaves = false;
        for (QString b = baseOf.value(c.key()); b != QLatin1String("DocumentForm") && headerOf.contains(b);
             b = baseOf.value(b))
            baseSaves = baseSaves || unitOf(headerOf.value(b)).contains(callsSave);
        EXPECT_TRUE(unit.contains(callsSave) || baseSaves ||
                    sources.contains(QLatin1String("Not the platform save")))
            << c.key().toStdString() << " (" << header.toStdString()
            << ") neither saves through DocumentForm::save() nor says why not";
    }
    EXPECT_GT(documents, 50);
}

// The reading of code the check above relies on: a call in a comment or a message is none.
TEST(SavePath, ACallInACommentOrAMessageIsNoCall) {
    const QString source =
        QStringLiteral("// save() here\n/* and save() */ x = \"save()\"; c = '\"'; y(); // end\n"
                       "ok = f('a') + save();\n");
    const QString code = codeOnly(source);
    EXPECT_EQ(code.count(QStringLiteral("save()")), 1) << code.toStdString();
    EXPECT_TRUE(code.contains(QStringLiteral("y();")));
    EXPECT_FALSE(codeOnly(QStringLiteral("// save()\n\"save()\"")).contains(QStringLiteral("save")));
}

// A form that catches a failure (an Error, a standard exception, anything) and tells the operator in
// a box of its own tells the reason with its words (FailureWords, or the error's own text), so that a
// refused right, a row of another dealer or a row another workstation changed never reaches the
// operator as a bare failure. Read from the code of the forms' folders (comments and messages aside);
// a handler that throws on tells nothing itself.
TEST(FailureWords, NoCatchShowsAFixedFailureWithoutTheReason) {
    static const QRegularExpression box(
        QStringLiteral(R"(\b(?:MessageBox|ShowInfo|ShowWarning|ShowError|ShowPlainMessage)\s*\()"));
    static const QRegularExpression rethrows(QStringLiteral(R"(\bthrow\b)"));
    static const QRegularExpression named(QStringLiteral(R"(&\s*(\w+)$)"));
    int handlers = 0, ofEveryKind = 0;
    QStringList bare;
    for (const QString& path : productSources(formFolders())) {
        const QString code = codeOnly(sourceFile(path));
        for (const CatchClause& c : catchClauses(code)) {
            ++handlers;
            if (!c.declaration.contains(QRegularExpression(QStringLiteral(R"(\bError\b)")))) ++ofEveryKind;
            const QString name = named.match(c.declaration).captured(1);
            const bool usesError =
                !name.isEmpty() && c.body.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name)));
            if (box.match(c.body).hasMatch() && !usesError &&
                !c.body.contains(QLatin1String("FailureWords")) && !rethrows.match(c.body).hasMatch())
                bare << QStringLiteral("%1:%2").arg(path).arg(lineAt(code, c.start));
        }
    }
    EXPECT_GT(handlers, 300);
    EXPECT_GT(ofEveryKind, 100) << "catches of anything and of standard exceptions are read too";
    EXPECT_TRUE(bare.isEmpty()) << "a fixed failure without the reason: "
                                << bare.join(QStringLiteral(", ")).toStdString();
}

// Every failure the client meets is in its log: a catch of the client's code (the platform, the
// forms, the program) passes its failure on (throws, hands the error to FailureWords, ReportError
// or a later rethrow), logs it (LogCaught, a line of its own), or says beside it why it is not logged
// ("Not logged: ..."). A catch around a bare std::rethrow_exception only reads an error's text.
TEST(LoggedFailures, EveryCatchPassesItsFailureOnLogsItOrSaysWhyNot) {
    static const QRegularExpression handled(QStringLiteral(
        R"(\bthrow\b|\bLogCaught\s*\(|\bFailureWords\s*\(|\bReportError\s*\(|\bqC?(?:Warning|Critical)\s*\(|)"
        R"(\bcurrent_exception\s*\()"));
    static const QRegularExpression readsOnly(
        QStringLiteral(R"(^\s*std::rethrow_exception\s*\([^;]*\)\s*;\s*$)"));
    QStringList folders = formFolders();
    folders << QStringLiteral("platform") << QStringLiteral("app") << QStringLiteral("schemaupgrade")
            << QStringLiteral("layoutdesk") << QStringLiteral("wavechoice");
    int clauses = 0;
    QStringList unlogged;
    for (const QString& path : productSources(folders)) {
        const QString source = sourceFile(path), code = codeOnly(source);
        for (const CatchClause& c : catchClauses(code)) {
            ++clauses;
            if (handled.match(c.body).hasMatch() || readsOnly.match(c.tryBlock).hasMatch() ||
                source.mid(c.start, c.end - c.start).contains(QLatin1String("Not logged")))
                continue;
            unlogged << QStringLiteral("%1:%2").arg(path).arg(lineAt(code, c.start));
        }
    }
    EXPECT_GT(clauses, 350);
    EXPECT_TRUE(unlogged.isEmpty()) << unlogged.size()
                                    << " catches neither pass their failure on, log it nor say why: "
                                    << unlogged.join(QStringLiteral(", ")).toStdString();
}

// The reading of catches the checks above rely on: every kind of clause, its try (through the clauses
// before it), a catch in a comment or a message none.
TEST(LoggedFailures, EveryKindOfCatchClauseIsRead) {
    const QString code = codeOnly(QStringLiteral(
        "void f() {\n"
        "    try { std::rethrow_exception(p); } catch (const Error& e) { use(e); } catch (...) {}\n"
        "    // catch (const Error&) { in a comment }\n"
        "    const char* t = \"catch (int) {\";\n"
        "    try { g(); if (x) { h(); } }\n"
        "    catch (const std::exception&) { LogCaught(); }\n"
        "}\n"));
    const QList<CatchClause> clauses = catchClauses(code);
    ASSERT_EQ(clauses.size(), 3) << code.toStdString();
    EXPECT_EQ(clauses[0].declaration, QStringLiteral("const Error& e"));
    EXPECT_EQ(clauses[0].body.trimmed(), QStringLiteral("use(e);"));
    EXPECT_EQ(clauses[1].declaration, QStringLiteral("..."));
    EXPECT_EQ(clauses[1].tryBlock.trimmed(), QStringLiteral("std::rethrow_exception(p);"));
    EXPECT_EQ(clauses[2].declaration, QStringLiteral("const std::exception&"));
    EXPECT_EQ(clauses[2].tryBlock.trimmed(), QStringLiteral("g(); if (x) { h(); }"));
    EXPECT_EQ(lineAt(code, clauses[2].start), 6);
}
