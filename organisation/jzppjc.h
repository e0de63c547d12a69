#pragma once

// "竞争品牌监测周报": the dealer's weekly rows on competing brands' launches, price cuts and
// promotions (jzppjc on the shared cds_jzppjc), and the editor of one row.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QComboBox;

namespace tarvik {

class MaskEdit;

class Tjzppjcf : public ListForm {
    Q_OBJECT
  public:
    Tjzppjcf();

    MaskEdit *FromMonth, *ToMonth;
    QComboBox* WeekBox;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

    void NewReport();
    void OpenReport();
    void DeleteReport();

  protected:
    QueryBuilder buildQuery() override;
};

class Tjzppjcnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tjzppjcnrf(QWidget* parent = nullptr);

    FormAction *CloseAction, *SaveAction;

    void Save();

  protected:
    void beforeApply() override;
    void afterSave() override;
};

} // namespace tarvik
