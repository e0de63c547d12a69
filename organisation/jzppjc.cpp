/*
 * Lists a dealer's weekly reports on competing brands and edits one of them at a time. List and
 * editor share dm2->cds_jzppjc: the list appends a row or puts the current one into edit, then
 * opens the editor on it. The editor's OpenMode must be set before it runs, since it decides
 * whether saving draws a new report number. After a save the editor itself has the list refreshed,
 * so the list's methods do nothing more once the dialog closes.
 */
#include "organisation/jzppjc.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

namespace tarvik {

Tjzppjcf::Tjzppjcf()
    : ListForm({.formName = QStringLiteral("jzppjcf"),
                .caption = QStringLiteral("竞争品牌监测周报"),
                .dataSet = dm2->cds_jzppjc,
                .keyFields = QStringLiteral("zyh"),
                .filtersPerRow = 3}) {
    FromMonth = addFilter(QStringLiteral("监测月份"), NewMonthEdit("yf1_edit"));
    ToMonth = addFilter(QStringLiteral("至"), NewMonthEdit("yf2_edit"));
    auto* week = new QWidget;
    auto* line = new QHBoxLayout(week);
    line->setContentsMargins(0, 0, 0, 0);
    WeekBox = new QComboBox(week);
    WeekBox->setObjectName(QStringLiteral("zs_box"));
    // The text "所有" doubles as the mark for no week filter: buildQuery compares against it, so
    // both places must keep the same wording.
    WeekBox->addItems({QStringLiteral("所有"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4")});
    line->addWidget(WeekBox);
    line->addWidget(new QLabel(QStringLiteral("周"), week));
    addFilter(QStringLiteral("第"), week);

    // The helper creates the buttons and ties three of them to the methods below. They are then
    // copied into the form's own members.
    const ReportListActions actions = AddReportListActions(
        this, QStringLiteral("B0602"), [this] { NewReport(); }, [this] { OpenReport(); },
        [this] { DeleteReport(); });
    SearchAction = actions.search;
    CloseAction = actions.close;
    NewAction = actions.create;
    OpenAction = actions.open;
    DeleteAction = actions.remove;

    grid()->setColumns({{"zyh", "流水号"},
                        {"yf", "监测月份"},
                        {"czymc", "分析专员"},
                        {"rq", "填表日期"},
                        {"zs", "第几周"},
                        {"jcpp", "监测品牌"},
                        {"xh", "车型"},
                        {"hdsj", "活动时间"},
                        {"hdlx", "活动类型"}});
    grid()->setFocus();
}

// The dealer's code is a fixed condition, and the others apply when filled in. An empty month
// becomes null and its condition is left out. With 202401, 202403 and week 2, the query asks for
// yf >= 202401, yf <= 202403 and zs = 2, both months included.
QueryBuilder Tjzppjcf::buildQuery() {
    QueryBuilder q(ReportSql("jzppjc_search"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("yf >= :yf1"), QStringLiteral("yf1"), ValueOrNull(MonthText(FromMonth)));
    q.optional(QStringLiteral("yf <= :yf2"), QStringLiteral("yf2"), ValueOrNull(MonthText(ToMonth)));
    if (WeekBox->currentText() != QStringLiteral("所有"))
        q.where(QStringLiteral("zs = :zs"), {{QStringLiteral("zs"), WeekBox->currentText()}});
    return q;
}

// The row exists with its defaults before the editor opens. The month is cut from the date,
// 20240315 giving 202403, the same form the month filters compare with. The number zyh is left out
// here, because beforeApply supplies it when the report is saved.
void Tjzppjcf::NewReport() {
    AppendReport(dataSet(), "jzppjc_empty",
                 {{"yf", ServerDateCompact.left(6)},
                  {"rq", ServerDateCompact},
                  {"jxsh", DealerCode},
                  {"jxsjc", DealerShortName},
                  {"czymc", OperatorName}});
    Tjzppjcnrf editor(this);
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

// With an empty list nothing is opened. The mode "edit" makes beforeApply leave the report's
// existing number alone.
void Tjzppjcf::OpenReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    ds->Edit();
    Tjzppjcnrf editor(this);
    editor.OpenMode = QStringLiteral("edit");
    ExecModal(editor);
}

// The helper gets the question, both outcome messages and this form as the owner of its dialogs;
// an empty list returns before anything is asked.
void Tjzppjcf::DeleteReport() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    DeleteCurrentReport(ds, QStringLiteral("确认要删除这份监测周报吗？"),
                        QStringLiteral("该份监测周报删除失败，请重试。"),
                        QStringLiteral("该份监测周报删除成功。"), "jzppjc_empty", this);
}

Tjzppjcnrf::Tjzppjcnrf(QWidget* parent) : DocumentForm(dm2->cds_jzppjc, parent) {
    setObjectName(QStringLiteral("jzppjcnrf"));
    setWindowTitle(QStringLiteral("竞争品牌监测周报"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    // The 0 in the mask keeps the slashes out of the stored value: the field holds 20240315 and
    // the box shows 2024/03/15.
    addField({.field = QStringLiteral("rq"),
              .label = QStringLiteral("填表日期"),
              .readOnly = true,
              .editMask = QStringLiteral("9999/99/99;0; ")});
    addField({.field = QStringLiteral("czymc"), .label = QStringLiteral("分析专员"), .readOnly = true});
    // The required fields are checked in the order they are added, so moving week, brand or type
    // changes which message the operator sees first.
    addField({.field = QStringLiteral("zs"),
              .label = QStringLiteral("第几周"),
              .required = true,
              .codes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
              .requiredMessage = QStringLiteral("请选择第几周．")});
    addField({.field = QStringLiteral("jcpp"),
              .label = QStringLiteral("监测品牌"),
              .required = true,
              .requiredMessage = QStringLiteral("监测品牌不能为空．")});
    addField({.field = QStringLiteral("hdlx"),
              .label = QStringLiteral("活动类型"),
              .required = true,
              .codes = {QStringLiteral("新品上市"), QStringLiteral("降价促销"), QStringLiteral("推广活动")},
              .requiredMessage = QStringLiteral("请选择竞争品牌的活动类型．")});
    addField({.field = QStringLiteral("hdsj"), .label = QStringLiteral("活动时间")});
    addField({.field = QStringLiteral("xh"), .label = QStringLiteral("车型")});
    FieldSection(this, 1);
    addField({.field = QStringLiteral("hdms"), .label = QStringLiteral("简述"), .editor = Editor::Memo});
    setSaveWords(
        {.failed = QStringLiteral("信息保存失败，请重试。"), .saved = QStringLiteral("信息保存成功。")});
}

// The platform's save: week, brand and type required in that order, a new row numbered after the
// checks, the outcome told, the list read again.
void Tjzppjcnrf::Save() {
    save();
}

// The number is drawn here, after the required fields have passed, so an incomplete form uses none
// up. A report opened for editing returns early and keeps its own number.
void Tjzppjcnrf::beforeApply() {
    ClientDataSet* ds = master();
    if (OpenMode != QLatin1String("new")) return;
    const QString number = DrawWorkNumber(QStringLiteral("jzppjc"), ServerDateCompact);
    // A field can be assigned only while the row is in edit or insert, and the row may already
    // have been posted by the time this hook runs.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("zyh")).SetAsString(number);
}

// The parent is the list that opened the editor, passed in as this by NewReport and OpenReport.
void Tjzppjcnrf::afterSave() {
    RefreshReportList(master(), "jzppjc_empty", parentWidget());
}

} // namespace tarvik
