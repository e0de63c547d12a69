// Operator and role rights on the demo database, checked against what the function trees show the
// operator after a fresh login.

#include "administration/czy.h"
#include "administration/czy_fzqx.h"
#include "administration/czy_mx.h"
#include "administration/jsgl.h"
#include "administration/rightstree.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/login.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/update.h"
#include "platform/data/clientdataset.h"
#include "platform/text/passwordcipher.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/injectfailure.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using Codes = QSet<QString>;

// Looks through the root and everything below it. An empty code gives the root, even if no node
// carries an empty code; an unknown code gives null, which grant and revoke check for.
QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& catalogueCode) {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QList<QTreeWidgetItem*> all = NodeAndBelow(root);
    for (QTreeWidgetItem* n : all)
        if (NodeData(n).CatalogueCode == catalogueCode) return n;
    return catalogueCode.isEmpty() ? root : nullptr;
}

// Enters the text as an input method would. setText would not do, because Qt sends textEdited only
// for input by the user. Everything is selected first, so the new text replaces the old.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QInputMethodEvent input;
    input.setCommitString(text);
    QCoreApplication::sendEvent(edit, &input);
}

// The members are public because the lambdas of the case table reach them through a RightsTest&.
// C++ would refuse that for protected members, even inside a test derived from this class.
class RightsTest : public LoggedInTest {
  public:
    void SetUp() override {
        // The base class goes first: client() is needed for the insert below.
        LoggedInTest::SetUp();
        // 王芳 logs in with "pw" and holds no right yet.
        client().server().exec(
            QStringLiteral(
                "insert into czy_jxs (jxsh, fgsh, czydm, czymc, czymm, czyzw, czyqx, zt, yhje, yyhje) values "
                "('100001', '', '800003', '王芳', '%1', '销售顾问', '1111111111111111111111111111', '1', 0, "
                "0)")
                .arg(EncryptToHex(QStringLiteral("pw"))));
    }
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    // The statement has to name its column c. The result is a set, so neither the order of the
    // rows nor duplicates matter when two results are compared.
    Codes column(const QString& sql) {
        Codes out;
        PrivateQuery q;
        q.open(sql);
        for (q->First(); !q->Eof(); q->Next())
            out.insert(q.text(QStringLiteral("c")));
        return out;
    }
    // What czygn_jxs keeps in gndm is the right code, which the catalogue xtgn_jxs calls qxdm. Its
    // bmdm holds the dealer's number.
    Codes rightsOf(const QString& code) {
        return column(QStringLiteral("select gndm as c from czygn_jxs where bmdm = '100001' and czydm = '%1'")
                          .arg(code));
    }
    int rows(const QString& sql) { return scalar(sql).toInt(); }
    // The rights form of an operator of the list.
    std::unique_ptr<Tczy_mx_f> rightsForm(Tczyf& list, const QString& name) {
        // The rights form takes the operator from the current row of the list, so the row must be
        // found first. The list is passed by pointer and has to live as long as the form.
        EXPECT_TRUE(list.dataSet()->Locate(QStringLiteral("czymc"), name));
        return std::make_unique<Tczy_mx_f>(&list);
    }
    void grant(Tczy_mx_f& form, const QString& catalogueCode) {
        QTreeWidgetItem* node = nodeOf(form.Tree, catalogueCode);
        ASSERT_TRUE(node) << catalogueCode.toStdString();
        // The click works on the current node, so the node is selected first. Each grant ends with
        // a box, which is queued before the click.
        form.Tree->setCurrentItem(node);
        dialogs().expectInfo(QStringLiteral("授权完成！   "));
        form.nAuthorizeClick();
    }
    void revoke(Tczy_mx_f& form, const QString& catalogueCode) {
        QTreeWidgetItem* node = nodeOf(form.Tree, catalogueCode);
        ASSERT_TRUE(node);
        form.Tree->setCurrentItem(node);
        // Unlike a grant, revoking queues no box.
        form.nUnAuthorizeClick();
    }
    // Logs in again as another operator and answers the catalogue codes of the business tree.
    Codes businessTreeAfterLogin(const QString& op, const QString& password) {
        delete loginf;
        // The login may show boxes that have nothing to do with the test, so unexpected ones are
        // let through until it is over.
        dialogs().setLenient(true);
        auto* form = new Tloginf;
        form->Edit_jxsh->setText(QStringLiteral("100001"));
        form->FC_CB->setEditText(QString());
        form->ComboBox_czymc->setEditText(op);
        form->Edit_czymm->setText(password);
        form->Image2Click();
        // Waits for the background threads and then delivers the events they left, while boxes are
        // still let through. Later, a late box would disturb the strict checks.
        TipThread::WaitForAll();
        QCoreApplication::processEvents();
        dialogs().setLenient(false);
        EXPECT_TRUE(form->LoggedIn) << dialogs().texts().join(QStringLiteral("|")).toStdString();
        EXPECT_EQ(OperatorName, op);
        QTreeWidget tree;
        PrivateQuery q;
        // Fills a tree that is never shown, with the part of the catalogue under "B", for the
        // operator now logged in. All its nodes are collected, however deep they are.
        IniCzyGn(QStringLiteral("B"), &tree, &q.ds(), true);
        Codes shown;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            for (QTreeWidgetItem* n : NodeAndBelow(tree.topLevelItem(i)))
                shown.insert(NodeData(n).CatalogueCode);
        return shown;
    }
    // Takes a catalogue code and answers right codes, for the entry itself and everything below
    // it, since a code begins with that of its parent. An empty code leaves just '%' and so gives
    // the whole catalogue.
    Codes below(const QString& catalogueCode) {
        return column(
            QStringLiteral("select qxdm as c from xtgn_jxs where gndm like '%1%'").arg(catalogueCode));
    }
};

} // namespace

TEST_F(RightsTest, GrantsReachAncestorsAndDescendantsAndTheTreesFollowAfterLogin) {
    // The expected rights are a function and not a fixed set, because some of them are read from
    // the catalogue through below() when the case runs.
    struct Case {
        const char* name;
        QStringList grants, revokes; // catalogue codes, in this order; "" is the root
        std::function<Codes(RightsTest&)> rights;
        Codes tree; // catalogue codes of the business tree after a fresh login
    };
    const QVector<Case> cases = {
        {"a leaf brings its parent and grandparent, not the root",
         {"B010101"},
         {},
         [](RightsTest&) {
             // Cutting two digits at a time gives the ancestors: B010101, then B0101, then B01.
             // All three are stored, but the business tree shows only B01 and B0101.
             return Codes{"B01", "B0101", "B010101"};
         },
         {"B01", "B0101"}},
        {"a group brings everything below it",
         {"B0102"},
         {},
         [](RightsTest& t) { return t.below("B0102") + Codes{"B01"}; },
         {"B01", "B0102"}},
        {"revoking a parent takes what is below and keeps its ancestors",
         {"B0102"},
         {"B0102"},
         [](RightsTest&) { return Codes{"B01"}; },
         {"B01"}},
        {"revoking a leaf keeps the rest",
         {"B010101", "B0102"},
         {"B010101"},
         [](RightsTest& t) {
             // B0101 was only brought in by the leaf, yet it stays when the leaf is revoked.
             // Revoking never goes upwards.
             return t.below("B0102") + Codes{"B01", "B0101"};
         },
         {"B01", "B0101", "B0102"}},
        {"the root grants the whole catalogue", {""}, {}, [](RightsTest& t) { return t.below(""); }, {}},
        {"the root revokes the whole catalogue", {""}, {""}, [](RightsTest&) { return Codes{}; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no rights, so what an earlier case left can't help a later one to
        // pass.
        client().server().exec(QStringLiteral("delete from czygn_jxs where czydm = '800003'"));
        // The administrator's session grants.
        {
            // The block closes both forms before the session moves to 王芳. Within it the rights are
            // read back while the form is open: each click stores at once, without a save.
            Tczyf list;
            auto form = rightsForm(list, QStringLiteral("王芳"));
            for (const QString& g : c.grants)
                grant(*form, g);
            for (const QString& r : c.revokes)
                revoke(*form, r);
            EXPECT_EQ(rightsOf(QStringLiteral("800003")), c.rights(*this));
            // The marks show what is stored.
            const QStringList marked = GrantedCodes(form->Tree);
            EXPECT_EQ(Codes(marked.begin(), marked.end()), c.rights(*this));
        }
        Codes expectedTree = c.tree;
        // The tree for the whole catalogue is read from the database: the entries under B with
        // sfcd '1'. The case is picked by the start of its name, so renaming it would leave an
        // empty set as expected.
        if (QString(c.name).startsWith(QStringLiteral("the root grants")))
            expectedTree =
                column(QStringLiteral("select gndm as c from xtgn_jxs where gndm like 'B%' and sfcd = '1'"));
        EXPECT_EQ(businessTreeAfterLogin(QStringLiteral("王芳"), QStringLiteral("pw")), expectedTree);
        // Back to the administrator for the next case.
        businessTreeAfterLogin(QStringLiteral("管理员"), QStringLiteral("admin"));
        client().server().exec(QStringLiteral("update czrz set zt = '0'"));
    }
}

TEST_F(RightsTest, ACopyReplacesTheRightsInOneTransaction) {
    const Codes before = rightsOf(QStringLiteral("800001")), source = rightsOf(QStringLiteral("800002"));
    // The two operators must start with different rights, and the target with some. Otherwise
    // neither a lost right nor a copied one would show.
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(before, source);
    Tczyf list;
    auto form = rightsForm(list, QStringLiteral("张伟"));
    // Finds 李娜 by her family name and confirms the question about overwriting. It is used twice,
    // for the copy that fails and for the one that succeeds.
    const auto chooseLiNa = [&](QDialog& d) {
        auto& chooser = static_cast<Tczy_fzqx_f&>(d);
        chooser.NameEdit->setText(QStringLiteral("李"));
        chooser.search_btnClick();
        ASSERT_EQ(chooser.Rows->RecordCount(), 1);
        dialogs().expectAnswer(QStringLiteral("提示"),
                               QStringLiteral("即将复制操作员【李娜】的权限，原权限将被覆盖，确定继续吗？"),
                               true);
        chooser.xz_btnClick();
    };
    // A constraint the server enforces half-way through the new rights: nothing of the copy stays.
    client().server().exec(QStringLiteral("create trigger refuse_b0401 before insert on czygn_jxs when "
                                          "new.czydm = '800001' and new.gndm = 'B0401' "
                                          "begin select raise(abort, 'refused'); end"));
    dialogs().expectModal(QStringLiteral("czy_fzqx_f"), chooseLiNa);
    dialogs().setLenient(true); // the error box of the failed copy
    // RunAction turns the error of the refused insert into false, so the test can go on and look
    // at the rights.
    EXPECT_FALSE(RunAction({}, [&] { form->CopyQx_btnClick(); }));
    dialogs().setLenient(false);
    // The same set as before means two things: no old right was lost, and none of the rights
    // inserted before B0401 stayed.
    EXPECT_EQ(rightsOf(QStringLiteral("800001")), before);

    client().server().exec(QStringLiteral("drop trigger refuse_b0401"));
    dialogs().expectModal(QStringLiteral("czy_fzqx_f"), chooseLiNa);
    // The same copy with the trigger gone. It is called without RunAction, as no error is expected
    // now.
    form->CopyQx_btnClick();
    EXPECT_EQ(rightsOf(QStringLiteral("800001")), source);
    // The form stayed open through both copies, so its marks must have been drawn again from the
    // new rights.
    const QStringList marked = GrantedCodes(form->Tree);
    EXPECT_EQ(Codes(marked.begin(), marked.end()), source);

    // Copying an operator onto itself keeps its rights.
    dialogs().expectModal(QStringLiteral("czy_fzqx_f"), [&](QDialog& d) {
        auto& chooser = static_cast<Tczy_fzqx_f&>(d);
        chooser.NameEdit->setText(QStringLiteral("张"));
        chooser.search_btnClick();
        dialogs().expectAnswer(QStringLiteral("提示"),
                               QStringLiteral("即将复制操作员【张伟】的权限，原权限将被覆盖，确定继续吗？"),
                               true);
        chooser.xz_btnClick();
    });
    // Source and target are the same rows here. A copy that deleted the target's rights before
    // reading the source's would end with none.
    form->CopyQx_btnClick();
    EXPECT_EQ(rightsOf(QStringLiteral("800001")), source);
}

TEST_F(RightsTest, ARoleAssignmentReplacesEveryRightOfTheOperator) {
    // S0201 is no right of the role 销售顾问. If it is gone at the end, the rights were replaced and
    // not just added to.
    client().server().exec(
        QStringLiteral("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800003', 'S0201')"));
    const QString role =
        scalar(QStringLiteral("select bh from t_js where jxsh = '100001' and mc = '销售顾问'")).toString();
    Tczyf list;
    ASSERT_TRUE(list.dataSet()->Locate(QStringLiteral("czymc"), QStringLiteral("王芳")));
    dialogs().expectModal(QStringLiteral("jsgl_f"), [&](QDialog& d) {
        auto& roles = static_cast<Tjsgl_f&>(d);
        // Opened from the operator list, the dialog serves to choose a role: it can be selected
        // but none can be added. isVisibleTo asks about the button itself, whether or not the
        // dialog is on the screen.
        EXPECT_TRUE(roles.SelectButton->isVisibleTo(&roles));
        EXPECT_FALSE(roles.AddButton->isVisibleTo(&roles));
        roles.Search();
        ASSERT_TRUE(roles.Roles->Locate(QStringLiteral("MC"), QStringLiteral("销售顾问")));
        roles.btn_selectClick();
    });
    // The question and the notice come after the dialog has closed, but they are queued before
    // run(), which doesn't return until all of it is done.
    dialogs().expectAnswer(QStringLiteral("请问"),
                           QStringLiteral("您确定要将操作员【王芳】设置为角色【销售顾问】吗？   "), true);
    dialogs().expectInfo(QStringLiteral("操作员角色设置成功。   "));
    list.OperatorRoleAction->run();
    EXPECT_EQ(
        rightsOf(QStringLiteral("800003")),
        column(QStringLiteral("select qxdm as c from t_jsqx where jxsh = '100001' and jsbh = %1").arg(role)));
    EXPECT_EQ(
        rows(QStringLiteral(
                 "select count(*) from czy_jxs where czydm = '800003' and jsbh = %1 and jsmc = '销售顾问'")
                 .arg(role)),
        1);
    // The expected tree is worked out from the role and the catalogue: the entries under B with
    // sfcd '1' whose right code the role holds.
    EXPECT_EQ(businessTreeAfterLogin(QStringLiteral("王芳"), QStringLiteral("pw")),
              column(QStringLiteral(
                         "select gndm as c from xtgn_jxs where gndm like 'B%' and sfcd = '1' and qxdm in "
                         "(select qxdm as c from t_jsqx where jsbh = %1)")
                         .arg(role)));
}

TEST_F(RightsTest, RoleRightsReachTheRolesOperatorsAndRoleNamesAreUnique) {
    // 张伟 holds 销售顾问, S0202 among its rights, and not S0201.
    ASSERT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0202'"), 1);
    ASSERT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0201'"), 0);
    Tjsgl_f roles;
    roles.Search();
    ASSERT_TRUE(roles.Roles->Locate(QStringLiteral("MC"), QStringLiteral("销售顾问")));
    // The detail form works on the current row of the roles, so the row is put into editing first.
    // For a new role further down, Append takes this place.
    roles.Roles->Edit();
    {
        Tjsgl_mx_f detail(roles);
        // Granting the group S02 also brings S0201 below it. The right goes to the role and at
        // once to 张伟, who holds that role, but not to 李娜, who holds another.
        detail.Tree->setCurrentItem(nodeOf(detail.Tree, QStringLiteral("S02")));
        detail.Grant(true);
        EXPECT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0202'"), 1);
        EXPECT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0201'"), 1);
        EXPECT_EQ(rows("select count(*) from czygn_jxs where czydm = '800002' and gndm = 'S0201'"), 0);
        EXPECT_EQ(rows("select count(*) from t_jsqx t join t_js j on j.bh = t.jsbh where j.mc = '销售顾问' "
                       "and t.qxdm = 'S0201'"),
                  1);
        // Revoking reaches the operators too: 张伟 loses S0202 and keeps its neighbour S0201.
        // Nothing has been saved yet, so both changes were stored by the clicks.
        detail.Tree->setCurrentItem(nodeOf(detail.Tree, QStringLiteral("S0202")));
        detail.Revoke(false);
        EXPECT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0202'"), 0);
        EXPECT_EQ(rows("select count(*) from czygn_jxs where czydm = '800001' and gndm = 'S0201'"), 1);

        // A name already taken by another role is refused; its own name is fine.
        type(detail.NameEdit, QStringLiteral("销售经理"));
        dialogs().expectInfo(QStringLiteral("角色名称已存在。   "));
        detail.btn_saveClick();
        type(detail.NameEdit, QStringLiteral("销售顾问"));
        // No box is queued: the role's own stored name must not be taken for a duplicate.
        detail.btn_saveClick();
        EXPECT_EQ(detail.result(), QDialog::Accepted);
    }

    // A new role stores the marks it was given, and no operator's rights.
    const int operatorRights = rows("select count(*) from czygn_jxs");
    roles.Roles->Append();
    // The new row has no dealer yet, and the list of roles belongs to one, so the number is filled
    // in by hand.
    roles.Roles->FieldByName(QStringLiteral("JXSH")).SetAsString(DealerCode);
    {
        Tjsgl_mx_f detail(roles);
        type(detail.NameEdit, QStringLiteral("试驾专员"));
        detail.Tree->setCurrentItem(nodeOf(detail.Tree, QStringLiteral("B0101")));
        detail.Grant(false);
        detail.btn_saveClick();
        EXPECT_EQ(detail.result(), QDialog::Accepted);
    }
    // Only the marked node is stored: neither its parent B01 nor B010101 below it. An operator's
    // grant of the same node would bring both.
    EXPECT_EQ(column("select t.qxdm as c from t_jsqx t join t_js j on j.bh = t.jsbh where j.mc = '试驾专员'"),
              Codes{"B0101"});
    EXPECT_EQ(rows("select count(*) from czygn_jxs"), operatorRights);

    // Deleting a role leaves its operators' rights alone.
    const Codes lina = rightsOf(QStringLiteral("800002"));
    ASSERT_TRUE(roles.Roles->Locate(QStringLiteral("MC"), QStringLiteral("销售经理")));
    dialogs().expectAnswer(QStringLiteral("请问"), QStringLiteral("您确定要删除角色【销售经理】吗？   "),
                           true);
    roles.btn_delClick();
    EXPECT_EQ(rows("select count(*) from t_js where mc = '销售经理'"), 0);
    // No rights may be left in t_jsqx for a role that is gone.
    EXPECT_EQ(rows("select count(*) from t_jsqx where jsbh not in (select bh from t_js)"), 0);
    EXPECT_EQ(rightsOf(QStringLiteral("800002")), lina);
}

// Two workstations add roles at once over the socket server. A role of the same name that the other
// one stored while the operator's role was still open refuses the operator's save and keeps the
// other's rights as they were; roles of different names each keep the rights they were given.
// The operator's discount limits: a save the server refuses is told with a warning, writes nothing and
// leaves the form open; saved, it is told and the form stays open for the rights.
TEST_F(RightsTest, TheOperatorsLimitsAreSavedOrRefusedWithTheFormLeftOpen) {
    Tczyf list;
    auto form = rightsForm(list, QStringLiteral("王芳"));
    // The limit is changed in the form's own data set, the one that save_btnClick sends to the
    // server.
    ClientDataSet* row = form->master();
    row->Edit();
    row->FieldByName(QStringLiteral("yhje")).SetAsFloat(3000);
    // From here until LiftFailure the server refuses updates of czy_jxs, so the save fails at the
    // server and not in the form.
    InjectFailure(client().server(), backend(), "update", "czy_jxs");
    dialogs().setLenient(true); // the server's own message comes first
    form->save_btnClick();
    dialogs().setLenient(false);
    // At least one box must be there, or last() would have nothing to give. The server's message
    // comes first, so the last one is the form's own.
    ASSERT_FALSE(dialogs().boxes().isEmpty());
    EXPECT_EQ(dialogs().boxes().last().text, QStringLiteral("        保存失败! "));
    EXPECT_EQ(dialogs().boxes().last().icon, MsgIcon::Warning);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from czy_jxs where czymc = '王芳' and yhje = 3000")), 0);
    EXPECT_NE(form->result(), QDialog::Accepted);
    LiftFailure(client().server(), backend(), "update", "czy_jxs");
    dialogs().expectInfo(QStringLiteral("        保存成功! "));
    // The 3000 isn't entered again. The refused save must have kept it in the form, so a second
    // click is enough.
    form->save_btnClick();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from czy_jxs where czymc = '王芳' and yhje = 3000")), 1);
}

// The fixture above with its operator and helpers, but over the socket server. The tests written
// for RightsTest are not repeated; only those that name this class use it.
class RightsOverSocket : public OverSocket<RightsTest> {};

TEST_F(RightsOverSocket, TwoRolesAddedAtOnceEachKeepTheirOwnRights) {
    // A second connection to the same server, so both sides work on one database.
    OtherWorkstation other(client().server());
    // Adds a role in one call, the way the server's procedure takes it: dealer, name and rights
    // together. The first cell of the answer comes back, and an empty one means that no role was
    // added.
    const auto otherAdds = [&](const QString& name, const QString& rights) {
        const DataPacket p = other.connection->getRecords(
            QStringLiteral("dsp_tmp"), QStringLiteral("exec sp_addjs '100001', :mc, '', :rights"),
            {{QStringLiteral("mc"), name}, {QStringLiteral("rights"), rights}});
        return p.rows.isEmpty() ? QString() : p.rows[0][0].toString().trimmed();
    };
    // The rights are found through the role's number and dealer. Had two roles been given one
    // number, B0101 and B0102 would turn up mixed under both names.
    const auto rightsOfRole = [&](const char* name) {
        return column(
            QStringLiteral("select t.qxdm as c from t_jsqx t join t_js j on j.bh = t.jsbh and j.jxsh = "
                           "t.jxsh where j.mc = '%1' order by t.qxdm")
                .arg(QString::fromUtf8(name)));
    };
    Tjsgl_f roles;
    roles.Search();
    for (const char* name : {"试驾专员", "展厅主管"}) {
        SCOPED_TRACE(name);
        roles.Roles->Append();
        roles.Roles->FieldByName(QStringLiteral("JXSH")).SetAsString(DealerCode);
        Tjsgl_mx_f detail(roles);
        type(detail.NameEdit, QString::fromUtf8(name));
        detail.Tree->setCurrentItem(nodeOf(detail.Tree, QStringLiteral("B0101")));
        detail.Grant(false);
        // In the first round the other side stores 试驾专员 while that very name stands unsaved in our
        // form, so our save is refused. In the second we add 展厅主管 and the other side 回访专员, so both
        // are stored.
        const bool same = std::strcmp(name, "试驾专员") == 0;
        EXPECT_FALSE(
            otherAdds(same ? QString::fromUtf8(name) : QStringLiteral("回访专员"), QStringLiteral("B0102"))
                .isEmpty());
        if (same) dialogs().expectInfo(QStringLiteral("角色名称已存在。   "));
        detail.btn_saveClick();
        EXPECT_EQ(detail.result() == QDialog::Accepted, !same);
        // The refused role is still an open new row. It is dropped so that the next round can
        // append its own.
        if (same) roles.Roles->Cancel();
    }
    EXPECT_EQ(rows("select count(*) from t_js where mc = '试驾专员'"), 1);
    // The rights tell whose role was stored: B0102 comes from the other side and B0101 from our
    // form. The refused save must not have added its B0101 here.
    EXPECT_EQ(rightsOfRole("试驾专员"), Codes{"B0102"});
    EXPECT_EQ(rightsOfRole("展厅主管"), Codes{"B0101"});
    EXPECT_EQ(rightsOfRole("回访专员"), Codes{"B0102"});
    // The other workstation's second role of a taken name is refused whole.
    EXPECT_THROW(otherAdds(QStringLiteral("展厅主管"), QStringLiteral("B0103")), ServerError);
    // The procedure must leave nothing behind when it fails, so B0103 may not appear with the role
    // that already had the name.
    EXPECT_EQ(rightsOfRole("展厅主管"), Codes{"B0101"});
}
