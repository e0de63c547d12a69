/*
 * Lists the price log of one vehicle in a grid and opens a second form to edit the current entry.
 * Both windows work on the shared dataset cds_tmp2: the list's search opens it, and the editor
 * takes whatever row it stands on. The list therefore has to be searched before the editor runs,
 * and any other use of cds_tmp2 meanwhile would change what both show. The first showing sets the
 * date pickers and starts the search by itself.
 */
#include "stock/jjtzlist.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricingui.h"
#include "stock/clcxsql.h"
#include "stock/kcrules.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

ClientDataSet& priceLog() {
    return *dm->cds_tmp2;
}

} // namespace

// An empty chassis number is allowed and means the current vehicle of the vehicle query, looked up
// by the search and not here.
Tcljjtzf::Tcljjtzf(const QString& chassis, QWidget* parent) : QDialog(parent), chassis_(chassis.trimmed()) {
    setObjectName(QStringLiteral("cljjtzf"));
    setWindowTitle(S("进价调整"));
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    search_btn = AddToolAction(this, bar, S("检索"), [this] { search_btnClick(); });
    modify_btn = AddToolAction(this, bar, S("修改"), [this] { modify_btnClick(); });
    delete_btn = AddToolAction(this, bar, S("删除"), [] {});
    export_btn = AddToolAction(this, bar, S("导出"), [] {});
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addWidget(new QLabel(S("状态"), this));
    zt_cmb = new QComboBox(this);
    zt_cmb->setObjectName(QStringLiteral("zt_cmb"));
    zt_cmb->addItems({S("所有"), S("未审核"), S("已审核"), S("已审批")});
    row->addWidget(zt_cmb);
    row->addWidget(new QLabel(S("日期"), this));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    row->addWidget(DateTimePicker1);
    row->addWidget(new QLabel(S("至"), this));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    row->addWidget(DateTimePicker2);
    row->addStretch(1);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // Bound while the dataset may still be closed or hold other rows; the search on first showing
    // brings the log in.
    grid->setDataSet(&priceLog());
    grid->setColumns({{QStringLiteral("bh"), S("编号")},
                      {QStringLiteral("dph"), S("底盘号")},
                      {QStringLiteral("jj"), S("原进价")},
                      {QStringLiteral("tzjj"), S("调整后进价")},
                      {QStringLiteral("rkrq"), S("入库日期")},
                      {QStringLiteral("tzrq"), S("调整日期")},
                      {QStringLiteral("rq"), S("日期")},
                      {QStringLiteral("czymc"), S("操作员")},
                      {QStringLiteral("memo"), S("备注")}});
    layout->addWidget(grid, 1);
    // Runs the action instead of calling the method, so a double click takes the same path as the
    // button.
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { modify_btn->run(); });
}

// Qt sends this event each time the window is shown, so the flag limits the set-up to the first
// time. It is set before the guarded part, so a failure there is not repeated at the next showing.
void Tcljjtzf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] {
        // With a server date of "2013-12-31" the pickers stand at 2013-12-01 and 2013-12-31. A
        // text that does not parse leaves them as they were.
        const QDate today = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
        if (today.isValid()) {
            DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
            DateTimePicker2->setDate(today);
        }
        search_btn->run();
    });
}

void Tcljjtzf::search_btnClick() {
    QString dph = chassis_;
    // The number given to the constructor wins. Otherwise the row is looked up at each search, so
    // it follows the vehicle query's current record.
    if (dph.isEmpty() && dm->cds_clcx->Active() && !dm->cds_clcx->IsEmpty())
        dph = dm->cds_clcx->FieldByName(QStringLiteral("dph")).AsString().trimmed();
    // The whole log of the vehicle, whatever the pickers say; a failure leaves the grid as it was.
    try {
        OpenWith(priceLog(), VehicleQuerySql("clcx_price_log"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}});
    } catch (const Error&) {
        // Only Error ends here, with a log entry and no message; other exceptions go on to the
        // caller.
        LogCaught();
        return;
    }
    // The fields have to exist first, so this follows the opening. A column the statement does not
    // return is passed over.
    for (const char* f : {"rq", "tzrq", "rkrq"})
        if (Field* field = priceLog().FindField(QLatin1String(f))) field->SetDisplayDecoder(SlashedDate);
}

void Tcljjtzf::modify_btnClick() {
    if (!HasRows(&priceLog())) return;
    // The editor lives on the stack for the length of the modal run and is gone before its parent,
    // so Qt's ownership does not delete it twice.
    Tcljjtz_xgf editor(this);
    ExecModal(editor);
}

// Opens nothing itself: cds_tmp2 has to be open and on the entry to edit, which modify_btnClick
// ensures by its row test.
Tcljjtz_xgf::Tcljjtz_xgf(QWidget* parent) : DocumentForm(dm->cds_tmp2, parent) {
    setObjectName(QStringLiteral("cljjtz_xgf"));
    setWindowTitle(S("进价调整"));
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("保存失败。"), .saved = S("保存成功。")});
    for (const auto& [field, label] : {std::pair{"rq", "日期"}, std::pair{"jj", "原进价"}, std::pair{"rkrq", "入库日期"},
                                       std::pair{"tzjj", "调整后进价"}, std::pair{"dph", "底盘号"}})
        addField({.field = QLatin1String(field), .label = S(label), .editor = Editor::Text, .readOnly = true});
    // Closed to typing; the date is set through the button beside it, which is given the dataset
    // and the field name.
    QWidget* tzrq =
        addField({.field = QStringLiteral("tzrq"), .label = S("调整日期"), .editor = Editor::Text, .readOnly = true});
    AddDateButton(tzrq, master(), QStringLiteral("tzrq"));
    addField({.field = QStringLiteral("memo"), .label = S("备注"), .editor = Editor::Text});
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    close_btn = addAction({.caption = S("关闭")}, [this] {
        // Closing keeps nothing of what was typed.
        master()->Cancel();
        // Cancel ends just the edit under way. Changes already posted, as after a save that
        // failed, would otherwise stay in the list's grid and go out with the next save.
        master()->CancelUpdates();
        reject();
    });
}

// The platform's save: nothing required, the outcome told in its words, the log read again.
void Tcljjtz_xgf::save_btnClick() {
    save();
}

// The list's grid shows the same dataset, so this reading refreshes it behind the editor as well.
void Tcljjtz_xgf::afterSave() {
    ReopenQuietly(*master());
}

} // namespace tarvik
