/*
 * Edits one operator of the shared operator list: the row's own fields go through the inherited
 * save, while rights are stored one by one as soon as they are granted or revoked. The constructor
 * builds the rights tree from the catalogue and then marks the nodes whose codes the operator
 * holds. The context menu acts on the tree's current node. Copying rights replaces the stored set
 * and re-reads the marks; assigning a role re-runs the list's query and closes the form.
 */
#include "administration/czy_mx.h"

#include "administration/adminsql.h"
#include "administration/czy_fzqx.h"
#include "administration/czyjs.h"
#include "administration/rightstree.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Ties the override cursor to a scope, so each set is matched by one restore even when an
// exception or an early return leaves the scope. Qt stacks override cursors, so a missed restore
// would leave the wait cursor showing.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// One statement on its own, its failure ignored: the mark follows the operator's intent and
// reopening the form shows what is stored.
void execIgnoringErrors(const char* statement, const Params& params) {
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), AdminSql(statement), params);
    } catch (const Error&) {
        LogCaught();
    }
}

} // namespace

Tczy_mx_f::Tczy_mx_f(QWidget* parent) : DocumentForm(dm->cds_czygl, parent) {
    setObjectName(QStringLiteral("czy_mx_f"));
    setWindowTitle(QStringLiteral("操作员信息"));
    ClientDataSet* row = master();
    // Both keys are taken once here, so granting, revoking and reading rights stay with this
    // operator even if the list's current row moves later.
    dealer_ = DealerCode;
    code_ = row->FieldByName(QStringLiteral("czydm")).AsString().trimmed();
    setSaveWords({.failed = QStringLiteral("        保存失败! "),
                  .saved = QStringLiteral("        保存成功! "),
                  .failedIcon = MsgIcon::Warning});
    setClosedBySave(false);

    addField({.field = QStringLiteral("CZYMC"), .label = QStringLiteral("操作员名称"), .readOnly = true});
    addField(
        {.field = QStringLiteral("yhje"), .label = QStringLiteral("单车优惠额度"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("yyhje"),
              .label = QStringLiteral("月累计优惠额度"),
              .editor = Editor::Digits});
    addField({.field = QStringLiteral("JSMC"), .label = QStringLiteral("角色"), .editor = Editor::Text});

    auto* group = new QGroupBox(QStringLiteral("权限清单"));
    auto* box = new QVBoxLayout(group);
    Tree = new QTreeWidget;
    Tree->setObjectName(QStringLiteral("qx_tree"));
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    SelectOnPress(Tree);
    box->addWidget(Tree);
    bodyLayout()->addWidget(group, 1);

    Menu = new QMenu(this);
    nAuthorize = Menu->addAction(QStringLiteral("授予权限"), this,
                                 [this] { RunAction({}, [this] { nAuthorizeClick(); }); });
    nUnAuthorize = Menu->addAction(QStringLiteral("撤销权限"), this,
                                   [this] { RunAction({}, [this] { nUnAuthorizeClick(); }); });
    // The menu is prepared just before it pops up, so its captions and enabled states match the
    // node that is current at that moment.
    connect(Tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!Tree->currentItem()) return;
        PrepareMenu();
        Menu->popup(Tree->viewport()->mapToGlobal(at));
    });

    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { save_btnClick(); });
    addAction({.caption = QStringLiteral("帮助")}, [] {});
    addAction({.caption = QStringLiteral("关闭")}, [this] { close(); });
    CopyAction = addAction({.caption = QStringLiteral("复制权限")}, [this] { CopyQx_btnClick(); });
    CopyAction->setToolTip(QStringLiteral("复制其他操作员的权限给当前操作员"));
    RoleAction = addAction({.caption = QStringLiteral("操作员角色")}, [this] { bsSkinSpeedButton4Click(); });
    RoleAction->setToolTip(QStringLiteral("设置操作员所属的角色"));

    watchDataSet(row);
    setCloseQuestion(QStringLiteral("信息尚未保存，您确定要退出吗？   "), QStringLiteral("提示"),
                     MsgIcon::Question, false);

    // The nodes must exist before loadRights can mark them, so the catalogue is read and the tree
    // built first. The cursor stays until the constructor ends.
    WaitCursor wait;
    PrivateQuery catalogue;
    catalogue.open(AdminSql("catalogue"));
    BuildRightsTree(Tree, catalogue.ds())->setExpanded(true);
    loadRights();
    Tree->setFocus();
}

Tczy_mx_f::~Tczy_mx_f() = default;

// Reads the operator's stored right codes into a set and hands it to MarkGranted. The codes are
// trimmed so that padding in the column cannot spoil a match. CopyQx_btnClick calls this again
// after clearing the marks.
void Tczy_mx_f::loadRights() {
    PrivateQuery q;
    q.open(AdminSql("operator_rights"),
           {{QStringLiteral("bmdm"), dealer_}, {QStringLiteral("czydm"), code_}});
    QSet<QString> codes;
    for (q->First(); !q->Eof(); q->Next())
        codes.insert(q->FieldByName(QStringLiteral("gndm")).AsString().trimmed());
    MarkGranted(Tree, codes);
}

void Tczy_mx_f::PrepareMenu() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    // The root offers both actions whatever its mark, because they then work on the whole tree
    // below it. Another node offers just the one that changes its own mark: an unmarked node can
    // be granted but not revoked.
    const bool root = IsRoot(node), granted = IsGranted(node);
    nAuthorize->setEnabled(root || !granted);
    nUnAuthorize->setEnabled(root || granted);
    nAuthorize->setText(QStringLiteral("授予权限-->") + node->text(0).trimmed());
    nUnAuthorize->setText(QStringLiteral("撤销权限-->") + node->text(0).trimmed());
}

void Tczy_mx_f::nAuthorizeClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    WaitCursor wait;
    // A right code carried by several nodes is stored once.
    const QStringList held = GrantedCodes(Tree);
    // Starts from the codes already marked in the tree and grows with each grant. If two unmarked
    // nodes carry the same code, the first one runs the insert and the second only gets its mark.
    QSet<QString> stored(held.begin(), held.end());
    const auto grant = [this, &stored](QTreeWidgetItem* n) {
        if (IsRoot(n) || IsGranted(n)) return;
        SetGranted(n, true);
        if (stored.contains(RightCodeOf(n))) return;
        stored.insert(RightCodeOf(n));
        execIgnoringErrors("right_grant", {{QStringLiteral("bmdm"), dealer_},
                                           {QStringLiteral("czydm"), code_},
                                           {QStringLiteral("gndm"), RightCodeOf(n)}});
        // Lets the new mark be painted before the next statement runs, so a large branch shows its
        // progress.
        QCoreApplication::processEvents();
    };
    // Ancestors come first, so the path down to the node is granted before the node itself. Those
    // already granted are skipped by the lambda.
    const QList<QTreeWidgetItem*> ancestors = AncestorsBelowRoot(node);
    for (QTreeWidgetItem* a : ancestors)
        grant(a);
    for (QTreeWidgetItem* n : NodeAndBelow(node))
        grant(n);
    ShowInfo(QStringLiteral("授权完成！   "));
}

// Works downwards only: the node and its descendants lose their rights while the ancestors keep
// theirs. Nodes without a mark are skipped and cost no statement.
void Tczy_mx_f::nUnAuthorizeClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    WaitCursor wait;
    for (QTreeWidgetItem* n : NodeAndBelow(node)) {
        if (!IsGranted(n)) continue;
        execIgnoringErrors("right_revoke", {{QStringLiteral("bmdm"), dealer_},
                                            {QStringLiteral("czydm"), code_},
                                            {QStringLiteral("gndm"), RightCodeOf(n)}});
        SetGranted(n, false);
        QCoreApplication::processEvents();
    }
}

// The platform's save: the operator row posted and applied, the outcome told, the form left open.
void Tczy_mx_f::save_btnClick() {
    save();
}

void Tczy_mx_f::bsSkinSpeedButton4Click() {
    AssignOperatorRole();
    // Runs the list's own statement again with its current parameters, so the list picks up the
    // role. A failure is only logged and the form still closes.
    try {
        OpenWith(*master(), master()->CommandText(), master()->Params());
    } catch (const Error&) {
        LogCaught();
    }
    // Switched off before close(), otherwise the form could ask about unsaved data on its way out.
    setCloseQuestionEnabled(false);
    close();
}

// Replaces the operator's rights with those of the operator picked in the chooser. An empty source
// code means nothing was chosen, and then nothing is touched.
void Tczy_mx_f::CopyQx_btnClick() {
    const QString targetDealer = master()->FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
    const QString target = code_;
    Tczy_fzqx_f chooser(this);
    ExecModal(chooser);
    if (chooser.SourceCode.isEmpty() || target.isEmpty()) return;
    // Copying an operator onto itself would only clear and refill the same rights.
    if (!(chooser.SourceDealer == targetDealer && chooser.SourceCode == target)) {
        // One batch, one server transaction: the old rights stay whole unless the new ones are in.
        PrivateQuery q;
        ExecuteWith(q.ds(), AdminSql("rights_clear") + QStringLiteral(";\n") + AdminSql("rights_copy"),
                    {{QStringLiteral("bmdm"), targetDealer},
                     {QStringLiteral("czydm"), target},
                     {QStringLiteral("sbmdm"), chooser.SourceDealer},
                     {QStringLiteral("sczydm"), chooser.SourceCode}});
    }
    // The old marks must go first, because rights the operator no longer holds would otherwise
    // stay marked. This also runs when the source was the operator itself, and then simply
    // re-reads the stored rights.
    ClearMarks(Tree);
    loadRights();
}

} // namespace tarvik
