/*
 * Edits one transfer through three shared datasets: the header row in dm2->cds_dbml, its vehicle
 * lines in dm2->cds_dbnr and the stock to pick from in dm->cds_kcgl. The opener must have them
 * open, with the header in insert or edit state, before the dialog is built. Adding and deleting
 * vehicles changes the client's lines alone; save() checks the entries and saveTransfer() then
 * sends header and lines to the server as one JSON document. Approval takes the same road with a
 * flag set. A successful save reruns the list's search and closes the dialog.
 */
#include "orders/dbnr.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dbml.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tdbnrf::Tdbnrf(Tdbmlf* list, const QString& mode) : QDialog(list), EditMode(mode), list_(list) {
    setObjectName(QStringLiteral("dbnrf"));
    setWindowTitle(QStringLiteral("调拨处理"));
    ClientDataSet* header = dm2->cds_dbml;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { save(); });
    DeleteAction = AddToolAction(this, bar, QStringLiteral("删除"), [this] { deleteLine(); });
    AddAction = AddToolAction(this, bar, QStringLiteral("添加"), [this] { addVehicle(); });
    ApproveAction = AddToolAction(this, bar, QStringLiteral("审核"), [this] { approve(); });

    FieldRows fields(this, 3);
    ApplicantEdit = fields.bound("申请人", header, "sqr", true);
    TimeEdit = fields.bound("申请时间", header, "sqsj", true);
    NumberEdit = fields.bound("流水号", header, "zyh", true);
    ReceiverEdit = fields.bound("调往经销商号", header, "jxsh", false);
    UpperCaseInput(ReceiverEdit);
    // Return in the number field fetches the short name. Leaving the field in another way does
    // not, and the name can also be typed by hand.
    connect(ReceiverEdit, &QLineEdit::returnPressed, this, [this] { lookUpReceiver(); });
    ReceiverNameEdit = fields.bound("调往经销商简称", header, "jxsjc", false);
    // This box is not bound to the header: dbfs is read into it here and goes back to the row in
    // saveTransfer(). A stored value that matches none of the three items leaves the blank first
    // entry selected, which save() refuses.
    WayBox = new QComboBox(this);
    WayBox->setObjectName(QStringLiteral("dbfs_cmb"));
    WayBox->addItems({QString(), QStringLiteral("公司调车"), QStringLiteral("厂家调车")});
    WayBox->setCurrentText(PlanText(header, "dbfs"));
    fields.place("调拨方式", WayBox);
    MemoEdit = fields.bound("备注", header, "memo", false);
    layout->addLayout(fields.layout());

    auto* search = new QHBoxLayout;
    auto filter = [&](const char* caption, const char* name) {
        search->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        search->addWidget(e);
        return e;
    };
    VinEdit = filter("底盘号", "dph_edt");
    SeriesEdit = filter("车系", "cx_edt");
    ModelEdit = filter("车型", "xh_edt");
    QueryAction = new FormAction({.caption = QStringLiteral("查询")}, [this] { queryStock(); }, this);
    search->addWidget(QueryAction->makeButton(this));
    search->addStretch(1);
    layout->addLayout(search);

    StockGrid = new DataGrid(this);
    StockGrid->setObjectName(QStringLiteral("DBGrid1"));
    StockGrid->setDataSet(dm->cds_kcgl);
    StockGrid->setColumns(WideColumns({{"dph", "底盘号"},  {"cx", "车系"},        {"xh", "车型"},       {"ys", "车辆颜色"},
                           {"ysrksj", "入库时间"}, {"kl", "库龄(天)"}, {"zt", "状态"},       {"kw", "库位"},
                           {"fdjh", "发动机号"}, {"bsxh", "新车编号"}, {"hgzh", "合格证号"}, {"wlh", "物料号"},
                           {"ysr", "验收人"},    {"bz", "备注"},       {"pch", "批次号"}}));
    StockGrid->setCellPainter([](const CellContext& c, CellStyle& s) { PaintStamp(c, s); });
    // The batch number stays a column of the grid but is hidden from the start.
    StockGrid->setColumnVisible(QStringLiteral("pch"), false);
    connect(StockGrid, &DataGrid::rowDoubleClicked, this, [this] { AddAction->run(); });
    layout->addWidget(StockGrid, 1);

    LinesGrid = new DataGrid(this);
    LinesGrid->setObjectName(QStringLiteral("DBGrid2"));
    LinesGrid->setDataSet(dm2->cds_dbnr);
    LinesGrid->setColumns(WideColumns({{"dph", "底盘号"},    {"cx", "车系"},       {"xh", "车型"},       {"clys", "车辆颜色"},
                           {"kw", "库位"},       {"fdjh", "发动机号"}, {"bsxh", "新车编号"}, {"hgzh", "合格证号"},
                           {"wlh", "物料号"}}));
    layout->addWidget(LinesGrid, 1);
    resize(1100, 700);
}

// After a successful save the header is posted and in browse state, so nothing is cancelled.
// Closing in another way drops the pending insert or edit, which would otherwise stay open in the
// shared dataset for the next form.
Tdbnrf::~Tdbnrf() {
    if (dm2->cds_dbml->State() != dsBrowse) dm2->cds_dbml->Cancel();
}

// Reloads cds_kcgl with the dealer's own vehicles in state "0". The chassis number and model match
// on a part of the text, the series must be equal. The new rows replace the ones addVehicle()
// picks from; the transfer's lines are not touched.
void Tdbnrf::queryStock() {
    QueryBuilder q(FollowSql("transfer_stock") + QStringLiteral(" and zt = '0'"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text()));
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), SeriesEdit->text().trimmed());
    q.optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), Contains(ModelEdit->text()));
    q.orderBy(QStringLiteral("dph"));
    q.applyTo(*dm->cds_kcgl);
    dm->cds_kcgl->Open();
    if (dm->cds_kcgl->IsEmpty()) ShowInfo(QStringLiteral("找不到所需要的车辆信息。"));
}

// Copies the current stock row into a new transfer line. Nothing goes to the server here; the line
// is stored with the next save.
void Tdbnrf::addVehicle() {
    ClientDataSet* stock = dm->cds_kcgl;
    ClientDataSet* lines = dm2->cds_dbnr;
    if (!HasRows(stock)) return;
    const QString zt = PlanText(stock, "zt"), dph = PlanText(stock, "dph");
    // queryStock() asks for state "0" alone, but the opener fills the first rows, so the reserved
    // "1" and faulty "2" vehicles are turned away here too.
    if (zt == QLatin1String("1")) {
        ShowInfo(QStringLiteral("该车辆已经被预订."));
        return;
    }
    if (zt == QLatin1String("2")) {
        ShowInfo(QStringLiteral("该车辆是故障车，正在送修."));
        return;
    }
    // A chassis number may stand in the transfer once. The search moves the lines' own cursor, so
    // on a duplicate the grid is left standing on the line already there.
    for (lines->First(); !lines->Eof(); lines->Next())
        if (PlanText(lines, "dph") == dph) {
            ShowInfo(QStringLiteral("此车辆已经添加."));
            return;
        }
    // The colour changes its field name on the way, from ys in the stock to clys in the line. The
    // fields in the loop below have the same name on both sides.
    lines->Append();
    SetPlanValue(lines, "dph", dph);
    SetPlanValue(lines, "xh", PlanText(stock, "xh"));
    SetPlanValue(lines, "clys", PlanText(stock, "ys"));
    for (const char* f : {"cx", "kw", "fdjh", "bsxh", "hgzh", "wlh"})
        SetPlanValue(lines, f, PlanText(stock, f));
    // A line begins in state "0". The acceptance form takes "2" as its mark, so a fresh line does
    // not count as chosen there.
    SetPlanValue(lines, "zt", QStringLiteral("0"));
    lines->Post();
}

// Removes the line from the client's dataset. The server learns of it when the document is next
// built from the remaining lines.
void Tdbnrf::deleteLine() {
    ClientDataSet* lines = dm2->cds_dbnr;
    if (!HasRows(lines)) return;
    if (!AskYes(QStringLiteral(" 确认要删除该车辆信息吗？  "))) return;
    lines->Delete();
}

void Tdbnrf::lookUpReceiver() {
    ClientDataSet* header = dm2->cds_dbml;
    if (PlanText(header, "yjxsh") == DealerCode) return;
    PrivateQuery q;
    if (!q.open(FollowSql("dealer_by_number"), {{QStringLiteral("jxsh"), ReceiverEdit->text().trimmed()}})) {
        ShowInfo(QStringLiteral("找不到相应的调往经销商号,请核对."));
        return;
    }
    // The header must be in edit state before a field is set. Just the short name is written here;
    // the number is taken from its editor at saving.
    EditRow(header);
    SetPlanValue(header, "jxsjc", q.text(QStringLiteral("jxsjc")));
}

// Stamps the header, posts it and sends the whole transfer, for saving as well as approving.
// Returns true once the server has stored it and the dialog is closed, false with the dialog still
// open.
bool Tdbnrf::saveTransfer(bool approve) {
    ClientDataSet* header = dm2->cds_dbml;
    QString date, time;
    GetServerDate(&date, &time);
    EditRow(header);
    const bool isNew = EditMode == QLatin1String("new");
    // The sending dealer and the application time are written for a new transfer alone, so saving
    // it again later keeps the first time.
    if (isNew) {
        SetPlanValue(header, "yjxsh", DealerCode);
        SetPlanValue(header, "yjxsjc", DealerShortName);
        SetPlanValue(header, "sqsj", date + time);
    }
    if (approve) {
        SetPlanValue(header, "shr", OperatorName);
        SetPlanValue(header, "shsj", date + time);
    }
    // Takes the way from its unbound box and overwrites number and name with trimmed text, so "
    // A01 " is stored as "A01", the form in which save() has checked it.
    SetPlanValue(header, "dbfs", WayBox->currentText());
    SetPlanValue(header, "jxsh", ReceiverEdit->text().trimmed());
    SetPlanValue(header, "jxsjc", ReceiverNameEdit->text().trimmed());
    // Posting comes before the document is built, so that DocumentJson reads the finished row with
    // the stamps set above.
    header->Post();
    // Header fields, lines and the two flags travel together in one call. The "new" flag tells the
    // server apart a first save from a change, and "approve" an approval from a plain save.
    const QString doc = DocumentJson(*header,
                                     {"zyh", "yjxsh", "yjxsjc", "jxsh", "jxsjc", "dbfs", "sqr", "sqsj", "shr", "shsj",
                                      "memo"},
                                     dm2->cds_dbnr, {{QStringLiteral("new"), isNew}, {QStringLiteral("approve"), approve}});
    QString error;
    const bool saved = RunReporting(
        [&] {
            PrivateQuery q;
            q.open(FollowSql("transfer_save"), {{QStringLiteral("doc"), doc}});
        },
        error);
    if (!saved) {
        ShowInfo(QStringLiteral("调拨信息保存失败。  "));
        // Posting has ended the edit state. The row is reopened so that the bound fields can be
        // changed and the save tried again.
        EditRow(header);
        return false;
    }
    // The server has the data now, so the client's change log is folded in and the header no
    // longer counts as changed.
    header->MergeChangeLog();
    ShowInfo(QStringLiteral("调拨信息保存成功。 "));
    list_->RunSearch();
    accept();
    return true;
}

// Checks in order and stops at the first failure: at least one line, a receiver, a way, a receiver
// other than the dealer itself and, where configured, one known to the dealer master. Nothing has
// been sent or posted when a check fails.
void Tdbnrf::save() {
    if (dm2->cds_dbnr->IsEmpty()) {
        ShowInfo(QStringLiteral("请输入调拨车辆信息."));
        return;
    }
    const QString receiver = ReceiverEdit->text().trimmed();
    if (receiver.isEmpty()) {
        ShowInfo(QStringLiteral("调往经销商号不能为空."));
        ReceiverEdit->setFocus();
        return;
    }
    if (WayBox->currentText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请选择调拨方式."));
        WayBox->setFocus();
        return;
    }
    if (receiver == DealerCode) {
        ShowInfo(QStringLiteral("不能调拨给自己。"));
        return;
    }
    // The dealer master is queried when the list's setting is "1"; with another value the && ends
    // before the query and the number is taken as typed.
    if (list_->ReceiverMustExist == QLatin1String("1") &&
        !QueryHasRows(FollowSql("dealer_by_number"), {{QStringLiteral("jxsh"), receiver}})) {
        ShowInfo(QStringLiteral("找不到相应的调往经销商号,请核对."));
        return;
    }
    saveTransfer(false);
}

// An approval is itself a save: the header and lines go to the server as they stand in the form,
// along with approver and approval time.
void Tdbnrf::approve() {
    // A transfer is approved once it is saved.
    if (EditMode == QLatin1String("new")) {
        ShowInfo(QStringLiteral("该调拨单还未保存，不能审核。"));
        return;
    }
    if (!dm2->cds_dbml->Active() || dm2->cds_dbml->IsEmpty()) return;
    if (!AskYes(QStringLiteral("是否要对该调拨单进行审核？"))) return;
    saveTransfer(true);
}

} // namespace tarvik
