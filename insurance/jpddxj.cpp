/*
 * Edits one order in two datasets that belong to the caller: the header and its lines. A double
 * click in the catalogue leads to orderItem, which opens a line and leaves the quantity to
 * Tjpdd_dgs_f; recalc then brings the header's totals into step. Changes stay in the datasets
 * until confirmClick has saveConfirmed number and send them together. Leaving any other way goes
 * through closeQuery, which asks and then drops them with discardEdits. A new order must have its
 * header in insert state before the form is shown, because firstShown fills the defaults only
 * then.
 */
#include "insurance/jpddxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/jpdddgs.h"
#include "insurance/jpddpic.h"
#include "insurance/jpddrules.h"
#include "insurance/gridcolumns.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/remote/socketconnection.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


void setLineValue(ClientDataSet* ds, const char* field, const QVariant& value) {
    ds->FieldByName(QLatin1String(field)).SetValue(value);
}

// A text reads as true when it starts with "T", "t", "Y" or "y".
bool readsTrue(const QString& text) {
    return !text.isEmpty() && QStringLiteral("TtYy").contains(text.at(0));
}

// The web host of the accessory-order server: the host its connection reached.
QString accessoryServerWeb() {
    // Pictures are asked of the host the socket really reached. ServerAddress serves when the
    // connection is of another type or has no connected host.
    if (auto* socket = qobject_cast<SocketConnection*>(dm->sc_sktcnt); socket && !socket->connectedHost().isEmpty())
        return socket->connectedHost();
    return dm->ServerAddress;
}

} // namespace

Tjpdd_xj_f::Tjpdd_xj_f(ClientDataSet* order, ClientDataSet* lines, const QString& kind, QWidget* parent)
    : EntryForm(parent), dd_cds(order), ddmx_cds(lines), Kind(kind) {
    setObjectName(QStringLiteral("jpdd_xj_f"));
    setWindowTitle(S("新建/编辑订单"));
    watchDataSet(dd_cds);
    watchDataSet(ddmx_cds);
    bzk_cds = new ClientDataSet(QStringLiteral("bzk_cds"), this);
    bzk_cds->SetProviderName(QStringLiteral("tmp3_dsp"));
    bzk_cds->SetRemoteServer(dm->sc_sktcnt);
    bzk_cds->AddCalcField(QStringLiteral("kfdh"), FieldType::String, 4, S("可否订货"));
    // The mark "×" is worked out on the client from zt with the same test that makes orderItem
    // refuse the item, so the list and the refusal agree.
    bzk_cds->OnCalcFields.connect(this, [](ClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("kfdh"))
            .SetAsString(readsTrue(PolicyText(&ds, "zt")) ? QStringLiteral(" ×") : QString());
    });

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    Close_btn = new FormAction({.caption = S("关闭")}, [this] { reject(); }, this);
    Help_btn = new FormAction({.caption = S("帮助")}, [] {}, this);
    Confirm_btn = new FormAction({.caption = S("确认订单")}, [this] { confirmClick(); }, this);
    Confirm_btn->setToolTip(S("确认保存当前操作的订单"));
    for (FormAction* a : {Close_btn, Help_btn, Confirm_btn})
        a->addTo(bar);
    layout->addWidget(bar);

    auto* info = new QGroupBox(S("订单信息"), this);
    auto* infoLayout = new QHBoxLayout(info);
    auto field = [&](const char* label, const char* name, bool readOnly) {
        auto* e = new DBEdit(info);
        e->setObjectName(QLatin1String(name) + QStringLiteral("_edit"));
        e->setDataField(dd_cds, QLatin1String(name));
        e->setReadOnly(readOnly);
        infoLayout->addWidget(new QLabel(S(label), info));
        // Only a writable field gets a stretch, so the note takes the spare width of the row and
        // the read-only fields keep their own.
        infoLayout->addWidget(e, readOnly ? 0 : 1);
        return e;
    };
    DHPZ_edit = field("订货品种", "DHPZ", true);
    DHJE_edit = field("订货金额", "DHJE", true);
    GYSMC_edit = field("供应商名称", "GYSMC", true);
    BZ_edit = field("备注", "BZ", false);
    layout->addWidget(info);

    auto* ordered = new QGroupBox(S("已订配件"), this);
    auto* orderedLayout = new QVBoxLayout(ordered);
    ddmx_grid = new DataGrid(ordered);
    ddmx_grid->setObjectName(QStringLiteral("ddmx_grid"));
    ddmx_grid->setDataSet(ddmx_cds);
    ddmx_grid->setColumns(TitledColumns({{"CLDL", "品牌"}, {"CLH", "备件编号"}, {"CLMC", "备件名称"}, {"CLS", "订货数"},
                                     {"DW", "单位"}, {"CLDJ", "单价"}, {"MEMO", "订货说明"}, {"MEMO3", "发送说明"},
                                     {"MEMO2", "备件说明"}}));
    ddmx_grid->setToolTip(S("右键修改或删除所选配件"));
    // Under this policy Qt builds the right-click menu from the actions added to the grid, so the
    // two addAction calls below are the whole menu.
    ddmx_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Modify_item = new FormAction({.caption = S("修改")}, [this] { modifyLine(); }, this);
    Delete_item = new FormAction({.caption = S("删除")}, [this] { deleteLine(); }, this);
    ddmx_grid->addAction(Modify_item);
    ddmx_grid->addAction(Delete_item);
    PaintNumberedCurrentRow(ddmx_grid, QString());
    orderedLayout->addWidget(ddmx_grid);
    layout->addWidget(ordered, 1);

    auto* catalogue = new QGroupBox(S("配件列表"), this);
    auto* catalogueLayout = new QVBoxLayout(catalogue);
    auto* filters = new QHBoxLayout;
    clh_edit = new QLineEdit(catalogue);
    clh_edit->setObjectName(QStringLiteral("clh_edit"));
    clmc_edit = new QLineEdit(catalogue);
    clmc_edit->setObjectName(QStringLiteral("clmc_edit"));
    for (QLineEdit* e : {clh_edit, clmc_edit})
        UpperCaseInput(e);
    filters->addWidget(new QLabel(S("备件编号"), catalogue));
    filters->addWidget(clh_edit);
    filters->addWidget(new QLabel(S("备件名称"), catalogue));
    filters->addWidget(clmc_edit);
    Query_btn = new FormAction({.caption = S("查询")}, [this] { searchCatalogue(); }, this);
    Picture_btn = new FormAction({.caption = S("图片")}, [this] { pictureClick(); }, this);
    for (FormAction* a : {Query_btn, Picture_btn})
        filters->addWidget(a->makeButton(catalogue));
    filters->addStretch(1);
    catalogueLayout->addLayout(filters);
    bzk_grid = new DataGrid(catalogue);
    bzk_grid->setObjectName(QStringLiteral("bzk_grid"));
    bzk_grid->setDataSet(bzk_cds);
    bzk_grid->setColumns(TitledColumns({{"clh", "备件编号"}, {"clmc", "备件名称"}, {"dw", "单位"}, {"cldj", "单价"},
                                    {"mcyl", "每车用量"}, {"bzl", "包装量"}, {"kfdh", "可否订货"}}));
    bzk_grid->setToolTip(S("双击订购所选备件"));
    PaintNumberedCurrentRow(bzk_grid, QString());
    connect(bzk_grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { orderItem(); }); });
    catalogueLayout->addWidget(bzk_grid);
    layout->addWidget(catalogue, 1);
    resize(900, 640);
}

Tjpdd_xj_f::~Tjpdd_xj_f() = default;

void Tjpdd_xj_f::firstShown() {
    BusyScope busy(this);
    // Defaults go only into a new order; an existing one keeps its stored values. ZT "1" is the
    // state "未确认", DGFS keeps the kind, and the supplier's code and name are copied into the
    // header, so later changes of the settings do not reach this order.
    if (dd_cds->State() == dsInsert) {
        const AccessorySupplier supplier = LoadAccessorySupplier(Kind);
        setLineValue(dd_cds, "FWZH", DealerCode);
        setLineValue(dd_cds, "FC", QString());
        setLineValue(dd_cds, "CZYMC", OperatorName);
        setLineValue(dd_cds, "CP", QStringLiteral("Brenlow"));
        setLineValue(dd_cds, "RQ", QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        setLineValue(dd_cds, "DDLX", S("正常"));
        setLineValue(dd_cds, "DDH", QString());
        setLineValue(dd_cds, "ZT", QStringLiteral("1"));
        setLineValue(dd_cds, "KXZT", QStringLiteral("0"));
        setLineValue(dd_cds, "DHPZ", 0);
        setLineValue(dd_cds, "DHJE", 0);
        setLineValue(dd_cds, "DGFS", Kind);
        setLineValue(dd_cds, "GYSH", supplier.code);
        setLineValue(dd_cds, "KHDAH", supplier.code);
        setLineValue(dd_cds, "GYSMC", supplier.name);
    }
    // Runs after the defaults, because the search filters by the GYSH just written to the header.
    RunGuarded([this] { searchCatalogue(); });
}

// Lists the catalogue of the supplier named in the header, not of the one in the current settings,
// so an older order stays with its own supplier. Both inputs are matched with "like" and without
// their outer blanks.
void Tjpdd_xj_f::searchCatalogue() {
    QueryBuilder q(BxSql("accessory_catalogue"), {{QStringLiteral("gysh"), PolicyText(dd_cds, "GYSH")}});
    q.optional(QStringLiteral("clh like :clh"), QStringLiteral("clh"), Contains(clh_edit->text().trimmed()));
    q.optional(QStringLiteral("clmc like :clmc"), QStringLiteral("clmc"), Contains(clmc_edit->text().trimmed()));
    q.orderBy(QStringLiteral("clh"));
    OpenWith(*bzk_cds, q.sql(), q.params());
}

// The line must already be in edit or insert state. The dialog itself posts or cancels it, so on
// return there is nothing left to finish, and the callers go on to recalc without looking at the
// answer.
bool Tjpdd_xj_f::askQuantity() {
    Tjpdd_dgs_f dialog(ddmx_cds, Kind, this);
    return ExecModal(dialog) == QDialog::Accepted;
}

// DHJE and DHPZ are stored in the header rather than computed for display, so this must follow
// each change to the lines. It may leave the header in edit state, which saveConfirmed and
// closeQuery allow for.
void Tjpdd_xj_f::recalc() {
    RecalcOrderTotals(dd_cds, ddmx_cds);
}

// Orders the catalogue's current item. Category and part number together identify a line: if the
// order already has one it is opened for editing, otherwise a line is added, so a second double
// click on an item does not produce a second line.
void Tjpdd_xj_f::orderItem() {
    if (!HasRows(bzk_cds)) return;
    if (readsTrue(PolicyText(bzk_cds, "zt"))) {
        ShowInfo(S("对不起，该精品不供货。  "));
        return;
    }
    const QString label = AccessoryCategory(Kind), clh = PolicyText(bzk_cds, "clh");
    bool found = false;
    // The search uses the dataset's own cursor. Leaving the loop before Next keeps the matching
    // line current, and that is the line Edit opens below.
    for (ddmx_cds->First(); !ddmx_cds->Eof(); ddmx_cds->Next()) {
        found = ddmx_cds->FieldByName(QStringLiteral("CLDL")).AsString() == label &&
                ddmx_cds->FieldByName(QStringLiteral("CLH")).AsString() == clh;
        if (found) break;
    }
    if (found) {
        ddmx_cds->Edit();
    } else {
        const double package = bzk_cds->FieldByName(QStringLiteral("bzl")).AsFloat();
        // The line is filled before the dialog opens, because the dialog reads CLMC in its
        // constructor to decide whether a note is required.
        ddmx_cds->Append();
        setLineValue(ddmx_cds, "CLDL", label);
        setLineValue(ddmx_cds, "CLH", clh);
        setLineValue(ddmx_cds, "CLMC", PolicyText(bzk_cds, "clmc"));
        setLineValue(ddmx_cds, "DW", PolicyText(bzk_cds, "dw"));
        // The price is copied into the line, so the ordered amount does not follow later changes
        // in the catalogue.
        setLineValue(ddmx_cds, "CLDJ", bzk_cds->FieldByName(QStringLiteral("cldj")).Value());
        // One package is proposed as the quantity: bzl 12 proposes 12, while 0 or less proposes 1.
        setLineValue(ddmx_cds, "CLS", package > 0 ? package : 1.0);
    }
    // If the dialog is cancelled, an added line vanishes and an edited one keeps its old values.
    // The totals are computed afterwards in either case, from the lines that remain.
    askQuantity();
    recalc();
}

void Tjpdd_xj_f::modifyLine() {
    if (!HasRows(ddmx_cds)) return;
    ddmx_cds->Edit();
    askQuantity();
    recalc();
}

void Tjpdd_xj_f::deleteLine() {
    if (!HasRows(ddmx_cds)) return;
    if (MessageBox(S("您确定要删除已订备件吗？"), S("请问"), MsgIcon::Question, {mbOk, mbCancel}, mbOk) != mbOk) return;
    // The line is removed only from the dataset here. The server learns of it when the order is
    // confirmed, and leaving without saving brings the line back.
    ddmx_cds->Delete();
    recalc();
}

void Tjpdd_xj_f::pictureClick() {
    if (!HasRows(bzk_cds)) return;
    QString error;
    // The picture is found by part number alone: clh "A100" asks for "A100.jpg". An empty path
    // means it could not be had, and error then holds the reason.
    const QString file = FetchAccessoryFile(accessoryServerWeb(), PolicyText(bzk_cds, "clh") + QStringLiteral(".jpg"), &error);
    if (file.isEmpty()) {
        ShowError(error);
        return;
    }
    Tjpdd_pic_f picture(file, this);
    ExecModal(picture);
}

void Tjpdd_xj_f::confirmClick() {
    // Checked before saving, so that no order number is drawn for an order without lines.
    if (!HasRows(ddmx_cds)) {
        ShowInfo(S("当前订单为空，请先订购您要的精品。  "));
        return;
    }
    {
        // The inner block ends the busy state before the success message appears. When saving
        // fails, the form stays open with the order still in it.
        BusyScope busy(this, S("正在保存订单，请稍候……"));
        if (!saveConfirmed()) return;
    }
    ShowInfo(S("订单已确认！  "));
    accept();
}

// Prepares header and lines in the datasets, then sends both in one call. The number has to be
// settled before the loop, because each line carries it as part of its key to the header.
bool Tjpdd_xj_f::saveConfirmed() {
    if (ServerDate.isEmpty() || ServerTimeCompact.isEmpty()) {
        QString date, time;
        GetServerDate(&date, &time, true);
    }
    // The two texts must have exactly these forms: "2024-03-05" and "142530" give 5 March 2024,
    // 14:25:30. Another form gives an invalid date and time.
    const QDateTime changed(QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd")),
                            QTime::fromString(ServerTimeCompact, QStringLiteral("hhmmss")));
    // The header may still be in insert from its creation or in edit after recalc; only from
    // browse does it have to be opened before fields can be set.
    if (dd_cds->State() == dsBrowse) dd_cds->Edit();
    QString ddh = PolicyText(dd_cds, "DDH");
    if (ddh.isEmpty()) {
        // The number is drawn once, at the first confirmation; a failed save keeps it.
        QVariantList args{DealerCode, QString()};
        ddh = QStringLiteral("M") + dm->main_sktcnt->call(QStringLiteral("GetDdh"), args).toString().trimmed();
        setLineValue(dd_cds, "DDH", ddh);
    }
    setLineValue(dd_cds, "ZT", QStringLiteral("2"));
    setLineValue(dd_cds, "UpdateRQ", changed);
    dd_cds->Post();
    // The lines in their order, numbered from 1, with the order's keys; their send notes cleared.
    int bh = 0;
    for (ddmx_cds->First(); !ddmx_cds->Eof(); ddmx_cds->Next()) {
        ddmx_cds->Edit();
        setLineValue(ddmx_cds, "BH", ++bh);
        setLineValue(ddmx_cds, "MEMO3", QString());
        setLineValue(ddmx_cds, "FWZH", PolicyText(dd_cds, "FWZH"));
        setLineValue(ddmx_cds, "FC", PolicyText(dd_cds, "FC"));
        setLineValue(ddmx_cds, "DDH", ddh);
        ddmx_cds->Post();
    }
    // An error count above 0 leaves the form open for another attempt. ConfirmedNumber is set only
    // after the write, so a filled value means that the order reached the server.
    if (ApplyUpdatesTogether({dd_cds, ddmx_cds}, 0) > 0) return false;
    ConfirmedNumber = ddh;
    return true;
}

// Asks only when something could be lost: an open edit, or posted changes not yet sent. A new
// order stands in insert state, so even an untouched one asks. OK means leaving without saving,
// and any other answer keeps the form open.
bool Tjpdd_xj_f::closeQuery() {
    const bool editing = dd_cds->State() != dsBrowse || ddmx_cds->State() != dsBrowse;
    if (!editing && dd_cds->ChangeCount() == 0 && ddmx_cds->ChangeCount() == 0) return true;
    if (MessageBox(S("您确定不要保存就退出吗？  "), S("请问"), MsgIcon::Question, {mbOk, mbCancel}, mbOk) != mbOk)
        return false;
    discardEdits();
    return true;
}

// An open edit is cancelled first, then CancelUpdates takes back what was posted but not sent,
// including deleted lines. A closed dataset is skipped, having nothing to undo.
void Tjpdd_xj_f::discardEdits() {
    for (ClientDataSet* ds : {ddmx_cds, dd_cds}) {
        if (!ds->Active()) continue;
        if (ds->State() != dsBrowse) ds->Cancel();
        ds->CancelUpdates();
    }
}

} // namespace tarvik
