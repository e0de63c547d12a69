/*
 * Lists a dealer's quotes on one page and the prospects without a quote on another, and starts the
 * quote editor from either. The quotes live in one dataset, with five line tables nested in each
 * quote by its number. A search opens the headers first and afterSearch then attaches the lines;
 * loadQuotes does both in one call. The editor works directly on this dataset, so a row must be
 * appended or put into edit state before the editor is opened.
 */
#include "prospects/gkbjml.h"

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "prospects/gkbjnr.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

// The names serve twice: as the tables to read and as the names under which the editor looks up
// its nested datasets. A change here must be matched in the editor's constructor.
const QStringList& QuoteLineTables() {
    static const QStringList tables{QStringLiteral("gkbjcl"), QStringLiteral("gkbjbx"),
                                    QStringLiteral("gkbjjp"), QStringLiteral("gkbjsp"),
                                    QStringLiteral("gkbjsf")};
    return tables;
}

Tgkbjmlf::Tgkbjmlf(QWidget* parent)
    : VisitListForm(
          {.formName = QStringLiteral("gkbjmlf"),
           .caption = QStringLiteral("顾客商谈报价"),
           .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_gkbjml"), QStringLiteral("dsp_gkbjml")),
           .layoutKey = QStringLiteral("gkbjml"),
           .keyFields = QStringLiteral("zyh")},
          QStringLiteral("查询结果"), parent),
      cds_gkbjml(dataSet()) {
    // Created without an owner for the base class, the dataset is given to the form here.
    cds_gkbjml->setParent(this);
    LabelFields(cds_gkbjml, QuoteLabels());
    // Attached at every opening and skipped when a statement brings no zt. Only the display is
    // decoded: "1" shows as 未审核, "2" as 已审核, anything else as blank, while the code goes on
    // comparing the stored values.
    cds_gkbjml->AfterOpen.connect([](ClientDataSet& ds) {
        if (Field* zt = ds.FindField(QStringLiteral("zt")))
            zt->SetDisplayDecoder([](const QVariant& v) {
                const QString code = v.toString().trimmed();
                return code == QLatin1String("1")   ? QStringLiteral("未审核")
                       : code == QLatin1String("2") ? QStringLiteral("已审核")
                                                    : QString();
            });
    });

    useDates = addFilter(QString(), new QCheckBox(QStringLiteral("提交日期")));
    useDates->setChecked(true);
    addDateRange(QString());
    state = addFilter(QStringLiteral("状态"), new QComboBox);
    // The order counts: buildQuery goes by the index, 1 for unapproved and 2 for approved, and
    // index 0 adds no condition.
    state->addItems({QStringLiteral("所有"), QStringLiteral("未审核"), QStringLiteral("已审核")});

    QVector<GridColumn> cols;
    for (const char* f : {"zyh", "gkjdbh", "zt", "bjrq", "khdw", "dh", "lxr", "lxdh", "dz", "yb", "yjjcrq",
                          "xsy", "hjje", "yfje", "bxgs", "memo"})
        cols.push_back({QString::fromLatin1(f)});
    grid()->setColumns(cols);
    // Double-clicking runs the action, not openQuote itself, so it takes the same route as the
    // button. The action is created further down, which is fine because the pointer is read only
    // at the click.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });

    addPendingProspectsPage(QStringLiteral("未报价潜客"));
    connect(pendingGrid(), &DataGrid::rowDoubleClicked, this, [this] { openAction->run(); });
    countText = [](int rows) { return QStringLiteral("共检索到【 %1 】份纪录").arg(rows); };

    searchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B010401")},
                             [this] { searchShownPage(); });
    newAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B010402")},
                          [this] { newQuote(); });
    openAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B010403")},
                           [this] { openQuote(); });
    deleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B010404")},
                             [this] { deleteQuote(); });
    exportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B010405")},
                             [this] { exportShown(); });
    addCloseAction(QStringLiteral("关闭"));

    showFirstPage();
}

// The base class may refuse to close, so the quotes are released only once the event has been
// accepted.
void Tgkbjmlf::closeEvent(QCloseEvent* event) {
    VisitListForm::closeEvent(event);
    if (event->isAccepted()) cds_gkbjml->Close();
}

// Used twice for one search, for the headers and again in afterSearch for the lines, so it must
// only read the filters and change nothing.
QueryBuilder Tgkbjmlf::buildQuery() {
    QueryBuilder q(TrafficSql("gkbjml_search"), {{QStringLiteral("jxsh"), DealerCode}});
    if (useDates->isChecked()) q.dateRange(QStringLiteral("bjrq"), fromDate()->value(), toDate()->value());
    if (state->currentIndex() == 1) q.where(QStringLiteral("zt = '1'"));
    if (state->currentIndex() == 2) q.where(QStringLiteral("zt = '2'"));
    return q;
}

namespace {

// The lines of the quotes a statement selects, nested in the quotes.
void nestLines(ClientDataSet* quotes, const QString& sql, const Params& params) {
    // The same statement and parameters that selected the quotes select their lines, which are
    // matched to them by zyh. Lines are sorted by bh, except in the vehicle table, where the
    // editor works with a single line.
    QVector<NestedDetail> lines;
    for (const QString& t : QuoteLineTables())
        lines.push_back({t, t == QLatin1String("gkbjcl") ? QString() : QStringLiteral(" order by bh")});
    NestDetails(quotes, QStringLiteral("gkbjml"), sql, params, QStringLiteral("zyh"), lines);
}

} // namespace

// The headers must be open before the lines can be nested in them.
void Tgkbjmlf::loadQuotes(const QString& sql, const Params& params) {
    OpenWith(*cds_gkbjml, sql, params);
    nestLines(cds_gkbjml, sql, params);
}

void Tgkbjmlf::afterSearch() {
    // The search opened the headers; the lines come along for the same quotes.
    const QueryBuilder q = buildQuery();
    nestLines(cds_gkbjml, q.sql(), q.params());
}

void Tgkbjmlf::searchPending() {
    QueryBuilder q(TrafficSql("prospects_without_quote"), {{QStringLiteral("jxsh"), DealerCode}});
    // The date boxes are shared by both pages but test different columns: the quote date on the
    // result page, jqrq here.
    if (useDates->isChecked()) q.dateRange(QStringLiteral("jqrq"), fromDate()->value(), toDate()->value());
    searchPendingProspects(q, SalesManagerSeesEverySalesperson());
}

void Tgkbjmlf::searchShownPage() {
    if (pendingPageShown())
        searchPending();
    else
        searchOnResultTab();
}

// Mode and save permission are set before the dialog runs, because the editor reads OpenMode when
// it is first shown.
void Tgkbjmlf::openEditor(const QString& mode, bool saveEnabled) {
    Tgkbjnrf editor(this);
    editor.OpenMode = mode;
    editor.saveAction->setEnabled(saveEnabled);
    ExecModal(editor);
}

void Tgkbjmlf::newQuote() {
    // Before any search the dataset is closed and has no fields to append to; a statement for this
    // purpose opens it together with its line tables. An open list is kept as it is.
    if (!cds_gkbjml->Active()) loadQuotes(TrafficSql("gkbjml_empty"), {});
    cds_gkbjml->Append();
    // The editor has no box for these three fields, so they are set here.
    for (const char* f : {"xsgsdm", "fxc", "swdb"})
        cds_gkbjml->FieldByName(QString::fromLatin1(f)).SetAsString(QString());
    openEditor(QStringLiteral("new"), true);
}

// The page shown decides: on the pending page a new quote is started from the current prospect,
// otherwise the current quote is opened for editing.
void Tgkbjmlf::openQuote() {
    if (pendingPageShown()) {
        ClientDataSet* p = dm->cds_gkjd;
        if (!p->Active() || p->IsEmpty()) return;
        if (!cds_gkbjml->Active()) loadQuotes(TrafficSql("gkbjml_empty"), {});
        cds_gkbjml->Append();
        // Each pair is the quote's field, then the prospect's. The names differ only for the
        // salesperson: xsy is taken from czy.
        const QVector<QPair<const char*, const char*>> copied{
            {"khdw", "khdw"}, {"xsy", "czy"},   {"dz", "dz"}, {"dh", "dh"},
            {"lxr", "lxr"},   {"lxdh", "lxdh"}, {"yb", "yb"}};
        cds_gkbjml->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        cds_gkbjml->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
        cds_gkbjml->FieldByName(QStringLiteral("bjrq")).SetAsString(TakeServerClock().date);
        cds_gkbjml->FieldByName(QStringLiteral("gkjdbh")).SetAsString(FieldText(p, QStringLiteral("zyh")));
        for (const auto& c : copied)
            cds_gkbjml->FieldByName(QString::fromLatin1(c.first))
                .SetAsString(FieldText(p, QString::fromLatin1(c.second)));
        openEditor(QStringLiteral("new"), true);
        return;
    }
    if (!cds_gkbjml->Active() || cds_gkbjml->IsEmpty()) return;
    cds_gkbjml->Edit();
    // Only a quote with status "1" can be saved; with any other status the editor opens with its
    // save action disabled.
    openEditor(QStringLiteral("edit"), FieldText(cds_gkbjml, QStringLiteral("zt")) == QLatin1String("1"));
}

void Tgkbjmlf::deleteQuote() {
    if (!cds_gkbjml->Active() || cds_gkbjml->IsEmpty()) return;
    const QString caption = QStringLiteral("提示");
    // Compared as text: "2" is refused, while "1" and an empty status go on to the question.
    if (FieldText(cds_gkbjml, QStringLiteral("zt")) > QLatin1String("1")) {
        MessageBox(QStringLiteral("该计划已经审核，不能删除。"), caption, MsgIcon::Information);
        return;
    }
    if (MessageBox(QStringLiteral("确认要删除吗？"), caption, MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), TrafficSql("gkbjml_delete"),
                    {{QStringLiteral("zyh"), FieldText(cds_gkbjml, QStringLiteral("zyh"))}});
    } catch (const Error&) {
        MessageBox(FailureWords(QStringLiteral("删除失败，请重试。")), caption, MsgIcon::Information);
        return;
    }
    MessageBox(QStringLiteral("删除成功。"), caption, MsgIcon::Information);
    // The deletion went through a query of its own, so the list still holds the row until it is
    // read again. After a failure this point is not reached and the list stays as it was.
    refresh();
}

// Exports the page on show, and does nothing when its dataset is closed or empty.
void Tgkbjmlf::exportShown() {
    if (pendingPageShown()) {
        if (dm->cds_gkjd->Active() && !dm->cds_gkjd->IsEmpty()) ExportGridToFile(dm->cds_gkjd, pendingGrid());
    } else if (cds_gkbjml->Active() && !cds_gkbjml->IsEmpty()) {
        ExportGridToFile(cds_gkbjml, grid());
    }
}

} // namespace tarvik
