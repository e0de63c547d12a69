/*
 * Edits one test drive directly in the list's dataset, without a copy of its own. The constructor
 * declares the fields, choice lists and buttons; saving then goes through the platform form, with
 * `beforeApply` completing a new row and `afterSave` refreshing the list. The list must therefore
 * have the right row current before this form opens and set `OpenMode` to "new" for an appended
 * one. The labels defined here also serve the list's grids.
 */
#include "prospects/khscsjnr.h"

#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/khscsjml.h"
#include "prospects/klgk.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QEvent>
#include <QLineEdit>

namespace tarvik {

// One table kept for the life of the program. The form's own captions may differ: `rq` is "日期"
// here and "创建日期" in the form.
const QHash<QString, QString>& TestDriveLabels() {
    static const QHash<QString, QString> labels{{"zyh", "流水号"},
                                                {"fgsh", "二级网点号"},
                                                {"fgsjc", "二网简称"},
                                                {"rq", "日期"},
                                                {"sj", "时间"},
                                                {"khmc", "客户名称"},
                                                {"xb", "性别"},
                                                {"zw", "职务"},
                                                {"nl", "年龄"},
                                                {"lxdh", "联系电话"},
                                                {"dz", "地址"},
                                                {"jjlxr", "紧急情况联系人"},
                                                {"jjlxrdh", "紧急情况联系电话"},
                                                {"jszrq1", "驾驶证有效期起始日期"},
                                                {"jszrq2", "驾驶证有效期结束日期"},
                                                {"jscx", "准驾车型"},
                                                {"jl", "驾龄"},
                                                {"dph", "底盘号"},
                                                {"cph", "车牌号"},
                                                {"cx", "车系"},
                                                {"xh", "型号"},
                                                {"clys", "颜色"},
                                                {"sjlx", "试驾路线"},
                                                {"sjxyh", "试驾协议号"},
                                                {"sjrq", "试驾日期"},
                                                {"sjkssj", "试驾开始时间"},
                                                {"sjjssj", "试驾结束时间"},
                                                {"kslcs", "开始里程数"},
                                                {"jslcs", "结束里程数"},
                                                {"khmyd", "客户满意度"},
                                                {"ztgj", "总体"},
                                                {"wg", "外观"},
                                                {"kjdx", "空间大小"},
                                                {"nsgj", "内饰感觉"},
                                                {"ktxg", "空调效果"},
                                                {"zy", "噪音"},
                                                {"czssx", "乘坐舒适性"},
                                                {"yxxg", "音响效果"},
                                                {"zd", "震动"},
                                                {"jz", "减震"},
                                                {"qt", "其它"},
                                                {"jsxn", "加速性能"},
                                                {"czymc", "操作员"},
                                                {"glzyh", "关联号"},
                                                {"gltable", "关联表"},
                                                {"memo", "备注"}};
    return labels;
}

// The base form and `ds_` both get the list's dataset, so typing here changes the list's current
// row. The list must outlive this form, because `list_` is used again after a save.
Tkhscsjnrf::Tkhscsjnrf(Tkhscsjmlf* list, QWidget* parent)
    : DocumentForm(list->cds_khscsj, parent), list_(list), ds_(list->cds_khscsj) {
    setObjectName(QStringLiteral("khscsjnrf"));
    setWindowTitle(QStringLiteral("客户试乘试驾"));
    setCloseQuestionEnabled(false); // closing neither saves nor asks
    setSaveWords({.failed = QStringLiteral("信息保存失败。"), .saved = QStringLiteral("信息保存成功。")});
    setFieldsPerRow(3);
    const Editor combo = Editor::Combo, text = Editor::Text;
    // The first choice is empty, so a rating can be left open or cleared again.
    const QStringList ratings{QString(), QStringLiteral("好"), QStringLiteral("一般"), QStringLiteral("不好"),
                              QStringLiteral("不关注")};
    // Number, creator, link and creation time are read-only, because code fills them: the list
    // when it appends the row, `beforeApply` at save, or the prospect picker.
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addField({.field = QStringLiteral("czymc"), .label = QStringLiteral("创建人"), .readOnly = true});
    addField({.field = QStringLiteral("glzyh"), .label = QStringLiteral("关联号"), .readOnly = true});
    addField({.field = QStringLiteral("rq"),
              .label = QStringLiteral("创建日期"),
              .editor = text,
              .readOnly = true});
    addField({.field = QStringLiteral("sj"), .label = QStringLiteral("创建时间"), .readOnly = true});
    addField({.field = QStringLiteral("dph"), .label = QStringLiteral("底盘号"), .editor = combo});
    // Customer name and model are the two required fields; each brings its own message, and an
    // empty one stops the save.
    addField({.field = QStringLiteral("khmc"),
              .label = QStringLiteral("客户名称"),
              .required = true,
              .requiredMessage = QStringLiteral("客户名称不能为空，请重输。")});
    addField({.field = QStringLiteral("xb"),
              .label = QStringLiteral("性别"),
              .codes = {QString(), QStringLiteral("男"), QStringLiteral("女")}});
    addField({.field = QStringLiteral("zw"), .label = QStringLiteral("职务")});
    addField({.field = QStringLiteral("lxdh"), .label = QStringLiteral("联系电话")});
    addField({.field = QStringLiteral("nl"), .label = QStringLiteral("年龄")});
    addField({.field = QStringLiteral("dz"), .label = QStringLiteral("地址")});
    addField({.field = QStringLiteral("jjlxr"), .label = QStringLiteral("紧急情况联系人")});
    addField({.field = QStringLiteral("jjlxrdh"), .label = QStringLiteral("紧急情况联系人电话")});
    addField({.field = QStringLiteral("jscx"), .label = QStringLiteral("准驾车型")});
    // Date fields use a plain text editor; the "..." buttons added below open the date picker for
    // them.
    addField({.field = QStringLiteral("jszrq1"), .label = QStringLiteral("驾驶证有效期"), .editor = text});
    addField({.field = QStringLiteral("jszrq2"), .label = QStringLiteral("至"), .editor = text});
    addField({.field = QStringLiteral("cph"), .label = QStringLiteral("车牌号")});
    addField({.field = QStringLiteral("cx"), .label = QStringLiteral("车系"), .editor = combo});
    addField({.field = QStringLiteral("xh"),
              .label = QStringLiteral("车型"),
              .editor = combo,
              .required = true,
              .requiredMessage = QStringLiteral("车型不能为空，请重输。")});
    addField({.field = QStringLiteral("clys"), .label = QStringLiteral("颜色"), .editor = combo});
    addField({.field = QStringLiteral("sjlx"), .label = QStringLiteral("试驾路线"), .editor = combo});
    addField({.field = QStringLiteral("sjxyh"), .label = QStringLiteral("试驾协议号")});
    addField({.field = QStringLiteral("sjrq"), .label = QStringLiteral("试驾日期"), .editor = text});
    addField({.field = QStringLiteral("sjkssj"), .label = QStringLiteral("试驾开始时间")});
    addField({.field = QStringLiteral("sjjssj"), .label = QStringLiteral("试驾结束时间")});
    addField({.field = QStringLiteral("kslcs"), .label = QStringLiteral("开始里程数")});
    addField({.field = QStringLiteral("jslcs"), .label = QStringLiteral("结束里程数")});
    // These choices repeat the satisfaction filter of the list, which compares for equality, so a
    // changed wording has to be changed in both places.
    addField({.field = QStringLiteral("khmyd"),
              .label = QStringLiteral("客户满意度"),
              .codes = {QString(), QStringLiteral("非常满意"), QStringLiteral("较满意"),
                        QStringLiteral("一般"), QStringLiteral("不满意"), QStringLiteral("不评价")}});
    // Pairs of field and caption in the order shown on the form, which differs from the column
    // order of the list. The loop below gives them all the same rating choices.
    const QVector<QPair<const char*, const char*>> rated{
        {"ztgj", "总体"},     {"kjdx", "空间大小"}, {"nsgj", "内饰"},     {"wg", "外观"},
        {"ktxg", "空调效果"}, {"zd", "制动"},       {"zy", "噪音"},       {"jsxn", "加速性能"},
        {"jz", "减震"},       {"czssx", "乘坐"},    {"yxxg", "音响效果"}, {"qt", "其它"}};
    for (const auto& r : rated)
        addField(
            {.field = QString::fromLatin1(r.first), .label = QString::fromUtf8(r.second), .codes = ratings});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注"), .editor = Editor::Memo});

    // Series, model and colour depend on one another, so their choices come from functions instead
    // of fixed lists.
    FieldCombo(
        this, QStringLiteral("cx"), [] { return DealerSeries(); }, true);
    // Reads the series from the row when the list is asked for, so the models offered follow the
    // series chosen at that time.
    FieldCombo(
        this, QStringLiteral("xh"),
        [this] { return DealerModelsOptional(FieldText(ds_, QStringLiteral("cx"))); }, true);
    FieldCombo(
        this, QStringLiteral("clys"),
        [this] {
            // Colours need both series and model. With either one empty the call still runs and
            // passes the empty text on.
            return DealerColours(FieldText(ds_, QStringLiteral("cx")), FieldText(ds_, QStringLiteral("xh")));
        },
        true);
    // Routes and chassis numbers depend on no other field of the row, so these two lambdas capture
    // nothing.
    FieldCombo(
        this, QStringLiteral("sjlx"), [] { return ValueList(TrafficSql("test_drive_routes")); }, false);
    FieldCombo(
        this, QStringLiteral("dph"), [] { return ValueList(TrafficSql("test_drive_chassis")); }, false);

    control(QStringLiteral("glzyh"))->setToolTip(QStringLiteral("双击选择关联潜在客户"));
    // Pressing the mouse in the read-only link field opens the same picker as the "提取" button.
    OnWidgetEvent(control(QStringLiteral("glzyh")), QEvent::MouseButtonPress, [this] { linkProspect(); });
    // Shared by the two licence dates. The lambda is copied into each button's handler, which is
    // what keeps it usable after the constructor has returned.
    auto pickInto = [this](const QString& field) {
        if (!ds_->Active()) return;
        PickDateInto(*ds_, field, this);
        // The button took the focus, so it is handed back to the field that was just filled.
        control(field)->setFocus();
    };
    AddFieldButton(this, QStringLiteral("jszrq1"), QStringLiteral("..."),
                   [pickInto] { pickInto(QStringLiteral("jszrq1")); });
    AddFieldButton(this, QStringLiteral("jszrq2"), QStringLiteral("..."),
                   [pickInto] { pickInto(QStringLiteral("jszrq2")); });
    // The test-drive date has its own handler because picking it also sets the start time.
    AddFieldButton(this, QStringLiteral("sjrq"), QStringLiteral("..."), [this] { pickTestDriveDate(); });

    linkAction = addAction({.caption = QStringLiteral("提取")}, [this] { linkProspect(); });
    linkAction->setToolTip(QStringLiteral("从潜在客户中提取客户相关信息"));
    saveAction = addAction({.caption = QStringLiteral("保存")}, [this] { saveTestDrive(); });
    // Closes through `reject`, so nothing is sent to the database.
    closeAction = addAction({.caption = QStringLiteral("关闭")}, [this] { reject(); });
}

// The platform's save: the customer and the model required (their own words), the number drawn last,
// the outcome told, the list searched again.
void Tkhscsjnrf::saveTestDrive() {
    save();
}

// Runs between the field checks and the write. A new drive gets its serial number and time here
// and not when the form opens, so an entry that is abandoned uses up no number.
void Tkhscsjnrf::beforeApply() {
    // A row in browse state refuses field changes, so it is switched to edit first. An appended
    // row is already in insert state and is left alone.
    if (ds_->State() == dsBrowse) ds_->Edit();
    if (OpenMode == QLatin1String("new")) {
        // The time comes from the server clock, like the date that `newTestDrive` put in the row.
        const ServerClock now = TakeServerClock();
        SetFieldText(ds_, QStringLiteral("zyh"), DrawZyh(QStringLiteral("khscsj")));
        SetFieldText(ds_, QStringLiteral("sj"), now.time);
    }
}

// Runs the list's search action, which searches whichever tab is showing. A drive made from a
// pending prospect therefore refreshes the pending page, and one made from the result tab brings
// back the rows that the empty statement had replaced.
void Tkhscsjnrf::afterSave() {
    list_->searchAction->run();
}

// The picker gets the current row's dataset and writes the chosen prospect into it; the "khscsj"
// key tells it which kind of record it is filling.
void Tkhscsjnrf::linkProspect() {
    Tklgkf picker(QStringLiteral("khscsj"), ds_, this);
    ExecModal(picker);
}

// Fills the date and proposes a start time with it. Without an open dataset there is no row to
// write to, so it returns at once.
void Tkhscsjnrf::pickTestDriveDate() {
    if (!ds_->Active()) return;
    // The clock is read before the picker opens, so the start time is the moment the button was
    // pressed: pressed at 14:05 and confirmed at 14:07, it is 14:05.
    const ServerClock now = TakeServerClock();
    Tsjxz_f picker(this);
    QString day;
    picker.PickDate(day);
    // An empty day means nothing was picked, and then both the date and the start time keep their
    // values.
    if (!day.isEmpty()) {
        SetFieldText(ds_, QStringLiteral("sjrq"), day);
        SetFieldText(ds_, QStringLiteral("sjkssj"), now.time);
    }
    // Runs after a cancelled pick too, so the focus returns to the date field in both cases.
    control(QStringLiteral("sjrq"))->setFocus();
}

} // namespace tarvik
