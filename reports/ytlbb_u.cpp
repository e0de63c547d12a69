/*
 * Describes the receipts and expenses table to the contract money form: the constructor hands over
 * its bands, columns and amount fields, and statement() supplies the query whose fields those
 * names refer to.
 */
#include "reports/ytlbb_u.h"

#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "reports/figuresql.h"

namespace tarvik {

// The three lists share field names and change together: all fifteen fields of the bands have a
// title and width in the second list, and the third holds the eleven amounts, without the texts
// htbh, yhmc, xh and dph.
Tytlbb_f::Tytlbb_f(QWidget* parent) : ContractMoneyForm("ytlbb_f", "收支一条龙明细表", parent) {
    setColumns({{S("销售信息"), {"htbh", "yhmc", "xh", "dph", "ck"}},
                {S("购置税"), {"clgzs", "sjclgzs", "gzsyk"}},
                {S("保险"), {"bxfhj", "sjbxf", "bfyk"}},
                {S("验车"), {"ycf", "sjycf", "spyk"}},
                {S("余款"), {"ykhj"}}},
               {{"htbh", S("编号"), 90},
                {"yhmc", S("客户"), 120},
                {"xh", S("车型"), 140},
                {"dph", S("车架号"), 150},
                {"ck", S("收入"), 90},
                {"clgzs", S("收款"), 80},
                {"sjclgzs", S("支付"), 80},
                {"gzsyk", S("余款"), 80},
                {"bxfhj", S("收款"), 80},
                {"sjbxf", S("保险"), 80},
                {"bfyk", S("余款"), 80},
                {"ycf", S("收款"), 80},
                {"sjycf", S("支付"), 80},
                {"spyk", S("余款"), 80},
                {"ykhj", S("余款合计"), 90}},
               {"ck", "clgzs", "sjclgzs", "gzsyk", "bxfhj", "sjbxf", "bfyk", "ycf", "sjycf", "spyk", "ykhj"});
}

QString Tytlbb_f::statement() const {
    return FigureSql("receipts_expenses");
}

} // namespace tarvik
