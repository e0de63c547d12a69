// The folder indexes: every form class a subsystem registers is named in the README.md of its
// folder, so that someone looking for a caption or a class finds its unit in one look. And every
// document form saves through the platform's save path or says beside its own save why not.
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
// DocumentForm::save() or says in a line beside its own save why it does not ("Not the platform
// save: …"), so that no editor leaves the shared save without a reason anyone can read.
TEST(SavePath, EveryDocumentFormSavesThroughItOrSaysWhyNot) {
    static const QRegularExpression derived(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    static const QRegularExpression callsSave(QStringLiteral(R"((?<![\w:.>])save\(\))"));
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
            return sourceFile(header) + sourceFile(header.chopped(2) + QStringLiteral(".cpp"));
        };
        const QString header = c.value();
        const QString unit = unitOf(header);
        // A form whose own base (below DocumentForm) saves through the path saves through it too.
        bool baseSaves = false;
        for (QString b = baseOf.value(c.key()); b != QLatin1String("DocumentForm") && headerOf.contains(b);
             b = baseOf.value(b))
            baseSaves = baseSaves || unitOf(headerOf.value(b)).contains(callsSave);
        EXPECT_TRUE(unit.contains(callsSave) || baseSaves ||
                    unit.contains(QLatin1String("Not the platform save")))
            << c.key().toStdString() << " (" << header.toStdString()
            << ") neither saves through DocumentForm::save() nor says why not";
    }
    EXPECT_GT(documents, 50);
}
