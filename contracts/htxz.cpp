/*
 * Lets the operator search contracts and hands the chosen one to the form that opened the dialog.
 * The search fills the shared contract dataset, which the grid shows and whose current row is the
 * choice. A double click copies columns of that row into the caller's dataset, with CallerKey
 * deciding which, and closes the dialog as accepted. The fill methods leave the target row
 * unposted, so saving it is up to the caller.
 */
#include "contracts/htxz.h"

#include "contracts/htlistsql.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectcolumns.h"
#include "platform/text/utf8.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Copies contract columns into a row being edited: the value as stored, or trimmed text.
void copyFrom(ClientDataSet* target, const char* targetField, const char* sourceField, bool trim) {
    // Reads from the current row of the shared contract dataset. A column missing on either side
    // is skipped silently, so the lists below may name columns that one of the datasets does not
    // have.
    Field* t = target->FindField(QString::fromLatin1(targetField));
    Field* s = dm->cds_xsht->FindField(QString::fromLatin1(sourceField));
    if (!t || !s) return;
    if (trim)
        t->SetAsString(s->AsString().trimmed());
    else
        t->SetValue(s->Value());
}

} // namespace

Txshtxzf::Txshtxzf(QWidget* parent) : QDialog(parent) {
    SetUpContractRecord();
    setObjectName(QStringLiteral("xshtxzf"));
    setWindowTitle(S("合同选择"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    (new FormAction(
         {.caption = S("检索")}, [this] { search_spbtnClick(); }, this))
        ->addTo(bar);
    (new FormAction(
         {.caption = S("帮助")}, [] {}, this))
        ->addTo(bar);
    (new FormAction(
         {.caption = S("关闭")}, [this] { reject(); }, this))
        ->addTo(bar);

    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    int placed = 0;
    auto place = [&](const char* label, QWidget* control, const char* name) {
        control->setObjectName(QString::fromLatin1(name));
        control->setParent(this);
        // Four label and control pairs fit in a row, two grid columns each. The sixth pair, with
        // `placed` at 5, lands in row 1, columns 2 and 3.
        const int row = placed / 4, column = (placed % 4) * 2;
        panel->addWidget(new QLabel(S(label), this), row, column, Qt::AlignRight);
        panel->addWidget(control, row, column + 1);
        ++placed;
    };
    DateRangeControls dates = MakeDateRange();
    DateTimePicker1 = dates.from;
    DateTimePicker2 = dates.to;
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    place("签约日期", dates.row, "dates");
    place("客户名称", Edit1 = new QLineEdit, "Edit1");
    place("销售员", Edit2 = new QLineEdit, "Edit2");
    ComboBox1 = new DBComboBox;
    ComboBox1->setItems(
        {S("所有"), S("未确认"), S("已确认"), S("已开票"), S("已检查"), S("已交车"), S("已作废")});
    // Free typing is off because the search compares the text with the list entries; a text
    // outside the list would match no status.
    ComboBox1->setListOnly(true);
    ComboBox1->setText(S("所有"));
    place("状态", ComboBox1, "ComboBox1");
    ComboBox2 = new DBComboBox;
    ComboBox2->setItems({S("所有"), S("现车"), S("订车")});
    ComboBox2->setListOnly(true);
    ComboBox2->setText(S("所有"));
    place("购车类型", ComboBox2, "ComboBox2");
    place("合同编号", Edit4 = new QLineEdit, "Edit4");
    place("销售网点", fgsh_edt = new QLineEdit, "fgsh_edt");

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The dataset is shared, so until a search is run the grid shows whatever was last loaded into
    // it.
    DBGrid1->setDataSet(dm->cds_xsht);
    DBGrid1->setToolTip(S("双击鼠标打开"));
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { chooseContract(); }); });
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    layout->addWidget(Label6);
    presetConditions();
}

void Txshtxzf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again resets the dates, while the names, number, status and type from the
    // last search stay.
    presetConditions();
}

void Txshtxzf::presetConditions() {
    DateTimePicker1->setValue(ProspectMonthStart());
    DateTimePicker2->setValue(ProspectToday());
    // An operator tied to a branch gets its code fixed in the field, and the search then limits
    // the list to it.
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
}

void Txshtxzf::search_spbtnClick() {
    RunGuarded([this] {
        QueryBuilder q(HtListSql("contracts"));
        q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
        q.where(QStringLiteral("qyrq >= :qy_from and qyrq <= :qy_to"),
                {{QStringLiteral("qy_from"), DateTimePicker1->value()},
                 {QStringLiteral("qy_to"), DateTimePicker2->value()}});
        if (!BranchCode.isEmpty())
            q.where(QStringLiteral("fgsh = :fgsh"), {{QStringLiteral("fgsh"), fgsh_edt->text().trimmed()}});
        // Name, salesperson and number are compared for equality, so a part of a name finds
        // nothing.
        q.optional(QStringLiteral("yhmc = :yhmc"), QStringLiteral("yhmc"), ValueOrNull(Edit1->text()));
        q.optional(QStringLiteral("xsy = :xsy"), QStringLiteral("xsy"), ValueOrNull(Edit2->text()));
        q.optional(QStringLiteral("htbh = :htbh"), QStringLiteral("htbh"), ValueOrNull(Edit4->text()));
        // "已作废" lists the contracts of status "5", as it always did.
        static const char* const states[][2] = {{"未确认", "0"}, {"已确认", "1"}, {"已开票", "2"},
                                                {"已检查", "3"}, {"已交车", "4"}, {"已作废", "5"}};
        // 所有 equals none of the entries, so it adds no condition; 已开票, for example, adds `zt` =
        // "2".
        for (const auto& state : states)
            if (ComboBox1->text() == S(state[0]))
                q.where(QStringLiteral("zt = :zt"), {{QStringLiteral("zt"), QString::fromLatin1(state[1])}});
        if (ComboBox2->text() != S("所有"))
            q.optional(QStringLiteral("gclx = :gclx"), QStringLiteral("gclx"),
                       ValueOrNull(ComboBox2->text()));
        // Opened for the receipt, the list is not narrowed to the visible salespeople, even for an
        // operator who is otherwise restricted.
        if (CallerKey != QLatin1String("kxclnrf") && SalespersonRestricted(SalespersonRule::AuditList))
            LimitToVisibleSalespeople(q, QStringLiteral("xsy"));
        q.orderBy(QStringLiteral("htbh"));
        ClientDataSet* ds = dm->cds_xsht;
        {
            BusyScope busy(DBGrid1);
            // A filter left by another user of the shared dataset would hide part of the result.
            ds->SetFiltered(false);
            q.applyTo(*ds);
            ds->Open();
        }
        Label6->setText(QStringLiteral("共计[ %1 ]份订单").arg(ds->RecordCount()));
        CountLine::follow(Label6, ds);
    });
}

void Txshtxzf::chooseContract() {
    ClientDataSet* ds = dm->cds_xsht;
    if (!ds->Active() || ds->IsEmpty()) return;
    // An unknown key copies nothing, yet the dialog still closes as accepted with the chosen
    // contract as the current row. It is also accepted when a fill method finds nothing to fill.
    if (CallerKey == QLatin1String("bxnrf"))
        fillInsurance();
    else if (CallerKey == QLatin1String("kxclnrf"))
        fillReceipt();
    else if (CallerKey == QLatin1String("khxx_ycwl_xg_f"))
        fillMembership();
    accept();
}

void Txshtxzf::fillInsurance() {
    ClientDataSet* bx = dm->cds_bxdl;
    // Opening the dataset on this contract both looks for an existing record and makes it ready
    // for the append below.
    if (OpenWith(*bx, HtListSql("insurance_of_contract"),
                 {{QStringLiteral("htbh"), FieldText(dm->cds_xsht, "htbh")}}))
        return; // an existing record stays as it is
    bx->Append();
    SetFieldText(bx, "khlx", S("新保客户"));
    for (const char* f : {"htbh", "lxr", "sfzh", "dz", "dph", "xh", "fdjh", "clys", "cph", "cbgs", "xsy"})
        copyFrom(bx, f, f, true);
    // These columns have different names on the two sides; the customer name `yhmc` serves as both
    // `tbr` and `sbr`.
    copyFrom(bx, "lxdh", "lxrdh", true);
    copyFrom(bx, "tbr", "yhmc", true);
    copyFrom(bx, "sbr", "yhmc", true);
    SetFieldText(bx, "jbr", OperatorName);
    SetFieldText(bx, "tbrq", ServerDateCompact);
    SetFieldText(bx, "jfrq", ServerDateCompact);
    // Renewal a year on: the workstation's year plus one, with the server's month and day.
    SetFieldText(bx, "jbrq", QString::number(QDate::currentDate().year() + 1) + ServerDateCompact.mid(4, 4));
    // From here on values are copied as stored, so an empty amount stays empty rather than passing
    // through text.
    copyFrom(bx, "jqx", "ylf", false);
    for (const char* f :
         {"ccs",   "csx",     "csryzrx", "dszzrx", "dszzrxed", "dqx",  "blpsx", "cshhx", "bjmpx",
          "bxbzj", "ybsr",    "bxcb",    "bxyhr",  "bxyhje",   "bxf",  "qtx",   "jqxfl", "syxfl",
          "qtxfl", "csryxfl", "ybfl",    "qyrq",   "jcrq",     "kprq", "fph"})
        copyFrom(bx, f, f, false);
    copyFrom(bx, "ss", "bxfhj", false);
    // The sum of `bxfhj` and `bxyhje`: 3000 and 200 give 3200.
    if (Field* hj = bx->FindField(QStringLiteral("hj")))
        hj->SetAsFloat(dm->cds_xsht->FieldByName(QStringLiteral("bxfhj")).AsFloat() +
                       dm->cds_xsht->FieldByName(QStringLiteral("bxyhje")).AsFloat());
}

void Txshtxzf::fillReceipt() {
    ClientDataSet* receipt = dm->cds_htsk;
    if (!receipt->Active()) return;
    // With no receipt row there is nothing to edit. A receipt just being appended passes, as its
    // state is not browse.
    if (receipt->State() == dsBrowse && receipt->IsEmpty()) return;
    if (receipt->State() != dsEdit && receipt->State() != dsInsert) receipt->Edit();
    copyFrom(receipt, "htbh", "htbh", true);
    copyFrom(receipt, "fkr", "yhmc", true);
}

void Txshtxzf::fillMembership() {
    ClientDataSet* members = nullptr;
    // The membership form is found by its object name among all widgets of the application. One
    // without the dataset is passed over and the search goes on. The pointer is borrowed; the form
    // keeps ownership.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("khxx_ycwy_f"))
            if ((members = w->findChild<ClientDataSet*>(QStringLiteral("khxx_cds")))) break;
    if (!members || !members->Active()) return;
    if (members->State() != dsEdit && members->State() != dsInsert) members->Edit();
    for (const char* f : {"dph", "cph", "xh", "pp"})
        copyFrom(members, f, f, true);
    copyFrom(members, "czmc", "yhmc", true);
    copyFrom(members, "sjh1", "lxrdh", true);
}

} // namespace tarvik
