/*
 * Builds the dialog around two data sets lent by the caller, one for the order header and one for
 * its lines. The constructor reads the state `ZT` once, for the label and the note buttons, so the
 * order must already be the current row. The note and amount buttons run inside RunGuarded and end
 * either in a report preview over the same two data sets or in a server update of the header
 * amounts. A double click on a line opens the picture window, which then follows the current line.
 */
#include "insurance/ddmxbrowse.h"

#include "core/formparts.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "insurance/bxrules.h"
#include "insurance/ddxxpic.h"
#include "insurance/gridcolumns.h"
#include "insurance/jpddrules.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// "yyyymmdd" as a date text of the report, or empty.
QString reportDate(const QString& yyyymmdd) {
    // Trims first because stored texts may carry padding. Eight digits that name no real day, such
    // as month 13, give an invalid QDate and so an empty text in the report instead of a wrong
    // date.
    const QDate d = QDate::fromString(yyyymmdd.trimmed(), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

Tddmx_browse_f::Tddmx_browse_f(ClientDataSet* order, ClientDataSet* lines, QWidget* parent)
    : QDialog(parent), dd_cds(order), ddmx_cds(lines) {
    setObjectName(QStringLiteral("ddmx_browse_f"));
    setWindowTitle(S("订单详情——空格键关闭窗口"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    const std::pair<const char*, const char*> fields[] = {
        {"DDLX", "订单类型"}, {"DHPZ", "订货品种数"}, {"DHJE", "订货金额"}, {"DDH", "订单号"},
        {"RQ", "订货日期"},   {"ZK", "折扣(%)"},      {"SL", "税率(%)"},    {"GHJE", "供货金额"},
        {"GHPZ", "供货品种数"}, {"KHDAH", "供应商号"}, {"BZ", "备注"},       {"DHRQ", "到货日期"},
        {"YSRQ", "入库日期"}, {"YSJE", "验收金额"},   {"RKJE", "入库金额"}};
    int i = 0;
    for (const auto& [field, label] : fields) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field) + QStringLiteral("_edit"));
        e->setDataField(dd_cds, QLatin1String(field));
        e->setReadOnly(true);
        // Four label and editor pairs fill a row, two grid columns to a pair: the sixth field (i =
        // 5) lands in row 1, columns 2 and 3.
        header->addWidget(new QLabel(S(label), this), i / 4, (i % 4) * 2, Qt::AlignRight);
        header->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // After the 15 fields i is 15, so the state text takes the last free place, row 3 from column
    // 6, and spans both columns of the pair. Adding a field above moves it to a new row.
    StatusLabel = new QLabel(AccessoryOrderStatusText(PolicyText(dd_cds, "ZT")), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    header->addWidget(StatusLabel, i / 4, (i % 4) * 2, 1, 2);
    layout->addLayout(header);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ddmx_cds);
    DBGrid1->setColumns(TitledColumns(
        {{"CLDL", "品牌"},     {"CLH", "备件编号"},   {"CLMC", "备件名称"},    {"DW", "单位"},     {"CLS", "订货数"},
         {"CLDJ", "订货单价"}, {"GHS", "供货数"},     {"GHDJ", "供货单价"},    {"SHS", "收货数"},  {"RKDJ", "入库单价"},
         {"THS", "退货数"},    {"PSS", "破损数"},     {"SYKCS", "剩余库存数"}, {"CKJ", "出库价"},  {"MEMO", "订货说明"},
         {"MEMO2", "备件说明"}, {"SHSM", "收货说明"}}));
    // The grid's own title sorting is off because the handler below sorts the data set itself.
    DBGrid1->setTitleSort(false);
    connect(DBGrid1, &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(ddmx_cds, QString(), field); });
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { lineDoubleClicked(); }); });
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    const QString zt = PolicyText(dd_cds, "ZT");
    Purchase_btn = AddRowButton(buttons, this, "Purchase_btn", "采购单", [this] { RunGuarded([this] { purchaseNoteClick(); }); });
    // The two notes exclude each other: states "4" and "5" show the purchase note, "6" the
    // stock-in note, and other states neither.
    Purchase_btn->setVisible(zt == QLatin1String("4") || zt == QLatin1String("5"));
    Stockin_btn = AddRowButton(buttons, this, "Stockin_btn", "入库单", [this] { RunGuarded([this] { stockInNoteClick(); }); });
    Stockin_btn->setVisible(zt == QLatin1String("6"));
    Update_btn = AddRowButton(buttons, this, "Update_btn", "更新金额", [this] { RunGuarded([this] { updateAmountsClick(); }); });
    Update_btn->setToolTip(S("刷新订单的总金额"));
    Export_btn = AddRowButton(buttons, this, "Export_btn", "导出", [] {});
    Help_btn = AddRowButton(buttons, this, "Help_btn", "帮助", [] {});
    buttons->addStretch(1);
    Close_btn = AddRowButton(buttons, this, "Close_btn", "关闭", [this] { reject(); });
    layout->addLayout(buttons);
    // PictureWindow is null until the first double click, so it is tested before use. A hidden
    // window is skipped, which saves decoding a picture nobody sees.
    ddmx_cds->AfterScroll.connect(this, [this](ClientDataSet&) {
        if (PictureWindow && PictureWindow->isVisible()) PictureWindow->showLine();
    });
    resize(1000, 600);
}

Tddmx_browse_f::~Tddmx_browse_f() = default;

void Tddmx_browse_f::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends auto-repeated releases as well; only the real release closes the dialog.
    // Other keys go on to QDialog.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Binds the data sets under the names "dd" and "ddmx", which the templates must use. `RKRQ` is
// taken from the current line, `RQ` from the header. Without a host nothing is shown; otherwise
// its ownership passes to ShowReportPreview, so it must not be touched afterwards.
void Tddmx_browse_f::preview(const QString& templateName) {
    auto host = NewReportHost(templateName);
    if (!host) return;
    host->RMReport1->SetDataSet(QStringLiteral("dd"), dd_cds);
    host->RMReport1->SetDataSet(QStringLiteral("ddmx"), ddmx_cds);
    host->SetVariable(QStringLiteral("RKRQ"), reportDate(PolicyText(ddmx_cds, "RKRQ")));
    host->SetVariable(QStringLiteral("RQ"), reportDate(PolicyText(dd_cds, "RQ")));
    ShowReportPreview(std::move(host));
}

void Tddmx_browse_f::purchaseNoteClick() {
    preview(QStringLiteral("cgd.rmf"));
}

void Tddmx_browse_f::stockInNoteClick() {
    // The stock-in note of accessory orders: with its lines, or the header alone.
    const bool withLines = AskOkCancel(S("您是否要打印订单明细？   "), true) == mbOk;
    // Cancel does not stop the printing, it only selects the template without lines.
    preview(withLines ? QStringLiteral("rkd_jp.rmf") : QStringLiteral("rkd_wmx.rmf"));
}

void Tddmx_browse_f::updateAmountsClick() {
    // Anything but "0" refuses the update, an empty value included.
    if (PolicyText(dd_cds, "KXZT") != QLatin1String("0")) {
        ShowError(S("对不起，该订单已经进行了款项处理，不能更新金额。   "));
        return;
    }
    const OrderAmounts a = AmountsOfLines(ddmx_cds);
    // The old accepted amount must be read before the change below overwrites `YSJE`.
    const double oldAccepted = dd_cds->FieldByName(QStringLiteral("YSJE")).AsFloat();
    // The stock-in amount follows only if it equalled the accepted one so far. qFuzzyCompare
    // compares relatively and is unreliable near 0, hence the added 1.0. With 0 and 0 it compares
    // 1 with 1 and `RKJE` follows; with 80 and 100 it compares 81 with 101 and `RKJE` keeps its
    // 80.
    const bool stockInFollows = qFuzzyCompare(1.0 + dd_cds->FieldByName(QStringLiteral("RKJE")).AsFloat(), 1.0 + oldAccepted);
    const bool done = ChangeRowOnServer(dd_cds, [&](ClientDataSet* ds) {
        ds->FieldByName(QStringLiteral("DHJE")).SetAsFloat(a.ordered);
        ds->FieldByName(QStringLiteral("GHJE")).SetAsFloat(a.supplied);
        ds->FieldByName(QStringLiteral("YSJE")).SetAsFloat(a.accepted);
        if (stockInFollows) ds->FieldByName(QStringLiteral("RKJE")).SetAsFloat(a.accepted);
    });
    if (!done) {
        ShowError(S("对不起，金额没有更新成功。   "));
        return;
    }
    ShowInfo(S("金额更新成功！      "));
}

void Tddmx_browse_f::lineDoubleClicked() {
    if (!PolicyText(dd_cds, "DDH").startsWith(QLatin1Char('P')) || ddmx_cds->IsEmpty()) return;
    // The window is made once, with the dialog as its parent, and reused. The QPointer turns null
    // if the window is destroyed, so the next double click makes a new one.
    if (!PictureWindow) PictureWindow = new Tddxx_pic_f(ddmx_cds, this);
    PictureWindow->show();
    PictureWindow->raise();
    // Needed at each opening, since a hidden window ignores scrolling and may still hold another
    // line's picture. It comes after show() because the picture is scaled to the size the label
    // has at that moment.
    PictureWindow->showLine();
}

} // namespace tarvik
