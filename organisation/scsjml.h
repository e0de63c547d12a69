#pragma once

// "试乘试驾车申请": the dealer's applications for test-drive, courtesy and service cars (scsjml),
// each with the vehicles already in such use this year (scsjnrlc) and the vehicles asked for
// (scsjnrxc) nested in it and saved with it in one transaction; the editor of one application.

#include "organisation/orgreports.h"
#include "platform/ui/documentform.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

namespace tarvik {

class DataGrid;

// A grid column filled from a drop-down list only (typed keys are not taken); the list is asked for
// when the column is first edited and kept.
class ChoiceOnlyDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    ChoiceOnlyDelegate(std::function<QStringList()> items, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QStringList items() const;

  private:
    std::function<QStringList()> source_;
    mutable QStringList items_;
    mutable bool filled_ = false;
};

class Tscsjmlf : public DatedReportList {
    Q_OBJECT
  public:
    Tscsjmlf();

    QComboBox* StatusBox;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

    void NewApplication();
    void OpenApplication();
    void DeleteApplication();
    // The label of a review stage ("" for other codes).
    static QString StageLabel(const QString& code);

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
};

class Tscsjnrf : public DocumentForm {
    Q_OBJECT
  public:
    // series: the dealer's authorised series when the opener read them already; else they are read
    // here.
    explicit Tscsjnrf(QWidget* parent = nullptr, std::optional<QString> series = std::nullopt);
    ~Tscsjnrf() override;

    QLineEdit* VinEdit;
    DataGrid *InUseGrid, *RequestedGrid;
    ChoiceOnlyDelegate *ModelChoice, *ColourChoice;
    FormAction *CloseAction, *SaveAction, *AddInUseAction, *DeleteInUseAction, *AddRequestedAction,
        *DeleteRequestedAction;
    QString AuthorisedSeries;

    ClientDataSet* inUse() const;
    ClientDataSet* requested() const;
    void AddInUse();
    void AddRequested();
    void Save();

  protected:
    void beforeApply() override;
    void afterSave() override;
};

} // namespace tarvik
