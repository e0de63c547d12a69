#pragma once

// "市场分析报告": the dealer's monthly market analysis reports (jxs_scfxbg on the shared cds_scfx),
// written and saved unconfirmed, then confirmed once a save of the same opening succeeded; a confirmed
// report can no longer be changed or deleted.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

namespace tarvik {

class MaskEdit;

class Tscfxf : public ListForm {
    Q_OBJECT
  public:
    Tscfxf();
    ~Tscfxf() override;

    MaskEdit *FromMonth, *ToMonth;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *CloseAction;

    void RunSearch();
    void NewReport();
    void OpenReport(); // without the right check: the grid's double-click
    void DeleteReport();

  protected:
    QueryBuilder buildQuery() override;
};

class Tscfxnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tscfxnrf(QWidget* parent = nullptr);
    ~Tscfxnrf() override;

    QString EditMode; // "new" or "edit"
    FormAction *SaveAction, *ConfirmAction, *CloseAction;

    QWidget* control(const QString& field) const;
    // The next report number (sp_getzyh "jxs_scfxbg" with the server's day).
    static QString getzyh();
    void Save();
    void Confirm();

  private:
    QHash<QString, QWidget*> controls_;
};

} // namespace tarvik
