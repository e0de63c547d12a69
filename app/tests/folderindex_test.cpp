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

// The code of a source: comments and the contents of string and character literals blanked, so that a
// name in a comment or a message is no call.
QString codeOnly(const QString& source) {
    QString code;
    code.reserve(source.size());
    enum { Code, Line, Block, Text, Char } at = Code;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i), next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (at) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/'))
                at = Line, ++i;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
                at = Block, ++i;
            else if (c == QLatin1Char('"'))
                at = Text, code += c;
            else if (c == QLatin1Char('\'') && !(i > 0 && source.at(i - 1).isLetterOrNumber()))
                at = Char, code += c;
            else
                code += c;
            break;
        case Line:
            if (c == QLatin1Char('\n')) at = Code, code += c;
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) at = Code, ++i;
            break;
        case Text:
        case Char:
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char(at == Text ? '"' : '\''))
                at = Code, code += c;
            break;
        }
    }
    return code;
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

// A form that catches an Error and tells the operator in a box of its own tells the reason with its
// words (FailureWords, or the error's own text), so that a refused right, a row of another dealer or
// a row another workstation changed never reaches the operator as a bare failure. Read from the code
// of the forms' folders (comments and messages aside); a handler that throws on tells nothing itself.
TEST(FailureWords, NoCatchOfAnErrorShowsAFixedFailureWithoutTheReason) {
    static const QRegularExpression handler(
        QStringLiteral(R"(catch\s*\(\s*const\s+Error\s*&\s*(\w*)\s*\)\s*\{)"));
    static const QRegularExpression box(
        QStringLiteral(R"(\b(?:MessageBox|ShowInfo|ShowWarning|ShowError|ShowPlainMessage)\s*\()"));
    static const QRegularExpression rethrows(QStringLiteral(R"(\bthrow\b)"));
    const QString root = QStringLiteral(TARVIK_SOURCE_DIR);
    int handlers = 0;
    QStringList bare;
    QSet<QString> folders;
    for (const Registration& r : kRegistrations)
        folders.insert(QLatin1String(r.folder));
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(root.size() + 1);
            if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("testing/"))) continue;
            const QString code = codeOnly(sourceFile(path));
            for (auto m = handler.globalMatch(code); m.hasNext();) {
                const auto c = m.next();
                int end = c.capturedEnd(), depth = 1;
                for (; end < code.size() && depth > 0; ++end)
                    depth += code.at(end) == QLatin1Char('{') ? 1 : code.at(end) == QLatin1Char('}') ? -1 : 0;
                const QString body = code.mid(c.capturedEnd(), end - c.capturedEnd());
                ++handlers;
                const QString name = c.captured(1);
                const bool usesError =
                    !name.isEmpty() &&
                    body.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name)));
                if (box.match(body).hasMatch() && !usesError &&
                    !body.contains(QLatin1String("FailureWords")) && !rethrows.match(body).hasMatch())
                    bare << QStringLiteral("%1:%2").arg(path).arg(
                        code.left(c.capturedStart()).count(QLatin1Char('\n')) + 1);
            }
        }
    }
    EXPECT_GT(handlers, 100);
    EXPECT_TRUE(bare.isEmpty()) << "a fixed failure without the reason: "
                                << bare.join(QStringLiteral(", ")).toStdString();
}
