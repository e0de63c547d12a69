#pragma once

// "经销商/服务网点环境设施(FED)维护管理": the manufacturer's rectification notices to the dealer, each
// with its items nested in it. The dealer opens an item to attach the two "after" photographs and a
// remark, and saves the notice, which marks it rectified; header and items go to the server in one
// transaction. Acceptance and the reviews are the manufacturer's, shown only.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class DataGrid;
class DBComboBox;
class PictureSlots;
struct DateRangeControls;

class Tjxszgml_f : public ListForm {
    Q_OBJECT
  public:
    Tjxszgml_f();
    ~Tjxszgml_f() override;

    DateRangeControls *NoticeDates, *ReviewDates;
    QComboBox* StatusBox;
    FormAction *SearchAction, *OpenAction, *CloseAction;

    void RunSearch();
    void OpenNotice();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
};

class Tfed_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tfed_f(QWidget* parent = nullptr);

    ClientDataSet* Items; // the notice's items, nested in it
    QLabel* StatusLabel;
    QRadioButton *SalesRadio, *ServiceRadio;
    DBComboBox* AreaBox;
    QLineEdit* LevelEdit;
    DataGrid* ItemGrid;
    FormAction *CloseAction, *SaveAction;
    bool ItemsWritable = false; // the item form lifts the read-only state for the items

    QString status() const;
    void OpenItem();
    void Save();

  protected:
    void firstShown() override;
    void beforeApply() override;
    void afterSave() override;
};

class Tjxszgzp_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tjxszgzp_f(Tfed_f* notice);

    PictureSlots* Photos;
    QRadioButton *YesRadio, *NoRadio;
    FormAction *CloseAction, *SaveAction, *NextAction, *PriorAction, *ChangeAction;

    void LoadPhotos();
    void SaveItem();
    void ChangeItem();
    void Move(bool forward);
    void setWritable(bool on);

  protected:
    void firstShown() override;

  private:
    Tfed_f* notice_;
};

} // namespace tarvik
