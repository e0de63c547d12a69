#pragma once

// The rows of a data packet. A packet built in memory holds its rows as a vector of rows; a list
// received from the server keeps them as read (rowcells.h) and makes its rows of values once, when
// anything but their count is first asked for (a part kept as received straight from its bytes, its
// short texts in shared blocks, textblocks.h): a list handed on, counted or dropped costs no value
// object per field. A list received for a reader of all of it (CellPacketSink with makeAhead) has
// the rows of its first parts made while its later parts still arrived. Every way of reading gives the same values, kinds and nulls, in the same order.
//
// Reading the rows of a packet from several threads at once is safe (they are made once); changing
// them is not, as for any vector.

#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>

namespace tarvik {

using Row = QVector<QVariant>;

class RowCells;

class PacketRows {
  public:
    using Vector = QVector<Row>;
    using value_type = Row;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = Row&;
    using const_reference = const Row&;
    using pointer = Row*;
    using const_pointer = const Row*;
    using iterator = Vector::iterator;
    using const_iterator = Vector::const_iterator;

    PacketRows() = default;
    PacketRows(const Vector& rows) : rows_(rows) {}
    PacketRows(Vector&& rows) : rows_(std::move(rows)) {}
    PacketRows(std::initializer_list<Row> rows) : rows_(rows) {}

    // Rows kept as the cells they were read into; made into rows when first asked for. madeAhead:
    // the rows of the first parts, made while the list arrived (RowCells::makeAhead).
    static PacketRows fromCells(std::unique_ptr<RowCells> cells, Vector madeAhead = {});

    // The rows as a vector (made from the cells first when they are kept so).
    Vector& vector() { return made(); }
    const Vector& vector() const { return made(); }
    operator Vector&() & { return made(); }
    operator const Vector&() const& { return made(); }

    qsizetype size() const;
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }

    Row& operator[](qsizetype i) { return made()[i]; }
    const Row& operator[](qsizetype i) const { return made()[i]; }
    const Row& at(qsizetype i) const { return made().at(i); }
    Row value(qsizetype i) const { return made().value(i); }
    Row& first() { return made().first(); }
    const Row& first() const { return made().first(); }
    Row& last() { return made().last(); }
    const Row& last() const { return made().last(); }
    Row& front() { return made().front(); }
    const Row& front() const { return made().front(); }
    Row& back() { return made().back(); }
    const Row& back() const { return made().back(); }
    Row* data() { return made().data(); }
    const Row* data() const { return made().data(); }
    const Row* constData() const { return made().constData(); }
    bool contains(const Row& r) const { return made().contains(r); }

    iterator begin() { return made().begin(); }
    iterator end() { return made().end(); }
    const_iterator begin() const { return made().begin(); }
    const_iterator end() const { return made().end(); }
    const_iterator cbegin() const { return made().cbegin(); }
    const_iterator cend() const { return made().cend(); }
    const_iterator constBegin() const { return made().constBegin(); }
    const_iterator constEnd() const { return made().constEnd(); }

    void push_back(const Row& r) { made().push_back(r); }
    void push_back(Row&& r) { made().push_back(std::move(r)); }
    void append(const Row& r) { made().append(r); }
    void append(Row&& r) { made().append(std::move(r)); }
    void append(const Vector& rows) { made().append(rows); }
    template <typename... Args> Row& emplace_back(Args&&... args) {
        return made().emplace_back(std::forward<Args>(args)...);
    }
    PacketRows& operator<<(const Row& r) {
        made() << r;
        return *this;
    }
    PacketRows& operator+=(const Row& r) {
        made() += r;
        return *this;
    }
    void reserve(qsizetype n) { made().reserve(n); }
    void resize(qsizetype n) { made().resize(n); }
    void remove(qsizetype i, qsizetype n = 1) { made().remove(i, n); }
    void removeAt(qsizetype i) { made().removeAt(i); }
    void insert(qsizetype i, const Row& r) { made().insert(i, r); }
    iterator erase(const_iterator from, const_iterator to) { return made().erase(from, to); }
    iterator erase(const_iterator at) { return made().erase(at); }
    void clear() {
        kept_.reset();
        rows_.clear();
    }
    void squeeze() { made().squeeze(); }

    bool operator==(const PacketRows& o) const { return made() == o.made(); }
    bool operator!=(const PacketRows& o) const { return !(*this == o); }
    friend bool operator==(const PacketRows& a, const Vector& b) { return a.made() == b; }
    friend bool operator==(const Vector& a, const PacketRows& b) { return a == b.made(); }

    struct Kept; // the cells, and the rows made from them once

  private:
    // Changing the rows of kept cells shared with a copy of the packet first takes the rows made
    // from them as a vector of its own (shared with the copies until written, as vectors are).
    Vector& made();
    const Vector& made() const;
    Vector rows_;
    std::shared_ptr<Kept> kept_; // while set, rows_ is empty and the rows are the kept ones
};

} // namespace tarvik
