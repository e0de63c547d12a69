/*
 * Shows invoice change requests in a filtered list. The constructor sets up filters, actions and
 * columns over a dataset of the second data module, and the first showing runs the search with the
 * preset dates. buildQuery turns the filter controls into the statement, while opening and
 * deleting act on the row the dataset stands on.
 */
#include "decorations/fpxgml.h"

#include "core/datam2.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <memory>

namespace tarvik {

// The list works directly on dm2's dataset, so the second data module must exist before this form
// is made. A request is identified by jxsh, htbh and bh together.
Tfpxgmlf::Tfpxgmlf()
    : ListForm({.formName = QStringLiteral("fpxgmlf"),
                .caption = S("发票修改"),
                .dataSet = dm2->cds_fpxg,
                .layoutKey = QStringLiteral("fpxgml"),
                .keyFields = QStringLiteral("jxsh;htbh;bh")}) {
    dph_edit = NamedFilter(this, S("底盘号"), new QLineEdit, "dph_edit");
    rq1 = NamedFilter(this, S("新开票日期"), new DBDateEdit, "rq1");
    rq2 = NamedFilter(this, S("~"), new DBDateEdit, "rq2");
    zt_cmb = NamedFilter(this, S("状态"), new QComboBox, "zt_cmb");
    // The empty first entry means no restriction by state. buildQuery compares these same texts,
    // so they must be changed in both places.
    zt_cmb->addItems({QString(), S("已审核"), S("未审核")});
    SearchAction = addAction({.caption = S("检索")}, [this] { search(); });
    CloseAction = addCloseAction(S("关闭"));
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B031503")}, [this] {
        if (HasRows(dataSet())) ExportGridToFile(dataSet(), grid());
    });
    OpenAction = addAction({.caption = S("打开")}, [this] { OpenClick(); });
    DeleteAction =
        addAction({.caption = S("删除"), .rightCode = QStringLiteral("B031502")}, [this] { DeleteClick(); });
    // Hidden from the operator but kept as a column, since jxsh is part of the key.
    GridColumn dealer(QStringLiteral("jxsh"), S("经销商号"));
    dealer.visible = false;
    grid()->setColumns({dealer,
                        {"htbh", S("合同编号")},
                        {"bh", S("编号")},
                        {"yhmc", S("用户名称")},
                        {"dph", S("底盘号")},
                        {"cx", S("车系")},
                        {"xh", S("型号")},
                        {"clys", S("车辆颜色")},
                        {"kprq", S("开票日期")},
                        {"fplx", S("发票类型")},
                        {"kpmc", S("开票名称")},
                        {"kpje", S("开票金额")},
                        {"fph", S("发票号")},
                        {"kprq_new", S("新开票日期")},
                        {"fplx_new", S("新开票类型")},
                        {"kpmc_new", S("新开票名称")},
                        {"kpje_new", S("新开票金额")},
                        {"fph_new", S("新发票号")},
                        {"czymc", S("操作员")},
                        {"rq", S("日期")},
                        {"zt", S("状态")},
                        {"shr", S("审核人")},
                        {"shrq", S("审核日期")},
                        {"memo", S("备注")}});
    // Only the display is decoded; the field keeps "1" or "2", which the query and the deletion
    // check rely on. An unknown code is shown as it is.
    dataSet()->DeclareField(QStringLiteral("zt")).SetDisplayDecoder([](const QVariant& v) {
        const QString code = v.toString().trimmed();
        return code == QLatin1String("1") ? S("未审核") : code == QLatin1String("2") ? S("已审核") : code;
    });
    // Goes through the action, so a double click takes the same route as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // The server's date is used, not the workstation's. On 15 March 2024 the range is preset to
    // "20240301" through "20240315".
    const QDate today = ServerToday();
    rq1->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    rq2->setValue(today.toString(QStringLiteral("yyyyMMdd")));
}

Tfpxgmlf::~Tfpxgmlf() = default;

void Tfpxgmlf::firstShown() {
    SearchAction->run();
}

// The dealer is bound in every search; the filters only narrow the result further. The newest
// requests come first.
QueryBuilder Tfpxgmlf::buildQuery() {
    QueryBuilder q(ZsSql("invoice_changes"), {{QStringLiteral("jxsh"), DealerCode}});
    AddContainsTerm(q, QStringLiteral("dph"), QStringLiteral("dph"), dph_edit->text());
    q.dateRange(QStringLiteral("rq"), rq1->value(), rq2->value());
    if (zt_cmb->currentText() == S("已审核")) q.where(QStringLiteral("zt = '2'"));
    if (zt_cmb->currentText() == S("未审核")) q.where(QStringLiteral("zt = '1'"));
    q.orderBy(QStringLiteral("rq desc"));
    return q;
}

void Tfpxgmlf::OpenClick() {
    if (!HasRows(dataSet())) return;
    // The pointer frees the form on every way out. The cast gives null both for a missing form and
    // for one that is not a dialog, so one check covers both.
    std::unique_ptr<QWidget> form(Forms().create(QStringLiteral("Tfpxgnrf")));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    // Set before the dialog runs, so that the form can already see it when it appears.
    dialog->setProperty("ReviewMode", true);
    ExecModal(*dialog);
}

void Tfpxgmlf::DeleteClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // The comparison is by text: an empty state or "1" sorts below "2" and may be deleted.
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() >= QLatin1String("2")) {
        MessageBox(S("对不起，该单据已审核不能删除！           "), S("警告信息"), MsgIcon::Warning);
        return;
    }
    if (MessageBox(S("确认要删除选中的单据吗？                "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo},
                   mbNo) != mbYes)
        return;
    if (!DeleteOnServer(*ds)) {
        // The refused request comes back into the list.
        MessageBox(S("单据删除出错，请重试。            "), S("出错信息"), MsgIcon::Error);
        return;
    }
    MessageBox(S("单据删除成功！            "), S("提示信息"), MsgIcon::Information);
}

} // namespace tarvik
