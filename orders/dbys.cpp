/*
 * Shows a transfer's header as plain text and its lines in a grid, where the user marks arrived
 * vehicles and types their new storage places. Both come from the shared datasets dm2->cds_dbml
 * and dm2->cds_dbnr, which must be loaded before the dialog is built. A mark is the value "2" in a
 * line's zt; accept_() walks the lines and makes one server call for each marked one. The
 * constructor locks most line fields and the destructor must unlock them, since the transfer
 * editor writes to the same dataset.
 */
#include "orders/dbys.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/dbml.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tdbysf::Tdbysf(Tdbmlf* list) : QDialog(list), list_(list) {
    setObjectName(QStringLiteral("dbysf"));
    setWindowTitle(QStringLiteral("调拨处理"));
    ClientDataSet* header = dm2->cds_dbml;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    AcceptAction = AddToolAction(this, bar, QStringLiteral("验收"), [this] { accept_(); });

    FieldRows fields(this, 4);
    const auto show = [&fields](const char* caption, const QString& value, const char* name) {
        fields.shown(caption, value, name);
    };
    // Joins two header fields with a space, such as number and short name, or person and time. For
    // a transfer not yet accepted both may be empty, which leaves a lone space.
    const auto pair = [header](const char* a, const char* b) {
        return PlanText(header, a) + QLatin1Char(' ') + PlanText(header, b);
    };
    show("申请人", PlanText(header, "sqr"), "sqr_edit");
    show("申请时间", PlanText(header, "sqsj"), "sqsj_edit");
    show("流水号", PlanText(header, "zyh"), "zyh_edit");
    show("备注", PlanText(header, "memo"), "memo_edit");
    show("经销商", pair("yjxsh", "yjxsjc"), "yjxs_edit");
    show("调往经销商", pair("jxsh", "jxsjc"), "jxs_edit");
    show("审核人", pair("shr", "shsj"), "sh_edit");
    show("验收人", pair("ysr", "yssj"), "ys_edit");
    layout->addLayout(fields.layout());
    layout->addWidget(new QLabel(QStringLiteral("注意：验收的时候，对需要验收入库的车辆在“状态”栏里双击选中。"), this));

    ClientDataSet* lines = dm2->cds_dbnr;
    // Only the new storage place is typed; the marks live in the client's copy.
    for (int i = 0; i < lines->FieldCount(); ++i)
        lines->Fields(i).SetReadOnly(lines->Fields(i).FieldName().compare(QLatin1String("xkw"), Qt::CaseInsensitive) != 0 &&
                                     lines->Fields(i).FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setDataSet(lines);
    Grid->setColumns(WideColumns({{"zt", "状态"},   {"xkw", "新库位"}, {"dph", "底盘号"}, {"cx", "车系"},        {"xh", "车型"},
                      {"clys", "车辆颜色"}, {"kw", "库位"}, {"ysr", "验收人"}, {"yssj", "验收时间"}}));
    Grid->setEditable(true);
    // Marking writes to zt itself, which is why that field stays writable beside xkw in the loop
    // above.
    MakeMarkColumn(Grid, QStringLiteral("zt"));
    layout->addWidget(Grid, 1);
    resize(1000, 560);
}

// The locks sit on the shared dataset's fields and outlive this dialog. Left on, they would block
// the transfer editor, which sets dph, xh and other fields in new lines.
Tdbysf::~Tdbysf() {
    ClientDataSet* lines = dm2->cds_dbnr;
    for (int i = 0; i < lines->FieldCount(); ++i)
        lines->Fields(i).SetReadOnly(false);
    if (dm2->cds_dbml->State() != dsBrowse) dm2->cds_dbml->Cancel();
}

void Tdbysf::accept_() {
    ClientDataSet* lines = dm2->cds_dbnr;
    if (!HasRows(lines)) return;
    if (!AskYes(QStringLiteral("要对所选的车辆进行验收确认吗？"))) return;
    QString date, time;
    // One server time is taken before the loop, so the vehicles accepted together carry the same
    // stamp.
    GetServerDate(&date, &time);
    // Ends an edit still open in the current row, so that a storage place just typed is in the
    // dataset before the loop reads it.
    lines->CheckBrowseMode();
    const QString zyh = PlanText(dm2->cds_dbml, "zyh");
    int accepted = 0;
    // Unmarked lines are passed over. A failed call ends the loop with the dialog still open: with
    // three marked lines and a failure at the second, the third is not sent.
    for (lines->First(); !lines->Eof(); lines->Next()) {
        if (PlanText(lines, "zt") != QLatin1String("2")) continue;
        QString error;
        const bool ok = RunReporting(
            [&] {
                ExecuteWith(*dm->cds_tmp, FollowSql("transfer_accept"),
                            {{QStringLiteral("zyh"), zyh},
                             {QStringLiteral("dph"), PlanText(lines, "dph")},
                             {QStringLiteral("stamp"), date + time},
                             {QStringLiteral("ysr"), OperatorName},
                             {QStringLiteral("xkw"), PlanText(lines, "xkw")}});
            },
            error);
        if (!ok) {
            ShowInfo(QStringLiteral("验收失败，请重新验收"));
            return;
        }
        ++accepted;
    }
    // Reaching the end with a count of zero means that no line was marked, so the dialog stays
    // open for a choice.
    if (accepted == 0) {
        ShowInfo(QStringLiteral("没有选择要验收的车辆,请重新选择！"));
        return;
    }
    ShowInfo(QStringLiteral("该调拨单所选车辆验收成功"));
    list_->RunSearch();
    accept();
}

} // namespace tarvik
