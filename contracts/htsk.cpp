/*
 * Builds the rows of the `htsk` receipt table in a client dataset and reads back what a contract
 * has received so far. For a save, AppendReceiptLines walks the lines, draws a server number for
 * each row it writes and lets AppendReceipt fill and post the row locally; sending the rows to the
 * server is left to the caller. SumAdvanceReceipts goes the other way and nets stored rows per
 * advance category. The SQL used here comes from one named statement set, and the small field
 * helpers at the end treat missing or blank fields as ordinary input.
 */
#include "contracts/htsk.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/stamps.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QLocale>
#include <QRegularExpression>

namespace tarvik {

namespace {


// `name` is read as Latin-1 and `label` as UTF-8, so a field name must stay plain ASCII while the
// label may be Chinese.
struct ReceiptColumn {
    const char* name;
    const char* label;
};

const ReceiptColumn kReceiptColumns[] = {
    {"zyh", "流水号"}, {"htbh", "合同编号"}, {"pzh", "凭证号"}, {"fksj", "付款时间"}, {"fklb", "款项类别"},
    {"zy", "摘要"},    {"fkfs", "付款方式"}, {"je", "收入"},    {"zcje", "支出"},     {"skr", "收款人"},
    {"czy", "操作员"}, {"memo", "备注"},     {"fkr", "付款人"}, {"xzbz", "选中标志"}, {"zt", "状态"},
    {"jzr", "结清人"}, {"jzsj", "结清时间"}, {"yh", "银行"},
};

// "#,##0.#0": thousands separated, two decimals; an empty amount shows empty.
QString moneyText(const QVariant& v) {
    // Null and blank values leave here, so an empty amount is not shown as 0.00.
    if (v.isNull() || v.toString().trimmed().isEmpty()) return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number is shown unchanged rather than hidden or turned into zero.
    if (!ok) return v.toString();
    QLocale c(QLocale::C);
    return c.toString(d, 'f', 2);
}

// "!9999/99/99 99:99:99": the fourteen digits with their separators.
QString stampText(const QVariant& v) {
    return StampText(v.toString().trimmed());
}

// An unknown code is shown as its own trimmed text. Rows written by AppendReceipt carry "1" and
// therefore read 未结帐.
QString statusText(const QVariant& v) {
    const QString t = v.toString().trimmed();
    if (t == QLatin1String("0")) return S("已作废");
    if (t == QLatin1String("1")) return S("未结帐");
    if (t == QLatin1String("2")) return S("已结帐");
    return t;
}

} // namespace

// The set is built on the first call and shared afterwards. In `advance_sums` both amounts go
// through coalesce because a receipt row fills only one of `je` and `zcje`; without it the null
// side could make a whole category's result null. The grouping gives one row per `fklb`, already
// net of payments.
const StatementSet& HtskStatements() {
    static const StatementSet set(
        "htsk",
        {
            {"receipts", "select * from htsk where htbh = :htbh and jxsh = :jxsh order by zyh"},
            {"number", "exec sp_getddh 'htsk', :yymm, :jxsh"},
            {"advance_sums", "select fklb, sum(coalesce(je, 0)) - sum(coalesce(zcje, 0)) as je from htsk "
                             "where jxsh = :jxsh and htbh = :htbh group by fklb"},
            {"contract", "select * from xsht where jxsh = :jxsh and htbh = :htbh"},
            {"paid", "select yfk from xsht where jxsh = :jxsh and htbh = :htbh"},
            {"methods", "select mc from b_fkfs where coalesce(mc, '') <> '' order by dm"},
            {"banks", "select distinct yh from b_yh where coalesce(yh, '') <> '' order by yh"},
            {"summaries", "select distinct trim(zy) as zy from htsk where jxsh = :jxsh and "
                          "coalesce(trim(zy), '') <> '' order by 1"},
            {"categories", "select lbmc from b_fklb where coalesce(lbmc, '') <> ''"},
            {"decoration_count", "select count(*) as n from xszs where jxsh = :jxsh and htbh = :htbh"},
            {"decoration_lines", "select lb, mc from xszs where jxsh = :jxsh and htbh = :htbh"},
            {"dealer_parameter", "select mc from jxs_cssz where jxsh = :jxsh and bh = :bh limit 1"},
            {"approval_level", "select shjs, shzw from shszb where lb = :lb and nr = :nr and shjb = :shjb"},
            {"special_invoice_right", "select gndm from czygn_jxs where bmdm = :bmdm and czydm = :czydm "
                                      "and gndm = 'B040108'"},
            {"mortgage_confirm", "update xsht set yhqr = '1', yhqrr = :yhqrr, yhqrsj = :yhqrsj "
                                 "where jxsh = :jxsh and htbh = :htbh"},
            {"deliver", "update xsht set zt = '4', jcrq = :jcrq where jxsh = :jxsh and htbh = :htbh"},
            {"rebate_records", "select * from bxdl where jxsh = :jxsh and htbh = :htbh and bxfh > 0"},
            {"referral_rows", "select * from khda where jxsh = :jxsh and dph = :dph and jsfy > 0"},
            {"rebate", "exec wx_htsk_bxfh :jxsh, :bh, :yymm, :czymc, :fksj"},
            {"referral", "exec wx_htsk_jsf :jxsh, :dph, :yymm, :czymc, :fksj"},
            {"refund", "exec wx_htsk_tk :jxsh, :htbh, :zyh, :fksj, :zy, :memo, :czymc"},
            {"dealer", "select * from jxsk where jxsh = :jxsh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(HtskStatements);

// The flag is kept on the dataset itself, so repeated calls do nothing, while a newly created
// dataset gets its own set-up.
void SetUpReceiptRecord() {
    ClientDataSet* ds = dm->cds_htsk;
    if (ds->property("receiptRecordReady").toBool()) return;
    ds->setProperty("receiptRecordReady", true);
    for (const ReceiptColumn& c : kReceiptColumns)
        ds->DeclareField(QString::fromLatin1(c.name)).SetDisplayLabel(QString::fromUtf8(c.label));
    // These fields already got their label in the loop above; here they also get a decoder for
    // display.
    for (const char* f : {"je", "zcje"})
        ds->DeclareField(QString::fromLatin1(f)).SetDisplayDecoder(moneyText);
    ds->DeclareField(QStringLiteral("fksj")).SetDisplayDecoder(stampText);
    ds->DeclareField(QStringLiteral("zt")).SetDisplayDecoder(statusText);
}

// The set-up runs before the open, so labels and decoders are in place when the rows arrive. The
// dealer code is part of the filter because the contract number alone does not select the rows.
void LoadContractReceipts(const QString& htbh) {
    SetUpReceiptRecord();
    OpenWith(*dm->cds_htsk, HtskSql("receipts"),
             {{QStringLiteral("htbh"), htbh}, {QStringLiteral("jxsh"), DealerCode}});
}

// Each call draws a new number, so call it only for a row that will be written. The prefix is not
// sent to the server; it is only put in front of the answer.
QString DrawReceiptNo(QChar prefix, const QString& yymm) {
    // Characters 2 to 5 of the compact date give year and month: "20240315" becomes "2403".
    const QString month = yymm.isEmpty() ? ServerDateCompact.mid(2, 4) : yymm;
    PrivateQuery q;
    // Throwing here keeps a caller from going on with a number that is only the prefix.
    if (!q.open(HtskSql("number"), {{QStringLiteral("yymm"), month}, {QStringLiteral("jxsh"), DealerCode}}))
        throw ServerError(S("生成流水号失败，请检查网络。"));
    return QString(prefix) + q.text(QStringLiteral("ddh"));
}

// Adds one complete row or none. An amount of -250 is stored as `zcje` 250 with `je` left unset;
// an amount of 250 goes to `je` instead.
void AppendReceipt(ClientDataSet* ds, const QString& zyh, const ReceiptCommon& common,
                   const ReceiptLine& line) {
    // This must come before Append, otherwise a zero amount would leave a blank row open in the
    // dataset.
    if (line.amount == 0) return;
    ds->Append();
    auto set = [ds](const char* field, const QVariant& value) {
        ds->FieldByName(QString::fromLatin1(field)).SetValue(value);
    };
    set("zyh", zyh);
    set("jxsh", DealerCode);
    set("htbh", common.htbh.trimmed());
    set("zy", common.zy.trimmed());
    set("fksj", common.fksj);
    set("fklb", line.fklb);
    if (line.amount > 0)
        set("je", line.amount);
    else
        set("zcje", -line.amount);
    set("fkfs", line.fkfs.trimmed());
    set("skr", common.skr.trimmed());
    set("czy", OperatorName);
    set("memo", common.memo.trimmed());
    set("bz", QStringLiteral("1"));
    set("fgsh", QString());
    set("fkr", common.fkr.trimmed());
    set("yh", line.yh.trimmed());
    set("zt", QStringLiteral("1"));
    ds->Post();
}

// With the amounts 100, 0 and -50, the first row takes the number drawn up front, the zero line is
// skipped and the third draws a second number, so the answer is 2. An empty list still draws one
// number and answers 0. If a later draw throws, the rows already appended stay in the dataset.
int AppendReceiptLines(ClientDataSet* ds, QChar prefix, const ReceiptCommon& common,
                       const QVector<ReceiptLine>& lines) {
    QString number = DrawReceiptNo(prefix);
    int written = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Skipping before the draw keeps a later zero line from using up a number.
        if (lines[i].amount == 0) continue;
        // The first line owns the first number; every later written line reserves the next.
        if (i > 0) number = DrawReceiptNo(prefix);
        AppendReceipt(ds, number, common, lines[i]);
        ++written;
    }
    return written;
}

// The order matters: SumAdvanceReceipts uses the position in this array as the index of its sums,
// so a moved entry moves its total as well.
const std::array<AdvanceCategory, 6>& AdvanceCategories() {
    static const std::array<AdvanceCategory, 6> c{{
        {"车款", "ysck", "sjck", "ygck"},
        {"保险费", "ysbxf", "sjbxf", "bxfhj"},
        {"装潢费", "yszsf", "sjzsf", "zsfhj"},
        {"贷款手续费", "ysdksxf", "sjdksxf", "dksxfhj"},
        {"上牌费", "ysspf", "sjspf", "spfhj"},
        {"其它费", "ysqtf", "sjqtf", "qtfhj"},
    }};
    return c;
}

// A query that cannot be opened answers seven zeros, the same as a contract without advances. With
// `je` 5000 and `zcje` 1000 under 车款-预收, index 0 and the total at index 6 both become 4000.
std::array<double, 7> SumAdvanceReceipts(const QString& htbh) {
    std::array<double, 7> sums{};
    PrivateQuery q;
    if (!q.open(HtskSql("advance_sums"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}}))
        return sums;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString fklb = q.text(QStringLiteral("fklb"));
        // Only the exact text of word plus "-预收" counts; rows of other categories are passed over
        // and do not reach the total either.
        for (size_t i = 0; i < AdvanceCategories().size(); ++i)
            if (fklb == S(AdvanceCategories()[i].word) + S("-预收"))
                sums[i] += q->FieldByName(QStringLiteral("je")).AsFloat();
    }
    for (size_t i = 0; i < 6; ++i)
        sums[6] += sums[i];
    return sums;
}

// The actual name cannot be derived by putting "sj" before the estimate: `ylf` pairs with `sjjqx`,
// `bxf` with `sjsyx` and `dksxf` with `sjdkf`. Each pair therefore has to be written out.
const QVector<ItemTwin>& ContractItemTwins() {
    static const QVector<ItemTwin> twins{
        {"ylf", "sjjqx", "交强险"},         {"bxf", "sjsyx", "商业险"},
        {"qtx", "sjqtx", "其它险"},         {"csryzrx", "sjcsryzrx", "车上人员责任险"},
        {"ccs", "sjccs", "车船税"},         {"bxbzj", "sjbxbzj", "续保保证金"},
        {"ybsr", "sjybsr", "延保收入"},     {"bxyhje", "sjbxyhje", "保险赠送"},
        {"dygzf", "sjdygzf", "抵押公证费"}, {"dydbf", "sjdydbf", "抵押担保费"},
        {"dksxf", "sjdkf", "贷款手续费"},   {"dkdcf", "sjdkdcf", "调查费"},
        {"dklgj", "sjdklgj", "留购金"},     {"dkgps", "sjdkgps", "GPS服务费"},
        {"dkzlf", "sjdkzlf", "资料费"},     {"dkdyf", "sjdkdyf", "抵押费"},
        {"dktx", "sjdktx", "贷款贴息"},     {"spfwf", "sjspfwf", "上牌服务费"},
        {"pzf", "sjpzf", "牌照费"},         {"clgzs", "sjclgzs", "车辆购置税"},
        {"zzzf", "sjzzzf", "暂住证费"},     {"ycf", "sjycf", "验车费"},
        {"spjjf", "sjspjjf", "上牌加急费"}, {"spgbf", "sjspgbf", "上牌工本费"},
        {"spjyf", "sjspjyf", "加油费"},     {"sptyf", "sjsptyf", "拓印费"},
        {"spzcf", "sjspzcf", "注册费"},     {"spfyf", "sjspfyf", "复印费"},
        {"splqf", "sjsplqf", "路桥费"},     {"fgmf", "sjfgmf", "反光膜费"},
        {"sppzf", "sjsppzf", "上牌报关费"}, {"kqbzj", "sjkqbzj", "跨区保证金"},
        {"hmbt", "sjhmbt", "惠民补贴"},     {"qybt", "sjqybt", "企业补贴"},
        {"zhbt", "sjzhbt", "置换补贴"},     {"dkhbt", "sjdkhbt", "大客户补贴"},
        {"yajin", "sjyajin", "押金"},       {"jiuche", "sjjiuche", "旧车"},
        {"wxysk", "sjwxysk", "维修预收款"},
    };
    return twins;
}

// A field the dataset does not have also gives 0. Text with thousands separators such as "1,234.5"
// does not convert and counts as 0 too.
double AmountOf(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QString::fromLatin1(field));
    if (!f || f->IsNull()) return 0;
    bool ok = false;
    const double d = f->AsString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// A missing field counts as blank, but a field holding "0" does not, although AmountOf gives 0 for
// both.
bool IsBlank(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QString::fromLatin1(field));
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

QString AmountText(double amount) {
    // Tiny negative amounts would otherwise come out as "-0".
    if (qAbs(amount) < 0.005) return QStringLiteral("0");
    // The pattern strips trailing zeros and a point left bare: 1234.50 gives "1234.5" and 100.00
    // gives "100". Zeros before the point survive because two decimals are always present at this
    // step.
    return QString::number(amount, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace tarvik
