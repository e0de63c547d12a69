/*
 * Supplies the prospect lists with captions, column sets, date filters and the salesperson
 * restriction. Captions come from one table of field names, used both for dataset labels and for
 * grid columns whose entry brings no caption of its own. The column sets are put together from
 * shared runs, so a change to a run reaches each grid built on it. The date helpers work on the
 * server date in the form yyyymmdd, and the query helpers add their terms to a QueryBuilder the
 * caller passes in.
 */
#include "prospects/prospectcolumns.h"

#include "core/listscope.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>

namespace tarvik {

namespace {

// Built once, on the first call. The keys are lower case and the lookups lower the field name
// first, so a key added with a capital letter would not be found.
const QHash<QString, QString>& labels() {
    static const QHash<QString, QString> map{
        {"jxsh", "经销商号"},
        {"zyh", "流水号"},
        {"khdw", "客户名称"},
        {"qh", "区号"},
        {"dh", "客户电话"},
        {"dz", "客户地址"},
        {"lxr", "联系人"},
        {"sfzh", "身份证号"},
        {"jqrq", "接洽日期"},
        {"gcyq", "购车预期"},
        {"gcyt", "购车用途"},
        {"xh", "车型"},
        {"ys", "车辆颜色"},
        {"lffs", "来访方式"},
        {"xxly", "信息来源"},
        {"gcxz", "购车性质"},
        {"ysyx", "原始印象"},
        {"pjyq", "评价要求"},
        {"gjcs", "跟进次数"},
        {"zhjg", "最后结果"},
        {"bz", "备注"},
        {"htbh", "合同编号"},
        {"cz", "传真"},
        {"yb", "邮编"},
        {"email", "邮箱"},
        {"lxdh", "联系电话"},
        {"czy", "销售员"},
        {"qyrq", "签约日期"},
        {"gzd", "关注点"},
        {"dzcx", "参考竞品1"},
        {"zy", "职业"},
        {"jtcy", "家庭成员"},
        {"jqsj", "接洽时间"},
        {"clsyd", "车辆使用地"},
        {"khlb", "客户类别"},
        {"qrr", "审核人"},
        {"qrsj", "审核时间"},
        {"clspd", "车辆上牌地"},
        {"fgsh", "销售网点"},
        {"jsr", "介绍人"},
        {"jsrdh", "介绍人电话"},
        {"dzxh", "竞品车型1"},
        {"dzpl", "竞品排量1"},
        {"dzjg", "竞品价格1"},
        {"dzcx2", "参考竞品2"},
        {"dzxh2", "竞品车型2"},
        {"dzpl2", "竞品排量2"},
        {"dzjg2", "竞品价格2"},
        {"xb", "性别"},
        {"jl", "驾龄"},
        {"ylxh", "原来车型"},
        {"xxlymemo", "来源描述"},
        {"ytjz", "言谈举止"},
        {"jtfs", "交通方式"},
        {"stry", "随同人员"},
        {"zzdb", "着装打扮"},
        {"khnl", "客户年龄"},
        {"hyqk", "婚姻情况"},
        {"sj", "试驾"},
        {"cx", "车系"},
        {"pp", "品牌"},
        {"fgsjc", "网点简称"},
        {"zhgjsj", "最后跟进时间"},
        {"xcgjrq", "下次跟进日期"},
        {"sf", "省份"},
        {"cs", "城市"},
        {"xq", "县区"},
        {"szqy", "所在区域"},
        {"nld", "年龄段"},
        {"xslx", "销售类型"},
        {"schdmc", "市场活动"},
        {"ecjqrq", "二次接洽日期"},
        {"gmxg", "购买习惯"},
        {"zw", "职务"},
        {"gzdw", "工作单位"},
        {"ghyy", "更换原因"},
        {"xh2", "型号2"},
        {"pgyx", "品牌印象"},
        {"qqwx", "QQ/微信"},
        {"schdzyh", "市场活动号"},
        {"ldsj", "离店时间"},
        {"xstj", "销售途径"},
        {"zbyy", "战败原因"},
        {"zhyx", "有无置换意向"},
        {"fqfk", "是否分期付款"},
        {"sxrs", "随行人数"},
        {"lfcs", "来访次数"},
        {"xsgsdm", "销售公司代码"},
        {"lyms", "来源描述1"},
        {"lyms2", "来源描述2"},
        {"jdr", "接待人"},
        {"lb", "类别"},
        {"czsj", "登记时间"},
        {"cx2", "车型2"},
        {"memo", "备注"},
        {"glzyh", "潜客流水号"},
        {"pch", "批次号"},
        {"rq", "日期"},
        {"khmc", "客户名称"},
        {"czymc", "登记人"},
        {"xsy", "销售顾问"},
        {"khsj", "客户手机"},
        {"khxb", "客户性别"},
        {"lywz", "来源网站"},
        {"thnr", "通话内容"},
        {"hjfs", "呼叫方式"},
        {"ldyy", "来电原因"},
        {"thsj", "通话时间"},
        {"thsc", "通话时长"},
        {"gdsj", "挂断时间"},
        {"jxsjc", "经销商简称"},
        {"szsf", "所在省份"},
        {"szcs", "所在城市"},
        {"zt", "状态"},
        {"lxdh2", "联系电话2"},
        {"lxdh3", "联系手机3"},
        {"grah", "个人爱好"},
        {"xg", "性格"},
        {"shpz", "批注"},
        {"jpgzd1", "竞品1关注点"},
        {"jpgzd2", "竞品2关注点"},
    };
    return map;
}

// Turns 2024-03-05 into 20240305; a date without dashes only loses surrounding blanks.
QString compactOf(const QString& date) {
    QString d = date;
    d.remove(QLatin1Char('-'));
    return d.trimmed();
}

} // namespace

// The lookup ignores case, but an unknown field comes back exactly as it was passed in.
QString ProspectLabel(const QString& field) {
    return labels().value(field.toLower(), field);
}

// The property on the dataset marks it as handled, so a second call doesn't connect the handler
// again. The handler runs after each open, and at once if the dataset is open already, since that
// open has gone by.
void LabelProspectFields(ClientDataSet* ds) {
    if (ds->property("prospectLabels").toBool()) return;
    ds->setProperty("prospectLabels", true);
    const auto apply = [](ClientDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            Field& f = d.Fields(i);
            const QString label = labels().value(f.FieldName().toLower());
            // Calculated and lookup fields keep the label they were given, as do fields the table
            // doesn't know.
            if (!label.isEmpty() && !f.IsCalculated() && !f.IsLookup()) f.SetDisplayLabel(label);
            // A stored copy of a looked-up value gives way to the look-up.
            const bool shadowed = !f.IsCalculated() && !f.IsLookup() && [&] {
                // Looks for another field of the same name, in any case, that is looked up or
                // calculated. With a stored fgsjc beside a lookup fgsjc, the stored one is hidden;
                // it stays in the dataset and can still be read by code.
                for (int k = 0; k < d.FieldCount(); ++k)
                    if (k != i && (d.Fields(k).IsLookup() || d.Fields(k).IsCalculated()) &&
                        d.Fields(k).FieldName().compare(f.FieldName(), Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            }();
            if (shadowed) f.SetVisible(false);
        }
    };
    ds->AfterOpen.connect(ds, apply);
    if (ds->Active()) apply(*ds);
}

namespace {

// The outcome grids' columns come in runs; the prospect list's "全部" grid puts its own between them.
const QStringList& receptionRun() {
    // The order here is the order in the grid. Entries without "=", such as cx, take their caption
    // from labels().
    static const QStringList c{"zyh=流水号", "khdw=客户名称", "pp=品牌", "cx",           "xh",
                               "ys",         "khlb",          "gcyq",    "jqrq=接洽日期"};
    return c;
}

const QStringList& contactRun() {
    // A caption after "=" overrides the table for these grids only: zhjg shows as 状态 here, while
    // labels() has 最后结果.
    static const QStringList c{
        "czy",           "gjcs",        "zhjg=状态", "qrr",     "qrsj", "lxr=联系人",     "lxdh=联系电话",
        "qh=电话区号",   "dh=客户电话", "dz=地址",   "yb=邮编", "sfzh", "email=电子邮箱", "gcyt",
        "lffs=来访方式", "xxly"};
    return c;
}

const QStringList& assessmentRun() {
    static const QStringList c{"gcxz", "ysyx=原始印象", "pjyq", "bz", "fgsh=销售网点", "fgsjc"};
    return c;
}

} // namespace

const QStringList& ProspectOutcomeColumns() {
    // Joined once on first use. The runs are function-local statics too, so they are sure to be
    // built before they are joined.
    static const QStringList c =
        receptionRun() + contactRun() + assessmentRun() + QStringList{"dzcx", "dzxh"};
    return c;
}

const QStringList& ProspectPendingColumns() {
    // Starts with the outcome columns, so whatever is added to those appears here as well, ahead
    // of these eight.
    static const QStringList c =
        ProspectOutcomeColumns() + QStringList{"zhgjsj", "xcgjrq", "sf", "cs", "xq", "szqy", "nld", "ytjz"};
    return c;
}

const QStringList& ProspectAllColumns() {
    // The runs are cut where this grid needs an extra column: jqsj follows jqrq, the last of the
    // reception run, and xxlymemo follows xxly, the last of the contact run. Moving the last entry
    // of either run would part these pairs.
    static const QStringList c =
        receptionRun() + QStringList{"jqsj"} + contactRun() + QStringList{"xxlymemo"} + assessmentRun() +
        QStringList{"zhgjsj", "xcgjrq", "ecjqrq", "sf",   "cs",    "xq",    "szqy", "nld",   "htbh",
                    "qyrq",   "gzd",    "zy",     "jtcy", "clsyd", "clspd", "jsr",  "jsrdh", "cz",
                    "dzcx",   "dzxh",   "dzpl",   "dzjg", "ylxh",  "khnl",  "hyqk", "zzdb",  "stry",
                    "jtfs",   "ytjz",   "sj",     "jl",   "xb",    "zbyy",  "zhyx", "fqfk",  "sxrs",
                    "lfcs",   "zw",     "gzdw",   "ghyy", "xh2",   "xslx",  "pgyx", "qqwx",  "schdzyh",
                    "schdmc", "gmxg",   "ldsj",   "xstj"};
    return c;
}

QVector<GridColumn> ProspectColumns(const QStringList& entries) {
    QVector<GridColumn> out;
    for (const QString& e : entries) {
        // Without "=" the first section is the whole entry. The caption is everything after the
        // first "=", so "zhjg=状态" gives field zhjg with caption 状态, and "cx" gives field cx with
        // caption 车系.
        const QString field = e.section(QLatin1Char('='), 0, 0);
        const QString caption =
            e.contains(QLatin1Char('=')) ? e.section(QLatin1Char('='), 1) : ProspectLabel(field);
        out.append(GridColumn(field, caption));
    }
    return out;
}

// Takes the stored compact date if there is one, else converts the stored dashed date, and asks
// the server only when both are empty. After that call the result is read from ServerDateCompact;
// the local date and time merely receive the call's output.
QString ProspectToday() {
    if (ServerDateCompact.isEmpty() && !ServerDate.isEmpty()) return compactOf(ServerDate);
    if (ServerDateCompact.isEmpty()) {
        QString date, time;
        GetServerDate(&date, &time, true);
    }
    return ServerDateCompact;
}

// Keeps year and month and puts day 01 behind them: 20240315 gives 20240301.
QString ProspectMonthStart() {
    return ProspectToday().left(6) + QStringLiteral("01");
}

// Reads the picker without looking at the check box; whether the range applies is for the caller
// to find out from enabled.
QString DateRangeControls::fromValue() const {
    return from->value();
}

QString DateRangeControls::toValue() const {
    return to->value();
}

// The row is created without a parent, so the caller has to place it in a layout or own it. The
// other widgets are its children and go with it. Without a caption enabled stays null.
DateRangeControls MakeDateRange(const QString& checkCaption) {
    DateRangeControls c;
    c.row = new QWidget;
    auto* h = new QHBoxLayout(c.row);
    h->setContentsMargins(0, 0, 0, 0);
    if (!checkCaption.isEmpty()) {
        c.enabled = new QCheckBox(checkCaption, c.row);
        c.enabled->setObjectName(QStringLiteral("cb_rq"));
        c.enabled->setChecked(true);
        h->addWidget(c.enabled);
    }
    c.from = new DBDateEdit(c.row);
    c.from->setObjectName(QStringLiteral("ksrq"));
    c.to = new DBDateEdit(c.row);
    c.to->setObjectName(QStringLiteral("jsrq"));
    h->addWidget(c.from);
    h->addWidget(new QLabel(QStringLiteral("至"), c.row));
    h->addWidget(c.to);
    c.from->setValue(ProspectMonthStart());
    c.to->setValue(ProspectToday());
    // The lambda captures the two pickers rather than c, which is a local that is gone once the
    // function returns. The box starts ticked and the pickers start enabled, so they agree before
    // the first toggle.
    if (c.enabled) {
        DBDateEdit* from = c.from;
        DBDateEdit* to = c.to;
        QObject::connect(c.enabled, &QCheckBox::toggled, c.row, [from, to](bool on) {
            from->setEnabled(on);
            to->setEnabled(on);
        });
    }
    return c;
}

// For column czy and the values A and B this adds "czy in (:in0, :in1)" with in0 = A and in1 = B.
// The numbering starts at in0 in each call.
void WhereIn(QueryBuilder& q, const QString& column, const QStringList& values) {
    QStringList names;
    Params params;
    for (int i = 0; i < values.size(); ++i) {
        names << QStringLiteral(":in%1").arg(i);
        params.append({QStringLiteral("in%1").arg(i), values[i]});
    }
    q.where(column + QStringLiteral(" in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'), params);
}

// Accepts a null dataset and answers false for it.
bool prospectlist::hasRows(const ClientDataSet* ds) {
    return ds && ds->Active() && !ds->IsEmpty();
}

// Unlike hasRows(), this takes ds as non-null, so a caller that may have no dataset has to ask
// hasRows() first.
QString prospectlist::textOf(const ClientDataSet* ds, const char* field) {
    Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// Whatever row pointed to is replaced by a new widget without a parent. The returned edit is a
// child of that widget and is destroyed with it.
DigitEdit* MakeFollowUpCycleEdit(QWidget*& row) {
    row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new DigitEdit(row);
    edit->setObjectName(QStringLiteral("gjzq"));
    edit->setToolTip(QStringLiteral("接洽后一直没有跟进过的天数"));
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QStringLiteral("天"), row));
    return edit;
}

// Captions are written out because they differ from labels(): qrr and qrsj read 确认人 and 确认时间 here,
// but 审核人 and 审核时间 there.
QVector<GridColumn> FollowUpGridColumns() {
    return {{QStringLiteral("bh"), QStringLiteral("序号")},       {QStringLiteral("khlb"), QStringLiteral("客户类别")},
            {QStringLiteral("gjmd"), QStringLiteral("跟进目的")}, {QStringLiteral("mddc"), QStringLiteral("目的达成状态")},
            {QStringLiteral("fs"), QStringLiteral("跟进方式")},   {QStringLiteral("gjr"), QStringLiteral("跟进人")},
            {QStringLiteral("gjsj"), QStringLiteral("跟进时间")}, {QStringLiteral("qrr"), QStringLiteral("确认人")},
            {QStringLiteral("qrsj"), QStringLiteral("确认时间")}, {QStringLiteral("wjm"), QStringLiteral("录音文件")}};
}

// The order of the tests matters. Administrator and customer sharing lift the limit under both
// rules; after that AuditList depends on adviser sharing alone, and only ProspectList gets as far
// as the sales manager's exemption. A 销售经理 at a site without that profile flag is therefore still
// restricted.
bool SalespersonRestricted(SalespersonRule rule) {
    if (IsAdministrator() || CustomerSharingOn()) return false;
    if (rule == SalespersonRule::AuditList) return !AdvisorSharingOn();
    if (CurrentSiteProfile().salesManagerSeesEverySalesperson &&
        OperatorPosition == QStringLiteral("销售经理"))
        return false;
    return true;
}

// Leaves the query untouched for an unrestricted operator; otherwise ScopeToOperator() gets the
// one salesperson column to limit.
void RestrictToVisibleSalespeople(QueryBuilder& q, SalespersonRule rule, const QString& salespersonColumn) {
    if (!SalespersonRestricted(rule)) return;
    ListScope scope;
    scope.dealerColumn.clear();      // each list puts the dealer term where it belongs
    scope.sharingLiftsLimit = false; // the rule above has decided
    scope.salespersonColumns = {salespersonColumn};
    ScopeToOperator(q, scope);
}

} // namespace tarvik
