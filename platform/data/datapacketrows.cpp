#include "platform/data/datapacketrows.h"

#include "platform/data/repeatedvalues.h"
#include "platform/data/rowcells.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace tarvik {

struct PacketRows::Kept {
    std::unique_ptr<RowCells> cells; // dropped once the rows are made
    qsizetype count = 0;
    std::once_flag once;
    std::atomic<bool> made{false};
    Vector rows; // until made: those made while the list arrived (RowCells::makeAhead), from the first
};

namespace {

// Equal texts down a column of cells share one kept copy of their bytes (RepeatedTexts): the rows
// made from them share one string per copy, found by where the copy is kept. The previous row's text
// is checked first, then the table of the texts seen.
class ColumnTexts {
  public:
    const QString& text(quint64 kept) {
        if (kept == last_) return lastText_;
        if (const QString* seen = seen_.find(kept)) {
            lastText_ = *seen;
        } else {
            lastText_ = QString::fromUtf8(RowCells::utf8Bytes(kept));
            seen_.remember(kept, lastText_);
        }
        last_ = kept;
        return lastText_;
    }

  private:
    quint64 last_ = 0; // no kept text is at address 0
    QString lastText_;
    SeenTable<quint64, QString> seen_;
};

// Rows first to first + count - 1 of cells that were filled (not kept as received) as values, each
// as RowCells::value reads it.
void storedRows(const RowCells& cells, quint32 first, quint32 count, std::vector<ColumnTexts>& texts,
                Row* rows) {
    const int width = cells.width();
    for (quint32 r = first; r < first + count; ++r) {
        const RowCells::ConstRowRef cell = cells.storedRow(r);
        Row& row = rows[r];
        row.reserve(width);
        for (int c = 0; c < width; ++c) {
            const quint64 bits = cell.bits[c];
            switch (cell.kinds[c]) {
            case RowCells::Int: {
                qint64 v;
                std::memcpy(&v, &bits, sizeof v);
                row.emplace_back(v);
                break;
            }
            case RowCells::Double: {
                double v;
                std::memcpy(&v, &bits, sizeof v);
                row.emplace_back(v);
                break;
            }
            case RowCells::Bool:
                row.emplace_back(bits != 0);
                break;
            case RowCells::Text:
                row.emplace_back(cells.textAt(bits));
                break;
            case RowCells::Other:
                row.push_back(cells.otherAt(bits));
                break;
            case RowCells::Utf8:
                row.emplace_back(texts[size_t(c)].text(bits));
                break;
            default:
                row.emplace_back();
                break;
            }
        }
    }
}

// The rows of cells as values: each value as RowCells::value reads it. Parts kept as they were
// received are made straight from their bytes, without filling their cells first. ahead: the rows
// made while the list arrived (RowCells::makeAhead), the rest to be made.
PacketRows::Vector rowsOf(const RowCells& cells, PacketRows::Vector ahead) {
    PacketRows::Vector out = std::move(ahead);
    out.resize(qsizetype(cells.size()));
    Row* rows = out.data();
    std::vector<ColumnTexts> texts;
    cells.makeRows(rows, [&](quint32 first, quint32 count) {
        if (texts.empty()) texts.resize(size_t(std::max(cells.width(), 0)));
        storedRows(cells, first, count, texts, rows);
    });
    return out;
}

} // namespace

PacketRows PacketRows::fromCells(std::unique_ptr<RowCells> cells, Vector madeAhead) {
    PacketRows rows;
    if (!cells || cells->size() == 0) return rows;
    // Every row made while the list arrived: the cells have nothing more to give.
    if (cells->madeAheadRows() == cells->size()) {
        madeAhead.resize(qsizetype(cells->size()));
        rows.rows_ = std::move(madeAhead);
        return rows;
    }
    rows.kept_ = std::make_shared<Kept>();
    rows.kept_->count = qsizetype(cells->size());
    rows.kept_->cells = std::move(cells);
    rows.kept_->rows = std::move(madeAhead);
    return rows;
}

qsizetype PacketRows::size() const {
    if (!kept_) return rows_.size();
    if (kept_->made.load(std::memory_order_acquire)) return kept_->rows.size();
    return kept_->count;
}

const PacketRows::Vector& PacketRows::made() const {
    if (!kept_) return rows_;
    Kept& k = *kept_;
    std::call_once(k.once, [&k] {
        k.rows = rowsOf(*k.cells, std::move(k.rows));
        k.cells.reset();
        k.made.store(true, std::memory_order_release);
    });
    return k.rows;
}

PacketRows::Vector& PacketRows::made() {
    if (!kept_) return rows_;
    const Vector& rows = std::as_const(*this).made();
    // Kept by this packet alone: its rows are this packet's to change where they are, and a
    // reference taken before stays good.
    if (kept_.use_count() == 1) return const_cast<Vector&>(rows);
    rows_ = rows;
    kept_.reset();
    return rows_;
}

} // namespace tarvik
