/*
 * Lists the notices sent to the dealer and fetches their attachments, stamping the dealer's
 * receipt row on the way. When first shown, the form fills the category tree and searches;
 * buildQuery() turns the dates, category and subject into a query and keeps it in lastQuery_, from
 * which afterSearch() nests the dealer's receipt rows under the notices. Both download methods
 * check the reader's position, read the attachment paths and record the receipt before a program
 * or the browser is started. The first receipt goes through the nested data set, the repeated one
 * straight to the server by SQL.
 */
#include "organisation/tzgg.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/downloads.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The attachment fields in the order in which DownloadAll() starts them. CurrentSlot() finds the
// grid's column by these names, so a further attachment also needs its column and its entry in the
// cell painter, both set in the constructor.
const char* const kNoticeSlots[] = {"url", "url1", "url2", "url3", "url4"};

void noNoticeFile() {
    MessageBox(QStringLiteral("没有通知文件。                "), QStringLiteral("提示信息"),
               MsgIcon::Information);
}

} // namespace

// A blank name gives "" without a query, and a query that fails gives "" too, so the caller cannot
// tell the two apart.
QString PositionCode(const QString& positionName) {
    if (positionName.trimmed().isEmpty()) return QString();
    PrivateQuery q;
    if (!q.open(ExchangeSql("position_code"), {{QStringLiteral("zwmc"), positionName.trimmed()}}))
        return QString();
    return q.text(QStringLiteral("zwdm"));
}

Ttzgggl::Ttzgggl()
    : ExchangeList({.list = {.formName = QStringLiteral("tzgggl"),
                             .caption = QStringLiteral("通知公告"),
                             .dataSet = dm->cds_tzml,
                             .keyFields = QStringLiteral("bh"),
                             .filtersPerRow = 5},
                    .searchRight = QStringLiteral("B080101")}) {
    // The lambda captures nothing of the form and tests dm first, so closing the data set does not
    // depend on either object still being there.
    releaseWhenClosed([] {
        if (dm) dm->cds_tzml->Close();
    });
    bt_edt = addFilter(QStringLiteral("搜索"), new QLineEdit);
    bt_edt->setObjectName(QStringLiteral("bt_edt"));
    bt_edt->setToolTip(QStringLiteral("按主题内容搜索，按回车键确认"));
    // SearchAction is created further down; this works because the lambda reads the member when
    // Enter is pressed, not when it is connected.
    connect(bt_edt, &QLineEdit::returnPressed, this, [this] { SearchAction->run(); });

    // The categories beside the grid.
    fl_trv = new QTreeWidget(this);
    fl_trv->setObjectName(QStringLiteral("fl_trv"));
    fl_trv->setHeaderHidden(true);
    // Holds only as long as the base class lays the form out in a QVBoxLayout; the cast does not
    // check it.
    auto* lay = static_cast<QVBoxLayout*>(layout());
    // The position is taken before the grid is removed, so that the splitter goes exactly where
    // the grid was.
    const int at = lay->indexOf(grid());
    lay->removeWidget(grid());
    auto* split = new QSplitter(this);
    split->addWidget(fl_trv);
    split->addWidget(grid());
    // Extra width goes to the grid (index 1), while the tree keeps roughly its 160 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 1000});
    lay->insertWidget(at, split, 1);

    grid()->setObjectName(QStringLiteral("all_dbg"));
    grid()->setToolTip(QStringLiteral("鼠标双击查看通知并上传回执信息，右击下载通知附件"));
    grid()->setColumns({{"bt", "主题"},
                        {"lxr", "联系人"},
                        {"rq", "发布日期"},
                        {"url", "附件1"},
                        {"url1", "附件2"},
                        {"url2", "附件3"},
                        {"url3", "附件4"},
                        {"url4", "附件5"},
                        {"tzbh", "通知编号"},
                        {"bm", "发布部门"},
                        {"lb", "类型"},
                        {"fl", "分类"},
                        {"ydzwmc", "阅读对象"},
                        {"lxdh", "联系电话"},
                        {"czymc", "发布人"}});
    grid()->setCellPainter(ExchangeCellPainter(
        {.attachmentFields = {QStringLiteral("url"), QStringLiteral("url1"), QStringLiteral("url2"),
                              QStringLiteral("url3"), QStringLiteral("url4")}}));

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    DownloadAction = addAction({.caption = QStringLiteral("下载")}, [this] { DownloadAll(); });
    FindAction = addAction({.caption = QStringLiteral("查找")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));

    tz_ppm = new QMenu(this);
    tz_ppm->setObjectName(QStringLiteral("tz_ppm"));
    HttpAction = tz_ppm->addAction(QStringLiteral("使用 HTTP 方式下载通知"));
    FtpAction = tz_ppm->addAction(QStringLiteral("使用 FTP 方式下载通知"));
    tz_ppm->addSeparator();
    BrowserAction = tz_ppm->addAction(QStringLiteral("使用 IE 打开/下载通知"));
    // The pop-up's entries are plain QActions, so each is wrapped here: receiveEveryTime() throws
    // when the receipt cannot be written, and an exception must not escape from a Qt slot.
    connect(HttpAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { DownloadCurrent(Way::Http); }); });
    connect(FtpAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { DownloadCurrent(Way::Ftp); }); });
    connect(BrowserAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { DownloadCurrent(Way::Browser); }); });
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scrolling view the signal gives the point in viewport coordinates, hence the
        // mapping through viewport() and not through the grid.
        if (MenuAvailable()) tz_ppm->exec(grid()->viewport()->mapToGlobal(at));
    });
}

// The tree is filled before RunSearch(), since buildQuery() reads its current item.
void Ttzgggl::firstShown() {
    ExchangeList::firstShown();
    RunGuarded([this] {
        bt_edt->clear();
        bt_edt->setFocus();
        fl_trv->clear();
        PrivateQuery q;
        q.open(ExchangeSql("notice_categories"));
        for (q->First(); !q->Eof(); q->Next())
            fl_trv->addTopLevelItem(new QTreeWidgetItem(QStringList{q->Fields(0).AsString().trimmed()}));
    });
    RunSearch();
}

QueryBuilder Ttzgggl::buildQuery() {
    QueryBuilder q(ExchangeSql("notices"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("rq"), rq1_dtp->value(), rq2_dtp->value());
    // The first category stands for all of them.
    QTreeWidgetItem* node = fl_trv->currentItem();
    // No selection or the first node gives an empty text, which ValueOrNull() passes on as no
    // value. The third node, at index 2, gives its own trimmed name, compared with rtrim(fl) so
    // that padding in the column does not matter.
    const QString category =
        node && fl_trv->indexOfTopLevelItem(node) != 0 ? node->text(0).trimmed() : QString();
    q.optional(QStringLiteral("rtrim(fl) = :fl"), QStringLiteral("fl"), ValueOrNull(category));
    q.optional(QStringLiteral("instr(bt, :bt) > 0"), QStringLiteral("bt"), ValueOrNull(bt_edt->text()));
    q.orderBy(QStringLiteral("rq desc"));
    // Kept for afterSearch(), which must use the same text and parameters to fetch receipts for
    // just the notices found.
    lastQuery_ = q;
    return q;
}

// The extra condition refers to :jxsh, the dealer parameter that buildQuery() put into the saved
// query; renaming it there breaks this one.
void Ttzgggl::afterSearch() {
    // The receipts come along, only the dealer's own.
    NestDetails(dataSet(), QStringLiteral("tzggml"), lastQuery_.sql(), lastQuery_.params(),
                QStringLiteral("bh"),
                {{QStringLiteral("tzggnr"), QString(), QStringLiteral(" and fwzh = :jxsh")}});
}

// Null when the data set is closed, has no rows or has not had its receipts nested yet, so callers
// have to test the result. Active() is asked first, before the rows and fields are looked at.
ClientDataSet* Ttzgggl::Receipts() const {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty() || !ds->FindField(QStringLiteral("tzggnr"))) return nullptr;
    return ds->NestedDataSet(QStringLiteral("tzggnr"));
}

QString Ttzgggl::CurrentSlot() const {
    const int column = grid()->currentIndex().column();
    // Without a current cell the index is invalid and its column is -1; the result is "", as for a
    // column that holds no attachment.
    if (column < 0) return QString();
    for (const char* slot : kNoticeSlots)
        if (grid()->modelColumnOf(QString::fromUtf8(slot)) == column) return QString::fromUtf8(slot);
    return QString();
}

bool Ttzgggl::positionAllows() {
    // The check applies only while system parameter 53 is "1"; with another value every position
    // may read the notice.
    if (SystemParameter(QStringLiteral("53")) != QLatin1String("1")) return true;
    const QString code = PositionCode(OperatorPosition);
    QString readers = RowText(dataSet(), "ydzwdm");
    // The operator's code has to be the beginning of the notice's reader code: for readers "0102",
    // code "01" or "0102" passes, while "0103" or the longer "010203" is refused.
    if (code.isEmpty() || (readers.size() >= code.size() && readers.startsWith(code))) return true;
    MessageBox(QStringLiteral("你的职务无权查看该通知。                "), QStringLiteral("提示信息"),
               MsgIcon::Information);
    return false;
}

// Works only while the receipt's hzzt is "0". A successful pass sets it to "1", so later actions
// return at the first test and the first reader and time remain in these fields.
void Ttzgggl::receiveOnce() {
    ClientDataSet* receipts = Receipts();
    if (!receipts || receipts->IsEmpty() || RowText(receipts, "hzzt") != QLatin1String("0")) return;
    QString date, time;
    GetServerDate(&date, &time);
    try {
        PutText(receipts, "hzsj", date + time);
        PutText(receipts, "ckrdm", OperatorCode);
        PutText(receipts, "ckrmc", OperatorName);
        PutText(receipts, "hzzt", QStringLiteral("1"));
        receipts->Post();
        // If the server does not take the row, the change is dropped again, which puts hzzt back
        // to "0" and lets the next action try once more.
        if (!ApplyChanges(*dataSet())) dataSet()->CancelUpdates();
    } catch (const Error&) {
        LogCaught();
        // Not told: the download goes on without the first receipt.
        if (receipts->State() != dsBrowse) receipts->Cancel();
        dataSet()->CancelUpdates();
    }
}

// Runs a statement on the server for this notice and dealer without touching the data set. A
// failure throws, so the caller does not go on to start the download.
void Ttzgggl::receiveEveryTime() {
    QString date, time;
    GetServerDate(&date, &time);
    if (!ExecServerSql(ExchangeSql("notice_receipt"), {{QStringLiteral("hzsj"), date + time},
                                                       {QStringLiteral("ckrdm"), OperatorCode},
                                                       {QStringLiteral("ckrmc"), OperatorName},
                                                       {QStringLiteral("bh"), RowText(dataSet(), "bh")},
                                                       {QStringLiteral("fwzh"), DealerCode}}))
        throw DataSetError(QStringLiteral("回执信息写入失败。"));
}

void Ttzgggl::DownloadAll() {
    if (!CheckCzyQx(QStringLiteral("B080102"))) return;
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (!positionAllows()) return;
    QStringList paths;
    // The paths are collected first, because receiveOnce() posts to the same data set and may
    // cancel its changes.
    for (const char* slot : kNoticeSlots)
        paths << RowText(ds, slot);
    receiveOnce();
    receiveEveryTime();
    bool any = false;
    for (const QString& path : paths)
        if (!path.isEmpty()) {
            StartHttpDownload(path);
            any = true;
        }
    // The receipt has been recorded by now even if all five fields were empty.
    if (!any) noNoticeFile();
}

// Fetches the attachment in the current cell only. HTTP records nothing beyond the first receipt,
// whereas FTP and the browser also write the repeated one.
void Ttzgggl::DownloadCurrent(Way way) {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString slot = CurrentSlot();
    if (slot.isEmpty()) return;
    if (!positionAllows()) return;
    const QString path = RowText(ds, slot.toUtf8().constData());
    // Comes before the test for an empty path, so choosing an empty attachment cell still marks
    // the notice as received.
    receiveOnce();
    if (path.isEmpty()) {
        noNoticeFile();
        return;
    }
    switch (way) {
    case Way::Http:
        StartHttpDownload(path);
        break;
    case Way::Ftp:
        receiveEveryTime();
        StartFtpDownload(path);
        break;
    case Way::Browser:
        receiveEveryTime();
        OpenAttachmentInBrowser(path);
        break;
    }
}

} // namespace tarvik
