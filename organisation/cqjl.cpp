/*
 * Edits the attendance sheet and the shift schedule through one dataset that both grids share, so
 * only the sheet of the current tab is loaded and a change of tab queries again. Query fixes
 * month_, buildQuery selects the rows by it and by the sheet, afterSearch records the departments
 * for the painter, and showDays fits the day columns to the month. Changed cells and added staff
 * stay in the dataset until Save applies them, while DeleteRow applies at once. After either one
 * the rows are read again.
 */
#include "organisation/cqjl.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/picklistdelegate.h"
#include "prospects/visitforms.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

namespace tarvik {

namespace {

// The value of lb for each Page, by index. The query and AddStaff both take it from here, so that
// an added row is found again on its own sheet.
const char* const kSheetNames[] = {"", "排班"};

// The lists are built once and handed out by reference. Attendance offers its six signs and the
// numbers 1 to 10, sixteen entries in all; the schedule offers four signs.
const QStringList& symbols(Tcqjlf::Page page) {
    static const QStringList attendance = [] {
        QStringList s{QStringLiteral("★"), QStringLiteral("☆"), QStringLiteral("╳"),
                      QStringLiteral("◆"), QStringLiteral("△"), QStringLiteral("⊙")};
        for (int i = 1; i <= 10; ++i)
            s << QString::number(i);
        return s;
    }();
    static const QStringList schedule{QStringLiteral("★"), QStringLiteral("▲"), QStringLiteral("▼"),
                                      QStringLiteral("╳")};
    return page == Tcqjlf::Attendance ? attendance : schedule;
}

// The same sign means different things on the two sheets: ★ is annual leave in attendance but a
// day at work in the schedule. A change to symbols() needs the matching change here.
QString legend(Tcqjlf::Page page) {
    return page == Tcqjlf::Attendance
               ? QStringLiteral("★正常年假    ☆正常倒休    ╳晨会未到    ◆晨会迟到    △未换工服    ⊙请假")
               : QStringLiteral("★上班    ╳休假    ▲上午班    ▼下午班");
}

// The column of a day, always with two digits: day 3 is r03 and day 31 is r31.
QString dayField(int day) {
    return QStringLiteral("r%1").arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace

Tcqjlf::Tcqjlf()
    : ListForm({.formName = QStringLiteral("cqjlf"),
                .caption = QStringLiteral("排班/考勤记录"),
                .dataSet = NewListDataSet(nullptr, QStringLiteral("cqjl_cds"), QStringLiteral("dsp_pub")),
                .keyFields = QStringLiteral("lsh")}) {
    ClientDataSet* ds = dataSet();
    // The dataset is created before this window can own it; from here on it is destroyed with the
    // window.
    ds->setParent(this);
    // A refused row is reported here, which is why Save and DeleteRow return without a message of
    // their own when ApplyUpdates counts errors.
    ds->OnReconcileError = [](ClientDataSet&, const QString& message, RowChange::Kind) {
        ShowInfo(QStringLiteral("数据操作失败，原因：") + message);
        return ReconcileAction::Skip;
    };
    queryPanel()->hide();

    Pages = new QTabBar(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    Pages->setExpanding(false);
    Pages->addTab(QStringLiteral("考勤"));
    Pages->addTab(QStringLiteral("排班"));
    auto* stack = new QStackedWidget(this);
    // The cast relies on ListForm laying itself out in a QVBoxLayout. The list grid gives up its
    // place to the tabs and the stack, and goes into the first page further down.
    auto* lay = static_cast<QVBoxLayout*>(layout());
    const int at = lay->indexOf(grid());
    lay->removeWidget(grid());
    lay->insertWidget(at, Pages);
    lay->insertWidget(at + 1, stack, 1);
    const QDate today = QDate::currentDate(); // the workstation's clock
    for (int p = 0; p < 2; ++p) {
        auto* pageWidget = new QWidget;
        auto* v = new QVBoxLayout(pageWidget);
        auto* top = new QHBoxLayout;
        YearBox[p] = new QComboBox;
        YearBox[p]->setObjectName(QStringLiteral("year%1").arg(p));
        YearBox[p]->setEditable(true);
        // The years are only suggestions. The box is editable, so a current year outside them,
        // such as 2024, is still set as its text.
        for (int y = 2012; y <= 2020; ++y)
            YearBox[p]->addItem(QString::number(y));
        YearBox[p]->setEditText(QString::number(today.year()));
        MonthBox[p] = new QComboBox;
        MonthBox[p]->setObjectName(QStringLiteral("month%1").arg(p));
        // Months keep their leading zero because Query joins year and month as text into month_.
        for (int m = 1; m <= 12; ++m)
            MonthBox[p]->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
        MonthBox[p]->setCurrentText(today.toString(QStringLiteral("MM")));
        top->addWidget(YearBox[p]);
        top->addWidget(new QLabel(QStringLiteral("年")));
        top->addWidget(MonthBox[p]);
        top->addWidget(new QLabel(QStringLiteral("月")));
        top->addSpacing(24);
        top->addWidget(new QLabel(legend(Page(p))));
        top->addStretch(1);
        v->addLayout(top);
        // Attendance uses the grid ListForm made; the schedule gets a second one, attached to the
        // same dataset.
        DataGrid* g = p == 0 ? grid() : new DataGrid;
        g->setObjectName(p == 0 ? QStringLiteral("kq_grid") : QStringLiteral("pb_grid"));
        if (p) g->setDataSet(ds);
        // Two fixed columns come before the days, so day d stands at index d + 1. showDays counts
        // on this order.
        QVector<GridColumn> columns{{QStringLiteral("bm"), QStringLiteral("部门")},
                                    {QStringLiteral("zymc"), QStringLiteral("职员名称")}};
        // The first band stands over department and name, and showDays writes year and month into
        // it. Each day gets a band of its own with its number, above the weekday in the column
        // title.
        QVector<GridBand> bands{{QString(), {QStringLiteral("bm"), QStringLiteral("zymc")}}};
        for (int d = 1; d <= 31; ++d) {
            columns << GridColumn(dayField(d), QString(), 28);
            bands << GridBand{QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')), {dayField(d)}};
        }
        g->setColumns(columns);
        g->setBands(bands);
        g->setEditable(true);
        // departments_ is matched to the rows by position, so the order of the query must not be
        // changed by a click on a title.
        g->setTitleSort(false);
        for (int d = 1; d <= 31; ++d)
            PickListDelegate::install(g, dayField(d), symbols(Page(p)));
        // A department is written once over the rows that share it.
        g->setCellPainter([this](const CellContext& c, CellStyle& style) {
            // With 销售, 销售, 服务 in departments_, the second row is drawn blank and the third is
            // written. Rows beyond the list keep their text, and the stored value is untouched.
            if (c.field.FieldName().compare(QLatin1String("bm"), Qt::CaseInsensitive) != 0) return;
            if (c.row > 0 && c.row < departments_.size() && departments_[c.row] == departments_[c.row - 1])
                style.text.clear();
        });
        v->addWidget(g, 1);
        Grids[p] = g;
        stack->addWidget(pageWidget);
    }
    // Connected only after the tabs are added, so that building the window does not start a query.
    // The grids share one dataset, so turning the page must load the rows of the other sheet.
    connect(Pages, &QTabBar::currentChanged, this, [this, stack](int p) {
        stack->setCurrentIndex(p);
        RunGuarded([this] { Query(); });
    });

    QueryAction = addAction({.caption = QStringLiteral("查询")}, [this] { Query(); });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    AddAction = addAction({.caption = QStringLiteral("添加职员"), .rightCode = QStringLiteral("S010901")},
                          [this] { AddStaff(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("S010903")},
                             [this] { DeleteRow(); });
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("S010904")},
                             [this] { ExportSheet(); });
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { Save(); });
    // Its right is checked; the day cells are editable without it.
    ChangeAction =
        addAction({.caption = QStringLiteral("修改"), .rightCode = QStringLiteral("S010902")}, [] {});
    ChangeAction->setToolTip(QStringLiteral("修改"));
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { CloseAction->run(); });
    QueryAction->run();
}

// A tab bar without a current tab answers -1. The clamp keeps the result a valid index for the
// arrays of two.
Tcqjlf::Page Tcqjlf::page() const {
    return Page(qBound(0, Pages->currentIndex(), 1));
}

// The query follows from the tab's change signal, so setting the page that is already current
// loads nothing.
void Tcqjlf::SetPage(Page p) {
    Pages->setCurrentIndex(p);
}

// Reads the boxes of the current page; each page has its own. Year 2024 and month 03 give month_
// "202403". A refused query leaves month_ as it was, still matching the loaded rows.
void Tcqjlf::Query() {
    const Page p = page();
    const QString year = YearBox[p]->currentText().trimmed();
    const QString month = MonthBox[p]->currentText().trimmed();
    if (year.isEmpty()) {
        ShowInfo(QStringLiteral("年份不能为空！！！"));
        return;
    }
    if (month.isEmpty()) {
        ShowInfo(QStringLiteral("月份不能为空！！！"));
        return;
    }
    month_ = year + month;
    search();
    showDays(year.toInt(), month.toInt());
}

QueryBuilder Tcqjlf::buildQuery() {
    QueryBuilder q(SiteSql("attendance"), {{QStringLiteral("jxsh"), DealerCode},
                                           {QStringLiteral("fgsh"), BranchCode},
                                           {QStringLiteral("rq"), month_},
                                           {QStringLiteral("lb"), QString::fromUtf8(kSheetNames[page()])}});
    // Sorting by department brings equal ones next to each other, which the painter needs to write
    // each once.
    q.orderBy(QStringLiteral("bm"));
    return q;
}

// Must run after every reload, or the painter compares departments of rows that have moved. The
// cursor is put back where it stood.
void Tcqjlf::afterSearch() {
    departments_.clear();
    ClientDataSet* ds = dataSet();
    const int at = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next())
        departments_ << OrgText(ds, "bm");
    if (at > 0) ds->SetRecNo(at);
}

// Hides the days past the end of the month: in February 2023 the columns r29 to r31 disappear.
// Without a valid date all 31 stay visible and keep their old titles.
void Tcqjlf::showDays(int year, int month) {
    DataGrid* g = Grids[page()];
    const QDate first(year, month, 1);
    const int days = first.isValid() ? first.daysInMonth() : 31;
    QVector<GridBand> bands = g->bands();
    bands[0].caption =
        QStringLiteral("%1年%2月")
            .arg(YearBox[page()]->currentText().trimmed(), MonthBox[page()]->currentText().trimmed());
    QVector<GridColumn> columns = g->columns();
    for (int d = 1; d <= 31; ++d) {
        GridColumn& c = columns[d + 1];
        c.visible = d <= days;
        if (c.visible && first.isValid())
            c.caption = WeekdayName(QDate(year, month, d).toString(QStringLiteral("yyyyMMdd")));
    }
    g->setColumns(columns);
    g->setBands(bands);
    // The pick lists go on after the columns are set, in the same order as in the constructor.
    for (int d = 1; d <= 31; ++d)
        PickListDelegate::install(g, dayField(d), symbols(page()));
}

// The staff picker is created by its registered name and called through Qt's meta-object system,
// so its class need not be known here. An empty name means nobody was chosen.
void Tcqjlf::AddStaff() {
    std::unique_ptr<QWidget> picker(Forms().create(QStringLiteral("Tzyxz_f")));
    if (!picker) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    QString name;
    QMetaObject::invokeMethod(picker.get(), "PickStaff", Q_RETURN_ARG(QString, name),
                              Q_ARG(QString, QString()), Q_ARG(bool, true));
    if (name.isEmpty()) return;
    ClientDataSet* ds = dataSet();
    // A staff member has one row per sheet and month, and the loaded rows are just that sheet and
    // month. On a duplicate the cursor stays on the existing row.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (OrgText(ds, "zymc") == name) {
            ShowInfo(QStringLiteral("该职员已有数据,请不要重复添加！！！"));
            return;
        }
    // The picked staff member is the finder's current row.
    auto* staff = picker->findChild<ClientDataSet*>(QStringLiteral("zy_cds"));
    auto staffText = [staff](const char* field) { return staff ? OrgText(staff, field) : QString(); };
    ds->Append();
    // Taken from month_ and not from the boxes, which may have been changed since the rows were
    // loaded.
    ds->FieldByName(QStringLiteral("rq")).SetAsString(month_);
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
    ds->FieldByName(QStringLiteral("bm")).SetAsString(staffText("szbm"));
    ds->FieldByName(QStringLiteral("zydm")).SetAsString(staffText("zydm"));
    ds->FieldByName(QStringLiteral("zymc")).SetAsString(name);
    const bool schedule = page() == Schedule;
    ds->FieldByName(QStringLiteral("lb")).SetAsString(QString::fromUtf8(kSheetNames[page()]));
    // A new schedule starts with every day at work, so only the exceptions need entering. All 31
    // fields are filled, hidden days included; an attendance row starts blank.
    if (schedule)
        for (int d = 1; d <= 31; ++d)
            ds->FieldByName(dayField(d)).SetAsString(QStringLiteral("★"));
    try {
        ds->Post();
    } catch (const Error& e) {
        LogCaught();
        ShowInfo(QStringLiteral("数据操作失败，原因：") + (RefusalTold(e) ? QString() : e.message()));
    }
    // The new row stands at the end, so its department is added at the end too.
    departments_ << OrgText(ds, "bm");
}

void Tcqjlf::Save() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) return;
    try {
        // A cell still being edited is not yet among the changes ApplyUpdates sends, so the row is
        // posted first.
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    } catch (const Error& e) {
        LogCaught();
        ShowInfo(QStringLiteral("数据操作失败，原因：") + (RefusalTold(e) ? QString() : e.message()));
        return;
    }
    if (ds->ApplyUpdates(0) > 0) return;
    ShowInfo(QStringLiteral("保存成功！！！"));
    const int at = ds->RecNo();
    // Opening the dataset directly bypasses search(), so afterSearch is called by hand. The cursor
    // returns to its row number if the sheet still has that many rows.
    ds->Close();
    ds->Open();
    afterSearch();
    if (at > 0 && at <= ds->RecordCount()) ds->SetRecNo(at);
}

void Tcqjlf::DeleteRow() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (AskOkCancel(QStringLiteral("确定删除吗？"), false) != mbOk) return;
    ds->Delete();
    if (ds->ApplyUpdates(0) > 0) return;
    ShowInfo(QStringLiteral("删除成功！！！"));
    ds->Close();
    ds->Open();
    afterSearch();
}

// Exports the sheet of the current tab only. A blank file name counts as cancelled, and only a
// failed export is reported.
void Tcqjlf::ExportSheet() {
    FileDialogRequest request;
    request.filter = QStringLiteral("*.xls|*.xls");
    request.defaultExt = QStringLiteral("xls");
    const QString file = SaveFileDialog(request);
    if (file.trimmed().isEmpty()) return;
    QString error;
    if (ExportWithProgress(DataGridTable(*Grids[page()]), ExportFormat::Xlsx, file, {}, &error) ==
        ExportStatus::Failed)
        ShowError(error);
}

} // namespace tarvik
