#pragma once

// "服务站人员离职、变更、 新增申请表": the dealer's applications to the manufacturer for a person
// leaving a post, a post changing hands or a new person taking one up, listed by application date
// with the review steps' outcome, and the application form that drafts and uploads them. Only an
// application not yet reviewed ("1", or without a status) can be changed; only one at "1" deleted.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QGroupBox;
class QLabel;
class QTabBar;

namespace tarvik {

class DBDateEdit;
class DBComboBox;

// The list label of an application's status (trimmed): "未审核", "同意", "不同意", "已审批", else "未知".
QString StaffChangeStatus(const QString& code);

class Tzysqdgl : public ListForm {
    Q_OBJECT
  public:
    Tzysqdgl();

    DBDateEdit *FromEdit, *ToEdit;
    QLabel* CountLabel; // "共计单据数：" n
    QLabel* WaitLabel;
    QTabBar* Pages;
    FormAction *SearchAction, *NewAction, *CloseAction, *DeleteAction, *OpenAction;

    void RunSearch();
    void NewApplication();
    void OpenApplication();
    void DeleteApplication();
    void SetPage(int page);

  protected:
    QueryBuilder buildQuery() override;

  private:
    void pageChanged();
};

class Tzysqd : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tzysqd(QWidget* parent = nullptr);

    QLabel* Stamp;
    DBComboBox *KindBox, *PostBox;
    QGroupBox *LeavingGroup, *PersonGroup;
    FormAction *CloseAction, *UploadAction, *NextAction, *PriorAction, *NewAction;
    bool Writable = false;

    // Read-only or writable, the kind's group, the stamp: after showing, a new one and each move.
    void SetState();
    void NewDocument();
    void Upload();
    void Move(bool forward);
    // Leaves the box being edited as Enter would (its date checked); false when a date was refused.
    bool SimulateEnter();
    bool closeQuery() override;

  protected:
    void firstShown() override;
    bool checkRules() override; // the kind, then the values it requires

  private:
    void showKindGroup();
    QString kind() const;
};

} // namespace tarvik
