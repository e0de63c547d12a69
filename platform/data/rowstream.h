#pragma once

// A list answer in parts: the server reads rows and sends them a chunk at a time; the client fills
// its dataset chunk by chunk while the next is on the way. One list still arrives as one dataset.

#include "platform/data/datapacket.h"
#include "platform/data/rowchunk.h"

#include <memory>

namespace tarvik {

// Receives a list as it arrives: its fields, its rows in order, then its end. Any method may throw
// to stop receiving (the rest of the answer is then read and dropped).
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void begin(const QVector<FieldDef>& fields, const QString& tableName) = 0;
    virtual void append(Row&& row) = 0;
    // Before end: an untyped column's final definition. Its values arrived in their own kind and
    // are converted with UntypedColumn::convert(value, def.type).
    virtual void settle(int column, const FieldDef& def) = 0;
    virtual void end() = 0;
    // A sink that keeps rows as cells offers them after begin: rows are then decoded straight into
    // them instead of being handed to append, and appended() follows each chunk.
    virtual RowCells* cells() { return nullptr; }
    virtual void appended() {}
    // While the next part is still on its way: a share of the work that reading the rows received so
    // far will ask for, done now; false when there is none (the rest is done as before).
    virtual bool workAhead() { return false; }
};

// Collects a list into a data packet.
class PacketSink : public RowSink {
  public:
    void begin(const QVector<FieldDef>& fields, const QString& tableName) override;
    void append(Row&& row) override { packet_.rows.push_back(std::move(row)); }
    void settle(int column, const FieldDef& def) override;
    void end() override {}
    DataPacket take() { return std::move(packet_); }

  private:
    DataPacket packet_;
};

// Collects a list into a data packet that keeps its rows as they were read, as cells, until they
// are asked for (see PacketRows): a list received as parts is decoded straight into the cells. With
// makeAhead, the rows of the parts received are made while later parts still arrive (workAhead),
// for a reader that reads them all: the rest, when first asked for.
class CellPacketSink : public RowSink {
  public:
    explicit CellPacketSink(bool makeAhead = false);
    ~CellPacketSink() override;
    void begin(const QVector<FieldDef>& fields, const QString& tableName) override;
    void append(Row&& row) override { packet_.rows.push_back(std::move(row)); }
    void settle(int column, const FieldDef& def) override;
    void end() override {}
    RowCells* cells() override { return cells_.get(); }
    bool workAhead() override;
    DataPacket take();

  private:
    DataPacket packet_;
    std::unique_ptr<RowCells> cells_;
    const bool makeAhead_;
    QVector<Row> madeAhead_; // the rows made while the list arrived, from the first
};

// Hands a whole packet to a sink.
void feedPacket(DataPacket packet, RowSink& sink);

// One part of a list answer as the server sends it. The first part carries the head (fields and
// table, no rows); the last part carries, for untyped columns, their settled definitions.
struct RecordPart {
    std::shared_ptr<const DataPacket> head; // first part only
    QVector<int> untyped;                   // first part: columns whose rows settle their type
    // A row chunk (see encodeRowChunk). The server writes it with room before its bytes
    // (kPartHeadroom), into which the frame's head is written where the rows stand.
    QByteArray rows;
    qint64 count = 0;                       // rows in the chunk
    bool last = false;
    QVector<FieldDef> settled; // last part, when there are untyped columns: every field, settled
};

// The room a server leaves before the rows of a part it writes, for the frame's head (see RecordPart).
inline constexpr qsizetype kPartHeadroom = 64;

// Where a server sends the parts of a list answer. part() may throw to stop the answer (its
// client went away).
class RecordStream {
  public:
    virtual ~RecordStream() = default;
    virtual void part(RecordPart&& p) = 0;
};

// Sends a whole packet as parts of at most rowsPerPart rows.
void streamPacket(const DataPacket& packet, RecordStream& out, qsizetype rowsPerPart = 4096);

// Reads the parts of one list into a sink, in order. Throws DataSetError for parts out of order or
// a malformed chunk; what the sink throws is kept apart (see sinkFailure): the reader goes on
// dropping the rest, so that the caller can read the answer to its end.
class RecordPartReader {
  public:
    explicit RecordPartReader(RowSink& sink) : sink_(sink) {}
    ~RecordPartReader();
    void take(const RecordPart& p);
    bool done() const { return done_; }
    // The sink's workAhead while the next part is on its way; false when it has none, or the list
    // has untyped columns (their values change kind when the list settles them at its end).
    bool workAhead();
    // What the sink threw (null when nothing).
    std::exception_ptr sinkFailure() const { return failure_; }

  private:
    template <class F> void toSink(F f);
    RowSink& sink_;
    std::unique_ptr<RowChunkDecoder> decoder_;
    QVector<FieldDef> fields_;
    QVector<int> untyped_;
    RowCells* cells_ = nullptr;
    bool started_ = false, done_ = false;
    std::exception_ptr failure_;
};

} // namespace tarvik
