// Editing, the change log and its delta, applying it to the server.

#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset_impl.h"
#include "platform/data/logcategories.h"

namespace tarvik {

// ---------------------------------------------------------------- editing

namespace {
// Append and Insert share this path. The new record goes to the end of `recs` as rsPending and its
// id into `order`, but not into `natural`. Post puts it there, and Cancel marks the record rsDead
// instead.
void beginInsert(ClientDataSet::Impl* d, bool append) {
    d->checkActive();
    // An edit that stays open still owns editRec and the buffers, and a new row would overwrite
    // them.
    if (!d->leaveEdit()) return;
    if (d->store->orphan) d->fail(QStringLiteral("主数据集没有当前记录，%1不能新增").arg(d->dsName()));
    // Read after leaveEdit, because posting the previous edit can move the cursor.
    d->prevRec = d->currentRecId();
    Record rec;
    rec.status = rsPending;
    rec.values = Row(d->store->defs.size());
    d->store->recs.push_back(rec);
    int id = int(d->store->recs.size()) - 1;
    d->editRec = id;
    d->editValues = Row(d->store->defs.size());
    d->editExtra = Row(d->extraCount);
    d->editCalcValid = false;
    d->modified = false;
    int pos;
    // With `order` {4, 7, 9} and cur 1, Insert takes position 1 and remembers id 7, so Post can
    // put the row before 7 in `natural` too. Append takes position 3 and -1.
    if (append || d->cur < 0) {
        pos = d->order.size();
        d->insertBefore = -1;
    } else {
        pos = d->cur;
        d->insertBefore = d->order[d->cur];
    }
    d->notify([pos](DataSetObserver* o) { o->rowAboutToBeInserted(pos); });
    d->order.insert(pos, id);
    d->positionsChanged();
    d->cur = pos;
    // Set before observers and OnNewRecord run: refOfRec then reads this row from the edit buffer,
    // and setValue accepts the handler's defaults, which it would refuse in browse mode.
    d->state = dsInsert;
    d->bof = d->eof = false;
    d->notify([pos](DataSetObserver* o) { o->rowInserted(pos); });
    try {
        d->q->OnNewRecord(*d->q);
    } catch (...) {
        d->q->Cancel();
        throw;
    }
    // Binds the details to the new record, so detail rows can be entered before the master row is
    // posted.
    d->fireScroll();
}
} // namespace

void ClientDataSet::Append() {
    beginInsert(d.get(), true);
}
void ClientDataSet::Insert() {
    beginInsert(d.get(), false);
}

// Copies the current row into the edit buffer and leaves the stored record untouched until Post.
// An empty view turns the call into an Insert.
void ClientDataSet::Edit() {
    d->checkActive();
    if (d->editing()) return;
    if (d->order.isEmpty() || d->cur < 0) {
        Insert();
        return;
    }
    int id = d->order[d->cur];
    Record& r = d->store->recs[id];
    d->editRec = id;
    d->editValues = d->store->rowOf(r);
    d->editExtra = r.extra;
    d->editCalcValid = r.calcValid;
    d->modified = false;
    d->state = dsEdit;
}

bool ClientDataSet::Modified() const {
    return d->editing() && d->modified;
}

// An edit without assignments is cancelled, so BeforePost and the required-field check do not run
// for it and an untouched new row disappears. After Post the dataset may still be editing, which
// is why leaveEdit tests the state again.
void ClientDataSet::CheckBrowseMode() {
    if (!d->editing()) return;
    if (d->modified)
        Post();
    else
        Cancel();
}

// Validation comes before the stored record is written, so a throw or an abandoned post leaves the
// edit open. Then the record, its status and its seq are updated, the edit is closed and
// reposition finds the row's place.
void ClientDataSet::Post() {
    if (!d->editing()) return;
    // BeforePost and the required-field check; a failure goes to OnPostError, which may retry once
    // (after fixing the buffer) or abandon the post quietly with the edit kept.
    for (bool retried = false;; retried = true) {
        try {
            BeforePost(*this);
            d->checkRequired();
            break;
        } catch (const DataSetError& e) {
            if (!OnPostError) throw;
            const DataAction action = OnPostError(*this, e);
            // A second Retry counts as Fail, so a handler that keeps answering Retry cannot loop
            // forever.
            if (action == DataAction::Fail || (action == DataAction::Retry && retried)) throw;
            if (action == DataAction::Abort || !d->editing()) return;
        }
    }
    Store& s = *d->store;
    int id = d->editRec;
    Record& r = s.recs[id];
    if (d->state == dsEdit) {
        // Values equal to the stored ones leave status and seq alone, so no change is logged.
        bool changed = false;
        for (int i = 0; i < s.defs.size() && !changed; ++i)
            changed = !sameValue(s.valueOf(r, i), d->editValues.value(i));
        if (changed) {
            // The first change saves the original row and takes a seq. Later edits keep both, so
            // the delta still compares with the row as it was before that first change. An
            // inserted record has no original and stays rsInserted.
            if (r.status == rsUnmodified) {
                r.original = s.rowOf(r);
                r.status = rsModified;
                r.seq = s.nextSeq++;
            }
            Store::setRow(r, d->editValues);
            // Typing the old value back undoes the change: 5 edited to 8 and later to 5 again
            // matches `original`, and the record becomes unmodified.
            if (r.status == rsModified) {
                bool back = true;
                for (int i = 0; i < s.defs.size() && back; ++i)
                    back = sameValue(r.original.value(i), r.values.value(i));
                if (back) {
                    r.status = rsUnmodified;
                    r.original = Row();
                    r.seq = 0;
                }
            }
        }
        // Copied even when no data column changed, because InternalCalc values assigned during the
        // edit live here.
        r.extra = d->editExtra;
        r.calcValid = false;
    } else {
        Store::setRow(r, d->editValues);
        r.extra = d->editExtra;
        r.calcValid = false;
        r.status = rsInserted;
        r.seq = s.nextSeq++;
        // insertBefore is a record id, so its position is looked up now. If the id is not in
        // `natural`, the row goes to the end.
        int npos = d->insertBefore >= 0 ? int(s.natural.indexOf(d->insertBefore)) : -1;
        if (npos < 0)
            s.natural.append(id);
        else
            s.natural.insert(npos, id);
    }
    // The edit must be closed before reposition, whose filter and sort reads would otherwise get
    // the buffer through refOfRec, and the buffer is emptied here.
    d->state = dsBrowse;
    d->editRec = -1;
    d->modified = false;
    d->editValues = Row();
    d->editExtra = Row();
    ++d->generation;
    d->reposition(id);
    AfterPost(*this);
}

// For dsEdit, dropping the buffer is enough. For dsInsert the pending record is also marked dead,
// its details are dropped and its row leaves the view.
void ClientDataSet::Cancel() {
    if (!d->editing()) return;
    if (d->state == dsEdit) {
        d->state = dsBrowse;
        d->editRec = -1;
        d->modified = false;
        d->editValues = Row();
        d->editExtra = Row();
        int row = d->cur;
        d->notify([row](DataSetObserver* o) { o->rowChanged(row); });
        return;
    }
    int id = d->editRec;
    d->state = dsBrowse;
    d->editRec = -1;
    d->modified = false;
    d->editValues = Row();
    d->editExtra = Row();
    // The record is marked, not erased, because ids are positions in `recs` and erasing one would
    // shift those after it. `natural` needs no change, as the row was not posted.
    d->store->recs[id].status = rsDead;
    Store::setRow(d->store->recs[id], Row());
    d->store->dropNested(id);
    int pos = d->order.indexOf(id);
    if (pos >= 0) {
        d->notify([pos](DataSetObserver* o) { o->rowAboutToBeRemoved(pos); });
        d->order.remove(pos);
        d->positionsChanged();
        d->notify([pos](DataSetObserver* o) { o->rowRemoved(pos); });
    }
    // The cursor returns to the row that was current before the insert. If that row is not
    // visible, it stays at the same position within bounds: removing position 4 of five rows gives
    // 3.
    int back = d->prevRec >= 0 ? int(d->order.indexOf(d->prevRec)) : -1;
    d->cur = back >= 0 ? back : (d->order.isEmpty() ? -1 : std::min(pos, int(d->order.size()) - 1));
    d->bof = d->order.isEmpty();
    d->eof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Delete() {
    d->checkActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (d->order.isEmpty() || d->cur < 0) d->fail(QStringLiteral("%1为空，不能删除").arg(d->dsName()));
    // Nothing has changed yet, so a handler that throws stops the delete.
    BeforeDelete(*this);
    if (d->state == dsEdit) {
        d->state = dsBrowse;
        d->editRec = -1;
        d->modified = false;
        d->editValues = Row();
        d->editExtra = Row();
    }
    Store& s = *d->store;
    int id = d->order[d->cur];
    Record& r = s.recs[id];
    // A row inserted since the last merge is unknown to the server, so insert and delete cancel
    // out and nothing is logged. Another row stays in `natural` as rsDeleted, with the original
    // values the delta sends.
    if (r.status == rsInserted) {
        r.status = rsDead;
        Store::setRow(r, Row());
        r.extra = Row();
        s.dropNested(id);
        s.natural.removeOne(id);
    } else {
        // A modified row already has its original. Overwriting it with edited values would send
        // old values the server never had.
        if (r.status == rsUnmodified) r.original = s.rowOf(r);
        r.status = rsDeleted;
        // The delete takes a new place in the log: a row modified as seq 3 and deleted when
        // nextSeq is 8 is sent after changes 4 to 7.
        r.seq = s.nextSeq++;
    }
    int pos = d->cur;
    d->notify([pos](DataSetObserver* o) { o->rowAboutToBeRemoved(pos); });
    d->order.remove(pos);
    d->positionsChanged();
    d->notify([pos](DataSetObserver* o) { o->rowRemoved(pos); });
    d->cur = d->order.isEmpty() ? -1 : std::min(pos, int(d->order.size()) - 1);
    d->bof = d->eof = d->order.isEmpty();
    ++d->generation;
    AfterDelete(*this);
    d->fireScroll();
}

// ---------------------------------------------------------------- change log

int ClientDataSet::ChangeCount() const {
    return d->active && d->store ? d->store->changeCount() : 0;
}

UpdateStatus ClientDataSet::GetUpdateStatus() const {
    if (!d->active) return UpdateStatus::usUnmodified;
    int id = d->editing() ? d->editRec : d->currentRecId();
    if (id < 0) return UpdateStatus::usUnmodified;
    return updateStatusAt(d->order.indexOf(id));
}

// A pending row counts as inserted. An unmodified row with changed details reports usModified, in
// line with buildDelta, which sends such a row as a Modify.
UpdateStatus ClientDataSet::updateStatusAt(int row) const {
    if (!d->active || row < 0 || row >= d->order.size()) return UpdateStatus::usUnmodified;
    int id = d->order[row];
    switch (d->store->recs[id].status) {
    case rsModified:
        return UpdateStatus::usModified;
    case rsInserted:
    case rsPending:
        return UpdateStatus::usInserted;
    case rsDeleted:
        return UpdateStatus::usDeleted;
    default:
        return d->store->nestedHasChanges(id) ? UpdateStatus::usModified : UpdateStatus::usUnmodified;
    }
}

void ClientDataSet::CancelUpdates() {
    if (!d->active) return;
    if (d->editing()) Cancel();
    // Read after Cancel, which moves the cursor when it drops an inserted row.
    int keep = d->currentRecId();
    d->store->cancel();
    d->rebuildView(keep);
    d->rebuildChildren();
}

void ClientDataSet::MergeChangeLog() {
    if (!d->active) return;
    d->store->merge();
    ++d->generation;
}

void ClientDataSet::RevertRecord() {
    d->checkActive();
    if (d->editing()) Cancel();
    int id = d->currentRecId();
    if (id < 0) return;
    d->store->revertRecord(id);
    d->store->compact();
    d->rebuildView(id);
    d->rebuildChildren();
    d->fireScroll();
}

// Values of an open edit are not included, as they are still in the buffer. ApplyUpdates posts
// them first.
DeltaPacket ClientDataSet::Delta() const {
    if (!d->active || !d->store) return DeltaPacket();
    QVector<ChangeRef> refs;
    return d->buildDelta(d->store, &refs);
}

// Sends the changes of the whole master-detail tree, merges the accepted rows and offers the
// refused ones to the reconcile handlers. Returns 0 when there was nothing to send or no error
// came back.
int ClientDataSet::ApplyUpdates(int maxErrors) {
    if (d->master) return d->root()->ApplyUpdates(maxErrors);
    d->checkActive();
    d->postAll();
    QVector<ChangeRef> refs;
    DeltaPacket delta = d->buildDelta(d->store, &refs);
    // Tested before the connection, so a dataset without changes succeeds offline as well.
    if (delta.changes.isEmpty()) return 0;
    if (!d->remote) d->fail(QStringLiteral("%1没有连接应用服务器，不能提交").arg(d->dsName()));
    Impl::assignPathsDeep(refs, delta, {});
    ApplyResult res;
    try {
        res = d->remote->applyUpdates(d->provider, d->commandText, delta, maxErrors);
    } catch (const ServerError& e) {
        qCWarning(lcData).noquote() << d->dsName() << "apply refused:" << e.message();
        // The whole save refused (a right the operator lacks): told here, whatever the form says next.
        TellRefusal(e);
        // Nothing has been merged at this point, so the log is intact for another attempt.
        throw;
    }

    // errorRefs runs parallel to res.errors, with null for a path that leads to no change. Both
    // collections hold addresses inside `refs`, so `refs` must not be resized or copied from here
    // on.
    QVector<ChangeRef*> errorRefs;
    QSet<const ChangeRef*> rejected;
    for (const RowError& e : res.errors) {
        qCWarning(lcData).noquote() << d->dsName() << "row refused:" << e.message;
        ChangeRef* r = Impl::resolvePath(refs, e.path, 0);
        errorRefs << r;
        if (r) rejected.insert(r);
    }
    int keep = d->currentRecId();
    QSet<Store*> touched;
    if (res.committed) Impl::mergeAccepted(refs, rejected, &touched);

    bool abort = false, reverted = false;
    QString unheardStale; // a row another workstation changed, refused with no handler to tell it
    QString unheardRefusal; // a row of another dealer, or a write of a right, refused so
    for (int i = 0; i < res.errors.size(); ++i) {
        ChangeRef* ref = errorRefs[i];
        if (!ref || abort) continue;
        ClientDataSet* owner = d->ownerFor(*ref);
        auto handler = owner->OnReconcileError ? owner->OnReconcileError : OnReconcileError;
        // Skip, which also applies without a handler, leaves the change in the log for the next
        // save.
        ReconcileAction action = ReconcileAction::Skip;
        if (!handler && unheardStale.isEmpty() && IsStaleRefusal(res.errors[i].message))
            unheardStale = RefusalInUserWords(res.errors[i].message, owner);
        if (!handler && unheardRefusal.isEmpty() && IsRightsRefusal(res.errors[i].message))
            unheardRefusal = res.errors[i].message;
        if (handler) {
            Record& rec = ref->store->recs[ref->rec];
            // The handler reads the refused record, not the cursor row. A deleted record is shown
            // with its original values. Since the override is active, setValue refuses assignments
            // to fields here.
            Row values = rec.status == rsDeleted ? rec.original : ref->store->rowOf(rec);
            Row extra;
            bool calcValid = false;
            Impl::OverrideGuard g(owner->d.get(), {&values, &extra, &calcValid}, owner->d->state);
            action = handler(*owner, RefusalInUserWords(res.errors[i].message, owner), ref->kind);
        }
        switch (action) {
        case ReconcileAction::Abort:
            abort = true;
            break;
        case ReconcileAction::Merge:
            // Without a commit the server kept nothing, so the change must stay logged whatever
            // the handler answers. The same holds for the revert below.
            if (res.committed) ref->store->mergeRecord(ref->rec);
            break;
        case ReconcileAction::Cancel:
        case ReconcileAction::Refresh:
            if (res.committed) {
                ref->store->revertRecord(ref->rec);
                reverted = true;
            }
            break;
        default:
            break;
        }
    }
    for (Store* s : touched)
        s->compact();
    d->store->compact();
    ++d->generation;
    if (reverted) {
        d->rebuildView(keep);
        d->rebuildChildren();
    }
    // Whatever the form then says of the failed save, the operator learns why and what to do.
    if (!unheardStale.isEmpty()) TellStaleSave(unheardStale);
    if (!unheardRefusal.isEmpty()) TellRefusal(unheardRefusal);
    // The server's count comes first, and the number of listed errors is used when that count is
    // 0.
    return res.errorCount > 0 ? res.errorCount : int(res.errors.size());
}

} // namespace tarvik
