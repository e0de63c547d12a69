#pragma once

// The grouped view of a DataGrid: rows of groups (key and count), their data rows and group footers
// over the dataset model, and the group-by panel above the titles. Used by datagrid.cpp only.

#include "platform/ui/datagrid.h"

#include <QAbstractProxyModel>
#include <QSet>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tarvik {

class GroupedRowsModel : public QAbstractProxyModel {
    Q_OBJECT
  public:
    enum Kind { GroupRow, DataRow, FooterRow };
    explicit GroupedRowsModel(DataGrid* grid);

    void setSource(QAbstractItemModel* source);
    void rebuild(); // the index, once per change of the rows
    void resetAround(const std::function<void()>& change);

    int groupCount() const { return int(groups_.size()); }
    bool isExpanded(int group) const;
    void setExpanded(int group, bool expanded);
    void setAllExpanded(bool expanded);
    int groupOfDataRow(int dataRow) const;
    Kind kindOf(int row) const;
    int dataRowOf(int row) const;
    int viewRowOf(int dataRow) const;
    int groupOf(int row) const;
    int groupRow(int group) const; // the view row of a group's row
    QString groupText(int group) const;
    QString footerText(int group, const QString& fieldName) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Entry {
        Kind kind;
        int group;
        int row; // dataset row of a data row
    };
    struct Group {
        GroupSummary summary;
        QString id; // the key as kept across rebuilds
    };
    void lay(); // entries from the groups and their expansion

    DataGrid* grid_;
    QVector<Group> groups_;
    QVector<Entry> entries_;
    QVector<int> viewOfData_;  // dataset row -> view row (-1: collapsed)
    QVector<int> groupOfData_; // dataset row -> group
    QSet<QString> collapsed_;
    QVector<SummaryItem> items_;
    bool resetting_ = false;
};

class GroupPanel : public QWidget {
    Q_OBJECT
  public:
    explicit GroupPanel(DataGrid* grid);
    void refresh(); // the hint, or the grouped column's button
    QToolButton* groupButton() const { return button_; }
    QLabel* hint() const { return hint_; }

  private:
    DataGrid* grid_;
    QLabel* hint_;
    QToolButton* button_;
};

} // namespace tarvik
