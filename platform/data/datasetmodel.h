#pragma once

#include "platform/data/clientdataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace tarvik {

// A table model over a ClientDataSet: columns are its visible fields, rows its visible rows in
// their current order (read from the dataset on demand, never copied). DisplayRole gives the
// field's display text, EditRole the value; setData edits the row through Edit/Post.
class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
  public:
    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    ClientDataSet* dataSet() const { return ds_.data(); }
    Field* fieldAt(int column) const;                       // nullptr when out of range
    int columnOf(const QString& fieldName) const;           // -1 when not shown
    const QString& lastError() const { return lastError_; } // message of the last refused setData

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  private:
    void dataSetAboutToReset() override;
    void dataSetReset() override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void dataSetDestroyed() override;
    void refreshColumns();

    QPointer<ClientDataSet> ds_;
    QVector<Field*> columns_;
    QString lastError_;
};

} // namespace tarvik
