#include "platform/data/applytogether.h"

#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

#include <optional>

namespace tarvik {

namespace {

// A dataset's ApplyUpdates is the one place that turns its change log into a delta and a server
// result back into its change log. The document's save runs it twice through a stand-in for the
// connection: first to take the delta (the stand-in records it and stops the apply before anything
// changes), then, after the one server call, to hand it the result that call gave for it. Every
// other call passes through to the real connection.
class StandInConnection : public AppServerConnection {
  public:
    struct Stop {}; // thrown to end the recording pass

    explicit StandInConnection(AppServerConnection* real) : real_(real) { setServerName(real->serverName()); }

    // Recording pass: the next apply is recorded into *item and stopped.
    void record(ApplyItem* item) {
        recordInto_ = item;
        answer_.reset();
    }
    // Answering pass: the next apply of a delta of `changes` changes answers result.
    void answer(const ApplyResult& result, qsizetype changes) {
        recordInto_ = nullptr;
        answer_ = result;
        changes_ = changes;
    }
    bool used() const { return used_; }

    void open() override { real_->open(); }
    void close() override { real_->close(); }
    bool connected() const override { return real_->connected(); }
    DataPacket getRecords(const QString& provider, const QString& commandText,
                          const Params& params) override {
        return real_->getRecords(provider, commandText, params);
    }
    void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                        RowSink& sink) override {
        real_->getRecordsInto(provider, commandText, params, sink);
    }
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override {
        return real_->execute(provider, commandText, params);
    }
    QVariant call(const QString& method, QVariantList& args) override { return real_->call(method, args); }
    QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items) override {
        return real_->applyUpdatesBatch(items);
    }
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override {
        if (recordInto_) {
            *recordInto_ = ApplyItem{provider, commandText, delta, maxErrors};
            recordInto_ = nullptr;
            used_ = true;
            throw Stop();
        }
        if (answer_) {
            // The change log cannot have moved between the passes (nothing runs in between); a
            // different one would be reconciled against the wrong rows.
            if (delta.changes.size() != changes_)
                throw DataSetError(QStringLiteral("提交期间数据集的修改记录发生了变化"));
            ApplyResult r = std::move(*answer_);
            answer_.reset();
            return r;
        }
        return real_->applyUpdates(provider, commandText, delta, maxErrors);
    }

  private:
    AppServerConnection* real_;
    ApplyItem* recordInto_ = nullptr;
    std::optional<ApplyResult> answer_;
    qsizetype changes_ = 0;
    bool used_ = false;
};

// Puts the stand-in in place of a dataset's connection for one pass.
class Substitute {
  public:
    Substitute(ClientDataSet* ds, AppServerConnection* standIn) : ds_(ds), real_(ds->RemoteServer()) {
        ds_->SetRemoteServer(standIn);
    }
    ~Substitute() { ds_->SetRemoteServer(real_); }
    Substitute(const Substitute&) = delete;
    Substitute& operator=(const Substitute&) = delete;

  private:
    ClientDataSet* ds_;
    AppServerConnection* real_;
};

ClientDataSet* rootOf(ClientDataSet* ds) {
    while (ds->Master())
        ds = ds->Master();
    return ds;
}

} // namespace

int ApplyUpdatesTogether(const QVector<ClientDataSet*>& datasets, int maxErrors) {
    // Every edit buffer first (details before their masters' apply): a refused post stops the save
    // before anything is sent.
    QVector<ClientDataSet*> roots;
    for (ClientDataSet* ds : datasets) {
        if (!ds) continue;
        if (ds->Active()) ds->CheckBrowseMode();
        ClientDataSet* root = rootOf(ds);
        if (root->Active() && !roots.contains(root)) roots << root;
    }
    for (ClientDataSet* ds : roots)
        ds->CheckBrowseMode();

    // The deltas, each taken by its dataset's own ApplyUpdates.
    QVector<ClientDataSet*> changed;
    QVector<ApplyItem> items;
    for (ClientDataSet* ds : roots) {
        if (!ds->RemoteServer()) {
            ds->ApplyUpdates(maxErrors); // nothing to write, or the dataset's own refusal
            continue;
        }
        StandInConnection standIn(ds->RemoteServer());
        ApplyItem item;
        standIn.record(&item);
        try {
            Substitute sub(ds, &standIn);
            ds->ApplyUpdates(maxErrors);
        } catch (const StandInConnection::Stop&) {
            // Not logged: no failure, the stand-in stops the apply once it holds the statements.
        }
        if (!standIn.used()) continue; // nothing to write
        if (!changed.isEmpty() && changed.first()->RemoteServer() != ds->RemoteServer())
            throw DataSetError(QStringLiteral("%1与%2不在同一个应用服务器连接上，不能一次提交")
                                   .arg(changed.first()->objectName(), ds->objectName()));
        changed << ds;
        items << std::move(item);
    }
    if (changed.isEmpty()) return 0;
    if (changed.size() == 1) return changed.first()->ApplyUpdates(maxErrors);

    QVector<ApplyResult> results;
    try {
        results = changed.first()->RemoteServer()->applyUpdatesBatch(items);
    } catch (const ServerError& e) {
        qCWarning(lcData).noquote() << "apply of" << items.size()
                                    << "datasets together refused:" << e.message();
        TellRefusal(e); // the whole save refused: told here, whatever the form says next
        throw;
    }
    if (results.size() != items.size()) throw ServerError(QStringLiteral("应用服务器的应答与请求不符"));

    // Each dataset takes its own result: merged when committed, its rejected rows to its handler.
    int rejected = 0;
    bool committed = true;
    for (int i = 0; i < changed.size(); ++i) {
        committed = committed && results[i].committed;
        StandInConnection standIn(changed[i]->RemoteServer());
        standIn.answer(results[i], items[i].delta.changes.size());
        Substitute sub(changed[i], &standIn);
        rejected += changed[i]->ApplyUpdates(maxErrors);
    }
    // Nothing written: never an answer of success, even from a server that named no row.
    return !committed && rejected == 0 ? 1 : rejected;
}

} // namespace tarvik
