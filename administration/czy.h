#pragma once

// The operator list "操作员管理": the dealer's logins, a new operator from a staff member without
// one, disabling, enabling, the initial password, deleting (never the administrator), the rights
// form and the roles.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class DBComboBox;

class Tczyf : public ListForm {
    Q_OBJECT
  public:
    Tczyf();

    QLineEdit* NameEdit;
    QComboBox* PositionBox;
    QComboBox* BranchBox;
    FormAction *SearchAction, *RestoreAction, *AddAction, *EnableAction, *CloseAction, *RightsAction,
        *SaveAction, *DisableAction, *DeleteAction, *RolesAction, *OperatorRoleAction;

    void SpeedButton9Click(); // 恢复
    void SpeedButton7Click(); // 增加
    void SpeedButton6Click(); // 启用
    void SpeedButton8Click(); // 权限
    void SpeedButton4Click(); // 注销
    void del_spbtnClick();    // 删除
    void btn_jsClick();       // 角色管理
    void bsSkinSpeedButton4Click();

  protected:
    QueryBuilder buildQuery() override;

  private:
    bool hasRows() const;
    QString current(const char* field) const;
    void runUpdate(const char* statement, const QString& ok, const QString& failed, const QString& caption);
};

// The new-operator dialog "操作员".
class Tczyxjf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tczyxjf(QWidget* parent = nullptr);
    DBComboBox* NameBox;
    QLineEdit* PasswordEdit;
    void SpeedButton3bClick(); // 保存
    // The operator code of a staff member: the staff code.
    QString get_czydm(const QString& name);
};

} // namespace tarvik
