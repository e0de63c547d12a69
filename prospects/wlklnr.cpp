/*
 * Edits one web visit directly in the dataset handed in by the list. The constructor lays out the
 * fields and ties the combos to their value lists, some of which depend on what the row already
 * holds. Saving goes through the platform's save, which calls back into beforeApply for the values
 * the user does not type: the number and the update time. OpenMode has to be set by the caller
 * before the form runs.
 */
#include "prospects/wlklnr.h"

#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDateTime>

namespace tarvik {

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. The list form uses it too, to label the same dataset.
const QHash<QString, QString>& WebVisitLabels() {
    static const QHash<QString, QString> labels{
        {"zyh", "流水号"},       {"jxsh", "经销商号"}, {"jxsjc", "经销商简称"}, {"fgsh", "分公司号"},
        {"rq", "日期"},          {"sj", "时间"},       {"czymc", "操作员名称"}, {"xsy", "销售员"},
        {"glzyh", "潜客接待号"}, {"cx", "车系"},       {"xh", "型号"},          {"szsf", "所在省份"},
        {"szcs", "所在城市"},    {"khmc", "客户名称"}, {"khxb", "客户性别"},    {"khsj", "客户手机"},
        {"memo", "备注"},        {"lywz", "来源网站"}};
    return labels;
}

Twlklnrf::Twlklnrf(ClientDataSet* visits, QWidget* parent) : DocumentForm(visits, parent), ds_(visits) {
    setObjectName(QStringLiteral("wlklnrf"));
    setWindowTitle(QStringLiteral("网络客流内容"));
    setCloseQuestionEnabled(false); // closing asks nothing
    setFieldsPerRow(3);
    const Editor combo = Editor::Combo;
    // Read-only because beforeApply fills it in for a new visit.
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("rq"),
              .label = QStringLiteral("进店日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("sj"), .label = QStringLiteral("进店时间")});
    addField({.field = QStringLiteral("czymc"), .label = QStringLiteral("登记人"), .readOnly = true});
    addField({.field = QStringLiteral("xsy"), .label = QStringLiteral("销售员"), .editor = combo});
    addField({.field = QStringLiteral("glzyh"), .label = QStringLiteral("关联号")});
    addField({.field = QStringLiteral("cx"), .label = QStringLiteral("关注车系"), .editor = combo});
    addField({.field = QStringLiteral("xh"), .label = QStringLiteral("关注车型"), .editor = combo});
    addField({.field = QStringLiteral("szsf"), .label = QStringLiteral("所在省份"), .editor = combo});
    addField({.field = QStringLiteral("szcs"), .label = QStringLiteral("所在城市"), .editor = combo});
    addField({.field = QStringLiteral("khmc"), .label = QStringLiteral("客户名称")});
    addField({.field = QStringLiteral("khxb"),
              .label = QStringLiteral("客户性别"),
              .codes = {QStringLiteral("男"), QStringLiteral("女")}});
    addField({.field = QStringLiteral("khsj"), .label = QStringLiteral("客户手机")});
    addField({.field = QStringLiteral("lywz"),
              .label = QStringLiteral("来源网站"),
              .codes = {QStringLiteral("汽车之家"), QStringLiteral("易车网"), QString()}});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Memo});
    control(QStringLiteral("glzyh"))->setToolTip(QStringLiteral("双击选择关联潜在客户"));
    FieldCombo(
        this, QStringLiteral("xsy"), [] { return DealerSalespeople(); }, true);
    FieldCombo(
        this, QStringLiteral("cx"), [] { return DealerSeries(); }, true);
    // The series is read from the row when the list is asked for, not when the form is built, so
    // the models follow the cx held at that moment.
    FieldCombo(
        this, QStringLiteral("xh"), [this] { return DealerModels(FieldText(ds_, QStringLiteral("cx"))); },
        true);
    FieldCombo(
        this, QStringLiteral("szsf"), [] { return ValueList(TrafficSql("provinces")); }, true);
    FieldCombo(
        this, QStringLiteral("szcs"),
        [this] {
            // The province is bound as a prefix pattern: 江苏 becomes 江苏%, and with no province
            // chosen only % is left.
            return ValueList(
                TrafficSql("cities"),
                {{QStringLiteral("sf"), FieldText(ds_, QStringLiteral("szsf")) + QLatin1Char('%')}});
        },
        true);
    setSaveWords({.failed = QStringLiteral("信息保存失败。")});
    saveAction = addAction({.caption = QStringLiteral("保存")}, [this] { saveVisit(); });
    // Edits are dropped before the dialog is rejected, because the dataset belongs to the list and
    // lives on after this form.
    closeAction = addAction({.caption = QStringLiteral("关闭")}, [this] {
        discardEdits();
        reject();
    });
}

// The platform's save: no required values, the number drawn after the checks, a refusal told in its words.
void Twlklnrf::saveVisit() {
    save();
}

// A row in browse state is put into edit first, or the field writes below would be refused; a
// freshly appended row is already open for writing and is left as it is.
void Twlklnrf::beforeApply() {
    if (ds_->State() == dsBrowse) ds_->Edit();
    // Drawing the number only now means that an entry closed without saving uses none up.
    if (OpenMode == QLatin1String("new")) {
        QString number;
        NewDocumentNo(DealerCode, QStringLiteral("wlklb"), number);
        SetFieldText(ds_, QStringLiteral("zyh"), number);
    }
    // Stamped for new and reopened visits alike, from the server's clock and not the
    // workstation's. The server text must match this pattern exactly, otherwise the parsed time is
    // invalid; hh runs from 00 to 23, as the pattern has no AM/PM part.
    ds_->FieldByName(QStringLiteral("UpdateRQ"))
        .SetAsDateTime(QDateTime::fromString(GetServerTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

} // namespace tarvik
