#pragma once

// The "√" marks of a list's loaded rows: kept on the client by each row's key, shown in the grid's
// mark column, cleared by every search, never written to the database.

#include <QSet>
#include <QString>

namespace tarvik {

class ClientDataSet;
class DataGrid;
struct CellContext;
struct CellStyle;

// The running number "sxh" (序号) of a list's dataset, added before it first opens.
void AddRowNumber(ClientDataSet* ds);
// How the care lists paint their rows: the current row sky blue, the running number centred, red in
// the current row and green elsewhere.
void PaintRowNumber(const CellContext& cell, CellStyle& style);

class RowMarks {
  public:
    // Paints the mark into the grid's column `markField`; rows are told apart by `keyField`.
    RowMarks(DataGrid* grid, const QString& markField, const QString& keyField);

    void clear();
    void toggleCurrent(); // the dataset's current row
    void setAll(bool on); // every loaded row (window messages let through)
    bool isMarked(int viewRow) const;
    bool currentIsMarked() const;
    int count() const { return keys_.size(); }

  private:
    QString keyAt(int viewRow) const;
    DataGrid* grid_;
    QString keyField_;
    QSet<QString> keys_;
};

} // namespace tarvik
