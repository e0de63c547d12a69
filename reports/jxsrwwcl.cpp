/*
 * Shows the key ratios for one month and has the server work a month out anew. jsClick sends its
 * statements as one batch and then calls SpeedButton1Click, the same search the user can start
 * alone, so the grid shows what was just computed. Grid, chart and export share the one data set
 * this search fills. Both actions read the month through ReadMonth and stop if it refuses.
 */
#include "reports/jxsrwwcl.h"

#include "core/chat.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvik {

Tjxsrwwclf::Tjxsrwwclf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxsrwwclf", "经销商关键指标");
    compute_btn = StatsTool(this, bar, {.caption = S("统计")}, [this] { jsClick(); });
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { SpeedButton1Click(); });
    chart_btn = StatsTool(this, bar, {.caption = S("图表")}, [this] { SpeedButton5Click(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { SpeedButton7Click(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "月份", "MaskEdit1");
    Label_result = new QLabel(this);
    Label_result->setObjectName(QStringLiteral("Label_result"));
    panel->addWidget(Label_result, 1);
    layout->addLayout(panel);
    cds_jxsrwwclfxc = NewListDataSet(this, QStringLiteral("cds_jxsrwwclfxc"), QStringLiteral("dsp_pub"));
    // These are the eight ratio columns of the grid below; jxsjc, which labels the rows and the
    // chart, is the one left out.
    ShowTwoDecimals(cds_jxsrwwclfxc, {"yzdwcl", "nzdwcl", "ytcwcl", "ntcwcl", "kcdbl", "xszzl", "tczzl", "htwcl"});
    DBGrid4 = new DataGrid(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setDataSet(cds_jxsrwwclfxc);
    DBGrid4->setColumns({{"jxsjc", S("经销商"), 120},
                         {"yzdwcl", S("月终端完成率")},
                         {"nzdwcl", S("年终端完成率")},
                         {"ytcwcl", S("月提车完成率")},
                         {"ntcwcl", S("年提车完成率")},
                         {"kcdbl", S("库存达标率")},
                         {"xszzl", S("销售增长率")},
                         {"htwcl", S("合同完成率")},
                         {"tczzl", S("提车增长率")}});
    DBGrid4->setTitleSort(false);
    connect(DBGrid4, &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(cds_jxsrwwclfxc, QString(), field); });
    layout->addWidget(DBGrid4, 1);
}

void Tjxsrwwclf::firstShown() {
    RunGuarded([this] { PresetMonth(MaskEdit1); });
}

void Tjxsrwwclf::jsClick() {
    QString month;
    if (!ReadMonth(MaskEdit1, &month)) return;
    PrivateQuery q;
    // Rows for the month mean it was computed before. Only then is the user asked, and any answer
    // but Yes leaves before a changing statement has been sent.
    q.open(FunnelSql("khzb_count"), {{QStringLiteral("yd"), month}});
    const Params yd{{QStringLiteral("yd"), month}};
    SqlBatch batch;
    if (q->FieldByName(QStringLiteral("n")).AsInteger() > 0) {
        if (MessageBox(S("该月已进行过统计，您确定要删除重新统计吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
            return;
        // The month's rows go and come again in one server transaction.
        batch.append({FunnelSql("khzb_delete"), yd});
    }
    // Goes in last, behind the delete if there is one, so the old rows are gone before the new
    // ones are written.
    batch.append({FunnelSql("khzb_compute"), yd});
    {
        // The inner block ends this busy display before the search below opens its own.
        BusyScope busy(this, S("正在检索数据，请稍候…… "));
        const QString answer = RunSqlBatch(cds_jxsrwwclfxc->RemoteServer(), batch);
        // "1" is the answer for success. Any other text becomes the message of the error thrown,
        // and the search at the end is then not reached.
        if (answer != QLatin1String("1")) {
            const ServerError refused(answer);
            if (IsRightsRefusal(answer)) refused.setTold(); // a refusal: told as received
            throw refused;
        }
    }
    SpeedButton1Click();
}

void Tjxsrwwclf::SpeedButton1Click() {
    QString month;
    if (!ReadMonth(MaskEdit1, &month)) return;
    BusyScope busy(this, S("正在检索数据，请稍候…… "));
    OpenWith(*cds_jxsrwwclfxc, FunnelSql("khzb_search"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yd"), month}});
    // An empty result is told in words instead of as a count of 0.
    Label_result->setText(cds_jxsrwwclfxc->IsEmpty()
                              ? S("检索不到相关数据！")
                              : S("共检索到<") + QString::number(cds_jxsrwwclfxc->RecordCount()) + S(">条数据"));
    CountLine::follow(Label_result, cds_jxsrwwclfxc);
}

void Tjxsrwwclf::SpeedButton5Click() {
    // Active() is tested first, so IsEmpty() is asked of an open data set only; before the first
    // search the click does nothing.
    if (!cds_jxsrwwclfxc->Active() || cds_jxsrwwclfxc->IsEmpty()) return;
    ShowChoiceChart(this, cds_jxsrwwclfxc, QStringLiteral("jxsjc"), S("按经销商") + S("统计图"),
                    {QStringLiteral("yzdwcl"), S("月终端完成率")}, {QStringLiteral("ytcwcl"), S("月提车完成率")},
                    {QStringLiteral("kcdbl"), S("库存达成率")});
}

void Tjxsrwwclf::SpeedButton7Click() {
    ExportGridToFile(cds_jxsrwwclfxc, DBGrid4);
}

} // namespace tarvik
