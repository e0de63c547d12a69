/*
 * Edits one price scheme in the row on which the list's dataset stands. The caller puts that row
 * into insert or edit state before running the form and searches again afterwards. Choice lists
 * for series and model come from `pzjg`, the model list depending on the series in the row. Two
 * amounts are calculated when the focus leaves certain fields: the gift cost per car first, and
 * from it the profit per car.
 */
#include "contracts/xsjgfaxj.h"

#include "core/pub.h"
#include "core/queries.h"
#include "pricing/pricetree.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QLineEdit>

namespace tarvik {

// The fields must be added before the `FieldCombo` and `OnWidgetEvent` calls, which look up their
// editors by field name.
Txsjgfa_xj_f::Txsjgfa_xj_f(ClientDataSet* schemes, QWidget* parent) : DocumentForm(schemes, parent) {
    setObjectName(QStringLiteral("xsjgfa_xj_f"));
    setWindowTitle(S("销售价格方案"));
    setFieldsPerRow(2);
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    setClosedBySave(false);
    addField({.field = QStringLiteral("yf"),
              .label = S("计划月份"),
              .editor = Editor::Text,
              .required = true,
              .requiredMessage = S("月份不能为空。")});
    addField({.field = QStringLiteral("lb"),
              .label = S("计划类别"),
              .editor = Editor::Combo,
              .required = true,
              .codes = {S("上半月计划"), S("下半月计划")},
              .requiredMessage = S("计划类型不能为空。")});
    addField({.field = QStringLiteral("cx"),
              .label = S("车系"),
              .editor = Editor::Combo,
              .required = true,
              .requiredMessage = S("车系不能为空。")});
    addField({.field = QStringLiteral("xh"),
              .label = S("型号"),
              .editor = Editor::Combo,
              .required = true,
              .requiredMessage = S("型号不能为空。")});
    // The dealer code is matched as a part of `jxsh`, so a `pzjg` row counts as soon as its value
    // contains the code.
    FieldCombo(
        this, QStringLiteral("cx"),
        [] {
            return DistinctValues(QStringLiteral("select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"),
                                   {{QStringLiteral("jxsh"), Contains(DealerCode)}});
        },
        false);
    // The series is read from the row when the list is fetched, not when the form is built, so the
    // models follow the series chosen at that moment.
    FieldCombo(
        this, QStringLiteral("xh"),
        [this] {
            return DistinctValues(
                QStringLiteral("select distinct xh from pzjg where zt = '1' and jxsh like :jxsh and cx = :cx order by xh"),
                {{QStringLiteral("jxsh"), Contains(DealerCode)},
                 {QStringLiteral("cx"), master()->FieldByName(QStringLiteral("cx")).AsString().trimmed()}});
        },
        false);
    const std::pair<const char*, const char*> amounts[] = {
        {"kcl", "库存量(含在途)"},      {"syxl", "上月销量"},       {"kcl3", "三个月以上库存车"},
        {"jj", "采购单价(含税)"},       {"zdj", "厂家指导价格"},    {"scj", "市场价格"},
        {"xsj", "销售价格"},            {"zsbxf", "赠送保险金额"}, {"zszhf", "赠送装饰金额"},
        {"zsqtf", "赠送其他金额"},      {"dczscb", "单车赠送成本(含税)"}, {"dcfl", "厂家单车待返金额"},
        {"dcml", "单车盈利"}};
    for (const auto& [f, label] : amounts)
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Digits});
    addField({.field = QStringLiteral("memo"), .label = S("备注"), .editor = Editor::Text});
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"shr", "审核人"}, {"shsj", "审核时间"}, {"shyj", "审核意见"}})
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    // `dczscb` is in this list although it is the result: a total typed by hand is replaced by the
    // sum of the three gifts on leaving the field. `dcml` is treated the same way below.
    for (const char* f : {"zsbxf", "zszhf", "zsqtf", "dczscb"})
        OnWidgetEvent(control(QString::fromLatin1(f)), QEvent::FocusOut, [this] { GiftsExit(); });
    for (const char* f : {"jj", "xsj", "dcfl", "dcml"})
        OnWidgetEvent(control(QString::fromLatin1(f)), QEvent::FocusOut, [this] { ProfitExit(); });
}

double Txsjgfa_xj_f::box(const char* field) const {
    const auto* edit = qobject_cast<const QLineEdit*>(control(QString::fromLatin1(field)));
    const QString t = edit ? edit->text().trimmed() : master()->FieldByName(QString::fromLatin1(field)).AsString();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return v;
}

// A field can be written only in edit or insert state. `Edit` is called just when neither holds,
// so a new row stays an insert.
void Txsjgfa_xj_f::setNumber(const char* field, double value) {
    ClientDataSet* ds = master();
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QString::fromLatin1(field)).SetAsFloat(value);
}

// Gifts of 500, 300 and a blank give 800. If one of them is not a number, `box` throws before
// `setNumber` is reached, and the old total stays.
void Txsjgfa_xj_f::GiftsExit() {
    if (!master()->Active()) return;
    setNumber("dczscb", box("zsbxf") + box("zszhf") + box("zsqtf"));
}

// Sale price less purchase price and gift cost, plus the maker's rebate: 120000 - 110000 - 800 +
// 2000 gives 11200. The result may be negative.
void Txsjgfa_xj_f::ProfitExit() {
    if (!master()->Active()) return;
    setNumber("dcml", box("xsj") - box("jj") - box("dczscb") + box("dcfl"));
}

// The platform's save: month, kind, series and model required in their own words, the outcome told,
// the form left open either way.
void Txsjgfa_xj_f::save_btnClick() {
    // Without an open dataset there is no row to save, and the click does nothing.
    if (!master()->Active()) return;
    save();
}

} // namespace tarvik
