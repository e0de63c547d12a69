/*
 * Shows one dealer's market analysis reports in a list and edits one at a time in a modal form,
 * both on the shared dm->cds_scfx, with no copy in between. The list holds some fields read-only
 * on that data set, lifts this before it opens the editor and sets it again when the modal call
 * returns. A report moves one way: Save numbers a new one with status 0 and enables Confirm, which
 * writes status 1. From then on the list refuses to delete it and opens it with Save disabled.
 */
#include "organisation/scfx.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The cells the list shows read-only; the editor and the list's own writes lift it while they work.
const QStringList kReportReadOnly = {QStringLiteral("zyh"), QStringLiteral("bgyf"), QStringLiteral("czy"),
                                     QStringLiteral("tbrq"), QStringLiteral("zt")};

// The flag sits on the fields of the shared data set, so it holds for whatever is bound to them. A
// closed data set is passed over silently: a call before the first search has no effect and must
// be repeated once rows are open.
void setReportFieldsReadOnly(bool on) {
    ClientDataSet* ds = dm->cds_scfx;
    for (const QString& name : kReportReadOnly)
        if (Field* f = ds->Active() ? ds->FindField(name) : nullptr) f->SetReadOnly(on);
}

// Reads the current row; an empty status, or anything but 1, counts as unconfirmed.
bool reportConfirmed() {
    return OrgText(dm->cds_scfx, "zt") == QLatin1String("1");
}

// Edit is called from browse state only, so a row being appended stays an insert. Nothing is
// posted here: the caller posts once after its last field.
void putReport(const char* field, const QVariant& value) {
    ClientDataSet* ds = dm->cds_scfx;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromUtf8(field)).SetValue(value);
}

} // namespace

Tscfxf::Tscfxf()
    : ListForm({.formName = QStringLiteral("scfxf"),
                .caption = QStringLiteral("市场分析报告"),
                .dataSet = dm->cds_scfx,
                .keyFields = QStringLiteral("zyh")}) {
    FromMonth = addFilter(QStringLiteral("报告月份"), NewMonthEdit("ksyf_edit"));
    ToMonth = addFilter(QStringLiteral("至"), NewMonthEdit("jsyf_edit"));
    grid()->setColumns({{"zyh", "报告编号"},
                        {"bgyf", "报告月份"},
                        {"czy", "报告人"},
                        {"tbrq", "报告日期"},
                        {"zt", "状态"},
                        {"qrr", "确认人"},
                        {"qrrq", "确认日期"}});
    grid()->setEditable(true);
    // The status is worded only while painting: 0 gives 未确认, 1 gives 已确认, anything else, null
    // included, an empty text. The stored code stays as it is for reportConfirmed to compare.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        const QString code = c.value.toString().trimmed();
        style.text = code == QLatin1String("0")   ? QStringLiteral("未确认")
                     : code == QLatin1String("1") ? QStringLiteral("已确认")
                                                  : QString();
        style.foreground = Qt::red;
    });
    connect(grid(), &DataGrid::titleClicked, this, [this](const QString& field) {
        SortDataSetByColumn(dataSet(), QStringLiteral("scfx_sort"), field);
    });
    grid()->setTitleSort(false);
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B060101")},
                             [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B060102")},
                          [this] { NewReport(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B060103")},
                           [this] { OpenReport(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B060104")},
                             [this] { DeleteReport(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunAction({}, [this] { OpenReport(); }); });
    setReportFieldsReadOnly(true);
}

// The data set outlives the list, so the read-only flags must not be left on it; dm is tested
// because the data module may already be gone.
Tscfxf::~Tscfxf() {
    if (dm) setReportFieldsReadOnly(false);
}

// The dealer number is bound every time, the month limits are optional conditions. Months are
// compared as yyyymm, so 202401 to 202403 takes in January, February and March, both ends
// included.
QueryBuilder Tscfxf::buildQuery() {
    QueryBuilder q(ReportSql("scfx_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("bgyf >= :ksyf"), QStringLiteral("ksyf"), ValueOrNull(MonthText(FromMonth)));
    q.optional(QStringLiteral("bgyf <= :jsyf"), QStringLiteral("jsyf"), ValueOrNull(MonthText(ToMonth)));
    return q;
}

void Tscfxf::RunSearch() {
    search();
    setReportFieldsReadOnly(true);
}

void Tscfxf::NewReport() {
    ClientDataSet* ds = dm->cds_scfx;
    // Without an earlier search there is no open data set to append to, so an empty one is opened
    // first.
    if (!ds->Active()) OpenWith(*ds, ReportSql("scfx_empty"));
    // Must come before AppendReport, which fills bgyf, tbrq and czy, three of the fields held
    // read-only. On 20240315 the report month becomes 202403 and the report date 20240315.
    setReportFieldsReadOnly(false);
    AppendReport(ds, "scfx_empty",
                 {{"bgyf", ServerDateCompact.left(6)}, {"tbrq", ServerDateCompact}, {"czy", OperatorName}});
    Tscfxnrf editor(this);
    editor.EditMode = QStringLiteral("new");
    ExecModal(editor);
    setReportFieldsReadOnly(true);
}

void Tscfxf::OpenReport() {
    ClientDataSet* ds = dm->cds_scfx;
    if (!HasRows(dm->cds_scfx)) return;
    setReportFieldsReadOnly(false);
    if (ds->State() == dsBrowse) ds->Edit();
    Tscfxnrf editor(this);
    editor.EditMode = QStringLiteral("edit");
    // A confirmed report still opens, but as Confirm starts disabled too, neither button can write
    // it.
    if (reportConfirmed()) editor.SaveAction->setEnabled(false);
    ExecModal(editor);
    setReportFieldsReadOnly(true);
}

void Tscfxf::DeleteReport() {
    ClientDataSet* ds = dm->cds_scfx;
    if (!HasRows(dm->cds_scfx)) return;
    if (reportConfirmed()) {
        Say(QStringLiteral("该市场分析报告已经确认不能删除。"));
        return;
    }
    DeleteCurrentReport(ds, QStringLiteral("确认要删除这份市场分析报告吗？"),
                        QStringLiteral("该份市场分析报告删除失败，请重试。"),
                        QStringLiteral("该份市场分析报告删除成功。"), "scfx_empty", this);
    setReportFieldsReadOnly(true);
}

Tscfxnrf::Tscfxnrf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("scfxnrf"));
    setWindowTitle(QStringLiteral("市场分析报告"));
    ClientDataSet* ds = dm->cds_scfx;
    watchDataSet(ds);
    auto* outer = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, outer);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    ConfirmAction = AddToolAction(this, bar, QStringLiteral("确认"), [this] { Confirm(); });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    // Only a successful Save enables this, so a report saved in an earlier opening has to be saved
    // once more before it can be confirmed.
    ConfirmAction->setEnabled(false);
    auto* head = new QGridLayout;
    outer->addLayout(head);
    const auto bound = [&](const char* field, const FieldSpec& decl) {
        QWidget* c = CreateBoundControl(ds, decl, this);
        controls_.insert(QString::fromUtf8(field), c);
        return c;
    };
    head->addWidget(new QLabel(QStringLiteral("报告月份"), this), 0, 0);
    // The 0 in the mask's second part keeps the slash out of the stored value: 2024/03 on the
    // screen is 202403 in the field, the same form that NewReport writes and the search compares.
    head->addWidget(bound("bgyf", {.field = QStringLiteral("bgyf"),
                                   .editor = Editor::Text,
                                   .editMask = QStringLiteral("9999/99;0; ")}),
                    0, 1);
    head->addWidget(new QLabel(QStringLiteral("报告日期"), this), 0, 2);
    head->addWidget(
        bound("tbrq", {.field = QStringLiteral("tbrq"), .editor = Editor::Text, .readOnly = true}), 0, 3);
    head->addWidget(new QLabel(QStringLiteral("报告人"), this), 0, 4);
    head->addWidget(bound("czy", {.field = QStringLiteral("czy"), .editor = Editor::Text, .readOnly = true}),
                    0, 5);
    const std::pair<const char*, const char*> sections[] = {
        {"ddsc", "1、广宣效果监测分析"},
        {"ddzc", "2、销售综合分析"},
        {"qrxs", "3、竞争对手的销量、价格、商务政策、保销活动等"},
        {"jzds", "4、用户特征分析"},
        {"blys", "5、实际销售与目标差异化分析"},
        {"shfw", "6、下月销售目标达成计划"},
        {"qrsc", "7、下月广宣促销计划"},
        {"qtxx", "8、建议、要求及其他"},
    };
    for (const auto& [field, caption] : sections) {
        outer->addWidget(new QLabel(QString::fromUtf8(caption), this));
        QWidget* memo = bound(field, {.field = QString::fromUtf8(field), .editor = Editor::Memo});
        memo->setMinimumHeight(44); // the eight sections fit a 768-pixel screen
        outer->addWidget(memo, 1);
    }
    resize(720, 680);
}

Tscfxnrf::~Tscfxnrf() = default;

// An unknown field name gives null, the default of QHash::value, so callers must test the result.
QWidget* Tscfxnrf::control(const QString& field) const {
    return controls_.value(field);
}

QString Tscfxnrf::getzyh() {
    return DrawWorkNumber(QStringLiteral("jxs_scfxbg"), ServerDateCompact);
}

void Tscfxnrf::Save() {
    ClientDataSet* ds = dm->cds_scfx;
    // Number, dealer and status are set only now, so closing the editor without saving draws no
    // number.
    if (EditMode == QLatin1String("new")) {
        putReport("jxsh", DealerCode);
        putReport("zyh", getzyh());
        putReport("zt", QStringLiteral("0"));
    }
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("分析报告保存失败。"));
        return;
    }
    Say(QStringLiteral("分析报告保存成功。"));
    // Saved once: a second save of a new report would number it again.
    EditMode = QStringLiteral("edit");
    SaveAction->setEnabled(false);
    ConfirmAction->setEnabled(true);
}

void Tscfxnrf::Confirm() {
    ClientDataSet* ds = dm->cds_scfx;
    putReport("qrr", OperatorName);
    putReport("qrrq", ServerDateCompact);
    putReport("zt", QStringLiteral("1"));
    // No state test is needed here: the putReport calls above leave the row in edit state.
    ds->Post();
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("分析报告确认失败。"));
        return;
    }
    Say(QStringLiteral("分析报告确认成功。"));
    accept();
}

} // namespace tarvik
