/*
 * Shows the dealer's login records on two tab pages, a list of logins and a count per operator,
 * with a state filter, a purge of old records and an export. Both grids read datasets of the
 * shared data module dm, which the form closes when it is closed itself. The constructor sets both
 * dates to the server's day and runs a search at once. Search, count and the drill-down from a
 * counted operator pass the two dates, stripped of dashes, to their queries. A page change made by
 * code is bracketed by switching_, because one made by the user empties both datasets.
 */
#include "administration/swcx.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// 2024-05-01 becomes 20240501, the form in which dlsj begins, so days can be compared as text. A
// value without dashes passes unchanged.
QString compact(const QString& yyyyMmDd) {
    return QString(yyyyMmDd).remove(QLatin1Char('-'));
}

} // namespace

Tswcxf::Tswcxf() {
    // The datasets belong to dm, not to the form, so they have to be closed explicitly. Once dm is
    // null there is nothing left to close.
    releaseWhenClosed([] {
        if (!dm) return;
        dm->cds_swcx->Close();
        dm->cds_swtj->Close();
    });
    setObjectName(QStringLiteral("swcxf"));
    setWindowTitle(QStringLiteral("登陆日志"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    layout->addWidget(bar);
    const auto action = [&](const QString& caption, const QString& right, std::function<void()> body) {
        auto* a = new FormAction({.caption = caption, .rightCode = right}, std::move(body), this);
        a->addTo(bar);
        return a;
    };
    // Inside the work area the form sits in an MDI subwindow, and closing that takes the frame
    // away too. Without one the form closes itself.
    CloseAction = action(QStringLiteral("关闭"), QString(), [this] {
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
    SearchAction =
        action(QStringLiteral("检索"), QStringLiteral("s020601"), [this] { SpeedButton3bClick(); });
    ClearAction =
        action(QStringLiteral("清除"), QStringLiteral("s020603"), [this] { SpeedButton11bClick(); });
    CountAction = action(QStringLiteral("统计"), QStringLiteral("s020602"), [this] { SpeedButton1bClick(); });
    ExportAction =
        action(QStringLiteral("导出"), QStringLiteral("s020604"), [this] { SpeedButton8bClick(); });

    auto* panel = new QGridLayout;
    FromDate = new DBDateEdit;
    ToDate = new DBDateEdit;
    StateBox = new QComboBox;
    StateBox->addItems({QStringLiteral("所有"), QStringLiteral("在线"), QStringLiteral("离线")});
    PcEdit = new QLineEdit;
    OperatorEdit = new QLineEdit;
    CountLabel = new QLabel;
    WaitLabel = new QLabel;
    panel->addWidget(new QLabel(QStringLiteral("登录日期")), 0, 0);
    panel->addWidget(FromDate, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("到")), 0, 2);
    panel->addWidget(ToDate, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("状态")), 0, 4);
    panel->addWidget(StateBox, 0, 5);
    panel->addWidget(new QLabel(QStringLiteral("电脑名称")), 1, 0);
    panel->addWidget(PcEdit, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("操作员")), 1, 2);
    panel->addWidget(OperatorEdit, 1, 3);
    panel->addWidget(CountLabel, 1, 4);
    panel->addWidget(WaitLabel, 1, 5);
    layout->addLayout(panel);
    // activated fires only for a choice by the user, so the places that set the box back to index
    // 0 do not start the filter.
    connect(StateBox, &QComboBox::activated, this, [this] { RunAction({}, [this] { StateClick(); }); });

    Pages = new QTabWidget;
    QueryGrid = new DataGrid;
    QueryGrid->setDataSet(dm->cds_swcx);
    QueryGrid->setColumns({{"czydm", "操作员代码"},
                           {"czymc", "操作员名称"},
                           {"pcname", "电脑名称"},
                           {"dlsj", "登录时间"},
                           {"tcsj", "退出时间"},
                           {"zt", "状态"},
                           {"bbh", "版本号"},
                           {"lanip", "内网IP"},
                           {"wanip", "外网IP"}});
    // Only the zt column is repainted: 0 and 1 become words with a colour, and any other value
    // keeps its stored text. Trimming lets a padded "1 " match as well.
    QueryGrid->setCellPainter([](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        const QString zt = c.value.toString().trimmed();
        if (zt == QLatin1String("0")) {
            s.text = QStringLiteral("离线");
            s.foreground = Qt::blue;
        } else if (zt == QLatin1String("1")) {
            s.text = QStringLiteral("在线");
            s.foreground = Qt::red;
        }
    });
    CountGrid = new DataGrid;
    CountGrid->setDataSet(dm->cds_swtj);
    CountGrid->setToolTip(QStringLiteral("双击看明细"));
    CountGrid->setColumns({{"czydm", "操作员代码"}, {"czymc", "操作员"}, {"num", "次数"}});
    // g is captured by value because the connection outlives the loop variable.
    for (DataGrid* g : {QueryGrid, CountGrid}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(g, &DataGrid::titleClicked, this,
                [g](const QString& field) { SortDataSetByColumn(g->dataSet(), QString(), field); });
    }
    connect(CountGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { CountDoubleClick(); }); });
    Pages->addTab(QueryGrid, QStringLiteral(" 查询"));
    Pages->addTab(CountGrid, QStringLiteral(" 统计"));
    // Connected after both addTab calls, since adding the first tab already changes the current
    // index and would run pageChanged during construction.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    layout->addWidget(Pages, 1);

    QString today;
    RunAction({}, [&] { GetServerDate(&today, nullptr); });
    FromDate->setValue(today);
    ToDate->setValue(today);
    // This has to come last: the search reads the date and text boxes and writes to the labels,
    // the state box and the pages created above.
    SearchAction->run();
}

Tswcxf::~Tswcxf() = default;

// A negative count is shown as 共【0】份, while a real zero gives 共【0】条记录.
void Tswcxf::showCount(int rows) {
    WaitLabel->clear();
    CountLabel->setText(rows >= 0 ? QStringLiteral("共【%1】条记录").arg(rows) : QStringLiteral("共【0】份"));
}

// Without the switching_ test, a search would also close the counts, and the drill-down would lose
// the records it has just opened.
void Tswcxf::pageChanged() {
    if (switching_) return;
    // A page chosen by hand starts empty.
    dm->cds_swcx->Close();
    dm->cds_swtj->Close();
    CountLabel->clear();
    StateBox->setCurrentIndex(0);
}

void Tswcxf::SpeedButton3bClick() {
    switching_ = true;
    Pages->setCurrentIndex(0);
    switching_ = false;
    CountLabel->clear();
    WaitLabel->setText(QStringLiteral("正在检索数据，请稍候…… "));
    StateBox->setCurrentIndex(0);
    ClientDataSet* ds = dm->cds_swcx;
    QueryBuilder q(AdminSql("logins"), {{QStringLiteral("bmdm"), DealerCode}});
    // The first eight characters of dlsj are the day, so 20240501093000 counts as 20240501 and
    // both end days are included. Comparing the full value with the end date would drop that day's
    // logins. The sort also uses the day alone and leaves the order within a day open.
    q.optional(QStringLiteral("pcname like :pcname"), QStringLiteral("pcname"), Contains(PcEdit->text()))
        .optional(QStringLiteral("czymc like :czymc"), QStringLiteral("czymc"),
                  Contains(OperatorEdit->text()))
        .where(QStringLiteral("substr(dlsj, 1, 8) >= :ksrq and substr(dlsj, 1, 8) <= :jsrq"),
               {{QStringLiteral("ksrq"), compact(FromDate->value())},
                {QStringLiteral("jsrq"), compact(ToDate->value())}})
        .orderBy(QStringLiteral("substr(dlsj, 1, 8) desc"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack up, so the one set above must be taken off on failure too. The error
    // is then passed on to the caller.
    try {
        q.applyTo(*ds);
        // A state filter left from the previous result would hide rows of the new one, while the
        // box already shows 所有.
        ds->SetFiltered(false);
        ds->Open();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        WaitLabel->clear();
        throw;
    }
    QApplication::restoreOverrideCursor();
    showCount(ds->RecordCount());
}

// Filters the records already loaded without asking the server again. Index 1 keeps zt 1, index 2
// keeps zt 0, and index 0 lifts the filter.
void Tswcxf::StateClick() {
    ClientDataSet* ds = dm->cds_swcx;
    if (!ds->Active()) return;
    const int i = StateBox->currentIndex();
    if (i == 0) {
        ds->SetFiltered(false);
        return;
    }
    ds->SetFilter(i == 1 ? QStringLiteral("zt='1'") : QStringLiteral("zt='0'"));
    ds->SetFiltered(true);
}

// Only the dealer and the two dates reach this query; the computer and operator boxes have no
// influence on the counts.
void Tswcxf::SpeedButton1bClick() {
    switching_ = true;
    Pages->setCurrentIndex(1);
    switching_ = false;
    CountLabel->clear();
    WaitLabel->setText(QStringLiteral("正在统计数据，请稍候…… "));
    StateBox->setCurrentIndex(0);
    OpenWith(*dm->cds_swtj, AdminSql("login_counts"),
             {{QStringLiteral("bmdm"), DealerCode},
              {QStringLiteral("ksrq"), compact(FromDate->value())},
              {QStringLiteral("jsrq"), compact(ToDate->value())}});
    showCount(dm->cds_swtj->RecordCount());
}

void Tswcxf::CountDoubleClick() {
    ClientDataSet* counts = dm->cds_swtj;
    if (!counts->Active() || counts->IsEmpty()) return;
    ClientDataSet* ds = dm->cds_swcx;
    // Counting resets the state box but leaves a filter on cds_swcx in place, so it is lifted
    // before the operator's logins are loaded.
    ds->SetFiltered(false);
    OpenWith(*ds, AdminSql("logins_of_operator"),
             {{QStringLiteral("bmdm"), counts->FieldByName(QStringLiteral("bmdm")).AsString().trimmed()},
              {QStringLiteral("czydm"), counts->FieldByName(QStringLiteral("czydm")).AsString().trimmed()},
              {QStringLiteral("ksrq"), compact(FromDate->value())},
              {QStringLiteral("jsrq"), compact(ToDate->value())}});
    // The page changes only after the query has succeeded, so a failure leaves the user on the
    // counts.
    switching_ = true;
    Pages->setCurrentIndex(0);
    switching_ = false;
}

void Tswcxf::SpeedButton11bClick() {
    if (MessageBox(QStringLiteral("您确定要清除一个月以前的上网记录吗？"), QStringLiteral("提示！"),
                   MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes)
        return;
    try {
        // A query of its own leaves the datasets behind the two grids untouched. Rows already
        // listed stay visible until the next search.
        PrivateQuery q;
        ExecuteWith(q.ds(), AdminSql("clear_old_logins"));
    } catch (const Error&) {
        ShowWarning(FailureWords(QStringLiteral("上网记录清除失败，请检查网络！   ")));
        return;
    }
    MessageBox(QStringLiteral("上网记录成功清除！   "), QStringLiteral("提示"), MsgIcon::Information);
}

void Tswcxf::SpeedButton8bClick() {
    DataGrid* grid = Pages->currentIndex() == 0 ? QueryGrid : CountGrid;
    Tshuchu_f dialog(this);
    dialog.ExecuteExport(grid, QStringLiteral("swcx"), QStringLiteral("登陆日志"));
}

} // namespace tarvik
