/*
 * Lists the follow-ups of the current prospect within a date range, by default only the
 * unconfirmed ones, and opens one of them in the follow-up entry. Search, grid and entry all work
 * on the shared dm->cds_gkjdgj: SearchClick refills it, the grid shows it, and OpenClick puts its
 * current row into edit state for the entry form.
 */
#include "prospects/gkjdnrsh.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/workforms.h"
#include "prospects/khlistsql.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvik {

Tgkjdnrshf::Tgkjdnrshf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("gkjdnrshf"));
    setWindowTitle(QStringLiteral("潜在客户回访跟进审核"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    AddRowButton(buttons, this, "btn_search", "检索", &Tgkjdnrshf::SearchClick);
    AddRowButton(buttons, this, "btn_open", "打开", &Tgkjdnrshf::OpenClick);
    AddRowButton(buttons, this, "btn_close", "关闭", &QDialog::reject);
    buttons->addStretch();
    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    Dates = MakeDateRange();
    panel->addWidget(new QLabel(QStringLiteral("跟进日期"), this));
    panel->addWidget(Dates.row);
    UnauditedBox = new QCheckBox(QStringLiteral("跟进未审核"), this);
    UnauditedBox->setChecked(true);
    panel->addWidget(UnauditedBox);
    panel->addStretch();
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(dm->cds_gkjdgj);
    Grid->setColumns(
        ProspectColumns({"bh=序号", "khlb=客户类别", "gjmd=跟进目的", "mddc=目的达成", "fs=跟进方式",
                         "gjr=跟进人", "gjsj=跟进时间", "qrr=确认人", "qrsj=确认时间"}));
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { OpenClick(); });
    layout->addWidget(Grid, 1);
    resize(760, 420);
    // Has to come after Dates, UnauditedBox and Grid are set up, because the search reads the
    // first two.
    SearchClick();
    Grid->setFocus();
}

void Tgkjdnrshf::SearchClick() {
    ClientDataSet* prospect = dm->cds_gkjd;
    // Without a current prospect the number is empty and is still passed to the query.
    const QString zyh = prospect->Active() && !prospect->IsEmpty()
                            ? prospect->FieldByName(QStringLiteral("zyh")).AsString().trimmed()
                            : QString();
    QueryBuilder q(KhListSql("followups"), {{QStringLiteral("jxsh"), DealerCode},
                                            {QStringLiteral("zyh"), zyh},
                                            {QStringLiteral("ksrq"), Dates.fromValue()},
                                            {QStringLiteral("jsrq"), Dates.toValue()}});
    // A null, empty or blank qrr all count as not confirmed.
    if (UnauditedBox->isChecked()) q.where(QStringLiteral("coalesce(trim(qrr), '') = ''"));
    q.orderBy(QStringLiteral("bh"));
    ClientDataSet* ds = dm->cds_gkjdgj;
    q.applyTo(*ds);
    ds->Open();
}

void Tgkjdnrshf::OpenClick() {
    ClientDataSet* ds = dm->cds_gkjdgj;
    if (!ds->Active() || ds->IsEmpty()) return;
    // The entry form expects the row in edit state before it is shown.
    ds->Edit();
    FormRequest entry{.className = QString::fromLatin1(kFollowUpEntry)};
    // A follow-up that already has a confirmer opens with its save button disabled.
    if (!ds->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty())
        entry.disabled << QStringLiteral("保存");
    ShowFormModal(entry);
}

} // namespace tarvik
