#pragma once

// The role list "角色管理" (maintain or choose a role) and the role detail "角色信息" with the
// role's rights: a right granted to or revoked from a stored role reaches every operator of the
// role in the same server transaction.

#include "platform/ui/listdialog.h"
#include "platform/ui/workforms.h"

class QAction;
class QLineEdit;
class QMenu;
class QAbstractButton;
class QTreeWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBEdit;

class Tjsgl_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tjsgl_f(QWidget* parent = nullptr);
    ~Tjsgl_f() override;

    void SetMode(const QString& mode); // "wh" maintain, "xz" choose
    QString Mode;
    QString ChosenNumber; // BH of the role chosen with 选中

    QLineEdit* NameEdit;
    DataGrid* Grid;
    ClientDataSet* Roles;
    QAbstractButton *QueryButton, *AddButton, *DeleteButton, *EditButton, *SelectButton, *PositionButton;

    void btn_queryClick();
    void btn_addClick();
    void btn_delClick();
    void btn_editClick();
    void btn_selectClick();
    void btn_zwClick();
    void Search(bool focusGrid = false);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool selectCurrent();
};

class Tjsgl_mx_f : public EntryForm {
    Q_OBJECT
  public:
    explicit Tjsgl_mx_f(Tjsgl_f& list);

    DBEdit *NameEdit, *MemoEdit;
    QTreeWidget* Tree;
    QMenu* Menu;
    QAction *GrantNode, *GrantBelow, *RevokeNode, *RevokeBelow;

    void btn_saveClick();
    void PrepareMenu();
    void Grant(bool below);
    void Revoke(bool below);

  private:
    void setMarks(bool grant, bool below);
    bool isNew() const;
    bool isExisting() const;
    Tjsgl_f& list_;
};

// Shows the role list modally in a mode; answers the number of the role chosen with 选中 (empty
// when the list was closed otherwise).
QString ShowRoleList(const QString& mode);

} // namespace tarvik
