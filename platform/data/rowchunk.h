#pragma once

// Row chunks: the rows of a list sent in parts (see rowstream.h), each part's rows one after another.

#include "platform/data/datapacket.h"
#include "platform/data/rowcells.h"

namespace tarvik {

// Rows from..from+count as a row chunk: the row arrays of a packet's row list one after another,
// without the list's head (a list sent in parts does not know its length beforehand).
QByteArray encodeRowChunk(const QVector<Row>& rows, qsizetype from, qsizetype count,
                          const QVector<FieldDef>& fields);

// Decodes the row chunks of one list, in order. Equal texts of a column share one value across the
// chunks. Untyped columns (expressions whose type the whole list settles) keep each value in its
// own kind: integer, double, text or bytes.
class RowChunkDecoder {
  public:
    explicit RowChunkDecoder(const QVector<FieldDef>& fields, const QVector<int>& untyped = {});
    ~RowChunkDecoder();
    // Decodes count rows from chunk and hands each to onRow. Throws DataSetError when the chunk does
    // not hold exactly count well-formed rows of the list's width.
    void decode(QByteArrayView chunk, qint64 count, const std::function<void(Row&&)>& onRow);
    // The same rows decoded straight into cells (see RowCells), without a value object per field.
    // Rows decoded before a fault stay in out.
    void decodeInto(QByteArrayView chunk, qint64 count, RowCells& out);
    // The same rows kept in out as the bytes they came in (RowCells::keep), checked as decodeInto
    // checks them and decoded as it decodes them when first read. A faulty chunk throws and keeps
    // nothing. The decoder's state goes with the kept rows: one decoder keeps the chunks of one list.
    void keepInto(const QByteArray& chunk, qint64 count, RowCells& out);

    struct Impl; // the columns and what was seen down them; the chunk reader of both ways uses it

  private:
    std::shared_ptr<Impl> d;
    std::shared_ptr<RowCells::Decoder> keeper_; // decodes the chunks keepInto kept, made with the first
};

} // namespace tarvik
