/*
 * Finds stock vehicles whose periodic inspection is due, lets the operator mark them, and writes
 * the check date into their stock rows. A search fills the per-kind set and counts the overdue
 * vehicles; marks live in that set until confirming turns them into one batch of updates and
 * searches again. A second tab holds the due vehicles returned by a stored procedure. Both sets
 * belong to the data module dm2, so grids, marking, reports and the vehicle window share their
 * rows and cursors.
 */
#include "stock/pdijc.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/pdisql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

ClientDataSet& perKind() {
    return *dm2->cds_clxxcx;
}
ClientDataSet& allDue() {
    return *dm2->cds_jccx;
}

// The column of a kind's last date in the view, and in the stock row.
QString lastDateColumn(int months) {
    // Months 3 give rq3 here; confirm_btnClick appends _pdijc to reach the stock column rq3_pdijc.
    // The name is pasted into SQL text, so months must be a non-zero result of PdiMonths.
    return QStringLiteral("rq%1").arg(months);
}

QString markCell(const QVariant& v) {
    return v.toString().trimmed() == QLatin1String("1") ? QStringLiteral("√") : QString();
}

} // namespace

// For 2024-05-31 and three months the result is 2024-02-29, since QDate clamps day 31 to the end
// of February.
QDate PdiDueDate(const QDate& checkDate, int months) {
    // Moving by months keeps the day, or takes the last day of a shorter month.
    return checkDate.addMonths(-months);
}

// A kind missing from the table yields the default int, 0. Callers take that as no PDI kind:
// addConditions leaves out the date condition, while confirm_btnClick and print_btnClick stop with
// a warning.
int PdiMonths(const QString& kind) {
    static const QHash<QString, int> months{
        {S("一月PDI检查"), 1}, {S("三月PDI检查"), 3}, {S("六月PDI检查"), 6}, {S("十二月PDI检查"), 12}};
    return months.value(kind.trimmed());
}

Tpdijc_F::Tpdijc_F(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("pdijc_F"));
    setWindowTitle(S("PDI检查"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    search_btn = AddToolAction(this, bar, S("检索"), [this] { search_btnClick(); });
    export_btn = AddToolAction(this, bar, S("导出"), S("将数据导出到Excel表格"), [this] { export_btnClick(); });
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { close(); });
    open_btn = AddToolAction(this, bar, S("打开"), [this] { open_btnClick(); });
    print_btn = AddToolAction(this, bar, S("打印"), [this] { print_btnClick(); });
    due_btn = AddToolAction(this, bar, S("待检车"), [this] { due_btnClick(); });
    confirm_btn = AddToolAction(this, bar, S("确认"), [this] { confirm_btnClick(); });

    auto* panelGrid = new QGridLayout;
    layout->addLayout(panelGrid);
    StockPanel panel(this, panelGrid);
    jclb_cmb = new QComboBox(this);
    jclb_cmb->setObjectName(QStringLiteral("jclb_cmb"));
    // The first two entries have no month span, so PdiMonths returns 0 for them: they can be
    // chosen for a search but not confirmed or printed.
    jclb_cmb->addItems({S("在线检查"), S("日常检查"), S("一月PDI检查"), S("三月PDI检查"), S("六月PDI检查"),
                        S("十二月PDI检查")});
    panel.place("检查类别", jclb_cmb);
    dph_edt = panel.edit("底盘号", "dph_edt");
    jcrq_dtp = new QDateEdit(this);
    jcrq_dtp->setObjectName(QStringLiteral("jcrq_dtp"));
    jcrq_dtp->setCalendarPopup(true);
    jcrq_dtp->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    panel.place("检查日期", jcrq_dtp);
    kw_edt = panel.edit("库位", "kw_edt");
    kw_edt->setToolTip(S("多个库位查询，输入库位的首字母，之间用[,]隔开"));
    cs_edt = panel.edit("检查车数", "cs_edt");
    qx_chk = new QCheckBox(S("全选"), this);
    qx_chk->setObjectName(QStringLiteral("qx_chk"));
    panelGrid->addWidget(qx_chk, 1, 0);
    jg_label = new QLabel(this);
    jg_label->setObjectName(QStringLiteral("jg_label"));
    panelGrid->addWidget(jg_label, 1, 1, 1, 8);
    connect(qx_chk, &QCheckBox::toggled, this, [this] { RunGuarded([this] { markByCount(); }); });
    connect(cs_edt, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { markByCount(); }); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    kindGrid = new DataGrid(PageControl1);
    kindGrid->setObjectName(QStringLiteral("kindGrid"));
    kindGrid->setDataSet(&perKind());
    kindGrid->setColumns({{"kw", S("库位")},
                          {"dph", S("底盘号"), 150},
                          {"scrq", S("生产日期")},
                          {"xzbz", S("选中标志")},
                          {"xh", S("车型")},
                          {"fdjh", S("发动机号")},
                          {"ys", S("车辆颜色")},
                          {"cpms", S("产品描述")},
                          {"rksj", S("入库时间")},
                          {"rq1", S("一月PDI检查日期(最近)"), 150},
                          {"rq3", S("三月PDI检查日期(最近)"), 150},
                          {"rq6", S("六月PDI检查日期(最近)"), 150},
                          {"rq12", S("十二月PDI检查日期(最近)"), 160}});
    kindGrid->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName() == QLatin1String("xzbz")) style.foreground = Qt::red;
    });
    PageControl1->addTab(kindGrid, S("某类待检车辆"));
    dueGrid = new DataGrid(PageControl1);
    dueGrid->setObjectName(QStringLiteral("dueGrid"));
    dueGrid->setDataSet(&allDue());
    dueGrid->setColumns({{"jclb", S("检查类别")},
                         {"dph", S("底盘号"), 150},
                         {"rkrq", S("入库日期")},
                         {"jcrq", S("最近检查日期")},
                         {"cpms", S("产品描述")},
                         {"kw", S("库位")}});
    PageControl1->addTab(dueGrid, S("所有待检车辆"));
    connect(kindGrid, &DataGrid::rowDoubleClicked, this, [this] {
        RunGuarded([this] {
            if (kindGrid->currentIndex().column() == kindGrid->modelColumnOf(QStringLiteral("xzbz")))
                toggleMark();
            else
                open_btn->run();
        });
    });
    new WheelAsArrowKeys(this);
    // The sets outlive the form because the data module holds them, so they have to be closed
    // explicitly.
    releaseWhenClosed([] {
        dm2->cds_clxxcx->Close();
        dm2->cds_jccx->Close();
    });
}

void Tpdijc_F::firstShown() {
    FormShow();
}

// Resets the panel to an unsearched state: no kind, no filters, the per-kind set closed. The check
// date starts from the server's date and falls back to StockToday when ServerDate does not parse
// as yyyy-MM-dd.
void Tpdijc_F::FormShow() {
    const QDate day = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    jcrq_dtp->setDate(day.isValid() ? day : StockToday());
    for (QLineEdit* e : {cs_edt, kw_edt, dph_edt}) e->clear();
    jclb_cmb->setCurrentIndex(-1);
    perKind().Close();
    // Clearing a ticked box would emit toggled and run markByCount during the reset; the blocker
    // suppresses that until the method ends.
    const QSignalBlocker block(qx_chk);
    qx_chk->setChecked(false);
    jclb_cmb->setFocus();
    PageControl1->setCurrentIndex(PerKind);
}

QString Tpdijc_F::kind() const {
    return jclb_cmb->currentText().trimmed();
}

// search_btnClick calls this for the list and for the overdue count, so both see the same chassis
// and location conditions and differ only in the date passed.
void Tpdijc_F::addConditions(QueryBuilder& q, const QDate& due) const {
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edt->text().trimmed()));
    const QString kw = kw_edt->text().trimmed();
    // The match is turned round: the typed text is searched for the location's first letter. With
    // A,C typed, location C12 gives the pattern %C% and matches, while B07 gives %B% and does not.
    // A blank location would give %%, which matches everything, hence the test that it is not
    // empty.
    if (kw.contains(u','))
        // Several locations by their first letters.
        q.where(QStringLiteral("coalesce(trim(kw), '') <> '' and :kw_letters like '%' || substr(trim(kw), 1, 1) || '%'"),
                {{QStringLiteral("kw_letters"), kw}});
    else
        q.optional(QStringLiteral("kw like :kw"), QStringLiteral("kw"), Contains(kw));
    const int months = PdiMonths(kind());
    if (months == 0) return;
    const QString last = lastDateColumn(months);
    // A vehicle with no check of this kind is judged by its receipt date, otherwise by its last
    // check. Dates are yyyyMMdd text, which sorts as dates do; an empty string would sort before
    // every date, so it is excluded from the second half. A check on 2024-05-15 for three months
    // compares with 20240215: a last check on 20240210 is listed, one on 20240301 is not.
    q.where(QStringLiteral("((substr(rksj, 1, 8) <= :due and %1 = '') or (%1 <= :due and %1 <> ''))").arg(last),
            {{QStringLiteral("due"), PdiDueDate(due, months).toString(QStringLiteral("yyyyMMdd"))}});
}

void Tpdijc_F::search_btnClick() {
    allDue().SetFiltered(false);
    PageControl1->setCurrentIndex(PerKind);
    jg_label->setVisible(false);
    BusyScope busy(PageControl1, S("正在检索数据，请稍候…… "));
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    const QDate day = jcrq_dtp->date();
    QueryBuilder list(PdiSql("pdi_list"), dealer);
    addConditions(list, day);
    list.orderBy(QStringLiteral("kw"));
    list.applyTo(perKind());
    perKind().Open();
    if (Field* mark = perKind().FindField(QStringLiteral("xzbz"))) mark->SetDisplayDecoder(markCell);
    // The overdue ones: five days past the due date.
    QueryBuilder overdue(PdiSql("pdi_count"), dealer);
    // Days come off first, then months: with a three-month kind and 2024-05-15 this compares with
    // 2024-02-10 instead of 2024-02-15, so the overdue vehicles are among the listed ones.
    addConditions(overdue, day.addDays(-5));
    PrivateQuery n;
    n.open(overdue.sql(), overdue.params());
    const QString listed = QString::number(perKind().RecordCount()), late = n.text(QStringLiteral("n"));
    jg_label->setText(late.toInt() == 0 ? S("共检索到【") + listed + S("】辆车！")
                                        : S("共检索到【") + listed + S("】辆车！其中超过五天未做检查的有【") + late +
                                              S("】辆车！"));
    jg_label->setVisible(true);
    cs_edt->setFocus();
}

// Works on the current row of the client set. Any value other than 1, an empty mark included,
// turns to 1; nothing reaches the server until confirm_btnClick.
void Tpdijc_F::toggleMark() {
    ClientDataSet& ds = perKind();
    if (!HasRows(&ds)) return;
    Field& mark = ds.FieldByName(QStringLiteral("xzbz"));
    const bool on = mark.AsString().trimmed() == QLatin1String("1");
    ds.Edit();
    mark.SetAsString(on ? QStringLiteral("0") : QStringLiteral("1"));
    ds.Post();
}

// Writes the state of the select-all box into the first rows of the list, which is in location
// order. With 5 in the count box and 20 rows, rows one to five are set and the rest keep their
// marks; a blank, zero or negative count covers all rows.
void Tpdijc_F::markByCount() {
    ClientDataSet& ds = perKind();
    if (!HasRows(&ds)) return;
    const QString text = cs_edt->text().trimmed();
    bool ok = true;
    // toInt clears ok for text such as 12a; blank text skips the conversion, because it means no
    // limit and not an input error.
    const int count = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!ok) {
        MessageBox(S("输入格式错误，请重新输入！"), S("警告"), MsgIcon::Warning);
        cs_edt->setFocus();
        return;
    }
    const QString value = qx_chk->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    int marked = 0;
    Field& mark = ds.FieldByName(QStringLiteral("xzbz"));
    // marked counts rows visited, not rows changed, so a second run with 5 touches the same five
    // rows rather than the next five.
    for (ds.First(); !ds.Eof() && (count <= 0 || marked < count); ds.Next(), ++marked) {
        ds.Edit();
        mark.SetAsString(value);
        ds.Post();
    }
}

void Tpdijc_F::confirm_btnClick() {
    ClientDataSet& ds = perKind();
    const QString k = kind();
    if (!HasRows(&ds)) {
        MessageBox(k.isEmpty() ? S("请检索要进行检查的车辆！") : S("请检索要进行") + k + S("的车辆！"), S("警告"),
                   MsgIcon::Warning);
        return;
    }
    const int months = PdiMonths(k);
    if (months == 0) {
        MessageBox(S("请选择一种检查类别！"), S("警告"), MsgIcon::Warning);
        return;
    }
    if (MessageBox(S("你确定要进行【") + k + S("】操作吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    jg_label->clear();
    BusyScope busy(PageControl1, S("正在进行【") + k + S("】操作，请稍候…… "));
    const QString day = jcrq_dtp->date().toString(QStringLiteral("yyyyMMdd"));
    const QString column = lastDateColumn(months);
    // Every inspected vehicle's stock row in one server transaction.
    const QString update = QStringLiteral("update jxs_clkc set %1_pdijc = :rq, xzbz = '0' where jxsh = :jxsh and dph = :dph")
                               .arg(column);
    SqlBatch batch;
    Field& mark = ds.FieldByName(QStringLiteral("xzbz"));
    // Each marked row gets the date and loses its mark in the client set, and adds one update
    // keyed by dealer and chassis number; the batch size is therefore the number of vehicles
    // inspected.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (mark.AsString().trimmed() != QLatin1String("1")) continue;
        ds.Edit();
        ds.FieldByName(column).SetAsString(day);
        mark.SetAsString(QStringLiteral("0"));
        ds.Post();
        batch.append({update,
                      {{QStringLiteral("rq"), day},
                       {QStringLiteral("jxsh"), DealerCode},
                       {QStringLiteral("dph"), ds.FieldByName(QStringLiteral("dph")).AsString().trimmed()}}});
    }
    if (batch.isEmpty()) {
        MessageBox(S("你没有选中待检查的车辆，请选中后再做相应检查！"), S("警告"), MsgIcon::Warning);
        return;
    }
    if (!RunInOneTransaction(batch)) {
        MessageBox(S("更新数据失败，请重新进行检查操作！"), S("提示"), MsgIcon::Warning);
        return;
    }
    // Both numbers are taken before the new search replaces the rows.
    ShowInfo(k + S("操作完毕,待检查【") + QString::number(ds.RecordCount()) + S("】辆，已检查【") +
             QString::number(batch.size()) + S("】辆！"));
    // The check date lies after the due date, so freshly inspected vehicles drop out of the list
    // once the view returns it as their last date.
    search_btnClick();
}

// The procedure gets only the dealer and the check date; the kind, chassis number and location on
// the panel have no effect here.
void Tpdijc_F::due_btnClick() {
    PageControl1->setCurrentIndex(AllDue);
    jg_label->setVisible(false);
    BusyScope busy(PageControl1, S("正在检索数据，请稍候…… "));
    OpenWith(allDue(), PdiSql("pdi_all_due"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("rq"), jcrq_dtp->date().toString(QStringLiteral("yyyyMMdd"))}});
    jg_label->setText(S("共检索到【") + QString::number(allDue().RecordCount()) + S("】辆车！"));
    jg_label->setVisible(true);
}

// The window shows the current row of the per-kind set whichever tab is in front, and paging in it
// moves the cursor of that shared set.
void Tpdijc_F::open_btnClick() {
    Tpdijcclxx_F window(this);
    ExecModal(window);
}

void Tpdijc_F::export_btnClick() {
    const bool first = PageControl1->currentIndex() == PerKind;
    ClientDataSet& ds = first ? perKind() : allDue();
    if (ds.Active()) ExportGridToFile(&ds, first ? kindGrid : dueGrid);
}

// Each tab has its own report file and data set name. A PDI kind is needed on both, since it goes
// into the heading and, for the all-due list, into the filter.
void Tpdijc_F::print_btnClick() {
    const bool first = PageControl1->currentIndex() == PerKind;
    ClientDataSet& ds = first ? perKind() : allDue();
    if (!HasRows(&ds)) return;
    const QString k = kind();
    if (PdiMonths(k) == 0) {
        MessageBox(S("请选择一种检查类别！"), S("警告"), MsgIcon::Warning);
        return;
    }
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(first ? QStringLiteral("pdijc_clqd2.rmf") : QStringLiteral("pdijc_clqd.rmf"))) return;
    host->RMReport1->SetDataSet(first ? QStringLiteral("ds_clxxcx") : QStringLiteral("ds_jccx"), &ds);
    const QDate day = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    const std::pair<const char*, QString> texts[] = {
        {"Memo17", S("检查类别：") + k},
        {"Memo18", S("打印人：") + OperatorName},
        {"Memo9", S("打印时间：") + (day.isValid() ? day : StockToday()).toString(S("yyyy年MM月dd日"))}};
    for (const auto& [name, text] : texts)
        if (auto* memo = host->RMReport1->FindObject(QLatin1String(name))) memo->text = text;
    // The all-due set can mix kinds, so it is narrowed to the chosen one for the preview call and
    // widened again after it. The filter is set only once the report has loaded, so the early
    // return above leaves none behind.
    if (!first) {
        ds.SetFilter(QStringLiteral("jclb = '%1'").arg(k));
        ds.SetFiltered(true);
    }
    ShowReportPreview(std::move(host));
    if (!first) ds.SetFiltered(false);
}

// --- the vehicle window

Tpdijcclxx_F::Tpdijcclxx_F(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pdijcclxx_F"));
    setWindowTitle(S("车辆信息"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    exit_btn = AddToolAction(this, bar, S("退出"), [this] { reject(); });
    next_btn = AddToolAction(this, bar, S("后一条"), [this] { move(true); });
    prior_btn = AddToolAction(this, bar, S("前一条"), [this] { move(false); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const std::pair<const char*, const char*> shown[] = {
        {"xh", "车型"},          {"dph", "底盘号"},      {"fdjh", "发动机号"},   {"scrq", "生产日期"},
        {"ys", "车辆颜色"},      {"rksj", "入库时间"},   {"rq1", "一月PDI日期"}, {"rq3", "三月PDI日期"},
        {"rq6", "六月PDI日期"},  {"rq12", "十二月PDI日期"}, {"cpms", "产品描述"}, {"kw", "库位"}};
    int n = 0;
    for (const auto& [field, label] : shown) {
        // The boxes are bound to the per-kind set itself, so move only has to step its cursor.
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(&perKind(), QLatin1String(field));
        e->setReadOnly(true);
        // Two label and box pairs share a grid row: the fourth field, n = 3, lands in row 1 with
        // its label in column 2 and its box in column 3.
        grid->addWidget(new QLabel(S(label), this), n / 2, (n % 2) * 2, Qt::AlignRight);
        grid->addWidget(e, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    updateButtons();
}

// Record numbers start at 1, so on row 1 of 3 only the next button is enabled, and with a single
// row neither is.
void Tpdijcclxx_F::updateButtons() {
    ClientDataSet& ds = perKind();
    const bool any = HasRows(&ds);
    prior_btn->setEnabled(any && ds.RecNo() > 1);
    next_btn->setEnabled(any && ds.RecNo() < ds.RecordCount());
}

void Tpdijcclxx_F::move(bool forward) {
    ClientDataSet& ds = perKind();
    if (!HasRows(&ds)) return;
    forward ? ds.Next() : ds.Prior();
    updateButtons();
}

} // namespace tarvik
