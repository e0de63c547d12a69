/*
 * Shows a dealer's follow-up records in a filtered list and opens one of them for reading. The
 * constructor builds the filters, columns and actions around a dataset that belongs to this form
 * alone; the first showing presets the filters and searches at once. Whenever a search needs its
 * statement, buildQuery reads it from the boxes as they stand then. Opening a row takes another
 * path: its key values reload two datasets shared through dm, and the entry form is then run
 * modally over the list.
 */
#include "prospects/gjjl.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/gkjdgj.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"
#include "platform/text/utf8.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {


} // namespace

Tgjjl_f::Tgjjl_f(QWidget* parent)
    : ListForm({.formName = QStringLiteral("gjjl_f"),
                .caption = S("潜在客户跟进记录"),
                .dataSet = new ClientDataSet(QStringLiteral("cds_gjjl")),
                .layoutKey = QStringLiteral("gjjl"),
                .keyFields = QStringLiteral("zyh;bh")},
               parent) {
    setOpensMaximised(true);
    // The dataset is created in the base class arguments, before this form can be a parent, so it
    // is handed to the form here and is deleted with it.
    dataSet()->setParent(this);
    // The connection is borrowed from a dataset of dm, so dm must exist before this form is
    // constructed.
    dataSet()->SetRemoteServer(dm->cds_tmp->RemoteServer());
    dataSet()->SetProviderName(QStringLiteral("dsp_httj"));
    FromDate = addFilter(S("跟进日期"), NewRangeDateEdit());
    ToDate = addFilter(S("至"), NewRangeDateEdit());
    Salesperson = addFilter(S("销售员"), new DBComboBox);
    Salesperson->setObjectName(QStringLiteral("xsy"));
    Salesperson->setListOnly(false);
    // The names are read when the box asks for them, not here, with the dealer code of that
    // moment.
    Salesperson->setDropDownFill([] {
        return KhdaList("record_salespeople", {{QStringLiteral("jxsh"), DealerCode}});
    });
    CustomerName = addFilter(S("客户名称"), new QLineEdit);
    CustomerName->setObjectName(QStringLiteral("khmc"));
    Mobile = addFilter(S("联系手机"), new QLineEdit);
    Mobile->setObjectName(QStringLiteral("lxsj"));
    Branch = addFilter(S("销售网点"), new QLineEdit);
    Branch->setObjectName(QStringLiteral("xswd"));

    grid()->setColumns({{QStringLiteral("khdw"), S("客户名称")},
                        {QStringLiteral("lxr"), S("联系人")},
                        {QStringLiteral("lxdh"), S("联系电话")},
                        {QStringLiteral("zhjg"), S("最后结果")},
                        {QStringLiteral("khlb"), S("客户类别")},
                        {QStringLiteral("czy"), S("销售员")},
                        {QStringLiteral("gjmd"), S("跟进目的")},
                        {QStringLiteral("mddc"), S("目的达成状态")},
                        {QStringLiteral("fs"), S("跟进方式")},
                        {QStringLiteral("gjr"), S("跟进人")},
                        {QStringLiteral("gjsj"), S("跟进时间")},
                        {QStringLiteral("qrr"), S("确认人")},
                        {QStringLiteral("qrsj"), S("确认时间")},
                        {QStringLiteral("gjnr"), S("跟进内容")},
                        {QStringLiteral("jhap"), S("下次计划安排")},
                        {QStringLiteral("jqrq"), S("接洽日期")},
                        {QStringLiteral("cx"), S("欲购车系")},
                        {QStringLiteral("xh"), S("欲购车型")},
                        {QStringLiteral("ys"), S("车辆颜色")}});
    countText = [](int rows) { return S("共检索到【 ") + QString::number(rows) + S(" 】份客户跟进纪录"); };
    SearchAction = addSearchAction(S("检索"));
    OpenAction = addAction({.caption = S("打开")}, [this] { OpenClick(); });
    ExportAction = addAction({.caption = S("导出")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) exportList();
    });
    CloseAction = addCloseAction(S("关闭"));
}

Tgjjl_f::~Tgjjl_f() = default;

// The presets must come before the search, because buildQuery reads the boxes. They run in a
// guarded step of their own, apart from the search.
void Tgjjl_f::firstShown() {
    RunGuarded([this] {
        SetMonthToDate(FromDate, ToDate);
        Branch->setText(BranchCode);
        // An operator with a branch code cannot change the box and so stays within that branch;
        // with an empty code the box can be filled in freely.
        Branch->setReadOnly(!BranchCode.isEmpty());
    });
    search();
    Branch->setFocus();
}

QueryBuilder Tgjjl_f::buildQuery() {
    QueryBuilder q(KhdaSql("followup_records"), {{QStringLiteral("jxsh"), DealerCode}});
    // Only the first eight characters of gjsj, its date as yyyyMMdd, are compared. Text in that
    // form sorts in date order, and cutting off the rest keeps the last day whole: a record
    // starting "20240331" passes <= "20240331" whatever follows, while the uncut longer text would
    // sort after it. Both end days are included.
    q.where(QStringLiteral("substr(gjsj, 1, 8) >= :ksrq"),
            {{QStringLiteral("ksrq"), FromDate->date().toString(QStringLiteral("yyyyMMdd"))}});
    q.where(QStringLiteral("substr(gjsj, 1, 8) <= :jsrq"),
            {{QStringLiteral("jsrq"), ToDate->date().toString(QStringLiteral("yyyyMMdd"))}});
    // Customer name and phone are matched as fragments; branch and salesperson below must match
    // whole, with only the trailing blanks of the stored value ignored.
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"),
               Contains(CustomerName->text().trimmed()));
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(Mobile->text().trimmed()));
    q.optional(QStringLiteral("rtrim(fgsh) = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(Branch->text()));
    q.optional(QStringLiteral("rtrim(czy) = :czy"), QStringLiteral("czy"),
               ValueOrNull(Salesperson->currentText()));
    // Operators other than the administrator see their visible salespeople unless the dealer shares
    // customers.
    if (OperatorName != S("管理员") && OperatorPosition != S("管理员") && !CustomerSharingOn())
        ScopeToOperator(q, {.dealerColumn = QString(),
                            .salespersonColumns = {QStringLiteral("czy")},
                            .sharingLiftsLimit = false});
    // Keeps the follow-ups of one prospect together, in the order of their numbers.
    q.orderBy(QStringLiteral("zyh, bh"));
    return q;
}

// Does nothing without a current row. A follow-up is identified by dealer, prospect number and its
// own number within the prospect, so all three are taken from the row.
void Tgjjl_f::OpenClick() {
    ClientDataSet* list = dataSet();
    if (!list->Active() || list->IsEmpty()) return;
    const QString jxsh = list->FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
    const QString zyh = list->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    const int bh = int(list->FieldByName(QStringLiteral("bh")).AsInteger());
    OpenWith(*dm->cds_gkjdgj, KhdaSql("followup_one"),
             {{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("zyh"), zyh}, {QStringLiteral("bh"), bh}});
    // The prospect is loaded beside its follow-up. Both datasets are shared, so their previous
    // rows are replaced, and both are filled before the entry form is constructed.
    OpenWith(*dm->cds_gkjd, KhdaSql("prospect"),
             {{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("zyh"), zyh}});
    Tgkjdgjf entry(this);
    // The list shows a follow-up only: the entry stores nothing of it, so that it offers nothing to change.
    entry.ShowOnly = true;
    // The buttons exist only once the entry is constructed, so they are hidden here, before it is
    // shown.
    entry.save_btn->setVisible(false);
    entry.sh_btn->setVisible(false);
    ExecModal(entry);
}

} // namespace tarvik
