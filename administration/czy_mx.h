#pragma once

// The rights form "操作员信息" of the operator list's current row: the catalogue as a tree with the
// operator's rights marked, granting (with the node's ancestors and everything below it) and
// revoking (the node and everything below it), copying another operator's rights, the discount
// limits and the role.

#include "platform/ui/documentform.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvik {

class Tczy_mx_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tczy_mx_f(QWidget* parent = nullptr);
    ~Tczy_mx_f() override;

    QTreeWidget* Tree;
    QMenu* Menu;
    QAction *nAuthorize, *nUnAuthorize;
    FormAction *SaveAction, *CopyAction, *RoleAction;

    void save_btnClick();
    void nAuthorizeClick();
    void nUnAuthorizeClick();
    void CopyQx_btnClick();
    void bsSkinSpeedButton4Click();
    void PrepareMenu(); // what the menu offers for the selected node

  private:
    void loadRights();
    QString dealer_, code_;
};

} // namespace tarvik
