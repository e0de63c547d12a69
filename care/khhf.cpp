/*
 * Runs the return-visit work form, where the current tab decides which statement runs and which
 * data set is filled. Searching loads due vehicles, visits or questionnaire lines, while the
 * statistics go through a table pairing a tab with its statement. Several grids share one data set
 * of the data module, so a tab change queries again rather than show what another tab left there.
 * Opening puts a row of the shared visit data set into edit state, hands it to a modal entry form,
 * discards what that form left pending and repeats the search after a save.
 */
#include "care/khhf.h"

#include "care/caresql.h"
#include "care/khhfnr.h"
#include "care/visitrules.h"
#include "care/wjwh.h"
#include "core/datam.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/visitforms.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Captions in the order of Tkhhf_f::Tab: the constructor takes entry t for page t, so a new tab
// needs its caption at the same position. The array length is not tied to TabCount, and a missing
// caption would be read past the end.
const char* const kVisitTabs[] = {"未回访", "已回访", "已忽略", "拒绝访问", "联系不上", "项目查询", "按日期",
                                  "按月份", "按回访人", "回访统计", "按回访方式", "按不成功原因", "按客户不满",
                                  "按不满意原因"};

// Returns a new vector on each call, so the questionnaire grid can append its own columns without
// changing those of the four visit grids.
QVector<GridColumn> visitColumns() {
    static const std::pair<const char*, const char*> columns[] = {
        {"dph", "底盘号"},       {"yhmc", "用户名称"},     {"sj", "手机"},           {"lxdh", "联系电话"},
        {"jtdz", "家庭地址"},    {"xsy", "销售员"},        {"khfsj", "可回访时间"},  {"xh", "型号"},
        {"ybkh", "一般客户"},    {"lkh", "老客户"},        {"gcrq", "购车日期"},     {"fgbcgyy", "回访不成功原因"},
        {"hfr", "回访人"},       {"hffs", "回访方式"},     {"hfrq", "回访日期"},     {"hfsj", "回访时间"},
        {"zf", "总分"},          {"zmyd", "总满意度"},     {"hflx", "回访类型"},     {"sfjy", "是否建议"},
        {"jynr", "意见内容"},    {"sfts", "是否投诉"},     {"tsnr", "投诉内容"},     {"memo", "备注"},
        {"wjlx", "问卷类型"},    {"bmyyy", "不满意原因"},  {"fgsh", "二级网点"}};
    QVector<GridColumn> out;
    for (const auto& [f, caption] : columns)
        out.append(GridColumn(QLatin1String(f), S(caption)));
    return out;
}

// The kind of the tabs 已忽略, 拒绝访问 and 联系不上 (the refusal as the visits store it).
const char* outcomeOf(Tkhhf_f::Tab tab) {
    switch (tab) {
    case Tkhhf_f::Ignored:
        return "已忽略";
    case Tkhhf_f::Unreachable:
        return "联系不上";
    // nullptr means no single outcome: searchVisits then adds no outcome condition for Visited and
    // Lines. It deals with Refused before asking here, because that tab matches two stored texts.
    default:
        return nullptr;
    }
}

// One statistic: the tab that shows it, the name under which CareSql finds its statement, and the
// result fields with their captions. The constructor takes the columns from it, statClick the
// statement.
struct VisitStat {
    Tkhhf_f::Tab tab;
    const char* statement;
    QVector<std::pair<const char*, const char*>> columns;
};
// The first three have a percentage column next to the count, the other four only a name and a
// number. Scores is not in the table because its columns come from the query result, so statClick
// handles it separately.
const VisitStat kVisitStats[] = {
    {Tkhhf_f::ByDay, "visit_stats_day", {{"hfrq", "回访日期"}, {"rqhfl", "回访量"}, {"rqbfb", "百分比(%)"}}},
    {Tkhhf_f::ByMonth, "visit_stats_month", {{"yf", "回访月份"}, {"yfhfl", "回访量"}, {"yfbfb", "百分比(%)"}}},
    {Tkhhf_f::ByVisitor, "visit_stats_visitor", {{"hfr", "回访人"}, {"hfrhfl", "回访量"}, {"hfrbfb", "百分比(%)"}}},
    {Tkhhf_f::ByWay, "visit_stats_way", {{"name", "回访方式"}, {"num", "数量"}}},
    {Tkhhf_f::ByFailure, "visit_stats_failure", {{"name", "不成功原因"}, {"num", "数量"}}},
    {Tkhhf_f::BySatisfaction, "visit_stats_satisfaction", {{"name", "客户满意度"}, {"num", "数量"}}},
    {Tkhhf_f::ByDissatisfaction, "visit_stats_dissatisfaction", {{"name", "不满意原因"}, {"num", "数量"}}},
};

// Rests on the order of the enum: Due to Lines (0 to 5) are searched, ByDay (6) and above go to
// statClick. A list tab added after Lines would be treated as a statistic.
bool isListTab(Tkhhf_f::Tab tab) {
    return tab <= Tkhhf_f::Lines;
}

} // namespace

Tkhhf_f::Tkhhf_f() {
    setOpensMaximised(true);
    setObjectName(QStringLiteral("khhf_f"));
    setWindowTitle(S("客户回访"));
    // The one data set this form creates for itself; the other grids show data sets of the data
    // module.
    scores_cds = NewCareDataSet(QStringLiteral("khhf_xsy_cds"), QStringLiteral("dsp_pub"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QToolBar* bar = CareToolBar(this, layout);
    auto add = [this, bar](const ActionSpec& action, std::function<void()> body) {
        return CareTool(this, bar, action, std::move(body));
    };
    search_btn = add({.caption = S("检索"), .rightCode = QStringLiteral("B010901")}, [this] { searchClick(); });
    help_btn = add({.caption = S("帮助")}, [] {});
    close_btn = add({.caption = S("关闭")}, [this] { CloseWorkForm(this); });
    open_btn = add({.caption = S("打开")}, [this] { openClick(); });
    play_btn = add({.caption = S("放音")}, [this] { playClick(); });
    questionnaire_btn = add({.caption = S("问卷维护")}, [this] { questionnaireClick(); });
    delete_btn = add({.caption = S("删除")}, [this] { deleteClick(); });
    export_btn = add({.caption = S("导出")}, [this] { exportClick(); });
    stat_btn = add({.caption = S("统计")}, [this] { statClick(); });
    sms_btn = add({.caption = S("短信")}, [] {});
    sms_btn->setVisible(false);

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    auto date = [this](const char* name) {
        auto* d = new DBDateEdit(this);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    DateTimePicker2 = date("DateTimePicker2");
    DateTimePicker3 = date("DateTimePicker3");
    DateTimePicker4 = date("DateTimePicker4");
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1");
    // textEdited fires for typing but not for setText, so writing the upper-case text back does
    // not call this handler again.
    connect(Edit1, &QLineEdit::textEdited, Edit1, [this](const QString& t) {
        if (t != t.toUpper()) Edit1->setText(t.toUpper());
    });
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit3->setText(QStringLiteral("3"));
    Edit3->setMaximumWidth(50);
    fgsh_edt = edit("fgsh_edt");
    CheckBox1 = new QCheckBox(S("销售日期"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        DateTimePicker3->setEnabled(on);
        DateTimePicker4->setEnabled(on);
    });
    int column = 0;
    // Fills a row from left to right: a label takes one cell and its widget the next, both
    // advancing the shared column counter. The counter must be set back to 0 before the next row
    // starts.
    auto put = [&](int row, QWidget* w, const char* label = nullptr) {
        if (label) panel->addWidget(new QLabel(S(label), this), row, column++, Qt::AlignRight);
        panel->addWidget(w, row, column++);
    };
    put(0, DateTimePicker1, "回访日期");
    put(0, DateTimePicker2, "至");
    put(0, Edit1, "底盘号");
    put(0, Edit2, "用户");
    put(0, Edit3, "售后");
    panel->addWidget(new QLabel(S("天"), this), 0, column++);
    column = 0;
    put(1, CheckBox1);
    put(1, DateTimePicker3);
    put(1, DateTimePicker4, "至");
    put(1, fgsh_edt, "销售网点");
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    // Row 1 has used columns 0 to 5 by now, so the count begins in column 6 and spans to column 9.
    panel->addWidget(count_label, 1, column, 1, 4);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("bsSkinPageControl1"));
    layout->addWidget(Tabs, 1);
    for (int t = 0; t < TabCount; ++t) {
        // Created without a parent; addTab makes the tab widget its owner.
        Grids[t] = new DataGrid;
        Grids[t]->setObjectName(QStringLiteral("Grid%1").arg(t));
        Tabs->addTab(Grids[t], S(kVisitTabs[t]));
    }
    Grids[Due]->setDataSet(dm->cds_kchf);
    QVector<GridColumn> archive{{QStringLiteral("dph"), S("底盘号")},   {QStringLiteral("yhmc"), S("客户名称")},
                                {QStringLiteral("lxdh"), S("联系电话")}, {QStringLiteral("dwdh"), S("用户电话")},
                                {QStringLiteral("dz"), S("地址")},       {QStringLiteral("xsy"), S("销售员")},
                                {QStringLiteral("xh"), S("车型")},       {QStringLiteral("xsrq"), S("购车日期")},
                                {QStringLiteral("tcrq"), S("提车日期")}, {QStringLiteral("fgsh"), S("销售网点")}};
    Grids[Due]->setColumns(archive);
    // These four grids show the same data set, which holds the rows of whichever of the tabs was
    // searched last. They differ only in the outcome condition that searchVisits adds.
    for (Tab t : {Visited, Ignored, Refused, Unreachable}) {
        Grids[t]->setDataSet(dm->cds_khhf);
        Grids[t]->setColumns(visitColumns());
    }
    Grids[Lines]->setDataSet(dm->cds_pub);
    Grids[Lines]->setCaptionedFieldsOnly(true);
    // The visit columns come first, then those of the question line. The line's remark is shown as
    // wjmemo because the visit already has a field memo; searchVisits selects it under that alias.
    QVector<GridColumn> lineColumns = visitColumns();
    for (const auto& [f, caption] : {std::pair{"bh", "编号"}, {"wt", "问题"}, {"myd", "满意度"}, {"wjmemo", "问题备注"},
                                     {"qz", "权重"}, {"bzf", "标准分"}, {"fz", "得分"}, {"zzdf", "最终分"}})
        lineColumns.append(GridColumn(QLatin1String(f), S(caption)));
    Grids[Lines]->setColumns(lineColumns);
    for (const VisitStat& s : kVisitStats) {
        QVector<GridColumn> columns;
        for (const auto& [f, caption] : s.columns)
            columns.append(GridColumn(QLatin1String(f), S(caption)));
        Grids[s.tab]->setCaptionedFieldsOnly(true);
        Grids[s.tab]->setDataSet(dm->cds_hftj);
        Grids[s.tab]->setColumns(columns);
    }
    Grids[Scores]->setCaptionedFieldsOnly(true);
    Grids[Scores]->setDataSet(scores_cds);
    // The fields are known only once the statement has run, so statClick builds these columns
    // after each query.
    Grids[Scores]->setColumns({});
    // Hidden rather than removed: removing the page would shift the index of the tabs behind it,
    // and tab() would then return the wrong enum value.
    Tabs->setTabVisible(Scores, CurrentSiteProfile().scoredReturnVisits);
    for (Tab t : {Due, Visited, Ignored, Refused, Unreachable})
        connect(Grids[t], &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    // Connected after the pages are added, since QTabWidget also emits currentChanged when the
    // first page goes in, and that would start a search during construction. The handler runs the
    // actions, not the methods, so the search goes through the action that carries the right code.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        if (isListTab(tab()))
            search_btn->run();
        else
            stat_btn->run();
    });
    releaseWhenClosed([] { dm->cds_kchf->Close(); });
}

Tkhhf_f::~Tkhhf_f() = default;

// The cast holds because the constructor adds one page for each enum value, in enum order, and
// none is removed.
Tkhhf_f::Tab Tkhhf_f::tab() const {
    return static_cast<Tab>(Tabs->currentIndex());
}

void Tkhhf_f::firstShown() {
    RunGuarded([this] {
        // The visit range runs from the first of the month to today by the clock of the PC, the
        // sale range below by the server date. On 17 March 2024 both give 20240301 to 20240317, as
        // long as the two clocks agree on the day.
        const QDate pc = QDate::currentDate();
        DateTimePicker1->setValue(QDate(pc.year(), pc.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        DateTimePicker2->setValue(pc.toString(QStringLiteral("yyyyMMdd")));
        QString d, t;
        GetServerDate(&d, &t, true);
        const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        DateTimePicker3->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        DateTimePicker4->setValue(d);
        // setChecked emits toggled only on a change, and a new check box is already off. Switching
        // it on first makes the second call fire the handler, which disables the two sale date
        // editors.
        CheckBox1->setChecked(true);
        CheckBox1->setChecked(false);
        // A user with a branch code is held to that branch; with an empty code the field stays
        // open for input and can be left blank.
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(!BranchCode.isEmpty());
        // The parameter JG replaces the preset 3 days when it is set; otherwise the constructor's
        // value stays.
        Edit3->setText(SystemParameter(QStringLiteral("JG")).isEmpty() ? Edit3->text() : SystemParameter(QStringLiteral("JG")));
    });
}

void Tkhhf_f::searchClick() {
    const Tab t = tab();
    if (t == Due)
        searchDue();
    else if (isListTab(t))
        searchVisits(t);
}

// Lists the archive's vehicles due for the visit kind given by the days in Edit3. The number is
// used twice: DueDeliveryDay turns it into a delivery day counted from today, VisitKind into the
// kind the statement gets. Without a number there is neither, hence the warning instead of a
// query.
void Tkhhf_f::searchDue() {
    const QString days = Edit3->text().trimmed();
    if (days.isEmpty()) {
        ShowWarning(S("请输入回访类型！"));
        Edit3->setFocus();
        return;
    }
    // The dashes go out so that the day has the yyyyMMdd form used for dates elsewhere here:
    // 2024-03-17 becomes 20240317.
    QString today = ServerDate;
    today.remove(QLatin1Char('-'));
    QueryBuilder q(CareSql("due_visits"), {{QStringLiteral("jxsh"), DealerCode},
                                            {QStringLiteral("due"), DueDeliveryDay(today, days.toInt())},
                                            {QStringLiteral("hflx"), VisitKind(days)}});
    // VIN and name are matched as a part of the stored value, so 123 finds a VIN that contains it
    // anywhere; the branch must be equal.
    q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(Edit1->text()));
    q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(Edit2->text()));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edt->text()));
    if (CheckBox1->isChecked())
        q.where(QStringLiteral("xsrq between :x1 and :x2"),
                {{QStringLiteral("x1"), DateTimePicker3->value()}, {QStringLiteral("x2"), DateTimePicker4->value()}});
    // All five conditions must hold before the list is narrowed: a listed dealer, no
    // administrator, the position of sales advisor, and neither kind of sharing switched on. Such
    // an advisor sees the vehicles whose salesperson occurs in the visible names. Vehicles without
    // a salesperson are shut out explicitly, as an empty text can count as contained in any other.
    if (CurrentSiteProfile().dealersLimitingDueVisits.contains(DealerCode) && !IsAdministrator() &&
        OperatorPosition == S("销售顾问") && !AdvisorSharingOn() && !CustomerSharingOn())
        q.where(QStringLiteral("trim(xsy) <> '' and instr(:visible, trim(xsy)) > 0"),
                {{QStringLiteral("visible"), VisibleSalespeopleOfTheMainWindow()}});
    q.orderBy(QStringLiteral("tcrq desc"));
    q.applyTo(*dm->cds_kchf);
    dm->cds_kchf->Open();
    count_label->setText(S("共检索到【 ") + QString::number(dm->cds_kchf->RecordCount()) + S(" 】条记录。"));
}

// Loads the visits of the date range for a list tab other than Due. The conditions are collected
// once in q, which then serves either as the query itself or, for Lines, as the inner select of a
// join.
void Tkhhf_f::searchVisits(Tab t) {
    QueryBuilder q(CareSql("visits"), {{QStringLiteral("jxsh"), DealerCode},
                                       {QStringLiteral("d1"), DateTimePicker1->value()},
                                       {QStringLiteral("d2"), DateTimePicker2->value()}});
    q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(Edit1->text()));
    q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(Edit2->text()));
    q.optional(QStringLiteral("hflx = :hflx"), QStringLiteral("hflx"), ValueOrNull(VisitKind(Edit3->text())));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edt->text()));
    if (t == Refused)
        // The refusal as the entry form offers it and as it has been stored.
        q.where(QStringLiteral("fgbcgyy in (:refused1, :refused2)"),
                {{QStringLiteral("refused1"), S("拒绝回访")}, {QStringLiteral("refused2"), S("拒接回访")}});
    else if (const char* outcome = outcomeOf(t))
        q.where(QStringLiteral("fgbcgyy = :outcome"), {{QStringLiteral("outcome"), S(outcome)}});
    ClientDataSet* ds = dm->cds_khhf;
    if (t == Lines) {
        // Each visit with the lines of its own questionnaire (same vehicle and kind).
        ds = dm->cds_pub;
        // The inner join gives one row per question line: a visit with five lines appears five
        // times, one without lines not at all. The count shown below is therefore a count of lines
        // on this tab. The kind is part of the join because a vehicle can have visits of several
        // kinds.
        OpenWith(*ds,
                 QStringLiteral("select a.*, b.bh, b.wt, b.myd, b.memo as wjmemo, b.qz, b.bzf, b.fz, b.zzdf from (%1) a "
                                "inner join hfwj b on b.dph = a.dph and b.hflx = a.hflx")
                     .arg(q.sql()),
                 q.params());
    } else {
        q.applyTo(*ds);
        ds->Open();
        // The detail gets the same statement and parameters as the master, so its lines cover
        // exactly the visits listed. Both parts of the key dph;hflx are needed to tell the visits
        // of one vehicle apart.
        NestDetails(ds, QStringLiteral("khhf"), q.sql(), q.params(), QStringLiteral("dph;hflx"),
                    {{QStringLiteral("hfwj"), QStringLiteral(" order by bh")}});
    }
    count_label->setText(S("共检索到【 ") + QString::number(ds->RecordCount()) + S(" 】条记录。"));
}

// Opens the entry form on a new visit built from the selected vehicle (Due) or on the selected
// visit (Visited); the other tabs have nothing to open. The form gets no row passed: it is handed
// over through dm->cds_khhf, which must be in insert or edit state by then.
void Tkhhf_f::openClick() {
    const bool scored = CurrentSiteProfile().scoredReturnVisits;
    if (tab() == Due) {
        ClientDataSet* archive = dm->cds_kchf;
        if (!archive->Active() || archive->IsEmpty()) return;
        QString date, time;
        GetServerDate(&date, &time, true);
        ClientDataSet* ds = dm->cds_khhf;
        // Reopening replaces whatever visit list the data set held. Its nested lines are set up
        // again too, with the same link as in searchVisits, before the new row is appended.
        OpenWith(*ds, CareSql("visit_empty"));
        NestDetails(ds, QStringLiteral("khhf"), CareSql("visit_empty"), {}, QStringLiteral("dph;hflx"),
                    {{QStringLiteral("hfwj"), QStringLiteral(" order by bh")}});
        auto from = [archive](const char* f) { return archive->FieldByName(QLatin1String(f)).AsString().trimmed(); };
        ds->Append();
        // The names do not match one to one: the archive's lxdh goes to sj and its dwdh to lxdh,
        // and gcrq takes the delivery date tcrq, not the sale date xsrq. left(8) keeps the day of
        // a longer stamp, so 20240317093000 becomes 20240317.
        const QPair<const char*, QString> values[] = {
            {"yhmc", from("yhmc")}, {"sj", from("lxdh")},    {"lxdh", from("dwdh")}, {"jtdz", from("dz")},
            {"xsy", from("xsy")},   {"xh", from("xh")},      {"gcrq", from("tcrq").left(8)}, {"dph", from("dph")},
            {"fgsh", from("fgsh")}, {"jxsh", DealerCode},    {"hfr", OperatorName},  {"hfrq", date},
            {"hfsj", time},         {"hflx", VisitKind(Edit3->text())}};
        for (const auto& [f, v] : values)
            ds->FieldByName(QLatin1String(f)).SetAsString(v);
    } else if (tab() == Visited) {
        if (!dm->cds_khhf->Active() || dm->cds_khhf->IsEmpty()) return;
        dm->cds_khhf->Edit();
    } else {
        return;
    }
    std::unique_ptr<Tkhhfnr_f> form(scored ? new Tkhhfnr_fz_f(this) : new Tkhhfnr_f(this));
    if (tab() == Visited) form->record_btn->setEnabled(false);
    bool saved = false;
    // The flag is captured by reference, which holds because ExecModal returns before this method
    // ends.
    form->onSaved = [&saved] { saved = true; };
    ExecModal(*form);
    ClientDataSet* ds = dm->cds_khhf;
    // Two steps, since a row still being edited is dropped by Cancel, while changes already posted
    // but not written are dropped by CancelUpdates. Without them an abandoned visit would stay in
    // the shared data set.
    if (ds->Active()) {
        if (ds->State() != dsBrowse) ds->Cancel();
        if (ds->ChangeCount() > 0) ds->CancelUpdates();
    }
    if (saved) searchClick();
}

// Plays the recording named in the current visit row; a row without a file name is passed over
// silently.
void Tkhhf_f::playClick() {
    ClientDataSet* ds = dm->cds_khhf;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString file = ds->FieldByName(QStringLiteral("lywj")).AsString().trimmed();
    if (file.isEmpty()) return;
    OpenFileInFolder(CareRecordingFolder(), file);
}

void Tkhhf_f::questionnaireClick() {
    std::unique_ptr<Twjwh_f> form(CurrentSiteProfile().scoredReturnVisits ? new Twjwh_fz_f(this)
                                                                          : new Twjwh_f(this));
    ExecModal(*form);
}

void Tkhhf_f::deleteClick() {
    if (tab() != Visited) return;
    ClientDataSet* ds = dm->cds_khhf;
    if (!ds->Active() || ds->IsEmpty()) return;
    if (MessageBox(S("  确认要删除此回访记录吗？  "), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    auto value = [ds](const char* f) { return ds->FieldByName(QLatin1String(f)).AsString().trimmed(); };
    // The four values identify the visit. One list serves both statements, because ParamsUsedBy
    // picks from it what each of them uses.
    const Params values{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("dph"), value("dph")},
                        {QStringLiteral("hflx"), value("hflx")},
                        {QStringLiteral("wjlx"), value("wjlx")}};
    // The visit and its answer lines go together.
    bool done = false;
    // An exception is logged and leaves done at false, so it ends in the same message as an
    // ordinary failure, and the list is reloaded only after a success.
    try {
        done = RunInOneTransaction({{CareSql("delete_visit"), ParamsUsedBy(CareSql("delete_visit"), values)},
                                    {CareSql("delete_visit_lines"), ParamsUsedBy(CareSql("delete_visit_lines"), values)}});
    } catch (const Error&) {
        LogCaught();
    }
    if (!done) {
        ShowInfo(S("  删除失败。      "));
        return;
    }
    ShowInfo(S("  删除成功。      "));
    searchVisits(Visited);
}

void Tkhhf_f::statClick() {
    if (tab() == Due || tab() == Visited) {
        // With its signals blocked the tab widget does not announce the change; otherwise the
        // currentChanged handler would run the statistic a second time from inside this call.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(ByDay);
    }
    const Params range{{QStringLiteral("jxsh"), DealerCode},
                       {QStringLiteral("d1"), DateTimePicker1->value()},
                       {QStringLiteral("d2"), DateTimePicker2->value()}};
    if (tab() == Scores) {
        if (Edit3->text().trimmed().isEmpty()) {
            ShowWarning(S("请输入回访类型！"));
            return;
        }
        // The scores need no total, so this branch returns before the count. The columns are built
        // after opening because they follow the fields of the result.
        OpenWith(*scores_cds, CareSql("visit_scores"), range);
        BuildGridColumns(scores_cds, Grids[Scores], 100);
        return;
    }
    // The dealer's visits of the range are the whole the shares are taken of.
    int total = 0;
    QueryInteger(CareSql("visits_in_range"), QStringLiteral("n"), total, range);
    if (total == 0) {
        ShowInfo(S("      选择的统计范围内没有数据，请重试！        "));
        return;
    }
    for (const VisitStat& s : kVisitStats)
        if (s.tab == tab()) {
            Params p = range;
            // The total is offered to every statistic, and ParamsUsedBy leaves it out where the
            // statement does not name it. With a total of 40, a day with 10 visits has a share of
            // 25 percent.
            p.append({QStringLiteral("zhfl"), total});
            OpenWith(*dm->cds_hftj, CareSql(s.statement), ParamsUsedBy(CareSql(s.statement), p));
        }
}

// Exports the current grid in one of two ways: the due, visited, day, month and visitor tabs use
// ExportGridToFile, the scores and lines ask for a file name first. An empty name means the dialog
// was cancelled.
void Tkhhf_f::exportClick() {
    const Tab t = tab();
    DataGrid* grid = Grids[t];
    ClientDataSet* ds = grid->dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    if (t == Due || t == Visited || t == ByDay || t == ByMonth || t == ByVisitor) {
        ExportGridToFile(ds, grid);
    } else if (t == Scores || t == Lines) {
        const QString file = SaveFileDialog(S("Excel文档（*.xls）|*.xls"), QString(), QStringLiteral("xls"));
        if (!file.isEmpty()) ExportDBGridToXls(ds, grid, file);
    }
}

} // namespace tarvik
