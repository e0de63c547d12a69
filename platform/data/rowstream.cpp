/*
 * Turns a list of rows into ordered parts on the sending side and rebuilds it in a sink on the
 * receiving side. A sender cuts a packet into row chunks; a reader checks the order of the parts,
 * decodes each chunk and drives one sink through begin, rows, settle and end. Rows reach the sink
 * either through append or by being decoded straight into its cells. Errors in the parts are
 * thrown to the caller, while errors of the sink are stored and end its calls.
 */
#include "platform/data/rowstream.h"

#include "platform/data/errors.h"
#include "platform/data/rowcells.h"
#include "platform/data/untypedcolumn.h"

namespace tarvik {

void PacketSink::begin(const QVector<FieldDef>& fields, const QString& tableName) {
    packet_ = DataPacket();
    packet_.fields = fields;
    packet_.tableName = tableName;
}

void PacketSink::settle(int column, const FieldDef& def) {
    packet_.fields[column] = def;
    for (Row& r : packet_.rows)
        r[column] = UntypedColumn::convert(r[column], def.type);
}

CellPacketSink::CellPacketSink(bool makeAhead) : makeAhead_(makeAhead) {}
CellPacketSink::~CellPacketSink() = default;

bool CellPacketSink::workAhead() {
    if (!makeAhead_ || !cells_) return false;
    // Growing keeps the rows already made and gives makeAhead one slot for each row received so
    // far.
    if (madeAhead_.size() < qsizetype(cells_->size())) madeAhead_.resize(qsizetype(cells_->size()));
    return cells_->makeAhead(madeAhead_.data());
}

void CellPacketSink::begin(const QVector<FieldDef>& fields, const QString& tableName) {
    packet_ = DataPacket();
    packet_.fields = fields;
    packet_.tableName = tableName;
    cells_ = std::make_unique<RowCells>(int(fields.size()));
}

void CellPacketSink::settle(int column, const FieldDef& def) {
    packet_.fields[column] = def;
    for (Row& r : packet_.rows)
        r[column] = UntypedColumn::convert(r[column], def.type);
    // Null before begin and after take, when there are no cells to convert.
    if (!cells_) return;
    for (quint32 i = 0; i < cells_->size(); ++i) {
        const QVariant v = cells_->value(i, column);
        const QVariant c = UntypedColumn::convert(v, def.type);
        if (c.typeId() != v.typeId()) cells_->replace(i, column, c);
    }
}

DataPacket CellPacketSink::take() {
    // Rows arrive either as cells (a list in parts) or one by one (a whole answer).
    if (cells_ && cells_->size() > 0)
        packet_.rows = PacketRows::fromCells(std::move(cells_), std::move(madeAhead_));
    cells_.reset();
    madeAhead_ = QVector<Row>();
    return std::move(packet_);
}

void feedPacket(DataPacket packet, RowSink& sink) {
    sink.begin(packet.fields, packet.tableName);
    for (Row& r : packet.rows)
        sink.append(std::move(r));
    sink.end();
}

void streamPacket(const DataPacket& packet, RecordStream& out, qsizetype rowsPerPart) {
    auto head = std::make_shared<DataPacket>();
    head->fields = packet.fields;
    head->tableName = packet.tableName;
    const qsizetype n = packet.rows.size();
    qsizetype from = 0;
    // Runs at least once, so an empty packet still sends one part that is both first and last.
    // 10000 rows at 4096 per part give 4096, 4096 and 1808.
    do {
        RecordPart p;
        if (from == 0) p.head = head;
        const qsizetype count = std::min(rowsPerPart, n - from);
        p.rows = encodeRowChunk(packet.rows, from, count, packet.fields);
        p.count = count;
        from += count;
        p.last = from >= n;
        out.part(std::move(p));
    } while (from < n);
}

RecordPartReader::~RecordPartReader() = default;

// Keeps the first exception of the sink and skips each later call, so a half-failed sink is not
// called again.
template <class F> void RecordPartReader::toSink(F f) {
    if (failure_) return;
    try {
        f();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

bool RecordPartReader::workAhead() {
    if (!started_ || done_ || failure_ || !untyped_.isEmpty()) return false;
    bool more = false;
    toSink([&] { more = sink_.workAhead(); });
    return more;
}

void RecordPartReader::take(const RecordPart& p) {
    const auto bad = [] { throw DataSetError(QStringLiteral("数据包格式错误：list parts")); };
    if (done_) bad();
    if (!started_) {
        if (!p.head) bad();
        started_ = true;
        fields_ = p.head->fields;
        for (int c : p.untyped)
            if (c < 0 || c >= fields_.size() || untyped_.contains(c)) bad();
        untyped_ = p.untyped;
        decoder_ = std::make_unique<RowChunkDecoder>(fields_, untyped_);
        toSink([&] {
            sink_.begin(fields_, p.head->tableName);
            cells_ = sink_.cells();
        });
    } else if (p.head) {
        bad();
    }
    // After a sink failure the chunk takes the other branch: it is still decoded, so a malformed
    // one still throws, but its rows are dropped.
    if (cells_ && !failure_) {
        decoder_->keepInto(p.rows, p.count, *cells_);
        toSink([&] { sink_.appended(); });
    } else {
        decoder_->decode(p.rows, p.count, [this](Row&& row) { toSink([&] { sink_.append(std::move(row)); }); });
    }
    if (!p.last) return;
    done_ = true;
    if (!untyped_.isEmpty()) {
        if (p.settled.size() != fields_.size()) bad();
        // Checks the types of the untyped columns before the first settle, so a bad last part
        // converts no column.
        for (int c : untyped_) {
            const FieldType t = p.settled[c].type;
            if (t != FieldType::String && t != FieldType::Blob && t != FieldType::Float &&
                t != FieldType::Integer && t != FieldType::LargeInt)
                bad();
        }
        for (int c : untyped_)
            toSink([&] { sink_.settle(c, p.settled[c]); });
    }
    toSink([&] { sink_.end(); });
}

} // namespace tarvik
