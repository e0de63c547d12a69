#pragma once

// "二级网点申请报告": the dealer's applications for a new secondary outlet (fgssqml on the list's own
// cds_fgssqml), their editor with the series picker and the supporting archive uploaded to the
// attachment server, and the manufacturer's seven review steps shown read-only.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace tarvik {

class DataGrid;

class Tfgssqf : public ListForm {
    Q_OBJECT
  public:
    Tfgssqf();
    ~Tfgssqf() override;

    ClientDataSet* cds_fgssqml;
    QComboBox* StatusBox;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *CloseAction;

    void RunSearch();
    void NewApplication();
    void OpenApplication();
    void DeleteApplication();

  protected:
    QueryBuilder buildQuery() override;
};

class Tfgssqnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tfgssqnrf(ClientDataSet* applications, QWidget* parent = nullptr);

    QString EditMode; // "new" for a new application
    QLineEdit* AttachmentBox;
    QToolButton *AttachmentButton, *SeriesButton;
    QTabWidget* ReviewPages;
    FormAction *SaveAction, *CloseAction;

    QWidget* control(const QString& field) const;
    // The next application number (sp_getzyh "fgssqml" with the server's day).
    static QString getzyh();
    // The extension of a path from its last "." on, the dot included; empty without one.
    static QString get_file(const QString& path);
    void ChooseAttachment();
    void ChooseSeries();
    void Save();

  protected:
    void firstShown() override;

  private:
    bool uploadAttachment();
    ClientDataSet* applications_;
    QHash<QString, QWidget*> controls_;
    QString uploaded_; // the archive a save of this opening has uploaded already
};

// "授权车系选择": the series of the price list that sales company "X01" authorises the dealer to sell,
// all ticked at first; 添加 writes the ticked ones, joined by ",", into the application.
class Tfgssqnrcxf : public QDialog {
    Q_OBJECT
  public:
    Tfgssqnrcxf(ClientDataSet* applications, QWidget* parent = nullptr);

    ClientDataSet* cds_sqcx;
    DataGrid* Grid;
    FormAction *AddAction, *CloseAction;

    void Fill();
    void Toggle(int row);
    void Add();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ClientDataSet* applications_;
    bool filled_ = false;
};

} // namespace tarvik
