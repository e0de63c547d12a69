/*
 * Small helpers for editor pages: one builds a caption cell, the others write to a data set
 * without the caller having to check its state first.
 */
#include "programmes/editorparts.h"

#include "platform/data/clientdataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace tarvik {

QWidget* MarkedCaption(const QString& text, bool marked, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The stretch takes the spare width, pushing star and text together to the right.
    row->addStretch();
    if (marked) {
        auto* star = new QLabel(QStringLiteral("*"), w);
        star->setStyleSheet(QStringLiteral("color: red"));
        row->addWidget(star);
    }
    auto* l = new QLabel(text, w);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(l);
    return w;
}

void StartEditing(ClientDataSet* ds) {
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
}

// Several calls in a row share one edit, and none of them posts it.
void PutField(ClientDataSet* ds, const char* field, const QVariant& value) {
    StartEditing(ds);
    ds->FieldByName(QLatin1String(field)).SetValue(value);
}

} // namespace tarvik
