#pragma once

// The order plan editor "订货计划" and its twin for special plans: the header of the plan, the tree
// of the series the sales company authorises with the cars of the price list, the plan's lines
// with the quantities of the current stage, options and delivery address, and the forecast,
// revision and confirmation saves with their month and error-rate rules.

#include "orders/dhjhrules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class CarCatalogue;
class ClientDataSet;
class DataGrid;
class DBComboBox;
class DBEdit;
class FormAction;
class MaskEdit;
class Tdhjhf;

// The stage whose quantity column the opener makes editable.
enum class PlanStage { Forecast, Revision, Confirmation };

class Tdhjhxjf : public QDialog {
    Q_OBJECT
  public:
    // list: the plan list that opened the editor (searched again after a save).
    explicit Tdhjhxjf(Tdhjhf* list, QWidget* parent = nullptr);
    ~Tdhjhxjf() override;

    // Set by the opener before showing.
    QString PlanMode;      // "new" while a new plan is made
    QString AllowedSeries; // the sales company's authorised series text
    // The opener's settings: the lines shown (the in-memory set of a new plan or the plan's), the
    // stage's column editable, its save button enabled, the month editable or not.
    void Prepare(const QString& caption, PlanStage stage, bool monthEditable);

    MaskEdit* MonthEdit;
    DBComboBox* TypeBox;
    DBEdit* PlannerEdit;
    DBEdit* MemoEdit;
    DBEdit* AddressEdit;
    DBEdit* TimeEdit;
    CarCatalogue* Catalogue;
    DataGrid* LineGrid;
    FormAction *CloseAction, *SaveAction, *NoteAction, *ConfirmAction, *DeleteAction, *AddAction,
        *AlbumAction, *ReviseAction, *AddOptionAction, *ClearOptionAction;

    ClientDataSet* Lines() const { return lines_; }
    bool IsNew() const { return PlanMode == QLatin1String("new"); }

    void AddLine();
    void DeleteLine();
    void ClearOptions();
    bool CheckMonthField(); // leaving 考核月度
    void ForecastSave();
    void RevisionSave(); // 修改
    virtual void ConfirmSave(); // 确认
    virtual void AlbumClick();  // 图册: the car picture catalogue

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The quantity column a new line starts in at 0 (预测计划数; the special twin: 月确认计划数).
    virtual void startLineQuantities();
    // Steps 1 to 4 of the forecast save: month, its assessment, the server's time, type and planner.
    bool headerChecks(QString* date, QString* time);
    // The stale check of a loaded plan: true when the plan is as it was loaded.
    bool unchanged();
    // Saves through the server; the success or failure message; true when saved.
    bool store(const char* savedText, const char* failedText);
    void refreshList();
    Tdhjhf* list_;
    ClientDataSet* lines_ = nullptr;
    QString loadedZt_, loadedShjg_;

  private:
    void stageSave(PlanStage stage);
    bool shown_ = false;
    bool checkingMonth_ = false;
    bool closing_ = false;
};

// The special plan editor: confirmed quantities only, the special-plan save on 确认.
class Tdhjhxjtsf : public Tdhjhxjf {
    Q_OBJECT
  public:
    explicit Tdhjhxjtsf(Tdhjhf* list, QWidget* parent = nullptr);
    void ConfirmSave() override;

  protected:
    void startLineQuantities() override;
    void AlbumClick() override {} // 配置: no action
};

} // namespace tarvik
