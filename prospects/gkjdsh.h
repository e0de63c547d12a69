#pragma once

// The prospect audit "潜在客户审核": managers confirm new prospects and follow-ups, find duplicate
// mobile numbers and start the reassignment of prospects.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tarvik {

class DBComboBox;

class Tgkjdshf : public ListForm {
    Q_OBJECT
  public:
    Tgkjdshf();
    ~Tgkjdshf() override;

    DateRangeControls Dates;
    DBComboBox* SalespersonBox;      // 销售员
    QLineEdit* BranchEdit;           // 销售网点
    QLineEdit* CustomerEdit;         // 客户名称
    QLineEdit* MobileEdit;           // 联系手机
    QComboBox* OutcomeBox;           // 最后结果
    QCheckBox* NewUnauditedBox;      // 新客户未审核
    QCheckBox* FollowUpUnauditedBox; // 跟进未审核

    FormAction *SearchAction, *DuplicatesAction, *AuditAction, *FollowUpAction, *AssignAction, *ExportAction,
        *HelpAction, *CloseAction;

    void duplicatesClick(); // 重复
    void auditClick();      // 审核
    void openClick();       // double-click on the grid

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    bool loadCurrent();
};

} // namespace tarvik
