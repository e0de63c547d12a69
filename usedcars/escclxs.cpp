/*
 * Lets the user pick a car for sale and leaves that car and its deal loaded in dm2's shared
 * datasets for the calling contract. searchClick fills the stock dataset behind the grid.
 * chooseCar then narrows it to the chosen VIN and opens the car's deal or appends a new one. When
 * ChangeCarMode is "1", the sale values of the deal being left are carried over and its zyh goes
 * into ReleasedDeal. The deal is left unposted, so saving remains with the caller.
 */
#include "usedcars/escclxs.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The stock row's values a new deal of the car starts from.
const char* const kFromStock[] = {"bj",  "bslx", "byqx", "cd",   "cjqk", "ck",    "cllb",  "cp",  "cph",
                                  "cx",  "dj",   "dph",  "fdjlx", "fqfk", "gcrq", "jxsh",  "ks",  "ll",
                                  "pgj", "qtzz", "scj",  "sfdy", "tcdd", "ygj",  "xsz",   "ylqx", "ys",
                                  "yyt", "zscs", "ifjqx", "ifsyx", "sglx", "cm",  "pl"};

} // namespace

Tesc_clxs_f::Tesc_clxs_f(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("esc_clxs_f"));
    setWindowTitle(S("待售二手车车辆信息"));
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    SearchAction = new FormAction({.caption = S("检索"),
                                   .rightCode = QStringLiteral("B090501"),
                                   .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                                  [this] { searchClick(); }, this);
    // The button and a double click on the grid both go through this action, so a car is chosen
    // the same way by either route.
    OpenAction = new FormAction({.caption = S("打开")}, [this] { chooseCar(); }, this);
    CloseAction = new FormAction({.caption = S("关闭")}, [this] { reject(); }, this);
    for (FormAction* a : {SearchAction, OpenAction, CloseAction})
        a->addTo(bar);

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    auto* dates = new QWidget(this);
    auto* row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    FromDate = new DBDateEdit(dates);
    FromDate->setObjectName(QStringLiteral("FromDate"));
    ToDate = new DBDateEdit(dates);
    ToDate->setObjectName(QStringLiteral("ToDate"));
    row->addWidget(FromDate);
    row->addWidget(new QLabel(S("至"), dates));
    row->addWidget(ToDate);
    SellerEdit = new QLineEdit(this);
    SellerEdit->setObjectName(QStringLiteral("SellerEdit"));
    VinEdit = new QLineEdit(this);
    VinEdit->setObjectName(QStringLiteral("VinEdit"));
    PlateEdit = new QLineEdit(this);
    PlateEdit->setObjectName(QStringLiteral("PlateEdit"));
    const std::pair<const char*, QWidget*> filters[] = {
        {"入库日期", dates}, {"收购客户名称", SellerEdit}, {"底盘号", VinEdit}, {"车牌号", PlateEdit}};
    // Puts all filters in one grid row, two columns each: the third one, at = 2, has its caption
    // in column 4 and its control in column 5.
    int at = 0;
    for (const auto& [caption, control] : filters) {
        panel->addWidget(new QLabel(S(caption), this), 0, at * 2, Qt::AlignRight);
        panel->addWidget(control, 0, at * 2 + 1);
        ++at;
    }
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    layout->addWidget(CountLabel);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid shows the same shared dataset that chooseCar later reopens for a single car, so the
    // search result doesn't survive a choice.
    Grid->setDataSet(dm2->cds_esc_clkc);
    Grid->setColumns(UsedCarStockColumns(
        {"rksj", "zt",  "kh_zyh", "dd_zyh", "cm",  "cph",  "dph",  "sglx", "cd",  "cllb", "cp",   "cx",
         "ks",   "fdjlx", "ll",   "bslx",   "ys",  "ck",   "qtzz", "gcrq", "xslc", "yyt", "xsz",  "ylqx",
         "byqx", "cjqk", "sfdy",  "fqfk",   "zscs", "bj",  "ygj",  "scj",  "pgj",  "dj",  "tcdd"}));
    layout->addWidget(Grid, 1);
    ShowStockInTimes();
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    resize(1000, 560);
}

// Presets the current month up to today. A ServerDate of 2024-03-15 becomes "20240315", and its
// first six digits plus "01" give the start, "20240301". The local clock is used when no server
// date is known. remove changes the string in place, so it works on a copy to leave the global
// intact.
void Tesc_clxs_f::firstShown() {
    const QString today = ServerDate.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                               : QString(ServerDate).remove(QLatin1Char('-'));
    FromDate->setValue(today.left(6) + QStringLiteral("01"));
    ToDate->setValue(today);
}

// The dealer code is bound once as :jxsh and also serves the seller condition below, which must
// therefore keep that parameter name. The seller's name is looked up in the deals, and a car
// matches through its dd_zyh. As in the other lists, the dates are compared by day, both ends
// included.
void Tesc_clxs_f::searchClick() {
    const QString dealer = DealerCode.trimmed();
    QueryBuilder q(EscSaleSql("stock_for_sale"), {{QStringLiteral("jxsh"), dealer}});
    q.where(QStringLiteral("substr(rksj, 1, 8) >= :rk_from and substr(rksj, 1, 8) <= :rk_to"),
            {{QStringLiteral("rk_from"), FromDate->value()}, {QStringLiteral("rk_to"), ToDate->value()}});
    q.optional(QStringLiteral("rtrim(dd_zyh) in (select rtrim(zyh) from esc_jy where rtrim(jxsh) = :jxsh and "
                              "kh_mc like :seller)"),
               QStringLiteral("seller"), Contains(SellerEdit->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(PlateEdit->text().trimmed()));
    q.orderBy(QStringLiteral("dph"));
    ClientDataSet* stock = dm2->cds_esc_clkc;
    q.applyTo(*stock);
    stock->Open();
    CountLabel->setText(S("共检索到【 %1 】辆车辆信息").arg(stock->RecordCount()));
    CountLine::follow(CountLabel, stock);
}

void Tesc_clxs_f::chooseCar() {
    ClientDataSet* stock = dm2->cds_esc_clkc;
    // Taken as a copy before the stock dataset is reopened further down, because both queries
    // there still need it.
    const QString vin = EscText(stock, "dph");
    // An empty list chooses nothing: the contract keeps its deal.
    if (!stock->Active() || stock->IsEmpty() || vin.isEmpty()) return;
    ClientDataSet* deal = dm2->cds_esc_jy;
    // 1. The sale of the deal being left, taken along.
    QVector<QPair<QString, QString>> sale;
    QString leaving;
    // The values must be read now, since opening the new car's deal replaces the contents of this
    // same dataset.
    if (ChangeCarMode == QLatin1String("1") && deal->Active() && !deal->IsEmpty()) {
        leaving = EscText(deal, "zyh");
        // zyh1 is left out, so the deal of the new car keeps its own value.
        for (const QString& f : UsedCarSaleFields())
            if (f != QLatin1String("zyh1")) sale.append({f, EscText(deal, f.toLatin1().constData())});
        // Comes after the copying, so sale values typed but not yet posted are still taken along.
        // Cancelling first would lose them.
        if (deal->State() != dsBrowse) deal->Cancel();
    }
    // 2. The car and its deal without a sale.
    OpenWith(*stock, EscSaleSql("stock_car"), {{QStringLiteral("dph"), vin}});
    OpenWith(*deal, EscSaleSql("deal_of_car"), {{QStringLiteral("dph"), vin}});
    // 3. The deal found, or a new one with the car's values.
    if (!deal->IsEmpty()) {
        // An existing deal is reused with its values, except that these two flags are put back to
        // "0" before editing goes on.
        deal->First();
        deal->Edit();
        EscPut(deal, "sfdy", QStringLiteral("0"));
        EscPut(deal, "fqfk", QStringLiteral("0"));
    } else {
        // The creation time comes from the server, so it doesn't depend on the clock of the
        // workstation.
        QString date, time;
        GetServerDate(&date, &time);
        deal->Append();
        EscPut(deal, "zyh1", QStringLiteral("000000"));
        EscPut(deal, "jxsh", DealerCode.trimmed());
        EscPut(deal, "xjsj", date + time);
        EscPut(deal, "xjrmc", OperatorName);
        // These zeros and the dealer code above are starting values: all of them are also named in
        // kFromStock, so a stock row that has those columns overwrites them in the next step.
        for (const char* f : {"sfdy", "fqfk", "ifjqx", "ifsyx"})
            EscPut(deal, f, QStringLiteral("0"));
        if (!stock->IsEmpty())
            for (const char* f : kFromStock) {
                // A column missing from either dataset is skipped, so the list may name fields
                // that one side lacks. The value itself is copied, without a detour through text.
                const Field* from = stock->FindField(QLatin1String(f));
                Field* to = deal->FindField(QLatin1String(f));
                if (from && to) to->SetValue(from->Value());
            }
    }
    // 4. The sale moved onto this deal (the old deal is released when the contract is saved).
    if (ChangeCarMode == QLatin1String("1")) {
        // Runs after the car's values are in place, so where both supply a field the carried sale
        // wins.
        for (const auto& [field, value] : sale)
            EscPut(deal, field.toLatin1().constData(), value);
        // Cleared after the copy, so a zt1 brought along with the sale can't remain on the new
        // deal.
        EscPut(deal, "zt1", QString());
        // Stays empty when no deal was open before the change, since nothing was left behind.
        ReleasedDeal = leaving;
    }
    // 5.
    accept();
}

} // namespace tarvik
