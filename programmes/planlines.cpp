/*
 * Lists, edits, saves and deletes the item and media lines of a marketing plan through one list
 * dialog and one editor that serve the different plan families. A shape built from the family and
 * the line kind supplies columns, boxes, choices and required checks, and both dialogs lay
 * themselves out from it. They work on the same record set: the list puts it in insert or edit
 * state before the editor binds its boxes to the current row. Saving checks the required boxes,
 * posts the row, sends its values as numbered arguments and reloads the list. A passed review
 * disables adding, saving and deleting.
 */
#include "programmes/planlines.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sjxz.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "programmes/planlist.h"
#include "programmes/plansql.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The kind decides which control the editor builds and which handlers it gets; a new kind also
// needs a case in the editor's switch, or its control pointer stays null when the grid code uses
// it.
enum class Box {
    Text,      // a text box
    Upper,     // typed letters turned to capitals
    Memo,      // the remark
    Date,      // "yyyymmdd", checked when left
    DateButton, // the same with a "..." picker
    ListPrice, // digits only
    Discount,  // digits (and "." where the family allows), "%" after it
    Price,     // read-only, computed
    Limit,     // read-only, filled by the maker's side
    CostType,  // "费用类型"
    AdType,    // "广告类型"
    Name,      // the item or medium name when it is a choice
    Choice,    // a fixed list ("部门", "预算类型")
};

// One box of the editor, in display order. The column doubles as the control's object name, which
// is how the price code finds its boxes again.
struct LineBox {
    const char* caption;
    const char* column;
    Box kind;
    // True keeps the box on the row of the one before it; false starts a new row.
    bool besidePrevious = false;
    // Fixed entries of a choice box; empty when the list is filled on opening or set by the editor
    // itself.
    QStringList choices = {};
};

// A required check: the boxes (all must hold text) and the message.
struct Required {
    // Holds column names, or the marker "#price", which save() resolves to the shape's price
    // column and also refuses when the value is zero.
    QStringList columns;
    const char* message;
};

// How the choice boxes depend on each other. Cascade: cost type narrows the advertising types, and
// both narrow the names. Fixed: the advertising type is open only for advertising costs.
// QuotaMedia: the cost type box is disabled and the advertising type stays free.
enum class Choices { Cascade, Fixed, QuotaMedia };

// Everything that differs between the editors and lists of the families. It is rebuilt by value
// wherever it is needed, so nothing stored in it survives from one call to the next.
struct LineShape {
    const char* listCaption;
    const char* editorCaption;
    QVector<GridColumn> columns;
    QVector<LineBox> boxes;
    // Checked from first to last, and the first failure ends the save, so the order here decides
    // which message the user sees.
    QVector<Required> required;
    Choices choices;
    // Without it the discount box takes digits only, so 85 can be typed but 85.5 cannot.
    bool discountPoint;      // "." in the discount box
    bool doubleClickOpens;
    bool priceBeforeSave;    // media of two families compute the price again when saving
    const char* priceColumn; // fy or sj
    const char* deleteQuestion;
    const char* deleteFailed;
};

// The entry "广告费用" is compared literally in the editor's rule that opens the advertising type box,
// so the two spellings must stay identical.
const QStringList kCostTypes{QStringLiteral("活动费用"), QStringLiteral("公关费用"), QStringLiteral("广告费用"),
                             QStringLiteral("物料费用")};
const QStringList kRoadshowItemNames{
    QStringLiteral("活动场地费用"), QStringLiteral("展台搭建费用"), QStringLiteral("现场节目表演、主持人等费用"),
    QStringLiteral("媒体礼品费用"), QStringLiteral("背景板"),       QStringLiteral("充气拱门"),
    QStringLiteral("空飘"),         QStringLiteral("红地毯"),       QStringLiteral("其他物料费用"),
    QStringLiteral("其他费用")};

// Field names are plain ASCII and go through Latin-1; captions are Chinese and must be read as
// UTF-8 or they would be garbled.
QVector<GridColumn> columnsOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QVector<GridColumn> out;
    for (const auto& [field, caption] : pairs)
        out.append(GridColumn(QLatin1String(field), QString::fromUtf8(caption)));
    return out;
}

// Builds the shape of a plan's items. Promotion and Roadshow have their own cases; the other kinds
// share the default branch, with extra limit boxes for the two terminal families.
LineShape itemShape(const PlanFamily& f) {
    const bool terminal = f.kind == PlanKind::Special || f.kind == PlanKind::Opening;
    LineShape s{};
    s.priceColumn = "fy";
    s.deleteQuestion = "确认要删除该项目吗？";
    s.deleteFailed = f.kind == PlanKind::Roadshow ? "该项目删除失败，请重试。" : "该促销项目删除失败，请重试。";
    s.doubleClickOpens = f.kind == PlanKind::Promotion;
    s.discountPoint = f.kind == PlanKind::Promotion;
    s.priceBeforeSave = false;
    // These two show the list price, discount and resulting price; the others show the net price
    // beside the limit and write-off amounts.
    if (f.kind == PlanKind::Promotion || f.kind == PlanKind::Roadshow)
        s.columns = columnsOf({{"bh", "编号"}, {"xmmc", "项目名称"}, {"ms", "描述"}, {"klj", "报价"}, {"zk", "折扣"},
                               {"fy", "实价"}, {"memo", "备注"}});
    else
        s.columns = columnsOf({{"bh", "编号"}, {"xmmc", "项目名称"}, {"ms", "描述"}, {"fy", "单位净价"},
                               {"tgbxj", "推广部限价"}, {"hxfy", "核销费用"}, {"memo", "备注"}});
    switch (f.kind) {
    case PlanKind::Promotion:
        s.listCaption = "促销活动计划";
        s.editorCaption = "促销活动计划项目";
        s.choices = Choices::Cascade;
        s.boxes = {{"部门", "bm", Box::Choice, false, {QStringLiteral("销售"), QStringLiteral("售后")}},
                   {"预算类型", "yslb", Box::Choice, true,
                    {QStringLiteral("预算内"), QStringLiteral("预算追加"), QStringLiteral("主机厂策划")}},
                   {"描述", "ms", Box::Text},
                   {"费用类型", "fylx", Box::CostType},
                   {"广告类型", "gglx", Box::AdType},
                   {"项目名称", "xmmc", Box::Name},
                   {"开始日期", "ksrq", Box::DateButton},
                   {"结束日期", "jsrq", Box::DateButton},
                   {"执行时间", "zxsj", Box::Text},
                   {"规格", "gg", Box::Text},
                   {"数量/面积", "ggs", Box::Text},
                   {"报价", "klj", Box::ListPrice},
                   {"折扣", "zk", Box::Discount, true},
                   {"实价", "fy", Box::Price},
                   {"备注", "memo", Box::Memo}};
        // Both dates form one check, so a missing start or end date gives the same message. The
        // price comes last because it results from the list price and discount.
        s.required = {{{QStringLiteral("bm")}, "部门不能为空。"},
                      {{QStringLiteral("yslb")}, "预算类型不能为空。"},
                      {{QStringLiteral("ms")}, "描述不能为空。"},
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("ksrq"), QStringLiteral("jsrq")}, "活动开始和结束日期不能为空。"},
                      {{QStringLiteral("zxsj")}, "执行时间不能为空。"},
                      {{QStringLiteral("#price")}, "实价不能为空。"}};
        break;
    case PlanKind::Roadshow:
        s.listCaption = "Corvel车·Velisto专区";
        s.editorCaption = "Corvel车·Velisto专区项目";
        s.choices = Choices::Fixed;
        // This name box carries its own fixed list, unlike Promotion's, whose names are looked up
        // from the chosen cost and advertising types.
        s.boxes = {{"项目名称", "xmmc", Box::Name, false, kRoadshowItemNames},
                   {"宣传主题", "ms", Box::Text},
                   {"费用类型", "fylx", Box::CostType},
                   {"广告类型", "gglx", Box::AdType},
                   {"开始日期", "ksrq", Box::Date},
                   {"结束日期", "jsrq", Box::Date},
                   {"执行时间", "zxsj", Box::Text},
                   {"规格", "gg", Box::Text},
                   {"数量/面积", "ggs", Box::Text},
                   {"报价", "klj", Box::ListPrice},
                   {"折扣", "zk", Box::Discount, true},
                   {"实价", "fy", Box::Price},
                   {"备注", "memo", Box::Memo}};
        s.required = {{{QStringLiteral("xmmc")}, "项目名称不能为空。"},
                      {{QStringLiteral("ms")}, "描述不能为空。"},
                      {{QStringLiteral("ksrq"), QStringLiteral("jsrq")}, "活动日期不能为空。"},
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("#price")}, "实价不能为空。"},
                      {{QStringLiteral("zxsj")}, "执行时间不能为空。"}};
        break;
    default:
        // Only the captions tell the kinds of this branch apart up to here; a kind that is neither
        // QuotaAd nor Special gets the last caption.
        s.listCaption = f.kind == PlanKind::QuotaAd ? "额度内广告计划项目"
                        : f.kind == PlanKind::Special ? "终端专项推广项目"
                                                      : "终端开业推广项目";
        s.editorCaption = s.listCaption;
        s.choices = Choices::Fixed;
        s.boxes = {{"项目名称", "xmmc", Box::Text},    {"描述", "ms", Box::Text},         {"费用类型", "fylx", Box::CostType},
                   {"广告类型", "gglx", Box::AdType},   {"开始日期", "ksrq", Box::Date},   {"结束日期", "jsrq", Box::Date},
                   {"规格", "gg", Box::Text},           {"数量/面积", "ggs", Box::Text},   {"刊例价", "klj", Box::ListPrice},
                   {"折扣", "zk", Box::Discount, true}, {"单位净价", "fy", Box::Price}};
        // The limit boxes are read-only and are not among the arguments saveArguments() sends, so
        // the editor shows these amounts without saving them.
        if (terminal)
            s.boxes += {{"办事处限价", "bscxj", Box::Limit, true},
                        {"大区限价", "dqxj", Box::Limit},
                        {"推广部限价", "tgbxj", Box::Limit, true},
                        {"核销费用", "hxfy", Box::Limit}};
        // Appended after the optional limit boxes so that the remark stays at the bottom in each
        // family.
        s.boxes += {{"备注", "memo", Box::Memo}};
        s.required = {{{QStringLiteral("xmmc")}, "项目名称不能为空。"},
                      {{QStringLiteral("ms")}, "描述不能为空。"},
                      {{QStringLiteral("ksrq"), QStringLiteral("jsrq")}, "活动日期不能为空。"},
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("#price")}, "单位净价不能为空。"}};
    }
    return s;
}

// Builds the shape of a plan's media lines. The price column is sj here, not fy as for items, and
// the flags are set separately from the items' flags: QuotaAd allows a decimal point in a media
// discount but not in an item discount.
LineShape mediaShape(const PlanFamily& f) {
    const bool terminal = f.kind == PlanKind::Special || f.kind == PlanKind::Opening;
    LineShape s{};
    s.priceColumn = "sj";
    s.deleteQuestion = "确认要删除该投放媒体吗？";
    s.deleteFailed = "该促销投放媒体删除失败，请重试。";
    s.doubleClickOpens = f.kind == PlanKind::Promotion || f.kind == PlanKind::Opening;
    s.discountPoint = f.kind == PlanKind::Promotion || f.kind == PlanKind::QuotaAd;
    s.priceBeforeSave = f.kind == PlanKind::QuotaAd || f.kind == PlanKind::Special;
    s.listCaption = f.kind == PlanKind::Promotion  ? "促销活动计划"
                    : f.kind == PlanKind::Roadshow ? "Corvel车·Velisto专区"
                    : f.kind == PlanKind::QuotaAd  ? "额度内广告计划媒体"
                    : f.kind == PlanKind::Special  ? "终端专项推广媒体"
                                                   : "终端开业推广媒体";
    s.editorCaption = f.kind == PlanKind::Promotion  ? "促销活动计划媒体"
                      : f.kind == PlanKind::Roadshow ? "Corvel车·Velisto专区媒体"
                                                     : s.listCaption;
    if (f.kind == PlanKind::QuotaAd)
        s.columns = columnsOf({{"bh", "编号"}, {"mtmc", "媒体名称"}, {"xczt", "宣传主题"}, {"klj", "报价"}, {"zk", "折扣"},
                               {"sj", "实价"}, {"ksrq", "开始日期"}, {"jsrq", "结束日期"}, {"zxsj", "执行时间"},
                               {"bmsd", "版面/时段"}, {"gg", "规格"}, {"sc", "色彩"}, {"memo", "备注"}});
    else if (terminal)
        s.columns = columnsOf({{"bh", "编号"}, {"mtmc", "媒体名称"}, {"xczt", "宣传主题"}, {"ksrq", "投放开始日期"},
                               {"jsrq", "投放结束日期"}, {"sj", "单位净价"}, {"xh", "车型"}, {"bmsd", "版面/时段"},
                               {"gg", "规格"}, {"sc", "色彩"}, {"klj", "刊例价"}, {"zk", "折扣"}, {"hxfy", "核销费用"},
                               {"memo", "备注"}});
    else
        s.columns = columnsOf({{"bh", "编号"}, {"mtmc", "媒体名称"}, {"xczt", "宣传主题"}, {"ksrq", "开始日期"},
                               {"jsrq", "结束日期"}, {"klj", "报价"}, {"zk", "折扣"}, {"sj", "实价"}, {"zxsj", "执行时间"},
                               {"bmsd", "版面/时段"}, {"gg", "规格"}, {"sc", "色彩"}, {"memo", "备注"}});
    // Promotion is complete in this block and returns early, because the shared boxes below use a
    // free text box for the medium name while this family picks it from the cascade.
    if (f.kind == PlanKind::Promotion) {
        s.choices = Choices::Cascade;
        s.boxes = {{"宣传主题", "xczt", Box::Text},     {"费用类型", "fylx", Box::CostType},
                   {"广告类型", "gglx", Box::AdType},   {"媒体名称", "mtmc", Box::Name},
                   {"开始日期", "ksrq", Box::DateButton}, {"结束日期", "jsrq", Box::DateButton},
                   {"执行时间", "zxsj", Box::Upper},    {"版面/时段", "bmsd", Box::Text},
                   {"规格", "gg", Box::Text},           {"色彩", "sc", Box::Text},
                   {"报价", "klj", Box::ListPrice},     {"折扣", "zk", Box::Discount, true},
                   {"实价", "sj", Box::Price},          {"备注", "memo", Box::Memo}};
        s.required = {{{QStringLiteral("xczt")}, "宣传主题不能为空。"},
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("ksrq"), QStringLiteral("jsrq")}, "活动开始和结束日期不能为空。"},
                      {{QStringLiteral("zxsj")}, "执行时间不能为空。"},
                      {{QStringLiteral("#price")}, "实价不能为空。"}};
        return s;
    }
    s.choices = f.kind == PlanKind::QuotaAd ? Choices::QuotaMedia : Choices::Fixed;
    s.boxes = {{"媒体名称", "mtmc", Box::Text}, {"宣传主题", "xczt", Box::Text},   {"费用类型", "fylx", Box::CostType},
               {"广告类型", "gglx", Box::AdType}, {"开始日期", "ksrq", Box::Date}, {"结束日期", "jsrq", Box::Date}};
    // The terminal families record a car model where the others record the execution time.
    // saveArguments() makes the same swap in its sixth argument, so the two places must change
    // together.
    s.boxes += terminal ? LineBox{"车型", "xh", Box::Upper} : LineBox{"执行时间", "zxsj", Box::Upper};
    s.boxes += {{"版面/时段", "bmsd", Box::Text}, {"规格", "gg", Box::Text}, {"色彩", "sc", Box::Text}};
    if (terminal)
        s.boxes += {{"刊例价", "klj", Box::ListPrice},    {"折扣", "zk", Box::Discount, true},
                    {"单位净价", "sj", Box::Price},       {"办事处限价", "bscxj", Box::Limit, true},
                    {"大区限价", "dqxj", Box::Limit},     {"推广部限价", "tgbxj", Box::Limit, true},
                    {"核销费用", "hxfy", Box::Limit}};
    else
        s.boxes += {{"报价", "klj", Box::ListPrice}, {"折扣", "zk", Box::Discount, true}, {"实价", "sj", Box::Price}};
    s.boxes += {{"备注", "memo", Box::Memo}};
    // One check shared by the three cases below, each of which places it third or fourth in its
    // own order.
    const Required dates{{QStringLiteral("ksrq"), QStringLiteral("jsrq")}, "活动日期不能为空。"};
    switch (f.kind) {
    case PlanKind::Roadshow:
        s.required = {{{QStringLiteral("mtmc")}, "媒体名称不能为空。"},
                      {{QStringLiteral("zxsj")}, "执行时间不能为空。"},
                      {{QStringLiteral("xczt")}, "宣传主题不能为空。"},
                      dates,
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("#price")}, "实价不能为空。"}};
        break;
    case PlanKind::QuotaAd:
        // The advertising type is required here instead of the cost type, whose box the editor
        // disables for quota media.
        s.required = {{{QStringLiteral("mtmc")}, "媒体名称不能为空。"},
                      {{QStringLiteral("xczt")}, "宣传主题不能为空。"},
                      dates,
                      {{QStringLiteral("gglx")}, "广告类型不能为空。"},
                      {{QStringLiteral("#price")}, "实价不能为空。"}};
        break;
    default:
        // Both terminal families test the cost type fourth (the opening one as its twin does).
        s.required = {{{QStringLiteral("mtmc")}, "媒体名称不能为空。"},
                      {{QStringLiteral("xczt")}, "宣传主题不能为空。"},
                      dates,
                      {{QStringLiteral("fylx")}, "费用类型不能为空。"},
                      {{QStringLiteral("#price")}, "单位净价不能为空。"}};
    }
    return s;
}

// The single entry point to the shapes, so list and editor cannot pick different ones for the same
// family and line kind.
LineShape shapeOf(const PlanFamily& f, PlanLines lines) {
    return lines == PlanLines::Items ? itemShape(f) : mediaShape(f);
}

// A column the set lacks reads as empty, so a caller may ask for a column that only some families
// have. The record set itself must not be null.
QString fieldText(const ClientDataSet* ds, const QString& column) {
    const Field* f = ds->FindField(column);
    return f ? f->AsString().trimmed() : QString();
}

// The distinct values of a b_gglb column, for every dealer and the login's.
QStringList categories(const char* statement, const Params& params) {
    // A private query keeps the lookup away from the record set being edited. If it cannot be
    // opened the result is an empty list, and the drop-down simply has no entries.
    PrivateQuery q;
    QStringList out;
    if (!q.open(ProgrammeSql(statement), params)) return out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    return out;
}

} // namespace

// ---------------------------------------------------------------- the list

PlanLineList::PlanLineList(PlanListForm& list, PlanLines lines, bool mayAdd)
    : QDialog(&list), list_(list), family_(list.family()), kind_(lines),
      lines_(lines == PlanLines::Items ? list.itemSet() : list.mediaSet()) {
    const LineShape shape = shapeOf(family_, lines);
    const char* form = lines == PlanLines::Items ? family_.itemForm : family_.mediaForm;
    // The form name is the class name without its first letter.
    setObjectName(QString::fromLatin1(form).mid(1));
    setWindowTitle(QString::fromUtf8(shape.listCaption));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    AddAction = AddToolAction(this, bar, QStringLiteral("增加"), [this] { openLine(true); });
    OpenAction = AddToolAction(this, bar, QStringLiteral("打开"), [this] { openLine(false); });
    DeleteAction = AddToolAction(this, bar, QStringLiteral("删除"), [this] { deleteLine(); });
    ExportAction = AddToolAction(this, bar, QStringLiteral("导出"),
                                 family_.kind == PlanKind::Opening ? QStringLiteral("导出为Excel") : QString(), [this] {
                                     // An empty list exports nothing, not even a file with
                                     // headings.
                                     if (HasRows(lines_)) ExportGridToFile(lines_, Grid);
                                 });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(lines_);
    Grid->setColumns(shape.columns);
    layout->addWidget(Grid, 1);
    // Runs the same action as the button, so a double click takes the same path through
    // openLine().
    if (shape.doubleClickOpens) connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // A passed plan's lines are locked.
    passed_ = PlanField(list.planSet(), "shzt") == QLatin1String("1");
    // The caller's permission limits only adding; the passed review also blocks deleting. Opening
    // stays possible so that a passed plan's lines can still be read.
    AddAction->setEnabled(mayAdd && !passed_);
    DeleteAction->setEnabled(!passed_);
    resize(820, 420);
}

void PlanLineList::reload() {
    // The plan number comes from the current row of the plan set, so that set must stay on this
    // plan while the dialog is open.
    OpenWith(*lines_, PlanSql(family_, kind_ == PlanLines::Items ? "items" : "media"),
             {{QStringLiteral("zyh"), PlanField(list_.planSet(), "zyh")}});
}

void PlanLineList::openLine(bool isNew) {
    // The record set must be in insert or edit state on the right row before the editor is built,
    // because its boxes bind to the current row. An inactive set, or an empty one when opening,
    // ends here without a window.
    if (!lines_->Active()) return;
    if (isNew) {
        lines_->Append();
    } else {
        if (lines_->IsEmpty()) return;
        lines_->Edit();
    }
    PlanLineEditor editor(*this, list_, kind_);
    // save() reads this to choose between a new and a changed line, so it has to be set before the
    // dialog runs.
    editor.OpenMode = isNew ? QStringLiteral("new") : QStringLiteral("edit");
    // A passed plan's line opens for reading only.
    if (!isNew && passed_) editor.SaveAction->setEnabled(false);
    ExecModal(editor);
}

void PlanLineList::deleteLine() {
    // The lock is tested again here, so it holds even if the method is reached other than through
    // the disabled button.
    if (!HasRows(lines_) || passed_) return;
    const LineShape shape = shapeOf(family_, kind_);
    if (!AskYes(QString::fromUtf8(shape.deleteQuestion))) return;
    QString error;
    // The name selects the family's statement in PlanSql; the line is then identified by the plan
    // number and its own bh, both read from the current row.
    const QString procedure = kind_ == PlanLines::Items ? QStringLiteral("item_delete") : QStringLiteral("media_delete");
    if (!RunReporting(
            [&] {
                ExecuteWith(*dm->cds_tmp, PlanSql(family_, procedure.toLatin1().constData()),
                            {{QStringLiteral("zyh"), fieldText(lines_, QStringLiteral("zyh"))},
                             {QStringLiteral("bh"), lines_->FieldByName(QStringLiteral("bh")).AsInteger()}});
                reload();
            },
            error))
        Say(QString::fromUtf8(shape.deleteFailed));
}

// ---------------------------------------------------------------- the editor

PlanLineEditor::PlanLineEditor(PlanLineList& list, PlanListForm& plans, PlanLines lines)
    : EntryForm(&list), list_(list), plans_(plans), family_(plans.family()), kind_(lines), lines_(list.lineSet()) {
    const LineShape shape = shapeOf(family_, lines);
    const char* form = lines == PlanLines::Items ? family_.itemForm : family_.mediaForm;
    // Derives the editor's name from the list's: the first letter goes, then "xmf" becomes "xmnrf"
    // for items or "mtf" becomes "mtnrf" for media.
    setObjectName(QString::fromLatin1(form).mid(1).replace(QLatin1String("xmf"), QLatin1String("xmnrf")).replace(QLatin1String("mtf"), QLatin1String("mtnrf")));
    setWindowTitle(QString::fromUtf8(shape.editorCaption));
    watchDataSet(lines_);
    setCloseQuestion(QStringLiteral("确认放弃保存吗？"), QStringLiteral("警告信息"), MsgIcon::Warning, false);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { save(); });
    CloseAction = AddToolAction(this, bar, family_.kind == PlanKind::Opening ? QStringLiteral("退出") : QStringLiteral("关闭"),
                                [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The row starts at -1 so that the first box opens row 0 whatever its besidePrevious says.
    int row = -1, column = 0;
    // Filled in by the loop and wired afterwards. The cost and advertising type pointers are used
    // there without a null test, so each shape must contain both boxes; the name may stay null.
    DBComboBox *costType = nullptr, *adType = nullptr, *name = nullptr;
    for (const LineBox& b : shape.boxes) {
        // For Promotion items, "部门" takes columns 0 and 1 of row 0, and "预算类型", marked
        // besidePrevious, follows in columns 2 and 3 of the same row.
        if (!b.besidePrevious || row < 0) {
            ++row;
            column = 0;
        }
        const QString field = QLatin1String(b.column);
        QWidget* control = nullptr;
        switch (b.kind) {
        case Box::Text:
        case Box::Upper:
        case Box::Date:
        case Box::DateButton: {
            auto* e = new DBEdit(this);
            e->setDataField(lines_, field);
            if (b.kind == Box::Upper) UpperCaseInput(e);
            if (b.kind == Box::Date || b.kind == Box::DateButton)
                CheckDateWhenLeft(e, [this, field](const QString& corrected) {
                    // A field is written only in edit or insert state, so a set that is merely
                    // browsing is switched first. The same guard stands before the other direct
                    // field writes in this class.
                    if (lines_->State() != dsEdit && lines_->State() != dsInsert) lines_->Edit();
                    lines_->FieldByName(field).SetAsString(corrected);
                });
            control = e;
            break;
        }
        case Box::Memo:
            control = CreateBoundControl(lines_, {.field = field, .editor = Editor::Memo}, this);
            break;
        case Box::ListPrice:
        case Box::Discount: {
            auto* d = new DigitEdit(this);
            d->setDataField(lines_, field);
            d->setExtraChars(b.kind == Box::Discount && shape.discountPoint ? QStringLiteral(".") : QString());
            d->setClipboardKeys(false);
            // Leaving either the list price or the discount box recomputes the price, so the order
            // in which the two are filled does not matter.
            connect(d, &QLineEdit::editingFinished, this, [this] { computePrice(); });
            control = d;
            break;
        }
        case Box::Price:
        case Box::Limit: {
            auto* e = new DBEdit(this);
            e->setDataField(lines_, field);
            e->setReadOnly(true);
            e->setStyleSheet(QStringLiteral("background: #e0e0e0"));
            // Lets eventFilter() see clicks on the read-only price box; the limit boxes get no
            // filter because nothing computes them here.
            if (b.kind == Box::Price) e->installEventFilter(this);
            control = e;
            break;
        }
        case Box::CostType:
        case Box::AdType:
        case Box::Name:
        case Box::Choice: {
            auto* c = new DBComboBox(this);
            c->setDataField(lines_, field);
            c->setListOnly(true);
            if (!b.choices.isEmpty()) c->setItems(b.choices);
            if (b.kind == Box::CostType) costType = c;
            if (b.kind == Box::AdType) adType = c;
            // A name box is remembered in two cases: without a fixed list under Cascade, where it
            // gets a lookup, and with a fixed list, where Roadshow items use it below.
            if (b.kind == Box::Name && b.choices.isEmpty() && shape.choices == Choices::Cascade) name = c;
            if (b.kind == Box::Name && !b.choices.isEmpty()) name = c;
            control = c;
            break;
        }
        }
        // box() searches by this name, so the price click and the focus on a refused discount both
        // depend on it.
        control->setObjectName(field);
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), this), row, column++, Qt::AlignRight);
        grid->addWidget(control, row, column++);
        if (b.kind == Box::Discount) grid->addWidget(new QLabel(QStringLiteral("%"), this), row, column++);
        if (b.kind == Box::DateButton) {
            auto* dots = new QPushButton(QStringLiteral("..."), this);
            dots->setObjectName(field + QStringLiteral("_btn"));
            dots->setAutoDefault(false);
            dots->setMaximumWidth(28);
            connect(dots, &QPushButton::clicked, this, [this, field] {
                if (lines_->Active()) PickDateInto(*lines_, field, this);
            });
            grid->addWidget(dots, row, column++);
        }
    }
    // The choice lists.
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    if (shape.choices == Choices::Cascade) {
        costType->setItems(kCostTypes);
        // The parameters are captured by value, since the local variable is gone by the time the
        // list drops down.
        costType->setDropDownFill([dealer] { return categories("cost_types", dealer); });
        // The cost type is read when the list opens, not when the editor is built, so the entries
        // follow the current choice.
        adType->setDropDownFill([this] {
            return categories("ad_types", {{QStringLiteral("jxsh"), DealerCode},
                                           {QStringLiteral("fylx"), fieldText(lines_, QStringLiteral("fylx"))}});
        });
        if (name)
            name->setDropDownFill([this] {
                // The statement's parameter called ms receives the advertising type from gglx, not
                // the line's description column of the same name.
                return categories("ad_names", {{QStringLiteral("jxsh"), DealerCode},
                                               {QStringLiteral("fylx"), fieldText(lines_, QStringLiteral("fylx"))},
                                               {QStringLiteral("ms"), fieldText(lines_, QStringLiteral("gglx"))}});
            });
        // The advertising types offered depend on the cost type, so a new cost type clears the old
        // choice instead of leaving one that may belong to another type.
        connect(costType, &DBComboBox::valueChosen, this, [this] {
            if (lines_->State() != dsEdit && lines_->State() != dsInsert) lines_->Edit();
            lines_->FieldByName(QStringLiteral("gglx")).SetAsString(QString());
        });
    } else {
        costType->setItems(kCostTypes);
        adType->setDropDownFill([] { return categories("all_ad_types", {}); });
        if (shape.choices == Choices::QuotaMedia) {
            costType->setEnabled(false);
        } else {
            adType->setEnabled(false);
            // Only advertising costs have an advertising type.
            const auto rule = [this, adType] {
                // Reads the field, not the box, which is why the connections below are queued. Any
                // other cost type also empties gglx, so a disabled box does not keep a value that
                // would be saved.
                const bool advertising = fieldText(lines_, QStringLiteral("fylx")) == QStringLiteral("广告费用");
                adType->setEnabled(advertising);
                if (!advertising && lines_->Active()) {
                    if (lines_->State() != dsEdit && lines_->State() != dsInsert) lines_->Edit();
                    lines_->FieldByName(QStringLiteral("gglx")).SetAsString(QString());
                }
            };
            // After the box wrote its field.
            connect(costType, &DBComboBox::valueChosen, this, rule, Qt::QueuedConnection);
            if (family_.kind == PlanKind::Roadshow && kind_ == PlanLines::Items && name)
                connect(name, &DBComboBox::valueChosen, this, rule, Qt::QueuedConnection);
        }
    }
    resize(620, 520);
}

bool PlanLineEditor::eventFilter(QObject* watched, QEvent* event) {
    // A click on the price box computes the price.
    if (event->type() == QEvent::MouseButtonPress && watched == box(shapeOf(family_, kind_).priceColumn)) computePrice();
    return EntryForm::eventFilter(watched, event);
}

QWidget* PlanLineEditor::box(const char* column) const {
    return findChild<QWidget*>(QLatin1String(column));
}

// Computes price as discount percent of the list price and writes it to the shape's price column.
// A list price of 2000 and a discount of 85 give 85 / 100 * 2000 = 1700. Returns false, with
// nothing written, when the discount is above 100.
bool PlanLineEditor::computePrice() {
    const LineShape shape = shapeOf(family_, kind_);
    const auto number = [this](const char* column) {
        const QString t = fieldText(lines_, QLatin1String(column));
        // Empty or unreadable text counts as 0. A blank discount therefore gives a price of 0,
        // which the "#price" check in save() refuses.
        return t.isEmpty() ? 0.0 : t.toDouble();
    };
    const double price = number("klj"), discount = number("zk");
    // Exactly 100, meaning the full list price, is accepted.
    if (discount > 100) {
        Say(QStringLiteral("折扣不能大于100%。"));
        if (QWidget* d = box("zk")) d->setFocus();
        return false;
    }
    if (lines_->State() != dsEdit && lines_->State() != dsInsert) lines_->Edit();
    lines_->FieldByName(QLatin1String(shape.priceColumn)).SetAsFloat(discount / 100 * price);
    return true;
}

// Returns the values in the positional order the save statements expect; save() names them a1, a2
// and so on, so inserting one shifts the names of those after it.
QStringList PlanLineEditor::saveArguments(int lineNumber, bool isNew) const {
    const auto t = [this](const char* column) { return fieldText(lines_, QLatin1String(column)); };
    const QString zyh = PlanField(plans_.planSet(), "zyh");
    // "1" marks a new line, "2" a changed one. It travels as the seventh argument for items but as
    // the last, the seventeenth, for media.
    const QString flag = isNew ? QStringLiteral("1") : QStringLiteral("2");
    if (kind_ == PlanLines::Items) {
        QStringList a{zyh,     QString::number(lineNumber), t("xmmc"), t("ms"),   t("fy"),   t("memo"), flag, t("ksrq"),
                      t("jsrq"), t("gg"),                   t("ggs"),  t("klj"),  t("zk"),   t("fylx"), t("gglx")};
        // The family extras follow the fifteen common arguments: Roadshow sends 16 with zxsj,
        // Promotion 18 with bm and yslb as well, and the other families stop at 15.
        if (family_.kind == PlanKind::Promotion || family_.kind == PlanKind::Roadshow) a << t("zxsj");
        if (family_.kind == PlanKind::Promotion) a << t("bm") << t("yslb");
        return a;
    }
    const bool terminal = family_.kind == PlanKind::Special || family_.kind == PlanKind::Opening;
    return {zyh,      QString::number(lineNumber), t("mtmc"), t("ksrq"), t("jsrq"), terminal ? t("xh") : t("zxsj"),
            t("bmsd"), t("gg"),                    t("sc"),   t("xczt"), t("klj"),  t("zk"),
            t("sj"),   t("memo"),                  t("fylx"), t("gglx"), flag};
}

bool PlanLineEditor::save() {
    const LineShape shape = shapeOf(family_, kind_);
    if (!lines_->Active()) return false;
    // 1. Required boxes, in the family's order.
    for (const Required& r : shape.required) {
        bool empty = false;
        for (const QString& column : r.columns) {
            if (column == QLatin1String("#price")) {
                const QString price = fieldText(lines_, QLatin1String(shape.priceColumn));
                // Text that is not a number converts to 0 and is refused like an empty price.
                empty = empty || price.isEmpty() || price.toDouble() == 0;
            } else {
                // One empty column is enough to fail a check that names several.
                empty = empty || fieldText(lines_, column).isEmpty();
            }
        }
        if (empty) {
            Say(QString::fromUtf8(r.message));
            return false;
        }
    }
    // 2. Two media editors compute the price once more (a discount above 100 is told; the save goes on).
    if (shape.priceBeforeSave) computePrice();
    // 3. Post; 4. the line number and the flag (a new line's number is drawn by the procedure).
    lines_->CheckBrowseMode();
    const bool isNew = OpenMode == QLatin1String("new");
    const int bh = isNew ? 0 : int(lines_->FieldByName(QStringLiteral("bh")).AsInteger());
    const QStringList args = saveArguments(bh, isNew);
    Params params;
    // Numbering starts at 1: args[0], the plan number, becomes a1 and the line number a2.
    for (int i = 0; i < args.size(); ++i)
        params.append({QStringLiteral("a%1").arg(i + 1), args[i]});
    QString error;
    const char* statement = kind_ == PlanLines::Items ? "item_save" : "media_save";
    if (!RunReporting(
            [&] {
                ExecuteWith(*dm->cds_tmp, PlanSql(family_, statement), params);
                // The list is read again from the database, which also brings in the number drawn
                // for a new line.
                list_.reload();
            },
            error)) {
        Say(kind_ == PlanLines::Items ? QStringLiteral("项目信息保存失败。") : QStringLiteral("媒体信息保存失败。"));
        // The editor stays open and OpenMode is unchanged, so another attempt at a new line again
        // sends number 0 and flag "1".
        return false;
    }
    // Only items confirm a successful save; the media editor closes without a message.
    if (kind_ == PlanLines::Items) Say(QStringLiteral("项目信息保存成功。"));
    accept();
    return true;
}

} // namespace tarvik
