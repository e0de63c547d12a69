/*
 * Gives a care list its running row number and its client-side marks. The marks are a set of
 * trimmed key values, not of row positions, so a mark stays with its row when the view order
 * changes, and rows with equal keys share one mark. The constructor hooks a painter into the grid
 * that looks up the key of the row being drawn; clear, toggleCurrent and setAll change the set
 * first and then repaint the viewport.
 */
#include "care/rowmarks.h"

#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"

#include <QApplication>

namespace tarvik {

void AddRowNumber(ClientDataSet* ds) {
    // The field itself tells that the setup was done, so a second call leaves the dataset's
    // OnCalcFields handler alone.
    if (ds->FindField(QStringLiteral("sxh"))) return;
    ds->AddCalcField(QStringLiteral("sxh"), FieldType::Integer, 0, S("序号"));
    ds->OnCalcFields = [](ClientDataSet& d) {
        if (Field* f = d.FindField(QStringLiteral("sxh"))) f->SetAsInteger(d.RecNo());
    };
}

void PaintRowNumber(const CellContext& cell, CellStyle& style) {
    if (cell.selected) style.background = QColor(135, 206, 235);
    if (cell.field.FieldName() == QLatin1String("sxh")) {
        style.alignment = Qt::AlignCenter;
        style.foreground = cell.selected ? QColor(Qt::red) : QColor(Qt::darkGreen);
    }
}

RowMarks::RowMarks(DataGrid* grid, const QString& markField, const QString& keyField)
    : grid_(grid), keyField_(keyField) {
    // The painter keeps this pointer, so the object must stay at its address as long as the grid
    // can paint.
    grid->setCellPainter([this, markField](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(markField, Qt::CaseInsensitive) == 0)
            style.text = keys_.contains(cell.valueOf(keyField_).toString().trimmed()) ? S("√") : QString();
    });
}

QString RowMarks::keyAt(int viewRow) const {
    ClientDataSet* ds = grid_->dataSet();
    const Field* key = ds && ds->Active() ? ds->FindField(keyField_) : nullptr;
    return key ? ds->valueAt(viewRow, *key).toString().trimmed() : QString();
}

void RowMarks::clear() {
    keys_.clear();
    grid_->viewport()->update();
}

void RowMarks::toggleCurrent() {
    ClientDataSet* ds = grid_->dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const QString key = ds->FieldByName(keyField_).AsString().trimmed();
    // QSet::remove answers false for a key that was not there, and that is the case to insert.
    if (!keys_.remove(key)) keys_.insert(key);
    grid_->viewport()->update();
}

void RowMarks::setAll(bool on) {
    keys_.clear();
    ClientDataSet* ds = grid_->dataSet();
    if (on && ds && ds->Active())
        for (int row = 0; row < ds->viewRowCount(); ++row) {
            keys_.insert(keyAt(row));
            if (row % 1000 == 999) QApplication::processEvents();
        }
    grid_->viewport()->update();
}

bool RowMarks::isMarked(int viewRow) const {
    return keys_.contains(keyAt(viewRow));
}

bool RowMarks::currentIsMarked() const {
    ClientDataSet* ds = grid_->dataSet();
    return ds && ds->Active() && !ds->IsEmpty() && keys_.contains(ds->FieldByName(keyField_).AsString().trimmed());
}

} // namespace tarvik
