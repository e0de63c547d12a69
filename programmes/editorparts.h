#pragma once

// What the plan editor and the market-activity editor build their pages from: the captions with the
// red "*" of a box that must be filled, and writing a field of the record in the editor.

#include <QString>
#include <QVariant>

class QWidget;

namespace tarvik {

class ClientDataSet;

// A caption, a red "*" before it when `marked`, both at the right of the cell.
QWidget* MarkedCaption(const QString& text, bool marked, QWidget* parent);

// The dataset in edit mode, unless it is editing or inserting already.
void StartEditing(ClientDataSet* ds);
// A field of the current record set to `value`, the record put in edit mode first when needed.
void PutField(ClientDataSet* ds, const char* field, const QVariant& value);

} // namespace tarvik
