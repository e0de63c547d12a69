#pragma once

#include "platform/data/datapacket.h"
#include "platform/data/delta.h"
#include "platform/data/errors.h"
#include "platform/data/event.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tarvik {

class AppServerConnection;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum class UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

// The answer of OnPostError: raise the error, end the post quietly keeping the edit, or try again.
enum class DataAction { Fail, Abort, Retry };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

enum class AggregateKind { Sum, Count, Min, Max, Avg };

// A named index: fields ";"-separated; fields also listed in descFields sort descending,
// fields listed in caseInsFields compare text without case.
struct IndexDef {
    QString name;
    QString fields;
    QString descFields;
    QString caseInsFields;
};

using Bookmark = qint64; // -1: none

// Receives every change of a dataset's visible rows (the rows a grid shows, in order).
// DataSetModel is one; the "about to" calls come before the change, the others after it.
class DataSetObserver {
  public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetAboutToReset() = 0; // open, close, filter, sort, refill
    virtual void dataSetReset() = 0;
    virtual void rowAboutToBeInserted(int row) = 0;
    virtual void rowInserted(int row) = 0;
    virtual void rowAboutToBeRemoved(int row) = 0;
    virtual void rowRemoved(int row) = 0;
    virtual void rowChanged(int row) = 0; // values of a shown row changed
    virtual void dataSetDestroyed() = 0;
};

// A client dataset: rows fetched from an application-server provider (or built in memory), a
// cursor over the rows that pass the filter in index order, an edit buffer and a change log
// that ApplyUpdates sends back as a delta.
//
// Events: each is an Event<ClientDataSet&> member (assign one handler like an event property,
// or connect() more listeners). Handlers may throw (typically DataSetError) to stop the
// operation. Callbacks that answer something are std::function members: OnFilterRecord,
// OnReconcileError.
class ClientDataSet : public QObject {
    Q_OBJECT
  public:
    explicit ClientDataSet(QObject* parent = nullptr);
    explicit ClientDataSet(const QString& name, QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- connection and command
    const QString& ProviderName() const;
    void SetProviderName(const QString& name);
    AppServerConnection* RemoteServer() const;
    void SetRemoteServer(AppServerConnection* connection);
    const QString& CommandText() const;
    void SetCommandText(const QString& sql); // (re)creates the params from its ":name" tokens
    tarvik::Params& Params();
    const tarvik::Params& Params() const;
    Param& ParamByName(const QString& name); // case-insensitive; DataSetError when unknown
    Param* FindParam(const QString& name);

    // --- opening and closing
    void Open();
    // Asks the server for the list Open would ask for now, ahead of opening: an Open that follows
    // with the same statement and parameters takes that answer (see AppServerConnection::askAhead).
    // Nothing for an open, nested or unconnected dataset.
    void AskAhead();
    void Close();
    bool Active() const;
    void SetActive(bool on);
    qint64 Execute(); // runs CommandText as a statement; answers the rows affected
    DataSetState State() const;

    // In-memory datasets.
    QVector<FieldDef>& FieldDefs();
    void AddFieldDef(const QString& name, FieldType type, int size = 0, bool required = false);
    void CreateDataSet();
    void EmptyDataSet(); // drops every row and the change log
    void LoadFromPacket(const DataPacket& packet);
    DataPacket Data() const; // current rows (deleted ones left out), data columns only
    // The table ApplyUpdates writes the rows to: the one their packet names (the server's reading
    // of the command text), for a nested dataset whose packet names none its field of the master.
    // Empty while closed, for an in-memory dataset and for rows no table gives (a procedure's).
    QString UpdateTable() const;
    // The procedure a form's save hands the rows to as one document, where ApplyUpdates never
    // writes them: what a check of the forms judges their writes by (the procedure's right rather
    // than the table's). A nested dataset takes its master's. Empty (the default): ApplyUpdates.
    QString StoredByProcedure() const;
    void SetStoredByProcedure(const QString& name);

    // --- fields
    int FieldCount() const;
    Field& Fields(int index) const;
    Field& FieldByName(const QString& name) const; // DataSetError when unknown
    Field* FindField(const QString& name) const;
    QStringList FieldNames() const;
    // A data field's settings before the dataset is first opened (labels, decoders, visibility);
    // they hold for the column of that name whenever it comes back.
    Field& DeclareField(const QString& name);
    // The declared data fields that no open has brought in yet, in the order they were declared:
    // what the dataset will show once it is opened, while it never was.
    QVector<Field*> DeclaredFields() const;
    // Calculated, internal-calc and lookup fields are added while the dataset is closed and stay
    // across reopens.
    Field& AddCalcField(const QString& name, FieldType type, int size = 0, const QString& label = QString());
    Field& AddInternalCalcField(const QString& name, FieldType type, int size = 0,
                                const QString& label = QString());
    Field& AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                          const QString& resultField, const QString& label = QString());

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const; // rows that pass the filter
    // 1-based, 0 when there is no current row. While another row is read (OnCalcFields, a filter,
    // a display decoder called through displayTextAt) the position of that row.
    int RecNo() const;
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const;
    void GotoBookmark(Bookmark bookmark); // DataSetError when the row is gone
    bool BookmarkValid(Bookmark bookmark) const;
    bool Locate(const QString& keyFields, const QVariant& values, LocateOptions options = 0);

    // --- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const;
    void CheckBrowseMode(); // posts a modified edit buffer, cancels an untouched one

    // --- change log
    int ChangeCount() const;
    UpdateStatus GetUpdateStatus() const; // of the current row
    void CancelUpdates();
    void MergeChangeLog();
    void RevertRecord();
    int ApplyUpdates(int maxErrors); // answers the number of rows the server rejected
    DeltaPacket Delta() const;       // the change log as ApplyUpdates would send it

    // --- filter
    const QString& Filter() const;
    void SetFilter(const QString& expression); // DataSetError when it does not parse
    bool Filtered() const;
    void SetFiltered(bool on);

    // --- order
    const QString& IndexFieldNames() const;
    void SetIndexFieldNames(const QString& fields);
    const QString& IndexName() const;
    void SetIndexName(const QString& name);
    const QVector<IndexDef>& IndexDefs() const;
    void AddIndex(const QString& name, const QString& fields, const QString& descFields = QString(),
                  const QString& caseInsFields = QString());
    void DeleteIndex(const QString& name);
    void ClearIndexDefs();
    bool HasIndex(const QString& name) const;

    // --- aggregates over the rows that pass the filter (nulls are skipped; Count counts values)
    QVariant Aggregate(AggregateKind kind, const QString& fieldName) const;

    // --- nested detail datasets
    // The dataset of the DataSet field fieldName, bound to the current master row; its edits go
    // into this dataset's change log and are applied with it. Owned by this dataset.
    ClientDataSet* NestedDataSet(const QString& fieldName);
    ClientDataSet* Master() const;

    // --- events
    Event<ClientDataSet&> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event<ClientDataSet&> BeforePost, AfterPost, BeforeDelete, AfterDelete;
    Event<ClientDataSet&> AfterScroll, OnNewRecord, OnCalcFields;
    std::function<bool(ClientDataSet&)> OnFilterRecord; // while Filtered: false hides the row
    // Post failed before writing the row (BeforePost threw a DataSetError, a required field is
    // empty). Fail (also without a handler) raises the error; Abort ends Post quietly with the edit
    // kept (an operation that needed the row posted first, such as moving the cursor, then does
    // nothing; ApplyUpdates raises an error); Retry runs the post once more, and a second failure
    // asks again, where Retry counts as Fail.
    std::function<DataAction(ClientDataSet&, const DataSetError&)> OnPostError;
    // A row the server rejected: the dataset (fields read that row while the callback runs),
    // the server's own message and the kind of change. Without a handler the row is skipped.
    std::function<ReconcileAction(ClientDataSet&, const QString&, RowChange::Kind)> OnReconcileError;

    // --- rows as a grid sees them (no cursor movement). Row i is the i-th visible row; while a
    // row is being inserted it is among them at the cursor.
    int viewRowCount() const;
    int viewRowOfCursor() const; // -1 when none
    QVariant valueAt(int row, const Field& field) const;
    // The field's display text in row: its decoder reads the other columns (and RecNo) of that row.
    QString displayTextAt(int row, const Field& field) const;
    UpdateStatus updateStatusAt(int row) const;
    void addObserver(DataSetObserver* observer);
    void removeObserver(DataSetObserver* observer);

    struct Impl;

  private:
    friend class Field;
    std::unique_ptr<Impl> d;
};

} // namespace tarvik
