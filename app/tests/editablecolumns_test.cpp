// What the forms offer to change and what the server lets them store: every column that a registered
// form, or an editor that its actions open, leaves its operator to change is one whose write some
// line of the writerights.txt files permits, to the rights the operator holds where the form stands
// (or to every operator), so that no save is refused to everyone, or tells its success while it
// stores nothing of what was typed.
#include "app/tests/writerightsfixture.h"
#include "appserver/backend/database.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/queries.h"
#include "decorations/kcclzs.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/listform.h"
#include "platform/ui/readonlylook.h"
#include "stock/cljjtz.h"
#include "stock/jjtzlist.h"
#include "testing/testserver.h"

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// A column a form offers to change: the control that changes it and the write its save makes.
struct OfferedColumn {
    QString control;
    QString table;
    QString column;
    WriteRights::Write write = WriteRights::Update;
    QString procedure; // the procedure the save hands the rows to, when it does
};

// Whether the widget is there for the operator to use: enabled, not read-only, and not hidden by
// its form (a page of a tab or stack that is not turned to still counts).
bool offeredToUse(const QWidget* w, const QWidget* form) {
    if (!w->isEnabled() || IsReadOnlyEdit(w)) return false;
    if (const auto* box = qobject_cast<const QComboBox*>(w);
        box && box->isEditable() && box->lineEdit() && box->lineEdit()->isReadOnly())
        return false;
    for (const QWidget* p = w; p && p != form; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    return true;
}

QString describeControl(const QObject* o) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName());
}

class EditableColumns : public FormWriteRights {
  protected:
    void SetUp() override {
        FormWriteRights::SetUp();
        // The data modules' datasets are shared by the forms: one holds what the last form to open it
        // put there, in that form's mode (a list's stored rows under an editor made for a new one).
        for (const QVector<ClientDataSet*>* module : {&dm->DataSets(), &dm2->DataSets()})
            for (ClientDataSet* ds : *module) {
                shared_.insert(ds);
                listening_.append({ds, ds->AfterOpen.connect([this](ClientDataSet& opened) {
                                       openedForTheForm_.insert(&opened);
                                   })});
            }
    }
    void TearDown() override {
        for (const auto& [ds, id] : listening_)
            if (ds) ds->AfterOpen.disconnect(id);
        FormWriteRights::TearDown();
    }
    // The next form begins: a shared dataset counts once it opens for it (its preparation, the form,
    // its search or the action that opened the editor).
    void nextForm() { openedForTheForm_.clear(); }
    // What the operator left in the datasets of an editor that closed is dropped, as closing it
    // unsaved does, so that the next action finds them as they were.
    void dropEdits(QWidget& editor) {
        QSet<ClientDataSet*> bound;
        for (FieldLink* link : editor.findChildren<FieldLink*>())
            if (link->dataSet()) bound.insert(link->dataSet());
        for (DataGrid* grid : editor.findChildren<DataGrid*>())
            if (grid->dataSet()) bound.insert(grid->dataSet());
        for (ClientDataSet* ds : bound) {
            if (!ds->Active()) continue;
            if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
            ds->CancelUpdates();
        }
    }

    // The columns of a table as the database holds them, in lower case.
    const QSet<QString>& columnsOf(const QString& table) {
        auto it = columns_.find(table);
        if (it != columns_.end()) return it.value();
        QSet<QString> names;
        for (const ColumnInfo& c : client().server().db().columns(table))
            names.insert(c.name.toLower());
        return columns_.insert(table, names).value();
    }

    // The write the dataset's save makes of the field, when it stores it in a table: nothing for a
    // closed dataset, one no table's rows fill (a search's conditions, a procedure's answer), a field
    // it works out or looks up itself, one the table does not hold (a joined name the save leaves out).
    std::optional<OfferedColumn> writeOf(ClientDataSet* ds, Field* f, const QString& control) {
        if (!ds || !f || f->Kind() != FieldKind::Data || f->ReadOnly()) return std::nullopt;
        if (shared_.contains(ds) && !openedForTheForm_.contains(ds)) return std::nullopt;
        const QString table = ds->UpdateTable().toLower();
        if (table.isEmpty()) return std::nullopt;
        const QString column = f->FieldName().toLower();
        if (!columnsOf(table).contains(column)) return std::nullopt;
        const bool inserting =
            ds->State() == dsInsert || (!ds->IsEmpty() && ds->GetUpdateStatus() == UpdateStatus::usInserted);
        if (!inserting && ds->IsEmpty()) return std::nullopt; // no row to change
        return OfferedColumn{control, table, column, inserting ? WriteRights::Insert : WriteRights::Update,
                             ds->StoredByProcedure()};
    }

    // Every column the form leaves its operator to change: each bound control (edit, memo, drop-down,
    // check box, date, a button that writes its field) that is there to use, and each column an
    // editable grid lets him type into.
    QVector<OfferedColumn> offeredColumns(QWidget& form) {
        QVector<OfferedColumn> out;
        for (FieldLink* link : form.findChildren<FieldLink*>()) {
            auto* control = qobject_cast<QWidget*>(link->parent());
            if (!control || !offeredToUse(control, &form)) continue;
            if (auto w = writeOf(link->dataSet(), link->field(), describeControl(control))) out << *w;
        }
        for (DataGrid* grid : form.findChildren<DataGrid*>()) {
            if (!grid->isEditable() || grid->editTriggers() == QAbstractItemView::NoEditTriggers ||
                !offeredToUse(grid, &form) || !grid->dataModel())
                continue;
            const DataSetModel* model = grid->dataModel();
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid->isColumnHidden(c) || !(model->flags(model->index(0, c)) & Qt::ItemIsEditable))
                    continue;
                Field* f = model->fieldAt(c);
                if (auto w =
                        writeOf(grid->dataSet(), f,
                                describeControl(grid) + QLatin1Char('.') + (f ? f->FieldName() : QString())))
                    out << *w;
            }
        }
        return out;
    }

    // Judges what the form offers against the declarations: the write must be open, or permitted to
    // one of the rights (when the form stands under any), or at least to someone.
    void judge(QWidget& form, const QString& where, const QStringList& rights) {
        const WriteRights& declared = WriteRights::declared();
        for (const OfferedColumn& o : offeredColumns(form)) {
            ++seen_;
            const QString what = !o.procedure.isEmpty() ? QStringLiteral("exec %1").arg(o.procedure)
                                 : o.write == WriteRights::Insert
                                     ? QStringLiteral("insert %1").arg(o.table)
                                     : QStringLiteral("update %1.%2").arg(o.table, o.column);
            const QString line =
                QStringLiteral("%1: %2 offers %3.%4 (%5)").arg(where, o.control, o.table, o.column, what);
            if (o.procedure.isEmpty() && keptByServer(o.table)) {
                faults_ << line + QStringLiteral(", a table only the server writes");
                continue;
            }
            const WriteRights::Permit p = o.procedure.isEmpty()
                                              ? declared.permit(o.write, o.table, o.column)
                                              : declared.permit(WriteRights::Exec, o.procedure);
            if (p.open) continue;
            if (p.rights.isEmpty()) {
                faults_ << line + QStringLiteral(", which no line permits: the save is refused to everyone");
                continue;
            }
            // A right of the form's entries, or of an action under one of them (a button whose right
            // the form checks as it is pressed, the save's own).
            bool held = rights.isEmpty();
            for (const QString& r : rights)
                for (const QString& permitted : p.rights)
                    held = held || permitted == r || (r.size() >= 5 && permitted.startsWith(r));
            if (!held)
                faults_ << line + QStringLiteral(
                                      ", permitted to %1 but not to %2, the rights the form stands under")
                                      .arg(p.rights.join(u' '), rights.join(u' '));
        }
    }

    QStringList faults_;
    int seen_ = 0;

  private:
    QHash<QString, QSet<QString>> columns_;
    QSet<ClientDataSet*> shared_;
    QSet<ClientDataSet*> openedForTheForm_;
    QVector<std::pair<QPointer<ClientDataSet>, int>> listening_;
};

// A right and the rights of the function tree above it, whose entries an operator passes to reach
// its action: B040102 (修改 of 预收处理) stands under B0401 and B04.
QStringList withEntriesAbove(const QString& right) {
    QStringList rights;
    for (qsizetype n = 3; n < right.size(); n += 2)
        rights << right.left(n).toUpper();
    rights << right.toUpper();
    return rights;
}

// The rights of the function tree's entries (by their function codes), in capitals.
QMultiHash<QString, QString> EntryRightsOfTheCatalogue() {
    QMultiHash<QString, QString> rights;
    PrivateQuery q;
    EXPECT_TRUE(q.open(S("select upper(trim(gnpy)) as gnpy, upper(trim(qxdm)) as qxdm from xtgn_jxs "
                         "where gnpy is not null and qxdm is not null")));
    for (q->First(); !q->Eof(); q->Next())
        rights.insert(q.text(S("gnpy")), q.text(S("qxdm")));
    return rights;
}

// The rights an operator holds where the form stands: those of the function codes that open it, as
// the dispatcher checks them and as the function tree's entries of those codes do, with the entries
// above them; in capitals.
QStringList entryRightsOf(const QString& cls, const QMultiHash<QString, QString>& catalogue) {
    QStringList rights;
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!(row.formClass && cls == QLatin1String(row.formClass)) &&
            !(row.secondClass && cls == QLatin1String(row.secondClass)))
            continue;
        if (row.rightCode) rights << withEntriesAbove(QString::fromLatin1(row.rightCode));
        for (const QString& r : catalogue.values(QString::fromLatin1(row.code).toUpper()))
            if (!r.isEmpty()) rights << withEntriesAbove(r);
    }
    rights.removeDuplicates();
    return rights;
}

// The actions of a list that open the editor of a record.
const QStringList kOpeningCaptions = {S("新建"), S("打开"), S("修改"), S("增加"), S("添加")};

// The search of a form, as its search button runs it.
void runSearch(QWidget& form) {
    for (FormAction* a : form.findChildren<FormAction*>())
        if ((a->text() == S("检索") || a->text() == S("查询")) && a->isEnabled()) {
            a->run();
            return;
        }
    if (auto* list = qobject_cast<ListForm*>(&form)) list->search();
}

// The vehicle query standing on a demo vehicle whose purchase price was changed once, and the price
// log of that vehicle that 历史进价 opens, shown.
std::shared_ptr<void> priceLogOfAVehicle() {
    QString dph;
    QueryString(QStringLiteral("select min(dph) as dph from clmxzk where jxsh = :jxsh"),
                QStringLiteral("dph"), dph, {{QStringLiteral("jxsh"), DealerCode}});
    EXPECT_FALSE(dph.isEmpty());
    EXPECT_TRUE(AppendPriceChangeLog(dph, QStringLiteral("100000"), QStringLiteral("98000"),
                                     QStringLiteral("20261201")));
    OpenWith(*dm->cds_clcx, QStringLiteral("select * from clmxzk where jxsh = :jxsh and dph = :dph"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}});
    auto log = std::make_shared<Tcljjtzf>(dph);
    log->show();
    QApplication::processEvents();
    return log;
}

} // namespace

// Every registered form, its search run, and every editor its 新建, 打开, 修改, 增加 and 添加 open:
// each column it leaves to change is one its save may store, under the rights of the function codes
// that open the form and of the action that opened the editor.
TEST_F(EditableColumns, EveryColumnAFormLeavesEditableIsDeclaredForItsRights) {
    dialogs().setLenient(true);
    dialogs().setLenientModals(true);
    dialogs().setLenientFileDialogs(true);
    int editors = 0;
    const QMultiHash<QString, QString> catalogue = EntryRightsOfTheCatalogue();
    const QHash<QString, FindRow> more = {{S("Tcljjtzf"), priceLogOfAVehicle},
                                          {S("Tcljjtz_xgf"), priceLogOfAVehicle}};
    ForEachRegisteredForm(
        [&](const QString& cls, QWidget& made) {
            QPointer<QWidget> form(&made);
            const QStringList rights = entryRightsOf(cls, catalogue);
            const auto next = qScopeGuard([this] { nextForm(); });
            made.show();
            QApplication::processEvents();
            if (form) runSearch(*form);
            QApplication::processEvents();
            if (!form) return;
            judge(*form, cls, rights);
            QVector<QPointer<FormAction>> actions;
            for (FormAction* a : form->findChildren<FormAction*>())
                if (kOpeningCaptions.contains(a->decl().caption)) actions << a;
            for (const QPointer<FormAction>& a : actions) {
                if (!form || !a || !a->isEnabled() || !a->isVisible()) continue;
                QStringList opened = rights;
                if (!a->decl().rightCode.isEmpty()) opened << withEntriesAbove(a->decl().rightCode);
                const QString where = cls + QStringLiteral("·") + a->decl().caption;
                // The editor the action opens (a form that it opens in turn is left unseen).
                int depth = 0;
                dialogs().setUnexpectedModalScript([&](QDialog& editor) {
                    if (depth > 0) return;
                    ++depth;
                    ++editors;
                    QApplication::processEvents();
                    judge(editor, where + QStringLiteral(" → ") + editor.objectName(), opened);
                    dropEdits(editor);
                    --depth;
                });
                a->run();
                dialogs().setUnexpectedModalScript({});
                QApplication::processEvents();
                dialogs().clear();
                // A list its action made editable in place offers its columns itself.
                if (form) judge(*form, where, opened);
            }
            if (form) form->hide();
        },
        more);
    faults_.removeDuplicates();
    EXPECT_TRUE(faults_.isEmpty()) << "columns offered to change that the save may not store:\n"
                                   << faults_.join(u'\n').toStdString();
    EXPECT_GT(seen_, 200);
    EXPECT_GT(editors, 30);
}

TARVIK_DRIVES_WRITE_RIGHTS(TheAccessoryLinesChanged, "B010614");
// 保存 of the accessory details after a fitted accessory's line was changed (its remark, below the
// lines, as 修改 changes its price and count): an update of the line, which the details offer under the
// right of their 修改; refused to an operator without it, told as the save's failure and changing
// nothing, and stored for one holding it, where before no operator's save of a changed line was taken.
TEST_F(FormWriteRights, TheAccessoryLinesChangedAreStoredUnderTheRightOfTheirChange) {
    const QString remark =
        S("select coalesce(memo, '') from kcclzs where dph = 'LYLE3CA26TK000201' and zsdm = 'ZH-FILM-02'");
    const QString before = text(remark);
    const auto change = [this](bool refused) {
        Tkcclzsf form;
        form.dph->setText(S("LYLE3CA26TK000201"));
        OpenWith(*form.cds_kcclzs, QStringLiteral("select * from kcclzs where dph = :dph"),
                 {{QStringLiteral("dph"), form.dph->text()}});
        ASSERT_TRUE(standOn(form.cds_kcclzs, "zsdm", S("ZH-FILM-02")));
        form.memo->setPlainText(S("前挡加厚膜"));
        expectRefused(refused);
        dialogs().expectInfo(told(refused, "精品明细保存失败。 ", "精品明细保存成功。 "));
        form.SaveAction->run();
    };
    refusedThenAllowed({S("B010614")}, change, remark, before, S("前挡加厚膜"));
}
