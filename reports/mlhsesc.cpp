/*
 * Shows the dealer's used-car gross profit report on two pages, one month's items and the year by
 * months, each over its own dataset. Stored procedures produce the data: one generates a month's
 * report, the other returns the year's figures. The month page is loaded through openMonth, which
 * sets month_ for buildQuery. Calculating the profit reloads the month, reads the item rows,
 * writes the result into the closing row "O" and reloads again. Edits still pending are asked
 * about when the form closes.
 */
#include "reports/mlhsesc.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "reports/funnelparts.h"
#include "reports/mlhsescnr.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QTabWidget>

namespace tarvik {

namespace {

// Both datasets run their statements through the shared provider, and a row the server rejects is
// reported in a message.
ClientDataSet* newItems(const char* name, QObject* owner) {
    auto* ds = new ClientDataSet(QLatin1String(name), owner);
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QStringLiteral("dsp_pub"));
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    return ds;
}

} // namespace

// A code missing from the hash counts as 0. With H 100, I 20, J 50, K 10, L 5, M 5 and N 3 the
// result is 120 - 70 + 3 = 53.
double UsedCarGrossProfit(const QHash<QString, double>& v) {
    auto at = [&v](const char* code) { return v.value(QLatin1String(code), 0.0); };
    return at("H") + at("I") - at("J") - at("K") - at("L") - at("M") + at("N");
}

// The base class needs the dataset before this object can own it, so it is created without an
// owner and given its parent in the body.
Tescywmlhsf::Tescywmlhsf(QWidget* parent)
    : ListForm({.formName = QStringLiteral("escywmlhsf"),
                .caption = S("二手车业务毛利核算"),
                .dataSet = newItems("cds_escywmlhs", nullptr),
                .keyFields = QStringLiteral("xmbh")},
               parent) {
    // The form's own, on the connection of the data module it opens under: a dataset kept beyond the
    // form would stay on the connection of the first login and fail after 注销 and a new login.
    dataSet()->setParent(this);
    cds_escywmlhsfx = newItems("cds_escywmlhsfx", this);
    MaskEdit1 = addFilter(S("年月"), new MonthEdit(nullptr, QLatin1Char(' ')));
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    grid()->setColumns({{QStringLiteral("xmbh"), S("编号")},
                        {QStringLiteral("xmmc"), S("项目")},
                        {QStringLiteral("dyz"), S("当月值")},
                        {QStringLiteral("ljz"), S("累计值")},
                        {QStringLiteral("memo"), S("备注")}});
    grid()->setEditable(true);
    // The two pages stand where the grid stood.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* box = static_cast<QBoxLayout*>(layout());
    // The position is taken before the grid leaves the layout, as it could not be found
    // afterwards.
    const int at = box->indexOf(grid());
    box->removeWidget(grid());
    box->insertWidget(at, Pages, 1);
    Pages->addTab(grid(), S("查询结果"));
    YearGrid = new DataGrid(this);
    YearGrid->setObjectName(QStringLiteral("DBGrid2"));
    YearGrid->setDataSet(cds_escywmlhsfx);
    QVector<GridColumn> year{{QStringLiteral("xmbh"), S("编号")}, {QStringLiteral("xmmc"), S("项目")}};
    // The year's columns are yf1 to yf12, one for each month, followed by the total hj.
    for (int m = 1; m <= 12; ++m)
        year.append(GridColumn(QStringLiteral("yf%1").arg(m), S("%1月").arg(m)));
    year.append(GridColumn(QStringLiteral("hj"), S("合计")));
    YearGrid->setColumns(year);
    Pages->addTab(YearGrid, S("按月份"));

    close_btn = addCloseAction(S("关闭"));
    cal_byml = addAction({.caption = S("计算本月毛利")}, [this] { calcClick(); });
    refresh_btn = addAction({.caption = S("刷新")}, [this] { refreshClick(); });
    refresh_btn->setToolTip(S("新建"));
    edit_btn = addAction({.caption = S("修改")}, [this] { editClick(); });
    search_spbtn = addAction({.caption = S("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { searchClick(); });
    export_spb = addAction({.caption = S("导出")}, [this] { exportClick(); });
}

void Tescywmlhsf::firstShown() {
    // Reduces a date such as 2024-03-15 to 202403, the form in which months are passed on.
    MaskEdit1->setMonth(QString(ServerDate).remove(QLatin1Char('-')).left(6));
}

bool Tescywmlhsf::readMonth(QString* month) {
    return ReadMonth(MaskEdit1, month);
}

// Depends on month_, so it is reached through openMonth. The order by xmbh also matters to
// calcClick, which expects the result row last.
QueryBuilder Tescywmlhsf::buildQuery() {
    QueryBuilder q(QStringLiteral("select * from escywmlhs"));
    q.where(QStringLiteral("jxsh = :jxsh and yf = :yf"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month_}});
    q.orderBy(QStringLiteral("xmbh"));
    return q;
}

void Tescywmlhsf::openMonth(const QString& month) {
    month_ = month;
    search();
}

// The page in front decides what is loaded. The year page uses only the year of the month entered:
// 202403 asks for 2024.
void Tescywmlhsf::searchClick() {
    QString month;
    if (!readMonth(&month)) return;
    if (Pages->currentIndex() == 0) {
        openMonth(month);
        return;
    }
    OpenWith(*cds_escywmlhsfx, QStringLiteral("exec SP_escywmlhsfx :jxsh, :nd"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("nd"), month.left(4)}});
}

void Tescywmlhsf::refreshClick() {
    QString month;
    if (!readMonth(&month)) return;
    // Loading the month first shows whether a report exists already; only then is the operator
    // asked before it is generated again.
    openMonth(month);
    ClientDataSet* ds = dataSet();
    if (ds->Active() && !ds->IsEmpty() &&
        MessageBox(S("该月份报表已经生成，确认要重新生成吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    try {
        // Runs on a separate query, so the rows in the list stay as they are if the generation
        // fails.
        PrivateQuery run;
        ExecuteWith(run.ds(), QStringLiteral("exec sp_escywmlhs :jxsh, :yf"),
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}});
    } catch (const Error&) {
        MessageBox(FailureWords(S("报表生成失败，请检查！")), S("警告"), MsgIcon::Warning);
        return;
    }
    // Reloads whichever page is in front, so on the year page it is the year that is shown anew.
    searchClick();
}

void Tescywmlhsf::editClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The editor works on the list's own dataset, so changes it leaves unapplied are found by
    // closeEvent.
    Tescywmlhsnrf editor(ds, this);
    ExecModal(editor);
}

// Exports the page in front, and does nothing while that page has no rows.
void Tescywmlhsf::exportClick() {
    if (Pages->currentIndex() == 0) {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(dataSet(), grid());
    } else if (cds_escywmlhsfx->Active() && !cds_escywmlhsfx->IsEmpty()) {
        ExportGridToFile(cds_escywmlhsfx, YearGrid);
    }
}

void Tescywmlhsf::calcClick() {
    if (Pages->currentIndex() != 0) return;
    QString month;
    if (!readMonth(&month)) return;
    openMonth(month);
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The monthly and the cumulative values are gathered separately by item code, so that the same
    // formula serves both columns. Codes are trimmed because they are looked up exactly.
    QHash<QString, double> month_values, year_values;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString code = ds->FieldByName(QStringLiteral("xmbh")).AsString().trimmed();
        month_values.insert(code, ds->FieldByName(QStringLiteral("dyz")).AsFloat());
        year_values.insert(code, ds->FieldByName(QStringLiteral("ljz")).AsFloat());
    }
    ds->Last();
    // The result may only go into row "O"; if the month ends with another item, nothing is
    // written.
    if (ds->FieldByName(QStringLiteral("xmbh")).AsString().trimmed() != QLatin1String("O")) return;
    ds->Edit();
    ds->FieldByName(QStringLiteral("dyz")).SetAsFloat(UsedCarGrossProfit(month_values));
    ds->FieldByName(QStringLiteral("ljz")).SetAsFloat(UsedCarGrossProfit(year_values));
    ds->Post();
    bool done = false;
    try {
        // Zero is the count of rejected rows, so only a complete apply counts as success.
        done = ds->ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
        // Drops the calculated values after an exception, so that they do not remain as pending
        // changes.
        ds->CancelUpdates();
    }
    MessageBox(done ? S("计算成功。") : S("计算失败。"), S("提示"), MsgIcon::Information);
    // Reloads after success and failure alike, so the grid shows what is stored.
    openMonth(month);
}

void Tescywmlhsf::closeEvent(QCloseEvent* event) {
    ClientDataSet* ds = dataSet();
    if (ds->Active()) {
        // A row still being edited is posted first; otherwise its change would be missing from
        // ChangeCount and be lost without the question.
        if (ds->State() != dsBrowse) ds->Post();
        if (ds->ChangeCount() > 0) {
            if (MessageBox(S("当前数据信息已被修改，确认放弃吗？    "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo},
                           mbNo) != mbYes) {
                // Without a clear yes the form stays open and the changes stay pending; No is the
                // default button.
                event->ignore();
                return;
            }
            ds->CancelUpdates();
        }
    }
    ListForm::closeEvent(event);
}

} // namespace tarvik
