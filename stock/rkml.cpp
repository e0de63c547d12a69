/*
 * Drives the stock-in list: one set of filters feeds both the note search and the vehicle
 * statistics, each with its own dataset and tab. Creating or opening a note first puts the current
 * row of cds_rkml into insert or edit state, then loads its vehicles into cds_rknr and hands both
 * datasets to the modal note form, which works on them directly. Deleting and printing go through
 * the shared receiving rules. Printing refills cds_rknr with the vehicles of the whole list, so
 * its content depends on the last action and must be loaded again before use.
 */
#include "stock/rkml.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"
#include "stock/rknr.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"
#include "platform/text/utf8.h"

#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {


QLineEdit* named(QLineEdit* e, const char* name) {
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

Trkmlf::Trkmlf(QWidget* parent)
    : ListForm({.formName = QStringLiteral("rkmlf"),
                .caption = S("入库处理"),
                .dataSet = ReceivingDataSet(nullptr, "cds_rkml", "dsp_rkml", false),
                .layoutKey = QStringLiteral("rkml"),
                .keyFields = QStringLiteral("zyh")},
               parent),
      cds_rkml(dataSet()) {
    // The dataset is created in the base-class initializer, before this form can act as its owner,
    // so ownership is taken over here.
    cds_rkml->setParent(this);
    // Rejected changes of the notes are decided by the operator, change by change.
    cds_rkml->OnReconcileError = [](ClientDataSet& ds, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ReconcileDialog, ds, message, kind);
    };
    cds_rknr = ReceivingDataSet(this, "cds_rknr", "dsp_rknr", true);
    cds_rkcltj = ReceivingDataSet(this, "cds_rkcltj", "dsp_pub", false);

    // The period starts on the first of the server's current month: on the 17th the filters run
    // from the 1st to the 17th. The client's clock plays no part.
    const QDate today = ServerToday();
    // The callback runs inside placeNoteFilters, between the outlet and supplier boxes, which
    // fixes where the warehouse box appears.
    placeNoteFilters(*this, S("入库日期"), QDate(today.year(), today.month(), 1), [this] {
        kw_edit = addFilter(S("仓库"), named(new QLineEdit, "kw_edit"));
        UpperCaseInput(kw_edit);
    });

    // The notes and the received vehicles, each on its tab.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // The tabs must take the grid's place while the grid is still in the form's layout. Adding the
    // grid to the tabs first would reparent it, and replaceWidget would no longer find it.
    layout()->replaceWidget(grid(), tabs);
    tabs->addTab(grid(), S("查询结果"));
    stat_grid = new DataGrid(tabs);
    stat_grid->setObjectName(QStringLiteral("stat_grid"));
    stat_grid->setDataSet(cds_rkcltj);
    tabs->addTab(stat_grid, S("车辆统计"));
    grid()->setColumns({{"fgsh", S("销售网点")},
                        {"zyh", S("入库单号")},
                        {"ghdw", S("供货单位")},
                        {"rkrq", S("入库日期")},
                        {"jhy", S("接货员")},
                        {"pch", S("批次号")},
                        {"kw", S("仓库")},
                        {"rks", S("入库数")},
                        {"memo", S("备注")}});
    stat_grid->setColumns({{"fgsh", S("销售网点")},
                           {"zyh", S("入库单号")},
                           {"ghdw", S("供货单位")},
                           {"rkrq", S("入库日期")},
                           {"rkr", S("入库人")},
                           {"pch", S("批次号")},
                           {"jhy", S("接货员")},
                           {"dph", S("底盘号")},
                           {"fdjh", S("发动机号")},
                           {"cx", S("车系")},
                           {"xh", S("车型")},
                           {"clys", S("颜色")},
                           {"pzlx", S("配置")},
                           {"wlh", S("物料号")},
                           {"cpms", S("产品描述")},
                           {"scrq", S("生产日期")},
                           {"hgzh", S("合格证号")},
                           {"bsxh", S("变速箱号")},
                           {"jj", S("进价")}});

    SearchAction = addAction({.caption = S("检索")}, [this] { search(); });
    NewAction = addAction({.caption = S("新建")}, [this] { newNote(); });
    OpenAction = addAction({.caption = S("打开")}, [this] { openNote(); });
    DeleteAction = addAction({.caption = S("删除")}, [this] { deleteNote(); });
    StatAction = addAction({.caption = S("统计")}, [this] { statistics(); });
    PrintAction = addAction({.caption = S("打印")}, [this] { printNotes(); });
    CloseAction = addCloseAction(S("关闭"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

// The warehouse term is separate because the two queries differ: a warehouse typed by the operator
// narrows the note list but leaves the statistics unchanged.
void Trkmlf::addNoteFilters(QueryBuilder& q, bool warehouse) const {
    addTerms(q);
    if (warehouse) q.optional(QStringLiteral("kw = :kw"), QStringLiteral("kw"), ValueOrNull(kw_edit->text()));
}

QueryBuilder Trkmlf::buildQuery() {
    QueryBuilder q(ReceivingSql("rk_search"), {{QStringLiteral("jxsh"), DealerCode}});
    addNoteFilters(q, true);
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

// A search can be started while the statistics tab is in front, so the notes tab is brought back
// to show the result.
void Trkmlf::afterSearch() {
    tabs->setCurrentIndex(0);
}

void Trkmlf::statistics() {
    QueryBuilder q(ReceivingSql("rk_stats"), {{QStringLiteral("jxsh"), DealerCode}});
    addNoteFilters(q, false);
    q.orderBy(QStringLiteral("zyh, dph"));
    OpenWith(*cds_rkcltj, q.sql(), q.params());
    tabs->setCurrentIndex(1);
}

// Expects the caller to have put cds_rkml into insert or edit state. A freshly appended note has
// no number yet, so its vehicles come from the parameterless empty query; an existing note's are
// read by its trimmed number. Either way cds_rknr is open before the note form receives it.
void Trkmlf::showNote(const QString& mode) {
    const QString zyh = cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    OpenWith(*cds_rknr, zyh.isEmpty() ? ReceivingSql("rk_lines_empty") : ReceivingSql("rk_lines"),
             zyh.isEmpty() ? Params{} : Params{{QStringLiteral("zyh"), zyh}});
    Trknrf note(cds_rkml, cds_rknr, this);
    note.EditMode = mode;
    note.refreshList = [this] { refresh(); };
    // Called once the mode and refresh callback are set, so the hook sees the form fully prepared.
    // The form is a local object, so the hook must not keep the reference.
    if (beforeNoteShown) beforeNoteShown(note);
    ExecModal(note);
}

void Trkmlf::newNote() {
    // Append needs an open dataset, and the operator may press the button before the first search.
    if (!cds_rkml->Active()) search();
    cds_rkml->Append();
    cds_rkml->FieldByName(QStringLiteral("rkrq"))
        .SetAsString(ServerToday().toString(QStringLiteral("yyyyMMdd")));
    cds_rkml->FieldByName(QStringLiteral("rkr")).SetAsString(OperatorName);
    cds_rkml->FieldByName(QStringLiteral("jhy")).SetAsString(OperatorName);
    showNote(QStringLiteral("new"));
}

void Trkmlf::openNote() {
    if (!HasRows(cds_rkml)) return;
    cds_rkml->Edit();
    showNote(QStringLiteral("edit"));
}

void Trkmlf::deleteNote() {
    if (!HasRows(cds_rkml)) return;
    // The list is read again only after a completed deletion; a refused question or a failed
    // delete leaves it as it was.
    if (DeleteReceivingNote(cds_rkml->FieldByName(QStringLiteral("zyh")).AsString().trimmed())) search();
}

void Trkmlf::printNotes() {
    if (!HasRows(cds_rkml)) return;
    // The template prints each listed note with its own lines: the lines of every listed note are
    // read, not only those of the note opened last.
    const Field& zyh = cds_rkml->FieldByName(QStringLiteral("zyh"));
    // Builds one named parameter per listed note: three rows give ":zyh0, :zyh1, :zyh2" with three
    // matching values. The row check above keeps the list from being empty, which would make "in
    // ()" invalid SQL.
    QStringList marks;
    Params numbers;
    for (int row = 0; row < cds_rkml->viewRowCount(); ++row) {
        const QString name = QStringLiteral("zyh%1").arg(row);
        marks << QLatin1Char(':') + name;
        numbers.append({name, cds_rkml->valueAt(row, zyh).toString().trimmed()});
    }
    QueryBuilder lines(ReceivingSql("rk_all_lines"));
    lines.where(QStringLiteral("zyh in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'), numbers);
    lines.orderBy(QStringLiteral("zyh, dph"));
    OpenWith(*cds_rknr, lines.sql(), lines.params());
    PrintReceivingNote(cds_rkml, cds_rknr);
}

void Trkmlf::closeEvent(QCloseEvent* event) {
    ListForm::closeEvent(event);
    // The base class may refuse to close, and a form that stays open still needs its notes, so the
    // dataset is closed only after acceptance.
    if (event->isAccepted()) cds_rkml->Close();
}

} // namespace tarvik
