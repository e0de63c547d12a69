/*
 * Moves prospects from one salesperson to another through a dialog. A search fills the dialog's
 * own dataset, and marking a row writes "1" over its zhjg field there, so the mark lives only in
 * memory and takes the place of the outcome. Confirming checks the typed name, collects the
 * numbers of the marked rows and reads those prospects again into a second, local dataset, which
 * is the one edited and applied. The order is search, mark, confirm: a new search reloads the rows
 * and drops the marks. Applying the first dataset would send the marks to the server as outcomes.
 */
#include "prospects/gkjdfp.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/workforms.h"
#include "prospects/khlistsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Stands in zhjg of a loaded row while the prospect is selected; "待定" is put back when the
// selection is taken off.
const QString kMark = QStringLiteral("1");
const QString kPending = QStringLiteral("待定");

// The list opens with an empty entry, so a box can be set back to no choice. A statement returning
// A and B gives "", A, B, and one returning no rows still gives the single empty entry.
QStringList column(const char* statement, const QString& field, const Params& params) {
    QStringList out{QString()};
    PrivateQuery q;
    q.open(KhListSql(statement), params);
    for (q->First(); !q->Eof(); q->Next())
        out << q.text(field);
    return out;
}

} // namespace

Tgkjdfpf::Tgkjdfpf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("gkjdfpf"));
    setWindowTitle(QStringLiteral("分配潜在客户"));
    cds_gkjd = new ClientDataSet(this);
    cds_gkjd->setObjectName(QStringLiteral("cds_gkjd"));
    cds_gkjd->SetRemoteServer(dm->SocketConnection1);
    cds_gkjd->SetProviderName(QStringLiteral("dsp_gkjd"));

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    AddRowButton(buttons, this, "btn_search", "检索", &Tgkjdfpf::SearchClick);
    AddRowButton(buttons, this, "btn_ok", "确认", &Tgkjdfpf::ConfirmClick);
    AddRowButton(buttons, this, "btn_close", "关闭", &QDialog::reject);
    AddRowButton(buttons, this, "btn_help", "说明", [] {});
    buttons->addStretch();

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    // Each logical column takes two grid columns, label then control: place(1, 2, ...) puts the
    // label in grid column 4 and the control in 5. The tick box added directly to grid column 3
    // therefore lines up with the controls of logical column 1.
    auto place = [&](int row, int col, const QString& label, QWidget* w) {
        panel->addWidget(new QLabel(label, this), row, col * 2, Qt::AlignRight);
        panel->addWidget(w, row, col * 2 + 1);
    };
    Dates = MakeDateRange();
    place(0, 0, QStringLiteral("接洽日期"), Dates.row);
    BranchEdit = new QLineEdit(this);
    BranchEdit->setObjectName(QStringLiteral("fgsh"));
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    OldSalespersonBox = new DBComboBox(this);
    OldSalespersonBox->setObjectName(QStringLiteral("yxsy"));
    // The branch is read when the lambda runs, not when it is set up, so the names follow whatever
    // stands in the branch box at that moment.
    OldSalespersonBox->setDropDownFill([this] {
        return column(
            "assign_old_salespeople", QStringLiteral("czy"),
            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchEdit->text().trimmed()}});
    });
    place(0, 1, QStringLiteral("原销售员"), OldSalespersonBox);
    NewSalespersonBox = new DBComboBox(this);
    NewSalespersonBox->setObjectName(QStringLiteral("xxsy"));
    // A name can be typed here as well as picked, which is why ConfirmClick looks it up before
    // changing anything.
    NewSalespersonBox->setEditable(true);
    NewSalespersonBox->setDropDownFill([this] {
        return column(
            "assign_new_salespeople", QStringLiteral("czymc"),
            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchEdit->text().trimmed()}});
    });
    place(0, 2, QStringLiteral("新销售员"), NewSalespersonBox);
    place(1, 0, QStringLiteral("销售网点"), BranchEdit);
    LevelBox = new DBComboBox(this);
    LevelBox->setObjectName(QStringLiteral("khlb"));
    // Captured by value, because the fill can run after the constructor's local is gone.
    LevelBox->setDropDownFill([dealer] { return column("levels", QStringLiteral("lb"), dealer); });
    place(1, 1, QStringLiteral("客户级别"), LevelBox);
    PhoneEdit = new QLineEdit(this);
    PhoneEdit->setObjectName(QStringLiteral("lxdh"));
    place(1, 2, QStringLiteral("客户电话"), PhoneEdit);
    OutcomeBox = new QComboBox(this);
    OutcomeBox->addItems({QString(), kPending, QStringLiteral("已战败")});
    place(2, 0, QStringLiteral("最后结果"), OutcomeBox);
    AllBox = new QCheckBox(QStringLiteral("全选"), this);
    panel->addWidget(AllBox, 2, 3);
    // Ticking marks the rows loaded at that moment. Unticking leaves the marks as they are.
    connect(AllBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) MarkAll();
    });
    // An operator tied to a branch is held to it: the code is filled in and locked, and both the
    // search and the salesperson lists take the branch from this box.
    if (!BranchCode.isEmpty()) {
        BranchEdit->setText(BranchCode);
        BranchEdit->setReadOnly(true);
    }

    layout->addWidget(new QLabel(QStringLiteral("注意：分配的时候，对需要分配的客户双击选中"), this));
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(cds_gkjd);
    Grid->setColumns(
        ProspectColumns({"zhjg=选中",     "zyh=流水号",     "khdw=客户名称", "khlb=级别",     "czy=销售员",
                         "lxr=联系人",    "lxdh=联系手机",  "qh=电话区号",   "dh=电话",       "jqrq=接洽日期",
                         "qrr=审核人",    "qrsj=审核时间",  "gcyq=购车预期", "dz=地址",       "yb=邮编",
                         "sfzh=身份证号", "email=电子邮箱", "gcyt=购车用途", "lffs=来访方式", "xxly=信息来源",
                         "gcxz=购车性质", "ysyx=原始印象",  "pjyq=洽谈内容", "xh=购车型号",   "ys=颜色",
                         "bz=备注"}));
    // The mark shows as a red tick; the outcome itself is not shown.
    Grid->setCellPainter([](const CellContext& c, CellStyle& s) {
        // Other columns keep their normal drawing. The text is cleared before the mark is tested,
        // so an unmarked row shows an empty cell and not "待定".
        if (c.field.FieldName().compare(QLatin1String("zhjg"), Qt::CaseInsensitive) != 0) return;
        s.text.clear();
        if (c.value.toString().trimmed() != kMark) return;
        s.paint = [](QPainter* p, const QRect& r) {
            p->setPen(Qt::red);
            p->drawText(r.adjusted(10, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("√"));
        };
    });
    // The clicked column is recognised by its heading, so this text must match the caption given
    // to zhjg in setColumns; changing one alone would stop marking by mouse.
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (Grid->model()->headerData(Grid->currentIndex().column(), Qt::Horizontal).toString() ==
            QStringLiteral("选中"))
            ToggleMark();
    });
    layout->addWidget(Grid, 1);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("count_label"));
    layout->addWidget(CountLabel);
    resize(900, 560);
}

Tgkjdfpf::~Tgkjdfpf() {
    cds_gkjd->Close();
}

void Tgkjdfpf::SearchClick() {
    QueryBuilder q(KhListSql("prospects"));
    // This is the outer limit on outcomes, which the outcome box can only narrow. The parentheses
    // hold the "or" together beside the other conditions; without them "and" would bind tighter
    // and one of the outcomes would slip past the dealer filter.
    if (CurrentSiteProfile().reassignmentListsLostProspects)
        q.where(QStringLiteral("(zhjg = '待定' or zhjg = '已战败')"));
    else
        q.where(QStringLiteral("zhjg = '待定'"));
    q.dateRange(QStringLiteral("jqrq"), Dates.fromValue(), Dates.toValue());
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("czy = :czy"), QStringLiteral("czy"),
               ValueOrNull(OldSalespersonBox->currentText()));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchEdit->text()));
    q.optional(QStringLiteral("khlb = :khlb"), QStringLiteral("khlb"), ValueOrNull(LevelBox->currentText()));
    q.optional(QStringLiteral("zhjg = :outcome"), QStringLiteral("outcome"),
               ValueOrNull(OutcomeBox->currentText()));
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(PhoneEdit->text()));
    RestrictToVisibleSalespeople(q, SalespersonRule::AuditList, QStringLiteral("czy"));
    q.orderBy(QStringLiteral("zyh"));
    {
        BusyScope busy(Grid);
        q.applyTo(*cds_gkjd);
        cds_gkjd->Open();
    }
    CountLabel->setText(QStringLiteral("共检索到【 %1 】份客户接待纪录").arg(cds_gkjd->RecordCount()));
}

bool Tgkjdfpf::isMarked() const {
    return cds_gkjd->FieldByName(QStringLiteral("zhjg")).AsString().trimmed() == kMark;
}

// Works on the current row: "待定" becomes "1", and a second double-click turns "1" back into "待定".
// The row must be in edit state before the assignment, and Post keeps the change in the local
// dataset without sending it.
void Tgkjdfpf::ToggleMark() {
    if (!cds_gkjd->Active() || cds_gkjd->IsEmpty()) return;
    Field& mark = cds_gkjd->FieldByName(QStringLiteral("zhjg"));
    cds_gkjd->Edit();
    mark.SetAsString(mark.AsString().trimmed() == kPending ? kMark : kPending);
    cds_gkjd->Post();
}

void Tgkjdfpf::MarkAll() {
    if (!cds_gkjd->Active()) return;
    // The walk moves the cursor, so the row that was current is lost and the first one is current
    // afterwards. Rows already marked just get "1" again.
    for (cds_gkjd->First(); !cds_gkjd->Eof(); cds_gkjd->Next()) {
        cds_gkjd->Edit();
        cds_gkjd->FieldByName(QStringLiteral("zhjg")).SetAsString(kMark);
        cds_gkjd->Post();
    }
    cds_gkjd->First();
}

// Moves the cursor because isMarked() looks at the current row. With 101 marked, 102 pending and
// 103 marked the result is 101, 103, in the order of the search.
QStringList Tgkjdfpf::markedNumbers() const {
    QStringList out;
    for (cds_gkjd->First(); !cds_gkjd->Eof(); cds_gkjd->Next())
        if (isMarked()) out << cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    return out;
}

void Tgkjdfpf::ConfirmClick() {
    if (!cds_gkjd->Active() || cds_gkjd->IsEmpty()) return;
    const QString caption = QStringLiteral("提示");
    const QString name = NewSalespersonBox->currentText().trimmed();
    if (name.isEmpty()) {
        MessageBox(QStringLiteral("请输入新销售员。"), caption, MsgIcon::Information);
        NewSalespersonBox->setFocus();
        return;
    }
    // No is the default button, so a stray Enter changes nothing.
    if (MessageBox(QStringLiteral("确认要重新分配潜在客户吗？"), caption, MsgIcon::Question, {mbYes, mbNo},
                   mbNo) != mbYes)
        return;
    // Looks the name up within the dealer. If the code stays empty the name is taken as unknown,
    // and the dialog remains open with no prospect touched.
    QString code;
    QueryString(KhListSql("operator_code"), QStringLiteral("czydm"), code,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czymc"), name}});
    if (code.isEmpty()) {
        MessageBox(QStringLiteral("新销售员输入有误，请重新输入。"), caption, MsgIcon::Information);
        NewSalespersonBox->setFocus();
        return;
    }
    // Every marked prospect changes hands in one transaction, or none does.
    const QStringList numbers = markedNumbers();
    bool failed = false;
    if (!numbers.isEmpty()) {
        try {
            // The rows are read afresh by number, so the edit starts from the stored values and
            // the "1" in the grid's zhjg is not sent.
            ClientDataSet rows;
            rows.SetRemoteServer(dm->SocketConnection1);
            rows.SetProviderName(QStringLiteral("dsp_gkjd"));
            QueryBuilder q(KhListSql("prospects"), {{QStringLiteral("jxsh"), DealerCode}});
            q.where(QStringLiteral("jxsh = :jxsh"));
            WhereIn(q, QStringLiteral("zyh"), numbers);
            q.applyTo(rows);
            rows.Open();
            for (rows.First(); !rows.Eof(); rows.Next()) {
                rows.Edit();
                // A prospect carries both name and code, so they are written together to keep them
                // pointing at the same salesperson.
                rows.FieldByName(QStringLiteral("czy")).SetAsString(name);
                rows.FieldByName(QStringLiteral("czydm")).SetAsString(code);
                rows.Post();
            }
            // No errors are tolerated: a single rejected row makes the count positive, and the
            // whole change is reported as failed.
            failed = rows.ApplyUpdates(0) > 0;
        } catch (const Error&) {
            LogCaught();
            failed = true;
        }
    }
    // The dialog stays open after a failure, with the entered name and the loaded rows still there
    // for another try.
    if (failed) {
        MessageBox(QStringLiteral("重新分配潜在客户失败，请重新分配"), caption, MsgIcon::Warning);
        return;
    }
    MessageBox(QStringLiteral("重新分配潜在客户成功"), caption, MsgIcon::Information);
    accept();
}

} // namespace tarvik
