/*
 * Holds the rules that the decoration forms share: copying a catalogue item into a line, totalling
 * lines into the contract, applying changes to the server and building filter terms. The totals go
 * through the contract editor when one exists, so that its own handlers run, and otherwise
 * straight to the shared contract datasets. The small readers answer zero or empty text for a
 * missing field, which lets the callers work with datasets of differing columns.
 */
#include "decorations/zsrules.h"

#include "contracts/htamounts.h"
#include "contracts/hthost.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "decorations/zssql.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricelist.h"

#include <QApplication>
#include <QPointer>

namespace tarvik {

// A failed open counts as switched off, and only the first row is looked at.
bool DecorationFromStock() {
    PrivateQuery q;
    if (!q.open(ZsSql("decoration_switch"), {{QStringLiteral("jxsh"), DealerCode}})) return false;
    q->First();
    return q.text(QStringLiteral("mc")) == QLatin1String("1");
}

void ReopenDealerCatalogue() {
    OpenWith(*dm->cds_zscl, ZsSql("catalogue"), {{QStringLiteral("jxsh"), DealerCode}});
}

// Fills the current row of the target but neither opens it for editing nor posts it; both are the
// caller's part. Target fields that do not exist are skipped, while the text fields must exist in
// the source.
void CopyCatalogueItem(const ClientDataSet& from, ClientDataSet& to) {
    auto text = [&](const char* f) { return from.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    auto set = [&](const char* f, const QVariant& v) {
        if (Field* field = to.FindField(QLatin1String(f))) field->SetValue(v);
    };
    // The catalogue's lb is left out here and goes to zslb, because lb on a contract line says
    // whether it is bought or given.
    for (const char* f : {"clss", "zsdm", "gg", "mc", "gysmc"})
        set(f, text(f));
    set("zslb", text("lb"));
    // The settlement price zkj also starts at the sale price xsj, so a bought line counts nothing
    // as given until zkj is changed.
    for (const char* f : {"xsj", "gss", "dj", "zdxsj"})
        set(f, Amount(from, f));
    set("zkj", Amount(from, "xsj"));
    set("sl", 1);
    set("fgsh", BranchCode);
}

// Reads the rows by index, so the current row does not move. Both sides are trimmed, and a blank
// code matches a line whose code is blank.
bool HasLineWithCode(const ClientDataSet& lines, const QString& field, const QString& code) {
    if (!lines.Active()) return false;
    const Field* f = lines.FindField(field);
    if (!f) return false;
    const QString wanted = code.trimmed();
    for (int row = 0; row < lines.viewRowCount(); ++row)
        if (lines.valueAt(row, *f).toString().trimmed() == wanted) return true;
    return false;
}

Txshtxjf* OpenContractEditor() {
    Txshtxjf* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<Txshtxjf*>(w)) found = editor;
        // findChildren leaves out the widget itself, hence the separate cast above for an editor
        // that is a window of its own. With several editors the last one found wins.
        for (Txshtxjf* editor : w->findChildren<Txshtxjf*>())
            found = editor;
    }
    return found;
}

bool EditorEditsStoredContract() {
    const Txshtxjf* editor = OpenContractEditor();
    return editor && editor->EditorMode == QLatin1String("edit");
}

// The lines are totalled before the contract amounts in both branches, since the amounts build on
// the line totals.
void RunDecorationTotals() {
    if (Txshtxjf* editor = OpenContractEditor()) {
        editor->DBGrid1Exit();
        editor->DBEdit21Click();
        return;
    }
    TotalDecorationLines(ContractDataSets::Shared());
    RecalculateContractAmounts(ContractDataSets::Shared());
}

void RunOtherItemTotals() {
    if (Txshtxjf* editor = OpenContractEditor()) {
        editor->DBGrid2Exit();
        editor->DBEdit21Click();
        return;
    }
    TotalOtherItemLines(ContractDataSets::Shared());
    RecalculateContractAmounts(ContractDataSets::Shared());
}

QString CurrentContractText(const char* field) {
    ClientDataSet* ds = dm->cds_xsht;
    const Field* f = HasContract(ds) ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

double Amount(const ClientDataSet& ds, const char* field) {
    const Field* f = ds.FindField(QLatin1String(field));
    if (!f || f->IsNull()) return 0;
    bool ok = false;
    // The text is tried first; AsFloat is the fallback when the text does not parse as a number.
    const double v = f->AsString().trimmed().toDouble(&ok);
    return ok ? v : f->AsFloat();
}

bool HasLines(const ClientDataSet* ds) {
    return ds && ds->Active() && !ds->IsEmpty();
}

// A contract just being inserted counts too, even while the dataset still reports itself empty.
bool HasContract(const ClientDataSet* ds) {
    return ds && ds->Active() && (!ds->IsEmpty() || ds->State() == dsInsert);
}

void EditRow(ClientDataSet& ds) {
    // A row already being inserted or edited keeps its state.
    if (ds.State() == dsBrowse) ds.Edit();
}

} // namespace tarvik

namespace tarvik {

bool DeleteOnServer(ClientDataSet& ds) {
    bool deleted = false;
    try {
        ds.Delete();
        deleted = ds.ApplyUpdates(0) == 0;
    } catch (const Error&) {
        LogCaught();
    }
    if (!deleted) ds.CancelUpdates();
    return deleted;
}

// Adds each dataset that reports a refused row to refused, while its earlier handler still decides
// what happens; without one the row is skipped. List each dataset once, or the handlers are not
// restored properly.
int ApplyNoting(const QVector<ClientDataSet*>& datasets, QSet<ClientDataSet*>& refused) {
    using Handler = std::function<ReconcileAction(ClientDataSet&, const QString&, RowChange::Kind)>;
    QVector<Handler> kept;
    for (ClientDataSet* ds : datasets) {
        kept << ds->OnReconcileError;
        ds->OnReconcileError = [&refused, previous = kept.last()](ClientDataSet& d, const QString& message,
                                                                  RowChange::Kind kind) {
            refused.insert(&d);
            return previous ? previous(d, message, kind) : ReconcileAction::Skip;
        };
    }
    // Restoring in a destructor covers an exception as well. The wrappers refer to the caller's
    // refused set and must not outlive this call.
    struct Restore {
        const QVector<ClientDataSet*>& sets;
        QVector<Handler>& handlers;
        ~Restore() {
            for (int i = 0; i < sets.size(); ++i)
                sets[i]->OnReconcileError = handlers[i];
        }
    } restore{datasets, kept};
    return ApplyUpdatesTogether(datasets, 0);
}

// Answers false without a contract or when a line is incomplete. If the lines are closed, both
// totals are written as zero.
bool ChangeDecorationTotals() {
    ClientDataSet* xsht = dm->cds_xsht;
    ClientDataSet* lines = dm->cds_xszs;
    if (!xsht->Active() || xsht->IsEmpty()) return false;
    double cost = 0, given = 0;
    if (lines->Active()) {
        // Settles a line still being edited before the walk leaves it.
        lines->CheckBrowseMode();
        const Bookmark here = lines->GetBookmark();
        for (lines->First(); !lines->Eof(); lines->Next()) {
            auto empty = [&](const char* f) {
                return lines->FieldByName(QLatin1String(f)).AsString().trimmed().isEmpty();
            };
            const char* stop = empty("sl")    ? "装潢数量不能为空，请核对。"
                               : empty("zkj") ? "装潢结算价不能为空，请核对。"
                               : empty("lb")  ? "装潢类别(购买或赠送)不能为空，请核对。"
                                              : nullptr;
            if (stop) {
                MessageBox(QString::fromUtf8(stop), QStringLiteral("提示"), MsgIcon::Information);
                // The bookmark is not restored here, so the incomplete line stays current for the
                // user to fill in.
                return false;
            }
            const double sl = Amount(*lines, "sl"), xsj = Amount(*lines, "xsj"), zkj = Amount(*lines, "zkj");
            cost += Amount(*lines, "dj") * sl;
            // With dj 50, xsj 100, zkj 80 and sl 2, cost grows by 100; a bought line adds (100 -
            // 80) * 2 = 40 to given, any other line the full 200.
            if (lines->FieldByName(QStringLiteral("lb")).AsString().trimmed() == QStringLiteral("购买"))
                given += (xsj - zkj) * sl;
            else
                given += xsj * sl;
        }
        if (lines->BookmarkValid(here)) lines->GotoBookmark(here);
    }
    EditRow(*xsht);
    xsht->FieldByName(QStringLiteral("zsfhjcb")).SetAsFloat(cost);
    xsht->FieldByName(QStringLiteral("zszsf")).SetAsFloat(given);
    xsht->Post();
    return true;
}

} // namespace tarvik

namespace tarvik {

void AddContainsTerm(QueryBuilder& q, const QString& expression, const QString& param, const QString& typed) {
    if (typed.trimmed().isEmpty()) return;
    // The expression becomes part of the statement, so it must come from code; the typed text is
    // only bound. Each param name may serve one term of a query.
    q.where(QStringLiteral("%1 like :%2 escape '\\'").arg(expression, param), {{param, LikeContaining(typed.trimmed())}});
}

void AddEqualsTerm(QueryBuilder& q, const QString& expression, const QString& param, const QString& typed) {
    if (typed.trimmed().isEmpty()) return;
    q.where(QStringLiteral("%1 = :%2").arg(expression, param), {{param, typed.trimmed()}});
}

} // namespace tarvik
