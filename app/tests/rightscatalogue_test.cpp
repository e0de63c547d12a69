// The rights the forms check against the function catalogue and the write declarations: every right
// a form's entry, action, handler or menu checks is in the catalogue of a fresh database (so that the
// role editor can give it to someone; the upgrade's step puts the entries it added under their forms'
// entries, schemaupgrade/tests/steps_later_basetest.cpp); and every
// write declared open is reached by a path of the forms that checks no right (a tree entry whose form
// needs none, a menu of the main window, the numbering of a new document).
#include "app/allforms.h"
#include "app/tests/formsources.h"
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/dispatch.h"
#include "platform/ui/formaction.h"
#include "testing/testserver.h"

#include <QMultiHash>
#include <QSet>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
namespace rightscatalogue {

// The function catalogue of a fresh database: each right code (in capitals) with the codes of the
// entries that carry it, and each function code with the rights of its entries (an entry without a
// right as an empty one).
struct Catalogue {
    QMultiHash<QString, QString> entriesOfRight; // right -> gndm
    QMultiHash<QString, QString> rightsOfCode;   // gnpy -> qxdm
};

Catalogue FreshCatalogue() {
    TestServer fresh(TestData::Fixture, TestBackend::Sqlite);
    Catalogue c;
    for (const QString& row : fresh
                                  .rows(S("select trim(gndm), upper(trim(coalesce(qxdm, ''))), "
                                          "upper(trim(coalesce(gnpy, ''))) from xtgn_jxs order by 1"),
                                        S("\t"), S("\n"))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char('\t'));
        if (f.size() < 3) continue;
        if (!f[1].isEmpty()) c.entriesOfRight.insert(f[1], f[0]);
        if (!f[2].isEmpty()) {
            c.rightsOfCode.insert(f[2], f[1]);
        }
    }
    return c;
}

// Every right the forms check: the function codes' rows, the actions of every registered form, the
// checks of the forms' sources (written out and computed); each with where it is checked.
struct Check {
    QString right, where;
};

TEST_F(FormWriteRights, EveryRightTheFormsCheckIsInTheCatalogueOfAFreshDatabase) {
    QVector<Check> checks;
    for (const FunctionCodeRow& row : FunctionCodeTable())
        if (row.rightCode && *row.rightCode)
            checks.append({QString::fromUtf8(row.rightCode).trimmed().toUpper(),
                           QStringLiteral("function code %1").arg(QLatin1String(row.code))});
    ForEachActionOfTheRegisteredForms([&](const QString& cls, const ActionSpec& d) {
        if (!d.rightCode.isEmpty())
            checks.append({d.rightCode.trimmed().toUpper(), QStringLiteral("%1·%2").arg(cls, d.caption)});
    });
    for (const SourceRightCheck& c : SourceRightChecks())
        checks.append({c.right, c.where() + QStringLiteral("·") + c.caption});
    for (const ComputedChecks& c : ComputedChecksOfTheSources())
        for (const auto& [right, caption] : c.rights)
            checks.append({right, QString::fromUtf8(c.unit) + QStringLiteral("·") + caption});
    ASSERT_GT(checks.size(), 250);

    const Catalogue catalogue = FreshCatalogue();
    QStringList missing;
    QSet<QString> seen;
    for (const Check& c : checks) {
        if (catalogue.entriesOfRight.contains(c.right) || seen.contains(c.right)) continue;
        seen.insert(c.right);
        missing << QStringLiteral("%1 (%2)").arg(c.right, c.where);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " rights no entry of the catalogue carries:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// The paths a write declared open may name that reach it with no right: the main window itself (its
// counters, telephone boxes, what it does after the login), the menus of its bar, whose items open
// their forms by name without a right check, and the numbering and the reading every save and list
// share.
const QStringList kPathsWithoutARight = {
    S("主窗口"), S("主窗口菜单"), S("主菜单"), S("订货处理"), S("新单据"), S("单据保存"), S("分页读取"),
};

TEST(WriteRightsOfTheForms, EveryOpenWriteIsReachedByAPathWithoutARight) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterAllForms();
    SetFormRegistry(nullptr);
    const Catalogue catalogue = FreshCatalogue();
    QStringList closed;
    QSet<QString> seen;
    for (const WriteRights::Entry& e : WriteRights::declared().entries()) {
        if (e.right != QLatin1String(WriteRights::kOpen)) continue;
        if (seen.contains(e.caption)) continue;
        seen.insert(e.caption);
        const QStringList path = e.caption.split(QStringLiteral("·"));
        if (kPathsWithoutARight.contains(path.first())) continue;
        // 功能树·X and X·…: the form of the tree's entry X, named by its caption or its function code.
        const QString form = path.first() == S("功能树") && path.size() > 1 ? path[1] : path.first();
        QStringList codes;
        for (const FunctionCodeRow& row : FunctionCodeTable())
            if ((row.caption && form == QString::fromUtf8(row.caption)) || form == QLatin1String(row.code)) {
                if (row.rightCode && *row.rightCode)
                    closed << QStringLiteral("%1: %2 checks %3")
                                  .arg(e.caption, QLatin1String(row.code), QString::fromUtf8(row.rightCode));
                codes << QString::fromLatin1(row.code).toUpper();
            }
        if (codes.isEmpty()) {
            closed << QStringLiteral("%1: no function code opens %2").arg(e.caption, form);
            continue;
        }
        // The tree shows an entry only to those who hold its right: one entry without a right opens it.
        QStringList rights;
        bool withoutRight = false;
        for (const QString& code : codes)
            for (const QString& r : catalogue.rightsOfCode.values(code)) {
                if (r.isEmpty()) withoutRight = true;
                rights << r;
            }
        if (!withoutRight && !rights.isEmpty())
            closed << QStringLiteral("%1: its entries need %2").arg(e.caption, rights.join(QLatin1Char(',')));
    }
    closed.removeDuplicates();
    EXPECT_TRUE(closed.isEmpty()) << "writes declared open that only a right reaches:\n"
                                  << closed.join(QLatin1Char('\n')).toStdString();
}

} // namespace rightscatalogue
} // namespace
