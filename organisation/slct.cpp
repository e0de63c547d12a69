/*
 * Fills the shared dm->zg_cds with staff rows by a prefix search and lets the operator leave one
 * of them current, which is the whole result of the dialog. A search builds its statement from the
 * keyword and the mode button, runs it on dm->tmp_cds and copies the rows over. While the check
 * box is on, typing only moves the current row within the rows already loaded and asks the server
 * nothing. Both datasets belong to dm, so rows and choice outlive the dialog.
 */
#include "organisation/slct.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Upper case as it is typed.
class UpperCaseEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    // Hands the base class a copy of the event with its text raised, so typing "ab" inserts "AB".
    // Events without text, or whose text has no lower case (digits, Chinese characters, the Enter
    // key), go through unchanged, which keeps returnPressed working.
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        if (!text.isEmpty() && text != text.toUpper()) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper());
            QLineEdit::keyPressEvent(&upper);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

Tslct::Tslct(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("slct"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    KeyEdit = new UpperCaseEdit(this);
    KeyEdit->setObjectName(QStringLiteral("key_edit"));
    KeyEdit->setToolTip(QStringLiteral("按回车确认查询条件"));
    top->addWidget(KeyEdit, 1);
    // The group is exclusive and CodeMode starts checked, so one of the two is on at any time and
    // the searches need to ask only NameMode.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    const auto mode = [&](const char* caption, const char* hint, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromUtf8(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        b->setCheckable(true);
        modes->addButton(b);
        top->addWidget(b);
        return b;
    };
    CodeMode = mode("A", "按工位号查询", "a_btn");
    NameMode = mode("汉", "按工位名称查询", "h_btn");
    CodeMode->setChecked(true);
    InResult = new QCheckBox(QStringLiteral("在结果中查找"), this);
    InResult->setObjectName(QStringLiteral("jg_check"));
    top->addWidget(InResult);
    outer->addLayout(top);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setDataSet(dm->zg_cds);
    Grid->setColumns({{"zydm", "代码"}, {"zymc", "姓名"}, {"zw", "职务"}});
    outer->addWidget(Grid, 1);
    connect(Grid, &DataGrid::rowDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("ok_btn"));
    // Auto-default is off on both buttons because QDialog would otherwise click one of them on
    // Enter in the keyword box, closing the dialog instead of searching.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter and typing split the work by the check box: unticked, only Enter acts and queries the
    // server; ticked, only a text change acts.
    connect(KeyEdit, &QLineEdit::returnPressed, this, [this] {
        if (!InResult->isChecked()) RunGuarded([this] { KeySearch(); });
    });
    connect(KeyEdit, &QLineEdit::textChanged, this, [this] {
        if (InResult->isChecked()) FindInResult();
    });
}

void Tslct::KeySearch() {
    const QString key = KeyEdit->text().trimmed();
    const bool byName = NameMode->isChecked();
    QString sql = OrgSql("staff_pick");
    Params params{{QStringLiteral("fwzh"), DealerCode}};
    // The condition is appended with "and", so the staff_pick statement must already end inside a
    // where clause. With code mode and "12" the bound value is "12%"; an empty keyword adds no
    // condition and lists everyone the statement returns.
    if (!key.isEmpty()) {
        sql += byName ? QStringLiteral(" and zymc like :key") : QStringLiteral(" and zydm like :key");
        params.append({QStringLiteral("key"), key + QLatin1Char('%')});
    }
    // Sorting by name needs both name mode and a keyword; an empty search in name mode is still
    // sorted by code.
    sql += byName && !key.isEmpty() ? QStringLiteral(" order by zymc") : QStringLiteral(" order by zydm");
    // The statement runs on the scratch set; its rows are copied into zg_cds.
    OpenWith(*dm->tmp_cds, sql, params);
    // The old rows are dropped only after the query has succeeded, so a query that throws leaves
    // the earlier list in place.
    dm->zg_cds->Close();
    dm->zg_cds->LoadFromPacket(dm->tmp_cds->Data());
    dm->zg_cds->First();
    dm->tmp_cds->Close();
    showCount();
}

// Searches from the first row, so the first match in list order becomes current whatever row was
// current before. An empty keyword matches the first row. With no match the loop runs to the end
// and the remembered record number brings the old row back.
void Tslct::FindInResult() {
    ClientDataSet* staff = dm->zg_cds;
    if (!staff->Active() || staff->IsEmpty()) return;
    const QString key = KeyEdit->text().trimmed();
    const char* field = NameMode->isChecked() ? "zymc" : "zydm";
    const int at = staff->RecNo();
    for (staff->First(); !staff->Eof(); staff->Next())
        if (OrgText(staff, field).startsWith(key)) return;
    staff->SetRecNo(at);
}

void Tslct::showCount() {
    const ClientDataSet* staff = dm->zg_cds;
    setWindowTitle(QStringLiteral("选择                                  共 %1 笔").arg(staff->Active() ? staff->RecordCount() : 0));
}

// The title is counted again here because an opening that reuses the rows in zg_cds runs no
// KeySearch, which would otherwise set it.
void Tslct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    resize(width(), 404);
    showCount();
}

bool PickStaffMember(QWidget* parent) {
    Tslct selector(parent);
    if (!dm->zg_cds->Active()) selector.KeySearch();
    return ExecModal(selector) == QDialog::Accepted;
}

} // namespace tarvik
