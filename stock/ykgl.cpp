/*
 * Searches the dealer's stock moves and opens, creates, deletes, exports or prints them.
 * buildQuery() turns the filter boxes into the query of the list, whose rows live in the data
 * module's cds_ykgl. Opening and creating first put that data set into edit or append state and
 * then show the dialog registered as Tkcykf, which is passed a mode and perhaps a caption but no
 * record. Deleting works on the current row and sends the change at once. Closing the window
 * closes the data set.
 */
#include "stock/ykgl.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"
#include "platform/text/utf8.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace tarvik {

namespace {


} // namespace

Tykglf::Tykglf(QWidget* parent)
    : ListForm({.formName = QStringLiteral("ykglf"),
                .caption = S("移库管理"),
                .dataSet = dm->cds_ykgl,
                .layoutKey = QStringLiteral("ykgl"),
                .keyFields = QStringLiteral("zyh")},
               parent) {
    const QDate today = ServerToday();
    ksrq = addFilter(S("日期"), new DBDateEdit);
    ksrq->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
    jsrq = addFilter(S("至"), new DBDateEdit);
    jsrq->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    dph_edit = addFilter(S("底盘号"), new QLineEdit);
    UpperCaseInput(dph_edit);
    fgsh_cmb = addFilter(S("销售网点"), new DBComboBox);
    FillOnOpen(fgsh_cmb, [] {
        return DistinctValues(StockSql("yk_outlets"), {{QStringLiteral("jxsh"), DealerCode}}, true);
    });
    // With a branch code set, the outlet filter is preset to it and locked, so a search finds just
    // the moves that leave or enter that outlet.
    if (!BranchCode.isEmpty()) {
        fgsh_cmb->setText(BranchCode);
        fgsh_cmb->setEnabled(false);
    }
    SearchAction =
        addAction({.caption = S("检索"), .rightCode = QStringLiteral("B050601")}, [this] { search(); });
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B050602")},
                           [this] { open_btnClick(); });
    NewAction = addAction({.caption = S("新建")}, [this] { new_btnClick(); });
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B050605")}, [this] {
        if (HasRows(dataSet())) exportList();
    });
    DeleteAction = addAction({.caption = S("删除")}, [this] { delete_btnClick(); });
    PrintAction = addAction({.caption = S("打印")}, [this] {
        if (HasRows(dataSet())) printList();
    });
    CloseAction = addCloseAction(S("关闭"));
    grid()->setColumns({{"zt", S("状态")},
                        {"dph", S("底盘号")},
                        {"xh", S("车型")},
                        {"pzlx", S("配置")},
                        {"ys", S("颜色")},
                        {"xsj", S("价格")},
                        {"xz", S("性质")},
                        {"yfdbh", S("原销售网点")},
                        {"yfgsjc"},
                        {"xfdbh", S("新销售网点")},
                        {"xfgsjc"},
                        {"ykw", S("原仓库")},
                        {"xkw", S("移往仓库")},
                        {"ckr", S("移出库经办人")},
                        {"cksj", S("出库时间")},
                        {"rkr", S("移入库经办人")},
                        {"rksj", S("入库时间")},
                        {"czy1", S("移出库操作员")},
                        {"czy2", S("移入库操作员")},
                        {"memo", S("备注")}});
    grid()->setToolTip(S("双击鼠标打开"));
    // The status is red whatever its value; the name is compared without regard to case, so ZT
    // matches too.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) == 0)
            style.foreground = Qt::red;
    });
    // Runs the action instead of calling open_btnClick(), which keeps the double click on the same
    // path as the button and its right code.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

bool Tykglf::searchEnabled() const {
    return SearchAction->isEnabled();
}

void Tykglf::setSearchEnabled(bool on) {
    // Switches the action only; new_btnClick() calls search() directly and does not depend on it.
    SearchAction->setEnabled(on);
}

QueryBuilder Tykglf::buildQuery() {
    QueryBuilder q(StockSql("yk_search"), {{QStringLiteral("jxsh"), DealerCode}});
    // Comparing the first eight characters of cksj keeps a move of the last day in range: 20261217
    // followed by a time would sort after 20261217 as text. A move with an empty cksj fails the
    // from-date term. The outlet is matched against both the old and the new one, through one
    // parameter used twice.
    q.optional(QStringLiteral("substr(cksj, 1, 8) >= :ksrq"), QStringLiteral("ksrq"),
               ValueOrNull(ksrq->value()))
        .optional(QStringLiteral("substr(cksj, 1, 8) <= :jsrq"), QStringLiteral("jsrq"),
                  ValueOrNull(jsrq->value()))
        .optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"),
                  Contains(dph_edit->text().trimmed()))
        .optional(QStringLiteral("(yfdbh = :fd or xfdbh = :fd)"), QStringLiteral("fd"),
                  ValueOrNull(fgsh_cmb->text()));
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

void Tykglf::openDialog(const QString& mode, const QString& caption) {
    // The holder owns the dialog and deletes it on return. If the registry gives nothing, or a
    // widget that is no QDialog, the cast yields null and nothing is shown.
    std::unique_ptr<QWidget> holder{Forms().create(QStringLiteral("Tkcykf"))};
    auto* d = qobject_cast<QDialog*>(holder.get());
    if (!d) return;
    // Set by property name, so this form needs no knowledge of the dialog's class. It has to come
    // before ExecModal(), which returns only after the dialog has closed.
    d->setProperty("EditMode", mode);
    if (!caption.isEmpty()) d->setWindowTitle(caption);
    ExecModal(*d);
}

void Tykglf::open_btnClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // The row must be in edit state before rkr can be written. In status 2 the current operator
    // replaces the name in rkr; in other statuses it stays as it was.
    ds->Edit();
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("2"))
        ds->FieldByName(QStringLiteral("rkr")).SetAsString(OperatorName);
    openDialog(QStringLiteral("edit"), S("移库信息"));
}

void Tykglf::new_btnClick() {
    ClientDataSet* ds = dataSet();
    // A closed data set cannot take a new row, so a search with the current filters opens it
    // first.
    if (!ds->Active()) search();
    ds->Append();
    // The empty caption leaves the dialog its own title.
    openDialog(QStringLiteral("new"), QString());
}

void Tykglf::delete_btnClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    // Compared as text, which suits one-character codes: "2" and "3" are refused, "1" and a blank
    // status go on.
    if (ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() >= QLatin1String("2")) {
        MessageBox(S("对不起，该单据已审核不能删除！           "), S("警告信息"), MsgIcon::Warning);
        return;
    }
    if (MessageBox(S("确认要删除选中的单据吗？                "), S("警告信息"), MsgIcon::Question,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return;
    // Delete() only records the removal on the client; ApplyChanges() sends it. If that fails,
    // CancelUpdates() drops the pending change and the row returns to the list.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        ds->CancelUpdates();
        MessageBox(S("单据删除出错，请重试。            "), S("出错信息"), MsgIcon::Error);
        return;
    }
    MessageBox(S("单据删除成功！            "), S("提示信息"), MsgIcon::Information);
}

void Tykglf::closeEvent(QCloseEvent* event) {
    dm->cds_ykgl->Close();
    ListForm::closeEvent(event);
}

} // namespace tarvik
