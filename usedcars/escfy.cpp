/*
 * Shows the costs of one used car and lets the user add, change and delete them. The car is the
 * current row of the shared dm2->cds_esc_clkc, and its description comes from dm2->cds_esc_jy, so
 * the stock row must not move while the form is in use. LoadCarCosts opens the deal and the cost
 * lines; newClick, editClick and addClick then change lines in the client dataset only. The server
 * sees nothing until saveClick or deleteClick goes through writeCosts.
 */
#include "usedcars/escfy.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sjxz.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

// Works on the caller's dataset when one is given, and otherwise creates its own.
Tesc_fyf::Tesc_fyf(QWidget* parent, ClientDataSet* costs) : EntryForm(parent), Costs(costs) {
    if (!Costs) {
        own_ = new ClientDataSet(QStringLiteral("cds_esc_fy"));
        // The form's own dataset borrows the server connection of cds_esc_clkc, which must
        // therefore be set up before the form is created.
        own_->SetRemoteServer(dm2->cds_esc_clkc->RemoteServer());
        own_->SetProviderName(QStringLiteral("dsp_pub"));
        Costs = own_;
    }
    setObjectName(QStringLiteral("esc_fyf"));
    setWindowTitle(S("二手车费用明细"));
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    CloseAction = new FormAction({.caption = S("关闭")}, [this] { reject(); }, this);
    DeleteAction = new FormAction({.caption = S("删除"), .rightCode = QStringLiteral("B090505")},
                                  [this] { deleteClick(); }, this);
    SaveAction = new FormAction({.caption = S("保存")}, [this] { saveClick(); }, this);
    NewAction = new FormAction({.caption = S("增加")}, [this] { newClick(); }, this);
    EditAction = new FormAction({.caption = S("修改")}, [this] { editClick(); }, this);
    for (FormAction* a : {CloseAction, DeleteAction, SaveAction, NewAction, EditAction})
        a->addTo(bar);
    // Saving becomes possible once newClick, editClick or addClick has run.
    SaveAction->setEnabled(false);

    // The car, as its deal describes it.
    CarGroup = new QGroupBox(S("车辆信息"), this);
    auto* car = new QGridLayout(CarGroup);
    const std::pair<const char*, const char*> carFields[] = {
        {"dph", "底盘号"}, {"cp", "厂牌"}, {"cllb", "车辆类别"}, {"cx", "车型"}, {"cph", "车牌号"}};
    int at = 0;
    for (const auto& [field, caption] : carFields) {
        QWidget* c = CreateBoundControl(dm2->cds_esc_jy, {.field = QLatin1String(field), .editor = Editor::Text}, CarGroup);
        // The control is bound to the shared deal dataset, so it is disabled to keep the deal from
        // being edited here.
        c->setEnabled(false);
        if (QLatin1String(field) == QLatin1String("dph")) c->setMinimumWidth(170);
        car->addWidget(new QLabel(S(caption), CarGroup), 0, at * 2, Qt::AlignRight);
        car->addWidget(c, 0, at * 2 + 1);
        ++at;
    }
    layout->addWidget(CarGroup);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSet(Costs);
    Grid->setColumns({{QStringLiteral("fyxm"), S("费用项目")},
                      {QStringLiteral("je"), S("金额")},
                      {QStringLiteral("rq"), S("录入日期")},
                      {QStringLiteral("czy"), S("录入人")},
                      {QStringLiteral("memo"), S("备注")}});
    Grid->setToolTip(S("右键可以删除和修改记录"));
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->addAction(DeleteAction);
    layout->addWidget(Grid, 1);

    // The entry group over the current line.
    LineGroup = new QGroupBox(S("添加明细"), this);
    auto* line = new QGridLayout(LineGroup);
    const struct {
        const char* field;
        const char* caption;
        Editor editor;
        QStringList codes;
    } lineFields[] = {{"fyxm", "费用名称", Editor::Combo, {}},
                      {"je", "费用金额", Editor::Digits, {}},
                      {"memo", "备注", Editor::Text, {}},
                      {"rq", "日期", Editor::Text, {}},
                      {"fylb", "费用类别", Editor::Combo, {S("代缴费"), S("销售费用 ")}}};
    at = 0;
    // Three pairs of caption and control fill a row. The fifth field, fylb, has at = 4 and so
    // lands in row 1, columns 2 and 3. The five fields leave the end of row 1 free for the button
    // of AddAction at column 5; a sixth field would collide with it.
    for (const auto& f : lineFields) {
        QWidget* c = CreateBoundControl(Costs, {.field = QLatin1String(f.field), .editor = f.editor, .codes = f.codes},
                                        LineGroup);
        line->addWidget(new QLabel(S(f.caption), LineGroup), at / 3, (at % 3) * 2, Qt::AlignRight);
        if (QLatin1String(f.field) == QLatin1String("rq")) {
            auto* row = new QHBoxLayout;
            row->addWidget(c, 1);
            DateAction = new FormAction({.caption = QStringLiteral("...")}, [this] { dateClick(); }, this);
            row->addWidget(DateAction->makeButton(LineGroup));
            line->addLayout(row, at / 3, (at % 3) * 2 + 1);
        } else {
            line->addWidget(c, at / 3, (at % 3) * 2 + 1);
        }
        ++at;
    }
    // lineControl finds a control by its object name, which is the field name. The cast relies on
    // Editor::Combo giving a DBComboBox; with another editor for fylb, the call on it below would
    // go through a null pointer.
    auto* names = qobject_cast<DBComboBox*>(lineControl("fyxm"));
    SetPickList(names, [] {
        return EscListOfSql(EscSaleSql("cost_items"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    }, true, false);
    qobject_cast<DBComboBox*>(lineControl("fylb"))->setListOnly(true);
    AddAction = new FormAction({.caption = S("添加"), .rightCode = QStringLiteral("B090506")}, [this] { addClick(); },
                               this);
    line->addWidget(AddAction->makeButton(LineGroup), 1, 5);
    layout->addWidget(LineGroup);
    resize(760, 520);
}

Tesc_fyf::~Tesc_fyf() {
    // Only the dataset made by the constructor is deleted; one passed in stays with its caller.
    delete own_;
}

QWidget* Tesc_fyf::lineControl(const char* field) const {
    return LineGroup->findChild<QWidget*>(QLatin1String(field));
}

void Tesc_fyf::LoadCarCosts(ClientDataSet* costs) {
    ClientDataSet* stock = dm2->cds_esc_clkc;
    // The deal must be opened first, because the cost query takes its dph from the deal just read
    // and not from the stock row. The stock row's dd_zyh is what links it to the deal's zyh.
    OpenWith(*dm2->cds_esc_jy, EscSaleSql("deal_one"),
             {{QStringLiteral("jxsh"), EscText(stock, "jxsh")}, {QStringLiteral("zyh"), EscText(stock, "dd_zyh")}});
    OpenWith(*costs, EscSaleSql("car_costs"),
             {{QStringLiteral("jxsh"), EscText(stock, "jxsh")}, {QStringLiteral("dph"), EscText(dm2->cds_esc_jy, "dph")}});
}

void Tesc_fyf::newClick() {
    ClientDataSet* stock = dm2->cds_esc_clkc;
    // The new line stays in insert state until addClick or saveClick posts it.
    Costs->Append();
    EscPut(Costs, "jxsh", EscText(stock, "jxsh"));
    EscPut(Costs, "dph", EscText(stock, "dph"));
    // The cost line carries the number of the deal, taken from dd_zyh of the stock row.
    EscPut(Costs, "zyh", EscText(stock, "dd_zyh"));
    EscPut(Costs, "czy", OperatorName);
    SaveAction->setEnabled(true);
}

void Tesc_fyf::editClick() {
    if (!Costs->Active() || Costs->IsEmpty()) return;
    Costs->Edit();
    SaveAction->setEnabled(true);
}

// Reads the controls, not the fields, so it judges what the user sees. It stops at the first empty
// control, in the order of the table, and puts the focus there. Only emptiness is tested: an
// amount of "0" passes.
bool Tesc_fyf::checkLine() {
    const std::pair<const char*, const char*> checks[] = {{"fylb", "费用类别不能为空！"},
                                                          {"fyxm", "费用名称不能为空！"},
                                                          {"je", "费用金额不能为空！"},
                                                          {"rq", "日期不能为空！"}};
    for (const auto& [field, message] : checks)
        if (ControlText(lineControl(field)).trimmed().isEmpty()) {
            MessageBox(S(message), S("提示"), MsgIcon::Warning);
            lineControl(field)->setFocus();
            return false;
        }
    return true;
}

void Tesc_fyf::addClick() {
    SaveAction->setEnabled(true);
    if (!checkLine()) return;
    ClientDataSet* stock = dm2->cds_esc_clkc;
    // With no edit under way the current line itself is changed; after newClick the insert simply
    // goes on.
    if (Costs->State() == dsBrowse) Costs->Edit();
    // The car's keys are written again, so a line that did not start in newClick also gets them.
    // The plate cph is set only here.
    EscPut(Costs, "jxsh", EscText(stock, "jxsh"));
    EscPut(Costs, "dph", EscText(stock, "dph"));
    EscPut(Costs, "zyh", EscText(stock, "dd_zyh"));
    EscPut(Costs, "cph", EscText(stock, "cph"));
    EscPut(Costs, "czy", OperatorName);
    // Posts to the client dataset only; the server gets the line at the next writeCosts.
    Costs->Post();
}

// Answers false when the server refuses, so that each caller can add its own message and decide
// what happens to the unsaved changes. Only Error is caught; other exceptions pass through.
bool Tesc_fyf::writeCosts() {
    ClientDataSet* stock = dm2->cds_esc_clkc;
    try {
        SaveUsedCarCosts(*Costs, EscText(stock, "jxsh"), EscText(stock, "dph"), EscText(stock, "dd_zyh"));
    } catch (const Error& e) {
        LogCaught();
        // A refused line (a second line of one fee for the car) in the form's words.
        if (!RefusalTold(e)) MessageBox(RefusalInUserWords(e.message(), Costs), S("提示"), MsgIcon::Warning);
        return false;
    }
    return true;
}

void Tesc_fyf::saveClick() {
    if (!Costs->Active()) return;
    if (!checkLine()) return;
    // A line still being edited has to be posted first to be among the changes that are written.
    if (Costs->State() != dsBrowse) Costs->Post();
    // After a failure the changes stay in the dataset, so the user can correct the line and save
    // again.
    if (!writeCosts()) {
        MessageBox(S("修改费用失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("修改费用成功！"), S("提示"), MsgIcon::Information);
}

void Tesc_fyf::deleteClick() {
    if (!Costs->Active() || Costs->IsEmpty()) return;
    if (MessageBox(S("确认要删除该费用吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    if (Costs->State() != dsBrowse) Costs->Cancel();
    Costs->Delete();
    // The write covers the whole dataset, so lines added or changed earlier and not yet saved go
    // out together with the deletion.
    if (!writeCosts()) {
        // Brings the deleted line back into the grid. It drops all unsaved changes, not just the
        // deletion.
        Costs->CancelUpdates();
        MessageBox(S("该费用删除失败。"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该费用删除成功。"), S("提示"), MsgIcon::Information);
    // Reads the lines again so that the grid shows what the server now holds.
    ReopenQuietly(*Costs);
}

void Tesc_fyf::dateClick() {
    if (!Costs->Active()) return;
    // The chosen date goes into the field rq of the current line, and the bound control shows it
    // from there.
    PickDateInto(*Costs, QStringLiteral("rq"), this);
}

} // namespace tarvik
