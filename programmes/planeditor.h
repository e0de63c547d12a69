#pragma once

// The plan editor of a family ("促销活动计划", ...): who plans the activity, when it runs, the market
// analysis, content, expected effect and advertising of the plan, up to eight pictures and one
// attachment, and the plan's items and media (the remote family: its route and cost items on tabs of
// its own). It works on the list's current plan; "保存" numbers a new plan and submits it (status
// "1"). What differs between the families stands in their descriptor (planfamily.h).

#include "platform/ui/workforms.h"
#include "programmes/planfamily.h"

class QLineEdit;
class QAbstractButton;
class QGridLayout;
class QTabWidget;
class QVBoxLayout;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class PictureSlots;
class PlanListForm;

class PlanEditor : public EntryForm {
    Q_OBJECT
  public:
    explicit PlanEditor(PlanListForm& list);
    ~PlanEditor() override;

    const PlanFamily& family() const { return family_; }

    // The eight pictures of the current plan, fetched from the server, into the slots.
    void ShowP();
    // The plan's items ("项目") or media ("媒体") in their list.
    void showLines(bool items);
    // The save of "保存": answers whether the plan reached the server.
    bool save();

    FormAction *SaveAction = nullptr, *ItemsAction = nullptr, *MediaAction = nullptr, *CloseAction = nullptr;
    QLineEdit* CompanyBox = nullptr; // "销售公司"; null in the promotion editor
    QTabWidget* Tabs = nullptr;
    PictureSlots* Pictures = nullptr;
    QAbstractButton* PicturesToggle = nullptr;  // "显示/隐藏图片"
    QLineEdit* AttachmentBox = nullptr;         // the local path chosen
    QAbstractButton* AttachmentButton = nullptr; // "选择附件"
    // The remote family's route and cost items.
    DataGrid* RouteGrid = nullptr;
    DataGrid* ItemGrid = nullptr;

    void chooseAttachment();

  protected:
    void firstShown() override;

  private:
    void buildHeader(QGridLayout* grid);
    void buildTabs();
    void buildStandardTabs();
    void buildRoadshowTabs();
    void buildRemoteTabs();
    QWidget* competitors(const QString& title, const QString& analysis, const QStringList& brands, QWidget* parent);
    void buildPicturesAndAttachment(QVBoxLayout* layout);
    QWidget* bound(const char* field, int editor, bool readOnly = false, QWidget* parent = nullptr);
    bool upload(QString* date, QString* time);
    bool numberRemoteRows(double* total);
    void finishSave();
    void refreshAmounts();

    PlanListForm& list_;
    const PlanFamily& family_;
    ClientDataSet* plans_;
};

// The editor of the family, one class each.
PlanEditor* NewPlanEditor(PlanListForm& list);

} // namespace tarvik
