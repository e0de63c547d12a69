/*
 * Lets the user mark vehicles of the current waybill and sends one acceptance call to the server
 * for each marked vehicle. The constructor fills the fields from the current row of dm->cds_ydxx
 * and binds the grid to dm->cds_ydys, which it does not open, so the rows have to be loaded
 * outside the dialog. The marks are the zt values in cds_ydys: a double click or the 全选 box writes
 * them and accept_() reads them back. After the last call the waybill list searches again and the
 * dialog closes.
 */
#include "orders/ddys.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "orders/ydxx.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tddysf::Tddysf(Tydxxf* list) : QDialog(list), list_(list) {
    setObjectName(QStringLiteral("ddysf"));
    setWindowTitle(QStringLiteral("运单验收"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    AcceptAction = AddToolAction(this, bar, {.caption = QStringLiteral("验收"), .rightCode = QStringLiteral("B020202")},
                                 [this] { accept_(); });
    AcceptAction->setObjectName(QStringLiteral("sure_spbtn"));
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    CloseAction->setObjectName(QStringLiteral("Close_btn"));

    auto* fields = new QGridLayout;
    // Each caption and edit pair takes two grid columns, so the pair at (0, 2) puts its label in
    // column 4 and its edit in column 5.
    auto field = [this, fields](int row, int column, const char* caption, QLineEdit* edit) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column * 2);
        fields->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    AcceptorEdit = field(0, 0, "验收人", DisplayEdit(this, "ysr_edit"));
    AcceptorEdit->setToolTip(QStringLiteral("双击可修改"));
    DateEdit = field(0, 1, "验收日期", DisplayEdit(this, "yssj_edit"));
    DateEdit->setEnabled(false);
    WaybillEdit = field(0, 2, "运单号", DisplayEdit(this, "ydh_edit"));
    CarrierEdit = field(0, 3, "物流商", DisplayEdit(this, "wlsjc_edit"));
    WarehouseEdit = field(1, 0, "仓库", new QLineEdit(this));
    WarehouseEdit->setObjectName(QStringLiteral("ck_edit"));
    UpperCaseInput(WarehouseEdit);
    // The score takes digits, Backspace and Enter; another key beeps.
    ScoreEdit = field(1, 1, "评分", new DigitEdit(this));
    ScoreEdit->setObjectName(QStringLiteral("pf_edit"));
    static_cast<DigitEdit*>(ScoreEdit)->setClipboardKeys(false);
    ScoreNoteEdit = new QLineEdit(this);
    ScoreNoteEdit->setObjectName(QStringLiteral("pfmemo_edit"));
    UpperCaseInput(ScoreNoteEdit);
    // Placed by hand because this edit is wider than one pair: the label takes column 4 and the
    // edit spans columns 5 to 7, ending flush with the carrier's edit in the row above.
    fields->addWidget(new QLabel(QStringLiteral("评分备注"), this), 1, 4);
    fields->addWidget(ScoreNoteEdit, 1, 5, 1, 3);
    layout->addLayout(fields);

    auto* row = new QHBoxLayout;
    AllBox = new QCheckBox(QStringLiteral("全选"), this);
    AllBox->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(AllBox);
    row->addWidget(new QLabel(QStringLiteral("注意：验收的时候，对需要验收入库的车辆在“状态”栏里双击选中。"), this), 1);
    layout->addLayout(row);
    // The box writes the same zt codes that accept_() tests: "2" selects a row for acceptance and
    // "0" takes the selection back.
    connect(AllBox, &QCheckBox::toggled, this,
            [](bool on) { MarkUnacceptedRows(dm->cds_ydys, on ? QStringLiteral("2") : QStringLiteral("0")); });

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(dm->cds_ydys);
    Grid->setColumns(WideColumns({{"zt", "状态"},   {"dph", "底盘号"},   {"wlh", "物料号"},    {"xh", "车型"},
                      {"ys", "颜色"},   {"pzlx", "配置"},    {"ns", "内饰"},       {"xzj", "选装件"},
                      {"hgzh", "合格证号"}, {"cx", "车系"},  {"fdjh", "发动机号"}, {"pch", "批次号"},
                      {"bsxh", "变速箱号"}, {"yssj", "验收时间"}, {"ysr", "验收人"}}));
    MakeMarkColumn(Grid, QStringLiteral("zt"));
    layout->addWidget(Grid, 1);

    ClientDataSet* waybill = dm->cds_ydxx;
    AcceptorEdit->setText(OperatorName);
    // Shown for information only; accept_() asks the server for the date and time again and stores
    // that stamp instead.
    DateEdit->setText(ServerDate);
    const double score = PlanNumber(waybill, "pf");
    ScoreEdit->setText(ShortNumber(score));
    ScoreNoteEdit->setText(PlanText(waybill, "pfmemo"));
    WaybillEdit->setText(PlanText(waybill, "ydh"));
    CarrierEdit->setText(PlanText(waybill, "wlsjc"));
    // A waybill whose zt is already "2" can be looked at here, but not accepted again.
    AcceptAction->setEnabled(PlanText(waybill, "zt") != QLatin1String("2"));
    resize(1100, 560);
}

Tddysf::~Tddysf() {
    // cds_ydys belongs to the shared data module and outlives the dialog, so its rows and the
    // marks in them are dropped here, whichever way the dialog ends.
    dm->cds_ydys->Close();
}

// Checks the entries, asks once for the whole selection, then walks the grid's rows. Score and
// warehouse are required because they go along with every vehicle; blanks alone count as empty.
void Tddysf::accept_() {
    ClientDataSet* cars = dm->cds_ydys;
    if (!cars->Active() || cars->IsEmpty()) return;
    if (ScoreEdit->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入评分。"));
        ScoreEdit->setFocus();
        return;
    }
    if (WarehouseEdit->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入仓库。"));
        WarehouseEdit->setFocus();
        return;
    }
    if (!AskYes(QStringLiteral("要对所选的车辆进行验收确认吗？"))) return;
    // Read once before the loop, so that all vehicles of one acceptance carry the same stamp even
    // when the calls take some time.
    QString date, time;
    GetServerDate(&date, &time);
    const QString stamp = date + time;
    // The loop moves the cursor of the data set the grid shows. Rows whose zt is not "2" are
    // passed over.
    for (cars->First(); !cars->Eof(); cars->Next()) {
        if (PlanText(cars, "zt") != QLatin1String("2")) continue;
        QString error;
        const bool ok = RunReporting(
            [&] {
                ExecuteWith(*dm->cds_tmp, FollowSql("waybill_accept"),
                            {{QStringLiteral("ydh"), PlanText(cars, "ydh")},
                             {QStringLiteral("dph"), PlanText(cars, "dph")},
                             {QStringLiteral("stamp"), stamp},
                             {QStringLiteral("ysr"), AcceptorEdit->text()},
                             {QStringLiteral("ck"), WarehouseEdit->text()},
                             {QStringLiteral("pf"), ScoreEdit->text().trimmed().toLongLong()},
                             {QStringLiteral("pfmemo"), ScoreNoteEdit->text()}});
            },
            error);
        // The first failure ends the loop. With A, B and C marked and B failing, C is not sent,
        // the dialog stays open on B with the entries kept, and the list is not searched again.
        if (!ok) {
            ShowInfo(QStringLiteral("验收失败，请重新验收"));
            return;
        }
    }
    ShowInfo(QStringLiteral("该运单所选车辆验收成功"));
    // The search comes after the loop has ended, because the loop reads its waybill number and
    // vehicles from the client's rows and the list should show the state after the last call.
    list_->RunSearch();
    accept();
}

} // namespace tarvik
