/*
 * Runs a search over a date range and narrows its result by status tab on the client. RunSearch
 * builds the statement, opens the set and ends in ApplyTab; a change of tab reaches ApplyTab alone
 * and so works on the rows already loaded. ChangeStatus and DeleteCurrent alter the current row
 * and apply it at once: success refreshes the count, while a refusal or an Error drops the pending
 * change and shows the caller's words.
 */
#include "organisation/exchangelist.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Works on the text alone: "20240517" keeps "202405" and becomes "20240501".
QString firstOfMonth(const QString& yyyymmdd) {
    return yyyymmdd.left(6) + QStringLiteral("01");
}

} // namespace

ExchangeList::ExchangeList(const ExchangeListSetup& setup, QWidget* parent)
    : ListForm(setup.list, parent), setup_(setup) {
    rq1_dtp = addFilter(setup.fromLabel, new DBDateEdit);
    rq1_dtp->setObjectName(QStringLiteral("rq1_dtp"));
    rq2_dtp = addFilter(QStringLiteral("至"), new DBDateEdit);
    rq2_dtp->setObjectName(QStringLiteral("rq2_dtp"));
    wait_pbx = addFilter(QString(), new QLabel);
    wait_pbx->setObjectName(QStringLiteral("wait_pbx"));
    wait_pbx->setMinimumWidth(240);
    QString today = ServerDateCompact;
    if (today.isEmpty()) {
        QString time;
        GetServerDate(&today, &time, true);
    }
    rq1_dtp->setValue(setup.monthSoFar ? firstOfMonth(today) : today);
    rq2_dtp->setValue(today);
    grid()->setEditable(false);
    // The argument is ignored and the set is asked instead, which is why showCount can pass 0. A
    // closed set counts as 0 rows.
    countText = [this](int) {
        return setup_.countCaption + QString::number(dataSet()->Active() ? dataSet()->RecordCount() : 0);
    };
}

void ExchangeList::setStatusTabs(const QVector<StatusTab>& tabs, const QVector<GridColumn>& first,
                                 const QVector<GridColumn>& others) {
    tabs_ = tabs;
    first_ = first;
    others_ = others.isEmpty() ? first : others;
    Tabs = new QTabBar(this);
    Tabs->setObjectName(QStringLiteral("sb_pgc"));
    Tabs->setExpanding(false);
    for (const StatusTab& t : tabs)
        Tabs->addTab(QString::fromUtf8(t.caption));
    // The cast is unchecked: the form's layout must be a QVBoxLayout that holds the grid directly,
    // so that indexOf finds it and the tabs land just above it.
    auto* lay = static_cast<QVBoxLayout*>(layout());
    lay->insertWidget(lay->indexOf(grid()), Tabs);
    grid()->setColumns(first_);
    // Connected after the tabs are added, because QTabBar reports a current change when it gets
    // its first tab, and ApplyTab would then run before any search.
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { ApplyTab(); }); });
}

int ExchangeList::tab() const {
    return Tabs ? Tabs->currentIndex() : 0;
}

void ExchangeList::showCount() {
    countLabel()->setText(countText(0));
    countLabel()->setVisible(true);
}

void ExchangeList::ApplyTab() {
    const int i = tab();
    tabShown(i);
    ClientDataSet* ds = dataSet();
    if (Tabs) grid()->setColumns(i == 0 ? first_ : others_);
    // A list without tabs has index 0 and an empty tabs_, so it gets no filter and shows all its
    // loaded rows.
    const QString filter = i < tabs_.size() ? QString::fromUtf8(tabs_[i].filter) : QString();
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
    showCount();
}

bool ExchangeList::RunSearch() {
    if (!setup_.searchRight.isEmpty() && !CheckCzyQx(setup_.searchRight)) return false;
    ClientDataSet* ds = dataSet();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wait_pbx->setText(QStringLiteral("正在检索数据，请稍候…… "));
    if (Tabs) {
        // Signals are held back so that returning to the first tab does not run ApplyTab on the
        // old rows; it is called below, once the new ones are open.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(0);
    }
    bool opened = false;
    try {
        ds->SetFiltered(false);
        ds->Close();
        // Lets the wait text be painted before Open blocks. User input is excluded, so a second
        // click cannot start another search inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QueryBuilder q = buildQuery();
        q.applyTo(*ds);
        ds->Open();
        // Runs while the filter is still off, so a derived list sees the rows before the first tab
        // narrows them.
        afterSearch();
        ApplyTab();
        opened = true;
    } catch (const Error&) {
        // Override cursors stack, so the failure path and the success path each restore exactly
        // once.
        QApplication::restoreOverrideCursor();
        wait_pbx->clear();
        MessageBox(FailureWords(QStringLiteral("检索数据出错，请重试。            ")),
                   QStringLiteral("出错信息"), MsgIcon::Error);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The delayed text is tied to the label: if the label is destroyed before the timer fires, the
    // call is dropped.
    if (!ds->IsEmpty())
        wait_pbx->clear();
    else if (setup_.emptyDelayMs <= 0)
        wait_pbx->setText(setup_.emptyText);
    else
        QTimer::singleShot(setup_.emptyDelayMs, wait_pbx,
                           [box = wait_pbx, text = setup_.emptyText] { box->setText(text); });
    return opened;
}

void ExchangeList::ChangeStatus(const QString& zt, const QString& failure) {
    ClientDataSet* ds = dataSet();
    try {
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(zt);
        ds->Post();
        if (ApplyChanges(*ds)) {
            showCount();
            return;
        }
    } catch (const Error&) {
        LogCaught();
    }
    // A failed Post can leave the row in edit, so that edit is cancelled first; CancelUpdates then
    // drops what was posted but not applied.
    if (ds->State() != dsBrowse) ds->Cancel();
    ds->CancelUpdates();
    MessageBox(failure, QStringLiteral("出错信息"), MsgIcon::Error);
}

void ExchangeList::DeleteCurrent(const QString& failure) {
    if (MessageBox(QStringLiteral("确认要删除选中的报告单吗？                "), QStringLiteral("警告信息"),
                   MsgIcon::Warning, {mbYes, mbNo}, mbNo) != mbYes)
        return;
    ClientDataSet* ds = dataSet();
    try {
        ds->Delete();
        if (ApplyChanges(*ds)) {
            showCount();
            return;
        }
    } catch (const Error&) {
        LogCaught();
    }
    ds->CancelUpdates();
    MessageBox(failure, QStringLiteral("出错信息"), MsgIcon::Error);
}

CellPainter ExchangeCellPainter(const ExchangeCells& cells) {
    // The painter holds its own copy of `cells`, so the caller's may be a temporary. Codes are
    // trimmed before the lookup: "1 " finds the label of "1".
    return [cells](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName();
        if (!cells.statusField.isEmpty() && name.compare(cells.statusField, Qt::CaseInsensitive) == 0) {
            style.foreground = QColor(Qt::red);
            style.text = cells.statusLabels.value(c.value.toString().trimmed(), QStringLiteral("未知"));
            return;
        }
        for (const QString& f : cells.attachmentFields)
            if (name.compare(f, Qt::CaseInsensitive) == 0) {
                style.foreground = QColor(Qt::red);
                style.text = c.value.toString().trimmed().isEmpty() ? QString() : QStringLiteral("※");
                return;
            }
    };
}

} // namespace tarvik
