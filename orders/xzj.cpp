/*
 * Lets the user pick options for an order line or an outlet address for an order header and writes
 * the choice into the caller's dataset. The two Open functions load the shared catalogue in dm
 * first and then run the dialog on it. An option is posted to the line at once, while an address
 * leaves the target in edit state for the caller to post. AddOptionMenu puts picking and clearing
 * options on a grid's context menu.
 */
#include "orders/xzj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/dhjhrules.h"
#include "platform/data/clientdataset.h"
#include "platform/text/gbk.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "prospects/prospectlinks.h"

#include <QEvent>
#include <QMenu>

namespace tarvik {

namespace {

// The width of a text column of the dataset in GBK bytes (the columns of these pickers: 50).
int columnWidth(ClientDataSet* ds, const QString& column) {
    const Field* f = ds->FindField(column);
    return f && f->Size() > 0 ? f->Size() : 50;
}

} // namespace

Txzjf::Txzjf(ClientDataSet* lines, QWidget* parent)
    : ListDialog(dm->cds_xzj, {{"xzjdm", "代码"}, {"xzjms", "描述"}, {"xzjjg", "价格"}}, QStringLiteral("选装件"),
                 parent),
      lines_(lines) {
    setObjectName(QStringLiteral("xzjf"));
    grid()->setToolTip(QStringLiteral("双击选择选装件"));
    onChoose = [this] { return chooseOption(); };
}

// Appends the chosen description to the line's text with a comma: "A" with "B" chosen becomes
// "A,B". Returns false, with the line untouched, when the description is there already.
bool Txzjf::chooseOption() {
    const QString chosen = PlanText(dm->cds_xzj, "xzjms");
    const QString options = PlanText(lines_, "xzj");
    QString text = chosen;
    if (!options.isEmpty()) {
        // A description contained in the line's text counts as there already.
        if (options.contains(chosen)) {
            ShowInfo(QStringLiteral("该选装件已经存在. "));
            return false;
        }
        text = options + QLatin1Char(',') + chosen;
    }
    lines_->Edit();
    // The limit counts GBK bytes and a Chinese character takes two, so a column of 50 holds 25 of
    // them. Longer text is cut without a message.
    SetPlanValue(lines_, "xzj", GbkLeft(text, columnWidth(lines_, QStringLiteral("xzj"))));
    lines_->Post();
    return true;
}

// Accepting, rejecting and closing the window all end in done, so the catalogue is closed on each
// way out.
void Txzjf::done(int result) {
    dm->cds_xzj->Close();
    ListDialog::done(result);
}

Tfgsdzf::Tfgsdzf(ClientDataSet* target, const QString& column, QWidget* parent)
    : ListDialog(dm->cds_fgs, {{"fgsh", "网点编号"}, {"fgsjc", "网点简称"}, {"fgsdz", "地址"}},
                 QStringLiteral("选择销售网点收货地址"), parent),
      target_(target), column_(column) {
    setObjectName(QStringLiteral("fgsdzf"));
    // A view's mouse events arrive at its viewport, so a filter on the grid itself would miss the
    // double click.
    grid()->viewport()->installEventFilter(this);
}

bool Tfgsdzf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        chooseOutlet();
        // The event stops here, so neither the grid nor the base dialog handles the same double
        // click again.
        return true;
    }
    return ListDialog::eventFilter(watched, event);
}

void Tfgsdzf::chooseOutlet() {
    // Without an outlet the address becomes empty and overwrites what the target column held.
    const bool any = dm->cds_fgs->Active() && !dm->cds_fgs->IsEmpty();
    const QString address = any ? PlanText(dm->cds_fgs, "fgsdz") : QString();
    // A target already being edited or inserted keeps its state and its other pending values.
    if (target_->State() != dsEdit && target_->State() != dsInsert) target_->Edit();
    target_->FieldByName(column_).SetAsString(GbkLeft(address, columnWidth(target_, column_)));
    accept();
}

void OpenOptionPicker(ClientDataSet* lines, QWidget* parent) {
    if (!lines->Active() || lines->IsEmpty()) return;
    PrivateQuery codes;
    // The codes found for the line's material number become the parameter of the catalogue
    // statement, so without them no picker opens.
    if (!codes.open(PlanSql("option_codes"), {{QStringLiteral("wlh"), PlanText(lines, "wlh")}})) {
        ShowInfo(QStringLiteral("该物料号没有选装件."));
        return;
    }
    OpenWith(*dm->cds_xzj, PlanSql("option_catalogue"), {{QStringLiteral("codes"), codes.text(QStringLiteral("xzj"))}});
    Txzjf picker(lines, parent);
    ExecModal(picker);
}

void OpenAddressPicker(ClientDataSet* header, const QString& column, QWidget* parent) {
    OpenWith(*dm->cds_fgs, PlanSql("outlet_addresses"), {{QStringLiteral("jxsh"), DealerCode}});
    Tfgsdzf picker(header, column, parent);
    ExecModal(picker);
}

void ClearLineOptions(ClientDataSet* lines) {
    // Lines without options return before the question, so the user is asked only when there is
    // something to remove.
    if (!lines || !lines->Active() || lines->IsEmpty() || PlanText(lines, "xzj").isEmpty()) return;
    if (!AskYes(QStringLiteral("确认要删除该物料号的选装件吗？"))) return;
    lines->Edit();
    SetPlanValue(lines, "xzj", QString());
    lines->Post();
}

// The lines come as a function called at each click, so the actions work on the dataset valid
// then, not on the one from when the menu was made. The lambdas outlive this call and therefore
// hold copies. Menu and actions belong to the owner and go with it.
OptionMenu AddOptionMenu(QWidget* owner, DataGrid* grid, std::function<ClientDataSet*()> lines) {
    OptionMenu m;
    auto* menu = new QMenu(owner);
    m.add = new FormAction({.caption = QStringLiteral("增加选装件")},
                           [owner, lines] { OpenOptionPicker(lines(), owner); }, owner);
    m.clear = new FormAction({.caption = QStringLiteral("删除选装件")}, [lines] { ClearLineOptions(lines()); }, owner);
    menu->addAction(m.add);
    menu->addAction(m.clear);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position of the request is relative to the viewport, so it is mapped from there and not
    // from the grid's frame.
    QObject::connect(grid, &QWidget::customContextMenuRequested, owner,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return m;
}

void ShowCarAlbum() {
    ShowFormModal({.className = QStringLiteral("Tdztcf"),
                   .properties = {{QStringLiteral("FtpUser"), dm->FtpUser},
                                  {QStringLiteral("FtpPassword"), dm->FtpPassword},
                                  {QStringLiteral("FtpBaseFolder"), dm->FtpBaseFolder}}});
}

} // namespace tarvik
