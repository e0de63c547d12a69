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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <iostream>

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

Catalogue ReadCatalogue(TestData data) {
    TestServer fresh(data, TestBackend::Sqlite);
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

Catalogue FreshCatalogue() {
    return ReadCatalogue(TestData::Fixture);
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

// Every function code of a registered form that a tree entry of the demo opens has an entry in a fresh
// database's catalogue too: a form reached by no tree of a real installation is a form nobody opens,
// and the writes its buttons make unchecked are held to its entry's right.
TEST(TreeEntries, EveryFormTheDemosTreesOpenHasAnEntryInAFreshCatalogue) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterAllForms();
    SetFormRegistry(nullptr);
    const Catalogue fresh = FreshCatalogue();
    const Catalogue demo = ReadCatalogue(TestData::Demo);
    QStringList missing;
    for (const QString& code : demo.rightsOfCode.uniqueKeys()) {
        const FunctionCodeRow* row = FindFunctionCode(code);
        if (fresh.rightsOfCode.contains(code) || !row || !row->formClass) continue;
        if (!registry.contains(QString::fromLatin1(row->formClass))) continue;
        missing << QStringLiteral("%1 (%2, entry needing %3)")
                       .arg(code, QString::fromLatin1(row->formClass), demo.rightsOfCode.values(code).join(u','));
    }
    EXPECT_TRUE(missing.isEmpty()) << "forms only the demo's trees open:\n" << missing.join(u'\n').toStdString();
}

// The paths a write declared open may name that reach it with no right: the main window itself (its
// counters, telephone boxes, what it does after the login), the menus of its bar, whose items open
// their forms by name without a right check, and the numbering and the reading every save and list
// share.
const QStringList kPathsWithoutARight = {
    S("主窗口"), S("主窗口菜单"), S("主菜单"), S("订货处理"), S("新单据"), S("单据保存"), S("分页读取"),
};

// The catalogue of every installation a tree entry can come from: a fresh database's and the demo's,
// which adds entries of its own (and so rights that open forms).
const Catalogue& EveryInstallationsCatalogue() {
    static const Catalogue every = [] {
        Catalogue c = FreshCatalogue();
        const Catalogue demo = ReadCatalogue(TestData::Demo);
        for (auto it = demo.entriesOfRight.cbegin(); it != demo.entriesOfRight.cend(); ++it)
            if (!c.entriesOfRight.contains(it.key(), it.value())) c.entriesOfRight.insert(it.key(), it.value());
        for (auto it = demo.rightsOfCode.cbegin(); it != demo.rightsOfCode.cend(); ++it)
            if (!c.rightsOfCode.contains(it.key(), it.value())) c.rightsOfCode.insert(it.key(), it.value());
        return c;
    }();
    return every;
}

// What keeps a write declared open under its path (the caption of its line) open: a path without a
// right, or the function code of a tree entry that needs none. Empty, with why in closed, when only
// a right reaches it.
QString PathKeepingOpen(const QString& caption, const Catalogue& catalogue, QString& closed) {
    const QStringList path = caption.split(QStringLiteral("·"));
    if (kPathsWithoutARight.contains(path.first())) return path.first();
    // 功能树·X and X·…: the form of the tree's entry X, named by its caption or its function code.
    const QString form = path.first() == S("功能树") && path.size() > 1 ? path[1] : path.first();
    QStringList codes;
    for (const FunctionCodeRow& row : FunctionCodeTable())
        if ((row.caption && form == QString::fromUtf8(row.caption)) || form == QLatin1String(row.code)) {
            if (row.rightCode && *row.rightCode) {
                closed = QStringLiteral("%1 checks %2").arg(QLatin1String(row.code), QString::fromUtf8(row.rightCode));
                return QString();
            }
            codes << QString::fromLatin1(row.code).toUpper();
        }
    if (codes.isEmpty()) {
        closed = QStringLiteral("no function code opens %1").arg(form);
        return QString();
    }
    // The tree shows an entry only to those who hold its right: one entry without a right opens it.
    QStringList rights;
    for (const QString& code : codes)
        for (const QString& r : catalogue.rightsOfCode.values(code)) {
            if (r.isEmpty()) return QStringLiteral("功能树·%1 (an entry without a right)").arg(code);
            rights << r;
        }
    if (rights.isEmpty()) return QStringLiteral("功能树·%1 (no entry: no installation opens it)").arg(codes.join(u','));
    rights.removeDuplicates();
    closed = QStringLiteral("its entries need %1").arg(rights.join(QLatin1Char(',')));
    return QString();
}

// The lines declaring writes open, as they stand in the folders' writerights.txt: the folder, the
// path (the caption column) and the writes.
struct OpenLine {
    QString folder, caption, writes;
};
QVector<OpenLine> OpenLines() {
    QVector<OpenLine> lines;
    QStringList files;
    for (QDirIterator it(S(":/writerights"), {S("writerights.txt")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files.sort();
    static const QRegularExpression space(S("\\s+"));
    for (const QString& path : files) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString folder = QFileInfo(path).dir().dirName();
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QStringList words = line.trimmed().split(space);
            if (words.size() < 3 || words[0].toUpper() != QLatin1String(WriteRights::kOpen)) continue;
            lines.append({folder, words[1], words.mid(2).join(QLatin1Char(' '))});
        }
    }
    return lines;
}

// Every write declared open is reached by a path without a right (kPathsWithoutARight, or a tree
// entry needing none, of a fresh database or of the demo's), never only by entries that need one:
// those writes are the entries' rights'. The lines and what keeps each open are listed on a failure,
// and with TARVIK_LIST_OPEN_WRITES set.
TEST(WriteRightsOfTheForms, EveryOpenWriteIsReachedByAPathWithoutARight) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterAllForms();
    SetFormRegistry(nullptr);
    const Catalogue& catalogue = EveryInstallationsCatalogue();
    QStringList closed;
    QSet<QString> seen;
    for (const WriteRights::Entry& e : WriteRights::declared().entries()) {
        if (e.right != QLatin1String(WriteRights::kOpen) || seen.contains(e.caption)) continue;
        seen.insert(e.caption);
        QString why;
        if (PathKeepingOpen(e.caption, catalogue, why).isEmpty()) closed << QStringLiteral("%1: %2").arg(e.caption, why);
    }
    // The lines by what keeps them open.
    const QVector<OpenLine> lines = OpenLines();
    QMap<QString, QStringList> byPath;
    for (const OpenLine& l : lines) {
        QString why;
        QString path = PathKeepingOpen(l.caption, catalogue, why);
        if (path.isEmpty()) path = QStringLiteral("(closed: %1)").arg(why);
        byPath[path] << QStringLiteral("  %1/writerights.txt  %2  %3").arg(l.folder, l.caption, l.writes);
    }
    QString listing = QStringLiteral("%1 lines declare writes open:\n").arg(lines.size());
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        listing += QStringLiteral("%1 (%2)\n%3\n").arg(it.key()).arg(it.value().size()).arg(it.value().join(QLatin1Char('\n')));
    EXPECT_TRUE(closed.isEmpty()) << "writes declared open that only a right reaches:\n"
                                  << closed.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << listing.toStdString();
    if (qEnvironmentVariableIsSet("TARVIK_LIST_OPEN_WRITES")) std::cout << listing.toStdString();
}

} // namespace rightscatalogue
} // namespace
