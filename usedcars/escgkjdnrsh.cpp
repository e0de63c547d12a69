/*
 * Lists the follow-ups of one prospect number within a date range and opens the chosen one in the
 * follow-up form. The first showEvent() sets the range and searches at once, so ProspectNo must be
 * set before the dialog is shown. searchClick() builds its query afresh from the controls and
 * reopens the shared follow-up dataset, whose current row openClick() hands on.
 */
#include "usedcars/escgkjdnrsh.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectcolumns.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace tarvik {

Tesc_gkjdnrsh_f::Tesc_gkjdnrsh_f(QWidget* parent)
    : ListDialog(dm2->cds_esc_gkjdgj, FollowUpGridColumns().mid(0, 9), S("二手车潜在客户回访跟进审核"),
                 parent),
      dates_(new DateRangeControls(MakeDateRange())) {
    setObjectName(QStringLiteral("esc_gkjdnrsh_f"));
    topLayout()->addWidget(new QLabel(S("跟进日期"), this));
    topLayout()->addWidget(dates_->row);
    FollowUpUnapproved = new QCheckBox(S("跟进未审核"), this);
    FollowUpUnapproved->setObjectName(QStringLiteral("gjwsh"));
    FollowUpUnapproved->setChecked(true);
    topLayout()->addWidget(FollowUpUnapproved);
    topLayout()->addStretch(1);
    SearchButton = addButton({.caption = S("检索")}, [this] { searchClick(); });
    OpenButton = addButton({.caption = S("打开")}, [this] { openClick(); });
    CloseButton = addButton({.caption = S("关闭")}, [this] { reject(); });
    onChoose = [this] {
        openClick();
        return false;
    };
}

Tesc_gkjdnrsh_f::~Tesc_gkjdnrsh_f() {
    // Made with new in the constructor and given no parent, so it is freed here.
    delete dates_;
}

void Tesc_gkjdnrsh_f::setDates(const QString& from, const QString& to) {
    dates_->from->setValue(from);
    dates_->to->setValue(to);
}

void Tesc_gkjdnrsh_f::showEvent(QShowEvent* event) {
    ListDialog::showEvent(event);
    // A dialog can get several show events; later ones must not reset the dates the user has
    // chosen.
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] {
        QString date, time;
        GetServerDate(&date, &time);
        // The range runs from the first of the server's month to today: on the 17th it covers 01
        // to 17.
        setDates(date.left(6) + QStringLiteral("01"), date);
        searchClick();
        grid()->setFocus();
    });
}

void Tesc_gkjdnrsh_f::searchClick() {
    QueryBuilder q(EscSql("followups_all"));
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh"),
            {{QStringLiteral("jxsh"), DealerCode.trimmed()}, {QStringLiteral("zyh"), ProspectNo.trimmed()}});
    // gjsj also holds a time, so only its first eight characters are compared. Compared whole,
    // stamps of the last day would sort after the bare end date and fall out.
    q.where(
        QStringLiteral("substr(gjsj, 1, 8) between :gj_from and :gj_to"),
        {{QStringLiteral("gj_from"), dates_->from->value()}, {QStringLiteral("gj_to"), dates_->to->value()}});
    // Null, blank and empty qrr all count as unapproved.
    if (FollowUpUnapproved->isChecked()) q.where(QStringLiteral("coalesce(rtrim(qrr), '') = ''"));
    q.orderBy(QStringLiteral("ss, bh"));
    ClientDataSet* ds = dataSet();
    q.applyTo(*ds);
    ds->Open();
}

void Tesc_gkjdnrsh_f::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    OpenUsedCarFollowUp(EscText(ds, "zyh"), EscText(ds, "ss").toLatin1().constData());
}

} // namespace tarvik
