// The salespeople list and its dialog: whole-value filters, names only from the dealer's sales staff,
// the first row of a repeated name changed, deletion.
#include "core/datam.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/xsy.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the salespeople list and its dialog against the test database, checking both what the
// list shows and which row a save writes. Each test first replaces the contents of jxs_xsy, then
// builds the list, which searches as it opens. names() reads the result by walking dm->cds_xsy,
// the dataset that also holds the list's current row, so a call leaves that dataset at its end.
// Dialog scripts and expected messages are queued before the action that brings them up, because
// they are consumed while the action runs.
class Salespeople : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        // The registration call takes no argument, so the registry has to be set first for the
        // forms to land in r.
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    static QStringList names() {
        QStringList out;
        ClientDataSet* ds = dm->cds_xsy;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "xsy") + QLatin1Char('/') + OrgText(ds, "lxdh");
        return out;
    }
};

} // namespace

TEST_F(Salespeople, TheFiltersMatchWholeValuesOnly) {
    // The row of dealer 100002 must stay out of every result, since the session belongs to dealer
    // 100001.
    exec(QStringLiteral("delete from jxs_xsy; insert into jxs_xsy (jxsh, xsy, lxdh, fgsh) values "
                        "('100001', '张伟', '13800000001', ''), ('100001', '王芳', '13800000003', ''), "
                        "('100002', '别家', '13800000009', '')"));
    Txsyf list;
    EXPECT_EQ(names(), (QStringList{S("张伟/13800000001"), S("王芳/13800000003")})) << "searched when opened";
    struct Case {
        const char* name;
        const char* phone;
        QStringList expected;
    };
    // Part of a value finds nothing: "张" does not find 张伟, and ten digits do not find an
    // eleven-digit number. Two filled boxes must both match the same row, so 张伟 with 王芳's number
    // gives an empty list.
    const Case cases[] = {
        {"张", "", {}},
        {"张伟", "", {S("张伟/13800000001")}},
        {"", "1380000000", {}},
        {"", "13800000003", {S("王芳/13800000003")}},
        {"张伟", "13800000003", {}},
        {"别家", "", {}},
    };
    // One list serves all the cases, so both boxes are set each time, even to empty; otherwise the
    // previous case's filter would still apply.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.phone);
        list.NameEdit->setText(S(c.name));
        list.PhoneEdit->setText(S(c.phone));
        list.SearchAction->run();
        EXPECT_EQ(names(), c.expected);
    }
}

TEST_F(Salespeople, ANewOneIsChosenFromTheSalesStaffAndBothBoxesAreNeeded) {
    exec(QStringLiteral("delete from jxs_xsy"));
    // Two rows that must not be offered, each for one reason: 站员 has the right dealer but zbbz
    // '1', 别家员工 has zbbz '2' but another dealer.
    exec(QStringLiteral("insert into zyxx (fwzh, zydm, zbbz, zymc) values ('100001', 'W1', '1', '站员'), "
                        "('100002', '800001', '2', '别家员工')"));
    Txsyf list;
    dialogs().expectModal(QStringLiteral("xsyxjf"), [&](QDialog& d) {
        auto& dialog = static_cast<Txsyxjf&>(d);
        EXPECT_EQ(dialog.windowTitle(), S("新增销售员"));
        dialog.NameBox->showPopup();
        QStringList offered;
        for (int i = 0; i < dialog.NameBox->count(); ++i)
            offered << dialog.NameBox->itemText(i);
        dialog.NameBox->hidePopup();
        EXPECT_TRUE(offered.contains(S("李娜")));
        EXPECT_FALSE(offered.contains(S("站员"))) << "not a sales staff row";
        EXPECT_FALSE(offered.contains(S("别家员工"))) << "another dealer's";
        EXPECT_FALSE(dialog.NameBox->isEditable());
        // Refused twice: first with both boxes empty, then with a name but no phone. The dialog
        // stays open in between, so the same script can go on to the valid save.
        dialogs().expect(S("提示"), S("  请输入完整信息。    "));
        dialog.SaveAction->run();
        dialog.NameBox->setCurrentIndex(dialog.NameBox->findText(S("李娜")));
        dialogs().expect(S("提示"), S("  请输入完整信息。    "));
        dialog.SaveAction->run();
        // The blanks around the number are trimmed by the save, as the list's "李娜/13800000002"
        // shows below.
        dialog.PhoneEdit->setText(S(" 13800000002 "));
        dialogs().expect(S("提示"), S("  保存成功。            "));
        dialog.SaveAction->run();
    });
    list.AddAction->run();
    EXPECT_EQ(names(), QStringList{S("李娜/13800000002")}) << "the list searched again";
}

TEST_F(Salespeople, AChangeTakesTheFirstRowOfTheNameAndADeletionAsksFirst) {
    exec(QStringLiteral("delete from jxs_xsy; insert into jxs_xsy (jxsh, xsy, lxdh, fgsh) values "
                        "('100001', '张伟', '111', ''), ('100001', '张伟', '222', '')"));
    Txsyf list;
    // Standing on the second row makes the difference visible: the dialog shows 222, the current
    // row, while the save writes to the first row named 张伟. So 111 becomes 333 and 222 stays.
    dm->cds_xsy->Last();
    dialogs().expectModal(QStringLiteral("xsyxjf"), [&](QDialog& d) {
        auto& dialog = static_cast<Txsyxjf&>(d);
        EXPECT_EQ(dialog.windowTitle(), S("销售员信息修改"));
        EXPECT_EQ(dialog.NameBox->text(), S("张伟"));
        EXPECT_EQ(dialog.PhoneEdit->text(), S("222"));
        dialog.PhoneEdit->setText(S("333"));
        dialogs().expect(S("提示"), S("  保存成功。            "));
        dialog.SaveAction->run();
    });
    list.ChangeAction->run();
    EXPECT_EQ(names().size(), 2);
    EXPECT_TRUE(names().contains(S("张伟/333")));
    EXPECT_TRUE(names().contains(S("张伟/222")));

    // Answering no must leave both rows; only the second run, answered yes, deletes one and
    // reports it.
    dialogs().expectAnswer(S("提示"), S("  确认要删除此销售员吗？  "), false);
    list.DeleteAction->run();
    EXPECT_EQ(names().size(), 2);
    dialogs().expectAnswer(S("提示"), S("  确认要删除此销售员吗？  "), true);
    dialogs().expect(S("提示"), S("  删除成功。      "));
    list.DeleteAction->run();
    EXPECT_EQ(names().size(), 1);
}
