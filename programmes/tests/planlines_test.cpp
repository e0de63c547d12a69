// A plan's items and media: the lists' lock, the editors' price, boxes, choices and checks in their
// order, and the saves and deletes through the family's procedures.
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "programmes/planeditor.h"
#include "programmes/planlines.h"
#include "programmes/tests/planfixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests drive real dialogs from the outside in. A script for the next dialog is registered
// first, then the action that opens it is run, and the script works inside that dialog while run()
// waits. inLines() and inEditor() wrap this for the line list and the line editor, and they nest
// because the editor opens from within the list's script. Both dialogs work on the row of the same
// lineSet(), so a test can write fields there and look at the effect in the editor's boxes.
class PlanLineForms : public PlanForms {
  protected:
    // "项目" or "媒体" of the list on the plan, and the script inside the line list.
    // Once the line list closes, the plan list holds that plan alone.
    void inLines(PlanListForm* list, PlanLines lines, const std::function<void(PlanLineList&)>& script) {
        // The handler captures this flag and the script by reference, which holds because the
        // dialog runs and closes before run() returns.
        bool ran = false;
        // Read before the dialog opens, because the set is narrowed to this plan afterwards and
        // the check below needs the number it started from.
        const QString zyh = PlanField(list->planSet(), "zyh");
        dialogs().expectModal([&](QDialog& d) {
            ran = true;
            // The cast is unchecked, so the next modal dialog after the registration has to be the
            // line list. A script that opens another one registers its own handler first.
            script(static_cast<PlanLineList&>(d));
        });
        (lines == PlanLines::Items ? list->ItemsAction : list->MediaAction)->run();
        // Without this check, an action that opens no dialog would skip the script with its
        // expectations, and the test would still pass.
        EXPECT_TRUE(ran);
        EXPECT_EQ(column(list->planSet(), "zyh"), QStringList{zyh});
    }
    // "增加" or "打开" of the line list, and the script inside the line editor.
    void inEditor(PlanLineList& lines, bool isNew, const std::function<void(PlanLineEditor&)>& script) {
        bool ran = false;
        dialogs().expectModal([&](QDialog& d) {
            ran = true;
            script(static_cast<PlanLineEditor&>(d));
        });
        (isNew ? lines.AddAction : lines.OpenAction)->run();
        // As in inLines(), this shows that the script and the expectations in it really ran.
        EXPECT_TRUE(ran);
    }
    // Writes the fields directly, past the boxes, so key filters do not apply and callers use
    // computePrice() when they need a price. Names that the set lacks are skipped, which lets one
    // list of values serve items and media of several families. The row is left unposted.
    static void set(ClientDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> values) {
        // A freshly appended row is already in insert state and must stay there. Edit() is called
        // just for a row that is being browsed.
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        for (const auto& [field, value] : values)
            if (Field* f = ds->FindField(QLatin1String(field))) f->SetAsString(U(value));
    }
    // Types as a user would, so the box's own filtering of keys takes part. An empty text leaves
    // the box cleared, since the Backspace on the selection has already removed the old content.
    // The assertion ends this helper alone, not the calling test.
    static void typeInto(QWidget* box, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(box);
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        // Key clicks neither press Enter nor move the focus, so the end of the edit is signalled
        // by hand. The price and the limit on the discount are expected right after it.
        emit e->editingFinished();
    }
};

// The price follows klj * zk / 100: 1000 at 85 gives 850, and at 100 it gives 1000. A discount of
// 101 is answered with a message and the price does not move.
TEST_F(PlanLineForms, APriceIsTheDiscountOfTheListPriceAndAboveAHundredIsRefused) {
    PlanListForm* list = searched(PlanKind::Special);
    standOn(list, "2026120001");
    inLines(list, PlanLines::Items, [&](PlanLineList& lines) {
        inEditor(lines, true, [&](PlanLineEditor& editor) {
            typeInto(editor.box("klj"), QStringLiteral("1000"));
            typeInto(editor.box("zk"), QStringLiteral("85"));
            EXPECT_EQ(lines.lineSet()->FieldByName(QStringLiteral("fy")).AsFloat(), 850);
            typeInto(editor.box("zk"), QStringLiteral("100"));
            EXPECT_EQ(lines.lineSet()->FieldByName(QStringLiteral("fy")).AsFloat(), 1000);
            // Registered before the typing, because the message comes up while typeInto() is still
            // running.
            dialogs().expectInfo(U("折扣不能大于100%。"));
            typeInto(editor.box("zk"), QStringLiteral("101"));
            // Still the price from 100 percent; accepting 101 would have given 1010.
            EXPECT_EQ(lines.lineSet()->FieldByName(QStringLiteral("fy")).AsFloat(), 1000);
            // No decimal point in this family's discount; the list price takes digits only.
            typeInto(editor.box("zk"), QStringLiteral("8.5"));
            // The point is dropped as it is typed and the digits around it stay, so 8.5 arrives as
            // 85.
            EXPECT_EQ(qobject_cast<QLineEdit*>(editor.box("zk"))->text(), QStringLiteral("85"));
            typeInto(editor.box("klj"), QStringLiteral("12a3"));
            EXPECT_EQ(qobject_cast<QLineEdit*>(editor.box("klj"))->text(), QStringLiteral("123"));
            // An empty discount gives 0, and the save stops at the price.
            typeInto(editor.box("zk"), QString());
            set(lines.lineSet(), {{"xmmc", "展架"}, {"ms", "门口"}, {"ksrq", "20261220"}, {"jsrq", "20261225"}, {"fylx", "物料费用"}});
            // The other fields were filled just above, so that the message about the price is the
            // one that stops the save.
            dialogs().expectInfo(U("单位净价不能为空。"));
            editor.SaveAction->trigger();
            // The refused save leaves the editor open with an unsaved row, so closing it asks
            // whether to abandon the changes.
            dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
            editor.reject();
        });
        EXPECT_EQ(lines.lineSet()->RecordCount(), 1); // the appended row is gone
        lines.reject();
    });
    delete list;
}

// Each case fills a complete line, computes its price and then empties one field, so the message
// that appears belongs to that field.
TEST_F(PlanLineForms, TheRequiredBoxesAreCheckedInTheFamilysOrder) {
    struct Case {
        PlanKind kind;
        PlanLines lines;
        const char* emptied;
        const char* message;
    };
    // The wording depends on the family: a missing date is reported with one text for Promotion
    // items and with another for Roadshow items.
    const Case cases[] = {
        {PlanKind::Promotion, PlanLines::Items, "bm", "部门不能为空。"},
        {PlanKind::Promotion, PlanLines::Items, "yslb", "预算类型不能为空。"},
        {PlanKind::Promotion, PlanLines::Items, "ksrq", "活动开始和结束日期不能为空。"},
        {PlanKind::Promotion, PlanLines::Items, "zxsj", "执行时间不能为空。"},
        {PlanKind::Roadshow, PlanLines::Items, "ms", "描述不能为空。"},
        {PlanKind::Roadshow, PlanLines::Items, "jsrq", "活动日期不能为空。"},
        {PlanKind::QuotaAd, PlanLines::Media, "gglx", "广告类型不能为空。"},
        {PlanKind::Roadshow, PlanLines::Media, "zxsj", "执行时间不能为空。"},
        {PlanKind::Special, PlanLines::Media, "fylx", "费用类型不能为空。"},
        {PlanKind::Opening, PlanLines::Media, "fylx", "费用类型不能为空。"},
        {PlanKind::Promotion, PlanLines::Media, "xczt", "宣传主题不能为空。"},
    };
    for (const Case& c : cases) {
        // The cases share the same source lines, so a failure is identified by the family's prefix
        // and the emptied field.
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + " " + c.emptied);
        PlanListForm* list = searched(c.kind);
        standOn(list, "2026120001");
        inLines(list, c.lines, [&](PlanLineList& lines) {
            inEditor(lines, true, [&](PlanLineEditor& editor) {
                set(lines.lineSet(), {{"bm", "销售"}, {"yslb", "预算内"}, {"xmmc", "展架"}, {"mtmc", "晚报"}, {"ms", "门口"},
                                      {"xczt", "主题"}, {"ksrq", "20261220"}, {"jsrq", "20261225"}, {"zxsj", "周末"},
                                      {"fylx", "广告费用"}, {"gglx", "报纸"}, {"klj", "1000"}, {"zk", "50"}});
                // 1000 at 50 percent gives 500. The price has to be there before the field is
                // emptied, or the price check could answer in place of the expected one.
                editor.computePrice();
                set(lines.lineSet(), {{c.emptied, ""}});
                dialogs().expectInfo(U(c.message));
                editor.SaveAction->trigger();
                dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
                editor.reject();
            });
            lines.reject();
        });
        // Each case opens its own list, so the narrowed set of the previous case does not carry
        // over.
        delete list;
    }
}

// Three dialogs are nested here: plan editor, line list, line editor. Each handler is registered
// just before the action that opens its dialog. The test follows an amount from a new item up to
// the plan's row, first in memory and then in the database.
TEST_F(PlanLineForms, SavedLinesGoThroughTheProceduresAndThePlanShowsItsNewAmounts) {
    PlanListForm* list = searched(PlanKind::Opening);
    standOn(list, "2026120001");
    // The plan editor's own "项目" opens the list; what was typed in the editor and not saved stays.
    bool ran = false;
    dialogs().expectModal([&](QDialog& d) {
        auto& editor = static_cast<PlanEditor&>(d);
        // Stays unsaved while the items are edited. Saving a line brings new amounts into this
        // same row, and that must not overwrite the typed text.
        list->planSet()->FieldByName(QStringLiteral("hdzt")).SetAsString(U("萧山开业（未保存）"));
        dialogs().expectModal([&](QDialog& l) {
            auto& lines = static_cast<PlanLineList&>(l);
            EXPECT_TRUE(lines.AddAction->isEnabled());
            dialogs().expectModal([&](QDialog& e) {
                auto& line = static_cast<PlanLineEditor&>(e);
                set(lines.lineSet(), {{"xmmc", "舞台"}, {"ms", "开业舞台"}, {"ksrq", "20261226"}, {"jsrq", "20261227"},
                                      {"fylx", "活动费用"}, {"klj", "3000"}, {"zk", "80"}});
                // 3000 at 80 percent gives 2400, the amount that the rest of the test looks for.
                line.computePrice();
                dialogs().expectInfo(U("项目信息保存成功。"));
                line.SaveAction->trigger();
            });
            lines.AddAction->run();
            // The plan had no items before, so the new one gets number 1 and stands alone.
            EXPECT_EQ(column(lines.lineSet(), "bh"), QStringList{QStringLiteral("1")});
            lines.reject();
        });
        editor.ItemsAction->trigger();
        ran = true;
        EXPECT_EQ(PlanField(list->planSet(), "hdzt"), U("萧山开业（未保存）"));
        // Checked before the plan editor saves, so the amounts come from saving the line. With
        // this single item, xmfy and hjfy are both 2400.
        EXPECT_EQ(list->planSet()->FieldByName(QStringLiteral("xmfy")).AsFloat(), 2400);
        EXPECT_EQ(list->planSet()->FieldByName(QStringLiteral("hjfy")).AsFloat(), 2400);
        dialogs().expectInfo(U("终端开业推广信息保存成功."));
        editor.SaveAction->trigger();
    });
    list->OpenAction->run();
    EXPECT_TRUE(ran);
    // Read back from the database: the plan's save stored the typed title, and the new amount
    // below is still in place beside it.
    EXPECT_EQ(plan(PlanKind::Opening, "hdzt", "2026120001"), U("萧山开业（未保存）"));
    EXPECT_EQ(plan(PlanKind::Opening, "xmfy", "2026120001"), QStringLiteral("2400"));
    EXPECT_EQ(text(U("select fy from jxs_kycxxmnr where zyh = '2026120001' and bh = 1")), QStringLiteral("2400"));
    delete list;
}

TEST_F(PlanLineForms, MediaSaveWithTheirFamilysCostAndAdvertisingTypes) {
    // In-quota: the cost type stays empty, the advertising type is required; saved without a message.
    PlanListForm* list = searched(PlanKind::QuotaAd);
    standOn(list, "2026120001");
    inLines(list, PlanLines::Media, [&](PlanLineList& lines) {
        inEditor(lines, true, [&](PlanLineEditor& editor) {
            EXPECT_FALSE(editor.box("fylx")->isEnabled());
            EXPECT_TRUE(editor.box("gglx")->isEnabled());
            auto* types = qobject_cast<DBComboBox*>(editor.box("gglx"));
            // The popup is opened before the entries are counted, so the count is of the choices a
            // user would see.
            types->showPopup();
            EXPECT_EQ(types->count(), 7); // every row of the categories, duplicates included
            types->hidePopup();
            set(lines.lineSet(), {{"mtmc", "交通电台"}, {"xczt", "年末"}, {"ksrq", "20261220"}, {"jsrq", "20261225"},
                                  {"gglx", "电台"}, {"klj", "2000"}, {"zk", "50"}, {"zxsj", "ab"}});
            // The price box still shows nothing: the price check refuses before the save computes it.
            dialogs().expectInfo(U("实价不能为空。"));
            // This save is refused and the editor stays open, so the same row can be completed and
            // saved on the second try.
            editor.SaveAction->trigger();
            // 2000 at 50 percent gives 1000, the value read from sj at the end.
            editor.computePrice();
            editor.SaveAction->trigger();
        });
        EXPECT_EQ(column(lines.lineSet(), "bh"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        lines.reject();
    });
    // In SQL, joining a NULL makes the whole text NULL, so coalesce lets an unset cost type show
    // as nothing before the bar.
    EXPECT_EQ(text(U("select coalesce(fylx, '') || '|' || gglx from jxs_encxmtnr where zyh = '2026120001' and bh = 2")),
              U("|电台"));
    EXPECT_EQ(count(U("select sj from jxs_encxmtnr where zyh = '2026120001' and bh = 2")), 1000);
    delete list;
    // Special terminal: a public-relations cost leaves the advertising type empty and disabled.
    list = searched(PlanKind::Special);
    standOn(list, "2026120001");
    inLines(list, PlanLines::Media, [&](PlanLineList& lines) {
        inEditor(lines, true, [&](PlanLineEditor& editor) {
            auto* cost = qobject_cast<DBComboBox*>(editor.box("fylx"));
            // No cost type is chosen yet, and the advertising type is open for entry just after an
            // advertising cost has been picked.
            EXPECT_FALSE(editor.box("gglx")->isEnabled());
            // set() does not go through the box, so the signal of a user's choice is sent by hand.
            // Pending events are then processed, so that work queued by the choice is done before
            // the expectations.
            const auto choose = [&](const char* type) {
                set(lines.lineSet(), {{"fylx", type}});
                emit cost->valueChosen(U(type));
                QApplication::processEvents();
            };
            choose("广告费用");
            EXPECT_TRUE(editor.box("gglx")->isEnabled());
            set(lines.lineSet(), {{"gglx", "报纸"}});
            choose("公关费用");
            EXPECT_FALSE(editor.box("gglx")->isEnabled());
            // The value chosen a moment ago must be gone, not merely locked, or it would be saved
            // along with a cost type it does not belong to.
            EXPECT_EQ(PlanField(lines.lineSet(), "gglx"), QString());
            set(lines.lineSet(), {{"mtmc", "晚报"}, {"xczt", "开业"}, {"ksrq", "20261220"}, {"jsrq", "20261225"},
                                  {"klj", "100"}, {"zk", "100"}});
            typeInto(editor.box("xh"), QStringLiteral("s5")); // typed letters become capitals
            // 100 at 100 percent stays 100; without a computed price the save would be refused.
            editor.computePrice();
            editor.SaveAction->trigger();
        });
        lines.reject();
    });
    // The doubled bar in the result is the empty advertising type, and S5 is the typed s5 as it
    // was stored.
    EXPECT_EQ(text(U("select fylx || '|' || coalesce(gglx, '') || '|' || xh from jxs_zxcxmtnr where zyh = '2026120001'")),
              U("公关费用||S5"));
    delete list;
}

// Cost type narrows advertising type, and both narrow the media name. The values are set from the
// top down, because the choices at each step depend on the fields above it.
TEST_F(PlanLineForms, ThePromotionEditorsChoicesCascadeOverTheCategories) {
    PlanListForm* list = searched(PlanKind::Promotion);
    standOn(list, "2026120001");
    inLines(list, PlanLines::Media, [&](PlanLineList& lines) {
        inEditor(lines, true, [&](PlanLineEditor& editor) {
            auto* cost = qobject_cast<DBComboBox*>(editor.box("fylx"));
            auto* type = qobject_cast<DBComboBox*>(editor.box("gglx"));
            auto* name = qobject_cast<DBComboBox*>(editor.box("mtmc"));
            // Blank entries are left out, so the expected lists name the real choices alone.
            const auto items = [](DBComboBox* c) {
                c->showPopup();
                QStringList out;
                for (int i = 0; i < c->count(); ++i)
                    if (!c->itemText(i).isEmpty()) out << c->itemText(i);
                c->hidePopup();
                return out;
            };
            EXPECT_EQ(items(cost), (QStringList{U("广告费用"), U("活动费用"), U("物料费用")}));
            set(lines.lineSet(), {{"fylx", "广告费用"}});
            EXPECT_EQ(items(type), (QStringList{U("报纸"), U("电台"), U("网络")}));
            set(lines.lineSet(), {{"gglx", "报纸"}});
            EXPECT_EQ(items(name), (QStringList{U("都市快报"), U("钱江晚报")}));
            // Another cost type empties the advertising type.
            emit cost->valueChosen(U("活动费用"));
            // The signal is enough to clear the dependent field; the test itself does not write
            // the new cost type into the row.
            EXPECT_EQ(PlanField(lines.lineSet(), "gglx"), QString());
            dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
            editor.reject();
        });
        lines.reject();
    });
    delete list;
}

TEST_F(PlanLineForms, APassedPlansLinesAreLockedAndDeletingAsksFirst) {
    PlanListForm* list = searched(PlanKind::Promotion);
    standOn(list, "2026120003"); // passed (shzt "1")
    // Goes straight into the database because adding is locked for this plan. It has to happen
    // before the line list opens, so that there is a row to open.
    exec(U("insert into jxs_ewcxxmnr (zyh, bh, xmmc, fy) values ('2026120003', 1, '团购礼品', 500)"));
    inLines(list, PlanLines::Items, [&](PlanLineList& lines) {
        EXPECT_FALSE(lines.AddAction->isEnabled());
        EXPECT_FALSE(lines.DeleteAction->isEnabled());
        inEditor(lines, false, [&](PlanLineEditor& editor) {
            // A locked line can still be opened and viewed. The field is then changed directly in
            // the set, which is why closing asks about unsaved changes even though saving is
            // disabled.
            EXPECT_FALSE(editor.SaveAction->isEnabled());
            set(lines.lineSet(), {{"memo", "改了"}});
            dialogs().expect(U("警告信息"), U("确认放弃保存吗？"), mbYes);
            editor.reject();
        });
        lines.reject();
    });
    // The list holds the passed plan alone until it searches again.
    list->SearchAction->run();
    // Possible after the new search; until then the set held plan 2026120003 alone and this row
    // would not be found.
    standOn(list, "2026120001");
    inLines(list, PlanLines::Items, [&](PlanLineList& lines) {
        EXPECT_TRUE(lines.AddAction->isEnabled());
        lines.lineSet()->First();
        // Answering no must leave both rows in place; the same question is then answered with yes.
        dialogs().expectAnswer(U("提示"), U("确认要删除该项目吗？"), false);
        lines.DeleteAction->run();
        EXPECT_EQ(lines.lineSet()->RecordCount(), 2);
        dialogs().expectAnswer(U("提示"), U("确认要删除该项目吗？"), true);
        lines.DeleteAction->run();
        // The remaining line keeps its number 2; lines are not renumbered after a deletion.
        EXPECT_EQ(column(lines.lineSet(), "bh"), QStringList{QStringLiteral("2")});
        lines.reject();
    });
    // Read from the plan's own row in the database, so the stored total is checked after the
    // deletion and not just the list on screen.
    EXPECT_EQ(plan(PlanKind::Promotion, "xmfy", "2026120001"), QStringLiteral("3000"));
    delete list;
}

} // namespace
