/*
 * Lets the user tick contracts and books their rebate in one server statement. A search loads the
 * shared set dm->cds_xsht, which the grid shows and the other handlers work on. Ticks are plain
 * text in its url column: a double click or the select-all box writes them, and the adjustment
 * collects the contract numbers of the ticked rows. FormShow supplies the starting dates and the
 * branch, so it has to run before the first search. Accepting and rejecting both pass through
 * done, which closes the shared set.
 */
#include "pricing/xsht_fl.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "platform/text/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// A row counts as ticked only when its url text equals this string exactly, so writing and testing
// the mark must use the same constant.
const QString kMark = QStringLiteral("√");

} // namespace

Txsht_flf::Txsht_flf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xsht_flf"));
    setWindowTitle(S("销售合同"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const ActionSpec& decl, std::function<void()> body) {
        return AddToolAction(this, bar, decl, std::move(body));
    };
    SearchAction =
        act({.caption = S("检索"), .rightCode = QStringLiteral("B010601")}, [this] { SearchClick(); });
    HelpAction = act({.caption = S("帮助")}, [] {});
    CloseAction = act({.caption = S("关闭")}, [this] { reject(); });
    AdjustAction = act({.caption = S("调整")}, [this] { AdjustClick(); });
    AdjustAction->setToolTip(S("抽取客户信息"));

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    kprq_chk = new QCheckBox(S("开票日期"), this);
    // The invoice date range starts switched on and the signing date range off, so a first search
    // is limited by kprq alone.
    kprq_chk->setChecked(true);
    qyrq_chk = new QCheckBox(S("签约日期"), this);
    kprq1 = new DBDateEdit(this);
    kprq2 = new DBDateEdit(this);
    qyrq1 = new DBDateEdit(this);
    qyrq2 = new DBDateEdit(this);
    panel->addWidget(kprq_chk, 0, 0);
    panel->addWidget(kprq1, 0, 1);
    panel->addWidget(new QLabel(S("至"), this), 0, 2);
    panel->addWidget(kprq2, 0, 3);
    panel->addWidget(qyrq_chk, 1, 0);
    panel->addWidget(qyrq1, 1, 1);
    panel->addWidget(new QLabel(S("至"), this), 1, 2);
    panel->addWidget(qyrq2, 1, 3);
    int n = 0;
    // Fills three label and box pairs per row, to the right of the date columns. The fifth call
    // has n = 4, giving row 1, with the label in column 6 and the box in column 7. It returns the
    // plain widget pointer, which each caller casts back to the type it has just created.
    auto place = [&](const char* label, QWidget* w) {
        panel->addWidget(new QLabel(S(label), this), n / 3, 4 + (n % 3) * 2, Qt::AlignRight);
        panel->addWidget(w, n / 3, 5 + (n % 3) * 2);
        ++n;
        return w;
    };
    dph_edit = static_cast<QLineEdit*>(place("底盘号", new QLineEdit(this)));
    UpperCaseInput(dph_edit);
    yhmc_edit = static_cast<QLineEdit*>(place("客户名称", new QLineEdit(this)));
    fgsh_edit = static_cast<QLineEdit*>(place("销售网点", new QLineEdit(this)));
    lxrdh_edit = static_cast<QLineEdit*>(place("联系电话", new QLineEdit(this)));
    xh_edit = static_cast<QLineEdit*>(place("车型", new QLineEdit(this)));
    UpperCaseInput(xh_edit);
    ywlx_cmb = static_cast<QComboBox*>(place("业务类型", new QComboBox(this)));
    ywlx_cmb->addItems({QString(), S("新车销售"), S("装潢"), S("保险"), S("换车"), S("虚拟")});
    // There is no blank entry, and the first item added becomes current, so a search starts with
    // contracts not yet rebated and cannot cover both states at once.
    flzt_cmb = static_cast<QComboBox*>(place("返利状态", new QComboBox(this)));
    flzt_cmb->addItems({S("未返利"), S("已返利")});
    qx_chk = new QCheckBox(S("全选"), this);
    // Column 10 lies just past the three pairs, which end at column 9.
    panel->addWidget(qx_chk, 2, 10);
    // The clicked signal comes from user action only; a setChecked call in code would not rewrite
    // the marks.
    connect(qx_chk, &QCheckBox::clicked, this, [this] { SelectAllClick(); });

    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("count_label"));
    layout->addWidget(count_label);
    grid = new DataGrid(this);
    grid->setDataSet(dm->cds_xsht);
    grid->setColumns({{"url", S("选中")},
                      {"flzt"},
                      {"qyrq"},
                      {"kprq"},
                      {"htbh"},
                      {"yhmc"},
                      {"zt"},
                      {"cwzt"},
                      {"dph"},
                      {"xh"},
                      {"clys"},
                      {"lxr"},
                      {"lxrdh"},
                      {"xsy"},
                      {"ywlx"},
                      {"xslx"},
                      {"jj"},
                      {"wddbj"},
                      {"xsjlj"},
                      {"cbj"},
                      {"hbbt"},
                      {"tx"},
                      {"yjjcrq"},
                      {"gclx"},
                      {"fkfs"},
                      {"fph"},
                      {"memo"},
                      {"fgsh"},
                      {"fgsjc"},
                      {"jssj"},
                      {"cph"},
                      {"spr"},
                      {"sprq"},
                      {"jcrq"},
                      {"jcsj"},
                      {"jcr"},
                      {"gkjdh"},
                      {"dz"},
                      {"yb"},
                      {"dh"},
                      {"cz"},
                      {"sfzh"},
                      {"qydz", S("选中")},
                      {"dj"},
                      {"sfje"},
                      {"dkje"}});
    layout->addWidget(grid, 1);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { GridDblClick(); });
}

Txsht_flf::~Txsht_flf() = default;

// Both ranges run from the first of the current month to today, by the server's date rather than
// the local clock. On 15 March 2024 they would be 20240301 to 20240315.
void Txsht_flf::FormShow() {
    const QDate today = ServerToday();
    const QString first = today.toString(QStringLiteral("yyyyMM")) + QStringLiteral("01");
    const QString last = today.toString(QStringLiteral("yyyyMMdd"));
    for (DBDateEdit* e : {kprq1, qyrq1})
        e->setValue(first);
    for (DBDateEdit* e : {kprq2, qyrq2})
        e->setValue(last);
    // A user who belongs to a branch is held to it: the code is filled in and locked, and
    // SearchClick reads it from this box. With an empty BranchCode the outlet can be typed freely.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    count_label->clear();
}

void Txsht_flf::SearchClick() {
    // The dealer and the two business types are part of the base statement, so whatever the boxes
    // hold can only narrow this set.
    QueryBuilder q(S("select * from xsht where jxsh = :jxsh and ywlx in ('新车销售', '虚拟')"),
                   {{QStringLiteral("jxsh"), DealerCode}});
    // The date boxes keep their values when unticked; the tick alone decides whether a range
    // enters the query.
    if (kprq_chk->isChecked()) q.dateRange(QStringLiteral("kprq"), kprq1->value(), kprq2->value());
    if (qyrq_chk->isChecked()) q.dateRange(QStringLiteral("qyrq"), qyrq1->value(), qyrq2->value());
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edit->text().trimmed()))
        .optional(QStringLiteral("yhmc like :yhmc"), QStringLiteral("yhmc"),
                  Contains(yhmc_edit->text().trimmed()))
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()))
        .optional(QStringLiteral("lxrdh = :lxrdh"), QStringLiteral("lxrdh"), ValueOrNull(lxrdh_edit->text()))
        .optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), Contains(xh_edit->text().trimmed()))
        .optional(QStringLiteral("ywlx = :ywlx"), QStringLiteral("ywlx"),
                  ValueOrNull(ywlx_cmb->currentText()));
    // The combo shows words while the column holds '0' or '1', so the choice is translated here.
    // Its texts must stay the same as the items added in the constructor.
    if (flzt_cmb->currentText() == S("未返利"))
        q.where(QStringLiteral("flzt = '0'"));
    else if (flzt_cmb->currentText() == S("已返利"))
        q.where(QStringLiteral("flzt = '1'"));
    q.orderBy(QStringLiteral("kprq desc"));
    ClientDataSet* ds = dm->cds_xsht;
    q.applyTo(*ds);
    ds->Open();
    count_label->setText(S("共检索到【 ") + QString::number(ds->RecordCount()) + S(" 】条纪录."));
}

// Toggles the tick of the current row. A url value that is neither empty nor the tick is left
// untouched.
void Txsht_flf::GridDblClick() {
    ClientDataSet* ds = dm->cds_xsht;
    if (!HasRows(ds)) return;
    Field& mark = ds->FieldByName(QStringLiteral("url"));
    const QString now = mark.AsString();
    if (now.isEmpty()) {
        // Edit comes before the write, and the Post at the end completes the change for both
        // branches. Nothing is applied to the server here.
        ds->Edit();
        mark.SetValue(kMark);
    } else if (now == kMark) {
        ds->Edit();
        mark.SetValue(QString());
    } else {
        return;
    }
    ds->Post();
}

void Txsht_flf::SelectAllClick() {
    ClientDataSet* ds = dm->cds_xsht;
    if (!HasRows(ds)) return;
    // Follows the box's new state, writing the tick when it is checked and clearing the column
    // when it is not. This replaces ticks set singly by double click.
    MarkEveryRow(ds, QStringLiteral("url"), qx_chk->isChecked() ? kMark : QString());
}

// Nothing is sent when no row is ticked. On failure the dialog stays open with its ticks, so the
// user can try again; on success it closes.
void Txsht_flf::AdjustClick() {
    ClientDataSet* ds = dm->cds_xsht;
    if (!HasRows(ds)) return;
    QStringList numbers;
    // Rows are read by index through valueAt, so collecting the numbers needs no cursor movement
    // in the grid's data set.
    for (int row = 0; row < ds->viewRowCount(); ++row)
        if (ds->valueAt(row, ds->FieldByName(QStringLiteral("url"))).toString() == kMark)
            numbers << ds->valueAt(row, ds->FieldByName(QStringLiteral("htbh"))).toString().trimmed();
    if (numbers.isEmpty()) {
        Say(S("没有选中的信息。"));
        return;
    }
    QString error;
    const bool done = RunReporting(
        [&] {
            // The numbers travel as one parameter and are matched between commas. With "A1,A2" the
            // text searched is ",A1,A2,", so contract A1 is found through ",A1,", while A12 is not
            // mistaken for it. The exists condition leaves out contracts whose wlh has no pzjg
            // row; without it they would be marked rebated and have cbj, hbbt and tx overwritten
            // with null.
            ExecuteWith(
                *dm->cds_pub,
                QStringLiteral("update xsht set flzt = '1', "
                               "cbj = (select p.cbj from pzjg p where p.wlh = xsht.wlh limit 1), "
                               "hbbt = (select p.hbbt from pzjg p where p.wlh = xsht.wlh limit 1), "
                               "tx = (select p.tx from pzjg p where p.wlh = xsht.wlh limit 1) "
                               "where jxsh = :jxsh and ',' || :htbhs || ',' like '%,' || htbh || ',%' "
                               "and exists (select 1 from pzjg p where p.wlh = xsht.wlh)"),
                {{QStringLiteral("jxsh"), DealerCode},
                 {QStringLiteral("htbhs"), numbers.join(QLatin1Char(','))}});
        },
        error);
    if (!done) {
        Say(S("返利调整失败，请重试！"));
        return;
    }
    Say(S("返利调整成功。"));
    accept();
}

// QDialog sends both accept and reject through here, so one override covers the close button and a
// successful adjustment alike.
void Txsht_flf::done(int result) {
    // The marks live only in this form's copy of the rows.
    dm->cds_xsht->Close();
    QDialog::done(result);
}

} // namespace tarvik
