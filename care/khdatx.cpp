/*
 * Searches the dealer's customer archives, lets the user mark rows by hand and turns each marked
 * row into a reminder dated today. A search fills the data module's shared archive dataset, which
 * the grid shows; extraction reads that dataset back by view row and writes new records through a
 * separate reminder dataset. A search therefore has to come before an extraction. Closing the
 * dialog, by whichever button, closes the shared dataset.
 */
#include "care/khdatx.h"

#include "care/caresql.h"
#include "care/khdarules.h"
#include "care/rowmarks.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tkhda_txf::Tkhda_txf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("khda_txf"));
    setWindowTitle(S("客户档案"));
    setCloseQuestionEnabled(false);
    khgh_cds = NewCareDataSet(QStringLiteral("khgh_cds"), QStringLiteral("khgh_dsp"), this);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = CareToolBar(this, layout);
    auto add = [this, bar](const ActionSpec& action, std::function<void()> body) {
        return CareTool(this, bar, action, std::move(body));
    };
    search_btn = add({.caption = S("检索"), .rightCode = QStringLiteral("B010801")}, [this] { searchClick(); });
    extract_btn = add({.caption = S("抽取")}, [this] { extractClick(); });
    extract_btn->setToolTip(S("抽取客户信息"));
    help_btn = add({.caption = S("帮助")}, [] {});
    close_btn = add({.caption = S("关闭")}, [this] { reject(); });

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    // The check box and pickers are reference parameters because the members themselves are
    // assigned here. The toggled handler captures the two picker pointers by value, so it stays
    // valid after this lambda has returned.
    auto range = [this, panel](int row, const char* caption, QCheckBox*& check, DBDateEdit*& from, DBDateEdit*& to) {
        check = new QCheckBox(S(caption), this);
        from = new DBDateEdit(this);
        to = new DBDateEdit(this);
        panel->addWidget(check, row, 0);
        panel->addWidget(from, row, 1);
        panel->addWidget(new QLabel(S("至"), this), row, 2);
        panel->addWidget(to, row, 3);
        connect(check, &QCheckBox::toggled, this, [from, to](bool on) {
            from->setEnabled(on);
            to->setEnabled(on);
        });
    };
    range(0, "建档日期", jdrq_check, jdrq1, jdrq2);
    range(1, "购车日期", gcrq_check, gcrq1, gcrq2);
    int n = 0;
    // Places label and box in pairs, three pairs to a row, starting at column 4 beside the date
    // ranges. The fourth box (n = 3) goes to row 1, columns 4 and 5; the fifth takes columns 6 and
    // 7, which leaves column 8 of that row for the select-all box.
    auto edit = [&](const char* caption, bool upper) {
        auto* e = new QLineEdit(this);
        panel->addWidget(new QLabel(S(caption), this), n / 3, 4 + (n % 3) * 2, Qt::AlignRight);
        panel->addWidget(e, n / 3, 5 + (n % 3) * 2);
        ++n;
        if (upper)
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                // setText does not emit textEdited, so this handler does not call itself.
                if (t != t.toUpper()) e->setText(t.toUpper());
            });
        return e;
    };
    dph_edit = edit("底盘号", true);
    yhmc_edit = edit("客户名称", false);
    fgsh_edit = edit("销售网点", false);
    dh_edit = edit("联系电话", false);
    xh_edit = edit("车型", true);
    qx_check = new QCheckBox(S("全选"), this);
    panel->addWidget(qx_check, 1, 8);
    count_label = new QLabel(this);
    layout->addWidget(count_label);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    Grid->setToolTip(S("双击选中"));
    Grid->setDataSet(dm->cds_khda);
    QVector<GridColumn> columns;
    for (const auto& [f, caption] : ArchiveColumns())
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    Grid->setColumns(columns);
    layout->addWidget(Grid, 1);
    marks_ = std::make_unique<RowMarks>(Grid, QStringLiteral("xsbm"), QStringLiteral("dph"));
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { marks_->toggleCurrent(); });
    connect(qx_check, &QCheckBox::toggled, this, [this](bool on) { marks_->setAll(on); });
    resize(1000, 600);
}

Tkhda_txf::~Tkhda_txf() = default;

// The date defaults follow the server's clock, not the workstation's: on the 17th both ranges run
// from the 1st to the 17th.
void Tkhda_txf::firstShown() {
    RunGuarded([this] {
        QString d, t;
        GetServerDate(&d, &t, true);
        const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        const QString first = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd"));
        for (DBDateEdit* e : {jdrq1, gcrq1})
            e->setValue(first);
        for (DBDateEdit* e : {jdrq2, gcrq2})
            e->setValue(d);
        jdrq_check->setChecked(true);
        // A box that is already unchecked emits no toggled signal when it is unchecked again,
        // hence the detour through checked.
        gcrq_check->setChecked(true); // toggled once so that the pickers follow the box
        gcrq_check->setChecked(false);
        fgsh_edit->setText(BranchCode);
        // A user who belongs to a branch is held to that branch's archives; without a branch code
        // the box stays editable.
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
    });
}

// Each date range is passed together with its check box state, so the values of a disabled picker
// can stay filled in. The model matches anywhere in the field, and the newest purchases come
// first.
void Tkhda_txf::searchClick() {
    QueryBuilder q(CareSql("archives"), {{QStringLiteral("jxsh"), DealerCode}});
    AddArchiveTerms(q, {.byArchiveDate = jdrq_check->isChecked(), .jd1 = jdrq1->value(), .jd2 = jdrq2->value(),
                        .byPurchaseDate = gcrq_check->isChecked(), .gc1 = gcrq1->value(), .gc2 = gcrq2->value(),
                        .dph = dph_edit->text(), .yhmc = yhmc_edit->text(), .fgsh = fgsh_edit->text(),
                        .lxdh = dh_edit->text()});
    q.optional(QStringLiteral("instr(xh, :xh) > 0"), QStringLiteral("xh"), ValueOrNull(xh_edit->text()));
    q.orderBy(QStringLiteral("xsrq desc"));
    q.applyTo(*dm->cds_khda);
    dm->cds_khda->Open();
    // Marks from the previous result must not carry over to the rows just loaded.
    marks_->clear();
    count_label->setText(S("共检索到【 ") + QString::number(dm->cds_khda->RecordCount()) + S(" 】条纪录."));
}

// Builds all reminders locally first and sends them in one ApplyUpdates call. The server date and
// stamp are read once before the loop, so every reminder of one run carries the same values.
void Tkhda_txf::extractClick() {
    ClientDataSet* ds = dm->cds_khda;
    if (!ds->Active() || ds->IsEmpty()) return;
    QString date, time;
    GetServerDate(&date, &time);
    const QString stamp = GetServerTimeText();
    OpenWith(*khgh_cds, CareSql("new_reminders"));
    const char* const copied[] = {"jxsh", "fgsh", "khdm", "dph"};
    for (int row = 0; row < ds->viewRowCount(); ++row) {
        if (!marks_->isMarked(row)) continue;
        khgh_cds->Append();
        for (const char* f : copied)
            khgh_cds->FieldByName(QLatin1String(f))
                .SetAsString(ds->valueAt(row, ds->FieldByName(QLatin1String(f))).toString().trimmed());
        khgh_cds->FieldByName(QStringLiteral("cqrq")).SetAsString(date);
        khgh_cds->FieldByName(QStringLiteral("dqrq")).SetAsString(date);
        khgh_cds->FieldByName(QStringLiteral("txlb")).SetAsString(S("其它提醒"));
        khgh_cds->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(stamp);
        khgh_cds->Post();
    }
    // Only marked rows were appended, so no pending change means that nothing was marked; the
    // dialog stays open.
    if (khgh_cds->ChangeCount() == 0) {
        ShowInfo(S("没有抽取的客户档案信息。"));
        return;
    }
    // A result above zero counts as failure: the appended rows are dropped, and the marks stay for
    // another try.
    if (khgh_cds->ApplyUpdates(0) > 0) {
        khgh_cds->CancelUpdates();
        ShowWarning(S("数据抽取失败，请重试！"));
        return;
    }
    ShowInfo(S("客户档案信息已成功抽取。"));
    accept();
}

// accept() and reject() both end here, so this is the one place that has to release the shared
// dataset.
void Tkhda_txf::done(int result) {
    dm->cds_khda->Close();
    EntryForm::done(result);
}

} // namespace tarvik
