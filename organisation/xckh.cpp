/*
 * Lists the site management evaluations of this dealer, shows one with its scored items and
 * exports either grid to a workbook. The list owns two datasets, the evaluations and the items of
 * the current one, and the viewer works on both instead of loading copies. LoadItems takes its key
 * from the list's current row, so it has to run before the viewer opens and again after each move
 * to another row. The viewer is for reading: its fields are read-only, and moving only shifts the
 * shared cursor.
 */
#include "organisation/xckh.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/fgs.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectcolumns.h"
#include "prospects/visitforms.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kEvalTip = QStringLiteral("提示");

// The grid's rows as the workbook takes them: texts trimmed and on one line, numbers as numbers, the
// dealer number as text (so that leading zeros and long numbers stay).
class EvaluationTable : public TableSource {
  public:
    explicit EvaluationTable(const DataGrid& grid) : rows_(grid) {
        cols_ = rows_.columns();
        for (ExportColumn& c : cols_)
            if (c.name.compare(QLatin1String("fwzh"), Qt::CaseInsensitive) == 0) {
                // Kind Text sends the value through text() below, and keepAsText asks the writer
                // not to turn it into a number: 00123 stays 00123.
                c.kind = ColumnKind::Text;
                c.keepAsText = true;
            }
    }
    QVector<ExportColumn> columns() const override { return cols_; }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, int col) const override {
        // The kind is looked up in cols_, not in rows_, because only cols_ holds the change made
        // for fwzh.
        if (cols_[col].kind != ColumnKind::Text) return rows_.value(row, col);
        return text(row, col);
    }
    QString text(int row, int col) const override {
        // Line breaks inside the text are dropped, not replaced by a blank: " A\r\nB " becomes
        // "AB".
        QString t = rows_.text(row, col).trimmed();
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        return t;
    }

  private:
    DataGridTable rows_;
    QVector<ExportColumn> cols_;
};

// Builds one filter row of a check box and two date boxes and hands the three widgets back through
// the pointers. name prefixes the object names: "sb" gives sb_cb, sb_ks and sb_js. The widgets are
// children of the row and are deleted with it.
QWidget* rangeRow(QCheckBox** check, const QString& caption, DBDateEdit** from, DBDateEdit** to,
                  const char* name) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    *check = new QCheckBox(caption, row);
    (*check)->setObjectName(QStringLiteral("%1_cb").arg(QLatin1String(name)));
    *from = new DBDateEdit(row);
    (*from)->setObjectName(QStringLiteral("%1_ks").arg(QLatin1String(name)));
    *to = new DBDateEdit(row);
    (*to)->setObjectName(QStringLiteral("%1_js").arg(QLatin1String(name)));
    h->addWidget(*check);
    h->addWidget(*from);
    h->addWidget(new QLabel(QStringLiteral("～"), row));
    h->addWidget(*to);
    // The handler runs long after this call, so it captures the widget pointers themselves and not
    // the caller's addresses.
    DBDateEdit* a = *from;
    DBDateEdit* b = *to;
    QObject::connect(*check, &QCheckBox::toggled, row, [a, b](bool on) {
        a->setEnabled(on);
        b->setEnabled(on);
    });
    return row;
}

// Titles sort the rows ascending by their column (the short name by the dealer number).
void sortOnTitles(DataGrid* grid, ClientDataSet* ds) {
    // The grid's own sorting is switched off so that a title click does just the one sort below.
    grid->setTitleSort(false);
    QObject::connect(grid, &DataGrid::titleClicked, grid, [ds](const QString& field) {
        if (!ds->Active() || ds->IsEmpty()) return;
        ds->SetIndexFieldNames(
            field.compare(QLatin1String("fwzjc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("fwzh") : field);
    });
}

} // namespace

// Codes are trimmed first, so "2 " still reads 已审核; an empty or unlisted code reads 未知.
QString SiteEvaluationStatus(const QString& code) {
    static const QHash<QString, QString> labels = {{QStringLiteral("1"), QStringLiteral("未审核")},
                                                   {QStringLiteral("2"), QStringLiteral("已审核")},
                                                   {QStringLiteral("3"), QStringLiteral("已确认")},
                                                   {QStringLiteral("0"), QStringLiteral("已隐藏")}};
    return labels.value(code.trimmed(), QStringLiteral("未知"));
}

// A status other than Ok comes back as false; error is handed on to the exporter unchanged.
bool WriteEvaluationWorkbook(const DataGrid& grid, const QString& file, QString* error) {
    return ExportTable(EvaluationTable(grid), ExportFormat::Xlsx, file, {}, error) == ExportStatus::Ok;
}

// ---------------------------------------------------------------- the list

Txckhgl::Txckhgl()
    : ListForm(
          {.formName = QStringLiteral("xckhgl"),
           .caption = QStringLiteral("现场管理考评"),
           .dataSet = NewListDataSet(nullptr, QStringLiteral("cds_xcglkhml"), QStringLiteral("dsp_xzcxml")),
           .keyFields = QStringLiteral("fwzh;bh"),
           .filtersPerRow = 4}) {
    // The dataset is created inside the base class initializer, before this form can serve as its
    // parent, so ownership is given here.
    dataSet()->setParent(this);
    // The status reads as its label in the grid and in the export.
    dataSet()->AfterOpen = [](ClientDataSet& ds) {
        // Attached after each opening, and skipped if the query returned no zt.
        if (Field* f = ds.FindField(QStringLiteral("zt")))
            f->SetDisplayDecoder([](const QVariant& v) { return SiteEvaluationStatus(v.toString()); });
    };
    cds_xcglkhnr = NewListDataSet(this, QStringLiteral("cds_xcglkhnr"), QStringLiteral("dsp_xckhnr"));
    addFilter(QString(), rangeRow(&ReportCheck, QStringLiteral("上报日期"), &ReportFrom, &ReportTo, "sb"));
    addFilter(QString(), rangeRow(&ReviewCheck, QStringLiteral("审核日期"), &ReviewFrom, &ReviewTo, "sh"));
    CountLabel = new QLabel(QStringLiteral("0"));
    CountLabel->setObjectName(QStringLiteral("count_lbl"));
    AverageLabel = new QLabel(QStringLiteral("0"));
    AverageLabel->setObjectName(QStringLiteral("average_lbl"));
    auto* totals = new QWidget;
    auto* h = new QHBoxLayout(totals);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("共计：")));
    h->addWidget(CountLabel);
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("总体平均分：")));
    h->addWidget(AverageLabel);
    addFilter(QString(), totals);
    WaitLabel = addFilter(QString(), new QLabel);
    WaitLabel->setObjectName(QStringLiteral("wait_lbl"));

    grid()->setColumns(QVector<GridColumn>({{"swdb", "区域经理"},
                                            {"fwzh", "经销商号"},
                                            {"fwzjc", "经销商简称"},
                                            {"nf", "年份"},
                                            {"jd", "季度"},
                                            {"rq", "上报日期"},
                                            {"kprq", "考评日期"},
                                            {"kpysx", "考评员属性"},
                                            {"zt", "状态"},
                                            {"zf", "考评总分"},
                                            {"shrq", "审核日期"},
                                            {"shrmc", "审核人"},
                                            {"memo", "备注"}}));
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scores are shown with two decimals, so 87.5 reads 87.50, and an empty score is left alone.
    // Only the painted text changes, not the value in the row.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("zt")) {
            style.foreground = Qt::red;
        } else if (name == QLatin1String("zf") && !c.value.isNull()) {
            style.text = QString::number(c.value.toDouble(), 'f', 2);
        }
    });
    sortOnTitles(grid(), dataSet());
    // OpenAction is assigned further down; that works because the handler reads the member at the
    // click, not now.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    SearchAction->setToolTip(QStringLiteral("根据您选择的范围从服务器检索数据"));
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] { ExportGrid(grid()); });
    ExportAction->setToolTip(QStringLiteral("将数据导出到Excel表格"));
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenEvaluation(); });

    // today is taken as year, month and day in eight digits: the first six plus "01" give the
    // start of the month, so 20240315 becomes 20240301.
    const QString today = ProspectToday();
    for (DBDateEdit* from : {ReportFrom, ReviewFrom})
        from->setValue(today.left(6) + QStringLiteral("01"));
    for (DBDateEdit* to : {ReportTo, ReviewTo})
        to->setValue(today);
    ReportCheck->setChecked(true);
    ReviewCheck->setChecked(false);
    // The review box is unticked from the start, so setChecked(false) sends no toggled signal and
    // its dates must be disabled by hand.
    ReviewFrom->setEnabled(false);
    ReviewTo->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
    RunSearch();
}

QueryBuilder Txckhgl::buildQuery() {
    QueryBuilder q(SiteSql("site_evaluations"), {{QStringLiteral("fwzh"), DealerCode}});
    // Each ticked range adds its own condition with both ends included. With neither ticked the
    // dealer alone limits the result; a row whose review date is null cannot meet the review
    // range.
    if (ReportCheck->isChecked())
        q.where(QStringLiteral("rq >= :rq1 and rq <= :rq2"),
                {{QStringLiteral("rq1"), ReportFrom->value()}, {QStringLiteral("rq2"), ReportTo->value()}});
    if (ReviewCheck->isChecked())
        q.where(
            QStringLiteral("shrq >= :shrq1 and shrq <= :shrq2"),
            {{QStringLiteral("shrq1"), ReviewFrom->value()}, {QStringLiteral("shrq2"), ReviewTo->value()}});
    q.orderBy(QStringLiteral("swdb, fwzh, nf, jd"));
    return q;
}

// Reads the rows, then works out count and average from the loaded data. If the read fails, the
// method returns at once and the count and average keep the figures of the last search.
void Txckhgl::RunSearch() {
    ClientDataSet* ds = dataSet();
    if (!ReadRowsOrTell(ds, buildQuery(), WaitLabel)) return;
    const int rows = ds->RecordCount();
    double total = 0;
    // Walks the dataset itself, so the cursor ends past the last row; First() afterwards puts it
    // back on the first row.
    for (ds->First(); !ds->Eof(); ds->Next())
        total += ds->FieldByName(QStringLiteral("zf")).AsFloat();
    ds->First();
    CountLabel->setText(QString::number(rows));
    // Scores of 80, 90 and 85.5 give 255.5 / 3, shown as 85.17. The test on rows prevents a
    // division by zero and shows 0 for an empty result.
    AverageLabel->setText(rows ? QString::asprintf("%.2f", total / rows) : QStringLiteral("0"));
    WaitLabel->setText(rows ? QString() : QStringLiteral("您选择的范围内没有数据记录。"));
}

// An evaluation is identified by dealer and number together, as in the list's keyFields. Both come
// from the current row, so the caller places the cursor first. The same dataset is refilled, which
// is why the viewer's grid needs no new assignment after a move.
void Txckhgl::LoadItems() {
    ClientDataSet* ds = dataSet();
    OpenWith(
        *cds_xcglkhnr, SiteSql("site_evaluation_items"),
        {{QStringLiteral("fwzh"), OrgText(ds, "fwzh")}, {QStringLiteral("bh"), OrgText(ds, "bh").toInt()}});
}

void Txckhgl::OpenEvaluation() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // Loaded before the viewer is built, because its constructor attaches the item grid to this
    // dataset.
    LoadItems();
    Txckh viewer(this);
    viewer.OpenMode = QStringLiteral("view");
    ExecModal(viewer);
}

// Serves both grids: the list passes its own and the viewer its ItemGrid. The rows come from g,
// while the wait text appears on the list form.
void Txckhgl::ExportGrid(DataGrid* g) {
    ClientDataSet* ds = g->dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    FileDialogRequest request;
    request.caption = QStringLiteral("导出到Excel");
    request.filter = QStringLiteral("Microsoft Excel 工作表(*.xls)|*.xls");
    request.fileName = QStringLiteral("*.xls");
    request.defaultExt = QStringLiteral("xls");
    const QString file = SaveFileDialog(request);
    if (file.isEmpty()) return;
    WaitLabel->setText(QStringLiteral("正在导出数据，请稍候…… "));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteEvaluationWorkbook(*g, file);
    // Override cursors are stacked in Qt, so this restore has to match the one set above; it comes
    // before the message boxes.
    QApplication::restoreOverrideCursor();
    WaitLabel->clear();
    if (!written) {
        MessageBox(QStringLiteral("导出数据失败,请检查设置！"), kEvalTip, MsgIcon::Information);
        return;
    }
    MessageBox(file + QStringLiteral("文件保存成功！"), kEvalTip, MsgIcon::Information);
}

// ---------------------------------------------------------------- the viewer

Txckh::Txckh(Txckhgl* list) : DocumentForm(list->dataSet(), list), list_(list) {
    // The viewer is built on the list's own dataset, so moving to the next evaluation here also
    // moves the row in the list.
    setObjectName(QStringLiteral("xckh"));
    setWindowTitle(QStringLiteral("现场管理考评"));
    setCloseQuestion(QStringLiteral("当前数据信息已被修改，确认放弃吗？             "));
    QToolBar* bar = DialogToolBar(this);
    ExportAction =
        AddBarAction(this, bar, {.caption = QStringLiteral("导出")}, [this] { list_->ExportGrid(ItemGrid); });
    CloseAction = AddBarAction(this, bar, {.caption = QStringLiteral("关闭")}, [this] { reject(); });
    NextAction = AddBarAction(this, bar, {.caption = QStringLiteral("下张")}, [this] { Move(true); });
    PriorAction = AddBarAction(this, bar, {.caption = QStringLiteral("上张")}, [this] { Move(false); });

    auto* title = new QLabel(QStringLiteral("现场管理考评"));
    title->setObjectName(QStringLiteral("title_lbl"));
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    Stamp = new QLabel;
    Stamp->setObjectName(QStringLiteral("stamp_lbl"));
    Stamp->setFrameShape(QFrame::Box);
    Stamp->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Stamp->hide();
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1, Qt::AlignCenter);
    head->addWidget(Stamp);
    bodyLayout()->addLayout(head);

    setFieldsPerRow(4);
    const std::pair<const char*, const char*> header[] = {
        {"fwjlmc", "大区经理"}, {"jd", "考评季度"}, {"rq", "上报日期"},      {"zf", "考评总分"},
        {"fwzh", "经销商号"},   {"nf", "考评年份"}, {"kpysx", "考评员属性"}, {"kprq", "考评日期"}};
    for (const auto& [field, label] : header)
        addField({.field = QString::fromUtf8(field),
                  .label = QString::fromUtf8(label),
                  .editor = Editor::Text,
                  .readOnly = true});

    auto* items = new QGroupBox(QStringLiteral("考评信息"));
    auto* v = new QVBoxLayout(items);
    ItemGrid = new DataGrid;
    ItemGrid->setObjectName(QStringLiteral("item_grid"));
    ItemGrid->setDataSet(list->cds_xcglkhnr);
    ItemGrid->setColumns(QVector<GridColumn>({{"xmbh", "项目编号"},
                                              {"qy", "区域"},
                                              {"xmmc", "项目"},
                                              {"pjbz", "评价标准"},
                                              {"pfbz", "标准分"},
                                              {"df", "评分"},
                                              {"gsyq", "改善要求"},
                                              {"zrrmc", "责任人"},
                                              {"yqwcrq", "要求完成时间"},
                                              {"wcqkfh", "完成情况复核"}}));
    ItemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sortOnTitles(ItemGrid, list->cds_xcglkhnr);
    v->addWidget(ItemGrid);
    bodyLayout()->insertWidget(1, items, 1);

    auto* review = new QGroupBox(QStringLiteral("审核信息"));
    auto* reviewGrid = new QGridLayout(review);
    bodyLayout()->addWidget(review);
    // From here the fields go into the review group, later into the confirmation group;
    // setFieldGrid(nullptr) ends that.
    setFieldGrid(reviewGrid);
    addField({.field = QStringLiteral("shrq"),
              .label = QStringLiteral("审核日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("shrmc"),
              .label = QStringLiteral("审核人"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("memo"),
              .label = QStringLiteral("备注"),
              .editor = Editor::Text,
              .readOnly = true});
    auto* confirmed = new QGroupBox(QStringLiteral("确认信息"));
    auto* confirmedGrid = new QGridLayout(confirmed);
    bodyLayout()->addWidget(confirmed);
    setFieldGrid(confirmedGrid);
    addField({.field = QStringLiteral("qrrq"),
              .label = QStringLiteral("确认日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("qrrmc"),
              .label = QStringLiteral("确认人"),
              .editor = Editor::Text,
              .readOnly = true});
    setFieldGrid(nullptr);
    watchDataSet(list->cds_xcglkhnr);
    SetState();
}

// Only codes 2, 3 and 0 have a stamp; for another code, such as 1, the label is empty and hidden.
// Called by the constructor and after each move, since the stamp is not bound to the row.
void Txckh::SetState() {
    ClientDataSet* ds = master();
    static const QHash<QString, QString> stamps = {{QStringLiteral("2"), QStringLiteral("已审核")},
                                                   {QStringLiteral("3"), QStringLiteral("已确认")},
                                                   {QStringLiteral("0"), QStringLiteral("已隐藏")}};
    const QString status = OrgText(ds, "zt");
    Stamp->setText(stamps.value(status));
    Stamp->setVisible(stamps.contains(status));
    SetFieldsReadOnly(*this, true);
}

void Txckh::Move(bool forward) {
    // A refused close question stops the move before the cursor changes.
    if (!closeQuery()) return;
    ClientDataSet* ds = master();
    if (forward)
        ds->Next();
    else
        ds->Prior();
    // The cursor has to move first: LoadItems reads its key from the new current row, and SetState
    // its status.
    list_->LoadItems();
    SetState();
}

} // namespace tarvik
