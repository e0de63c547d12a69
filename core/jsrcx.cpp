/*
 * Lets the operator search for people of one of three kinds, mark some and copy the marked ones
 * into another list. The work runs through the shared datasets of dm: SearchClick refills
 * cds_jsrcx, the grid shows it, ToggleMark and SelectAllClicked change its zt field, and AddClick
 * reads that field to append rows to cds_jsr. The marks live in the dataset, not in the dialog, so
 * a new search drops them. dm must exist before the dialog is constructed, and copying needs
 * cds_jsr to be open already.
 */
#include "core/jsrcx.h"

#include "core/datam.h"
#include "core/sharedroutines.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Selection marks: "0" selected, "1" not.
const QString kMarked = QStringLiteral("0");
const QString kUnmarked = QStringLiteral("1");

} // namespace

Tjsrcxf::Tjsrcxf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("jsrcxf"));
    setWindowTitle(QStringLiteral("查询"));
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    auto edit = [this, filters](const char* name, const char* caption, int row, int col) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        filters->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        filters->addWidget(e, row, col * 2 + 1);
        connect(e, &QLineEdit::returnPressed, this, &Tjsrcxf::SearchClick);
        return e;
    };
    DeptCodeEdit = edit("DeptCodeEdit", "部门代码：", 0, 0);
    DeptNameEdit = edit("DeptNameEdit", "部门名称：", 0, 1);
    OperatorCodeEdit = edit("OperatorCodeEdit", "人员代码：", 1, 0);
    OperatorNameEdit = edit("OperatorNameEdit", "人员名称：", 1, 1);
    layout->addLayout(filters);

    auto* kinds = new QHBoxLayout;
    InternalRadio = new QRadioButton(QStringLiteral("内部人员"), this);
    DealerRadio = new QRadioButton(QStringLiteral("经销商"), this);
    LogisticsRadio = new QRadioButton(QStringLiteral("物流商"), this);
    // One radio is checked from the start, and radios of one parent exclude each other, so
    // SearchClick can take its last branch to mean logistics providers.
    InternalRadio->setChecked(true);
    for (QRadioButton* r : {InternalRadio, DealerRadio, LogisticsRadio})
        kinds->addWidget(r);
    SelectAllCheck = new QCheckBox(QStringLiteral("全选"), this);
    SelectAllCheck->setObjectName(QStringLiteral("SelectAllCheck"));
    // setChecked does not send clicked, so the resets in showEvent and SearchClick leave the marks
    // alone; toggled could run SelectAllClicked there as well.
    connect(SelectAllCheck, &QCheckBox::clicked, this, &Tjsrcxf::SelectAllClicked);
    kinds->addStretch();
    kinds->addWidget(SelectAllCheck);
    layout->addLayout(kinds);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumns({{QStringLiteral("zt"), QStringLiteral("选中标志"), 60},
                      {QStringLiteral("fwzh"), QStringLiteral("部门代码"), 90},
                      {QStringLiteral("fwzjc"), QStringLiteral("部门名称"), 140},
                      {QStringLiteral("czydm"), QStringLiteral("人员代码"), 80},
                      {QStringLiteral("czymc"), QStringLiteral("人员名称"), 100}});
    // Turns the stored mark into a tick for display only: "0" shows √, anything else an empty
    // cell. Other columns keep the style they come with.
    Grid->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        style.text = cell.value.toString().trimmed() == kMarked ? QStringLiteral("√") : QString();
        style.alignment = Qt::AlignCenter;
        style.foreground = Qt::red;
    });
    Grid->setDataSet(dm->cds_jsrcx);
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (Grid->currentIndex().column() == 0) ToggleMark();
    });
    layout->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    SearchButton = new QPushButton(QStringLiteral("检索"), this);
    AddButton = new QPushButton(QStringLiteral("添加"), this);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton* b : {SearchButton, AddButton, CloseButton}) {
        // Push buttons in a dialog are auto-default, so Enter in a filter edit would also click
        // one of them besides starting the search through returnPressed.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(SearchButton, &QPushButton::clicked, this, &Tjsrcxf::SearchClick);
    connect(AddButton, &QPushButton::clicked, this, &Tjsrcxf::AddClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(560, 460);
}

// Each showing starts with empty filters and an unticked 全选; the chosen radio and the rows in
// cds_jsrcx are not touched here.
void Tjsrcxf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    for (QLineEdit* e : {DeptCodeEdit, DeptNameEdit, OperatorCodeEdit, OperatorNameEdit})
        e->clear();
    DeptCodeEdit->setFocus();
    SelectAllCheck->setChecked(false);
}

// Joins a base query for the checked kind, one condition for each filled filter and a common
// order, then reopens cds_jsrcx with the result. The three base queries must give the same columns
// in the same order, because the grid, the sort and AddClick serve them all.
void Tjsrcxf::SearchClick() {
    SelectAllCheck->setChecked(false);
    // Every row arrives unmarked (the stored operator state is no selection of the operator's).
    QString sql;
    if (InternalRadio->isChecked())
        sql = QStringLiteral("select c.czydm, c.czymc, c.fwzh as fwzh, b.bmmc as fwzjc, '1' as zt from czy c "
                             "inner join bm b on b.bmdm = c.fwzh where coalesce(c.fwzh, '') <> ''");
    else if (DealerRadio->isChecked())
        sql = QStringLiteral(
            "select c.czydm, c.czymc, c.jxsh as fwzh, k.jxsjc as fwzjc, '1' as zt from czy_jxs c "
            "inner join jxsk k on k.jxsh = c.jxsh where 1=1");
    else
        sql = QStringLiteral(
            "select c.czydm, c.czymc, '' as fwzh, '' as fwzjc, '1' as zt from czy_wls c where 1=1");
    // The logistics query has no department, so both filter columns become the literal ''. Typing
    // 12 then asks for '' like '%12%', which no row meets.
    const QString deptCode = InternalRadio->isChecked() ? QStringLiteral("c.fwzh")
                             : DealerRadio->isChecked() ? QStringLiteral("c.jxsh")
                                                        : QStringLiteral("''");
    const QString deptName = InternalRadio->isChecked() ? QStringLiteral("b.bmmc")
                             : DealerRadio->isChecked() ? QStringLiteral("k.jxsjc")
                                                        : QStringLiteral("''");
    Params params;
    const struct {
        QLineEdit* edit;
        QString column;
        const char* param;
    } filters[] = {{DeptCodeEdit, deptCode, "p1"},
                   {DeptNameEdit, deptName, "p2"},
                   {OperatorCodeEdit, QStringLiteral("c.czydm"), "p3"},
                   {OperatorNameEdit, QStringLiteral("c.czymc"), "p4"}};
    for (const auto& f : filters) {
        const QString typed = f.edit->text().trimmed();
        if (typed.isEmpty()) continue;
        // Plain appending works because each base query already has a where clause. With 内部人员
        // checked, "12" as the department code adds " and c.fwzh like :p1" with p1 bound to
        // "%12%".
        sql += QStringLiteral(" and %1 like :%2").arg(f.column, QLatin1String(f.param));
        params.append({QString::fromLatin1(f.param), QLatin1Char('%') + typed + QLatin1Char('%')});
    }
    // Sorts by position, fwzh and then czydm, since fwzh comes from a different source in each
    // query.
    sql += QStringLiteral(" order by 3, 1");
    ClientDataSet* ds = dm->cds_jsrcx;
    try {
        ds->Close();
        ds->SetCommandText(sql);
        for (const Param& p : params)
            ds->ParamByName(p.name).value = p.value;
        ds->Open();
    } catch (...) {
        LogCaught();
        // an operator list that cannot be read leaves the picker empty
    }
}

void Tjsrcxf::ToggleMark() {
    ClientDataSet* ds = dm->cds_jsrcx;
    if (!ds->Active() || ds->IsEmpty()) return;
    Field& mark = ds->FieldByName(QStringLiteral("zt"));
    // Whatever is not "1" becomes "1", so "0" and a blank both end up unmarked.
    const QString next = mark.AsString().trimmed() == kUnmarked ? kMarked : kUnmarked;
    ds->Edit();
    mark.SetAsString(next);
    ds->Post();
}

void Tjsrcxf::SelectAllClicked(bool on) {
    ClientDataSet* ds = dm->cds_jsrcx;
    if (!ds->Active()) return;
    // The loop moves the current row, so its number is kept and restored afterwards; 0 stands for
    // an empty dataset, which has no row to return to.
    const int recNo = ds->IsEmpty() ? 0 : ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(on ? kMarked : kUnmarked);
        ds->Post();
    }
    if (recNo > 0) ds->SetRecNo(recNo);
}

// Copies the marked rows whose czydm is not yet among the recipients, then closes the dialog as
// accepted even when nothing was copied. The set present starts with the codes in cds_jsr and
// grows with each append: with A1 there and A1, B2 and B2 marked, B2 is added once.
void Tjsrcxf::AddClick() {
    ClientDataSet* picked = dm->cds_jsrcx;
    ClientDataSet* recipients = dm->cds_jsr;
    if (picked->Active() && recipients->Active() && !picked->IsEmpty()) {
        QSet<QString> present;
        for (recipients->First(); !recipients->Eof(); recipients->Next())
            present.insert(recipients->FieldByName(QStringLiteral("czydm")).AsString().trimmed());
        for (picked->First(); !picked->Eof(); picked->Next()) {
            if (picked->FieldByName(QStringLiteral("zt")).AsString().trimmed() != kMarked) continue;
            const QString code = picked->FieldByName(QStringLiteral("czydm")).AsString().trimmed();
            if (present.contains(code)) continue;
            present.insert(code);
            recipients->Append();
            for (const char* name : {"fwzh", "fwzjc", "czydm", "czymc"})
                recipients->FieldByName(QString::fromLatin1(name))
                    .SetAsString(picked->FieldByName(QString::fromLatin1(name)).AsString().trimmed());
            recipients->Post();
        }
    }
    accept();
}

} // namespace tarvik
