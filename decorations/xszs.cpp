/*
 * Two dialogs edit the item lines of the current contract: one works on the decoration dataset,
 * the other on the other-items dataset, and both write their totals back to the contract row in
 * `cds_xsht`. They share a grid builder, a tool bar builder and a report routine, and get new
 * lines from a catalogue chooser or, for decorations, the stock picker. Saving first removes lines
 * without a quantity. Only with `SettleMode` "js" does it then recompute the totals, copy them
 * into the contract's actual amounts and apply contract and lines together. The opener therefore
 * has to set `SettleMode`, and `PreviousDecorationTotal` for decorations, before the save.
 */
#include "decorations/xszs.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/reporthost.h"
#include "decorations/htzhxz.h"
#include "decorations/zsrules.h"
#include "platform/data/clientdataset.h"
#include "platform/data/applytogether.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace tarvik {

namespace {

// The grid of a paid contract's lines: code, name and price shown, quantity and settlement price
// edited and highlighted.
class ItemGrid : public DataGrid {
  public:
    using DataGrid::DataGrid;

  protected:
    // Returning false here refuses the edit whatever trigger asked for it, so code, name and list
    // price stay read only although both forms make the grid editable as a whole. A grid without a
    // data model refuses too.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const Field* f = dataModel() ? dataModel()->fieldAt(index.column()) : nullptr;
        if (!f || (f->FieldName() != QLatin1String("sl") && f->FieldName() != QLatin1String("zkj"))) return false;
        return DataGrid::edit(index, trigger, event);
    }
};

// The two forms differ only in the code column, `zsdm` for decorations and `xmdm` for other items;
// the remaining fields have the same names in both datasets.
DataGrid* itemGrid(QWidget* parent, ClientDataSet* lines, const char* codeField) {
    auto* grid = new ItemGrid(parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(lines);
    grid->setColumns({{QLatin1String(codeField), S("材料编码")},
                      {"mc", S("材料名称")},
                      {"xsj", S("销售价")},
                      {"sl", S("数量")},
                      {"zkj", S("折扣价")}});
    grid->setCellPainter([](const CellContext& cell, CellStyle& style) {
        const QString f = cell.field.FieldName();
        if (f == QLatin1String("sl") || f == QLatin1String("zkj")) style.background = QColor(255, 255, 200);
    });
    return grid;
}

// Removes the lines without a quantity.
void dropLinesWithoutQuantity(ClientDataSet& lines) {
    // A row still being edited has to be settled before the cursor moves, so that a quantity just
    // typed counts in the scan.
    lines.CheckBrowseMode();
    // Deleting already brings the following row under the cursor, so only a kept row calls Next;
    // doing both would skip a row. With quantities blank, blank, 5 the loop deletes twice and
    // advances once. A quantity of "0" is not blank and stays.
    for (lines.First(); !lines.Eof();) {
        if (lines.FieldByName(QStringLiteral("sl")).AsString().trimmed().isEmpty())
            lines.Delete();
        else
            lines.Next();
    }
}

// One report layout serves both forms: both datasets are attached each time and the visible band
// decides which lines are printed. The heading values come from the current contract row, so that
// row must be the one the lines belong to. When no report host is created, nothing is shown.
void printLines(const char* shownBand, const char* hiddenBand) {
    ClientDataSet* xsht = dm->cds_xsht;
    auto host = NewReportHost(QStringLiteral("xszs.rmf"));
    if (!host) return;
    host->cds_xszs->DataSet = dm->cds_xszs;
    host->cds_shxm->DataSet = dm->cds_shxm;
    host->SetBandVisible(QLatin1String(shownBand), true);
    host->SetBandVisible(QLatin1String(hiddenBand), false);
    auto text = [xsht](const char* f) { return xsht->FieldByName(QLatin1String(f)).AsString().trimmed(); };
    host->SetVariable(QStringLiteral("rq"), ServerDate);
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    host->SetVariable(QStringLiteral("htbh"), text("htbh"));
    host->SetVariable(QStringLiteral("kh"), text("yhmc"));
    host->SetVariable(QStringLiteral("xh"), text("xh"));
    host->SetVariable(QStringLiteral("clys"), text("clys"));
    host->SetVariable(QStringLiteral("jxsjc"), DealerShortName);
    ShowReportPreview(std::move(host));
}

// A named action of a form's tool bar.
FormAction* namedTool(QWidget* owner, QToolBar* bar, const char* name, const QString& caption,
                      std::function<void()> body) {
    FormAction* a = AddToolAction(owner, bar, caption, std::move(body));
    a->setObjectName(QLatin1String(name));
    return a;
}

// The window and tool bar both item forms start with; answers the bar.
template <class Form> QToolBar* startItemForm(Form* form, const char* name, const QString& caption) {
    // A template, because the button members and click methods belong to each form and not to a
    // common base; a form used here must have all four of each. The click methods run at click
    // time, so it does not matter that the grid is created after the bar.
    form->setObjectName(QLatin1String(name));
    form->setWindowTitle(caption);
    // The general closing question is switched off for both forms; the decoration form asks its
    // own in closeQuery.
    form->setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(form);
    QToolBar* bar = TopToolBar(form, layout);
    form->add_btn = namedTool(form, bar, "add_btn", S("增加"), [form] { form->AddClick(); });
    form->delete_btn = namedTool(form, bar, "delete_btn", S("删除"), [form] { form->DeleteClick(); });
    form->save_btn = namedTool(form, bar, "save_btn", S("保存"), [form] { form->SaveClick(); });
    form->print_btn = namedTool(form, bar, "print_btn", S("打印"), [form] { form->PrintClick(); });
    return bar;
}

// The chooser runs modally and lives only for this call. `mode` is the name of the opening form,
// which the chooser gets as its `CallerForm` to tell the two uses apart.
void addFromCatalogue(QWidget* owner, const QString& mode) {
    ReopenDealerCatalogue();
    Thtzhxzf chooser(owner);
    chooser.CallerForm = mode;
    ExecModal(chooser);
}

} // namespace

// --- 装潢项目

Txszsf::Txszsf(QWidget* parent) : EntryForm(parent) {
    QToolBar* bar = startItemForm(this, "xszsf", S("装潢项目"));
    // The cast relies on startItemForm having just installed a QVBoxLayout, so that call has to
    // come first.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    export_btn = namedTool(this, bar, "export_btn", S("导出"), [this] {
        if (HasLines(dm->cds_xszs)) ExportGridToFile(dm->cds_xszs, grid);
    });
    help_btn = namedTool(this, bar, "help_btn", S("说明"), [] {});
    close_btn = namedTool(this, bar, "close_btn", S("关闭"), [this] { reject(); });
    grid = itemGrid(this, dm->cds_xszs, "zsdm");
    grid->setEditable(true);
    layout->addWidget(grid, 1);
    resize(640, 420);
}

Txszsf::~Txszsf() = default;

// Asks only while a row is open in edit or insert state; once a row is posted the dataset is back
// in browse state and the form closes without a question. Answering yes cancels that open row and
// leaves the posted ones alone.
bool Txszsf::closeQuery() {
    ClientDataSet* lines = dm->cds_xszs;
    if (!lines->Active() || lines->State() == dsBrowse) return true;
    if (MessageBox(S("你已对此做了一些修改，要放弃修改吗？"), S("提示！"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return false;
    lines->Cancel();
    return true;
}

// The operator's right is checked before either source opens. Depending on the site's rule, a
// decoration comes from the accessory stock or from the dealer's catalogue.
void Txszsf::AddClick() {
    if (!CheckCzyQx(QStringLiteral("B010614"))) return;
    if (DecorationFromStock()) {
        // The picker is created by its registered name, so its type is not known here and
        // `CallerForm` is passed as a Qt property. Without a registered form of that name nothing
        // opens.
        if (std::unique_ptr<QWidget> picker{Forms().create(QStringLiteral("Tzhclkcglf"))}) {
            // Giving a widget a parent would embed it in this form; the window flag keeps it a
            // separate window that still belongs to the form.
            picker->setParent(this, picker->windowFlags() | Qt::Window);
            picker->setProperty("CallerForm", QStringLiteral("xszsf"));
            picker->setAttribute(Qt::WA_DeleteOnClose);
            // From here Qt owns the picker and deletes it when it closes, so the smart pointer has
            // to let go. It is shown without blocking, which lets the operator pick several parts
            // in a row.
            picker.release()->show();
        }
        return;
    }
    addFromCatalogue(this, QStringLiteral("xszsf"));
}

void Txszsf::DeleteClick() {
    if (HasLines(dm->cds_xszs)) dm->cds_xszs->Delete();
}

void Txszsf::SaveClick() {
    ClientDataSet* lines = dm->cds_xszs;
    ClientDataSet* xsht = dm->cds_xsht;
    if (!lines->Active() || !HasLines(xsht)) return;
    // Done in every mode and before the totals run, so that lines without a quantity take no part
    // in them.
    dropLinesWithoutQuantity(*lines);
    if (SettleMode == QLatin1String("js")) {
        // The contract's decoration totals, then its actual amounts: the decoration actually
        // charged is the editor's total of the bought lines (settlement price × quantity).
        RunDecorationTotals();
        // Read after RunDecorationTotals and before the contract goes into edit; all amounts below
        // build on this one value.
        const double charged = Amount(*xsht, "zsfhj");
        EditRow(*xsht);
        // Totals move by the difference to the earlier decoration total instead of being added up
        // anew. With 1000 before and 1500 charged now, a `tkje` of 8000 becomes 8500. `sjzsf` and
        // `sjzje` are written only when `cwzt` is "2", while `tkje` moves in either case.
        if (xsht->FieldByName(QStringLiteral("cwzt")).AsString().trimmed() == QLatin1String("2")) {
            xsht->FieldByName(QStringLiteral("sjzsf")).SetAsFloat(charged);
            xsht->FieldByName(QStringLiteral("sjzje"))
                .SetAsFloat(Amount(*xsht, "sjzje") + charged - PreviousDecorationTotal);
        }
        xsht->FieldByName(QStringLiteral("tkje")).SetAsFloat(Amount(*xsht, "tkje") + charged - PreviousDecorationTotal);
        xsht->Post();
        // The lines and the contract are written in one server transaction.
        bool saved = false;
        try {
            // Saved means that no record was refused. An exception is logged and leaves `saved`
            // false, so both kinds of failure end in the same message.
            saved = ApplyUpdatesTogether({xsht, lines}, 0) == 0;
        } catch (const Error&) {
            LogCaught();
        }
        if (!saved) {
            MessageBox(S("装饰项目保存失败，请重试。"), S("提示"), MsgIcon::Information);
            lines->CancelUpdates();
        } else {
            MessageBox(S("装饰项目保存成功。"), S("提示"), MsgIcon::Information);
            // Reads the contract back, so that the open dataset shows what the server now holds.
            ReopenQuietly(*xsht);
        }
    }
    accept();
}

void Txszsf::PrintClick() {
    if (HasLines(dm->cds_xszs)) printLines("xszsBand", "shxmBand");
}

// --- 其它项目

Txsshxmf::Txsshxmf(QWidget* parent) : EntryForm(parent) {
    QToolBar* bar = startItemForm(this, "xsshxmf", S("其它项目"));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    help_btn = namedTool(this, bar, "help_btn", S("说明"), [] {});
    close_btn = namedTool(this, bar, "close_btn", S("关闭"), [this] { reject(); });
    grid = itemGrid(this, dm->cds_shxm, "xmdm");
    grid->setEditable(true);
    layout->addWidget(grid, 1);
    auto* amounts = new QGridLayout;
    layout->addLayout(amounts);
    // Counts the amounts placed so far, four label and field pairs to a row. The sixth one (n = 5)
    // lands in row 1, with its label in column 2 and its field in column 3.
    int n = 0;
    auto amount = [&](const char* field, const char* label, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(dm->cds_xsht, QLatin1String(field));
        e->setReadOnly(readOnly);
        // Only fields that can be typed in are watched, so tabbing through the two totals does not
        // start a recomputation.
        if (!readOnly) e->installEventFilter(this);
        amounts->addWidget(new QLabel(S(label), this), n / 4, (n % 4) * 2, Qt::AlignRight);
        amounts->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
        return e;
    };
    sjkqbzj = amount("sjkqbzj", "实际跨区保证金", false);
    sjhmbt = amount("sjhmbt", "实际惠民补贴", false);
    sjqybt = amount("sjqybt", "实际企业补贴", false);
    sjyajin = amount("sjyajin", "实际押金", false);
    sjjiuche = amount("sjjiuche", "实际旧车", false);
    sjqtf = amount("sjqtf", "实际其它费", false);
    sjzje = amount("sjzje", "实际总金额", true);
    tkje = amount("tkje", "结帐款", true);
    resize(700, 480);
}

Txsshxmf::~Txsshxmf() = default;

bool Txsshxmf::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a typed amount recomputes the actual amounts (after the edit wrote its field).
    if (event->type() == QEvent::FocusOut && qobject_cast<DBEdit*>(watched)) {
        const bool handled = EntryForm::eventFilter(watched, event);
        // Recompute throws when an amount is not a number, and an exception must not escape from a
        // Qt event handler.
        RunGuarded([this] { Recompute(); });
        return handled;
    }
    return EntryForm::eventFilter(watched, event);
}

void Txsshxmf::AddClick() {
    addFromCatalogue(this, QStringLiteral("xsshxmf"));
}

void Txsshxmf::DeleteClick() {
    if (HasLines(dm->cds_shxm)) dm->cds_shxm->Delete();
}

// Puts the typed amounts and the item lines together into the contract's totals. It runs each time
// a typed amount loses the focus and once more at the start of a save. The order matters: check
// the typed text, drop blank lines, total the items, then write the contract.
void Txsshxmf::Recompute() {
    ClientDataSet* xsht = dm->cds_xsht;
    ClientDataSet* lines = dm->cds_shxm;
    if (!HasLines(xsht)) return;
    // An amount typed but not a number stops here with the conversion message.
    double typed = 0;
    // `sjqtf` is not in this list because it is the result written below; counting it would add
    // the earlier result again. Blank fields count as zero. A bad value throws here, before a line
    // or the contract has been changed.
    for (DBEdit* e : {sjkqbzj, sjhmbt, sjqybt, sjyajin, sjjiuche}) {
        const QString t = e->text().trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        typed += v;
    }
    if (lines->Active()) dropLinesWithoutQuantity(*lines);
    if (SettleMode != QLatin1String("js")) return;
    // The other fees actually charged are the editor's total of the bought items (price × quantity).
    RunOtherItemTotals();
    const double items = Amount(*xsht, "qtf");
    EditRow(*xsht);
    // With bought items of 300 and typed amounts of 500 and 200, the field becomes 1000.
    xsht->FieldByName(QStringLiteral("sjqtf")).SetAsFloat(items + typed);
    // `sjqtf` is one of the six summands, so it must have been set just before. If the other five
    // come to 2000 and it is 1000, `sjzje` becomes 3000, and with a `yszje` of 500 `tkje` becomes
    // 2500.
    double total = 0;
    for (const char* f : {"sjbxf", "sjck", "sjzsf", "sjdksxf", "sjspf", "sjqtf"})
        total += Amount(*xsht, f);
    xsht->FieldByName(QStringLiteral("sjzje")).SetAsFloat(total);
    xsht->FieldByName(QStringLiteral("tkje")).SetAsFloat(total - Amount(*xsht, "yszje"));
    xsht->Post();
}

void Txsshxmf::SaveClick() {
    ClientDataSet* xsht = dm->cds_xsht;
    ClientDataSet* lines = dm->cds_shxm;
    // An amount that is not a number throws out of the save here, so nothing is sent and the form
    // stays open.
    Recompute();
    if (SettleMode == QLatin1String("js") && HasLines(xsht) && lines->Active()) {
        // Collects the datasets whose records were refused, which lets the messages below tell
        // refused item lines from other failures.
        QSet<ClientDataSet*> refused;
        bool saved = false;
        try {
            saved = ApplyNoting({xsht, lines}, refused) == 0;
        } catch (const Error&) {
            LogCaught();
        }
        if (saved) {
            MessageBox(S("订单其它项目保存成功。"), S("提示"), MsgIcon::Information);
            ReopenQuietly(*xsht);
        } else if (refused.contains(lines)) {
            MessageBox(S("其它项目保存失败，请重试。"), S("提示"), MsgIcon::Information);
        } else {
            MessageBox(S("订单其它项目保存失败，请重试。"), S("提示"), MsgIcon::Information);
            lines->CancelUpdates();
        }
    }
    accept();
}

void Txsshxmf::PrintClick() {
    if (HasLines(dm->cds_shxm)) printLines("shxmBand", "xszsBand");
}

} // namespace tarvik
