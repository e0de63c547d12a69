/*
 * Lays out the loan confirmation on top of ActualFeesDialog, which does the work behind the
 * fields. The constructor adds the actions, then the fields in the order they appear, three to a
 * row, and finally hands over the names of the fees that make up the total.
 */
#include "contracts/htyh.h"

#include "contracts/htsql.h"
#include "core/pub.h"
#include "core/queries.h"
#include "pricing/pricetree.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "prospects/visitforms.h"

namespace tarvik {

Thtyhf::Thtyhf(QWidget* parent)
    : ActualFeesDialog(S("贷款确认"), "htyhf", {.saved = S("该银行按揭客户确认成功。"), .failed = S("该银行按揭客户确认失败。")},
                       parent) {
    setFieldsPerRow(3);
    addConfirmAction();
    addExplainAction();
    addCloseAction();
    // Takes "editable" and passes its opposite as readOnly; unless told otherwise a field gets the
    // digits editor.
    const auto field = [this](const char* f, const char* label, bool editable, Editor editor = Editor::Digits) {
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = editor, .readOnly = !editable});
    };
    field("sfje", "裸车首付", true);
    field("dkje", "贷款", true);
    field("dknx", "贷款年限", true, Editor::Text);
    field("bank", "贷款银行", true, Editor::Combo);
    field("ajdw", "按揭单位", true, Editor::Combo);
    FieldCombo(this, QStringLiteral("bank"), [] { return DistinctValues(HtSql("banks"), {}); }, true);
    FieldCombo(
        this, QStringLiteral("ajdw"),
        [] { return DistinctValues(HtSql("guarantors"), {{QStringLiteral("jxsh"), DealerCode}}); }, true);
    // The agreed fees are for comparison only and stand in the same order as the actual ones
    // below: dksxf belongs to sjdkf, dygzf to sjdygzf. Keep both lists in step.
    const std::pair<const char*, const char*> agreed[] = {
        {"dksxf", "贷款手续费"}, {"dygzf", "抵押公证费"}, {"dydbf", "抵押担保费"}, {"dkdcf", "调查费"},
        {"dklgj", "留购金"},     {"dkgps", "GPS服务费"},  {"dkzlf", "资料费"},     {"dkdyf", "抵押费"}};
    for (const auto& [f, label] : agreed)
        field(f, label, false);
    field("dksxfhj", "贷款费合计", false);
    const std::pair<const char*, const char*> actual[] = {
        {"sjdkf", "实际贷款手续费"}, {"sjdygzf", "实际抵押公证费"}, {"sjdydbf", "实际抵押担保费"},
        {"sjdkdcf", "实际调查费"},   {"sjdklgj", "实际留购金"},     {"sjdkgps", "实际GPS服务费"},
        {"sjdkzlf", "实际资料费"},   {"sjdkdyf", "实际抵押费"}};
    // Filled in the same loop that creates the fields, so a fee added to the table above also
    // counts in sjdksxf.
    QStringList fees;
    for (const auto& [f, label] : actual) {
        field(f, label, true);
        fees << QString::fromLatin1(f);
    }
    field("sjdksxf", "实际贷款费", true);
    field("sjzje", "实际总金额", false);
    field("tkje", "结帐款", false);
    setFees(fees, QStringLiteral("sjdksxf"), false);
}

} // namespace tarvik
