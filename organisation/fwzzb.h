#pragma once

// "场地设备": the outlet equipment the dealer reports against the manufacturer's standard library
// (fwzzb on fwzzb_cds, seeded once from zbbzk with the largest outlet size's count), and the library
// itself, read only ("装备标准库").

#include "platform/ui/workforms.h"

#include <QDialog>

namespace tarvik {

class DataGrid;
class FormAction;

class Tfwzzb : public WorkForm {
    Q_OBJECT
  public:
    Tfwzzb();

    DataGrid* Grid;
    FormAction *EditAction, *UploadAction, *LibraryAction, *CloseAction;

    // Reads the dealer's rows, seeding them from the library when there are none.
    void ShowEquipment();
    void StartEditing();
    void Upload();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void setGridEditable(bool on);
};

class Tzbbzk : public QDialog {
    Q_OBJECT
  public:
    explicit Tzbbzk(QWidget* parent = nullptr);
    DataGrid* Grid;
};

} // namespace tarvik
