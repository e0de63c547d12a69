/*
 * Keeps the dealer's roles in one dataset, Roles, which the list form owns and the detail form
 * edits through a reference to the list. The list opens Roles, puts it into insert or edit state
 * and only then builds the detail form, which reads that state to tell a new role from a stored
 * one. Right changes on a stored role go to the server node by node as they are made, while those
 * on a new role stay as marks in the tree until saving sends them with the role. After a
 * successful save or delete the list is queried again, so that it shows what the database holds.
 */
#include "administration/jsgl.h"

#include "administration/adminsql.h"
#include "administration/rightstree.h"
#include "core/datam.h"
#include "core/localmachine.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The button gets its parent when the bar is placed in the form's layout. The owner is the context
// of the connection, so the body is no longer called once the owner is destroyed.
QPushButton* toolButton(QBoxLayout* bar, const QString& caption, QObject* owner, std::function<void()> body) {
    auto* b = new QPushButton(caption);
    bar->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, owner, [body] { RunAction({}, body); });
    return b;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to a
// scope keeps that balance on early returns and exceptions too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------- role list

Tjsgl_f::Tjsgl_f(QWidget* parent)
    : ListDialog(nullptr, {{"BH", "序号"}, {"MC", "角色名称"}, {"MEMO", "备注"}}, QStringLiteral("角色管理"),
                 parent) {
    setObjectName(QStringLiteral("jsgl_f"));
    // A dataset of its own that borrows only the server and provider of the shared cds_tmp:
    // opening the role list does not replace the rows another form holds there.
    Roles = new ClientDataSet(QStringLiteral("cds_js"), this);
    Roles->SetRemoteServer(dm->cds_tmp->RemoteServer());
    Roles->SetProviderName(dm->cds_tmp->ProviderName());
    // Rejected rows go to the error log with the server's own message.
    Roles->OnReconcileError = [](ClientDataSet&, const QString& message, RowChange::Kind) {
        // The handler only logs. The operator's message comes from the callers, which look at the
        // error count that ApplyUpdates returns.
        WriteErrorLog(message);
        return ReconcileAction::Skip;
    };
    // The base was constructed with a null dataset because Roles, a child of this object, cannot
    // exist before the base does. It is attached here, before the grid is used.
    setDataSet(Roles);
    Grid = grid();

    const auto button = [this](const QString& caption, std::function<void()> body) {
        return addButton({.caption = caption}, std::move(body));
    };
    button(QStringLiteral("帮助"), [] {});
    button(QStringLiteral("关闭"), [this] { reject(); });
    QueryButton = button(QStringLiteral("检索"), [this] { btn_queryClick(); });
    AddButton = button(QStringLiteral("新增"), [this] { btn_addClick(); });
    DeleteButton = button(QStringLiteral("删除"), [this] { btn_delClick(); });
    EditButton = button(QStringLiteral("编辑"), [this] { btn_editClick(); });
    SelectButton = button(QStringLiteral("选中"), [this] { btn_selectClick(); });
    PositionButton = button(QStringLiteral("职务"), [this] { btn_zwClick(); });
    PositionButton->setToolTip(QStringLiteral("导入职务信息到角色"));

    NameEdit = new QLineEdit;
    topLayout()->addWidget(new QLabel(QStringLiteral("角色名称")));
    topLayout()->addWidget(NameEdit);
    connect(NameEdit, &QLineEdit::returnPressed, this,
            [this] { RunAction({}, [this] { btn_queryClick(); }); });

    PaintNumberedCurrentRow(Grid, QStringLiteral("BH"));
    // A double-click chooses the role in "xz" mode and opens it otherwise.
    onChoose = [this] {
        if (Mode == QLatin1String("xz")) return selectCurrent();
        btn_editClick();
        return false;
    };
    // SetMode touches five of the buttons, so it can run only after all of them are created.
    // Callers may switch to another mode before showing the dialog.
    SetMode(QStringLiteral("wh"));
}

Tjsgl_f::~Tjsgl_f() {
    Roles->Close();
}

// Any mode other than "xz" counts as maintaining. Mode is also read at each double-click, so
// buttons and double-click follow the same setting.
void Tjsgl_f::SetMode(const QString& mode) {
    Mode = mode;
    const bool maintain = mode != QLatin1String("xz");
    AddButton->setVisible(maintain);
    EditButton->setVisible(maintain);
    DeleteButton->setVisible(maintain);
    PositionButton->setVisible(maintain);
    SelectButton->setVisible(!maintain);
}

// The list is read on showing, not in the constructor, so the operator sees the roles without
// pressing 检索 first.
void Tjsgl_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunAction({}, [this] { Search(); });
    NameEdit->setFocus();
}

// The filter is taken from the name box on each call. The refreshes after a save, a delete or an
// import therefore keep the name typed there, and the order is always by BH.
void Tjsgl_f::Search(bool focusGrid) {
    QueryBuilder q(AdminSql("roles"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("mc like :mc"), QStringLiteral("mc"), Contains(NameEdit->text()));
    q.orderBy(QStringLiteral("bh"));
    q.applyTo(*Roles);
    Roles->Open();
    if (focusGrid) Grid->setFocus();
}

void Tjsgl_f::btn_queryClick() {
    Search(true);
}

// Without a current row the dialog stays open and ChosenNumber stays empty, which ShowRoleList's
// caller reads as nothing chosen.
void Tjsgl_f::btn_selectClick() {
    if (Roles->Active() && !Roles->IsEmpty() && selectCurrent()) accept();
}

// Always answers true, so that it can serve as the answer of a double-click and as the last
// condition before 选中 closes the dialog.
bool Tjsgl_f::selectCurrent() {
    ChosenNumber = Roles->FieldByName(QStringLiteral("BH")).AsString().trimmed();
    return true;
}

// The row is appended before the detail form is built, because that form's constructor reads the
// insert state to decide whether there are stored rights to load. The dealer number is set here
// since the detail form has no field for it.
void Tjsgl_f::btn_addClick() {
    if (!Roles->Active()) Search();
    Roles->Append();
    Roles->FieldByName(QStringLiteral("JXSH")).SetAsString(DealerCode);
    Tjsgl_mx_f detail(*this);
    ExecModal(detail);
}

// Edit must come before the detail form is constructed: only in edit state does the constructor
// read the role's stored rights and mark them in the tree.
void Tjsgl_f::btn_editClick() {
    if (!Roles->Active() || Roles->IsEmpty()) return;
    Roles->Edit();
    Tjsgl_mx_f detail(*this);
    ExecModal(detail);
}

void Tjsgl_f::btn_delClick() {
    if (!Roles->Active() || Roles->IsEmpty()) return;
    const QString name = Roles->FieldByName(QStringLiteral("MC")).AsString().trimmed();
    if (AskOkCancel(QStringLiteral("您确定要删除角色【") + name + QStringLiteral("】吗？   "), false) != mbOk)
        return;
    // The role and its rights together; its operators keep theirs.
    const QString batch = AdminSql("role_delete") + QStringLiteral(";\n") + AdminSql("role_rights_delete");
    // Both statements travel in one call with one parameter list. On success the list is read
    // again instead of removing the row locally.
    if (ExecServerSql(batch, {{QStringLiteral("jxsh"), DealerCode},
                              {QStringLiteral("bh"), Roles->FieldByName(QStringLiteral("BH")).AsInteger()}}))
        Search();
    else
        ShowError(QStringLiteral("对不起，角色没有删除成功。      "));
}

// Turns each distinct position name into a role of the dealer. The names are collected first and
// the query is released at the end of its block, before any role is written; with no names the
// role list is left untouched.
void Tjsgl_f::btn_zwClick() {
    if (!AskYesNo(QStringLiteral("确定要将职务导入到角色中吗？   "), false)) return;
    QStringList positions;
    {
        PrivateQuery q;
        q.open(AdminSql("positions_distinct"));
        for (q->First(); !q->Eof(); q->Next())
            positions << q->FieldByName(QStringLiteral("zwmc")).AsString().trimmed();
    }
    if (positions.isEmpty()) {
        ShowInfo(QStringLiteral("没有可以导入的职务。   "));
        return;
    }
    if (!Roles->Active()) Search();
    for (const QString& position : positions) {
        Roles->Append();
        Roles->FieldByName(QStringLiteral("JXSH")).SetAsString(DealerCode);
        Roles->FieldByName(QStringLiteral("MC")).SetAsString(position);
        Roles->Post();
        // Every position is applied on its own, and a refused one is dropped before the next is
        // appended. With positions A, B and C where B is refused, A and C are still stored; one
        // common ApplyUpdates would leave B pending among the others.
        if (Roles->ApplyUpdates(0) > 0) Roles->CancelUpdates();
    }
    Search();
    ShowInfo(QStringLiteral("职务导入完成，请再设置导入职务的操作权限。   "));
}

QString ShowRoleList(const QString& mode) {
    Tjsgl_f list;
    list.SetMode(mode);
    ExecModal(list);
    return list.ChosenNumber;
}

// ---------------------------------------------------------------- role detail

Tjsgl_mx_f::Tjsgl_mx_f(Tjsgl_f& list) : EntryForm(&list), list_(list) {
    // Precondition: list.Roles is already in insert or edit state, since the end of this
    // constructor depends on it. The list must outlive this form, which holds only a reference to
    // it.
    setObjectName(QStringLiteral("jsgl_mx_f"));
    setWindowTitle(QStringLiteral("角色信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    toolButton(bar, QStringLiteral("帮助"), this, [] {});
    toolButton(bar, QStringLiteral("关闭"), this, [this] { close(); });
    toolButton(bar, QStringLiteral("保存"), this, [this] { btn_saveClick(); });
    layout->addLayout(bar);

    auto* fields = new QGridLayout;
    NameEdit = new DBEdit;
    // Both edits are bound to the current row of the list's dataset, so the form keeps no copy of
    // the role's fields.
    NameEdit->setDataField(list.Roles, QStringLiteral("MC"));
    MemoEdit = new DBEdit;
    MemoEdit->setDataField(list.Roles, QStringLiteral("MEMO"));
    fields->addWidget(new QLabel(QStringLiteral("名称")), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("备注")), 1, 0);
    fields->addWidget(MemoEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("提示：右击设置权限。")), 2, 1);
    layout->addLayout(fields);

    auto* group = new QGroupBox(QStringLiteral("角色权限"));
    auto* box = new QVBoxLayout(group);
    Tree = new QTreeWidget;
    Tree->setObjectName(QStringLiteral("js_tree"));
    Tree->setHeaderHidden(true);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu handlers work on the current item. Selecting on press makes the node under the
    // pointer current before the context menu is requested.
    SelectOnPress(Tree);
    box->addWidget(Tree);
    layout->addWidget(group, 1);

    Menu = new QMenu(this);
    GrantNode = Menu->addAction(QStringLiteral("授予权限（当前节点）"), this,
                                [this] { RunAction({}, [this] { Grant(false); }); });
    GrantBelow = Menu->addAction(QStringLiteral("授予权限（所有下级）"), this,
                                 [this] { RunAction({}, [this] { Grant(true); }); });
    RevokeNode = Menu->addAction(QStringLiteral("撤销权限（当前节点）"), this,
                                 [this] { RunAction({}, [this] { Revoke(false); }); });
    RevokeBelow = Menu->addAction(QStringLiteral("撤销权限（所有下级）"), this,
                                  [this] { RunAction({}, [this] { Revoke(true); }); });
    connect(Tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!Tree->currentItem()) return;
        // Captions and enabled states depend on the current node, so they are renewed each time
        // before the menu appears.
        PrepareMenu();
        Menu->popup(Tree->viewport()->mapToGlobal(at));
    });

    watchDataSet(list.Roles);
    setCloseQuestion(QStringLiteral("确实要放弃修改吗？"));

    WaitCursor wait;
    PrivateQuery catalogue;
    catalogue.open(AdminSql("catalogue"));
    BuildRightsTree(Tree, catalogue.ds())->setExpanded(true);
    // A new role starts with the bare tree and no marks. For a stored role the granted codes are
    // read by dealer and role number and marked in the tree just built.
    if (isExisting()) {
        PrivateQuery q;
        q.open(AdminSql("role_rights"),
               {{QStringLiteral("jxsh"), DealerCode},
                {QStringLiteral("bh"), list.Roles->FieldByName(QStringLiteral("BH")).AsInteger()}});
        // Codes are trimmed here as they are in BuildRightsTree; padding on one side alone would
        // keep equal codes from matching.
        QSet<QString> codes;
        for (q->First(); !q->Eof(); q->Next())
            codes.insert(q->FieldByName(QStringLiteral("qxdm")).AsString().trimmed());
        MarkGranted(Tree, codes);
    }
}

// Derived from the dataset's state on each call, not remembered. Once the row is posted or
// cancelled, neither isNew nor isExisting holds and setMarks does nothing.
bool Tjsgl_mx_f::isNew() const {
    return list_.Roles->State() == dsInsert;
}

bool Tjsgl_mx_f::isExisting() const {
    return list_.Roles->State() == dsEdit;
}

// On a granted node only revoking the node is offered, on an ungranted one only granting it; the
// root leaves both enabled. The two entries for all lower nodes are not touched, because the nodes
// below may differ from the current one.
void Tjsgl_mx_f::PrepareMenu() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    const bool root = IsRoot(node), granted = IsGranted(node);
    GrantNode->setEnabled(root || !granted);
    RevokeNode->setEnabled(root || granted);
    GrantNode->setText(QStringLiteral("授予权限-->") + node->text(0));
    RevokeNode->setText(QStringLiteral("撤销权限-->") + node->text(0));
}

void Tjsgl_mx_f::Grant(bool below) {
    setMarks(true, below);
}

void Tjsgl_mx_f::Revoke(bool below) {
    setMarks(false, below);
}

// Brings the current node, or it and everything below, to the wanted state. For a stored role each
// changed node is a server call of its own, so a failure in the middle leaves the earlier nodes
// changed. For a new role only the marks change, and btn_saveClick sends them later.
void Tjsgl_mx_f::setMarks(bool grant, bool below) {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node || (!isNew() && !isExisting())) return;
    WaitCursor wait;
    const qint64 bh = list_.Roles->FieldByName(QStringLiteral("BH")).AsInteger();
    // The role's right and its operators' rights change in one transaction.
    const QString batch =
        grant ? AdminSql("role_right_grant") + QStringLiteral(";\n") + AdminSql("role_right_to_operators")
              : AdminSql("role_right_revoke") + QStringLiteral(";\n") + AdminSql("role_right_from_operators");
    const QList<QTreeWidgetItem*> nodes = below ? NodeAndBelow(node) : QList<QTreeWidgetItem*>{node};
    for (QTreeWidgetItem* n : nodes) {
        // Nodes already in the wanted state cost no server call. Granting a node with three
        // children, one of them granted already, visits four nodes and runs the batch three times.
        if (IsRoot(n) || IsGranted(n) == grant) continue;
        // The mark follows a successful call, so the tree shows what was stored. A node whose call
        // fails keeps its old mark and the loop goes on with the next one.
        if (isNew() || ExecServerSql(batch, {{QStringLiteral("jxsh"), DealerCode},
                                             {QStringLiteral("bh"), bh},
                                             {QStringLiteral("qxdm"), RightCodeOf(n)}}))
            SetGranted(n, grant);
        // Lets the window repaint the marks while a long run of server calls is under way.
        QCoreApplication::processEvents();
    }
}

void Tjsgl_mx_f::btn_saveClick() {
    ClientDataSet* roles = list_.Roles;
    const QString name = NameEdit->text().trimmed();
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("请输入角色名称！"));
        NameEdit->setFocus();
        return;
    }
    // Taken once at the start, because the Cancel and Post further down change the state that
    // isNew reads.
    const bool fresh = isNew();
    // A new role has no number yet and passes -1. A stored role passes its own number, which lets
    // the statement tell it from other roles of the same name.
    const qint64 bh = fresh ? -1 : roles->FieldByName(QStringLiteral("BH")).AsInteger();
    int count = 0;
    QueryInteger(
        AdminSql("role_name_count"), QStringLiteral("num"), count,
        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("mc"), name}, {QStringLiteral("bh"), bh}});
    if (count > 0) {
        ShowInfo(QStringLiteral("角色名称已存在。   "));
        NameEdit->setFocus();
        return;
    }
    if (fresh) {
        // The role and its rights in one server transaction, which checks the name again and takes
        // the number the database gives the role: two workstations adding roles at once never give
        // one role's rights to the other.
        const QString memo = MemoEdit->text().trimmed();
        QString number;
        try {
            PrivateQuery q;
            // Opened as a query because it answers a row with the new role's number. The rights go
            // as one text joined by commas: granted codes X1 and X2 are sent as "X1,X2".
            q.open(AdminSql("role_add"),
                   {{QStringLiteral("jxsh"), DealerCode},
                    {QStringLiteral("mc"), name},
                    {QStringLiteral("memo"), memo},
                    {QStringLiteral("rights"), GrantedCodes(Tree).join(QLatin1Char(','))}});
            number = q->FieldByName(QStringLiteral("bh")).AsString().trimmed();
        } catch (const Error& e) {
            LogCaught();
            // The server's own name check can still refuse a name that was free at the count
            // above, when another workstation stored it in between. Its message text tells this
            // case from other errors; in both the form stays open with the marks kept.
            if (e.message().contains(QStringLiteral("角色名称已存在"))) {
                ShowInfo(QStringLiteral("角色名称已存在。   "));
                NameEdit->setFocus();
            } else {
                ShowError(QStringLiteral("对不起，角色信息没有保存成功。   "));
            }
            return;
        }
        // The server has stored the role by itself, so the appended row is only a draft: it is
        // cancelled, never applied. The fresh search then brings the stored row, and the returned
        // number finds it.
        roles->Cancel();
        list_.Search();
        roles->Locate(QStringLiteral("BH"), number);
    } else {
        // Only the role's own fields are written here; setMarks has already stored each change of
        // its rights.
        if (roles->State() == dsEdit) roles->Post();
        if (roles->ApplyUpdates(0) > 0) {
            ShowError(QStringLiteral("对不起，角色信息没有保存成功。   "));
            roles->CancelUpdates();
            return;
        }
        list_.Search();
    }
    // Everything is stored at this point, so closing must not ask whether to give up changes.
    setCloseQuestionEnabled(false);
    accept();
}

} // namespace tarvik
