#pragma once

#include "platform/data/clientdataset.h"
#include "platform/data/rowstream.h"
#include "platform/remote/appserverconnection.h"

#include <QList>

namespace tarvik::test {

// A connection that records what datasets send and answers scripted results.
class FakeConnection : public AppServerConnection {
  public:
    DataPacket packet;               // answered by getRecords
    QList<ApplyResult> applyResults; // answered by applyUpdates in turn; empty: all accepted
    QList<DeltaPacket> deltas;       // what applyUpdates got
    QString lastProvider, lastCommand;
    Params lastParams;
    int lastMaxErrors = 0;
    qint64 executeResult = 0;

    void open() override {}
    void close() override {}
    bool connected() const override { return true; }
    // The same packet is returned whatever provider or command is asked for; a test checks those
    // through the recorded fields.
    DataPacket getRecords(const QString& provider, const QString& commandText,
                          const Params& params) override {
        lastProvider = provider;
        lastCommand = commandText;
        lastParams = params;
        return packet;
    }
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override {
        lastProvider = provider;
        lastCommand = commandText;
        lastParams = params;
        return executeResult;
    }
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override {
        lastProvider = provider;
        lastCommand = commandText;
        lastMaxErrors = maxErrors;
        // Recorded before the answer is chosen, so a delta answered with a scripted failure is
        // listed too.
        deltas << delta;
        // Scripted results are used up: with one in the list, the first call gets it and the
        // second falls through to the committed result below.
        if (!applyResults.isEmpty()) return applyResults.takeFirst();
        ApplyResult r;
        r.committed = true;
        return r;
    }
    QVariant call(const QString&, QVariantList&) override { return QVariant(); }
};

// Answers its packet in parts of a few rows, as the socket does, so that a dataset fills its cells.
class StreamingConnection : public FakeConnection {
  public:
    void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                        RowSink& sink) override {
        struct Parts : RecordStream {
            RecordPartReader reader;
            explicit Parts(RowSink& s) : reader(s) {}
            void part(RecordPart&& p) override { reader.take(p); }
        } parts(sink);
        // Going through getRecords also records the request. The size of 2 spreads the five rows
        // of samplePacket over several parts.
        streamPacket(getRecords(provider, commandText, params), parts, 2);
        // The reader holds on to a failure of the sink; without this rethrow the caller would take
        // a broken load for a complete one.
        if (parts.reader.sinkFailure()) std::rethrow_exception(parts.reader.sinkFailure());
    }
};

inline FieldDef fd(const QString& name, FieldType t, int size = 0, const QString& label = QString(),
                   bool key = false) {
    FieldDef f;
    f.name = name;
    f.type = t;
    f.size = size;
    f.displayLabel = label;
    f.inKey = key;
    return f;
}

// id, xm (name), je (amount), zt (status), xsy (salesperson)
inline DataPacket samplePacket() {
    DataPacket p;
    p.tableName = QStringLiteral("gkjd");
    p.fields = {fd("id", FieldType::Integer, 0, QString(), true),
                fd("xm", FieldType::String, 20, QStringLiteral("姓名")), fd("je", FieldType::Bcd, 18),
                fd("zt", FieldType::FixedChar, 1), fd("xsy", FieldType::String, 20)};
    // A nullptr zt or xsy becomes a null value, not an empty string; je is a QVariant so that it
    // can be null as well.
    auto row = [](qint64 id, const char* xm, QVariant je, const char* zt, const char* xsy) {
        return Row{QVariant(id), QVariant(QString::fromUtf8(xm)), je,
                   zt ? QVariant(QString::fromUtf8(zt)) : QVariant(),
                   xsy ? QVariant(QString::fromUtf8(xsy)) : QVariant()};
    };
    // Tests rely on these values and their order: je is null in row 3, zt and xsy in row 4, and
    // rows 2 and 5 share zt "0".
    p.rows = {row(1, "王五", 100.0, "1", "张三"), row(2, "李四", 250.5, "0", "张小明"),
              row(3, "赵六", QVariant(), "2", "李雷"), row(4, "O'Neil", 50.0, nullptr, nullptr),
              row(5, "abc", 75.0, "0", "张三")};
    return p;
}

// Walks the view, so the result shows the effect of an index or filter; a null id would read as 0.
inline QList<qint64> ids(ClientDataSet& ds) {
    QList<qint64> out;
    for (int i = 0; i < ds.viewRowCount(); ++i)
        out << ds.valueAt(i, ds.FieldByName("id")).toLongLong();
    return out;
}

} // namespace tarvik::test
