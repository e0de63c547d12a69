/*
 * Lists the operator's messages on three tabs whose grids share one dataset, dm->cds_ywxx. Showing
 * the form and searching both go through openList, which runs a statement and returns to the first
 * tab; a change of tab then only swaps the dataset's filter. Because the rows and the cursor are
 * shared, replying and deleting work on the dataset's current row, whichever grid shows it. The
 * data module must exist before the form is built.
 */
#include "core/message.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/xjxx.h"
#include "core/zxhf.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Indexed by tab number, so the order has to match the captions in the constructor. Rows with zt
// '0' fit none of the three.
const char* const kPageFilters[] = {"zt<>'0'", "zt='1'", "zt='2'"};

DataGrid* messageGrid(QWidget* parent, int page) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid%1").arg(page + 1));
    QVector<GridColumn> cols = {{QStringLiteral("zt"), QStringLiteral("状态"), 60},
                                {QStringLiteral("url"), QStringLiteral("附件"), 40},
                                {QStringLiteral("rq"), QStringLiteral("发送日期"), 80},
                                {QStringLiteral("sj"), QStringLiteral("发送时间"), 70},
                                {QStringLiteral("fslb"), QStringLiteral("类别"), 50},
                                {QStringLiteral("fsbmjc"), QStringLiteral("发送单位"), 110},
                                {QStringLiteral("fsrmc"), QStringLiteral("发送人"), 70},
                                {QStringLiteral("jsbmjc"), QStringLiteral("接收单位"), 110},
                                {QStringLiteral("jsrmc"), QStringLiteral("接收人"), 70},
                                {QStringLiteral("fsnr"), QStringLiteral("消息内容"), 260},
                                {QStringLiteral("jsnr"), QStringLiteral("回复内容"), 200},
                                {QStringLiteral("jsrq"), QStringLiteral("回复日期"), 80}};
    // Index 1 is the url column in the list above, so reordering that list means changing this
    // number too.
    if (page != 0) cols.removeAt(1); // the attachment mark stands on the first page
    grid->setColumns(cols);
    // The page number is captured by value because the painter runs after this function has
    // returned. A zt other than 1 or 2 keeps its plain text.
    grid->setCellPainter([page](const CellContext& cell, CellStyle& style) {
        const QString name = cell.field.FieldName().toLower();
        if (name == QLatin1String("zt")) {
            const QString zt = cell.value.toString().trimmed();
            if (zt == QLatin1String("1")) {
                style.text = QStringLiteral("未回复");
                style.foreground = Qt::red;
            } else if (zt == QLatin1String("2")) {
                style.text = QStringLiteral("已回复");
                style.foreground = Qt::blue;
            }
        } else if (name == QLatin1String("url") && page == 0) {
            style.text = cell.value.toString().trimmed().isEmpty() ? QString() : QStringLiteral("√");
            style.foreground = Qt::red;
            style.alignment = Qt::AlignCenter;
        }
    });
    return grid;
}

} // namespace

QString MessageCountText(int count) {
    return count > 0 ? QStringLiteral("共检索到【%1】条信息！").arg(count) : QString();
}

// Builds the widgets without querying; the first list is loaded by firstShown.
Tmessagef::Tmessagef(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("messagef"));
    setWindowTitle(QStringLiteral("【在线消息】"));
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    auto button = [this, tools](const char* name, const char* caption, void (Tmessagef::*slot)()) {
        return AddRowButton(tools, this, name, caption, slot);
    };
    SearchButton = button("SearchButton", "检索", &Tmessagef::SearchClick);
    NewButton = button("NewButton", "新建", &Tmessagef::NewClick);
    ReplyButton = button("ReplyButton", "回复", &Tmessagef::ReplyClick);
    DeleteButton = button("DeleteButton", "删除", &Tmessagef::DeleteClick);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Inside an MDI area the form is the content of a sub window, so that frame is closed; shown
    // on its own, the form closes itself.
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        if (QMdiSubWindow* w = subWindow())
            w->close();
        else
            close();
    });
    tools->addWidget(CloseButton);
    tools->addSpacing(20);
    tools->addWidget(new QLabel(QStringLiteral("发送日期："), this));
    rq_dtp = new DBDateEdit(this);
    rq_dtp->setObjectName(QStringLiteral("rq_dtp"));
    rq_dtp2 = new DBDateEdit(this);
    rq_dtp2->setObjectName(QStringLiteral("rq_dtp2"));
    tools->addWidget(rq_dtp);
    tools->addWidget(new QLabel(QStringLiteral("至"), this));
    tools->addWidget(rq_dtp2);
    AllRadio = new QRadioButton(QStringLiteral("所有"), this);
    SentRadio = new QRadioButton(QStringLiteral("发出"), this);
    ReceivedRadio = new QRadioButton(QStringLiteral("收到"), this);
    AllRadio->setChecked(true);
    for (QRadioButton* r : {AllRadio, SentRadio, ReceivedRadio}) {
        tools->addWidget(r);
        // Connected to clicked, not toggled: changing the choice toggles two buttons, which would
        // search twice. Clicking the button already chosen also repeats the search.
        connect(r, &QRadioButton::clicked, this, &Tmessagef::SearchClick);
    }
    tools->addStretch();
    layout->addLayout(tools);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* const pages[] = {"所有消息", "未回复", "已回复"};
    for (int i = 0; i < 3; ++i) {
        DataGrid* grid = messageGrid(PageControl1, i);
        grid->setDataSet(dm->cds_ywxx);
        connect(grid, &DataGrid::rowDoubleClicked, this, &Tmessagef::ReplyClick);
        PageControl1->addTab(grid, QString::fromUtf8(pages[i]));
        Grids << grid;
    }
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged. With the dataset still open, PageChanged would then use Label10 before it is
    // created.
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tmessagef::PageChanged);
    layout->addWidget(PageControl1, 1);

    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setStyleSheet(QStringLiteral("color: blue;"));
    layout->addWidget(Label10);
    resize(900, 520);
}

void Tmessagef::firstShown() {
    FormShow();
}

// Common path of FormShow and SearchClick. Values are bound by name, so a parameter that the
// statement uses twice, such as czydm, is given once.
void Tmessagef::openList(const QString& sql, const QVector<QPair<QString, QVariant>>& params) {
    ClientDataSet* ds = dm->cds_ywxx;
    ds->Close();
    // Drops the page filter of the previous list; PageChanged switches it on again after the new
    // rows are open.
    ds->SetFiltered(false);
    ds->SetCommandText(sql);
    for (const auto& [name, value] : params)
        ds->ParamByName(name).value = value;
    ds->Open();
    // Signals are blocked so that leaving another tab does not run PageChanged a second time. The
    // direct call below is still needed, since no signal comes when the first tab is already
    // current.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(0);
    PageChanged(0);
}

void Tmessagef::FormShow() {
    // With a server date of 20240315 the range becomes 20240301 to 20240315. The first list does
    // not use it: it takes the ten rows with the highest bh.
    rq_dtp->setValue(ServerDateCompact.left(6) + QStringLiteral("01"));
    rq_dtp2->setValue(ServerDateCompact);
    openList(QStringLiteral("select * from ywxx where (jsrdm = :czydm or fsrdm = :czydm) and "
                            "(jsbm = :jxsh or fsbm = :jxsh) order by bh desc limit 10"),
             {{QStringLiteral("czydm"), OperatorCode}, {QStringLiteral("jxsh"), DealerCode}});
}

void Tmessagef::SearchClick() {
    // The old count goes before the query starts; PageChanged, called by openList, writes the new
    // one.
    Label10->clear();
    BusyScope busy(PageControl1);
    // This condition is joined after "and", so the "or" pairs keep their own parentheses; without
    // them the date range would not apply to every alternative.
    QString who;
    if (SentRadio->isChecked())
        who = QStringLiteral("fsrdm = :czydm and fsbm = :jxsh");
    else if (ReceivedRadio->isChecked())
        who = QStringLiteral("jsrdm = :czydm and jsbm = :jxsh");
    else
        who = QStringLiteral("(jsrdm = :czydm or fsrdm = :czydm) and (jsbm = :jxsh or fsbm = :jxsh)");
    openList(QStringLiteral("select * from ywxx where rq >= :rq1 and rq <= :rq2 and ") + who +
                 QStringLiteral(" order by bh desc"),
             {{QStringLiteral("rq1"), rq_dtp->value()},
              {QStringLiteral("rq2"), rq_dtp2->value()},
              {QStringLiteral("czydm"), OperatorCode},
              {QStringLiteral("jxsh"), DealerCode}});
}

// The page check keeps the index inside kPageFilters; QTabWidget reports -1 when it has no current
// tab.
void Tmessagef::PageChanged(int page) {
    ClientDataSet* ds = dm->cds_ywxx;
    if (!ds->Active() || page < 0 || page > 2) return;
    ds->SetFilter(QString::fromLatin1(kPageFilters[page]));
    ds->SetFiltered(true);
    showCount();
}

// A closed dataset counts as 0, which empties the label.
void Tmessagef::showCount() {
    Label10->setText(MessageCountText(dm->cds_ywxx->Active() ? dm->cds_ywxx->RecordCount() : 0));
}

// The dialog lives on the stack, and its callback may use this form because ExecModal returns
// before either goes away. The mode and the callback must be set before that call. After sending,
// the list follows the dates and direction now chosen.
void Tmessagef::NewClick() {
    Txjxxf compose(this);
    compose.ComposeMode = QStringLiteral("xj");
    compose.AfterSent = [this] { SearchClick(); };
    ExecModal(compose);
}

// Also reached by a double click on a grid, so an empty list has to be caught here. Afterwards
// only the count is refreshed; the statement is not run again.
void Tmessagef::ReplyClick() {
    ClientDataSet* ds = dm->cds_ywxx;
    if (!ds->Active() || ds->IsEmpty()) return;
    Tzxhff read(this);
    ExecModal(read);
    showCount();
}

void Tmessagef::DeleteClick() {
    ClientDataSet* ds = dm->cds_ywxx;
    if (!ds->Active() || ds->IsEmpty()) return;
    // Received messages stay; what the operator sent, and a message without a recipient, may go.
    const bool hasRecipient = !ds->FieldByName(QStringLiteral("jsrdm")).AsString().trimmed().isEmpty();
    const bool sentByMe = ds->FieldByName(QStringLiteral("fsrdm")).AsString().trimmed() == OperatorCode;
    // For a message from A to B, B stops here without a notice, while A goes on to the question. A
    // blank jsrdm lets either go on.
    if (hasRecipient && !sentByMe) return;
    // No is the default button, and any answer but Yes keeps the row.
    if (MessageBox(QStringLiteral("你确定要删除选中的记录吗？"), QStringLiteral("警告"), MsgIcon::Warning,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return;
    // Delete takes the row out of the local dataset; ApplyUpdates then sends the change to the
    // server.
    ds->Delete();
    ds->ApplyUpdates(0);
    showCount();
}

} // namespace tarvik
