#include "sorting.h"

#include "clientdataset.h"

namespace tarvik {

void Titleindex(ClientDataSet& dataSet, const QString& fieldName) {
    if (!dataSet.Active()) return;
    if (dataSet.IndexFieldNames() != fieldName) {
        // A new column (or the second click of a descending one): plain ascending order.
        dataSet.SetIndexName(QString());
        dataSet.ClearIndexDefs();
        dataSet.SetIndexFieldNames(fieldName);
    } else {
        const QString name = QStringLiteral("i") + fieldName;
        if (!dataSet.HasIndex(name)) dataSet.AddIndex(name, fieldName, fieldName);
        dataSet.SetIndexFieldNames(QString());
        dataSet.SetIndexName(name);
    }
    dataSet.First();
}

} // namespace tarvik
