// The deletions, uploads and saves of the organisation's lists and editors whose rights the server
// holds, taken through their forms over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "devices/zyxz_u.h"
#include "organisation/cqjl.h"
#include "organisation/cwdk.h"
#include "organisation/fgs_d.h"
#include "organisation/fgssq.h"
#include "organisation/fwzxx.h"
#include "organisation/fwzzb.h"
#include "organisation/fwzzp.h"
#include "organisation/fwzzy.h"
#include "organisation/hjxx.h"
#include "organisation/jzppjc.h"
#include "organisation/orgexchange.h"
#include "organisation/pxsqd.h"
#include "organisation/pxyw.h"
#include "organisation/scfx.h"
#include "organisation/scsjml.h"
#include "organisation/sczlbb.h"
#include "organisation/staffimport.h"
#include "organisation/wgjbbg.h"
#include "organisation/wjxz.h"
#include "organisation/zdscxxfk.h"
#include "organisation/zjjh.h"
#include "organisation/zjjhbj.h"
#include "organisation/zyxj.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace orgrights {

// The training applications of that name made by the operator logged in, who alone may change them.
void MadeByTheOperator(TestServer& server, const char* name) {
    server.db().exec(S("update pxsqd set czydm = ?1 where xm = ?2"), {OperatorCode.trimmed(), S(name)});
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOrganisationsListsDelete, "S010903", "B060104", "B060204", "B060404", "B060504",
                           "B060604", "B060704", "B070104", "B070404", "B070604", "B070904");
// 删除 of the attendance sheet, the reports and applications of the outlet, the staff, the training
// applications, the letters and the salaries (change logs deleting the row). Refused, each list tells
// its own failure (or the server's refusal, where the list leaves the failure to the save) and keeps
// the row.
TEST_F(FormWriteRights, TheOrganisationsListsDelete) {
    // 删除 of a report list on the row zyh of its data set: its question answered, its words told.
    const auto removeReport = [this](auto& list, ClientDataSet* ds, const char* zyh, const char* question,
                                     const char* failed, const char* done, bool refused) {
        ASSERT_TRUE(standOn(list.SearchAction, ds, "zyh", S(zyh)));
        dialogs().expectAnswer(S("提示"), S(question), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, failed, done));
        list.DeleteAction->run();
    };
    struct Case {
        const char* right;
        const char* seed;  // the row to delete (its table emptied of rows of that key first)
        const char* stays; // counts the row
        Attempt remove;
    };
    const Case cases[] = {
        {"S010903", "insert into cqjl (jxsh, fgsh, rq, zymc) values ('100001', '', '202612', '删测')",
         "select count(*) from cqjl where zymc = '删测'",
         [this](bool refused) {
             Tcqjlf form;
             form.YearBox[0]->setCurrentText(QStringLiteral("2026"));
             form.MonthBox[0]->setCurrentText(QStringLiteral("12"));
             ASSERT_TRUE(standOn(form.QueryAction, form.dataSet(), "zymc", S("删测")));
             dialogs().expectAnswer(S("请问"), S("确定删除吗？"), true);
             if (refused)
                 expectRefusal({S("S010903")});
             else
                 dialogs().expectInfo(S("删除成功！！！"));
             form.DeleteAction->run();
         }},
        {"B060104",
         "insert into jxs_scfxbg (jxsh, zyh, bgyf, tbrq, czy, zt) values ('100001', '2026129901', '202612', "
         "'20261217', '李娜', '0')",
         "select count(*) from jxs_scfxbg where zyh = '2026129901'",
         [&](bool refused) {
             Tscfxf list;
             removeReport(list, dm->cds_scfx, "2026129901", "确认要删除这份市场分析报告吗？",
                          "该份市场分析报告删除失败，请重试。", "该份市场分析报告删除成功。", refused);
         }},
        {"B060204", "insert into jzppjc (jxsh, zyh, yf, zs) values ('100001', '2026129902', '202612', '1')",
         "select count(*) from jzppjc where zyh = '2026129902'",
         [&](bool refused) {
             Tjzppjcf list;
             removeReport(list, dm2->cds_jzppjc, "2026129902", "确认要删除这份监测周报吗？",
                          "该份监测周报删除失败，请重试。", "该份监测周报删除成功。", refused);
         }},
        {"B060404", "insert into wgjbbg (jxsh, zyh, jbrq) values ('100001', '2026129903', '20261210')",
         "select count(*) from wgjbbg where zyh = '2026129903'",
         [&](bool refused) {
             Twgjbbgf list;
             removeReport(list, dm2->cds_wgjbbg, "2026129903", "确认要删除这份举报报告吗？",
                          "该份举报报告删除失败，请重试。", "该份举报报告删除成功。", refused);
         }},
        {"B060504",
         "insert into sczlbbbg (jxsh, zyh, rq, zt) values ('100001', '2026129904', '20261210', '1')",
         "select count(*) from sczlbbbg where zyh = '2026129904'",
         [&](bool refused) {
             Tsczlbbf list;
             removeReport(list, dm2->cds_sczlbb, "2026129904", "确认要删除该补办报告吗？",
                          "该份补办报告删除失败，请重试。", "该份补办报告删除成功。", refused);
         }},
        {"B060604",
         "insert into scsjml (jxsh, zyh, sqrq, zt) values ('100001', '2026129905', '20261210', '1')",
         "select count(*) from scsjml where zyh = '2026129905'",
         [&](bool refused) {
             Tscsjmlf list;
             removeReport(list, dm2->cds_scsjml, "2026129905", " 确认要删除该申请报告？  ",
                          " 该申请报告删除失败，请重试。 ", " 该申请报告删除成功。 ", refused);
         }},
        {"B060704",
         "insert into fgssqml (jxsh, zyh, fgsmc, zt) values ('100001', '2026129906', '删测网点', '0')",
         "select count(*) from fgssqml where zyh = '2026129906'",
         [&](bool refused) {
             Tfgssqf list;
             removeReport(list, list.cds_fgssqml, "2026129906", " 确认要删除该申请报告？  ",
                          " 该申请报告删除失败，请重试。 ", " 该申请报告删除成功。 ", refused);
         }},
        {"B070104",
         "insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc) values ('100001', '899901', '2', 'D1', '删测')",
         "select count(*) from zyxx where zydm = '899901'",
         [this](bool refused) {
             Tfwzxx list;
             ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zydm", S("899901")));
             dialogs().expect(S("警告信息"), S("确定要删除该职员吗？             "), mbYes);
             expectRefused(refused);
             if (refused)
                 dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
             else
                 dialogs().expect(S("提示信息"), S("删除职员成功。           "));
             list.DeleteAction->run();
         }},
        {"B070404",
         "insert into pxsqd (fwzh, bh, rq, yf, xm, czydm, czymc, zt) values ('100001', 99, '20261217', "
         "'202612', "
         "'删测', '%1', '删测', '0')",
         "select count(*) from pxsqd where xm = '删测'",
         [this](bool refused) {
             Tpxsqdgl list;
             list.SearchAction->run();
             list.Tabs->setCurrentIndex(3);
             ASSERT_TRUE(standOn(dm->pxsqdtmp_cds, "xm", S("删测")));
             dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
             expectRefused(refused);
             if (refused) dialogs().expect(S("出错信息"), S("报告单作废出错，请重试。            "));
             list.DeleteAction->run();
         }},
        {"B070604",
         "insert into hjxx (fwzh, sqdh, fyrq, zt, czydm, czymc) values ('100001', '2026129907', '20261210', "
         "'0', "
         "'0001', '删测')",
         "select count(*) from hjxx where sqdh = '2026129907'",
         [this](bool refused) {
             Thjxxgl list;
             list.SearchAction->run();
             list.Tabs->setCurrentIndex(3);
             ASSERT_TRUE(standOn(dm->hjxxtmp_cds, "sqdh", S("2026129907")));
             dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
             expectRefused(refused);
             if (refused) dialogs().expect(S("出错信息"), S("报告单作废出错，请重试。            "));
             list.DeleteAction->run();
         }},
        {"B070904",
         "insert into zyxzb (jxsh, fgsh, yd, zydm, zymc, jbgz) values ('100001', '', '202612', '899902', "
         "'删测', 1)",
         "select count(*) from zyxzb where zydm = '899902'",
         [this](bool refused) {
             Tzyxjf list;
             ASSERT_TRUE(standOn(list.SearchAction, dm->cds_zyxj, "zydm", S("899902")));
             dialogs().expect(S("警告信息"), S("确定要删除该职员薪金信息吗？            "), mbYes);
             expectRefused(refused);
             if (refused)
                 dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
             else
                 dialogs().expect(S("提示信息"), S("删除信息成功。            "));
             list.DeleteAction->run();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const auto remove = [&](bool refused) {
            if (refused) {
                exec(S(c.seed).replace(QStringLiteral("%1"), OperatorCode.trimmed()));
                ASSERT_EQ(count(S(c.stays)), 1);
            } else {
                // A training application is deleted by the operator who made it only.
                MadeByTheOperator(client().server(), "删测");
            }
            c.remove(refused);
        };
        refusedThenAllowed({S(c.right)}, remove, S(c.stays), 1, 0);
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOrganisationsUploadsAndTheLettersReceipt, "B070202", "B070301", "B070606");
// 上传 of the outlet equipment, 提报 of the dealer's photographs and 验收 of a letter (change logs
// writing what only those actions write). Refused, each form tells its own failure and nothing is
// written.
TEST_F(FormWriteRights, TheOrganisationsUploadsAndTheLettersReceipt) {
    struct Case {
        const char* right;
        const char* given;
        const char* after; // what the action writes, read back
        const char *before, *done;
        std::function<void(bool refused)> act;
    };
    const Case cases[] = {
        {"B070202",
         "delete from fwzzb where fwzh = '100001'; insert into fwzzb (fwzh, xh, bh, xm, bzs) values "
         "('100001', '1', '01', '举升机', 6)",
         "select coalesce(yss, 0) from fwzzb where fwzh = '100001' and bh = '01'", "0", "5",
         [this](bool refused) {
             Tfwzzb form;
             form.EditAction->run();
             ClientDataSet* ds = dm->fwzzb_cds;
             ASSERT_TRUE(standOn(ds, "bh", QStringLiteral("01")));
             ds->Edit();
             ds->FieldByName(QStringLiteral("yss")).SetAsInteger(5);
             expectRefused(refused);
             dialogs().expectInfo(told(refused, "上传数据失败，请重新上传。", "数据已成功上传。"));
             form.UploadAction->run();
             if (refused) {
                 ds->CancelUpdates();
                 dialogs().setLenient(true);
                 form.close();
                 dialogs().setLenient(false);
             }
         }},
        {"B070301", "delete from fwzzp where fwzh = '100001'",
         "select count(*) from fwzzp where fwzh = '100001'", "0", "1",
         [this](bool refused) {
             ClientDataSet* ds = dm->fwzzp_cds;
             ds->Close();
             ds->SetCommandText(QStringLiteral("select * from fwzzp where fwzh = :fwzh"));
             ds->ParamByName(QStringLiteral("fwzh")).value = DealerCode;
             ds->Open();
             Tfwzzp form;
             ds->Append();
             ds->FieldByName(QStringLiteral("pic1")).SetValue(QByteArray("picture"));
             ds->Post();
             expectRefused(refused);
             if (refused)
                 dialogs().expect(S("出错信息"), S("数据上传出错，请修改。            "));
             else
                 dialogs().expect(S("提示信息"), S("数据上传成功。           "));
             form.SubmitAction->run();
             ds->CancelUpdates();
         }},
        {"B070606",
         "delete from hjxx where sqdh = '2026129908'; insert into hjxx (fwzh, sqdh, fyrq, zt, czydm, czymc) "
         "values ('100001', '2026129908', '20261210', '1', '0001', '管理员')",
         "select zt || coalesce(sjr, '') from hjxx where sqdh = '2026129908'", "1", "2王芳",
         [this](bool refused) {
             Thjxxgl list;
             ClientDataSet* ds = dm->hjxxtmp_cds;
             ASSERT_TRUE(standOn(list.SearchAction, ds, "sqdh", S("2026129908")));
             inDialogOf<Thjsdqrf>(QStringLiteral("hjsdqrf"), list.ReceiveAction, [&](Thjsdqrf& confirm) {
                 put(ds, "sdrq", QStringLiteral("20261216"));
                 put(ds, "sjr", S("王芳"));
                 expectRefused(refused);
                 dialogs().expectInfo(told(refused, "函件信息确认失败,请重试.", "函件信息确认成功."));
                 confirm.ConfirmAction->run();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        const auto act = [&](bool refused) {
            exec(S(c.given));
            c.act(refused);
        };
        refusedThenAllowed({S(c.right)}, act, S(c.after), S(c.before), S(c.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheOrganisationsReportEditorsSave, "B060102", "B060103", "B060202", "B060203",
                           "B060402", "B060403", "B060502", "B060503", "B060602", "B060603", "B060702",
                           "B060703", "B040402", "B040403");
// 保存 of a new report, application or remittance (an insert, under 新建) and of a stored one (an update,
// under 新建 or 打开, as a new one is saved again in the same editor). Refused, each editor tells its own
// failure and nothing is written; to an operator who may save none of the kind, a new one's number is
// refused as its save draws it (the remittance then tells its number not drawn).
TEST_F(FormWriteRights, TheOrganisationsReportEditorsSave) {
    // Runs 新建 (isNew) or 打开 on the stored row, fills the editor and saves.
    using Save = std::function<void(bool isNew, bool refused, bool atTheDraw)>;
    using Value = std::pair<const char*, const char*>;
    // 新建 (isNew) or 打开 on the stored row zyh of the list's data set ds: the editor, of the class the
    // null pointer names, is given the value of field (when new, newValue and the values alsoNew; else
    // "改"), saved and told in its words (failed or done); refused, it is left. Refused at the draw of
    // its number (atTheDraw, a new one of the table's documents to an operator who may save none), the
    // refusal is told alone, or with the words notDrawn of a number not drawn where the editor has any.
    const auto saveReport = [this](auto& list, auto* editorClass, const char* editor, ClientDataSet* ds,
                                   const char* zyh, Value field, std::initializer_list<Value> alsoNew,
                                   Value words, bool isNew, bool refused, bool atTheDraw, const char* table,
                                   const char* notDrawn = nullptr) {
        using Editor = std::remove_pointer_t<decltype(editorClass)>;
        if (!isNew) {
            ASSERT_TRUE(standOn(list.SearchAction, ds, "zyh", S(zyh)));
        }
        inDialogOf<Editor>(QLatin1String(editor), isNew ? list.NewAction : list.OpenAction, [&](Editor& e) {
            put(ds, field.first, S(isNew ? field.second : "改"));
            if (isNew) put(ds, alsoNew);
            if (atTheDraw) {
                expectNumberDrawRefused(table);
                if (notDrawn) dialogs().expectInfo(S(notDrawn));
            } else {
                expectRefused(refused);
                dialogs().expectInfo(told(refused, words.first, words.second));
            }
            e.SaveAction->run();
            if (refused) {
                EXPECT_TRUE(e.isVisible()) << "a refused save leaves the editor open";
            }
            leave(e, ds);
        });
    };
    struct Case {
        const char *newRight, *openRight;
        const char* seed;    // the stored row 打开 changes
        const char* stored;  // counts the dealer's rows
        const char* changed; // what 打开 changes, read back
        const char* edited;  // what it writes there
        Save save;
    };
    const Case cases[] = {
        {"B060102", "B060103",
         "insert into jxs_scfxbg (jxsh, zyh, bgyf, tbrq, czy, ddsc, zt) values ('100001', '2026129921', "
         "'202612', '20261210', '李娜', '原', '0')",
         "select count(*) from jxs_scfxbg where jxsh = '100001'",
         "select ddsc from jxs_scfxbg where zyh = '2026129921'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tscfxf list;
             saveReport(list, static_cast<Tscfxnrf*>(nullptr), "scfxnrf", dm->cds_scfx, "2026129921",
                        {"ddsc", "新报告"}, {}, {"分析报告保存失败。", "分析报告保存成功。"}, isNew, refused, atTheDraw, "jxs_scfxbg");
         }},
        {"B060202", "B060203",
         "insert into jzppjc (jxsh, zyh, yf, zs, jcpp, hdlx) values ('100001', '2026129922', '202612', '1', "
         "'原', '降价促销')",
         "select count(*) from jzppjc where jxsh = '100001'",
         "select jcpp from jzppjc where zyh = '2026129922'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tjzppjcf list;
             saveReport(list, static_cast<Tjzppjcnrf*>(nullptr), "jzppjcnrf", dm2->cds_jzppjc, "2026129922",
                        {"jcpp", "新品牌"}, {{"zs", "2"}, {"hdlx", "推广活动"}},
                        {"信息保存失败，请重试。", "信息保存成功。"}, isNew, refused, atTheDraw, "jzppjc");
         }},
        {"B060402", "B060403",
         "insert into wgjbbg (jxsh, zyh, jbrq, zt, bjhjxsjc, ms) values ('100001', '2026129923', '20261210', "
         "'1', '某商行', '原')",
         "select count(*) from wgjbbg where jxsh = '100001'",
         "select ms from wgjbbg where zyh = '2026129923'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Twgjbbgf list;
             saveReport(list, static_cast<Twgjbbgnrf*>(nullptr), "wgjbbgnrf", dm2->cds_wgjbbg, "2026129923",
                        {"ms", "跨区域低价销售"}, {{"bjhjxsjc", "某汽车商行"}},
                        {"信息保存失败，请重试。", "信息保存成功。"}, isNew, refused, atTheDraw, "wgjbbg");
         }},
        {"B060502", "B060503",
         "insert into sczlbbbg (jxsh, zyh, rq, zt, bbnr, bbyy, dph) values ('100001', '2026129924', "
         "'20261210', '1', '合格证', '原', 'LVIN00000000000B1')",
         "select count(*) from sczlbbbg where jxsh = '100001'",
         "select bbyy from sczlbbbg where zyh = '2026129924'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tsczlbbf list;
             saveReport(list, static_cast<Tsczlbbnrf*>(nullptr), "sczlbbnrf", dm2->cds_sczlbb, "2026129924",
                        {"bbyy", "丢失"}, {{"bbnr", "说明书"}, {"dph", "LVIN00000000000B2"}},
                        {"信息保存失败，请重试。", "信息保存成功。"}, isNew, refused, atTheDraw, "sczlbbbg");
         }},
        {"B060602", "B060603",
         "insert into scsjml (jxsh, zyh, sqrq, zt, lxr, lxdh) values ('100001', '2026129925', '20261210', "
         "'1', '原', '13800000001')",
         "select count(*) from scsjml where jxsh = '100001'",
         "select lxr from scsjml where zyh = '2026129925'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tscsjmlf list;
             saveReport(list, static_cast<Tscsjnrf*>(nullptr), "scsjnrf", dm2->cds_scsjml, "2026129925",
                        {"lxr", "王五"}, {{"lxdh", "13800000002"}}, {"信息保存失败。", "信息保存成功。"},
                        isNew, refused, atTheDraw, "scsjml");
         }},
        {"B060702", "B060703",
         "insert into fgssqml (jxsh, zyh, fgsmc, zt, sqrq) values ('100001', '2026129926', '原', '1', "
         "'20261210')",
         "select count(*) from fgssqml where jxsh = '100001'",
         "select fgsmc from fgssqml where zyh = '2026129926'", "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tfgssqf list;
             saveReport(list, static_cast<Tfgssqnrf*>(nullptr), "fgssqnrf", list.cds_fgssqml, "2026129926",
                        {"fgsmc", "新网点"}, {}, {"信息保存失败。  ", "信息保存成功。 "}, isNew, refused, atTheDraw, "fgssqml");
         }},
        {"B040402", "B040403",
         "insert into cwdk (jxsh, zyh, dksj, zt, dkfs, je, memo) values ('100001', 'C261299927', "
         "'20261210090000', '0', '现金', 1000, '原')",
         "select count(*) from cwdk where jxsh = '100001'", "select memo from cwdk where zyh = 'C261299927'",
         "改",
         [&](bool isNew, bool refused, bool atTheDraw) {
             Tcwdkf list;
             saveReport(list, static_cast<Tcwdknrf*>(nullptr), "cwdknrf", dm2->cds_cwdk, "C261299927",
                        {"memo", "新打款"}, {{"dkfs", "支票"}, {"je", "2000"}},
                        {"打款信息保存失败，请检查网络。", "打款信息保存成功。"}, isNew, refused, atTheDraw, "cwdk", "生成流水号失败，请检查网络。");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newRight);
        exec(S(c.seed));
        const int before = count(S(c.stored));
        // Neither right: the new one's number is not drawn.
        refusedWithout({S(c.newRight), S(c.openRight)}, [&](bool) { c.save(true, true, true); }, S(c.stored),
                       QString::number(before));
        refusedThenAllowed(
            {S(c.newRight)}, [&](bool refused) { c.save(true, refused, false); }, S(c.stored), before, before + 1);
        refusedThenAllowed(
            {S(c.newRight), S(c.openRight)}, [&](bool refused) { c.save(false, refused, false); }, S(c.changed),
            S("原"), S(c.edited));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheTrainingApplicationsAndLettersUploadVoidAndRestore, "B070401", "B070402",
                           "B070403", "B0704", "B070601", "B070602", "B070603", "B0706");
// 上传 of a new training application or letter (an insert) and of a stored one (an update), under 新单
// (新建) or 打开, as either editor starts a new one with its own 新单; 作废 and 还原 of the lists, which
// set the state only (还原 under the list's own right, as it checks none). Refused, each form tells
// its own failure and nothing is written.
TEST_F(FormWriteRights, TheTrainingApplicationsAndLettersUploadVoidAndRestore) {
    // The editor's 上传, told, and the editor left. A letter's upload numbers it first: refused, the
    // draw of its number tells the refusal alone.
    const auto upload = [this](QDialog& editor, FormAction* action, ClientDataSet* ds, bool refused,
                               bool numbersFirst = false) {
        expectRefused(refused);
        if (!refused)
            dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        else if (!numbersFirst)
            dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
        action->run();
        leave(editor, ds);
    };
    // The upload of a new row (isNew) or of the stored one's remark.
    const auto uploadApplication = [&](bool isNew, bool refused) {
        Tpxsqdgl list;
        list.show();
        ClientDataSet* ds = dm->pxsqdtmp_cds;
        if (!isNew) {
            ASSERT_TRUE(standOn(ds, "xm", S("训测")));
        }
        FormAction* open = isNew ? list.NewAction : list.OpenAction;
        inDialogOf<Tpxsqd>(QStringLiteral("pxsqd"), open, [&](Tpxsqd& editor) {
            if (isNew) {
                const std::pair<const char*, const char*> fills[] = {
                    {"xm", "训新"},     {"xb", "女"},     {"csrq", "19950910"},
                    {"zw", "销售顾问"}, {"whcd", "本科"}, {"pxxm", "销售顾问 业务接待管理"},
                    {"yf", "202612"}};
                for (const auto& [f, v] : fills)
                    PutText(ds, f, S(v));
            } else
                PutText(ds, "memo", S("改"));
            upload(editor, editor.UploadAction, ds, refused);
        });
    };
    const auto uploadLetter = [&](bool isNew, bool refused) {
        Thjxxgl list;
        list.SearchAction->run();
        ClientDataSet* ds = dm->hjxxtmp_cds;
        if (!isNew) {
            ASSERT_TRUE(standOn(ds, "czymc", S("函测")));
        }
        FormAction* open = isNew ? list.NewAction : list.OpenAction;
        inDialogOf<Thjxx>(QStringLiteral("hjxx"), open, [&](Thjxx& editor) {
            if (isNew) {
                PutText(ds, "lb", S("信函"));
                PutText(ds, "fyfs", S("特快"));
                PutText(ds, "jsbm", S("市场部"));
                PutText(ds, "czymc", S("函新"));
            } else
                PutText(ds, "memo", S("改"));
            upload(editor, editor.UploadAction, ds, refused, true);
        });
    };
    // 作废 (restore false) on the tab of the open ones, 还原 on that of the voided ones.
    const auto setStateOf = [this](auto& list, const char* field, const char* value, bool restore,
                                   bool refused) {
        list.show();
        list.SearchAction->run();
        list.Tabs->setCurrentIndex(restore ? 3 : 1);
        ASSERT_TRUE(standOn(list.dataSet(), field, S(value)));
        expectRefused(refused);
        if (refused)
            dialogs().expect(S("出错信息"), S(restore ? "报告单还原出错，请重试。            "
                                                      : "报告单作废出错，请重试。            "));
        (restore ? list.RestoreAction : list.VoidAction)->run();
    };
    const auto setState = [&](bool isApplication, bool restore, bool refused) {
        if (isApplication) {
            Tpxsqdgl list;
            setStateOf(list, "xm", "训测", restore, refused);
        } else {
            Thjxxgl list;
            setStateOf(list, "czymc", "函测", restore, refused);
        }
    };
    struct Case {
        const char* name;
        QStringList editing, stating;
        const char* seed;
        const char *stored, *memo, *state;
        std::function<void(bool, bool)> upload;
        bool isApplication;
    };
    const Case cases[] = {
        {"培训申请",
         {S("B070401"), S("B070402")},
         {S("B070403"), S("B0704")},
         "delete from pxsqd where xm like '训%'; insert into pxsqd (fwzh, bh, rq, yf, xm, xb, csrq, whcd, "
         "zw, "
         "pxxm, czydm, czymc, zt) values ('100001', 91, '20261217', '202612', '训测', '男', '19900101', "
         "'本科', '销售顾问', '销售顾问 业务接待管理', '%1', '训测', '1')",
         "select count(*) from pxsqd where xm = '训新'",
         "select coalesce(memo, '') from pxsqd where xm = '训测'",
         "select zt from pxsqd where xm = '训测'",
         uploadApplication,
         true},
        {"函件信息",
         {S("B070601"), S("B070602")},
         {S("B070606"), S("B070603"), S("B0706")}, // 验收 sets the state too
         "delete from hjxx where czymc like '函%'; insert into hjxx (fwzh, sqdh, fyrq, zt, czydm, czymc, lb, "
         "fyfs, jsbm, jbr, yjddrq, js) values ('100001', '2026129931', '20261210', '1', '%1', '函测', "
         "'信函', "
         "'特快', '市场部', '李娜', '20261220', 1)",
         "select count(*) from hjxx where czymc = '函新'",
         "select coalesce(memo, '') from hjxx where czymc = '函测'",
         "select zt from hjxx where czymc = '函测'",
         uploadLetter,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logInAsAdministrator();
        exec(S(c.seed).replace(QStringLiteral("%1"), OperatorCode.trimmed()));
        // The stored application is changed by the operator who made it only.
        const auto madeByTheOperator = [&](const std::function<void(bool)>& attempt) {
            return [&, attempt](bool refused) {
                MadeByTheOperator(client().server(), "训测");
                attempt(refused);
            };
        };
        // The new row counted, then the stored one's remark (each refusal told on its own).
        refusedThenAllowed(c.editing, madeByTheOperator([&](bool refused) { c.upload(true, refused); }),
                           S(c.stored), 0, 1);
        refusedThenAllowed(c.editing, madeByTheOperator([&](bool refused) { c.upload(false, refused); }),
                           S(c.memo), QString(), S("改"));

        for (const bool restore : {false, true}) {
            SCOPED_TRACE(restore ? "还原" : "作废");
            refusedThenAllowed(c.stating, madeByTheOperator([&](bool refused) {
                                   setState(c.isApplication, restore, refused);
                               }),
                               S(c.state), text(S(c.state)), S(restore ? "1" : "0"));
        }
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheSalarySheetsNewMonthAndSave, "B070902", "B070903");
// 新建 of the salary sheet (a row inserted for each staff member for the month typed) and 保存 of a
// staff member's salary opened by 打开 (an update). Refused, each form tells its failure and nothing
// is written.
TEST_F(FormWriteRights, TheSalarySheetsNewMonthAndSave) {
    const QString made = S("select count(*) from zyxzb where jxsh = '100001' and yd = '202611'");
    const QString bonus = S("select coalesce(jj, 0) from zyxzb where zydm = '899903'");
    const auto newMonth = [this](bool refused) {
        Tzyxjf list;
        inDialogOf<Tydf>(QStringLiteral("ydf"), list.NewAction, [&](Tydf& dialog) {
            dialog.MonthEdit->setValue(QStringLiteral("202611"));
            expectRefused(refused);
            if (refused) dialogs().expectInfo(S("信息保存失败。"));
            dialog.OkButton->click();
        });
    };
    const auto save = [this](bool refused) {
        Tzyxjf list;
        ASSERT_TRUE(standOn(list.SearchAction, dm->cds_zyxj, "zydm", S("899903")));
        // A dialog left shown is rejected, which drops the refused amounts.
        inDialogOf<Tzyxzdjf>(QStringLiteral("zyxzdjf"), list.OpenAction, [&](Tzyxzdjf& editor) {
            ClientDataSet* ds = editor.master();
            if (ds->State() == dsBrowse) ds->Edit();
            ds->FieldByName(QStringLiteral("jj")).SetAsFloat(800);
            expectRefused(refused);
            dialogs().expectInfo(told(refused, "信息保存失败。", "【薪测】薪资信息已成功保存。"));
            editor.SaveAction->run();
        });
    };
    client().server().exec(S(
        "delete from zyxzb where jxsh = '100001' and yd = '202611'; insert into zyxx (fwzh, zydm, zbbz, "
        "zymc, "
        "jbgz, fgsh) values ('100001', '899904', '2', '薪新', 3000, ''); insert into zyxzb (jxsh, fgsh, yd, "
        "zydm, zymc, jbgz) values ('100001', '', '202612', '899903', '薪测', 1000)"));
    // Whether the month's rows are made.
    const auto month = [&] { return S(count(made) > 0 ? "made" : "none"); };
    refusedThenAllowed({S("B070902")}, newMonth, month, S("none"), S("made"));
    refusedThenAllowed({S("B070903")}, save, bonus, S("0"), S("800"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStaffEditorSaves, "B070101", "B070102");
// 保存 of the staff editor opened by 新建 or 打开 (the server's staff save, which numbers a new staff
// member). Refused, the server's refusal and the editor's failure are told and nothing is written.
TEST_F(FormWriteRights, TheStaffEditorSaves) {
    const QStringList rights{S("B070101"), S("B070102")};
    const auto save = [&](bool isNew, bool refused) {
        Tfwzxx list;
        if (!isNew) {
            ASSERT_TRUE(standOn(list.SearchAction, list.dataSet(), "zydm", S("899905")));
        }
        FormAction* open = isNew ? list.NewAction : list.OpenAction;
        inDialogOf<Tfwzzy>(QStringLiteral("fwzzy"), open, [&](Tfwzzy& editor) {
            ClientDataSet* ds = dm->zy_cds;
            const std::pair<const char*, const char*> fills[] = {
                {"ZYGH", "D6"}, {"zw", "销售顾问"}, {"xb", "男"}, {"whcd", "本科"}, {"sj", "13912345678"}};
            if (isNew)
                for (const auto& [f, v] : fills)
                    put(ds, f, S(v));
            put(ds, "zymc", S(isNew ? "员新" : "员改"));
            if (refused) {
                expectRefused(refused);
                dialogs().expect(S("出错信息"), S("数据保存出错，请检查员工号是否重复。            "));
            } else
                dialogs().expect(S("提示信息"), S("数据保存成功。           "));
            editor.SaveAction->run();
            leave(editor);
        });
    };
    const QString made = S("select count(*) from zyxx where fwzh = '100001' and zymc = '员新'");
    const QString name = S("select zymc from zyxx where zydm = '899905'");
    client().server().exec(
        S("insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc, zw, xb, whcd, sj, zt) values "
          "('100001', '899905', '2', 'D5', '员测', '销售顾问', '女', '本科', '13912345670', '1')"));
    refusedThenAllowed(
        rights, [&](bool refused) { save(true, refused); }, made, 0, 1);
    refusedThenAllowed(
        rights, [&](bool refused) { save(false, refused); }, name, S("员测"), S("员改"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheTasksUpload, "B070802");
// 上传 of a task's outcome in the task form opened by 打开 (an update). Refused, the form tells its
// failure and the task stays open.
TEST_F(FormWriteRights, TheTasksUpload) {
    const QString state = S("select zt || coalesce(cljg, '') from xmgl where bh = 'XM99999901'");
    const auto upload = [this](bool refused) {
        Txmgl list;
        ClientDataSet* ds = dm->cds_xmgl;
        ASSERT_TRUE(standOn(ds, "bh", QStringLiteral("XM99999901")));
        inDialog(QStringLiteral("xmglbj"), list.OpenAction, [&](QDialog& d) {
            PutText(ds, "cljg", S("已完成"));
            PutText(ds, "clrmc", S("管理员"));
            expectRefused(refused);
            if (refused)
                dialogs().expect(S("出错信息"), S("数据上传出错，请修改。            "));
            else
                dialogs().expect(S("提示信息"), S("数据上传成功。           "));
            static_cast<Txmglbj&>(d).UploadAction->run();
            leave(d, refused ? ds : nullptr);
        });
    };
    client().server().exec(
        S("insert into xmgl (fwzh, bh, rwyq, rq, zt) values ('100001', 'XM99999901', '任务测', "
          "'20261210', '1')"));
    refusedThenAllowed({S("B070802")}, upload, state, S("1"), S("2已完成"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheTrainingNoticesReceiptUpload, "B070503");
// 上传 of the dealer's receipt in the notice form that 打开 opens: a person added (an insert), a leave
// reason given (an update), a person removed (a delete). Refused, the form tells its failure and the
// receipt stays as it was.
TEST_F(FormWriteRights, TheTrainingNoticesReceiptUpload) {
    const char* given =
        "delete from pxywml where bh = 'PT1'; delete from pxywnr where bh = 'PT1'; insert into pxywml (bh, "
        "tzbh, rq, tzbt, zt) values ('PT1', 'PX-T1', '20261212', '权测培训', '1'); insert into pxywnr (bh, "
        "fwzh, xh, xm, hzzt) values ('PT1', '100001', 1, '李娜', '1'), ('PT1', '100001', 2, '王芳', '1')";
    const QString people = S("select count(*) from pxywnr where bh = 'PT1' and fwzh = '100001'");
    const QString reason = S("select coalesce(qjyy, '') from pxywnr where bh = 'PT1' and xm = '李娜'");
    struct Attempt {
        const char* name;
        const QString& read;
        const char *before, *done;
        std::function<void(Tpxyw&, ClientDataSet* receipts)> change;
    };
    const Attempt attempts[] = {
        {"增加", people, "2", "3",
         [this](Tpxyw& form, ClientDataSet*) {
             dialogs().expectModal(S("slct"), [](QDialog& d) {
                 ASSERT_TRUE(standOn(dm->zg_cds, "zydm", S("800001")));
                 d.accept();
             });
             form.AddPerson->trigger();
         }},
        {"请假原因", reason, "", "家中有事",
         [](Tpxyw&, ClientDataSet* receipts) {
             ASSERT_TRUE(standOn(receipts, "xm", S("李娜")));
             put(receipts, "qjyy", S("家中有事"));
         }},
        {"删除", people, "2", "1",
         [this](Tpxyw& form, ClientDataSet* receipts) {
             ASSERT_TRUE(standOn(receipts, "xm", S("王芳")));
             dialogs().expectAnswer(S("警告信息"), S("确定要删除该名单吗？             "), true);
             form.RemovePerson->trigger();
         }},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        refusedThenAllowed(
            {S("B070503")},
            [&](bool refused) {
                client().server().exec(S(given));
                Tpxywgl list;
                ASSERT_TRUE(standOn(list.SearchAction, dm->pxmltmp_cds, "bh", S("PT1")));
                list.OpenAction->run();
                Tpxyw* form = Tpxyw::Instance();
                ASSERT_NE(form, nullptr);
                a.change(*form, form->Receipts());
                expectRefused(refused);
                if (refused)
                    dialogs().expect(S("出错信息"), S("数据保存出错，请修改。            "));
                else
                    dialogs().expect(S("提示信息"), S("回执信息已成功上传。           "));
                form->UploadAction->run();
                leave(*form, dm->pxmltmp_cds);
                delete form;
            },
            a.read, S(a.before), S(a.done));
    }
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAttendanceSheetsSave, "S010901", "S0109");
// 保存 of the attendance sheet after 添加职员 (an insert), and after day cells were changed (an update,
// which the sheet's own right permits, as the cells are changed without one). Refused, the save's box
// tells the server's refusal and nothing is stored.
TEST_F(FormWriteRights, TheAttendanceSheetsSave) {
    const auto save = [this](const std::function<void(Tcqjlf&)>& change, bool refused, const QString& right) {
        client().server().exec(
            S("delete from cqjl where rq = '202612' and zymc in ('王芳', '考测'); insert into cqjl (jxsh, "
              "fgsh, rq, bm, zydm, zymc) values ('100001', '', '202612', '销售部', '899906', '考测')"));
        Tcqjlf form;
        form.YearBox[0]->setEditText(QStringLiteral("2026"));
        form.MonthBox[0]->setCurrentText(QStringLiteral("12"));
        form.QueryAction->run();
        change(form);
        if (refused)
            expectRefusal({right});
        else
            dialogs().expectInfo(S("保存成功！！！"));
        form.SaveAction->run();
    };
    const auto addStaff = [this](Tcqjlf& form) {
        dialogs().expectModal(QStringLiteral("zyxz_f"), [](QDialog& d) {
            auto& finder = static_cast<Tzyxz_f&>(d);
            finder.zymc_edt->setText(S("王芳"));
            finder.search();
            EXPECT_TRUE(finder.choose());
        });
        form.AddAction->run();
    };
    const auto changeDay = [](Tcqjlf& form) {
        ASSERT_TRUE(standOn(form.dataSet(), "zymc", S("考测")));
        put(form.dataSet(), "r05", S("★"));
    };
    refusedThenAllowed(
        {S("S010901")}, [&](bool refused) { save(addStaff, refused, S("S010901")); },
        S("select count(*) from cqjl where rq = '202612' and zymc = '王芳' and coalesce(lb, '') = ''"), 0, 1);
    refusedThenAllowed(
        {S("S0109")}, [&](bool refused) { save(changeDay, refused, S("S0109")); },
        S("select coalesce(r05, '') from cqjl where rq = '202612' and zymc = '考测'"), QString(), S("★"));
}

TARVIK_DRIVES_WRITE_RIGHTS(TheStaffImport, "B0701");
// 导入 of the staff list, which checks no right of its own: a new staff member (the server's import).
// Refused, the server's refusal is told and nothing is stored.
TEST_F(FormWriteRights, TheStaffImport) {
    QTemporaryDir dir;
    // A workbook of one staff line: number and name, the other columns filled alike.
    const auto workbook = [&](const char* number, const char* name) {
        Workbook book;
        Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        const QStringList titles = StaffImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        const QVariant cells[] = {
            S(number),   S(name),       S("销售顾问"), S("0571-1"), S("13900000000"),
            S("女"),     S("19900101"), S("汉族"),     S("本科"),   S("330101199001010000"),
            S("销售部"), S("20261201"), QVariant(),    S("李娜"),   3000.0,
            S(""),       S("")};
        for (int c = 0; c < 17; ++c)
            if (cells[c].isValid()) sheet.setValue(1, c, cells[c]);
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QLatin1String(number)));
        EXPECT_TRUE(book.save(path));
        return path;
    };
    const auto import = [this](const QString& path, bool refused) {
        Tfwzxx list;
        list.ImportMode->setCurrentText(S("覆盖导入"));
        dialogs().expectOpenFile(path);
        expectRefused(refused);
        list.ImportAction->run();
    };
    const QString fresh = workbook("N71", "导新");
    refusedThenAllowed(
        {S("B0701")}, [&](bool refused) { import(fresh, refused); },
        S("select count(*) from zyxx where fwzh = '100001' and ZYGH = 'N71'"), 0, 1);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheEquipmentRowsAreAdded, "B0702", "B070202");
// The equipment rows of a dealer that has none, seeded from the standard library as the equipment
// form opens (under the form's right), and a row added in its grid after 修改, saved by 上传. Refused
// (an operator without either right), the form tells its failure and no row is stored.
TEST_F(FormWriteRights, TheEquipmentRowsAreAdded) {
    const auto seed = [this](bool refused) {
        client().server().exec(S("delete from fwzzb where fwzh = '100001'"));
        expectRefused(refused);
        if (refused) dialogs().expectInfo(S("数据上传出错。"));
        Tfwzzb form;
    };
    const auto addRow = [this](bool refused) {
        client().server().exec(S(
            "delete from fwzzb where fwzh = '100001' or bh = '99'; insert into fwzzb (fwzh, xh, bh, xm, bzs) "
            "values ('100001', '1', '01', '举升机', 6)"));
        Tfwzzb form;
        form.EditAction->run();
        ClientDataSet* ds = dm->fwzzb_cds;
        ds->Append();
        ds->FieldByName(QStringLiteral("xh")).SetAsString(QStringLiteral("2"));
        ds->FieldByName(QStringLiteral("bh")).SetAsString(QStringLiteral("99"));
        ds->FieldByName(QStringLiteral("xm")).SetAsString(S("新设备"));
        ds->Post();
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "上传数据失败，请重新上传。", "数据已成功上传。"));
        form.UploadAction->run();
        if (refused) {
            ds->CancelUpdates();
            dialogs().setLenient(true);
            form.close();
            dialogs().setLenient(false);
        }
    };
    const QString seeded = S("select count(*) from (select 1 from fwzzb where fwzh = '100001' limit 1) t");
    const QString added = S("select count(*) from fwzzb where fwzh = '100001' and bh = '99'");
    const QStringList rights{S("B070202"), S("B0702")};
    refusedThenAllowed(rights, seed, seeded, 0, 1);
    refusedThenAllowed(rights, addRow, added, 0, 1);
    // Either right permits either insert: the form's own for the seed, 上传's for a row it adds.
    logInWithout({S("B070202")});
    seed(false);
    EXPECT_EQ(count(seeded), 1);
    logInWithout({S("B0702")});
    addRow(false);
    EXPECT_EQ(count(added), 1);
    EXPECT_EQ(dialogs().pending(), 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheMarketFeedbackReports, "B0603");
// 保存 of a new major market report (an insert) and of a stored one (an update) in the editor that 新建
// and 打开 open, and 删除 of the list (its statement); the list's actions check no right of their own,
// so its right permits them. Refused, the editor or the list tells its failure (a new report's refusal,
// met as it draws its number, is told alone) and nothing changes.
TEST_F(FormWriteRights, TheMarketFeedbackReports) {
    const auto given = [this] {
        client().server().exec(
            S("delete from zdscxxfk where jxsh = '100001' and (bgh = 'ZD99000001' or xxzy = '权新'); insert "
              "into zdscxxfk (jxsh, bgh, tbrq, xxztc, xxlb, xxly, xxzy, tbrdh, zt) values ('100001', "
              "'ZD99000001', '20261215', '宏观政策', '产品', '报纸', '权测', '0571-0', '1')"));
    };
    const auto save = [&](bool isNew, bool refused) {
        given();
        Tzdscxxfk_f list;
        list.SearchAction->run();
        if (!isNew) {
            ASSERT_TRUE(standOn(dm->cds_zdscxxfk, "bgh", S("ZD99000001")));
        }
        inDialogOf<Tzdscbg_f>(
            QStringLiteral("zdscbg_f"), isNew ? list.NewAction : list.OpenAction, [&](Tzdscbg_f& e) {
                ClientDataSet* ds = dm->cds_zdscxxfk;
                if (isNew)
                    for (const auto& [f, v] : {std::pair{"xxztc", "宏观政策"},
                                               {"xxlb", "产品"},
                                               {"xxly", "报纸"},
                                               {"xxzy", "权新"}})
                        put(ds, f, S(v));
                else
                    put(ds, "tbrdh", S("0571-9"));
                // A new report is refused as its save draws its number: the refusal alone.
                expectRefused(refused);
                if (!refused || !isNew) dialogs().expectInfo(told(refused, "信息保存失败，请重试。", "信息保存成功。"));
                e.SaveAction->run();
            });
    };
    const auto remove = [&](bool refused) {
        given();
        Tzdscxxfk_f list;
        ASSERT_TRUE(standOn(list.SearchAction, dm->cds_zdscxxfk, "bgh", S("ZD99000001")));
        dialogs().expectAnswer(S("提示"), S("确认要删除吗？"), true);
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "删除失败，请重试。", "删除成功。"));
        list.DeleteAction->run();
    };
    refusedThenAllowed(
        {S("B0603")}, [&](bool refused) { save(true, refused); },
        S("select count(*) from zdscxxfk where xxzy = '权新'"), 0, 1);
    refusedThenAllowed(
        {S("B0603")}, [&](bool refused) { save(false, refused); },
        S("select tbrdh from zdscxxfk where bgh = 'ZD99000001'"), S("0571-0"), S("0571-9"));
    refusedThenAllowed({S("B0603")}, remove, S("select count(*) from zdscxxfk where bgh = 'ZD99000001'"), 1,
                       0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheFundPlans, "B0605");
// 保存 of a new fund plan (an insert) and of a stored one after 编辑 (an update) in the plan editor that
// 新建 and 打开 open, and 删除 of the list; the list's actions check no right of their own, so its
// right permits them. Refused, the editor or the list tells its failure and nothing changes.
TEST_F(FormWriteRights, TheFundPlans) {
    const auto given = [this] {
        client().server().exec(S(
            "delete from zjjh where cx in ('权新系', '权测系'); insert into zjjh (yf, jxsh, bh, cx, xh, ys, "
            "czy, rq, zt, memo) values ('202612', '100001', 8, '权测系', '', '', '管理员', '20261215', '1', "
            "'原')"));
    };
    const auto save = [&](bool isNew, bool refused) {
        given();
        Tzjjhf list;
        list.SearchAction->run();
        if (!isNew) {
            ASSERT_TRUE(standOn(dm->cds_zjjh, "cx", S("权测系")));
        }
        inDialogOf<Tzjjhbjf>(
            QStringLiteral("zjjhbjf"), isNew ? list.NewAction : list.OpenAction, [&](Tzjjhbjf& e) {
                ClientDataSet* ds = dm->cds_zjjh;
                if (isNew) {
                    put(ds, "cx", S("权新系"));
                    put(ds, "bh", S("9"));
                } else {
                    e.EditAction->run();
                    put(ds, "memo", S("改"));
                }
                expectRefused(refused);
                dialogs().expectInfo(told(refused, "信息保存失败，请重新保存。", "信息已成功保存！"));
                e.SaveAction->run();
                if (refused) leave(e, ds);
            });
    };
    const auto remove = [&](bool refused) {
        given();
        Tzjjhf list;
        ASSERT_TRUE(standOn(list.SearchAction, dm->cds_zjjh, "cx", S("权测系")));
        dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的单据吗？                "), true);
        expectRefused(refused);
        if (refused)
            dialogs().expect(S("出错信息"), S("单据删除出错，请重试。            "));
        else
            dialogs().expect(S("提示信息"), S("单据删除成功！            "));
        list.DeleteAction->run();
    };
    refusedThenAllowed(
        {S("B0605")}, [&](bool refused) { save(true, refused); },
        S("select count(*) from zjjh where cx = '权新系'"), 0, 1);
    refusedThenAllowed(
        {S("B0605")}, [&](bool refused) { save(false, refused); },
        S("select memo from zjjh where cx = '权测系'"), S("原"), S("改"));
    refusedThenAllowed({S("B0605")}, remove, S("select count(*) from zjjh where cx = '权测系'"), 1, 0);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheProfileAndTheNewOutlet, "S0101", "S0209");
// 保存 of the dealer's profile (单位概况) and of a new outlet of 销售网点, which the server's outlet
// procedure stores: refused to an operator without the form's right, the refusal and the form's
// failure are told and nothing is stored.
TEST_F(FormWriteRights, TheProfileAndTheNewOutlet) {
    const auto saveProfile = [this](bool refused) {
        auto* profile = new Tdwgkf_d;
        profile->EditAction->run();
        dm->cds_dwgk->FieldByName(QStringLiteral("jxsgm")).SetAsString(S("大型"));
        expectRefused(refused);
        if (refused)
            dialogs().setLenient(true); // the form's failure follows the refusal
        else
            dialogs().expectInfo(S("信息保存成功"));
        profile->SaveAction->run();
        dialogs().setLenient(false);
        if (refused) dm->cds_dwgk->CancelUpdates();
        profile->close();
    };
    refusedThenAllowed({S("S0101")}, saveProfile,
                       S("select count(*) from jxsk where jxsh = '100001' and jxsgm = '大型'"), 0, 1);

    const auto newOutlet = [this](bool refused) {
        Tfgs_d_f list;
        dialogs().expectModal(QStringLiteral("fgsxj_d_f"), [&](QDialog& d) {
            auto& editor = static_cast<Tfgsxj_d_f&>(d);
            for (const auto& [field, value] : {std::pair{"fgsh", "F8"}, {"fgsjc", "新网点"}, {"fgsmc", "新开的网点"}}) {
                qobject_cast<QLineEdit*>(editor.control(QLatin1String(field)))->setText(S(value));
                dm->cds_fgs->FieldByName(QLatin1String(field)).SetAsString(S(value));
            }
            expectRefused(refused);
            dialogs().expect(S("信息"), refused ? S("    网点信息保存失败，检查网点编号号是否重复！    ")
                                                : S("网点信息保存成功！"));
            editor.SaveAction->run();
            if (dm->cds_fgs->ChangeCount() > 0)
                dialogs().expectAnswer(S("警告信息"), S("确认放弃保存当前信息吗？             "), true);
            editor.reject();
        });
        list.NewAction->run();
    };
    refusedThenAllowed({S("S0209")}, newOutlet,
                       S("select count(*) from jxs_fgs where jxsh = '100001' and fgsh = 'F8'"), 0, 1);
}

} // namespace orgrights
} // namespace
