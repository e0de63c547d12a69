// The saves and imports of the profit accounts whose rights the server holds, taken through their forms
// over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "pricing/tests/importworkbook.h"
#include "reports/lrhsesc.h"
#include "reports/lrhsparts.h"
#include "reports/lrhsxs.h"
#include "reports/lrhsxsnr.h"

#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace reportrights {

TARVIK_DRIVES_WRITE_RIGHTS(TheNewCarProfitAccountSaves, "S011003", "S011001", "S011004");
// 保存 of a new new-car profit account (an insert, under 新建) and of an opened one (an update, under
// 打开), each also permitted by the right of the import: refused, the form tells its failure and
// nothing is written.
TEST_F(FormWriteRights, TheNewCarProfitAccountSaves) {
    // The figure of December's and November's accounts (-1: none).
    const QString figures = S(
        "select coalesce(max(case when yf = '202612' then cast(yxsml as integer) end), -1) || ':' || "
        "coalesce(max(case when yf = '202611' then cast(yxsml as integer) end), -1) from xshslr where jxsh = "
        "'100001'");
    const struct {
        WriteRights::Write write;
        QStringList rights; // every right that permits the write
        const char *before, *after;
    } cases[] = {
        {WriteRights::Insert, {S("S011003"), S("S011004")}, "-1:420000", "1000:420000"},
        {WriteRights::Update, {S("S011001"), S("S011004")}, "1000:420000", "1000:2000"},
    };
    for (const auto& c : cases) {
        const bool opened = c.write == WriteRights::Update;
        SCOPED_TRACE(opened ? "打开" : "新建");
        ASSERT_EQ(WriteRights::declared().required(c.write, S("xshslr")), c.rights);
        const auto save = [&](bool refused) {
            Txshslrmlf list;
            list.show();
            list.SearchAction->run();
            if (opened) ASSERT_TRUE(standOn(list.dataSet(), "yf", S("202611")));
            inDialogOf<Txshslrnrf>(
                QStringLiteral("xshslrnrf"), [&] { opened ? list.openClick() : list.newClick(); },
                [&](Txshslrnrf& form) {
                    ClientDataSet* ds = form.master();
                    if (ds->State() == dsBrowse) ds->Edit();
                    ds->FieldByName(QStringLiteral("yxsml")).SetAsFloat(opened ? 2000 : 1000);
                    expectRefused(refused);
                    dialogs().expectInfo(told(refused, "信息保存失败。", "信息保存成功。"));
                    form.saveClick();
                    leave(form, ds);
                });
        };
        refusedThenAllowed(c.rights, save, figures, S(c.before), S(c.after));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProfitAccountImports, "S011004");
// 导入 of the new-car and the used-car profit accounts, told to overwrite: a new month (a change log
// inserting it) and the stored November (an update of its figures). Refused, the list tells the
// server's refusal and nothing is stored; the new-car accounts are refused only to an operator holding
// none of the rights of their record form either.
TEST_F(FormWriteRights, TheProfitAccountImports) {
    QTemporaryDir dir;
    const QString oldDesk = DesktopDir;
    SetShellOpener([](const QUrl&) { return true; });
    struct Case {
        const char* table;
        const char* figure; // the first figure, column 4 of the sheet
        const QVector<ProfitColumn>* columns;
        std::function<std::unique_ptr<ProfitAccountList>()> make;
        QStringList rights; // every right that permits the inserts and the updates
    };
    const Case cases[] = {
        {"xshslr",
         "yxsml",
         &NewCarProfitColumns(),
         [] { return std::make_unique<Txshslrmlf>(); },
         {S("S011003"), S("S011001"), S("S011004")}},
        {"eschslr",
         "escywml",
         &UsedCarProfitColumns(),
         [] { return std::make_unique<Teschslrmlf>(); },
         {S("S011004")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList titles;
        for (const ProfitColumn& column : *c.columns)
            titles << S(column.title);
        const QString path = dir.filePath(S(c.table) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(SaveImportWorkbook(
            path, QStringLiteral("Sheet1"), titles,
            {{{0, QStringLiteral("202610")}, {1, S("任意")}, {3, QStringLiteral("3000")}},
             {{0, QStringLiteral("202611")}, {1, S("任意")}, {3, QStringLiteral("5000")}}}));
        const auto import = [&](bool refused) {
            std::unique_ptr<ProfitAccountList> list = c.make();
            DesktopDir = dir.path() + QLatin1Char('/'); // where the verdicts go, after the login
            list->show();
            list->OverwriteRadio->setChecked(true);
            dialogs().expectOpenFile(path);
            // Each refusal once in the run: the stored month's overwrite, sent with the others and then
            // alone, and the new month's insert (one refusal when both want the same rights).
            if (refused) {
                const QStringList updating =
                    WriteRights::declared().required(WriteRights::Update, S(c.table));
                const QStringList inserting =
                    WriteRights::declared().required(WriteRights::Insert, S(c.table));
                expectRefusal(updating);
                if (inserting != updating) expectRefusal(inserting);
            }
            list->ImportAction->run();
        };
        const QString figures =
            QStringLiteral(
                "select coalesce(max(case when yf = '202610' then cast(%2 as integer) end), -1) || ':' || "
                "coalesce(max(case when yf = '202611' then cast(%2 as integer) end), -1) from %1 where "
                "jxsh = '100001'")
                .arg(QLatin1String(c.table), QLatin1String(c.figure));
        refusedThenAllowed(c.rights, import, figures, text(figures), S("3000:5000"));
    }
    SetShellOpener(nullptr);
    DesktopDir = oldDesk;
}

} // namespace reportrights
} // namespace
