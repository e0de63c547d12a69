/*
 * Lists one dealer's advertising budgets between two years and shows the chosen row in a dialog
 * that takes no typing. The list's constructor sets up data set, year filters, columns and
 * actions, and buildQuery() turns the filter boxes into bounds for the search. Opening a row hands
 * the list's own data set to the dialog, whose boxes are bound to it, so both share one current
 * record.
 */
#include "programmes/ggys.h"

#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "programmes/plansql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Reads dm at once, so the data module must exist before the form is built. The labels declared
// here belong to the fields and are separate from the column titles the form gives its grid.
ClientDataSet* budgetSet(QObject* owner) {
    auto* ds = new ClientDataSet(QStringLiteral("cds_ggys"), owner);
    ds->SetProviderName(QStringLiteral("dsp_pub"));
    ds->SetRemoteServer(dm->SocketConnection1);
    const std::pair<const char*, const char*> labels[] = {{"nf", "年份"},     {"jxsh", "经销商号"}, {"fgsh", "分公司号"},
                                                          {"gglx", "广告类型"}, {"bm", "部门"},       {"je", "金额"},
                                                          {"czymc", "操作员名称"}, {"rq", "日期"},  {"memo", "备注"}};
    for (const auto& [field, label] : labels)
        ds->DeclareField(QLatin1String(field)).SetDisplayLabel(QString::fromUtf8(label));
    return ds;
}

QLineEdit* yearEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    // Takes digits only; a place not filled counts as blank, and text() leaves blanks out, so an
    // untouched box reads as empty.
    e->setInputMask(QStringLiteral("9999;_"));
    e->setMaximumWidth(60);
    return e;
}

} // namespace

// The data set is made without an owner because the base class needs it before this object can
// serve as a parent.
Tggysf::Tggysf()
    : ListForm({.formName = QStringLiteral("ggysf"), .caption = QStringLiteral("广告预算"), .dataSet = budgetSet(nullptr),
                .keyFields = QStringLiteral("nf;fgsh"), .filtersPerRow = 2}) {
    // From here on the form owns the data set and deletes it with itself.
    dataSet()->setParent(this);
    YearFrom = addFilter(QStringLiteral("年份"), yearEdit("nf1_edt"));
    YearTo = addFilter(QStringLiteral("至"), yearEdit("nf2_edt"));
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    // The dealer number has no column, as buildQuery() passes the same DealerCode for every
    // search.
    grid()->setColumns({{QStringLiteral("fgsh"), QStringLiteral("分公司号")},
                        {QStringLiteral("nf"), QStringLiteral("年份")},
                        {QStringLiteral("bm"), QStringLiteral("部门")},
                        {QStringLiteral("gglx"), QStringLiteral("广告类型")},
                        {QStringLiteral("je"), QStringLiteral("金额")},
                        {QStringLiteral("czymc"), QStringLiteral("操作员")},
                        {QStringLiteral("rq"), QStringLiteral("日期")},
                        {QStringLiteral("memo"), QStringLiteral("备注")}});
    countText = [](int rows) { return QStringLiteral("共计[ %1 ]条记录").arg(rows); };
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B060905")}, [this] { search(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B060901")}, [this] { openBudget(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // A double click runs the same action as the button, the one that carries the right code.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

void Tggysf::firstShown() {
    // The first four characters of the server date are the year; the upper box stays blank.
    YearFrom->setText(ServerDate.left(4));
}

// Both bounds are inclusive: 2023 and 2024 ask for these two years, and the same year in both
// boxes asks for that year alone. A blank box goes through ValueOrNull().
QueryBuilder Tggysf::buildQuery() {
    QueryBuilder q(ProgrammeSql("budgets"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("nf >= :nf1"), QStringLiteral("nf1"), ValueOrNull(YearFrom->text()));
    q.optional(QStringLiteral("nf <= :nf2"), QStringLiteral("nf2"), ValueOrNull(YearTo->text()));
    return q;
}

void Tggysf::openBudget() {
    // Without a row there is nothing for the dialog to show.
    if (!HasRows(dataSet())) return;
    dataSet()->Edit();
    // The dialog can live on the stack because the modal call returns only once it is closed.
    Tggysnrf dialog(dataSet(), this);
    ExecModal(dialog);
}

Tggysnrf::Tggysnrf(ClientDataSet* budgets, QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("ggysnrf"));
    setWindowTitle(QStringLiteral("广告预算"));
    watchDataSet(budgets);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The dialog has no command that stores a change, so that it offers none: every box shows the
    // budget and takes no typing (what was typed would stay in the list's change log, never saved).
    struct Box {
        const char *caption, *field;
        // A field with codes gets a combo box, one without gets a text box.
        QStringList codes;
    };
    const Box boxes[] = {{"经销商号", "jxsh", {}},
                         {"分公司号", "fgsh", {}},
                         {"部门", "bm", {QStringLiteral("销售"), QStringLiteral("服务")}},
                         {"广告类型", "gglx", {QStringLiteral("广告费"), QStringLiteral("宣传费")}},
                         {"*预算年份", "nf", {}},
                         {"日期", "rq", {}},
                         {"操作员", "czymc", {}},
                         {"金额", "je", {}},
                         {"备注", "memo", {}}};
    int row = 0;
    for (const Box& b : boxes) {
        auto* label = new QLabel(QString::fromUtf8(b.caption), this);
        // A leading '*' is a marker and not part of the caption: it is cut off and drawn as a red
        // star. Testing one byte is enough, as '*' cannot occur inside a multi-byte UTF-8
        // character.
        if (b.caption[0] == '*') {
            label->setText(QStringLiteral("<span style='color:red'>*</span>") + QString::fromUtf8(b.caption + 1));
        }
        QWidget* control = CreateBoundControl(
            budgets, {.field = QLatin1String(b.field), .editor = b.codes.isEmpty() ? Editor::Text : Editor::Combo,
                      .codes = b.codes, .readOnly = true},
            this);
        // The cast gives null for a control that is not a line edit, such as a combo box, which
        // then gets no length limit.
        if (auto* e = qobject_cast<QLineEdit*>(control)) {
            if (QLatin1String(b.field) == QLatin1String("nf")) e->setMaxLength(4);
            if (QLatin1String(b.field) == QLatin1String("je")) e->setMaxLength(21);
        }
        grid->addWidget(label, row, 0, Qt::AlignRight);
        // The row advances only here, after the label has used it, so label and control share a
        // line.
        grid->addWidget(control, row++, 1);
    }
}

} // namespace tarvik
