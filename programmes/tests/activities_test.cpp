// The market-activity applications on the head-office connection: the list's search, the editor's
// checks in their order, the items and the totals, attachments, the review-state table, reviews,
// undo and sign-offs, deleting with the items, the print of one site, and an application that the
// server refuses half-way.
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackftp.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "programmes/schdml.h"
#include "programmes/schdml_new.h"
#include "programmes/tests/planfixture.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture that drives the list and the editor as an operator would. A test opens the list,
// searches, stands on an application and runs a script inside the modal editor. The editor works
// on the list's own record sets, so tests read pending values through `list->cds_schdml` and
// stored ones through SQL. Dialogs are announced to `dialogs()` before the action that raises
// them, because a modal call does not return until its dialog is done.
class Activities : public PlanForms {
  protected:
    // Creates the list by its class name through the form registry, not its constructor. The
    // caller owns the form and deletes it at the end of the test.
    Tschdmlf* openList() {
        auto* list = qobject_cast<Tschdmlf*>(Forms().create(QStringLiteral("Tschdmlf")));
        list->show();
        return list;
    }
    // Searches with the dates the form opens with, 20261201 to 20261217. All seven of the dealer's
    // applications used in these tests lie in that range, so `standOn` can reach them.
    Tschdmlf* searched() {
        Tschdmlf* list = openList();
        list->SearchAction->run();
        return list;
    }
    // Makes the application current, which is the one the editor, the deletion and the sign-offs
    // work on. A fatal assertion here leaves this helper but not the calling test, which would go
    // on with the row that was current before.
    static void standOn(Tschdmlf* list, const char* zyh) {
        ASSERT_TRUE(list->cds_schdml->Locate(QStringLiteral("zyh"), QString::fromLatin1(zyh))) << zyh;
    }
    // Runs 新建 or 打开 and the script inside the editor.
    void inEditor(Tschdmlf* list, bool isNew, const std::function<void(Tschdml_newf&)>& script) {
        // The script runs inside the modal loop, so its own assertions say nothing if the editor
        // never opens. The flag turns that case into a failure.
        bool ran = false;
        dialogs().expectModal(QStringLiteral("tarvik::Tschdml_newf"), [&](QDialog& d) {
            ran = true;
            // The cast is unchecked. It rests on the class name given to `expectModal`, so the two
            // must be changed together.
            script(static_cast<Tschdml_newf&>(d));
        });
        (isNew ? list->NewAction : list->OpenAction)->run();
        EXPECT_TRUE(ran);
    }
    // Types into the editor's control of a field.
    template <class W = QLineEdit> static W* box(QWidget& form, const char* field) {
        // Editor controls carry the name of their database field as object name, which is how they
        // are found. A function that returns a value cannot use a fatal assertion, so a missing
        // control is reported and null comes back; callers that go on to use it must check.
        W* w = form.findChild<W*>(QLatin1String(field));
        EXPECT_TRUE(w) << field;
        return w;
    }
    // As the operator would: a choice from a pick list (its list filled first), typing into an edit.
    static void type(QWidget& form, const char* field, const char* value) {
        // A pick list fills when its popup opens, so it is opened and closed before the text is
        // looked up. Without that, `findText` would search an empty or outdated list and give -1.
        if (auto* combo = form.findChild<DBComboBox*>(QLatin1String(field))) {
            combo->showPopup();
            combo->hidePopup();
            const int i = combo->findText(U(value));
            ASSERT_GE(i, 0) << field << " " << value;
            combo->setCurrentIndex(i);
            // Qt emits `activated` for a user's choice and not for `setCurrentIndex`, so it is
            // emitted by hand; otherwise handlers waiting for the operator's choice would not run.
            emit combo->activated(i);
            return;
        }
        QLineEdit* edit = box(form, field);
        ASSERT_TRUE(edit);
        edit->setText(U(value));
        // `setText` emits `textChanged` but not `textEdited`. Emitting it makes the change count
        // as typing, which is what carries the value into the record.
        emit edit->textEdited(edit->text());
    }
    // What every application needs to be saved.
    static void fill(Tschdml_newf& e) {
        // The order matters for the class and the type: the type's choices follow the class, and
        // choosing a class clears the type, so `xmfl` comes before `xmlx`. A first share of 100
        // satisfies the sum check with the other two shares left untouched.
        type(e, "hdzt", "元旦试驾会");
        type(e, "ksrq", "20261230");
        type(e, "jsrq", "20261231");
        type(e, "zjcch", "自主策划执行");
        type(e, "xmfl", "活动");
        type(e, "xmlx", "试驾会");
        type(e, "jezb1", "100");
    }
    // One item through the item dialog, saved.
    void addItem(Tschdml_newf& e, const char* price, const char* quantity, const char* times,
                 const char* fee) {
        // Fills the dialog for one item and saves it. The amount comes from price, quantity and
        // times: 12.5, 2 and 3 give 75. The script is registered first because `openItem` blocks
        // until the dialog closes.
        dialogs().expectModal(QStringLiteral("tarvik::Tschdnrf"), [&](QDialog& d) {
            type(d, "lb", "场地");
            type(d, "mc", "展厅布置");
            type(d, "dj", price);
            type(d, "sl", quantity);
            type(d, "cs", times);
            type(d, "sffwf", fee);
            static_cast<Tschdnrf&>(d).SaveAction->trigger();
        });
        // On an empty list `openItem(false)` already starts a new item. Once there is one, `add`
        // must be set, or the dialog would open on the current item and the second call would
        // overwrite the first.
        e.openItem(!e.ItemGrid->dataSet()->IsEmpty());
    }
    // Reads one column of the stored application by SQL, so changes still pending in the editor
    // are not seen. Tests use it to tell what was saved from what was merely typed.
    QString row(const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from schdml where zyh = '%2'")
                        .arg(QLatin1String(column), QLatin1String(zyh)));
    }
    void useFtp(LoopbackFtpServer& server) { UseAttachmentServer(server.port()); }
    // The FTP port and the site's company name live outside the fixture and would carry over into
    // the next test, so they go back to 21 and to empty. `dm` is tested first, as it may be null
    // when the set-up did not get that far.
    void TearDown() override {
        if (dm) dm->FtpPort = 21;
        SiteCompanyName.clear();
        PlanForms::TearDown();
    }
    // Holds the local files chosen as attachments; the folder is removed with the fixture.
    QTemporaryDir dir_;
};

// Runs the search over several filters and then checks how the stored status and result codes are
// shown in the list.
TEST_F(Activities, TheListFindsTheDealersApplicationsByDateAndName) {
    Tschdmlf* list = openList();
    // The range starts at the first of the month and ends on the day the tests run at, 17 December
    // 2026, the same day that saves and reviews are stamped with.
    EXPECT_EQ(list->DateFrom->value(), QStringLiteral("20261201"));
    EXPECT_EQ(list->DateTo->value(), QStringLiteral("20261217"));
    // A row of another dealer whose date and name both match the filters below. It must be missing
    // from the full range and from the search for 试驾, which shows that the search is bound to the
    // dealer.
    exec(U("insert into schdml (jxsh, zyh, hdzt, sqrq, zt) values ('100002', '0261299999', '别家的试驾', "
           "'20261205', '1')"));
    struct Case {
        const char *from, *to, *name;
        QStringList found;
    };
    // The cases cover the full range, a narrower one, a name with blanks around it and a wildcard
    // character. The blanks are ignored: " 试驾 " finds two applications.
    const Case cases[] = {
        {"20261201",
         "20261217",
         "",
         {"0261200001", "0261200002", "0261200003", "0261200004", "0261200005", "0261200006", "0261200007"}},
        {"20261205", "20261210", "", {"0261200001", "0261200002", "0261200003"}},
        {"20261201", "20261217", " 试驾 ", {"0261200002", "0261200007"}},
        // The name is matched literally.
        {"20261201", "20261217", "%", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->DateFrom->setValue(QLatin1String(c.from));
        list->DateTo->setValue(QLatin1String(c.to));
        list->NameBox->setText(U(c.name));
        list->SearchAction->run();
        // Both sides are compared in sorted order, so the test does not depend on the order in
        // which the server returns the rows.
        QStringList got = column(list->cds_schdml, "zyh");
        got.sort();
        EXPECT_EQ(got, c.found);
        EXPECT_EQ(list->ResultLabel->text(), QStringLiteral("共检索到【 %1 】份纪录").arg(c.found.size()));
        EXPECT_TRUE(list->WaitLabel->text().isEmpty());
    }
    // The last case searched for "%" and found nothing. The name is cleared and the search
    // repeated so that the seven applications are there to stand on.
    list->NameBox->clear();
    list->DateFrom->setValue(QStringLiteral("20261201"));
    list->SearchAction->run();
    // `DisplayText` gives the wording for a stored code. The second entry has a failed result
    // beside an unreviewed status: a refusal at the general manager's level sets the status back
    // to "1" but keeps the result, so the two columns can differ like this.
    const struct {
        const char *zyh, *status, *result;
    } labels[] = {{"0261200001", "部门经理未审核", ""},     {"0261200003", "部门经理未审核", "未通过"},
                  {"0261200002", "部门经理已审核", "通过"}, {"0261200004", "总经理已审核", "通过"},
                  {"0261200005", "市场部已审核", "通过"},   {"0261200006", "已完成", "通过"},
                  {"0261200007", "已结算", "通过"}};
    for (const auto& l : labels) {
        standOn(list, l.zyh);
        EXPECT_EQ(list->cds_schdml->FieldByName(QStringLiteral("zt")).DisplayText(), U(l.status)) << l.zyh;
        EXPECT_EQ(list->cds_schdml->FieldByName(QStringLiteral("shjg")).DisplayText(), U(l.result)) << l.zyh;
    }
    delete list;
}

// Saves again and again while the form is being filled, so that each refusal can be tied to one
// field, and then tries the cost shares.
TEST_F(Activities, TheSaveChecksItsFieldsInOrderAndTheSharesMakeAHundred) {
    Tschdmlf* list = searched();
    inEditor(list, true, [&](Tschdml_newf& e) {
        // A new application has no class yet, so none of the class pages shows, nor does the costs
        // page.
        EXPECT_FALSE(e.Pages->isTabVisible(1) || e.Pages->isTabVisible(2) || e.Pages->isTabVisible(3) ||
                     e.Pages->isTabVisible(4));
        const std::pair<const char*, const char*> steps[] = {
            {"hdzt", "元旦试驾会"},    {"ksrq", "20261230"}, {"jsrq", "20261231"},
            {"zjcch", "自主策划执行"}, {"xmfl", "活动"},     {"xmlx", "试驾会"}};
        const char* labels[] = {"项目名称", "开始日期", "结束日期", "主机厂角色", "项目分类", "项目类型"};
        // Each round saves before filling field `i`, while the fields before it are filled. The
        // message must therefore name exactly that field: in round 0 项目名称, in round 1 开始日期.
        // Changing the order of the editor's checks breaks this loop.
        for (int i = 0; i < 6; ++i) {
            dialogs().expectInfo(U(labels[i]) + U("不能为空"));
            e.SaveAction->trigger();
            type(e, steps[i].first, steps[i].second);
        }
        // The class shows its page and its suppliers.
        EXPECT_TRUE(e.Pages->isTabVisible(2));
        EXPECT_FALSE(e.Pages->isTabVisible(1));
        // 50 + 30 + 30 is 110 and is refused. The second case is refused although 50 and 50 make a
        // hundred, because the first share is blank. 33.5 + 33.25 + 33.25 is exactly 100, which
        // shows that fractions are accepted.
        const struct {
            const char *a, *b, *c;
            bool passes;
        } shares[] = {{"50", "30", "30", false}, {"", "50", "50", false}, {"33.5", "33.25", "33.25", true}};
        for (const auto& s : shares) {
            SCOPED_TRACE(s.a);
            type(e, "jezb1", s.a);
            type(e, "jezb2", s.b);
            type(e, "jezb3", s.c);
            if (s.passes) {
                dialogs().expectInfo(U("信息保存成功。"));
            } else {
                dialogs().expectInfo(U("三个比率加起来不等于100%"));
            }
            e.SaveAction->trigger();
        }
    });
    // The condition includes columns the test never typed: the status "1", the operator, the date
    // of application and the dealer are filled in by the program. A count of one also shows that
    // the refused attempts left no rows behind.
    EXPECT_EQ(
        count(U("select count(*) from schdml where hdzt = '元旦试驾会' and jezb1 = 33.5 and zt = '1' and "
                "czymc = '管理员' and sqrq = '20261217' and jxsh = '100001'")),
        1);
    delete list;
}

// Follows what depends on the class: the page shown, the suppliers offered, the types offered and
// the values cleared when it changes. Then it checks the price worked out from list price and
// discount.
TEST_F(Activities, SuppliersAndTypesFollowTheClassAndPricesTheDiscount) {
    Tschdmlf* list = searched();
    inEditor(list, true, [&](Tschdml_newf& e) {
        type(e, "xmfl", "物料");
        EXPECT_TRUE(e.Pages->isTabVisible(3));
        // The suppliers are filled into the list belonging to the class; the list for events stays
        // empty. Names are sorted because their order is not part of the check.
        QStringList names;
        for (int i = 0; i < e.MaterialSuppliers->count(); ++i)
            names << e.MaterialSuppliers->item(i)->text();
        names.sort();
        EXPECT_EQ(names, (QStringList{U("西湖礼品公司"), U("钱塘印务")}));
        EXPECT_EQ(e.EventSuppliers->count(), 0);
        // Ticking a supplier writes into the record at once. The ticked names are kept in `gysxz`
        // separated by commas, so two ticks split into two parts.
        for (int i = 0; i < e.MaterialSuppliers->count(); ++i)
            e.MaterialSuppliers->item(i)->setCheckState(Qt::Checked);
        EXPECT_EQ(
            list->cds_schdml->FieldByName(QStringLiteral("gysxz")).AsString().split(QLatin1Char(',')).size(),
            2);
        // The type list is filled on opening, from the class chosen at that moment, so the popup
        // is opened before the entries are counted.
        e.TypeBox->showPopup();
        QStringList types;
        for (int i = 0; i < e.TypeBox->count(); ++i)
            types << e.TypeBox->itemText(i);
        types.sort();
        EXPECT_EQ(types, (QStringList{U("宣传单页"), U("礼品")}));
        e.TypeBox->hidePopup();
        // Typed characters choose nothing.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, U("活"));
        QApplication::sendEvent(e.ClassBox, &typed);
        EXPECT_EQ(e.ClassBox->currentText(), U("物料"));
        // Another class clears the type and the suppliers.
        type(e, "xmlx", "礼品");
        type(e, "xmfl", "广告");
        EXPECT_TRUE(list->cds_schdml->FieldByName(QStringLiteral("xmlx")).AsString().isEmpty());
        EXPECT_TRUE(list->cds_schdml->FieldByName(QStringLiteral("gysxz")).AsString().isEmpty());
        EXPECT_TRUE(e.Pages->isTabVisible(1));
        EXPECT_FALSE(e.Pages->isTabVisible(3));
        // The advertisement's price.
        type(e, "ggklj", "1000");
        type(e, "ggzk", "85");
        EXPECT_TRUE(e.checkPrice());
        EXPECT_DOUBLE_EQ(list->cds_schdml->FieldByName(QStringLiteral("ggsj")).AsFloat(), 850);
        // A discount above 100 is refused and the price is not worked out again: it stays at 850
        // and does not become 1010.
        type(e, "ggzk", "101");
        dialogs().expectInfo(U("折扣不能大于100%。"));
        EXPECT_FALSE(e.checkPrice());
        EXPECT_DOUBLE_EQ(list->cds_schdml->FieldByName(QStringLiteral("ggsj")).AsFloat(), 850);
        // The record has unsaved changes, so closing asks first. The answer is queued before
        // `reject`, which raises the question, and Yes drops the changes.
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbYes);
        e.reject();
    });
    delete list;
}

// Takes two items from the dialog's checks to the stored rows and follows the totals of the
// application.
TEST_F(Activities, ItemsAreCheckedTotalledAndSavedWithTheNewApplication) {
    Tschdmlf* list = searched();
    inEditor(list, true, [&](Tschdml_newf& e) {
        fill(e);
        // The item dialog's checks in their order.
        dialogs().expectModal(QStringLiteral("tarvik::Tschdnrf"), [&](QDialog& d) {
            auto& item = static_cast<Tschdnrf&>(d);
            const std::pair<const char*, const char*> steps[] = {
                {"lb", "场地"}, {"mc", "展厅布置"}, {"dj", "12.5"}, {"sl", "2"}, {"cs", "3"}};
            // These labels follow the order of the dialog's checks and run parallel to `steps`. As
            // in the editor's test, each save happens before its field is filled, so the message
            // points at the first one still empty.
            const char* labels[] = {"类别", "项目名称", "单价", "数量", "天/次"};
            for (int i = 0; i < 5; ++i) {
                dialogs().expectInfo(U(labels[i]) + U("不能为空"));
                item.SaveAction->trigger();
                type(d, steps[i].first, steps[i].second);
            }
            // The service-fee choice is checked last and has its own wording instead of the shared
            // "不能为空". Once it is chosen the same button saves and the dialog closes.
            dialogs().expectInfo(U("请选择是否有服务费"));
            item.SaveAction->trigger();
            type(d, "sffwf", "是");
            item.SaveAction->trigger();
        });
        e.openItem();
        ClientDataSet* items = list->cds_schdnr;
        EXPECT_EQ(items->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(items->FieldByName(QStringLiteral("ysje")).AsFloat(), 75);
        addItem(e, "100", "1", "1", "否");
        EXPECT_EQ(items->RecordCount(), 2);
        // The rates for service fee and tax are set straight in the record set. With 10 and 6 the
        // fee and the tax come out as different amounts, so a mix-up of the two would show.
        list->cds_schdml->FieldByName(QStringLiteral("fwfl")).SetAsFloat(10);
        list->cds_schdml->FieldByName(QStringLiteral("yssl")).SetAsFloat(6);
        dialogs().expectInfo(U("信息保存成功。"));
        e.SaveAction->trigger();
    });
    // The number was not typed: the test finds it by the application's name and uses it to look up
    // the totals and the items.
    const QString zyh = text(U("select zyh from schdml where hdzt = '元旦试驾会'"));
    EXPECT_EQ(zyh.size(), 10);
    EXPECT_TRUE(zyh.startsWith(QStringLiteral("02612"))) << zyh.toStdString();
    // The items add up to 75 + 100 = 175. The fee is 10% of the one item marked 是, 7.5. The tax is
    // 6% of 175, 10.5, with the fee left out of its base. The total is 175 + 7.5 + 10.5 = 193.
    EXPECT_EQ(rows(QStringLiteral("select ysjehj, fwf, ysse, yszje from schdml where zyh = '%1'").arg(zyh)),
              QStringLiteral("175|7.5|10.5|193"));
    // Both items carry the dealer and the new application's number, and are numbered from 1 in the
    // order they were entered.
    EXPECT_EQ(rows(QStringLiteral(
                       "select bh, ysje, sffwf from schdnr where jxsh = '100001' and zyh = '%1' order by bh")
                       .arg(zyh),
                   QStringLiteral(":")),
              U("1:75:是,2:100:否"));
    delete list;
}

TEST_F(Activities, ASecondSaveRenumbersTheItemsKeepsItsNumberAndUploadsOnlyChosenFiles) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    // Gives the application items numbered 2, 5 and 9, so that renumbering has gaps to close, and
    // two attachments that were not chosen in this editor: one already stored on the server and
    // one that names a network share.
    exec(U("update schdnr set bh = 5 where zyh = '0261200003';"
           "insert into schdnr (jxsh, zyh, bh, lb, mc, cs, dj, sl, ysje, sffwf) values "
           "('100001', '0261200003', 2, '印刷', '海报', 1, 10, 10, 100, '否'), "
           "('100001', '0261200003', 9, '运输', '配送', 1, 200, 1, 200, '否');"
           "update schdml set url = 'fj/SCHD/SCHD20261208090000.pdf', url1 = '\\\\files\\share\\单页.pdf' "
           "where zyh = '0261200003'"));
    QFile local(dir_.filePath(U("报价单.pdf")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("quote");
    // Closing flushes the content to disk before the save reads the file for the upload.
    local.close();
    Tschdmlf* list = searched();
    standOn(list, "0261200003");
    inEditor(list, false, [&](Tschdml_newf& e) {
        EXPECT_TRUE(e.Pages->isTabVisible(3));
        EXPECT_FALSE(e.Pages->isTabVisible(2));
        // The stored supplier is checked.
        ASSERT_GT(e.MaterialSuppliers->count(), 0);
        // The lists are built when the editor opens and the stored name is ticked again. Comparing
        // every entry also catches a supplier ticked by mistake.
        for (int i = 0; i < e.MaterialSuppliers->count(); ++i)
            EXPECT_EQ(e.MaterialSuppliers->item(i)->checkState() == Qt::Checked,
                      e.MaterialSuppliers->item(i)->text() == U("钱塘印务"));
        EXPECT_TRUE(e.SaveAction->isEnabled()); // the last review failed: it may be changed
        // The file dialog's answer is queued before the button's method runs. Index 2 is the third
        // attachment, stored in `url2`.
        dialogs().expectOpenFile(local.fileName());
        e.chooseAttachment(2);
        dialogs().expectInfo(U("信息保存成功。"));
        e.SaveAction->trigger();
    });
    EXPECT_EQ(row("zyh", "0261200003"), QStringLiteral("0261200003"));
    // The order by the old numbers is kept while the gaps go: 2, 5, 9 become 1, 2, 3.
    EXPECT_EQ(rows(U("select bh, mc from schdnr where zyh = '0261200003' order by bh"), QStringLiteral(":")),
              U("1:海报,2:单页,3:配送"));
    EXPECT_EQ(row("url", "0261200003"), QStringLiteral("fj/SCHD/SCHD20261208090000.pdf"));
    EXPECT_EQ(row("url1", "0261200003"), U("\\\\files\\share\\单页.pdf"));
    // The stored name takes the moment of the save and keeps the extension of the local file. The
    // other two attachments are unchanged, since a save uploads the files chosen in this editor
    // and no others.
    EXPECT_EQ(row("url2", "0261200003"), QStringLiteral("fj/SCHD/SCHD20261217100000.pdf"));
    // Waits for the server to finish before its list of uploads is read.
    server.wait();
    ASSERT_EQ(server.uploads().size(), 1);
    EXPECT_EQ(server.uploads().first().bytes, QByteArray("quote"));
    delete list;
}

// Stored names are built from the time to the second, so two files sent by one save would collide.
// The second gets the suffix `_1`, and without it would overwrite the first.
TEST_F(Activities, TwoAttachmentsOfOneSaveGetDistinctNames) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    QStringList files;
    for (const char* name : {"a.doc", "b.doc"}) {
        QFile f(dir_.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is flushed when `f` goes out of scope at the end of each round, before the
        // editor uploads the file.
        f.write(name);
        files << f.fileName();
    }
    Tschdmlf* list = searched();
    standOn(list, "0261200001");
    inEditor(list, false, [&](Tschdml_newf& e) {
        dialogs().expectOpenFile(files[0]);
        e.chooseAttachment(0);
        dialogs().expectOpenFile(files[1]);
        e.chooseAttachment(1);
        dialogs().expectInfo(U("信息保存成功。"));
        e.SaveAction->trigger();
    });
    EXPECT_EQ(row("url", "0261200001"), QStringLiteral("fj/SCHD/SCHD20261217100000.doc"));
    EXPECT_EQ(row("url1", "0261200001"), QStringLiteral("fj/SCHD/SCHD20261217100000_1.doc"));
    server.wait();
    EXPECT_EQ(server.uploads().size(), 2);
    delete list;
}

// The review state of an application: its status text, the buttons it enables, whether it is locked
// and whether the head office's costs page shows.
TEST_F(Activities, TheReviewStateTable) {
    // One bit per button, so a case can list the enabled ones in a single value and a missing bit
    // means disabled.
    enum : unsigned { Dept = 1, General = 2, Sales = 4, After = 8, Used = 16 };
    struct Case {
        const char *zt, *shjg;
        int s1, s2, s3;
        const char* salesSigner;
        const char* text;
        unsigned enabled;
        bool locked, costs;
    };
    // The table's rules: a passed result locks the application, and a refused or empty one leaves
    // it open. A business manager can sign at status "2" after a pass if that business bears a
    // share and has not signed: with 60, 30, 10 and the sales signer set, after-sales and used
    // cars remain. The costs page shows at status "4", whatever the result.
    const Case cases[] = {
        {"1", "", 100, 0, 0, "", "部门经理未审核", Dept, false, false},
        {"1", "0", 100, 0, 0, "", "部门经理未审核", Dept, false, false},
        {"2", "1", 100, 0, 0, "", "部门经理已审核(已通过)", General | Sales, true, false},
        {"2", "1", 60, 30, 10, "李娜", "部门经理已审核(已通过)", General | After | Used, true, false},
        {"2", "1", 0, 0, 100, "", "部门经理已审核(已通过)", General | Used, true, false},
        {"2", "0", 100, 0, 0, "", "部门经理已审核(未通过)", Dept, false, false},
        {"3", "1", 100, 0, 0, "", "总经理已审核(已通过)", 0, true, false},
        {"3", "0", 100, 0, 0, "", "总经理已审核(未通过)", General, false, false},
        {"4", "1", 100, 0, 0, "", "市场部已审核(已通过)", 0, true, true},
        {"4", "0", 100, 0, 0, "", "市场部已审核(未通过)", 0, false, true},
        {"5", "1", 100, 0, 0, "", "已完成(已通过)", 0, true, false},
        {"6", "0", 100, 0, 0, "", "已结算(未通过)", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zt) + "/" + c.shjg + " " + std::to_string(c.s1));
        // Every case rewrites the same application completely, so none depends on the one before.
        // The list is opened afresh afterwards so that the editor sees the new values.
        exec(QStringLiteral(
                 "update schdml set zt = '%1', shjg = '%2', jezb1 = %3, jezb2 = %4, jezb3 = %5, xsshr = '%6' "
                 "where zyh = '0261200001'")
                 .arg(QLatin1String(c.zt), QLatin1String(c.shjg))
                 .arg(c.s1)
                 .arg(c.s2)
                 .arg(c.s3)
                 .arg(U(c.salesSigner)));
        Tschdmlf* list = searched();
        standOn(list, "0261200001");
        inEditor(list, false, [&](Tschdml_newf& e) {
            EXPECT_EQ(e.StatusText->text(), U(c.text));
            EXPECT_EQ(e.DepartmentAction->isEnabled(), bool(c.enabled & Dept));
            EXPECT_EQ(e.GeneralAction->isEnabled(), bool(c.enabled & General));
            EXPECT_EQ(e.SalesAction->isEnabled(), bool(c.enabled & Sales));
            EXPECT_EQ(e.AfterSalesAction->isEnabled(), bool(c.enabled & After));
            EXPECT_EQ(e.UsedCarAction->isEnabled(), bool(c.enabled & Used));
            EXPECT_EQ(e.SaveAction->isEnabled(), !c.locked);
            EXPECT_EQ(box(e, "hdzt")->isReadOnly(), c.locked);
            // A locked application's items are only read: no item dialog opens on them.
            EXPECT_EQ(e.ItemAddAction->isEnabled(), !c.locked);
            if (c.locked) {
                // The lock must hold for a double click in the grid and for a direct call too, not
                // just through the disabled button. The number of dialogs opened so far has to
                // stay the same.
                const qsizetype shown = dialogs().modals().size();
                emit e.ItemGrid->rowDoubleClicked(0);
                e.openItem(true);
                EXPECT_EQ(dialogs().modals().size(), shown);
            }
            // The date pickers and 选择附件 write into the record as the boxes do; 下载附件 only reads.
            for (const char* button : {"ksrq_btn", "jsrq_btn", "choose0_btn", "choose1_btn", "choose2_btn"})
                EXPECT_EQ(e.findChild<QToolButton*>(QLatin1String(button))->isEnabled(), !c.locked) << button;
            EXPECT_TRUE(e.findChild<QToolButton*>(QStringLiteral("download0_btn"))->isEnabled());
            EXPECT_EQ(e.Pages->isTabVisible(4), c.costs);
            EXPECT_TRUE(e.Pages->isTabVisible(1)); // 广告
        });
        delete list;
    }
}

// Reviews at both of the dealer's levels, and undo from two different statuses, checked on the
// screen and in the stored row.
TEST_F(Activities, ReviewsMoveTheStatusAndUndoStepsBack) {
    Tschdmlf* list = searched();
    standOn(list, "0261200001");
    inEditor(list, false, [&](Tschdml_newf& e) {
        dialogs().expectModal(QStringLiteral("tarvik::Tschdshf"), [&](QDialog& d) {
            auto& review = static_cast<Tschdshf&>(d);
            // The dialog opens on the page of its own level, with 通过 preset. The opinion of that
            // level can be written while the other level's is read-only.
            EXPECT_EQ(review.Pages->currentIndex(), 0);
            EXPECT_TRUE(review.Passed->isChecked());
            auto* opinion = d.findChild<DBMemo*>(QStringLiteral("shyj1"));
            ASSERT_TRUE(opinion);
            EXPECT_FALSE(opinion->isReadOnly());
            EXPECT_TRUE(d.findChild<DBMemo*>(QStringLiteral("shyj2"))->isReadOnly());
            opinion->setPlainText(U("同意投放"));
            // The message appears while the review dialog is still open, so it is announced inside
            // this script.
            dialogs().expectInfo(U("审核成功．"));
            review.ReviewAction->trigger();
        });
        e.DepartmentAction->trigger();
        EXPECT_EQ(e.StatusText->text(), U("部门经理已审核(已通过)"));
        EXPECT_TRUE(e.GeneralAction->isEnabled());
        EXPECT_FALSE(e.SaveAction->isEnabled());
        // Undo from "2" clears the result.
        dialogs().expect(U("提示"), U("确认要撤销吗？"), mbYes);
        dialogs().expectInfo(U("撤销成功．"));
        e.UndoAction->trigger();
        EXPECT_EQ(e.StatusText->text(), U("部门经理未审核"));
        EXPECT_TRUE(e.DepartmentAction->isEnabled());
    });
    // Undo takes back the status and the result but keeps the reviewer, the time and the opinion
    // of the review it undid.
    EXPECT_EQ(row("zt", "0261200001"), QStringLiteral("1"));
    EXPECT_EQ(row("shjg", "0261200001"), QString());
    EXPECT_EQ(row("shr1", "0261200001"), U("管理员"));
    EXPECT_EQ(row("shsj1", "0261200001"), QStringLiteral("20261217100000"));
    EXPECT_EQ(row("shyj1", "0261200001"), U("同意投放"));
    // A failed review at the general manager's level goes back to "1"; a No to the undo changes nothing.
    standOn(list, "0261200002");
    inEditor(list, false, [&](Tschdml_newf& e) {
        dialogs().expectModal(QStringLiteral("tarvik::Tschdshf"), [&](QDialog& d) {
            auto& review = static_cast<Tschdshf&>(d);
            EXPECT_EQ(review.Pages->currentIndex(), 1);
            review.Refused->setChecked(true);
            dialogs().expectInfo(U("审核成功．"));
            review.ReviewAction->trigger();
        });
        e.GeneralAction->trigger();
        EXPECT_EQ(e.StatusText->text(), U("部门经理未审核"));
    });
    // Status, result and second reviewer joined in one string: "1", "0" and the name. The refused
    // application is back at the department manager with its failed result kept.
    EXPECT_EQ(row("zt", "0261200002") + row("shjg", "0261200002") + row("shr2", "0261200002"), U("10管理员"));
    standOn(list, "0261200006");
    inEditor(list, false, [&](Tschdml_newf& e) {
        // Both answers are tried in one editor. Had the No taken a step back as well, the Yes
        // would have ended at status "3" and the text below would differ.
        dialogs().expect(U("提示"), U("确认要撤销吗？"), mbNo);
        e.UndoAction->trigger();
        dialogs().expect(U("提示"), U("确认要撤销吗？"), mbYes);
        dialogs().expectInfo(U("撤销成功．"));
        e.UndoAction->trigger();
        EXPECT_EQ(e.StatusText->text(), U("市场部已审核(已通过)"));
    });
    EXPECT_EQ(row("zt", "0261200006") + row("shjg", "0261200006"), QStringLiteral("41"));
    delete list;
}

// 退出 leaves the review's time, reviewer and status pending in the editor; the close question drops
// them. An empty attachment is told on 下载附件.
TEST_F(Activities, AReviewLeftWithExitIsDroppedByTheCloseQuestion) {
    Tschdmlf* list = searched();
    standOn(list, "0261200001");
    inEditor(list, false, [&](Tschdml_newf& e) {
        dialogs().expect(U("警告"), U("    附件为空！    "));
        e.downloadAttachment(0);
        dialogs().expectModal(QStringLiteral("tarvik::Tschdshf"),
                              [&](QDialog& d) { static_cast<Tschdshf&>(d).ExitAction->trigger(); });
        e.DepartmentAction->trigger();
        // The review is written into the record as soon as its dialog opens, so the pending status
        // is already "2" while the label still shows the stored state.
        EXPECT_EQ(list->cds_schdml->FieldByName(QStringLiteral("zt")).AsString(), QStringLiteral("2"));
        EXPECT_EQ(e.StatusText->text(), U("部门经理未审核"));
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbNo);
        e.reject();
        EXPECT_TRUE(e.isVisible());
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbYes);
        e.reject();
    });
    // The stored row has status "1" and no reviewer, so joining the two gives just "1". The next
    // check shows that the list's own record set was put back too.
    EXPECT_EQ(row("zt", "0261200001") + row("shr1", "0261200001"), QStringLiteral("1"));
    EXPECT_EQ(list->cds_schdml->FieldByName(QStringLiteral("zt")).AsString(), QStringLiteral("1"));
    delete list;
}

// A sign-off writes a name and a time, saves and closes the editor. It is not a review, so the
// status stays at "2".
TEST_F(Activities, ABusinessManagerSignsOffAndTheEditorCloses) {
    Tschdmlf* list = searched();
    standOn(list, "0261200002");
    bool closed = false;
    inEditor(list, false, [&](Tschdml_newf& e) {
        ASSERT_TRUE(e.SalesAction->isEnabled());
        dialogs().expectInfo(U("信息保存成功。"));
        e.AfterSalesAction->trigger();
        // Read inside the script, while the editor object certainly still exists.
        closed = !e.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(row("shshr", "0261200002"), U("管理员"));
    EXPECT_EQ(row("shshsj", "0261200002"), QStringLiteral("20261217100000"));
    // The sales manager's field stays empty: each business has its own pair of fields, and one
    // sign-off does not fill another's. On reopening, just the after-sales button is disabled.
    EXPECT_EQ(row("xsshr", "0261200002"), QString());
    EXPECT_EQ(row("zt", "0261200002"), QStringLiteral("2"));
    standOn(list, "0261200002");
    inEditor(list, false, [&](Tschdml_newf& e) {
        EXPECT_TRUE(e.SalesAction->isEnabled());
        EXPECT_FALSE(e.AfterSalesAction->isEnabled());
        EXPECT_TRUE(e.UsedCarAction->isEnabled());
    });
    delete list;
}

// Tries a reviewed application, then a No and a Yes on an unreviewed one. The reviewed one is
// refused before any question is asked, so a single message is expected.
TEST_F(Activities, OnlyAnUnreviewedApplicationIsDeletedAndItGoesWithItsItems) {
    Tschdmlf* list = searched();
    standOn(list, "0261200004");
    dialogs().expectInfo(U("该申请已经审核不能删除。"));
    list->DeleteAction->run();
    standOn(list, "0261200001");
    dialogs().expect(U("提示"), U("确认要删除该信息吗？"), mbNo);
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from schdml where zyh = '0261200001'")), 1);
    dialogs().expect(U("提示"), U("确认要删除该信息吗？"), mbYes);
    dialogs().expectInfo(U("删除成功。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from schdml where zyh = '0261200001'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from schdnr where zyh = '0261200001'")), 0);
    // The items of another application must survive, which would fail if the deletion were not
    // limited by number. Of the seven rows in the list six remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from schdnr where zyh = '0261200002'")), 2);
    EXPECT_EQ(list->cds_schdml->RecordCount(), 6);
    delete list;
}

TEST_F(Activities, OnlyOneSitePrintsTheApplicationsWithTheirBudgetTax) {
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    // `QFile::copy` does not overwrite and returns false when the target exists, so a form left by
    // an earlier run is removed first.
    QFile::remove(folder + QStringLiteral("/schdchs_qmvd1.rmf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/schdchs_qmvd1.rmf"),
                            folder + QStringLiteral("/schdchs_qmvd1.rmf")));
    // The preview is a window of its own, so it is looked for among the visible top-level widgets.
    // The cast on the null gives both returns the same type, which the lambda's deduced return
    // type requires.
    const auto preview = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) return p;
        return static_cast<report::ReportPreview*>(nullptr);
    };
    Tschdmlf* list = searched();
    // The print depends on the site's company name. With another branch's name the action opens
    // nothing; with the right one the preview appears.
    SiteCompanyName = U("Pellaton二分公司");
    list->PrintAction->run();
    EXPECT_EQ(preview(), nullptr);
    SiteCompanyName = U("Pellaton一分公司");
    list->PrintAction->run();
    report::ReportPreview* p = preview();
    ASSERT_TRUE(p);
    // A folder of this run's own: the program runs on both backends at once.
    const QTemporaryDir printFolder;
    const QString pdf = printFolder.filePath(QStringLiteral("activities-print.pdf"));
    p->ExportToPdf(pdf);
    // Text taken from a PDF can have blanks and line breaks in the middle of words, so all blanks
    // are removed before searching it.
    const QString printed =
        report::testing::PdfPages(pdf).join(QString()).simplified().remove(QLatin1Char(' '));
    p->close();
    QFile::remove(pdf);
    for (const char* shown : {"远澜示范店市场活动申请表", "预算税额", "元旦购车报纸广告", "1530", "城西车展"})
        EXPECT_TRUE(printed.contains(U(shown))) << shown << " in " << printed.toStdString();
    EXPECT_FALSE(printed.contains(U("结算税额")));
    QApplication::processEvents();
    delete list;
}

// The same fixture logged in as a salesperson.
class ActivitiesAsSalesperson : public AsSalesperson<Activities> {};

// The salesperson holds none of the applications' rights: each guarded action of the list is refused
// with the right check's message and does nothing.
TEST_F(ActivitiesAsSalesperson, EachGuardedActionChecksItsRight) {
    // Uses `openList` and not `searched`, because for this user the search itself is refused. The
    // record set staying closed shows that no action got past its check.
    Tschdmlf* list = openList();
    for (FormAction* action : {list->SearchAction, list->NewAction, list->DeleteAction, list->ExportAction}) {
        SCOPED_TRACE(action->text().toStdString());
        dialogs().expect(U("错误"), U("对不起，您没有该功能的操作权限。   "));
        action->run();
        EXPECT_FALSE(list->cds_schdml->Active());
    }
    delete list;
}

// The same fixture over the socket server, run once for each database backend.
class ActivityFault : public OnBackend<OverSocket<Activities>> {};

// An application whose item the server refuses leaves neither the application nor any item, through
// the socket server, on both backends; the editor keeps what was typed.
TEST_P(ActivityFault, ARefusedItemLeavesNothingOfTheApplication) {
    // Makes the server refuse the insert of an item. The application's own row belongs to the same
    // save, so it must be gone as well.
    InjectFailure(client().server(), backend(), "insert", "schdnr");
    Tschdmlf* list = searched();
    inEditor(list, true, [&](Tschdml_newf& e) {
        fill(e);
        addItem(e, "12.5", "2", "3", "是");
        addItem(e, "100", "1", "1", "否");
        dialogs().setLenient(true); // the row's own refusal may be told first
        e.SaveAction->trigger();
        // The row's own refusal may come first, so the failure message is looked for among all
        // texts shown and not expected as the next dialog.
        EXPECT_TRUE(dialogs().texts().contains(U("信息保存失败")));
        dialogs().setLenient(false);
        EXPECT_TRUE(e.isVisible());
        // The two items typed are still in the record set, so the operator could correct the cause
        // and save again.
        EXPECT_EQ(list->cds_schdnr->RecordCount(), 2);
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbYes);
        e.reject();
    });
    EXPECT_EQ(count(U("select count(*) from schdml where hdzt = '元旦试驾会'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from schdnr where zyh not like '02612000%'")), 0);
    delete list;
}

// A refused save takes the attachments it sent back off the server, and the application names the
// chosen files again, so that the next save sends them anew.
TEST_P(ActivityFault, ARefusedSaveTakesItsAttachmentsBackOffTheServer) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    QFile local(dir_.filePath(U("方案.doc")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("plan");
    local.close();
    InjectFailure(client().server(), backend(), "insert", "schdnr");
    Tschdmlf* list = searched();
    inEditor(list, true, [&](Tschdml_newf& e) {
        fill(e);
        // The injected failure hits the insert of an item, so the application needs one; without
        // it the save would go through and nothing would be taken back.
        addItem(e, "100", "1", "1", "否");
        dialogs().expectOpenFile(local.fileName());
        e.chooseAttachment(0);
        dialogs().setLenient(true);
        e.SaveAction->trigger();
        EXPECT_TRUE(dialogs().texts().contains(U("信息保存失败")));
        dialogs().setLenient(false);
        server.wait();
        // `uploads()` records what was ever sent and `files()` what is on the server now. One
        // upload and no files together mean sent and then removed.
        EXPECT_EQ(server.uploads().size(), 1) << "the file was sent for the save";
        EXPECT_TRUE(server.files().isEmpty()) << "and taken back when the save was refused";
        EXPECT_EQ(list->cds_schdml->FieldByName(QStringLiteral("url")).AsString(), local.fileName());
        dialogs().expect(U("警告信息"), U("确实要放弃修改吗？"), mbYes);
        e.reject();
    });
    EXPECT_EQ(count(U("select count(*) from schdml where hdzt = '元旦试驾会'")), 0);
    delete list;
}

// Instantiates the `TEST_P` bodies above for the backends; without an instantiation they would not
// run.
TARVIK_ON_EVERY_BACKEND(ActivityFault);

} // namespace
// The name filter is a box as wide as the date boxes beside it, on a narrow window and a wide one.
TEST_F(Activities, TheNameFilterIsAsWideAsTheDateBoxes) {
    // The widths do not depend on data, so the list is not searched.
    Tschdmlf* list = openList();
    for (const int width : {800, 1366, 1920}) {
        list->resize(width, 700);
        // Lets the layout react to the new size before the widths are read.
        QApplication::processEvents();
        EXPECT_EQ(list->NameBox->width(), list->DateFrom->width()) << width;
        EXPECT_EQ(list->DateTo->width(), list->DateFrom->width()) << width;
    }
    delete list;
}
