/*
 * Puts a vehicle on a sales contract in three ways: into the row being written, through a server
 * statement, or by an exchange stored together with the stock rows. In each, a modal picker writes
 * its choice into the contract row, and the code then reads that row back to look the vehicle up
 * and copy its columns. Values of the former vehicle that are still needed must therefore be saved
 * before the picker opens. The editor's discount limit, list price and former chassis number are
 * kept on the host.
 */
#include "contracts/htvehicle.h"

#include "contracts/htamounts.h"
#include "contracts/htcalcsql.h"
#include "contracts/htsave.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "pricing/pzjg.h"

#include <QDialog>
#include <memory>

namespace tarvik {

namespace {


const char* const kEditorCaller = "xshtxjf";

QString vehicleTextOf(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

bool vehicleContractOpen(const ContractDataSets& ds) {
    // A contract being appended is a row although the dataset counts none yet.
    return ds.xsht && ds.xsht->Active() && (!ds.xsht->IsEmpty() || ds.xsht->State() == dsInsert);
}

// A row already being appended or edited is left in that state, so this can be called before any
// write, even several times in one action.
void putInEdit(ClientDataSet& ds) {
    if (ds.State() == dsBrowse) ds.Edit();
}

// Copies a column: numbers as they are, texts trimmed (stock codes are stored padded).
void copyField(ClientDataSet& from, const char* fromField, ClientDataSet& to, const char* toField) {
    Field& source = from.FieldByName(QLatin1String(fromField));
    Field& target = to.FieldByName(QLatin1String(toField));
    if (isNumericType(source.DataType()))
        target.SetValue(source.Value());
    else
        target.SetAsString(source.AsString().trimmed());
}

// Works for columns that have the same name on both sides. Renamed ones, such as `ys` to `clys` or
// `xsj` to `ck`, go through copyField.
void copyFields(ClientDataSet& from, ClientDataSet& to, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        copyField(from, f, to, f);
}

// The server's date and time run together: "yyyymmddhhmmss".
QString serverNow() {
    QString date, time;
    GetServerDate(&date, &time);
    return date + time;
}

// The stock picker for the editor (stock/kcf.h names its properties). It writes the chosen
// chassis number into the contract row.
struct StockPickerSetup {
    QString statusFilter; // " and zt='0'" and the like; empty: any status
    QString materialNo;   // preset of the material-number search box; empty: none
    bool materialReadOnly = false;
};

// Reports nothing back: callers read `dph` from the contract row afterwards. If the form cannot be
// created or is not a dialog, the row keeps the chassis number it had, and the caller's lookup
// runs with that one.
void openStockPicker(ContractEditorHost& host, ClientDataSet& xsht, const StockPickerSetup& setup) {
    std::unique_ptr<QWidget> form{Forms().create(QStringLiteral("Tkcf"))};
    auto* picker = qobject_cast<QDialog*>(form.get());
    if (!picker) return;
    // The window flags are passed along because Qt's setParent without them clears the window
    // type, and the dialog would become a child widget inside the parent.
    if (QWidget* parent = host.DialogParent()) picker->setParent(parent, picker->windowFlags());
    picker->setProperty("CallerMode", QLatin1String(kEditorCaller));
    picker->setProperty("ExtraCondition", setup.statusFilter);
    picker->setProperty("MaterialNo", setup.materialNo);
    picker->setProperty("MaterialNoReadOnly", setup.materialReadOnly);
    picker->setProperty("TargetDataSet", QVariant::fromValue<QObject*>(&xsht));
    ExecModal(*picker);
}

// The price-list picker for the editor: its choice goes into the contract's material number.
void openPriceListPicker(ContractEditorHost& host, ClientDataSet& xsht) {
    std::unique_ptr<QWidget> form{Forms().create(QStringLiteral("Tpzjgf"))};
    auto* picker = qobject_cast<QDialog*>(form.get());
    if (!picker) return;
    if (QWidget* parent = host.DialogParent()) picker->setParent(parent, picker->windowFlags());
    picker->setProperty("CallerForm", QLatin1String(kEditorCaller));
    // The sink holds a reference to the contract dataset, so it must not outlive this call.
    SetContractMaterialSink([&xsht](const QString& materialNo) {
        putInEdit(xsht);
        xsht.FieldByName(QStringLiteral("wlh")).SetAsString(materialNo);
    });
    // Clears the sink on every way out, including an exception from the dialog. Being declared
    // after the form, it is destroyed first, so the sink is gone before the picker is.
    struct SinkReset {
        ~SinkReset() { SetContractMaterialSink({}); }
    } reset;
    ExecModal(*picker);
}

void notFound(ContractEditorHost& host, const char* message) {
    ShowInfo(S(message));
    host.FocusField(QStringLiteral("htbh"));
}

// With discount limits by position the operator becomes the giver of the vehicle's limit.
void presetPositionDiscount(ContractEditorHost& host, ClientDataSet& xsht) {
    // Without limits by position, the row and the host's limit stay untouched. Otherwise series,
    // model and colour must already be those of the new vehicle, since the limit is looked up by
    // them; callers therefore run this after filling or reopening the row.
    if (!HasPositionDiscountLimits()) return;
    const double limit = GetDiscountLimit(vehicleTextOf(xsht, "cx"), vehicleTextOf(xsht, "xh"), vehicleTextOf(xsht, "clys"));
    putInEdit(xsht);
    xsht.FieldByName(QStringLiteral("yhr")).SetAsString(OperatorName);
    xsht.FieldByName(QStringLiteral("yhje")).SetAsFloat(limit);
    host.SeriesDiscountLimit = limit;
}

// 订车: the vehicle of a price-list row, no chassis yet.
bool takePriceListVehicle(ContractEditorHost& host, const ContractDataSets& ds) {
    ClientDataSet& xsht = *ds.xsht;
    openPriceListPicker(host, xsht);
    PrivateQuery price;
    // The material number is read after the picker has closed. If nothing was chosen, the number
    // already on the contract is looked up again and its price-list data are copied anew.
    if (!price.open(HtcalcSql("price_row"), {{QStringLiteral("wlh"), vehicleTextOf(xsht, "wlh")}})) {
        notFound(host, "没有找到该物料号的相关信息。");
        return false;
    }
    putInEdit(xsht);
    // A price-list row stands for no particular car, so chassis, certificate and engine data left
    // from an earlier choice must not stay on the contract.
    for (const char* f : {"dph", "hgzh", "bsxh", "fdjh"})
        xsht.FieldByName(QLatin1String(f)).SetAsString(QString());
    copyFields(price.ds(), xsht, {"cx", "xh", "wlh", "cpms"});
    copyField(price.ds(), "ys", xsht, "clys");
    copyFields(price.ds(), xsht, {"pzlx", "pp"});
    // For other business types the price on the contract and the host's list price both stay as
    // they were.
    if (vehicleTextOf(xsht, "ywlx") == S("新车销售")) {
        copyField(price.ds(), "xsj", xsht, "ck");
        host.PriceListPrice = xsht.FieldByName(QStringLiteral("ck")).AsFloat();
    }
    host.FocusField(QStringLiteral("dph"));
    RecalculateContractAmounts(ds, &host);
    return true;
}

// A decoration line of the contract from the vehicle's options or fitted accessories.
void appendDecorationLine(ClientDataSet& lines, ClientDataSet& xsht,
                          const std::function<void(ClientDataSet&)>& fill) {
    // The contract number is set before `fill` runs, so the callbacks need not supply it. An
    // exception in `fill` leaves the line unposted, and the caller has to cancel it.
    lines.Append();
    if (Field* htbh = lines.FindField(QStringLiteral("htbh"))) htbh->SetAsString(vehicleTextOf(xsht, "htbh"));
    fill(lines);
    lines.Post();
}

// Options listed in the vehicle's `xzj` become bought decoration lines at their catalogue price;
// the decoration total is theirs alone.
void addFittedOptions(const ContractDataSets& ds) {
    ClientDataSet& xsht = *ds.xsht;
    const QString options = xsht.FieldByName(QStringLiteral("xzj")).AsString();
    // Leaving here keeps the decoration totals as they are. Past this point they are overwritten,
    // with 0 if no catalogue code occurs in the text.
    if (options.trimmed().isEmpty() || !ds.xszs || !ds.xszs->Active()) return;
    PrivateQuery catalogue;
    catalogue.open(HtcalcSql("fitted_options"), {{QStringLiteral("jxsh"), DealerCode}});
    double total = 0;
    for (catalogue->First(); !catalogue->Eof(); catalogue->Next()) {
        const QString code = vehicleTextOf(catalogue.ds(), "zsdm");
        // A catalogue row counts as fitted when its code occurs in the options text. Two matches
        // priced 1200 and 800 give two lines and a total of 2000 in both `zsf` and `zsfhj`. An
        // empty code is skipped because every text contains it.
        if (code.isEmpty() || !options.contains(code)) continue;
        const double price = catalogue->FieldByName(QStringLiteral("xsj")).AsFloat();
        appendDecorationLine(*ds.xszs, xsht, [&](ClientDataSet& line) {
            line.FieldByName(QStringLiteral("zsdm")).SetAsString(code);
            line.FieldByName(QStringLiteral("xsj")).SetAsFloat(price);
            line.FieldByName(QStringLiteral("zkj")).SetAsFloat(price);
            line.FieldByName(QStringLiteral("mc")).SetAsString(vehicleTextOf(catalogue.ds(), "mc"));
            line.FieldByName(QStringLiteral("dph")).SetAsString(vehicleTextOf(xsht, "dph"));
            line.FieldByName(QStringLiteral("jxsh")).SetAsString(vehicleTextOf(catalogue.ds(), "jxsh"));
            line.FieldByName(QStringLiteral("sl")).SetAsFloat(1);
            line.FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
            line.FieldByName(QStringLiteral("lb")).SetAsString(S("购买"));
        });
        total += price;
    }
    putInEdit(xsht);
    xsht.FieldByName(QStringLiteral("zsf")).SetAsFloat(total);
    xsht.FieldByName(QStringLiteral("zsfhj")).SetAsFloat(total);
}

// Accessories already fitted to a stock vehicle come with it.
void addFittedAccessories(const ContractDataSets& ds, const QString& chassis) {
    if (!ds.xszs || !ds.xszs->Active()) return;
    try {
        // The error is caught here so that the vehicle already copied to the contract stays and
        // the caller can go on to the discount and the amounts. Cancelling drops the half-filled
        // line, so the dataset is not left in insert state.
        PrivateQuery fitted;
        fitted.open(HtcalcSql("stock_accessories"),
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), chassis}});
        for (fitted->First(); !fitted->Eof(); fitted->Next())
            appendDecorationLine(*ds.xszs, *ds.xsht, [&](ClientDataSet& line) {
                copyFields(fitted.ds(), line,
                           {"dph", "zsdm", "jxsh", "zkj", "fgsh", "xsj", "memo", "gss", "zslb", "gysmc",
                            "zdxsj", "clss", "mc", "dj", "sl", "lb", "gg"});
            });
    } catch (const Error&) {
        LogCaught();
        // A vehicle whose accessories cannot be read is taken without them.
        if (ds.xszs->State() != dsBrowse) ds.xszs->Cancel();
    }
}

// 现车 / 在途: the vehicle of a stock row.
bool takeStockVehicle(ContractEditorHost& host, const ContractDataSets& ds, bool inTransit) {
    ClientDataSet& xsht = *ds.xsht;
    const QString now = serverNow();
    const QString status = inTransit ? QStringLiteral("3") : QStringLiteral("0");
    StockPickerSetup setup;
    // The same status goes to the picker as a filter and to the lookup below as a parameter. A
    // chassis number left on the row from a car of another status is thus not meant to be accepted
    // as a choice.
    setup.statusFilter = QStringLiteral(" and zt='%1'").arg(status);
    // An operator who may not choose freely starts with the contract's material number in the
    // search box; the box itself stays editable.
    if (!CanChooseVehicle()) setup.materialNo = vehicleTextOf(xsht, "wlh");
    openStockPicker(host, xsht, setup);

    PrivateQuery car;
    if (!car.open(HtcalcSql("stock_view_row"), {{QStringLiteral("dph"), vehicleTextOf(xsht, "dph")},
                                                {QStringLiteral("zt"), status},
                                                {QStringLiteral("now"), now}})) {
        notFound(host, "没有找到相关车辆信息。");
        return false;
    }
    PrivateQuery interest;
    // With no interest row for the dealer the rate is 0, so the interest cost becomes 0 and the
    // vehicle is still taken.
    const double rate = interest.open(HtcalcSql("dealer_interest"), {{QStringLiteral("jxsh"), DealerCode}})
                            ? interest->FieldByName(QStringLiteral("lxcb")).AsFloat()
                            : 0.0;

    ClientDataSet& row = car.ds();
    putInEdit(xsht);
    copyFields(row, xsht, {"jj", "wddbj", "xsjlj"});
    copyField(row, "xsj", xsht, "ck");
    copyFields(row, xsht, {"cx", "xh", "wlh", "cpms"});
    copyField(row, "ys", xsht, "clys");
    copyFields(row, xsht,
               {"fdjh", "dph", "hgzh", "bsxh", "pzlx", "xzj", "xzf", "ns", "ghdw", "jyf", "tcf", "yjxsh"});
    // The rate is a percentage of `jj`: a rate of 5 on 100000 gives 5000.
    xsht.FieldByName(QStringLiteral("lxcb"))
        .SetAsFloat(rate * row.FieldByName(QStringLiteral("jj")).AsFloat() / 100.0);
    copyField(row, "pp", xsht, "pp");
    host.PriceListPrice = xsht.FieldByName(QStringLiteral("ck")).AsFloat();

    // Must follow the copying above, because it reads the options text `xzj` from the contract
    // row. It also sets the decoration totals, so it comes before the amounts are recalculated.
    addFittedOptions(ds);
    const QString chassis = vehicleTextOf(xsht, "dph");
    // Fitted accessories are read for cars in stock, not for those in transit. The chassis number
    // is the one just copied from the stock row.
    if (!inTransit && !chassis.isEmpty()) addFittedAccessories(ds, chassis);
    presetPositionDiscount(host, xsht);
    RecalculateContractAmounts(ds, &host);
    return true;
}

// The contract row as it was before the exchange.
void revertContract(ClientDataSet& xsht) {
    // A pending edit has to be settled before the record can be reverted as a whole.
    xsht.CheckBrowseMode();
    xsht.RevertRecord();
}

// The contract dataset read again, on the same contract.
void refreshContract(ClientDataSet& xsht, const QString& contractNo) {
    // Closing loses the position in the dataset, so the contract is looked up again by its number.
    xsht.Close();
    xsht.Open();
    xsht.Locate(QStringLiteral("htbh"), contractNo);
}

} // namespace

bool ChooseContractVehicle(ContractEditorHost& host, const ContractDataSets& ds) {
    if (!vehicleContractOpen(ds)) return false;
    const QString source = host.VehicleSource();
    // A source other than these two, an empty one included, leads to the price list.
    if (source == S("现车") || source == S("在途")) return takeStockVehicle(host, ds, source == S("在途"));
    return takePriceListVehicle(host, ds);
}

bool PutStockVehicleOnContract(ContractEditorHost& host, const ContractDataSets& ds) {
    if (!CheckCzyQx(QStringLiteral("B010618"))) return false;
    if (!vehicleContractOpen(ds)) return false;
    ClientDataSet& xsht = *ds.xsht;
    // The status is compared as text: an empty one, "0" and "1" pass, while "2" and above are
    // refused.
    if (!(vehicleTextOf(xsht, "zt") < QLatin1String("2"))) {
        ShowInfo(S("所选车辆已经开票,不能选车."));
        return false;
    }
    const QString contractNo = vehicleTextOf(xsht, "htbh");
    // Read before the picker opens, because the picker overwrites `dph` with the new chassis
    // number. Read later, it would name the new car as the one to release.
    QString previous = vehicleTextOf(xsht, "dph");
    if (previous.isEmpty()) previous = QStringLiteral("1"); // matches no vehicle: nothing is released
    const QString now = serverNow();
    const QString materialNo = vehicleTextOf(xsht, "wlh");

    // Fills the shared stock dataset with the free cars of this material number before the picker
    // is shown.
    OpenWith(*dm->cds_kc, HtcalcSql("free_stock_of_material"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("wlh"), materialNo},
              {QStringLiteral("now"), now}});
    StockPickerSetup setup;
    setup.materialNo = materialNo;
    // The material number is locked unless free search is switched on, which holds the choice to
    // the confirmed material.
    setup.materialReadOnly = !FreeVehicleSearch;
    openStockPicker(host, xsht, setup);

    PrivateQuery car;
    if (!car.open(HtcalcSql("free_stock_with_price"), {{QStringLiteral("dph"), vehicleTextOf(xsht, "dph")}})) {
        notFound(host, "没有找到相关车辆信息。");
        return false;
    }
    try {
        PrivateQuery call;
        // The new vehicle reaches the database through this statement, with both the new chassis
        // number and the former one, and not by posting the contract row.
        ExecuteWith(call.ds(), HtcalcSql("change_vehicle"),
                    {{QStringLiteral("htbh"), contractNo},
                     {QStringLiteral("qdph"), previous},
                     {QStringLiteral("ck"), car->FieldByName(QStringLiteral("xsj")).AsFloat()},
                     {QStringLiteral("cx"), car.text(QStringLiteral("cx"))},
                     {QStringLiteral("xh"), car.text(QStringLiteral("xh"))},
                     {QStringLiteral("wlh"), car.text(QStringLiteral("wlh"))},
                     {QStringLiteral("cpms"), car.text(QStringLiteral("cpms"))},
                     {QStringLiteral("ys"), car.text(QStringLiteral("ys"))},
                     {QStringLiteral("fdjh"), car.text(QStringLiteral("fdjh"))},
                     {QStringLiteral("dph"), car.text(QStringLiteral("dph"))},
                     {QStringLiteral("hgzh"), car.text(QStringLiteral("hgzh"))}});
        // The row is read again first, so that the discount lookup and the amounts work on what
        // the server has stored. A failure in any of these steps is reported as a failed save.
        host.ReopenContract(xsht, contractNo);
        presetPositionDiscount(host, xsht);
        RecalculateContractAmounts(ds, &host);
    } catch (const Error&) {
        ShowInfo(FailureWords(S("所选车辆信息保存失败。")));
        return false;
    }
    return true;
}

bool ExchangeContractVehicle(ContractEditorHost& host, const ContractDataSets& ds) {
    if (!CheckCzyQx(QStringLiteral("B010619"))) return false;
    if (!vehicleContractOpen(ds)) return false;
    ClientDataSet& xsht = *ds.xsht;
    const QString status = vehicleTextOf(xsht, "zt");
    // Exactly "2" goes on. A lower or empty status is sent to the ordinary choice of vehicle, and
    // a higher one is refused.
    if (status < QLatin1String("2")) {
        ShowInfo(S("还未开票重新选车就可以。"));
        return false;
    }
    if (status > QLatin1String("2")) {
        ShowInfo(S("已经通过PDI检查不允许再换车。"));
        return false;
    }
    const QString contractNo = vehicleTextOf(xsht, "htbh");
    // Must be saved before the picker replaces `dph`; the store below needs it to identify the
    // former vehicle.
    host.OriginalChassisNo = vehicleTextOf(xsht, "dph");
    OpenWith(*dm->cds_kc, HtcalcSql("all_free_stock_of_material"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("wlh"), vehicleTextOf(xsht, "wlh")}});
    // An empty setup leaves the picker without status filter or preset, so a car of another
    // material number can be chosen too.
    openStockPicker(host, xsht, StockPickerSetup());

    PrivateQuery car;
    if (!car.open(HtcalcSql("stock_view_free"), {{QStringLiteral("dph"), vehicleTextOf(xsht, "dph")}})) {
        notFound(host, "没有找到相关车辆信息。");
        return false;
    }
    putInEdit(xsht);
    copyField(car.ds(), "xsj", xsht, "ck");
    copyFields(car.ds(), xsht, {"cx", "xh", "wlh", "cpms"});
    copyField(car.ds(), "ys", xsht, "clys");
    copyFields(car.ds(), xsht, {"fdjh", "dph", "hgzh"});
    // The status drops from "2" to "1" in the same write as the new vehicle. A later change then
    // passes the check in PutStockVehicleOnContract and is refused here.
    xsht.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));

    // The contract and both vehicles change in one server transaction.
    QString stockMessage;
    // Just the contract dataset is handed over, so the strategy and decoration lines are not given
    // to this store. In each outcome but Stored the row is reverted, so the editor shows the
    // former vehicle again.
    switch (StoreContractDocument(ContractDataSets{&xsht}, host.OriginalChassisNo, &stockMessage)) {
    case StoreOutcome::Stored:
        break;
    case StoreOutcome::VehicleTaken:
        ShowInfo(S(kVehicleTakenMessage));
        revertContract(xsht);
        return false;
    case StoreOutcome::StockFailed:
        ShowError(S(kStockUpdateFailed));
        revertContract(xsht);
        return false;
    case StoreOutcome::Rejected: // the contract dataset has shown the server's message
        revertContract(xsht);
        return false;
    }
    ShowInfo(S("所换车辆信息保存成功。"));
    // Reads back what was stored, which also replaces the values edited locally.
    refreshContract(xsht, contractNo);
    return true;
}

} // namespace tarvik
