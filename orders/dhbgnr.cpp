/*
 * Edits one discount request: the header in dm->cds_dhbgml, the order's lines in dm->cds_ddnr
 * above and the request's own lines in dm->cds_dhbgnr below. The caller opens the header first,
 * since the constructor loads the request's lines by the header's jhzyh. Adding and deleting lines
 * change the client's rows, and save() then sends header and lines together as one JSON document.
 * The dialog ends as accepted only after a successful save, which tells the list to refresh.
 */
#include "orders/dhbgnr.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tdhbgnrf::Tdhbgnrf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dhbgnrf"));
    setWindowTitle(QStringLiteral("折扣申请报告"));
    ClientDataSet* header = dm->cds_dhbgml;
    // The request and its lines go to the server as one document of the request's procedure.
    header->SetStoredByProcedure(QStringLiteral("sp_savedhbg"));
    dm->cds_dhbgnr->SetStoredByProcedure(QStringLiteral("sp_savedhbg"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), QStringLiteral("保存这份计划"), [this] { save(); });
    AddAction = AddToolAction(this, bar, QStringLiteral("添加"), QStringLiteral("增加一个要特批单价的物料号"),
                              [this] { addLine(); });
    DeleteAction = AddToolAction(this, bar, QStringLiteral("删除"), [this] { deleteLine(); });
    ExitAction = AddToolAction(this, bar, QStringLiteral("退出"), [this] { reject(); });

    FieldRows fields(this, 4);
    ReporterEdit = fields.bound("报告人", header, "bgr", true);
    DateEdit = fields.bound("报告日期", header, "bgrq", true);
    NumberEdit = fields.bound("流水号", header, "jhzyh", true);
    MemoEdit = fields.bound("备注", header, "memo", false);
    layout->addLayout(fields.layout());

    OrderGrid = new DataGrid(this);
    OrderGrid->setObjectName(QStringLiteral("DBGrid1"));
    OrderGrid->setToolTip(QStringLiteral("双击增加一个要特批单价的物料号"));
    OrderGrid->setDataSet(dm->cds_ddnr);
    OrderGrid->setColumns(WideColumns({{"wlh", "物料号"}, {"cpms", "产品描述"}, {"dj", "单价"}, {"dhs", "计划数"},
                           {"xsbz", "备注"}}));
    // Runs the action rather than addLine() itself, so the double click follows the same path as
    // the button.
    connect(OrderGrid, &DataGrid::rowDoubleClicked, this, [this] { AddAction->run(); });
    layout->addWidget(OrderGrid, 1);
    layout->addWidget(new QLabel(QStringLiteral("报告明细："), this));

    ClientDataSet* lines = dm->cds_dhbgnr;
    LoadDetailRows(lines, FollowSql("discount_lines"), {{QStringLiteral("jhzyh"), PlanText(header, "jhzyh")}});
    LinesGrid = new DataGrid(this);
    LinesGrid->setObjectName(QStringLiteral("DBGrid2"));
    LinesGrid->setToolTip(QStringLiteral("选中输入申请单价"));
    LinesGrid->setDataSet(lines);
    LinesGrid->setColumns(WideColumns({{"wlh", "物料号"}, {"cpms", "产品描述"}, {"dj", "单价"}, {"jhs", "计划数"},
                           {"sqdj", "申请单价"}, {"yhdj", "确认单价"}, {"memo", "备注"}}));
    LinesGrid->setEditable(true);
    layout->addWidget(LinesGrid, 1);
    resize(980, 620);
    LinesGrid->setFocus();
}

Tdhbgnrf::~Tdhbgnrf() {
    // Leaving without a save, or after a failed one, finds the header still in edit or insert
    // state; the pending change is cancelled so that the shared data set is back in browse state
    // for its next user.
    if (dm->cds_dhbgml->Active() && dm->cds_dhbgml->State() != dsBrowse) dm->cds_dhbgml->Cancel();
    dm->cds_dhbgnr->Close();
}

// To be called after construction and before the dialog is shown. The order grid is hidden because
// it only serves to pick lines to add, and the list does not load the order's lines for a view.
void Tdhbgnrf::SetReadOnlyView() {
    OrderGrid->hide();
    for (FormAction* a : {SaveAction, AddAction, DeleteAction})
        a->setEnabled(false);
    LinesGrid->setEditable(false);
    MemoEdit->setReadOnly(true);
}

// Copies the current order line into the request. The order's dhs becomes the request's jhs, while
// sqdj and yhdj are not filled here; the requested price is typed into the grid.
void Tdhbgnrf::addLine() {
    ClientDataSet* order = dm->cds_ddnr;
    ClientDataSet* lines = dm->cds_dhbgnr;
    if (!HasRows(order)) return;
    const QString wlh = PlanText(order, "wlh");
    // A material number is asked for once, whatever its letter case.
    for (lines->First(); !lines->Eof(); lines->Next())
        if (PlanText(lines, "wlh").compare(wlh, Qt::CaseInsensitive) == 0) {
            // The scan stops on the matching row, so the lower grid is left standing on the line
            // that already exists: "ab12" in the order finds "AB12" in the request.
            ShowInfo(QStringLiteral("此物料号已经存在."));
            return;
        }
    lines->Append();
    SetPlanValue(lines, "jhzyh", PlanText(dm->cds_dhbgml, "jhzyh"));
    SetPlanValue(lines, "wlh", wlh);
    SetPlanValue(lines, "cpms", PlanText(order, "cpms"));
    SetPlanValue(lines, "dj", PlanNumber(order, "dj"));
    SetPlanValue(lines, "jhs", PlanNumber(order, "dhs"));
    lines->Post();
}

void Tdhbgnrf::deleteLine() {
    ClientDataSet* lines = dm->cds_dhbgnr;
    if (!HasRows(lines)) return;
    if (!AskYes(QStringLiteral(" 确认要删除该物料号？  "))) return;
    lines->Delete();
}

void Tdhbgnrf::save() {
    if (!AskYes(QStringLiteral(" 确认要保存该折扣申请报告吗？  "))) return;
    ClientDataSet* header = dm->cds_dhbgml;
    // Setting values needs the row in edit state, and Post comes before the document is built so
    // that it is made from the finished row.
    EditRow(header);
    SetPlanValue(header, "jxsh", DealerCode);
    // "1" is the unconfirmed state, the one in which the list opens a request for editing. It is
    // set on the client's row and is not among the header fields named for the document.
    SetPlanValue(header, "zt", QStringLiteral("1"));
    header->Post();
    const QString doc = DocumentJson(*header, {"jhzyh", "jxsh", "bgr", "bgrq", "memo"}, *dm->cds_dhbgnr, {});
    QString error;
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, FollowSql("discount_save"), {{QStringLiteral("doc"), doc}}); },
                      error)) {
        ShowInfo(QStringLiteral("折扣申请报告信息保存失败。"));
        // Post ended the edit state, so the header is put back into it; the dialog stays open and
        // the user can correct the entries and save again.
        EditRow(header);
        return;
    }
    ShowInfo(QStringLiteral("折扣申请报告信息保存成功。"));
    // Replaces the client's header with the server's stored row. The key is read from the old row
    // before the call reopens the data set.
    OpenWith(*header, FollowSql("discount_by_order"), {{QStringLiteral("jhzyh"), PlanText(header, "jhzyh")}});
    accept();
}

} // namespace tarvik
