/*
 * Shows the dealer's operators as a filtered list and carries out the actions on the selected one,
 * and adds new operators through a small dialog. The list works on the shared data set
 * dm->cds_czygl: buildQuery turns the filter boxes into its query, and the actions read the
 * current row, change the database by named statement or server call, and refresh. The dialog
 * appends to dm->cds_czyxj, which SpeedButton7Click must open beforehand and closes afterwards.
 * Creating an operator takes two steps, first the row and then the password, and the row is
 * deleted again if the second step fails.
 */
#include "administration/czy.h"

#include "administration/adminsql.h"
#include "administration/czy_mx.h"
#include "administration/czyjs.h"
#include "administration/jsgl.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/failurewords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

namespace {

// Reads one field of all rows into a list of trimmed texts. The result of open isn't needed here:
// without rows the loop ends at once and the list stays empty. Fills the filter boxes and the name
// list of the new-operator dialog.
QStringList column(const char* statement, const QString& field, const Params& params = {}) {
    QStringList out;
    PrivateQuery q;
    q.open(AdminSql(statement), params);
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(field).AsString().trimmed();
    return out;
}

// Built anew on each call, so a query gets the DealerCode that holds at that moment.
Params dealer() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

} // namespace

// The base class is given dm->cds_czygl in the initializer list, so the data module must exist
// before this form is created.
Tczyf::Tczyf()
    : ListForm({.formName = QStringLiteral("czyf"),
                .caption = QStringLiteral("操作员管理"),
                .dataSet = dm->cds_czygl,
                .layoutKey = QStringLiteral("czy"),
                .keyFields = QStringLiteral("czydm")}) {
    NameEdit = addFilter(QStringLiteral("姓名"), new QLineEdit);
    PositionBox = addFilter(QStringLiteral("职务"), new QComboBox);
    BranchBox = addFilter(QStringLiteral("网点号"), new QComboBox);
    // buildQuery compares with this same text to mean no filter on the position. If only one of
    // the two places were changed, the list would look for operators whose position is literally
    // this word.
    PositionBox->addItem(QStringLiteral("全部"));
    PositionBox->addItems(column("positions", QStringLiteral("zwmc")));
    BranchBox->addItem(QString());
    BranchBox->addItems(column("branches", QStringLiteral("fgsh"), dealer()));
    if (!BranchCode.isEmpty()) {
        // A branch operator keeps to the own branch.
        BranchBox->setEditable(true);
        // setEditText works only on an editable box, hence the step before it. It also shows the
        // branch when the loaded list doesn't contain it. Once disabled, the box still returns the
        // text to buildQuery, so the filter stays in force.
        BranchBox->setEditText(BranchCode);
        BranchBox->setEnabled(false);
    }

    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells can't be edited in place; changes go through the actions, with their checks and
    // questions.
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"czydm", "操作员代码"},
                        {"czymc", "姓名"},
                        {"czyzw", "职务"},
                        {"jsmc", "角色名称"},
                        {"yhje", "单车优惠额度"},
                        {"yyhje", "月累计优惠额度"},
                        {"rq1", "注册日期"},
                        {"zt", "状态"},
                        {"fgsh", "网点号"},
                        {"fgsjc", "网点简称"}});
    // Changes only how a cell looks; the data set keeps the raw values that the actions compare. A
    // state of 0 is shown in red as 已注销, and any other state, null included, as a blank cell.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        // Lower case makes the comparison independent of how the database spells the column name.
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("zt")) {
            const bool disabled = c.value.toString().trimmed() == QLatin1String("0");
            s.text = disabled ? QStringLiteral("已注销") : QString();
            if (disabled) s.foreground = Qt::red;
        } else if (name == QLatin1String("rq1")) {
            // A date of eight characters gets slashes: 20240315 is split into 2024, 03 and 15 and
            // shown as 2024/03/15. A value of another length is left as it is.
            const QString d = c.value.toString().trimmed();
            if (d.size() == 8)
                s.text = d.left(4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6);
        }
    });
    connect(grid(), &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(dataSet(), QString(), field); });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { search(); });
    RestoreAction = addAction({.caption = QStringLiteral("恢复")}, [this] { SpeedButton9Click(); });
    AddAction = addAction({.caption = QStringLiteral("增加")}, [this] { SpeedButton7Click(); });
    EnableAction = addAction({.caption = QStringLiteral("启用")}, [this] { SpeedButton6Click(); });
    CloseAction = addCloseAction();
    RightsAction = addAction({.caption = QStringLiteral("权限")}, [this] { SpeedButton8Click(); });
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [] {});
    SaveAction->setEnabled(false);
    DisableAction = addAction({.caption = QStringLiteral("注销")}, [this] { SpeedButton4Click(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { del_spbtnClick(); });
    RolesAction = addAction({.caption = QStringLiteral("角色管理")}, [this] { btn_jsClick(); });
    RolesAction->setToolTip(QStringLiteral("角色信息管理"));
    OperatorRoleAction =
        addAction({.caption = QStringLiteral("操作员角色")}, [this] { bsSkinSpeedButton4Click(); });
    OperatorRoleAction->setToolTip(QStringLiteral("设置操作员所属的角色"));
    // Comes last because the query reads the three filter boxes, which must exist by then. It also
    // couldn't run from the ListForm constructor, where a virtual call doesn't yet reach this
    // class's buildQuery.
    search();
}

// Starts from the operators text, which already limits the rows to the dealer, and narrows it by
// name prefix, branch and position. With 王 typed, no branch and 全部 chosen, only the name condition
// is added.
QueryBuilder Tczyf::buildQuery() {
    QueryBuilder q(AdminSql("operators"), dealer());
    q.optional(QStringLiteral("c.czymc like :czymc"), QStringLiteral("czymc"), StartsWith(NameEdit->text()))
        .optional(QStringLiteral("c.fgsh = :fgsh"), QStringLiteral("fgsh"),
                  ValueOrNull(BranchBox->currentText()));
    const QString position = PositionBox->currentText().trimmed();
    if (!position.isEmpty() && position != QStringLiteral("全部"))
        q.where(QStringLiteral("c.czyzw = :czyzw"), {{QStringLiteral("czyzw"), position}});
    q.orderBy(QStringLiteral("c.fgsh, c.rq1"));
    return q;
}

// Guards the actions that need a selected operator. The data set is asked whether it is empty only
// once it is known to be open.
bool Tczyf::hasRows() const {
    return dataSet()->Active() && !dataSet()->IsEmpty();
}

// Reads the row the cursor stands on, so callers check hasRows first. Trimming lets comparisons
// such as zt with "0" hold even if the column is padded with blanks.
QString Tczyf::current(const char* field) const {
    return dataSet()->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

// Shared by disabling, enabling and deleting. The statement may use only :jxsh and :czydm, as
// these are the values bound. A database error ends with the failure message and without a
// refresh, so the list stays as it was; the caption applies to that message only.
void Tczyf::runUpdate(const char* statement, const QString& ok, const QString& failed,
                      const QString& caption) {
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), AdminSql(statement),
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czydm"), current("czydm")}});
    } catch (const Error& e) {
        MessageBox(FailureWords(failed), caption, MsgIcon::Warning);
        return;
    }
    MessageBox(ok, QStringLiteral("提示"), MsgIcon::Information);
    refresh();
}

// Only a state of exactly 0 counts as disabled already and gets a message. A row whose state is
// neither 0 nor 1 can be disabled as well as enabled.
void Tczyf::SpeedButton4Click() {
    if (!hasRows()) return;
    if (current("zt") == QLatin1String("0")) {
        MessageBox(QStringLiteral("该操作员已经注销"), QStringLiteral("注销提示"), MsgIcon::Information);
        return;
    }
    runUpdate("operator_disable", QStringLiteral("        注销成功！       "),
              QStringLiteral("        注销失败！       "), QStringLiteral("提示"));
}

void Tczyf::SpeedButton6Click() {
    if (!hasRows() || current("zt") == QLatin1String("1")) return;
    runUpdate("operator_enable", QStringLiteral("        启用成功!                   "),
              QStringLiteral("        启用失败!                   "), QStringLiteral("提示"));
}

// Asks first, then reads the initial password from the settings, and only then calls the server,
// so a missing setting changes nothing.
void Tczyf::SpeedButton9Click() {
    if (!hasRows()) return;
    const QString name = current("czymc");
    if (MessageBox(QStringLiteral("您确认要恢复(") + name + QStringLiteral(")默认密码？"),
                   QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes)
        return;
    QString initial;
    {
        // The block ends the query's life before the server call that follows.
        PrivateQuery q;
        if (q.open(AdminSql("initial_password"))) initial = q.text(QStringLiteral("mc"));
    }
    if (initial.isEmpty()) {
        // Without an initial password the reset would leave an empty one.
        MessageBox(QStringLiteral("初始密码恢复失败！请联系管理员。        "), QStringLiteral("提示"),
                   MsgIcon::Warning);
        return;
    }
    try {
        // The server stores the initial password in its cipher form.
        QVariantList args{current("czydm"), initial};
        dm->SocketConnection1->call(QStringLiteral("SetOperatorPassword"), args);
    } catch (const Error&) {
        MessageBox(FailureWords(QStringLiteral("初始密码恢复失败！请联系管理员。        ")),
                   QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    // The initial password is the installation's published default, told to the administrator
    // who restores it; the operator's own password is never shown.
    MessageBox(QStringLiteral("密码已经被恢复成初始值 [ ") + initial + QStringLiteral(" ]."),
               QStringLiteral("提示"), MsgIcon::Information);
    refresh();
}

// The administrator is recognized by the name in czymc, not by a code, and the action then returns
// without a message. The statement itself removes only the czy_jxs row and doesn't mention the
// rights in czygn_jxs.
void Tczyf::del_spbtnClick() {
    if (!hasRows() || current("czymc") == QStringLiteral("管理员")) return;
    if (MessageBox(QStringLiteral("您确认要删除操作员(") + current("czymc") + QStringLiteral(")吗？"),
                   QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes)
        return;
    runUpdate("operator_delete", QStringLiteral("        删除成功!                   "),
              QStringLiteral("        删除失败!                   "), QStringLiteral("提示"));
}

// open returns false when no row is found, which here means that every staff member has a login
// already.
void Tczyf::SpeedButton7Click() {
    PrivateQuery q;
    if (!q.open(AdminSql("staff_without_login"), dealer())) {
        MessageBox(QStringLiteral("所有职员都已设置为操作员了，不能再新增操作员！"), QStringLiteral("提示"),
                   MsgIcon::Information);
        return;
    }
    // The condition 1=0 yields the columns without any row. The dialog needs the data set open in
    // this way, because its save appends to it.
    OpenWith(*dm->cds_czyxj, AdminSql("operator_empty"));
    Tczyxjf dialog(this);
    const bool saved = ExecModal(dialog) == QDialog::Accepted;
    // Runs whether the dialog was saved or cancelled, so the next use starts from a newly opened,
    // empty data set.
    dm->cds_czyxj->Close();
    if (saved) refresh();
}

void Tczyf::SpeedButton8Click() {
    if (!hasRows()) return;
    Tczy_mx_f form(this);
    ExecModal(form);
}

void Tczyf::btn_jsClick() {
    ShowRoleList(QStringLiteral("wh"));
}

// The list is read again whatever came of the role dialog. An error in that refresh is only
// logged, while one from AssignOperatorRole still reaches the caller.
void Tczyf::bsSkinSpeedButton4Click() {
    AssignOperatorRole();
    try {
        refresh();
    } catch (...) {
        LogCaught();
    }
}

// ---------------------------------------------------------------- new operator

Tczyxjf::Tczyxjf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("czyxjf"));
    setWindowTitle(QStringLiteral("操作员"));
    auto* grid = new QGridLayout(this);
    NameBox = new DBComboBox;
    NameBox->setObjectName(QStringLiteral("czymc"));
    NameBox->setEditable(true);
    // The names come from a function and not from a fixed list, so whenever it runs it leaves out
    // staff who have received a login in the meantime. The box is editable, which is why the save
    // checks the typed name again.
    NameBox->setDropDownFill([] { return column("staff_without_login", QStringLiteral("zymc"), dealer()); });
    PasswordEdit = new QLineEdit;
    PasswordEdit->setObjectName(QStringLiteral("czymm"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("*姓名")), 0, 0);
    grid->addWidget(NameBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("*密码")), 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    auto* close = new QPushButton(QStringLiteral("退出"));
    auto* save = new QPushButton(QStringLiteral("保存"));
    grid->addWidget(close, 2, 0);
    grid->addWidget(save, 2, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The button isn't tied to accept: the dialog closes only when the save reaches its end, and
    // after a failed check or save it stays open with the input kept.
    connect(save, &QPushButton::clicked, this, [this] { RunAction({}, [this] { SpeedButton3bClick(); }); });
    connect(NameBox, &DBComboBox::valueChosen, this, [this] { PasswordEdit->setFocus(); });
}

// Gives an empty text when no staff member of this dealer has the name; the save takes that as a
// reason to stop.
QString Tczyxjf::get_czydm(const QString& name) {
    PrivateQuery q;
    if (!q.open(AdminSql("staff_of_name"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zymc"), name}}))
        return QString();
    return q.text(QStringLiteral("zydm"));
}

// Nothing is written until name, password and staff code are all there. The row is stored before
// the password is set, as the password call names the operator by the code in that row.
void Tczyxjf::SpeedButton3bClick() {
    const QString name = NameBox->text().trimmed();
    if (name.isEmpty()) {
        MessageBox(QStringLiteral("请输入操作员姓名"), QStringLiteral("提示"), MsgIcon::Information);
        NameBox->setFocus();
        return;
    }
    // Blanks at either end are dropped before the password is checked and sent, so one made only
    // of blanks counts as missing.
    const QString password = PasswordEdit->text().trimmed();
    if (password.isEmpty()) {
        MessageBox(QStringLiteral("请输入操作员密码，请输入密码"), QStringLiteral("提示"),
                   MsgIcon::Information);
        PasswordEdit->setFocus();
        return;
    }
    // The operator's code is the staff member's: a typed name that is no staff member has none, and an
    // operator without a code could not be told from another such one at the login.
    const QString code = get_czydm(name);
    if (code.isEmpty()) {
        MessageBox(QStringLiteral("【%1】不是本单位的职员，请从列表中选择操作员姓名！").arg(name),
                   QStringLiteral("提示"), MsgIcon::Information);
        NameBox->setFocus();
        return;
    }
    QString branch, position;
    // Branch and position are extras: if this lookup fails, the error is logged and the operator
    // is created with both left blank.
    try {
        PrivateQuery q;
        if (q.open(AdminSql("staff_of_name"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zymc"), name}})) {
            branch = q.text(QStringLiteral("fgsh"));
            position = q.text(QStringLiteral("zw"));
        }
    } catch (const Error&) {
        LogCaught();
    }
    QString today;
    // The registration date comes from the server, so a wrong clock on the workstation doesn't
    // matter.
    GetServerDate(&today, nullptr);
    ClientDataSet* ds = dm->cds_czyxj;
    ds->Append();
    ds->FieldByName(QStringLiteral("czydm")).SetAsString(code);
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("czymc")).SetAsString(name);
    // The server writes the password in its cipher form once the row is stored; until then the
    // row holds a text that no password gives.
    ds->FieldByName(QStringLiteral("czymm")).SetAsString(QStringLiteral("-"));
    ds->FieldByName(QStringLiteral("rq1")).SetAsString(today);
    ds->FieldByName(QStringLiteral("czyqx")).SetAsString(QString(28, QLatin1Char('1')));
    // The same value that operator_enable writes, so a new operator starts enabled.
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    ds->FieldByName(QStringLiteral("yhje")).SetAsFloat(0);
    ds->FieldByName(QStringLiteral("fgsh")).SetAsString(branch);
    ds->FieldByName(QStringLiteral("czyzw")).SetAsString(position);
    ds->Post();
    // The 0 allows no errors, and the result is the number of rows refused; anything above 0 means
    // the operator wasn't stored.
    if (ds->ApplyUpdates(0) > 0) {
        MessageBox(QStringLiteral(" 操作员信息保存失败！ "), QStringLiteral("提示"), MsgIcon::Warning);
        // Drops the refused row from the pending changes. Otherwise a second try in the open
        // dialog would send it again beside the new one.
        ds->CancelUpdates();
        return;
    }
    try {
        QVariantList args{code, password};
        dm->SocketConnection1->call(QStringLiteral("SetOperatorPassword"), args);
    } catch (const Error&) {
        // An operator without a password is taken back.
        try {
            // Has its own try, so that an error while deleting is logged and the user still gets
            // the failure message below.
            PrivateQuery q;
            ExecuteWith(q.ds(), AdminSql("operator_delete"),
                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("czydm"), code}});
        } catch (const Error&) {
            LogCaught();
        }
        MessageBox(FailureWords(QStringLiteral(" 操作员信息保存失败！ ")), QStringLiteral("提示"),
                   MsgIcon::Warning);
        return;
    }
    MessageBox(QStringLiteral(" 操作员信息保存成功！"), QStringLiteral("提示"), MsgIcon::Information);
    // SpeedButton7Click takes this result as its sign to refresh the list.
    accept(); // the list refreshes itself
}

} // namespace tarvik
