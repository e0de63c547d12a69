/*
 * Lists the dealer's staff with search filters and offers the actions on them: editing, salary
 * months, deletion, text messages, the reporting tree, import and export. The list, the editor it
 * opens and the salary dialog share dm->zy_cds, and its current row decides which person an action
 * concerns. A search goes from RunSearch to the base class, for which buildQuery supplies the
 * statement with the filter values and afterSearch the row count. The two dialogs at the end load
 * their data in their constructors and write nothing back.
 */
#include "organisation/fwzxx.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/fwzzy.h"
#include "organisation/orgsql.h"
#include "organisation/staffimport.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

// Rows are keyed by zydm, while the staff number that is shown and searched is ZYGH. The filters,
// countText and the branch preset must be in place before the closing RunSearch, which already
// uses them. A virtual call made from here reaches this class's overrides and not those of a class
// derived from it.
Tfwzxx::Tfwzxx()
    : ListForm({.formName = QStringLiteral("fwzxx"), .caption = QStringLiteral("员工管理"), .dataSet = dm->zy_cds,
                .keyFields = QStringLiteral("zydm"), .filtersPerRow = 5}) {
    // zy_cds belongs to dm and outlives the form, so it is closed explicitly; the test covers a dm
    // that no longer exists.
    releaseWhenClosed([] {
        if (dm) dm->zy_cds->Close();
    });
    CodeEdit = addFilter(QStringLiteral("员工代码"), new QLineEdit);
    CodeEdit->setObjectName(QStringLiteral("ygdm_edit"));
    NameEdit = addFilter(QStringLiteral("职员名称"), new QLineEdit);
    NameEdit->setObjectName(QStringLiteral("zymc_edit"));
    BranchBox = addFilter(QStringLiteral("网点号"), new DBComboBox);
    BranchBox->setObjectName(QStringLiteral("fgsh_box"));
    BranchBox->setDropDownFill([] { return OrgColumn("outlet_codes", {{QStringLiteral("jxsh"), DealerCode}}); });
    PositionBox = addFilter(QStringLiteral("职务"), new DBComboBox);
    PositionBox->setObjectName(QStringLiteral("zw_box"));
    PositionBox->setDropDownFill([] { return OrgColumn("positions", {}); });
    ImportMode = addFilter(QStringLiteral("导入模式"), new QComboBox);
    ImportMode->setObjectName(QStringLiteral("drms_box"));
    // ImportStaff compares the item text, so both places must change together. The first item
    // becomes current by itself, which makes overwriting the preset mode.
    ImportMode->addItems({QStringLiteral("覆盖导入"), QStringLiteral("跳过导入")});

    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"ZYGH", "员工代码"},
                        {"zymc", "职员名称"},
                        {"zw", "职务"},
                        {"lxdh", "联系电话", 120},
                        {"sj", "手机"},
                        {"xb", "性别"},
                        {"dzrq", "到职日期"},
                        {"zt", "状态"},
                        {"lzrq", "离职日期"},
                        {"pic", "照片"},
                        {"ssld", "所属领导"},
                        {"jbgz", "基本工资"},
                        {"fgsh", "网点编号"},
                        {"fgsjc", "网点简称"}});
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        // Lower case makes the comparisons independent of how the data set spells its field names.
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("zt")) {
            // Any value but "1" counts as having left, an empty one included. Tfwzzy::Save writes
            // "1" or "0" according to the leaving date.
            const bool employed = c.value.toString().trimmed() == QLatin1String("1");
            style.text = employed ? QStringLiteral("在职") : QStringLiteral("离职");
            if (!employed) style.foreground = Qt::red;
        } else if (name == QLatin1String("pic")) {
            // Puts a tick in place of the picture bytes. Up to 100 bytes count as no photo, so 100
            // bytes show blank and 101 show the tick.
            style.text = c.value.toByteArray().size() > 100 ? QStringLiteral("√") : QString();
        }
    });
    connect(grid(), &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(dataSet(), QStringLiteral("zy_index"), field); });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] {
        if (HasRows()) RunAction({}, [this] { OpenEditor(QStringLiteral("xg")); });
    });
    countText = [](int rows) { return QStringLiteral("职员共【 %1 】人").arg(rows); };

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    // "xj" makes the editor append a new row; with any other mode it edits the current one, which
    // is why 打开 asks HasRows first and 新建 does not.
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B070101")},
                          [this] { OpenEditor(QStringLiteral("xj")); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070102")}, [this] {
        if (HasRows()) OpenEditor(QStringLiteral("xg"));
    });
    SalaryAction = addAction({.caption = QStringLiteral("薪资"), .rightCode = QStringLiteral("B070103")}, [this] {
        Tygxzqkf salary(this);
        ExecModal(salary);
    });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B070104")},
                             [this] { DeleteStaff(); });
    SmsAction = addAction({.caption = QStringLiteral("短信"), .rightCode = QStringLiteral("B070105")}, [this] {
        if (HasRows()) ShowListTextMessage(dataSet(), "zydm", "lxdh", "zymc");
    });
    TreeAction = addAction({.caption = QStringLiteral("隶属"), .rightCode = QStringLiteral("B070106")}, [this] {
        if (!HasRows()) return;
        Tzylsf tree(this);
        ExecModal(tree);
    });
    TemplateAction = addAction({.caption = QStringLiteral("模板")}, [] { WriteStaffImportTemplate(); });
    ImportAction = addAction({.caption = QStringLiteral("导入")}, [this] { ImportStaff(); });
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        if (HasRows()) ExportGridToFile(dataSet(), grid());
    });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));

    setWindowState(windowState() | Qt::WindowMaximized);
    // An operator with a branch code is held to that branch: the filter is filled and locked
    // before the first search, so that search is already limited. With a blank code the box stays
    // free.
    if (!BranchCode.trimmed().isEmpty()) {
        BranchBox->setText(BranchCode.trimmed());
        BranchBox->setEnabled(false);
    }
    RunSearch();
}

Tfwzxx::~Tfwzxx() = default;

// The order matters: IsEmpty is asked only of an open data set.
bool Tfwzxx::HasRows() const {
    return dataSet()->Active() && !dataSet()->IsEmpty();
}

// The dealer code is bound in the base statement, and the four filters are added as optional
// conditions. Number and name are matched from the start; outlet and position are compared whole,
// with rtrim on the column so that a stored "A01  " still equals "A01".
QueryBuilder Tfwzxx::buildQuery() {
    QueryBuilder q(OrgSql("staff_search"), {{QStringLiteral("fwzh"), DealerCode}});
    q.optional(QStringLiteral("ZYGH like :zygh"), QStringLiteral("zygh"), StartsWith(CodeEdit->text()));
    q.optional(QStringLiteral("zymc like :zymc"), QStringLiteral("zymc"), StartsWith(NameEdit->text()));
    q.optional(QStringLiteral("rtrim(fgsh) = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchBox->text()));
    q.optional(QStringLiteral("rtrim(zw) = :zw"), QStringLiteral("zw"), ValueOrNull(PositionBox->text()));
    q.orderBy(QStringLiteral("ZYGH"));
    return q;
}

// With 12 rows the label reads "职员共【 12 】人".
void Tfwzxx::afterSearch() {
    countLabel()->setText(countText(dataSet()->RecordCount()));
}

void Tfwzxx::RunSearch() {
    search();
}

// The editor works on the same zy_cds as the grid, so nothing has to be handed back when it
// closes. It lives on the stack and is gone once ExecModal returns.
void Tfwzxx::OpenEditor(const QString& mode) {
    Tfwzzy editor(mode, this);
    ExecModal(editor);
}

void Tfwzxx::DeleteStaff() {
    ClientDataSet* staff = dataSet();
    if (!HasRows()) return;
    // mbNo is the preset answer, so confirming without reading does not delete.
    if (MessageBox(QStringLiteral("确定要删除该职员吗？             "), QStringLiteral("警告信息"), MsgIcon::Warning,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return;
    // Delete takes the row out of the local data set; the server learns of it through
    // ApplyChanges.
    staff->Delete();
    if (!ApplyChanges(*staff)) {
        MessageBox(QStringLiteral("数据保存出错，请修改。            "), QStringLiteral("出错信息"), MsgIcon::Error);
        return;
    }
    MessageBox(QStringLiteral("删除职员成功。           "), QStringLiteral("提示信息"), MsgIcon::Information);
}

void Tfwzxx::ImportStaff() {
    const QString path = OpenFileDialog(QStringLiteral("Excel文档（*.xls;*.xlsx）|*.xls;*.xlsx"));
    // An empty path means that no file was chosen, and LastImportResult keeps its earlier value.
    if (path.trimmed().isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, an exception from the import included.
    // Override cursors are stacked in Qt, so a missed restore would leave the wait cursor on.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    LastImportResult = ImportStaffWorkbook(path, ImportMode->currentText() == QStringLiteral("覆盖导入"),
                                           *dataSet(), *dm->cds_tmp);
    // An empty result path means there is no workbook to show.
    if (!LastImportResult.isEmpty()) ShellOpen(LastImportResult);
}

// Reads name and code from the current row of zy_cds, so the list must stand on the wanted person
// before the dialog is built.
Tygxzqkf::Tygxzqkf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ygxzqkf"));
    ClientDataSet* staff = dm->zy_cds;
    setWindowTitle(OrgText(staff, "zymc"));
    auto* outer = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(dm->cds_zyxj);
    Grid->setColumns({{"yd", "月度"}, {"jbgz", "基本工资"}, {"jj", "奖金"}, {"fl", "福利"}, {"qt", "其他"},
                      {"kk", "扣款"}, {"hj", "合计"}});
    outer->addWidget(Grid);
    // The data set outlives the dialog and may still hold the months of the person shown before.
    dm->cds_zyxj->Close();
    OpenWith(*dm->cds_zyxj, OrgSql("salary_months"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("fgsh"), BranchCode},
              {QStringLiteral("zymc"), OrgText(staff, "zymc")},
              {QStringLiteral("zydm"), OrgText(staff, "zydm")}});
}

Tzylsf::Tzylsf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zylsf"));
    setWindowTitle(QStringLiteral("员工隶属"));
    auto* outer = new QVBoxLayout(this);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("tree"));
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(Tree);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
    // ssld holds the leader's name, not a code, so the tree links it to zymc. The dealer code is
    // bound as a parameter to the added condition.
    FillTreeFromTable(Tree, QStringLiteral("zyxx"), QStringLiteral("ssld"), QString(), QStringLiteral("zymc"),
                      QStringLiteral(" and fwzh = :fwzh"), dm->cds_tmp, {{QStringLiteral("fwzh"), DealerCode}});
    ExpandTree();
}

// Opens the first level only; deeper branches stay folded until the operator opens them. It has to
// run after the tree is filled, since it walks the existing items.
void Tzylsf::ExpandTree() {
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        Tree->topLevelItem(i)->setExpanded(true);
}

} // namespace tarvik
