// The folder indexes: every form class a subsystem registers is named in the README.md of its
// folder, so that someone looking for a caption or a class finds its unit in one look.
#include "buildpaths.h"
#include "care/careforms.h"
#include "contracts/contractforms.h"
#include "core/adminforms.h"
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

#include <QFile>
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
    {"core", "RegisterAdminForms", RegisterAdminForms},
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
