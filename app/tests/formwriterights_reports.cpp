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
#include "reports/funnelparts.h"
#include "reports/jxsjck.h"
#include "reports/jxsrwwcl.h"
#include "reports/jxsxsrw.h"
#include "reports/jxszbfx.h"
#include "reports/jyyb.h"
#include "reports/mlhsesc.h"
#include "reports/xsrgk.h"
#include "reports/zdybb.h"
#include "platform/office/spreadsheet.h"
#include <QTableWidget>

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
            if (opened) {
                ASSERT_TRUE(standOn(list.dataSet(), "yf", S("202611")));
            }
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

TARVIK_DRIVES_WRITE_RIGHTS(TheReportsThatWrite, "R0210", "R0294", "R0108", "R0291", "B0314");
// The report forms that write, each under the right through which it is opened: 删除 of the monthly
// report, 刷新数据 of the sales control sheet, 统计 of the key indicators, 保存 of a dealer's target
// and 刷新 of the used-car profit accounts. Refused, the server's refusal (and the form's failure) is
// told and the rows stay as they were.
TEST_F(FormWriteRights, TheReportsThatWrite) {
    const struct {
        const char* name;
        QStringList rights;
        std::function<void(bool refused)> attempt;
        const char* reading;
        const char *whileRefused, *afterAllowed;
    } cases[] = {
        {"经营月报·删除",
         {S("R0210")},
         [this](bool refused) {
             Tjyybf form;
             form.show();
             form.MaskEdit1->setMonth(QStringLiteral("202612"));
             form.search_btn->run();
             dialogs().expect(S("提示"), S("确认要删除该月份经营月报吗？"), mbYes);
             expectRefused(refused);
             dialogs().expect(S("提示"), told(refused, "该月份经营月报删除失败，请重试。", "该月份经营月报删除成功。"));
             form.del_btn->run();
         },
         "select case when count(*) > 0 then 'kept' else 'deleted' end from jyyb where jxsh = '100001' and yf = '202612'",
         "kept", "deleted"},
        {"销售日管控·刷新数据",
         {S("R0294")},
         [this](bool refused) {
             Txsrgkf form;
             form.show();
             form.MaskEdit1->setMonth(QStringLiteral("202701"));
             expectRefused(refused);
             if (!refused) dialogs().expectInfo(S("数据保存成功！"));
             form.rebuild_btn->run();
         },
         "select case when count(*) > 0 then 'made' else 'none' end from xsrgk where jxsh = '100001' and yf = '202701'",
         "none", "made"},
        {"经销商关键指标·统计",
         {S("R0108")},
         [this](bool refused) {
             Tjxsrwwclf form;
             form.show();
             form.MaskEdit1->setMonth(QStringLiteral("202701"));
             expectRefused(refused);
             form.compute_btn->run();
         },
         "select case when count(*) > 0 then 'made' else 'none' end from jxskhzb where yd = '202701'", "none", "made"},
        {"经销商任务指标·保存",
         {S("R0291")},
         [this](bool refused) {
             Tjxsxsrwf form;
             form.show();
             form.PageControl1->setCurrentIndex(Tjxsxsrwf::Dealer);
             form.MaskEdit1->setMonth(QStringLiteral("202612"));
             form.MaskEdit2->setMonth(QStringLiteral("202612"));
             form.search_btn->run();
             form.edit_btn->run();
             put(form.DataSets[Tjxsxsrwf::Dealer], "xszb", S("12"));
             dialogs().expect(S("提示"), S("您确定要保存您所做的修改吗？"), mbYes);
             // A refused save is told by the refusal alone (the apply's error ends the action).
             expectRefused(refused);
             if (!refused) dialogs().expect(S("信息"), S("   信息保存成功！    "));
             form.save_btn->run();
         },
         "select cast(xszb as integer) from jxszb where jxsh = '100001' and yd = '202612'", "8", "12"},
        {"二手车业务毛利核算·刷新",
         {S("B0314")},
         [this](bool refused) {
             Tescywmlhsf form;
             form.show();
             form.MaskEdit1->setMonth(QStringLiteral("202612"));
             expectRefused(refused);
             if (refused) dialogs().expectWarning(S("报表生成失败，请检查！"));
             form.refresh_btn->run();
         },
         "select count(*) from escywmlhs where jxsh = '100001' and yf = '202612'", "0", "33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusedThenAllowed(c.rights, c.attempt, S(c.reading), S(c.whileRefused), S(c.afterAllowed));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheReportsWhoseProcedureReads, "R0306", "R010201", "R04020402");
// 统计 of the daily stock-sales report and of the lost-prospect analysis run their server procedure
// under the form's right (the analysis' 统计 under its own), and 运行 of a custom report asks the
// server for each formula of its template: refused, the refusal is told and the report shows nothing.
TEST_F(FormWriteRights, TheReportsWhoseProcedureReads) {
    struct Case {
        const char* name;
        QStringList rights;
        std::function<void(bool refused)> attempt;
    };
    QString shown; // whether the report's result came
    const Case cases[] = {
        {"进销存日报·统计",
         {S("R0306")},
         [this, &shown](bool refused) {
             Tjxsjckf form;
             form.show();
             expectRefused(refused);
             form.SpeedButton4->run();
             shown = form.cds_jxsjck->Active() ? S("shown") : S("none");
         }},
        {"流失客户分析·统计",
         {S("R010201")},
         [this, &shown](bool refused) {
             Tjxszbfxf form;
             form.show();
             form.PageControl1->setCurrentIndex(0);
             form.MaskEdit1->setMonth(QStringLiteral("202612"));
             expectRefused(refused);
             form.sum_btn->run();
             shown = form.cds_jxszbfx->Active() ? S("shown") : S("none");
         }},
        {"自定义报表·运行",
         {S("R04020402")},
         [this, &shown](bool refused) {
             QTemporaryDir dir;
             Workbook book;
             Sheet& sheet = book.addSheet(S("报表"));
             sheet.setValue(0, 0, S("b2,b2@"));
             sheet.setValue(1, 1, S("QIRN_SX_RK(远澜S5,20261231,20261201)"));
             const QString path = dir.filePath(QStringLiteral("template.xls"));
             ASSERT_TRUE(book.save(path));
             Tzdybbf form;
             form.show();
             dialogs().expectOpenFile(path);
             form.open_btn->run();
             expectRefused(refused);
             form.run_btn->run();
             const QTableWidgetItem* cell = form.OleContainer_Excel->item(1, 1);
             shown = cell && !cell->text().startsWith(QLatin1String("QIRN")) ? S("shown") : S("none");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusedThenAllowed(c.rights, c.attempt, Reading([&shown] { return shown; }), S("none"), S("shown"));
    }
}

} // namespace reportrights
} // namespace
