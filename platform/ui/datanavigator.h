#pragma once

#include "platform/ui/datagrid.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace tarvik {

// The record navigator under a DataGrid: first, prior, next, last and the optional insert, delete,
// edit, post, cancel, bookmark and filter buttons, bound to the cursor of the grid's dataset.
// The filter button adds conditions to the dataset's filter through GridFilterDialog.
class DataNavigator : public QWidget {
    Q_OBJECT
  public:
    DataNavigator(DataGrid* grid, unsigned buttons);

    QToolButton* button(NavigatorButton which) const;
    void refresh(); // enabled buttons after a move or a change of the rows
    void press(NavigatorButton which);
    // The conditions added by the filter button, joined by "and", and the filter the dataset had
    // before the first of them.
    const QStringList& conditions() const { return conditions_; }
    void addCondition(const QString& condition);
    void clearConditions();

  private:
    void applyConditions();

    DataGrid* grid_;
    QVector<QPair<NavigatorButton, QToolButton*>> buttons_;
    Bookmark bookmark_ = -1;
    QStringList conditions_;
    QString baseFilter_;
    bool baseFiltered_ = false;
};

// "增加过滤条件": a column, an operator and a value; answers the condition as filter text.
class GridFilterDialog : public QDialog {
    Q_OBJECT
  public:
    GridFilterDialog(DataGrid* grid, bool canClear, QWidget* parent = nullptr);
    QString condition() const { return condition_; }
    bool clearRequested() const { return clear_; }
    // The filter text of one condition; empty with a message when the value does not fit the field.
    static QString conditionText(const Field& field, int op, const QString& value, QString* problem);
    static QStringList operatorNames();

  private:
    void tryAccept();

    DataGrid* grid_;
    QComboBox* field_;
    QComboBox* op_;
    QLineEdit* value_;
    QString condition_;
    bool clear_ = false;
};

} // namespace tarvik
