/*
 * Works through the follow-up calls after a vehicle delivery: customers still to be called, calls
 * made, and statistics on them. The current tab decides what search, open and export act on. The
 * calls made live in a dataset of this form, while the due list and the statistics use datasets of
 * the main data module and are closed with the form. Opening a row passes the form's own dataset
 * to the visit dialog, either with a new row prefilled from the due list or with the current row
 * in edit state. Afterwards unsaved changes are dropped and the list is read again.
 */
#include "care/hfxx.h"

#include "care/caresql.h"
#include "care/khdarules.h"
#include "care/khhff.h"
#include "care/visitrules.h"
#include "core/chat.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Ties one statistic to its tab: the name of its SQL statement, the field that labels the chart,
// the chart's title, the field that is counted, and the grid's columns. label and count must be
// fields the statement returns.
struct DeliveryStat {
    const char* statement;
    const char* label;
    const char* title;
    const char* count;
    QVector<std::pair<const char*, const char*>> columns;
};
// The order must match the three statistic tabs, because the entry is chosen by tab() - ByDay: the
// third tab gives 2, the statistic by visitor.
const DeliveryStat kDeliveryStats[3] = {
    {"delivery_stats_day", "jxshfrq", "回访日期统计图", "rqhfl",
     {{"jxshfrq", "回访日期"}, {"rqhfl", "回访量"}, {"rqbfb", "百分比(%)"}}},
    {"delivery_stats_month", "yf", "回访月份统计图", "yfhfl", {{"yf", "回访月份"}, {"yfhfl", "回访量"}, {"yfbfb", "百分比(%)"}}},
    {"delivery_stats_visitor", "jxshfr", "回访人统计图", "hfrhfl",
     {{"jxshfr", "回访人"}, {"hfrhfl", "回访量"}, {"hfrbfb", "百分比(%)"}}},
};

QVector<GridColumn> captioned(const QVector<std::pair<const char*, const char*>>& list) {
    QVector<GridColumn> out;
    for (const auto& [f, caption] : list)
        out.append(GridColumn(QLatin1String(f), S(caption)));
    return out;
}

// The first station of the dealer's list ("a,b"), and the whole list.
QStringList dealerStations() {
    QString text;
    QueryString(CareSql("stations"), QStringLiteral("fwzh"), text, {{QStringLiteral("jxsh"), DealerCode}});
    QStringList out;
    // "A01, A02," gives A01 and A02: the empty piece after the last comma is skipped and the blank
    // before A02 trimmed. Without any text the list is empty.
    for (const QString& s : text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

// Empties a line edit on a double click. The event is still passed on, so the box handles the
// click as usual.
class ClearOnDoubleClick : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick)
            if (auto* e = qobject_cast<QLineEdit*>(watched)) e->clear();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Thfxxf::Thfxxf() {
    setObjectName(QStringLiteral("hfxxf"));
    setWindowTitle(S("交车回访"));
    // Only this dataset belongs to the form. The visit dialog edits it, so its pending changes do
    // not mix with those of the shared datasets.
    cds_sjhf = NewCareDataSet(QStringLiteral("cds_sjhf"), QStringLiteral("dsp_pub"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QToolBar* bar = CareToolBar(this, layout);
    auto add = [this, bar](const ActionSpec& action, std::function<void()> body) {
        return CareTool(this, bar, action, std::move(body));
    };
    search_btn = add({.caption = S("检索"), .rightCode = QStringLiteral("B010901")}, [this] { searchClick(); });
    close_btn = add({.caption = S("关闭")}, [this] { CloseWorkForm(this); });
    open_btn = add({.caption = S("打开"), .rightCode = QStringLiteral("B010902")}, [this] { openClick(); });
    chart_btn = add({.caption = S("图表"), .rightCode = QStringLiteral("B010904")}, [this] { chartClick(); });
    stat_btn = add({.caption = S("统计"), .rightCode = QStringLiteral("B010903")}, [this] { statClick(); });
    export_btn = add({.caption = S("导出"), .rightCode = QStringLiteral("B010205")}, [this] { exportClick(); });
    columns_btn = add({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("hfxx"), DBGrid3); });
    columns_btn->setToolTip(S("自定义标题列"));

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    rq1 = new DBDateEdit(this);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq2 = new DBDateEdit(this);
    rq2->setObjectName(QStringLiteral("rq2"));
    dph_edit = new QLineEdit(this);
    dph_edit->setObjectName(QStringLiteral("dph_edit"));
    // setText does not fire textEdited, so this cannot loop. Text already in upper case is left
    // alone to keep the cursor where it is.
    connect(dph_edit, &QLineEdit::textEdited, dph_edit, [this](const QString& t) {
        if (t != t.toUpper()) dph_edit->setText(t.toUpper());
    });
    yhmc_edit = new QLineEdit(this);
    yhmc_edit->setObjectName(QStringLiteral("yhmc_edit"));
    Edit3 = new QLineEdit(QStringLiteral("3"), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaximumWidth(50);
    // The filter is a child of the box it watches, so both are destroyed together.
    Edit3->installEventFilter(new ClearOnDoubleClick(Edit3));
    today_check = new QCheckBox(S("今日需回访"), this);
    today_check->setObjectName(QStringLiteral("today_check"));
    fgsh_edit = new QLineEdit(this);
    fgsh_edit->setObjectName(QStringLiteral("fgsh_edit"));
    int c = 0;
    // Label and control each take the next column of the one row. A null label takes no column, as
    // for the check box, which carries its own caption.
    auto put = [&](QWidget* w, const char* label) {
        if (label) panel->addWidget(new QLabel(S(label), this), 0, c++, Qt::AlignRight);
        panel->addWidget(w, 0, c++);
    };
    put(rq1, "回访日期");
    put(rq2, "至");
    put(dph_edit, "底盘号");
    put(yhmc_edit, "用户");
    put(Edit3, "售后");
    panel->addWidget(new QLabel(S("天"), this), 0, c++);
    put(today_check, nullptr);
    put(fgsh_edit, "销售网点");
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    layout->addWidget(count_label);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("bsSkinPageControl1"));
    layout->addWidget(Tabs, 1);
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(dm->cds_kchf);
    QVector<GridColumn> archive;
    // The columns come from the shared archive list, so a field added there appears here too; only
    // xsbm is left out.
    for (const auto& [f, caption] : ArchiveColumns())
        if (QLatin1String(f) != QLatin1String("xsbm")) archive.append(GridColumn(QLatin1String(f), S(caption)));
    DBGrid1->setColumns(archive);
    // The grid's own sorting is off because the handler below sorts the dataset itself; with both,
    // one click on a title would sort twice.
    DBGrid1->setTitleSort(false);
    connect(DBGrid1, &DataGrid::titleClicked, this, [](const QString& field) {
        if (dm->cds_kchf->Active() && !dm->cds_kchf->IsEmpty()) SortDataSetByColumn(dm->cds_kchf, QString(), field);
    });
    DBGrid3 = new DataGrid;
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSet(cds_sjhf);
    DBGrid3->setColumns(captioned({{"bh", "编号"}, {"jxshfrq", "回访日期"}, {"jxshfsj", "回访时间"}, {"jxshfr", "回访人"},
                                   {"xchfrq", "下次回访日期"}, {"lzrq", "购车日期"}, {"yhmc", "用户"}, {"yhdh", "用户电话"},
                                   {"lxr", "联系人"}, {"lxrdh", "联系人电话"}, {"xh", "型号"}, {"dph", "底盘号"},
                                   {"fdjh", "发动机号"}, {"fgsh", "二级网点"}, {"xck", "现车况"},
                                   {"ycydwt", "用车过程中遇到的问题"}, {"yhyj", "客户意见"}, {"jxsmemo", "回访情况"}}));
    Tabs->addTab(DBGrid1, S("未回访"));
    Tabs->addTab(DBGrid3, S("已回访"));
    const char* captions[] = {"按日期", "按月份", "按回访人"};
    for (int i = 0; i < 3; ++i) {
        StatGrids[i] = new DataGrid;
        StatGrids[i]->setObjectName(QStringLiteral("StatGrid%1").arg(i));
        // The three statistic grids share one dataset whose fields change with the statement last
        // run. Showing captioned fields alone keeps a grid from displaying columns of another
        // statistic.
        StatGrids[i]->setCaptionedFieldsOnly(true);
        StatGrids[i]->setDataSet(dm->cds_hftj);
        StatGrids[i]->setColumns(captioned(kDeliveryStats[i].columns));
        Tabs->addTab(StatGrids[i], S(captions[i]));
    }
    for (DataGrid* g : {DBGrid1, DBGrid3})
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    // The lambda holds the dataset pointer and not the form. The two shared datasets have to be
    // closed explicitly, because they live on in the data module after the form is gone.
    ClientDataSet* own = cds_sjhf;
    releaseWhenClosed([own] {
        own->Close();
        dm->cds_kchf->Close();
        dm->cds_hftj->Close();
    });
}

Thfxxf::~Thfxxf() = default;

Thfxxf::Tab Thfxxf::tab() const {
    // The enum must follow the order of the addTab calls: the index is cast without a check. A tab
    // inserted in between would shift searching, opening and the choice of statistic.
    return static_cast<Tab>(Tabs->currentIndex());
}

void Thfxxf::firstShown() {
    RunGuarded([this] {
        // The range runs from the first of the month to today by the workstation's clock: on 15
        // March 2024 it is 20240301 to 20240315.
        const QDate pc = QDate::currentDate();
        rq1->setValue(QDate(pc.year(), pc.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        rq2->setValue(pc.toString(QStringLiteral("yyyyMMdd")));
        fgsh_edit->setText(BranchCode);
        // An operator who belongs to a branch sees its code and cannot change it, so each search
        // stays within that branch. Without a branch code the box is open to any value.
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
        LoadGridLayout(QStringLiteral("hfxx"), DBGrid3);
    });
}

void Thfxxf::searchClick() {
    // The date is copied before the dashes are removed, so the global ServerDate keeps its form.
    QString today = ServerDate;
    today.remove(QLatin1Char('-'));
    // The due list is read from the archive and ignores the two date boxes. Every other tab loads
    // the calls made in the date range, the statistic tabs included.
    if (tab() == Due) {
        QueryBuilder q(CareSql("delivery_due"), {{QStringLiteral("jxsh"), DealerCode}});
        q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()));
        q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(dph_edit->text()));
        q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(yhmc_edit->text()));
        const QString days = Edit3->text().trimmed();
        // An empty box, which a double click produces, drops the limit on the delivery day. Text
        // that is not a number counts as 0 days.
        if (!days.isEmpty())
            q.where(QStringLiteral("substr(tcrq, 1, 8) <= :due"),
                    {{QStringLiteral("due"), DueDeliveryDay(today, days.toInt())}});
        q.orderBy(QStringLiteral("tcrq desc"));
        q.applyTo(*dm->cds_kchf);
        dm->cds_kchf->Open();
        count_label->setText(S("共检索到【 ") + QString::number(dm->cds_kchf->RecordCount()) + S(" 】条记录。"));
        return;
    }
    QueryBuilder q(CareSql("delivery_visits"), {{QStringLiteral("jxsh"), DealerCode},
                                                {QStringLiteral("d1"), rq1->value()},
                                                {QStringLiteral("d2"), rq2->value()}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()));
    q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(dph_edit->text()));
    q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(yhmc_edit->text()));
    // This applies to the calls made, by their next call date; it narrows the date range further
    // and does not replace it.
    if (today_check->isChecked()) q.where(QStringLiteral("xchfrq = :today"), {{QStringLiteral("today"), today}});
    q.orderBy(QStringLiteral("jxshfrq desc, jxshfsj desc"));
    q.applyTo(*cds_sjhf);
    cds_sjhf->Open();
    count_label->setText(S("共检索到【 ") + QString::number(cds_sjhf->RecordCount()) + S(" 】条记录。"));
}

void Thfxxf::openClick() {
    const QStringList stations = dealerStations();
    if (tab() == Due) {
        ClientDataSet* archive = dm->cds_kchf;
        if (!archive->Active() || archive->IsEmpty()) return;
        // The dataset has to be open before Append can add a row, whatever the search on the other
        // tab left in it.
        OpenWith(*cds_sjhf, CareSql("delivery_empty"));
        auto from = [archive](const char* f) { return archive->FieldByName(QLatin1String(f)).AsString().trimmed(); };
        cds_sjhf->Append();
        // Some fields change their name on the way: dwdh becomes yhdh, lxdh becomes lxrdh and xsrq
        // becomes lzrq. The visitor and the visit date are preset with the operator and the
        // server's date. value(0) gives an empty string when the dealer has no station, where
        // indexing would fail.
        const QPair<const char*, QString> values[] = {
            {"dph", from("dph")},       {"cph", from("cph")},   {"yhmc", from("yhmc")}, {"lxr", from("lxr")},
            {"xh", from("xh")},         {"fdjh", from("fdjh")}, {"fgsh", from("fgsh")}, {"yhdh", from("dwdh")},
            {"lxrdh", from("lxdh")},    {"lzrq", from("xsrq")}, {"jxshfr", OperatorName},
            {"jxshfrq", ServerDateCompact}, {"fwzh", stations.value(0)}};
        for (const auto& [f, v] : values)
            cds_sjhf->FieldByName(QLatin1String(f)).SetAsString(v);
        // Posting keeps the row in the local dataset as a pending insert. It reaches the database
        // only if the dialog stores it; otherwise the cleanup below removes it.
        cds_sjhf->Post();
        Tkhhff form(cds_sjhf, stations, this);
        form.setWindowTitle(S("交车回访--未回访"));
        form.OpenMode = QStringLiteral("new");
        form.again_btn->setEnabled(false);
        ExecModal(form);
    } else if (tab() == Visited) {
        if (!cds_sjhf->Active() || cds_sjhf->IsEmpty()) return;
        // The dialog receives the row already in edit state, so leaving it without saving needs
        // the Cancel below.
        cds_sjhf->Edit();
        Tkhhff form(cds_sjhf, stations, this);
        form.setWindowTitle(S("交车回访--已回访"));
        form.OpenMode = QStringLiteral("edit");
        ExecModal(form);
    } else {
        return;
    }
    if (cds_sjhf->Active()) {
        // The open edit is cancelled first, then what was posted but not stored. Skipping the
        // second step would leave the prefilled row of an abandoned call in the dataset.
        if (cds_sjhf->State() != dsBrowse) cds_sjhf->Cancel();
        if (cds_sjhf->ChangeCount() > 0) cds_sjhf->CancelUpdates();
    }
    // The list is read again whether or not anything was saved, so the row position is not kept.
    searchClick();
}

void Thfxxf::statClick() {
    if (tab() == Due || tab() == Visited) {
        // From the two list tabs the first statistic is chosen. The blocker keeps the tab widget
        // from announcing the change and ends with this block. After it tab() is at least ByDay,
        // which the array index below relies on.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(ByDay);
    }
    const Params range{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("d1"), rq1->value()}, {QStringLiteral("d2"), rq2->value()}};
    // The dealer's visits of the range are the whole the shares are taken of.
    int total = 0;
    QueryInteger(CareSql("deliveries_in_range"), QStringLiteral("n"), total, range);
    // An empty range ends here, before a statement runs, so a statistic shown earlier stays in the
    // grid.
    if (total == 0) {
        ShowInfo(S("      选择的统计范围内没有数据，请重试！        "));
        return;
    }
    Params p = range;
    // The total goes in as zhfl beside the dealer and the range. It is counted with the same three
    // values, so the whole and the parts cover the same period.
    p.append({QStringLiteral("zhfl"), total});
    const DeliveryStat& s = kDeliveryStats[tab() - ByDay];
    OpenWith(*dm->cds_hftj, CareSql(s.statement), p);
}

void Thfxxf::chartClick() {
    // The tab test comes first and also protects the index: on a list tab tab() - ByDay would be
    // negative.
    if (tab() < ByDay || !dm->cds_hftj->Active() || dm->cds_hftj->IsEmpty()) return;
    const DeliveryStat& s = kDeliveryStats[tab() - ByDay];
    // These are globals, not members of the chart form. They are set before it is built, so that
    // it finds the current statistic's fields and not those of an earlier chart.
    ChartLabelField = QLatin1String(s.label);
    ChartTitle = S(s.title);
    ChartCountField = QLatin1String(s.count);
    Tchatf chart(this);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(dm->cds_hftj);
    chart.valuePanel->setVisible(true);
    // The statistics count calls and carry no amounts, so only the count choice remains visible.
    chart.rb_amount->setVisible(false);
    chart.rb_average->setVisible(false);
    chart.rb_count->setText(S("回访量"));
    ExecModal(chart);
}

void Thfxxf::exportClick() {
    if (tab() == Due) {
        if (!dm->cds_kchf->Active() || dm->cds_kchf->IsEmpty()) return;
        Tshuchu_f dialog;
        dialog.ExecuteExport(DBGrid1, QStringLiteral("khhf"), S("交车回访"));
        return;
    }
    // Due has returned above and Visited is tested here, so the index runs from 0 to 2. The
    // dataset is taken from the chosen grid, which keeps the two from differing.
    DataGrid* grid = tab() == Visited ? DBGrid3 : StatGrids[tab() - ByDay];
    ClientDataSet* ds = grid->dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ExportGridToFile(ds, grid);
}

} // namespace tarvik
