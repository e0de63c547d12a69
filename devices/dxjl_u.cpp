/*
 * Lists the dealer's text-message records for a range of send dates, narrowed by mobile and
 * content, and exports the rows found. When the form is first shown it sets the dates and then
 * searches; later searches come from the 检索 action. The hooks of ListForm divide the work:
 * buildQuery() turns the filter boxes into conditions, and afterSearch() makes the send time
 * readable. Send times are stored as plain digits, year first, and both the filter and the display
 * rely on that.
 */
#include "devices/dxjl_u.h"

#include "core/datam.h"
#include "core/pub.h"
#include "devices/devicesql.h"
#include "platform/text/stamps.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTimer>

namespace tarvik {

QDateEdit* NewMessageDateEdit() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Tries the date with dashes, then without, and falls back to the workstation's clock when neither
// fits. "20260315" fails the first format, passes the second and gives the range 2026-03-01 to
// 2026-03-15. An empty or malformed date thus still yields a usable range.
void SetMonthUpTo(QDateEdit* from, QDateEdit* to, const QString& serverDate) {
    QDate today = QDate::fromString(serverDate, QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid()) today = QDate::fromString(serverDate, QStringLiteral("yyyyMMdd"));
    if (!today.isValid()) today = QDate::currentDate();
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
}

Tdxjl_f::Tdxjl_f(QWidget* parent)
    : ListForm({.formName = QStringLiteral("dxjl_f"),
                .caption = QStringLiteral("短信记录查询"),
                .dataSet = new ClientDataSet(QStringLiteral("cds_dxjl")),
                .layoutKey = QStringLiteral("dxjl"),
                .keyFields = QStringLiteral("bh;fssj;lxdh")},
               parent) {
    setOpensMaximised(true);
    // The dataset is created without an owner in the base class arguments; the form takes it over
    // here.
    dataSet()->setParent(this);
    // The dataset uses the same server and provider as the shared cds_tmp, so its queries go the
    // same way, while its rows stay its own.
    dataSet()->SetRemoteServer(dm->cds_tmp->RemoteServer());
    dataSet()->SetProviderName(dm->cds_tmp->ProviderName());
    FromDate = addFilter(QStringLiteral("发送日期"), NewMessageDateEdit());
    ToDate = addFilter(QStringLiteral("至"), NewMessageDateEdit());
    Mobile = addFilter(QStringLiteral("接收手机"), new QLineEdit);
    Mobile->setObjectName(QStringLiteral("lxdh"));
    // The mobile box writes capitals.
    connect(Mobile, &QLineEdit::textEdited, Mobile, [this](const QString& text) {
        if (text != text.toUpper()) {
            // setText() moves the cursor to the end, so its place is kept and restored for typing
            // in the middle of a number. The replacement does not call this handler again, because
            // textEdited is emitted for the user's edits only.
            const int at = Mobile->cursorPosition();
            Mobile->setText(text.toUpper());
            Mobile->setCursorPosition(at);
        }
    });
    Content = addFilter(QStringLiteral("内容"), new QLineEdit);
    Content->setObjectName(QStringLiteral("fsxx"));
    grid()->setColumns({{QStringLiteral("lx"), QStringLiteral("短信类型")},
                        {QStringLiteral("yhmc"), QStringLiteral("接收人")},
                        {QStringLiteral("lxdh"), QStringLiteral("接收手机")},
                        {QStringLiteral("fsxx"), QStringLiteral("信息内容"), 320},
                        {QStringLiteral("czy"), QStringLiteral("发送人")},
                        {QStringLiteral("fssj"), QStringLiteral("发送时间"), 140}});
    grid()->setNavigatorButtons(NavAll);
    countText = [](int rows) { return QStringLiteral("共检索到【%1】条信息！").arg(rows); };
    SearchAction = addAction({.caption = QStringLiteral("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        // Without an open dataset or without rows the action does nothing.
        if (dataSet()->Active() && !dataSet()->IsEmpty()) exportList();
    });
    ExportAction->setToolTip(QStringLiteral("导出为Excel"));
}

// The dates must be set before search(), because buildQuery() reads them from the boxes.
void Tdxjl_f::firstShown() {
    SetMonthUpTo(FromDate, ToDate, ServerDate);
    search();
    Content->setFocus();
}

QueryBuilder Tdxjl_f::buildQuery() {
    QueryBuilder q(DeviceSql("message_records"), {{QStringLiteral("jxsh"), DealerCode}});
    // The first eight characters of fssj are the day: "20261201093000" gives "20261201".
    // Year-first digits of equal width compare as text in date order, and as the time is cut off,
    // messages sent at any hour of the last day still match.
    q.where(QStringLiteral("substr(fssj, 1, 8) >= :ksrq"),
            {{QStringLiteral("ksrq"), FromDate->date().toString(QStringLiteral("yyyyMMdd"))}});
    q.where(QStringLiteral("substr(fssj, 1, 8) <= :jsrq"),
            {{QStringLiteral("jsrq"), ToDate->date().toString(QStringLiteral("yyyyMMdd"))}});
    q.optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), Contains(Mobile->text().trimmed()));
    q.optional(QStringLiteral("fsxx like :fsxx"), QStringLiteral("fsxx"), Contains(Content->text().trimmed()));
    q.orderBy(QStringLiteral("fssj"));
    return q;
}

// The field is looked up after the search and may be absent, in which case nothing is set.
void Tdxjl_f::afterSearch() {
    // "20261201093000" shows as "2026/12/01 09:30:00".
    if (Field* f = dataSet()->FindField(QStringLiteral("fssj")))
        f->SetDisplayDecoder([](const QVariant& v) {
            return StampText(v.toString().trimmed());
        });
}

} // namespace tarvik
