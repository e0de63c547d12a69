/*
 * Lists the dealer's new-car gross-profit records, opens and deletes them, and computes a record's
 * figures. The list and the record form Txsywmlhsnrf work on the same header dataset, while the
 * lines of one record are loaded into cds_xsywmlhsnr just before the form opens. Header and lines
 * belong together by jxsh and zyh. NewCarGrossProfit touches no dataset: the form hands it the
 * typed inputs and the lines and writes the results back itself.
 */
#include "reports/mlhsxs.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "reports/mlhsxsnr.h"

namespace tarvik {

namespace {

// The field names double as keys of the inputs for NewCarGrossProfit, so a renamed field must
// change there too. The static keeps the vector alive for the pointer that the list's constructor
// passes on.
const QVector<ProfitColumn>& headerColumns() {
    static const QVector<ProfitColumn> c{
        {"yf", "月份", "", ""},
        {"jxsh", "经销商号", "", ""},
        {"cp", "经销商简称", "", ""},
        {"zjclcb_xj", "小计", "直接材料成本", ""},
        {"zjclcb_clcgjzh", "车辆采购价之和", "直接材料成本", ""},
        {"zjclcb_yj", "佣金（开增值）", "直接材料成本", ""},
        {"zjclcb_zjcfl_zr_sj", "主机厂返利/折让（实际）", "直接材料成本", ""},
        {"zjclcb_zjcfl_zr_zrtz", "主机厂返利/折让(折让调整）", "直接材料成本", ""},
        {"zjclcb_jwf", "价外费", "直接材料成本", ""},
        {"zjclcb_yunFei", "运费", "直接材料成本", ""},
        {"zjclcb_qt", "其他", "直接材料成本", ""},
        {"zjclcb_memo", "备注:(实际返利余额）", "直接材料成本", ""},
        {"wxzrcb_xj", "小计", "维修转入成本", ""},
        {"wxzrcb_pdi", "PDI", "维修转入成本", ""},
        {"wxzrcb_zsycjp", "赠送原厂精品", "维修转入成本", ""},
        {"wxzrcb_zsqtjp", "赠送其它精品", "维修转入成本", ""},
        {"wxzrcb_zsyk", "赠送油卡", "维修转入成本", ""},
        {"wxzrcb_zswxby", "赠送维修保养", "维修转入成本", ""},
        {"wxzrcb_xcjy", "新车加油", "维修转入成本", ""},
        {"qtfy_xj", "小计", "其他费用", ""},
        {"qtfy_zsbx", "赠送保险", "其他费用", ""},
        {"qtfy_sksxf", "刷卡手续费", "其他费用", ""},
        {"qtfy_cwlx", "财务利息", "其他费用", ""},
        {"qtfy_qt_wkzzpdyj", "其他(未开增值票的佣金）", "其他费用", ""},
        {"qtfy_stfy", "食堂费用", "其他费用", ""},
        {"qtfy_qt", "其他", "其他费用", ""},
        {"tjml_xj", "小计", "调加毛利", ""},
        {"tjml_cgxcbc", "厂关系车补偿", "调加毛利", ""},
        {"tjml_qt", "其他", "调加毛利", ""},
        {"khml", "考核毛利", "", ""},
        {"mll", "毛利率", "", ""}};
    return c;
}

} // namespace

const QVector<ProfitColumn>& NewCarGrossProfitColumns() {
    return headerColumns();
}

GrossProfitFigures NewCarGrossProfit(const QHash<QString, double>& h, const QVector<GrossProfitLine>& lines) {
    auto v = [&h](const char* f) { return h.value(QLatin1String(f), 0.0); };
    GrossProfitFigures r;
    // The subtotal takes the adjusted rebate zjclcb_zjcfl_zr_zrtz, whereas ms below takes the
    // actual one, zjclcb_zjcfl_zr_sj. With a purchase sum of 100000, an actual rebate of -3000 and
    // an adjusted one of -2000, zjclcb_xj and mt are 98000 and ms is 97000.
    r.zjclcb_xj = v("zjclcb_clcgjzh") + v("zjclcb_yj") + v("zjclcb_zjcfl_zr_zrtz") + v("zjclcb_jwf") + v("zjclcb_yunFei") +
                  v("zjclcb_qt");
    r.wxzrcb_xj = v("wxzrcb_pdi") + v("wxzrcb_zsycjp") + v("wxzrcb_zsqtjp") + v("wxzrcb_zsyk") + v("wxzrcb_zswxby") +
                  v("wxzrcb_xcjy");
    r.qtfy_xj = v("qtfy_zsbx") + v("qtfy_sksxf") + v("qtfy_cwlx") + v("qtfy_qt_wkzzpdyj") + v("qtfy_stfy") + v("qtfy_qt");
    r.tjml_xj = v("tjml_cgxcbc") + v("tjml_qt");
    r.ms = v("zjclcb_clcgjzh") + v("zjclcb_yj") + v("zjclcb_zjcfl_zr_sj") + v("zjclcb_jwf") + v("zjclcb_yunFei") +
           v("zjclcb_qt");
    r.mt = r.zjclcb_xj;
    double serviceOut = 0, serviceCost = 0;
    bool taxed = false;
    // The lines count only when there are at least two.
    if (lines.size() >= 2)
        for (const GrossProfitLine& l : lines) {
            const QString part = l.part.trimmed();
            const bool total = part == S("财务账户收入");
            // The total line is left out because the form writes the income back into it; adding
            // it would double the income at the next calculation.
            if (!total) r.income += l.zcxssr;
            if (part == S("服务费") || part == S("装饰")) {
                serviceOut += l.dyckcb;
                serviceCost += l.hscb;
            }
            // Only the first total line supplies the taxes. With xxs 1700 and jxs 1200, x is 1700
            // and s is (1700 - 1200) * 0.12 = 60.
            if (total && !taxed) {
                taxed = true;
                r.x = l.xxs;
                r.s = (l.xxs - l.jxs) * 0.12;
            }
        }
    r.co = serviceOut + r.ms;
    r.ch = serviceCost + r.mt;
    r.khml = r.income - r.co - r.x - r.s - r.wxzrcb_xj - r.qtfy_xj + r.tjml_xj;
    r.ok = r.income != 0;
    // Zero income skips the division and leaves mll at 0. With khml 11700 and income 100000, mll
    // is 0.1.
    if (r.ok) r.mll = r.khml / r.income / 1.17;
    return r;
}

Txsywmlhsmlf::Txsywmlhsmlf(QWidget* parent)
    : ProfitAccountList({.formName = "xsywmlhsmlf",
                         .caption = "销售业务毛利核算",
                         .table = "xsywmlhsml",
                         .columns = &headerColumns(),
                         .templateName = "",
                         .withNew = true,
                         .withImport = false},
                        parent) {
    cds_xsywmlhsnr = new ClientDataSet(QStringLiteral("cds_xsywmlhsnr"), this);
    cds_xsywmlhsnr->SetRemoteServer(dm->cds_pub->RemoteServer());
    cds_xsywmlhsnr->SetProviderName(QStringLiteral("dsp_tmp"));
}

void Txsywmlhsmlf::newClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) OpenWith(*ds, QStringLiteral("select * from xsywmlhsml where 1 = 0"));
    // The condition 1 = 0 yields the columns without rows, so a new record starts with no lines.
    OpenWith(*cds_xsywmlhsnr, QStringLiteral("select * from xsywmlhsnr where 1 = 0"));
    Txsywmlhsnrf form(ds, cds_xsywmlhsnr, this);
    form.Mode = QStringLiteral("new");
    ExecModal(form);
    // The form has reopened this dataset with its own query, so the list's search has to be run
    // again.
    RunSearch();
}

void Txsywmlhsmlf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    OpenWith(*cds_xsywmlhsnr, QStringLiteral("select * from xsywmlhsnr where jxsh = :jxsh and zyh = :zyh"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), ds->FieldByName(QStringLiteral("zyh")).AsString()}});
    // Mode stays empty, so the form keeps the current row of ds and edits it in place.
    Txsywmlhsnrf form(ds, cds_xsywmlhsnr, this);
    ExecModal(form);
}

void Txsywmlhsmlf::deleteRecord() {
    ClientDataSet* ds = dataSet();
    // Both statements use the key of the current row, read before anything is deleted.
    const Params key{{QStringLiteral("jxsh"), ds->FieldByName(QStringLiteral("jxsh")).AsString()},
                     {QStringLiteral("zyh"), ds->FieldByName(QStringLiteral("zyh")).AsString()}};
    // The record and its lines leave together.
    const bool deleted = RunInOneTransaction(
        {{QStringLiteral("delete from xsywmlhsnr where jxsh = :jxsh and zyh = :zyh"), key},
         {QStringLiteral("delete from xsywmlhsml where jxsh = :jxsh and zyh = :zyh"), key}});
    MessageBox(deleted ? S("该信息删除成功。") : S("该信息删除失败。"), S("提示"), MsgIcon::Information);
    if (deleted) refresh();
}

} // namespace tarvik
