/*
 * Lets the operator prepare and print an inspection request for a group of vehicles. The sheet's
 * grid works directly on the data module's cds_pdi, which the dialog does not load when it opens;
 * the chooser hands its text back to the sheet, which looks up matching vehicles and appends those
 * not listed yet. Changes stay in that client set, which is closed when the dialog ends. The free
 * texts reach the report as variables.
 */
#include "stock/pdisqd.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "stock/rksql.h"
#include "platform/text/utf8.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QVBoxLayout>

namespace tarvik {

namespace {


ClientDataSet& vehicles() {
    return *dm->cds_pdi;
}

QLineEdit* box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

Tpdisqd_f::Tpdisqd_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pdisqd_f"));
    setWindowTitle(S("PDI申请单"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(S("PDI申请单"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto* sentence = new QHBoxLayout;
    layout->addLayout(sentence);
    month_edt = box(this, "month_edt");
    day_edt = box(this, "day_edt");
    month_edt->setMaximumWidth(50);
    day_edt->setMaximumWidth(50);
    sentence->addWidget(new QLabel(S("售后服务部：请在"), this));
    sentence->addWidget(month_edt);
    sentence->addWidget(new QLabel(S("月"), this));
    sentence->addWidget(day_edt);
    sentence->addWidget(new QLabel(S("日前完成以下车辆的PDI检查"), this));
    sentence->addStretch(1);

    auto* people = new QGridLayout;
    layout->addLayout(people);
    sqr_edt = box(this, "sqr_edt");
    jsr_edt = box(this, "jsr_edt");
    sqrq_edt = box(this, "sqrq_edt");
    jsrq_edt = box(this, "jsrq_edt");
    people->addWidget(new QLabel(S("申请人："), this), 0, 0);
    people->addWidget(sqr_edt, 0, 1);
    people->addWidget(new QLabel(S("接收人："), this), 0, 2);
    people->addWidget(jsr_edt, 0, 3);
    people->addWidget(new QLabel(S("申请日期："), this), 1, 0);
    people->addWidget(sqrq_edt, 1, 1);
    people->addWidget(new QLabel(S("接收日期："), this), 1, 2);
    people->addWidget(jsrq_edt, 1, 3);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("pdi_grid"));
    grid->setDataSet(dm->cds_pdi);
    grid->setColumns({{"bsxh", S("新车编号")},
                      {"cx", S("车系")},
                      {"clys", S("颜色")},
                      {"dph", S("车架号")},
                      {"fdjh", S("发动机号")}});
    // The sheet's cells are the operator's to correct; the receiving lines stay as they are.
    grid->setEditable(true);
    layout->addWidget(grid, 1);
    layout->addWidget(new QLabel(S("注：如有不需要检查车辆可右键删除，如需添加可右键继续添加。"), this));
    layout->addWidget(new QLabel(S("特别说明"), this));
    memo_edt = new QPlainTextEdit(this);
    memo_edt->setObjectName(QStringLiteral("memo_edt"));
    memo_edt->setMaximumHeight(80);
    layout->addWidget(memo_edt);

    DeleteAction = new FormAction(
        {.caption = S("删除")}, [this] { removeVehicle(); }, this);
    AddAction = new FormAction(
        {.caption = S("继续添加")}, [this] { addVehicles(); }, this);
    auto* menu = new QMenu(grid);
    menu->addAction(DeleteAction);
    menu->addAction(AddAction);
    // Qt emits the request signal only under the custom policy, and for a scroll area it carries
    // viewport coordinates, hence the mapping through the viewport.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [menu, this](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });

    PrintAction = new FormAction(
        {.caption = S("打印")}, [this] { print(); }, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PrintAction->makeButton(this));
    layout->addLayout(buttons);
    resize(760, 560);
}

// Removes the current row from the client set only; no change is sent to the server.
void Tpdisqd_f::removeVehicle() {
    ClientDataSet& ds = vehicles();
    if (!ds.Active() || ds.IsEmpty()) return;
    ds.Delete();
}

void Tpdisqd_f::addVehicles() {
    Tclxz_f chooser(this);
    ExecModal(chooser);
}

// Looks the text up in a query of its own, collects the chassis numbers already on the sheet, then
// appends the vehicles whose numbers are not among them.
void Tpdisqd_f::addMatching(const QString& text) {
    const QString part = text.trimmed();
    // Blank text would turn into a pattern that matches every chassis number.
    if (part.isEmpty()) return;
    ClientDataSet& ds = vehicles();
    PrivateQuery found;
    found.open(ReceivingSql("pdi_find"), {{QStringLiteral("dph"), Contains(part)}});
    // Rows cannot be appended to a closed set, so it is opened first to get its columns.
    if (!ds.Active())
        OpenWith(ds, ReceivingSql("pdi_of_note"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), QString()}});
    // The grid is editable, so a row may still be in edit; that has to be settled before the loop
    // moves the cursor.
    ds.CheckBrowseMode();
    // Sheet numbers are trimmed and upper-cased as keys: a row holding lsv1a keeps a found LSV1A
    // from being added.
    QSet<QString> onSheet;
    for (ds.First(); !ds.Eof(); ds.Next())
        onSheet.insert(ds.FieldByName(QStringLiteral("dph")).AsString().trimmed().toUpper());
    for (found->First(); !found->Eof(); found->Next()) {
        const QString dph = found.text(QStringLiteral("dph"));
        if (onSheet.contains(dph.toUpper())) continue;
        // Recording the number at once means that a vehicle the query returns twice is added once.
        onSheet.insert(dph.toUpper());
        ds.Append();
        for (const char* f : {"bsxh", "cx", "clys", "dph", "fdjh"})
            ds.FieldByName(QLatin1String(f)).SetAsString(found.text(QLatin1String(f)));
        ds.Post();
    }
}

// The names in the table must match the variables used in pdisqd.rmf. When the report does not
// load, no preview appears; otherwise ownership of the host passes to the preview.
void Tpdisqd_f::print() {
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(QStringLiteral("report\\pdisqd.rmf"))) return;
    const std::pair<const char*, QString> vars[] = {
        {"month", month_edt->text().trimmed()},     {"day", day_edt->text().trimmed()},
        {"sqr", sqr_edt->text().trimmed()},         {"sqrq", sqrq_edt->text().trimmed()},
        {"jsr", jsr_edt->text().trimmed()},         {"jsrq", jsrq_edt->text().trimmed()},
        {"memo", memo_edt->toPlainText().trimmed()}};
    for (const auto& [name, value] : vars)
        host->SetVariable(QLatin1String(name), value);
    ShowReportPreview(std::move(host));
}

// Accepting, rejecting and closing a shown QDialog all pass through done, so this one place closes
// the set whichever way the dialog ends.
void Tpdisqd_f::done(int result) {
    dm->cds_pdi->Close();
    QDialog::done(result);
}

// The sheet is both the parent and the receiver of the text, so it must outlive the chooser.
Tclxz_f::Tclxz_f(Tpdisqd_f* sheet) : QDialog(sheet), sheet_(sheet) {
    setObjectName(QStringLiteral("clxz_f"));
    setWindowTitle(S("车辆选择"));
    auto* layout = new QHBoxLayout(this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    layout->addWidget(edit, 1);
    OkAction = new FormAction(
        {.caption = S("确定")},
        [this] {
            // Blank text keeps the chooser open; any other text closes it, even when no vehicle
            // matched.
            if (edit->text().trimmed().isEmpty()) return;
            sheet_->addMatching(edit->text());
            accept();
        },
        this);
    auto* ok = OkAction->makeButton(this);
    layout->addWidget(ok);
    connect(edit, &QLineEdit::returnPressed, this, [this] { OkAction->run(); });
}

} // namespace tarvik
