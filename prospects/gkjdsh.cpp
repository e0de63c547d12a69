/*
 * Shows a filterable list of prospects in the shared data set cds_gkjd and opens single ones in
 * the prospect editor. The constructor builds filters and actions and then runs the first search,
 * whose statement comes from buildQuery. duplicatesClick fills the same data set with a statement
 * of its own, so both results share grid, count label and row actions. Auditing and opening both
 * go through loadCurrent, which fetches the whole record into the shared cds_gkjdxj; they differ
 * in the FormRequest that tells the editor which buttons to enable, disable or press.
 */
#include "prospects/gkjdsh.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "prospects/gkjdfp.h"
#include "prospects/gkjdnrsh.h"
#include "prospects/khlistsql.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {

// An entry written field=caption brings its own heading, as zyh=流水号 does; a bare field name leaves
// the heading to ProspectColumns.
const QStringList kColumns{"zyh=流水号",
                           "zhjg=状态",
                           "khdw=客户名称",
                           "cx",
                           "xh",
                           "ys",
                           "khlb",
                           "gcyq",
                           "jqrq=接洽日期",
                           "czy",
                           "gjcs",
                           "zhgjsj",
                           "xcgjrq",
                           "qrr",
                           "qrsj",
                           "lxr=联系人",
                           "lxdh=联系电话",
                           "qh=电话区号",
                           "dh=客户电话",
                           "xb",
                           "dz=地址",
                           "yb=邮编",
                           "sfzh",
                           "nld",
                           "email=电子邮箱",
                           "gcyt",
                           "lffs=来访方式",
                           "xxly",
                           "gcxz",
                           "ysyx=原始印象",
                           "ytjz",
                           "pjyq",
                           "bz",
                           "fgsh=销售网点",
                           "fgsjc",
                           "dzcx",
                           "dzxh",
                           "sf",
                           "cs",
                           "xq",
                           "szqy",
                           "htbh",
                           "qyrq",
                           "zbyy",
                           "xslx"};

using prospectlist::hasRows;
using prospectlist::textOf;

} // namespace

Tgkjdshf::Tgkjdshf()
    : ListForm({.formName = QStringLiteral("gkjdshf"),
                .caption = QStringLiteral("潜在客户审核"),
                .dataSet = dm->cds_gkjd,
                .keyFields = QStringLiteral("zyh")}) {
    // Both data sets belong to the data module and outlive the form, so they have to be closed by
    // hand when it closes.
    releaseWhenClosed([] {
        dm->cds_gkjd->Close();
        dm->cds_gkjdtj->Close();
    });
    Dates = MakeDateRange();
    addFilter(QStringLiteral("接洽日期"), Dates.row);
    SalespersonBox = addFilter(QStringLiteral("销售员"), new DBComboBox);
    SalespersonBox->setObjectName(QStringLiteral("czy"));
    // The names are read again when the box drops down. An empty entry stands first so that a
    // chosen salesperson can be taken out of the filter.
    SalespersonBox->setDropDownFill([] {
        QStringList names{QString()};
        PrivateQuery q;
        q.open(KhListSql("audit_salespeople"), {{QStringLiteral("jxsh"), DealerCode}});
        for (q->First(); !q->Eof(); q->Next())
            names << q.text(QStringLiteral("czy"));
        return names;
    });
    BranchEdit = addFilter(QStringLiteral("销售网点"), new QLineEdit);
    BranchEdit->setObjectName(QStringLiteral("fgsh"));
    CustomerEdit = addFilter(QStringLiteral("客户名称"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("khdw"));
    MobileEdit = addFilter(QStringLiteral("联系手机"), new QLineEdit);
    MobileEdit->setObjectName(QStringLiteral("lxdh"));
    OutcomeBox = addFilter(QStringLiteral("最后结果"), new QComboBox);
    // The order matters: buildQuery takes index 0 as no condition and compares zhjg with the text
    // of the others, so these words must equal the stored ones.
    OutcomeBox->addItems(
        {QStringLiteral("全部"), QStringLiteral("待定"), QStringLiteral("已成交"), QStringLiteral("已战败")});
    NewUnauditedBox = addFilter(QString(), new QCheckBox(QStringLiteral("新客户未审核")));
    NewUnauditedBox->setChecked(true);
    FollowUpUnauditedBox = addFilter(QString(), new QCheckBox(QStringLiteral("跟进未审核")));
    FollowUpUnauditedBox->setChecked(true);
    // A login with a branch code is held to its branch here; buildQuery and duplicatesClick both
    // read this box and have no branch check of their own.
    if (!BranchCode.isEmpty()) {
        BranchEdit->setText(BranchCode);
        BranchEdit->setReadOnly(true);
    }

    grid()->setColumns(ProspectColumns(kColumns));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openClick(); });

    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010301")},
                             [this] { search(); });
    DuplicatesAction = addAction({.caption = QStringLiteral("重复"), .rightCode = QStringLiteral("B010301")},
                                 [this] { duplicatesClick(); });
    AuditAction = addAction({.caption = QStringLiteral("审核"), .rightCode = QStringLiteral("B010303")},
                            [this] { auditClick(); });
    FollowUpAction =
        addAction({.caption = QStringLiteral("跟进"), .rightCode = QStringLiteral("B010302")}, [this] {
            if (!hasRows(dataSet())) return;
            Tgkjdnrshf followUps(this);
            ExecModal(followUps);
        });
    AssignAction =
        addAction({.caption = QStringLiteral("分配"), .rightCode = QStringLiteral("B010206")}, [this] {
            if (!hasRows(dataSet())) return;
            Tgkjdfpf assignment(this);
            ExecModal(assignment);
        });
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        if (hasRows(dataSet())) ExportGridToFile(dataSet(), grid());
    });
    ExportAction->setToolTip(QStringLiteral("普通EXCEL导出"));
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {
        ShowPlainMessage(
            QStringLiteral("点击审核按钮，在弹出界面中填写批注（可不填），点击保存按钮即审核成功！"));
    });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // Has to come after the filters are made and preset, because buildQuery reads their controls.
    SearchAction->run();
    setFocusProxy(BranchEdit);
}

Tgkjdshf::~Tgkjdshf() = default;

// Puts the search together from the filter controls: dates and dealer first, then the filled-in
// texts, the outcome, the audit state and the salesperson rule.
QueryBuilder Tgkjdshf::buildQuery() {
    dataSet()->SetFiltered(false); // the prospect list's outcome filter is not this list's
    QueryBuilder q(KhListSql("prospects"));
    q.dateRange(QStringLiteral("jqrq"), Dates.fromValue(), Dates.toValue());
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(CustomerEdit->text()));
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(MobileEdit->text()));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchEdit->text()));
    if (OutcomeBox->currentIndex() > 0)
        q.where(QStringLiteral("zhjg = :zhjg"), {{QStringLiteral("zhjg"), OutcomeBox->currentText()}});
    // A null, an empty and an all-blank qrr count alike as not audited.
    const QString unaudited = QStringLiteral("coalesce(trim(qrr), '') = ''");
    // An unaudited follow-up of the dealer under the prospect's number, and follow-ups counted.
    const QString followUp = QStringLiteral("exists (") + KhListSql("unaudited_followups") +
                             QStringLiteral(" and n.zyh = jxs_gkjd.zyh) and gjcs <> 0");
    // The subquery's dealer has a parameter name of its own beside the outer :jxsh, and is passed
    // only with a condition that contains the subquery.
    const Params nr{{QStringLiteral("nr_jxsh"), DealerCode}};
    // With both boxes ticked either reason is enough; the outer brackets keep the "or" from
    // loosening the dealer and date conditions. With one ticked only its condition applies, and
    // with none audited and unaudited prospects are listed together.
    if (NewUnauditedBox->isChecked() && FollowUpUnauditedBox->isChecked())
        q.where(QStringLiteral("(") + unaudited + QStringLiteral(" or (") + followUp + QStringLiteral("))"),
                nr);
    else if (FollowUpUnauditedBox->isChecked())
        q.where(followUp, nr);
    else if (NewUnauditedBox->isChecked())
        q.where(unaudited);
    q.optional(QStringLiteral("czy = :czy"), QStringLiteral("czy"),
               ValueOrNull(SalespersonBox->currentText()));
    RestrictToVisibleSalespeople(q, SalespersonRule::AuditList, QStringLiteral("czy"));
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

void Tgkjdshf::afterSearch() {
    countLabel()->setText(QStringLiteral("共检索到【 %1 】份客户接待纪录").arg(dataSet()->RecordCount()));
    countLabel()->show();
}

// Takes only the dates and the branch from the filters; customer, mobile, outcome, salesperson box
// and the two audit boxes have no effect here. Ordering by lxdh puts rows with the same mobile
// number next to each other.
void Tgkjdshf::duplicatesClick() {
    ClientDataSet* ds = dataSet();
    ds->SetFiltered(false);
    QueryBuilder q(KhListSql("audit_duplicates"), {{QStringLiteral("jxsh"), DealerCode},
                                                   {QStringLiteral("ksrq"), Dates.fromValue()},
                                                   {QStringLiteral("jsrq"), Dates.toValue()},
                                                   {QStringLiteral("fgsh"), BranchEdit->text().trimmed()}});
    RestrictToVisibleSalespeople(q, SalespersonRule::AuditList, QStringLiteral("czy"));
    q.orderBy(QStringLiteral("lxdh"));
    {
        // The block ends the busy state before the count is shown.
        BusyScope busy(grid());
        q.applyTo(*ds);
        ds->Open();
    }
    // Called by hand, since this path opens the data set itself instead of going through search().
    afterSearch();
}

// Fetches the record afresh by dealer and zyh, so the callers judge qrr and htbh by the stored
// state and not by a list row that may be out of date. False means no row is selected or the
// record is no longer found.
bool Tgkjdshf::loadCurrent() {
    if (!hasRows(dataSet())) return false;
    OpenWith(*dm->cds_gkjdxj, KhListSql("prospect_one"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), textOf(dataSet(), "zyh")}});
    return !dm->cds_gkjdxj->IsEmpty();
}

// Refuses a prospect whose qrr is already filled. Otherwise the editor opens with 审核 enabled and
// pressed; a contract number in htbh locks 保存 but does not stop the audit.
void Tgkjdshf::auditClick() {
    if (!loadCurrent()) return;
    ClientDataSet* xj = dm->cds_gkjdxj;
    if (!textOf(xj, "qrr").isEmpty()) {
        MessageBox(QStringLiteral("该潜在客户信息已经审核."), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    FormRequest editor{.className = QString::fromLatin1(kProspectEditor)};
    if (!textOf(xj, "htbh").isEmpty()) editor.disabled << QStringLiteral("保存");
    editor.enabled << QStringLiteral("审核");
    editor.readOnly << QStringLiteral("khlb");
    editor.press << QStringLiteral("审核"); // the editor turns to its audit page in mode "sh"
    // The record must be in edit state before the modal editor appears, as the editor works on
    // this same data set.
    xj->Edit();
    ShowFormModal(editor);
}

// The counterpart of auditClick for looking and changing: 审核 is locked, and 撤销审核 is offered only
// when qrr is filled. A prospect with both qrr and htbh filled therefore opens with 撤销审核 enabled
// and 保存 and 审核 disabled.
void Tgkjdshf::openClick() {
    if (!loadCurrent()) return;
    ClientDataSet* xj = dm->cds_gkjdxj;
    FormRequest editor{.className = QString::fromLatin1(kProspectEditor)};
    if (!textOf(xj, "htbh").isEmpty()) editor.disabled << QStringLiteral("保存");
    if (!textOf(xj, "qrr").isEmpty()) editor.enabled << QStringLiteral("撤销审核");
    editor.disabled << QStringLiteral("审核");
    editor.readOnly << QStringLiteral("khlb");
    xj->Edit();
    ShowFormModal(editor);
}

} // namespace tarvik
