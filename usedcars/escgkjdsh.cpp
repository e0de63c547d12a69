/*
 * Lists the dealer's used-car buyer prospects that wait for approval and leads on to the forms
 * where the approving is done; nothing is written here. SearchAction runs the search, whose
 * conditions buildQuery() makes from the filter controls. approveClick() loads the full record of
 * the current row into dm2->cds_esc_gkjdxj and opens the buyer editor on it, while followUpClick()
 * passes just the prospect's number to the follow-up approval list.
 */
#include "usedcars/escgkjdsh.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QCheckBox>
#include <QLineEdit>

namespace tarvik {

namespace {

QVector<GridColumn> approvalColumns() {
    return EscColumns(
        {{"zyh", "流水号"},    {"khdw", "客户名称"}, {"khlb", "客户级别"}, {"czy", "销售员"},
         {"jqrq", "接洽日期"}, {"gcyq", "购车预期"}, {"gjcs", "跟进次数"}, {"qrr", "审核人"},
         {"qrsj", "审核时间"}, {"zhjg", "最后结果"}, {"xh", "欲购车型"},   {"ys", "颜色"},
         {"lxr", "联系人"},    {"lxdh", "联系电话"}, {"qh", "电话区号"},   {"dh", "客户电话"},
         {"dz", "地址"},       {"yb", "邮编"},       {"sfzh", "身份证号"}, {"email", "电子邮箱"},
         {"gcyt", "购车用途"}, {"lffs", "来访方式"}, {"xxly", "信息来源"}, {"gcxz", "购车性质"},
         {"ysyx", "原始印象"}, {"pjyq", "评价要求"}, {"bz", "备注"},       {"fgsh", "销售网点"}});
}

} // namespace

Tform_esc_gkjdsh_f::Tform_esc_gkjdsh_f()
    : ListForm({.formName = QStringLiteral("form_esc_gkjdsh_f"),
                .caption = S("二手车潜在客户审核"),
                .dataSet = dm2->cds_esc_gkjd,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 4}),
      dates_(new DateRangeControls(MakeDateRange())) {
    ClientDataSet* ds = dm2->cds_esc_gkjd;
    // The dataset belongs to the data module and outlives this form, so the form has to see to its
    // closing. The lambda copies the pointer, as the local variable ends with the constructor.
    releaseWhenClosed([ds] { ds->Close(); });
    addFilter(S("接洽日期"), dates_->row);
    SalespersonBox = addFilter(S("销售员"), new DBComboBox);
    SalespersonBox->setObjectName(QStringLiteral("czy"));
    SetPickList(
        SalespersonBox,
        [] {
            // The empty first entry lets the user take the salesperson filter off again.
            return QStringList{QString()} +
                   EscHeadOfficeList("buyer_salespeople", {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
        },
        true);
    BranchEdit = addFilter(S("销售网点"), new QLineEdit);
    BranchEdit->setObjectName(QStringLiteral("fgsh"));
    NewUnapproved = addFilter(QString(), new QCheckBox(S("新客户未审核")));
    NewUnapproved->setObjectName(QStringLiteral("xkhwsh"));
    NewUnapproved->setChecked(true);
    FollowUpUnapproved = addFilter(QString(), new QCheckBox(S("跟进未审核")));
    FollowUpUnapproved->setObjectName(QStringLiteral("gjwsh"));
    FollowUpUnapproved->setChecked(true);
    // A login with a branch code is held to its own outlet: the code is filled in and cannot be
    // changed, so buildQuery() always finds it there.
    if (!BranchCode.isEmpty()) {
        BranchEdit->setText(BranchCode);
        BranchEdit->setReadOnly(true);
    }
    grid()->setColumns(approvalColumns());
    countText = [](int rows) { return S("共检索到【 %1 】份客户接待纪录").arg(rows); };
    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090301"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    FollowUpAction = addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B090205")},
                               [this] { followUpClick(); });
    ApproveAction =
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090302")}, [this] { approveClick(); });
    CloseAction = addCloseAction(S("关闭"));
    // Goes through the action instead of calling approveClick(), so a double click takes the same
    // path as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { ApproveAction->run(); });
}

Tform_esc_gkjdsh_f::~Tform_esc_gkjdsh_f() {
    delete dates_;
}

void Tform_esc_gkjdsh_f::setDates(const QString& from, const QString& to) {
    dates_->from->setValue(from);
    dates_->to->setValue(to);
}

void Tform_esc_gkjdsh_f::firstShown() {
    RunGuarded([this] {
        EnsureHeadOfficeLink();
        QString date, time;
        GetServerDate(&date, &time);
        // The dates must be set before the search runs, because buildQuery() reads them from these
        // boxes.
        setDates(date.left(6) + QStringLiteral("01"), date);
        SearchAction->run();
        SalespersonBox->setFocus();
    });
}

QueryBuilder Tform_esc_gkjdsh_f::buildQuery() {
    QueryBuilder q(EscSql("buyers"));
    q.dateRange(QStringLiteral("jqrq"), dates_->from->value(), dates_->to->value());
    // The :jxsh bound here also serves the subselect in followUps below; without this condition
    // that subselect would have no value for it.
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"),
               ValueOrNull(BranchEdit->text().trimmed()));
    // Unapproved follow-ups of the dealer's own (either side), of a prospect followed up at all.
    const QString followUps = QStringLiteral("(zyh in (select zyh from esc_jxs_gkjdnr where rtrim(jxsh) = "
                                             ":jxsh and coalesce(rtrim(qrr), '') = '') "
                                             "and coalesce(gjcs, 0) <> 0)");
    // A prospect is unapproved when its own qrr is null, blank or empty, the same test the
    // subselect makes on the follow-ups.
    const QString unapproved = QStringLiteral("coalesce(rtrim(qrr), '') = ''");
    // With both boxes checked either reason is enough: an approved prospect with gjcs 2 and one
    // unapproved follow-up is listed through the second half. The outer brackets keep the "or"
    // from breaking up the conditions joined around it. With neither box checked nothing is added,
    // and approved prospects are listed too.
    if (NewUnapproved->isChecked() && FollowUpUnapproved->isChecked())
        q.where(QStringLiteral("(") + unapproved + QStringLiteral(" or ") + followUps + QStringLiteral(")"));
    else if (FollowUpUnapproved->isChecked())
        q.where(followUps);
    else if (NewUnapproved->isChecked())
        q.where(unapproved);
    q.optional(QStringLiteral("rtrim(czy) = :czy"), QStringLiteral("czy"),
               ValueOrNull(SalespersonBox->currentText().trimmed()));
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

void Tform_esc_gkjdsh_f::approveClick() {
    ClientDataSet* list = dataSet();
    if (!list->Active() || list->IsEmpty()) return;
    ClientDataSet* xj = dm2->cds_esc_gkjdxj;
    // The editor works on a record read anew by dealer and number, not on the list's row. If the
    // prospect has gone since the search, the result is empty and no form opens.
    OpenWith(*xj, EscSql("buyer_one"),
             {{QStringLiteral("jxsh"), DealerCode.trimmed()}, {QStringLiteral("zyh"), EscText(list, "zyh")}});
    if (xj->IsEmpty()) return;
    FormRequest editor{.className = QString::fromLatin1(kUsedCarBuyerEditor)};
    // A prospect with a contract number can still be looked at, but not saved.
    if (!EscText(xj, "htbh").isEmpty()) editor.disabled << S("保存");
    editor.readOnly << QStringLiteral("khlb");
    // The row has to be in edit state before the next line, because the modal call returns only
    // once the editor has closed.
    xj->Edit();
    ShowFormModal(editor);
}

void Tform_esc_gkjdsh_f::followUpClick() {
    ClientDataSet* list = dataSet();
    if (!list->Active() || list->IsEmpty()) return;
    // Class and property are found by name, so these strings must match the class name and the
    // Q_PROPERTY of the follow-up approval list.
    ShowFormModal({.className = QStringLiteral("Tesc_gkjdnrsh_f"),
                   .properties = {{QStringLiteral("ProspectNo"), EscText(list, "zyh")}}});
}

} // namespace tarvik
