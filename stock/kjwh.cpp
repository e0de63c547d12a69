/*
 * Plans and records the maintenance of stock vehicles: it lists the planned items, confirms or
 * undoes them, counts them and imports plans from a workbook. Changing the tab sets the filters
 * and then runs either the list search or the statistics, which share addConditions. The three
 * list tabs show one dataset, cds_kjwh, and the ticks for confirming exist only in its xz field,
 * so every new search drops them. Confirming, undoing and importing are server statements, and
 * confirming and undoing are followed by a fresh search. The item dialog and its editor work
 * together on the current row of cds_whxm.
 */
#include "stock/kjwh.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kjwhsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The mark is stored with spaces around it, so every test trims the field first and compares it
// with the bare sign.
const QString kTick = QStringLiteral("  √ ");

// The captions are indexed by tab number, so their order must follow the Tab enumeration.
const char* const kKjwhTabCaptions[Tkjwh_f::TabCount] = {"全部",       "未维护",         "已维护",
                                                         "按项目统计", "按维护日期统计", "按维护人统计"};

ClientDataSet& plans() {
    return *dm->cds_kjwh;
}

// Dates are kept as eight digits, such as "20121231", so that comparing them as text in SQL also
// orders them by time.
QString day(const QDate& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// A planned date of a workbook: "2012-12-31", "2012/12/31" or eight digits; invalid when none fits.
QDate workbookDate(const QString& text) {
    // Only the first ten characters are tried, which cuts a time of day off: "2012-12-31 00:00:00"
    // is read as "2012-12-31". The single M and d accept one or two digits, so "2012/1/5" is valid
    // as well.
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text.trimmed().left(10), QLatin1String(format));
        if (d.isValid()) return d;
    }
    return QDate();
}

} // namespace

// Returns the highest number plus one, padded to at least two digits. "01", "07" and "x" give
// "08", since text that is not a number is ignored; an empty list gives "01" and "99" gives "100".
// Gaps below the highest number are not filled.
QString NextMaintenanceItemNo(const QStringList& numbers) {
    qint64 highest = 0;
    for (const QString& n : numbers) {
        bool ok = false;
        const qint64 v = n.trimmed().toLongLong(&ok);
        if (ok && v > highest) highest = v;
    }
    return QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

Tkjwh_f::Tkjwh_f(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("kjwh_f"));
    setWindowTitle(S("库间维护"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, const char* hint, std::function<void()> body) {
        return AddToolAction(this, bar, S(caption), S(hint), std::move(body));
    };
    search_btn = act("检索", "", [this] { search_btnClick(); });
    close_btn = act("关闭", "", [this] { close(); });
    import_btn = act("导入",
                     "从Excel导入库间维护信息，Excel表格式为：底盘号、维护项目、计划维护日期(格式：2012-12-31)、备注",
                     [this] { import_btnClick(); });
    export_btn = act("导出", "", [this] { export_btnClick(); });
    stat_btn = act("统计", "", [this] { stat_btnClick(); });
    confirm_btn = act("维护", "", [this] { confirm_btnClick(); });
    all_btn = act("全选", "将未维护的车辆、项目记录全部选中", [this] { mark(1); });
    none_btn = act("取消", "将选中的未维护的车辆、项目记录全部取消", [this] { mark(0); });
    invert_btn = act("反选", "将已选中的改为未选中，将未选中的改为已选中", [this] { mark(-1); });
    undo_btn = act("撤销", "将选中的已维护的车辆、项目记录撤销维护", [this] { undo_btnClick(); });
    items_btn = act("设置", "设置维护项目", [this] {
        Twhxm_f items(this);
        ExecModal(items);
        // The items may have been renamed or deleted in the dialog, so a name chosen earlier is
        // cleared and no longer filters the list.
        whxm_cmb->setText(QString());
    });

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    plan_chk = new QCheckBox(S("计划维护"), this);
    plan_chk->setObjectName(QStringLiteral("plan_chk"));
    plan_cmb = new QComboBox(this);
    plan_cmb->setObjectName(QStringLiteral("plan_cmb"));
    plan_cmb->addItems({S("超期"), S("今天"), S("明天"), S("后天")});
    const char* const hints[] = {"查找截止到昨天晚上12点计划要维护，却又未维护的车辆维护项目",
                                 "查找截止到今天晚上12点计划要维护，却又未维护的车辆维护项目",
                                 "查找截止到明天晚上12点计划要维护，却又未维护的车辆维护项目",
                                 "查找截止到后天晚上12点计划要维护，却又未维护的车辆维护项目"};
    // Hints and entries share one index, which addConditions turns into a date: 0 is overdue, 1
    // today, 2 tomorrow and 3 the day after.
    for (int i = 0; i < 4; ++i) plan_cmb->setItemData(i, S(hints[i]), Qt::ToolTipRole);
    plan_cmb->setCurrentIndex(1);
    done_chk = new QCheckBox(S("实际维护"), this);
    done_chk->setObjectName(QStringLiteral("done_chk"));
    // The date fields follow the done_chk box, which therefore has to exist before this is called.
    // They start disabled because the box starts unticked.
    auto picker = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(QDate::currentDate());
        d->setEnabled(false);
        connect(done_chk, &QCheckBox::toggled, d, &QWidget::setEnabled);
        return d;
    };
    done1_dtp = picker("done1_dtp");
    done2_dtp = picker("done2_dtp");
    whxm_cmb = new DBComboBox(this);
    whxm_cmb->setObjectName(QStringLiteral("whxm_cmb"));
    // Free text is allowed besides the listed names. An empty box or the entry "所有" means no
    // condition in addConditions.
    whxm_cmb->setListOnly(false);
    FillOnOpen(whxm_cmb, [] {
        return DistinctValues(MaintenanceSql("kjwh_item_names"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    cx_cmb = new DBComboBox(this);
    cx_cmb->setObjectName(QStringLiteral("cx_cmb"));
    cx_cmb->setListOnly(false);
    FillOnOpen(cx_cmb, [] { return DistinctValues(MaintenanceSql("kjwh_series"), {{QStringLiteral("jxsh"), DealerCode}}); });
    dph_edt = new QLineEdit(this);
    dph_edt->setObjectName(QStringLiteral("dph_edt"));
    dph_edt->setMaxLength(17);
    UpperCaseInput(dph_edt);
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    const std::pair<const char*, QWidget*> cells[] = {
        {nullptr, plan_chk}, {nullptr, plan_cmb},  {nullptr, done_chk}, {nullptr, done1_dtp},
        {"至", done2_dtp},   {"维护项目", whxm_cmb}, {"车系", cx_cmb},    {"底盘号", dph_edt}};
    // A cell with a label takes two columns, one without takes one. The first four take columns 0
    // to 3, the other four take 4 to 11, the count goes to 12, and the empty column 13 takes up
    // the spare width.
    int col = 0;
    for (const auto& [label, w] : cells) {
        if (label) panel->addWidget(new QLabel(S(label), this), 0, col++);
        panel->addWidget(w, 0, col++);
    }
    panel->addWidget(count_label, 0, col++);
    panel->setColumnStretch(col, 1);
    connect(dph_edt, &QLineEdit::returnPressed, this, [this] { search_btn->run(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    const QVector<GridColumn> listColumns{{"id", S("序号")},           {"dph", S("底盘号"), 150},
                                          {"cx", S("车系")},           {"ys", S("颜色")},
                                          {"kw", S("库位")},           {"whxm", S("维护项目")},
                                          {"jhwhrq", S("计划维护日期")}, {"sjwhrq", S("实际维护日期")},
                                          {"whr", S("维护人")},         {"memo", S("备注")}};
    const char* const statCaptions[] = {"维护项目", "实际维护日期", "维护人"};
    for (int t = 0; t < TabCount; ++t) {
        auto* grid = new DataGrid(PageControl1);
        grid->setObjectName(QStringLiteral("grid%1").arg(t));
        grids[t] = grid;
        PageControl1->addTab(grid, S(kKjwhTabCaptions[t]));
        // All list tabs share one dataset, so only the rows of the active tab are loaded and each
        // tab change has to search again. The open tab shows the tick in place of the first
        // column.
        if (t <= Done) {
            grid->setDataSet(&plans());
            QVector<GridColumn> cols = listColumns;
            if (t == Open) cols[0] = GridColumn(QStringLiteral("xz"), S("选中"));
            grid->setColumns(cols);
        } else {
            grid->setDataSet(dm->cds_kjwhtj);
            // The grouping statements of stat_btnClick name their results c1 and c2, so one
            // dataset and one column layout serve all three statistics; only the first caption
            // differs.
            grid->setColumns({{"c1", S(statCaptions[t - ByItem])}, {"c2", S("数量")}});
        }
    }
    connect(grids[Open], &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { toggleMark(); }); });
    // Connected after the pages are added, because adding the first page already changes the
    // current tab and would start a query during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    // The datasets belong to the data module and would otherwise keep their rows after the form is
    // closed.
    releaseWhenClosed([] {
        dm->cds_kjwh->Close();
        dm->cds_kjwhtj->Close();
    });
}

void Tkjwh_f::firstShown() {
    // With the signal blocked, setting the index does not call tabChanged, so the explicit call
    // below is the only one. It is needed in any case, as no signal comes when the index does not
    // change.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(Open);
    tabChanged();
    dph_edt->setFocus();
}

Tkjwh_f::Tab Tkjwh_f::activeTab() const {
    return Tab(PageControl1->currentIndex());
}

// Brings buttons, filters and data in line with the active tab. Ticking and confirming work only
// on the open tab, undoing only on the done tab, and the statistics button only on the statistics
// tabs.
void Tkjwh_f::tabChanged() {
    const Tab tab = activeTab();
    const bool statistics = tab >= ByItem;
    stat_btn->setEnabled(statistics);
    for (FormAction* a : {invert_btn, confirm_btn, all_btn, none_btn}) a->setEnabled(tab == Open);
    undo_btn->setEnabled(tab == Done);
    count_label->clear();
    // Lists start from the planned date and statistics from the actual one. This replaces what the
    // user had ticked on the tab before, and it must come before the query, which reads both
    // boxes.
    plan_chk->setChecked(!statistics);
    done_chk->setChecked(statistics);
    if (statistics)
        stat_btnClick();
    else
        search_btnClick();
    if (plans().Active()) count_label->setText(S("共计[ ") + QString::number(plans().RecordCount()) + S(" ]条记录"));
}

void Tkjwh_f::addConditions(QueryBuilder& q, bool forStatistics) const {
    if (plan_chk->isChecked()) {
        // Overdue means strictly before today. The other entries add index minus one days: if
        // today is 2012-12-31, "明天" (index 2) gives "20130101". No selection (-1) is treated as
        // overdue.
        const int ahead = plan_cmb->currentIndex();
        if (ahead <= 0)
            q.where(QStringLiteral("kjwh.jhwhrq < :plan"), {{QStringLiteral("plan"), day(Today)}});
        else
            // The list shows what is due up to that day, the statistics that day alone.
            q.where(QStringLiteral("kjwh.jhwhrq %1 :plan").arg(forStatistics ? QStringLiteral("=") : QStringLiteral("<=")),
                    {{QStringLiteral("plan"), day(Today.addDays(ahead - 1))}});
    }
    // Both end days are included. A row without an actual date cannot pass, because neither null
    // nor an empty text is greater than or equal to a day.
    if (done_chk->isChecked())
        q.where(QStringLiteral("kjwh.sjwhrq >= :done_from and kjwh.sjwhrq <= :done_to"),
                {{QStringLiteral("done_from"), day(done1_dtp->date())}, {QStringLiteral("done_to"), day(done2_dtp->date())}});
    // Part of a chassis number is enough here, unlike the item and the series below, which must
    // match in full.
    q.optional(QStringLiteral("kjwh.dph like :dph"), QStringLiteral("dph"), Contains(dph_edt->text().trimmed()));
    const QString item = whxm_cmb->text().trimmed(), series = cx_cmb->text().trimmed();
    if (item != S("所有")) q.optional(QStringLiteral("kjwh.whxm = :whxm"), QStringLiteral("whxm"), ValueOrNull(item));
    // The series is looked up in jxs_clkc by chassis number, so once a series is chosen, a plan
    // whose vehicle has no row there is left out.
    if (series != S("所有"))
        q.optional(QStringLiteral("kjwh.dph in (select dph from jxs_clkc where cx = :cx)"), QStringLiteral("cx"),
                   ValueOrNull(series));
}

void Tkjwh_f::search_btnClick() {
    // This statement has to run before the list is read, so that the list already shows its
    // effect.
    ExecuteWith(*dm->cds_tmp, MaintenanceSql("kjwh_plan"));
    QueryBuilder q(MaintenanceSql("kjwh_list"), {{QStringLiteral("jxsh"), DealerCode}});
    addConditions(q, false);
    // Null and empty both count as not yet maintained. The tab with all records adds no condition
    // on the actual date.
    if (activeTab() == Open)
        q.where(QStringLiteral("coalesce(kjwh.sjwhrq, '') = ''"));
    else if (activeTab() == Done)
        q.where(QStringLiteral("coalesce(kjwh.sjwhrq, '') <> ''"));
    q.orderBy(QStringLiteral("kjwh.jhwhrq"));
    ClientDataSet& ds = plans();
    // A filter still switched on in the shared dataset would hide rows of the new result and lower
    // the count.
    ds.SetFiltered(false);
    q.applyTo(ds);
    ds.Open();
    // All fields are locked first and then xz alone is opened again, so the grid cannot change a
    // plan while toggleMark and mark can still write the tick. The fields are taken from the
    // opened result, so this is done after every Open.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetReadOnly(true);
    if (Field* xz = ds.FindField(QStringLiteral("xz"))) xz->SetReadOnly(false);
    count_label->setText(S("共计[ ") + QString::number(ds.RecordCount()) + S(" ]条记录"));
}

void Tkjwh_f::stat_btnClick() {
    // The order follows the statistics tabs, starting at ByItem. The filtered query takes the
    // place of %1. The second statement turns "20121231" into "2012-12-31" for display, and the
    // third puts rows with a null and an empty maintainer into one group.
    static const char* const groupings[] = {
        "select whxm as c1, count(whxm) as c2 from (%1) v group by whxm order by whxm",
        "select substr(sjwhrq, 1, 4) || '-' || substr(sjwhrq, 5, 2) || '-' || substr(sjwhrq, 7, 2) as c1, count(*) "
        "as c2 from (%1) v group by sjwhrq order by sjwhrq",
        "select coalesce(whr, '') as c1, count(*) as c2 from (%1) v group by coalesce(whr, '') order by 1"};
    const Tab tab = activeTab();
    // On a list tab the index into the groupings would be negative.
    if (tab < ByItem) return;
    QueryBuilder done(MaintenanceSql("kjwh_done"), {{QStringLiteral("jxsh"), DealerCode}});
    addConditions(done, true);
    OpenOver(*dm->cds_kjwhtj, QLatin1String(groupings[tab - ByItem]), done);
}

// Post keeps the tick in the local dataset only. Nothing is sent to the server until
// confirm_btnClick collects the ticked rows.
void Tkjwh_f::toggleMark() {
    ClientDataSet& ds = plans();
    if (!HasRows(&ds)) return;
    Field& xz = ds.FieldByName(QStringLiteral("xz"));
    const bool ticked = xz.AsString().trimmed() == QStringLiteral("√");
    ds.Edit();
    xz.SetAsString(ticked ? QString() : kTick);
    ds.Post();
}

// A positive value ticks every row, 0 clears every row and a negative value inverts each one. The
// rows are those the last search loaded, and the cursor is left at the end of the list.
void Tkjwh_f::mark(int how) {
    ClientDataSet& ds = plans();
    if (!HasRows(&ds)) return;
    Field& xz = ds.FieldByName(QStringLiteral("xz"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const bool ticked = xz.AsString().trimmed() == QStringLiteral("√");
        const bool on = how < 0 ? !ticked : how > 0;
        ds.Edit();
        xz.SetAsString(on ? kTick : QString());
        ds.Post();
    }
}

// Not the platform save: a question with a remark first, the ticked rows stored by the server's procedure.
void Tkjwh_f::confirm_btnClick() {
    ClientDataSet& ds = plans();
    if (!HasRows(&ds)) return;
    // The command grows by three placeholders for each ticked row. Two rows give "exec
    // kjwh_confirm :jxsh, :whr, :memo, :d0, :x0, :c0, :d1, :x1, :c1". The row number n keeps the
    // parameter names unique, and it counts ticked rows only.
    QString command = QStringLiteral("exec kjwh_confirm :jxsh, :whr, :memo");
    Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("whr"), OperatorName}};
    int n = 0;
    // The reference stays with the field, not with a row, so inside the loop it reads the tick of
    // whichever row is current.
    Field& xz = ds.FieldByName(QStringLiteral("xz"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (xz.AsString().trimmed() != QStringLiteral("√")) continue;
        command += QStringLiteral(", :d%1, :x%1, :c%1").arg(n);
        params.append(Param{QStringLiteral("d%1").arg(n), ds.FieldByName(QStringLiteral("dph")).AsString().trimmed()});
        params.append(Param{QStringLiteral("x%1").arg(n), ds.FieldByName(QStringLiteral("xmbh")).AsString().trimmed()});
        params.append(Param{QStringLiteral("c%1").arg(n), ds.FieldByName(QStringLiteral("cs")).AsString().trimmed()});
        ++n;
    }
    // Without a ticked row the command would carry no vehicle, so it is not sent.
    if (n == 0) {
        search_btnClick();
        ShowInfo(S("请先选中要维护的车辆维护项目记录！"));
        return;
    }
    Tkjwhbc_f dialog(n, this);
    // The command and its parameters are already complete apart from the remark, so nothing here
    // depends on the dataset any more. Giving up searches again, which also removes the ticks.
    if (ExecModal(dialog) != QDialog::Accepted) {
        search_btnClick();
        return;
    }
    params.append(Param{QStringLiteral("memo"), dialog.Remark});
    // Every row and every next cycle in one server transaction, dated by the server.
    try {
        ExecuteWith(*dm->cds_tmp, command, params);
        ShowInfo(S("维护已完成，数据保存成功！"));
    } catch (const Error&) {
        ShowInfo(FailureWords(S("数据保存失败！")));
    }
    // The search runs after success and after failure alike, so the list shows what the server
    // holds now.
    search_btnClick();
}

void Tkjwh_f::undo_btnClick() {
    ClientDataSet& ds = plans();
    // Only the current row is undone, not a selection. The tab is checked here as well, because
    // the same dataset holds unmaintained rows on the other tabs.
    if (activeTab() != Done || !HasRows(&ds)) return;
    if (MessageBox(S("确认要撤销该车辆维护项目吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    auto text = [&ds](const char* f) { return ds.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    // Chassis number, item number and cs together with the dealer tell the server which record is
    // meant. An error is not caught here and skips the search below.
    ExecuteWith(*dm->cds_tmp, MaintenanceSql("kjwh_undo"),
                {{QStringLiteral("dph"), text("dph")},
                 {QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("xmbh"), text("xmbh")},
                 {QStringLiteral("cs"), text("cs")}});
    search_btnClick();
}

void Tkjwh_f::export_btnClick() {
    // The statistics tabs are numbered after Done and show another dataset, so they are not
    // exported here.
    if (activeTab() > Done || !HasRows(&plans())) return;
    ExportGridToFile(&plans(), grids[activeTab()]);
}

void Tkjwh_f::import_btnClick() {
    const QString file = OpenFileDialog(S("Miscrosoft Excel(*.xls)|*.xls"));
    if (!file.isEmpty()) importFile(file);
}

// Returns true only when the server has stored the rows. The import is all or nothing: every line
// is checked before the single command is sent, and one bad line keeps the whole file out.
bool Tkjwh_f::importFile(const QString& path) {
    Workbook book;
    if (!LoadImportWorkbook(path, &book)) return false;
    const Sheet& sheet = book.sheets[0];
    // The layout the import button's hint gives.
    if (!SheetMatchesTemplate(sheet, {S("底盘号"), S("维护项目"), S("计划维护日期"), S("备注")})) return false;
    // This local query hides the function plans() within the method. Its condition is never true,
    // so it brings no rows, only the field definitions from which the column widths are taken.
    PrivateQuery plans;
    plans.open(QStringLiteral("select * from kjwh where 1 = 0"));
    const ImportColumnWidths widths(plans.ds());
    QStringList refused; // lines that stop the import, told together
    PrivateQuery items;
    items.open(MaintenanceSql("kjwh_items"), {{QStringLiteral("jxsh"), DealerCode}});
    // Only items under the dealer's own code count as known; rows the query returns with another
    // code are passed over.
    QSet<QString> known;
    for (items->First(); !items->Eof(); items->Next())
        if (items.text(QStringLiteral("jxsh")) == DealerCode) known.insert(items.text(QStringLiteral("whxm")));
    QString command = QStringLiteral("exec kjwh_import :jxsh");
    Params params{{QStringLiteral("jxsh"), DealerCode}};
    QString missing;
    int n = 0;
    for (int r = 1;; ++r) {
        const QString dph = sheet.text(r, 0).trimmed(), item = sheet.text(r, 1).trimmed();
        if (dph.isEmpty() || item.isEmpty()) break;
        // A value too wide for its column is noted and the loop goes on, so the user learns of all
        // such lines at once.
        if (const QString tooWide = widths.refusal(QStringLiteral("dph"), S("底盘号"), dph); !tooWide.isEmpty()) {
            refused << ImportLinePrefix(r) + tooWide;
            continue;
        }
        const QDate planned = workbookDate(sheet.text(r, 2));
        // An unreadable date ends the import at once, before any problems collected so far are
        // shown.
        if (!planned.isValid()) {
            MessageBox(S("Excel表格第 ") + QString::number(r + 1) + S(" 行的计划维护日期无法识别：") + sheet.text(r, 2),
                       S("警告"), MsgIcon::Warning);
            return false;
        }
        // The name must match exactly. Unknown items are gathered into one message, so the user
        // can set them all up before trying again.
        if (!known.contains(item)) {
            missing += S("Excel表格第 ") + QString::number(r + 1) + S(" 行的维护项目：\"") + item + S("\" 在系统中未找到") +
                       S("\n\n");
            continue;
        }
        // Each accepted line adds its own three parameters: the first adds :d0, :n0 and :r0.
        // Skipped lines do not raise n, so the numbers have no gaps.
        command += QStringLiteral(", :d%1, :n%1, :r%1").arg(n);
        params.append(Param{QStringLiteral("d%1").arg(n), dph});
        params.append(Param{QStringLiteral("n%1").arg(n), item});
        params.append(Param{QStringLiteral("r%1").arg(n), day(planned)});
        ++n;
    }
    // Lines that are too wide are told first. Unknown items are reported only when there are none
    // of those.
    if (!refused.isEmpty()) {
        TellRefusedFile(refused);
        return false;
    }
    if (!missing.isEmpty()) {
        MessageBox(missing + S("\n请先设置维护项目再重新导入\n"), S("警告"), MsgIcon::Warning);
        return false;
    }
    // A sheet with headings but no data ends without a message and counts as not imported.
    if (n == 0) return false;
    try {
        ExecuteWith(*dm->cds_tmp, command, params);
    } catch (const Error&) {
        MessageBox(FailureWords(S("   信息导入失败！    ")), S("警告"), MsgIcon::Warning);
        return false;
    }
    ShowInfo(S("   信息导入成功！    "));
    return true;
}

// --- the confirmation

Tkjwhbc_f::Tkjwhbc_f(int count, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kjwhbc_f"));
    setWindowTitle(S("库间维护保存提示"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("共计： ") + QString::number(count) + S(" 条车辆维护项目记录，"), this));
    layout->addWidget(new QLabel(S("请输入备注信息"), this));
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    layout->addWidget(memo);
    layout->addWidget(new QLabel(S("确认要保存吗？"), this));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    close_btn = AddRowButton(row, this, "close_btn", "关闭", [this] { reject(); });
    ok_btn = AddRowButton(row, this, "ok_btn", "确定", [this] {
        // The remark is copied before accept, because the caller reads Remark as soon as the
        // dialog returns.
        Remark = memo->toPlainText().trimmed();
        accept();
    });
}

// The close button, Escape and the window's own close button all arrive here, so each asks first;
// any answer but "Yes" leaves the dialog open.
void Tkjwhbc_f::reject() {
    if (MessageBox(S("您要放弃保存车辆维护信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) == mbYes)
        QDialog::reject();
}

// --- the items

Twhxm_f::Twhxm_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("whxm_f"));
    setWindowTitle(S("维护项目设置"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(dm->cds_whxm);
    grid->setColumns({{"xmbh", S("编号")}, {"whxm", S("项目名称")}, {"jgsj", S("间隔天数")}, {"memo", S("备注")}});
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    // Wraps a handler in RunGuarded, so an error in it is dealt with there and does not escape
    // into Qt's event loop.
    auto guarded = [](std::function<void()> f) { return [f] { RunGuarded(f); }; };
    delete_btn = AddRowButton(row, this, "delete_btn", "删除", guarded([this] { delete_btnClick(); }));
    new_btn = AddRowButton(row, this, "new_btn", "新增", guarded([this] { new_btnClick(); }));
    modify_btn = AddRowButton(row, this, "modify_btn", "修改", guarded([this] { modify_btnClick(); }));
    exit_btn = AddRowButton(row, this, "exit_btn", "退出", [this] { accept(); });
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { modify_btnClick(); }); });
    // Guarded like the buttons, because an exception leaving the constructor would keep the dialog
    // from being created at all.
    RunGuarded([this] { reload(); });
}

// Reading again also discards whatever the editor left unsaved in the dataset, such as the row
// new_btnClick appended before the user gave up.
void Twhxm_f::reload() {
    OpenWith(*dm->cds_whxm, MaintenanceSql("kjwh_items"), {{QStringLiteral("jxsh"), DealerCode}});
}

void Twhxm_f::new_btnClick() {
    ClientDataSet& ds = *dm->cds_whxm;
    // The editor works on the dataset's current row, so the new row must exist before it opens.
    // Its item number stays empty here, which is how beforeApply later recognises a new item.
    ds.Append();
    ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    Twhxmedit_f editor(this);
    ExecModal(editor);
    reload();
}

void Twhxm_f::modify_btnClick() {
    if (!HasRows(dm->cds_whxm)) return;
    Twhxmedit_f editor(this);
    ExecModal(editor);
    reload();
}

void Twhxm_f::delete_btnClick() {
    ClientDataSet& ds = *dm->cds_whxm;
    if (!HasRows(&ds)) return;
    if (MessageBox(S("您确定要删除该记录吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // Delete takes the row out of the local dataset only; ApplyChanges sends the deletion to the
    // server. If that fails, the reload brings the row back into the list.
    ds.Delete();
    MessageBox(ApplyChanges(ds) ? S("   信息删除成功！    ") : S("   信息删除失败！    "), S("信息"),
               MsgIcon::Information);
    reload();
}

Twhxmedit_f::Twhxmedit_f(QWidget* parent) : DocumentForm(dm->cds_whxm, parent) {
    setObjectName(QStringLiteral("whxmedit_f"));
    setWindowTitle(S("维护项目编辑"));
    // The form's own closing question is switched off. Edits that were not saved are dropped by
    // the reload that follows in Twhxm_f.
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("   信息保存失败！    "),
                  .saved = S("   信息保存成功！    "),
                  .caption = S("信息"),
                  .failedIcon = MsgIcon::Warning});
    auto* name = qobject_cast<QLineEdit*>(addField({.field = "whxm", .label = S("维护项目"), .editor = Editor::Text}));
    // The cast gives null if the form builds another kind of editor for the field; the limits are
    // then left out. Names typed here become upper case, and the import compares names exactly, so
    // Latin letters in a workbook must be upper case too.
    if (name) {
        name->setMaxLength(17);
        UpperCaseInput(name);
    }
    // The number is shown but cannot be typed; beforeApply assigns it.
    addField({.field = "xmbh", .label = S("项目编号"), .editor = Editor::Text, .readOnly = true});
    addField({.field = "jgsj", .label = S("间隔时间"), .editor = Editor::Digits});
    addField({.field = "memo", .label = S("备注"), .editor = Editor::Text});
    addField({.field = "jxsh", .label = S("经销商号"), .editor = Editor::Text});
    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
}

// The platform's save after its question (No closes the form): the interval refused with a warning,
// a new item numbered after the checks, the outcome told in its words under "信息".
void Twhxmedit_f::save_btnClick() {
    if (MessageBox(S("您确定要保存您所做的操作吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) {
        reject();
        return;
    }
    save();
}

bool Twhxmedit_f::checkRules() {
    ClientDataSet& ds = *master();
    if (ds.State() == dsBrowse) ds.Edit();
    const Field& interval = ds.FieldByName(QStringLiteral("jgsj"));
    // Both an empty interval and 0 are refused. Returning false stops the save, and the editor
    // stays open for correction.
    if (!interval.IsNull() && interval.AsFloat() != 0.0) return true;
    MessageBox(S("    间隔时间不能为0或者为空！    "), S("警告"), MsgIcon::Warning);
    return false;
}

void Twhxmedit_f::beforeApply() {
    ClientDataSet& ds = *master();
    // An item that already has a number keeps it, so editing never renumbers.
    if (!ds.FieldByName(QStringLiteral("xmbh")).AsString().trimmed().isEmpty()) return;
    PrivateQuery numbers;
    // The numbers in use are read while saving, not when the editor opens, so items added in the
    // meantime are counted. With "01" and "02" taken, the new item gets "03".
    numbers.open(MaintenanceSql("kjwh_item_numbers"), {{QStringLiteral("jxsh"), DealerCode}});
    QStringList taken;
    for (numbers->First(); !numbers->Eof(); numbers->Next())
        taken << numbers.text(QStringLiteral("xmbh"));
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QStringLiteral("xmbh")).SetAsString(NextMaintenanceItemNo(taken));
}

} // namespace tarvik
