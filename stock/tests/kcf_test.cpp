// The stock vehicle picker: what each caller lists, its refusals, where the choice goes, the lock
// time, the other dealers' search and the stock age.
#include "core/dispatch.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "stock/kcf.h"
#include "stock/kcsql.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/scopedfixedclock.h"
#include "testing/statementcheck.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the picker without running it modally: a test sets the caller and filter, calls FormShow
// and reads the result from dm->cds_kc, the dataset the picker fills. A double-click acts on that
// dataset's current row, so moveTo has to come before GridDblClick. An expected message box is
// announced before the action that raises it. The outcome is read from the dialog result and from
// the target dataset that receives the chosen chassis number. The clock, the outlet code and the
// login time are shared state that some tests change. The first test needs no form and just
// prepares the module's SQL.
TEST(StockStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(StockStatements());
}

class StockPicker : public StockFormTest {
  protected:
    // Reads the shared dataset and not a particular picker, so with several pickers alive it
    // returns what the latest search or tree click loaded.
    QStringList listed() { return column(dm->cds_kc, "dph"); }
};

TEST_F(StockPicker, SearchesOwnStockByCallerAndTreeClickIgnoresStatusAndLock) {
    // Locks are compared with this clock, so it is fixed before the first search; with the real
    // time the one-second differences below could not be tested.
    ScopedFixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0))};
    // Locked until one second after now, and unlocked exactly now.
    exec(S("update jxs_clkc set clsdsj = '20261217100001' where dph = 'LYLE3CA26TK000203'"));
    exec(S("update jxs_clkc set clsdsj = '20261217100000' where dph = 'LYLS5CA26TK000103'"));
    exec(S("update jxs_clkc set clsdsj = '20261217100001' where dph = 'LYLS5CA26TK000104'"));
    const int all = count(S("select count(*) from jxs_clkc where jxsh = '100001'"));
    {
        Tkcf plain;
        plain.FormShow();
        EXPECT_EQ(listed().size(), all); // no caller: every status, locked ones too
        EXPECT_EQ(plain.tree->topLevelItemCount(), 2);
    }
    struct Case {
        const char* caller;
        const char* filter;
        QStringList expected;
    };
    // With the free-status filter the contract editor gets six vehicles: 000103, whose lock ends
    // exactly now, is in, while 000203, locked for one more second, is out. With status "3" the
    // locked 000104 is missing as well. The caller xxclxjf passes no filter and still gets a
    // narrowed list: the same six plus the locked 000203, so the lock does not count for it.
    const Case cases[] = {
        {"xshtxjf",
         " and zt='0'",
         {S("LYLE3CA26TK000201"), S("LYLS5CA26TK000103"), S("LYLE3CA26TK000202"), S("LYLS5CA26TK000111"),
          S("LYLE3CA26TK000211"), S("LYLS5CA26TK000112")}},
        {"xshtxjf", " and zt='3'", {S("LYLE3CA26TK000204")}},
        {"xxclxjf",
         "",
         {S("LYLE3CA26TK000201"), S("LYLS5CA26TK000103"), S("LYLE3CA26TK000202"), S("LYLE3CA26TK000203"),
          S("LYLS5CA26TK000111"), S("LYLE3CA26TK000211"), S("LYLS5CA26TK000112")}},
    };
    for (const Case& c : cases) {
        Tkcf picker;
        picker.CallerName = S(c.caller);
        picker.StatusFilter = S(c.filter);
        picker.FormShow();
        QStringList got = listed(), want = c.expected;
        // Both sides are sorted because these cases check which vehicles are listed, not their
        // order.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.caller << c.filter;
    }
    // Without a status condition the contract editor lists every status, still not the locked ones.
    Tkcf change;
    change.CallerName = S("xshtxjf");
    change.FormShow();
    EXPECT_FALSE(listed().contains(S("LYLE3CA26TK000203")));
    EXPECT_TRUE(listed().contains(S("LYLS5CA26TK000102"))); // reserved, status "1"
    // One second later the lock has passed.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 1)));
    // The lock is judged anew at each search: the stamp 10:00:01 is no longer later than the
    // clock, so the same picker now lists the vehicle.
    change.search_btnClick();
    EXPECT_TRUE(listed().contains(S("LYLE3CA26TK000203")));

    // A colour node lists its vehicles of status other than "1" and "2", locked ones included.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0)));
    // Without the recursive flag findItems looks at top-level nodes alone, which are the series; a
    // missing series gives a null pointer through value(0).
    QTreeWidgetItem* series = change.tree->findItems(S("远澜S5"), Qt::MatchExactly).value(0);
    ASSERT_NE(series, nullptr);
    QTreeWidgetItem* white = nullptr;
    // The tree goes from series to model to colour. The model is compared too, since a colour name
    // by itself would not tell two models apart.
    for (int i = 0; i < series->childCount(); ++i)
        for (int j = 0; j < series->child(i)->childCount(); ++j)
            if (series->child(i)->text(0) == S("S5 1.5T 自动旗舰型") &&
                series->child(i)->child(j)->text(0) == S("珍珠白"))
                white = series->child(i)->child(j);
    ASSERT_NE(white, nullptr);
    change.TreeClick(white);
    EXPECT_EQ(listed(), QStringList{S("LYLS5CA26TK000104")}); // in transit and locked
    change.TreeClick(series);
    EXPECT_FALSE(listed().contains(S("LYLS5CA26TK000102"))); // reserved: never on a tree click
    // Compared unsorted, so the order is part of the expectation: the locked, in-transit 000104
    // comes after the other three.
    EXPECT_EQ(listed(), QStringList({S("LYLS5CA26TK000103"), S("LYLS5CA26TK000111"), S("LYLS5CA26TK000112"),
                                     S("LYLS5CA26TK000104")}));
}

TEST_F(StockPicker, ContractEditorRefusalsAndWhereTheChoiceGoes) {
    // Stays without a row on purpose. A refusal must leave it empty, and an accepted choice must
    // bring its own record, because the test never appends one.
    ClientDataSet target(QStringLiteral("target"));
    target.AddFieldDef(QStringLiteral("dph"), FieldType::String, 20);
    target.CreateDataSet();

    Tkcf picker;
    picker.setProperty("CallerMode", S("xshtxjf"));
    // The pointer is wrapped as QObject*, since a QVariant keeps the exact type it was built with
    // and a ClientDataSet* would be a different one.
    picker.setProperty("TargetDataSet", QVariant::fromValue<QObject*>(&target));
    picker.FormShow();
    // A vehicle on a contract still in status "0" cannot be chosen.
    exec(S(
        "insert into xsht (htbh, jxsh, zt, dph) values ('T000000001', '100001', '0', 'LYLS5CA26TK000103')"));
    moveTo(dm->cds_kc, "dph", S("LYLS5CA26TK000103"));
    expectBox("该车辆已建立销售合同，请选择其它车辆。");
    picker.GridDblClick();
    // 0 is also the result of a dialog that has not been closed, so this shows that the refusal
    // did not accept; the empty target shows that nothing was written.
    EXPECT_EQ(picker.result(), 0);
    EXPECT_TRUE(target.IsEmpty());

    // Other dealers' stock cannot be chosen until the own stock is searched again.
    exec(S("insert into jxsk (jxsh, jxsjc, CP) values ('100002', '邻店', '远澜')"));
    // Two vehicles of another dealer that differ in status alone, so that the search below can
    // show the status rule separately from the dealer rule.
    exec(S("insert into jxs_clkc (jxsh, dph, wlh, cx, xh, ys, zt, ysrksj) values "
           "('100002', 'LOTHERDEALER00001', 'YLS5OTHER', '远澜S5', 'S5', '白', '0', '20261201120000'), "
           "('100002', 'LOTHERDEALER00002', 'YLS5OTHER', '远澜S5', 'S5', '白', '1', '20261201120000')"));
    expectBox("请选择车系。");
    // With no criterion the search is refused and SearchScope stays empty, so the list still
    // counts as own stock. The message asks for a series, but the material number typed next is
    // enough.
    picker.tkcx_btnClick();
    EXPECT_TRUE(picker.SearchScope.isEmpty());
    picker.Edit3->setText(S("YLS5OTHER"));
    picker.tkcx_btnClick();
    // This mark is what separates the two kinds of list: while it is set, a double-click on a row
    // is answered with the transfer message, even for a free vehicle.
    EXPECT_EQ(picker.SearchScope, S("tkcx"));
    EXPECT_TRUE(listed().contains(S("LOTHERDEALER00001")));
    EXPECT_FALSE(listed().contains(S("LOTHERDEALER00002"))); // for a contract: free vehicles only
    moveTo(dm->cds_kc, "dph", S("LOTHERDEALER00001"));
    expectBox("这是其它网点的车辆库存，请调拨入库后再选择。");
    picker.GridDblClick();
    EXPECT_EQ(picker.result(), 0);

    // A vehicle whose contract is confirmed is not refused by the picker.
    picker.Edit3->clear();
    picker.search_btnClick();
    EXPECT_TRUE(picker.SearchScope.isEmpty());
    moveTo(dm->cds_kc, "dph", S("LYLS5CA26TK000102"));
    picker.GridDblClick();
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(picker.property("ChosenChassisNo").toString(), S("LYLS5CA26TK000102"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("dph")).AsString(), S("LYLS5CA26TK000102"));
    EXPECT_FALSE(dm->cds_kc->Active()); // closing closes the list
}

TEST_F(StockPicker, OtherCallersTakeAnyRowAndStockManagementTakesNone) {
    // The empty caller stands for stock management, where a double-click chooses nothing; the
    // three named callers accept the same row.
    for (const char* caller : {"gkbjnrf", "tcclnrf", "xxclxjf", ""}) {
        ClientDataSet target(QStringLiteral("target"));
        target.AddFieldDef(QStringLiteral("dph"), FieldType::String, 20);
        target.CreateDataSet();
        // Here the target already has a record, so the chassis number goes into a row the caller
        // opened. Being declared before the picker, the target also outlives the pointer the
        // picker holds to it.
        target.Append();
        Tkcf picker;
        picker.CallerName = S(caller);
        picker.TargetDataSet = &target;
        picker.FormShow();
        moveTo(dm->cds_kc, "dph", S("LYLE3CA26TK000201"));
        picker.GridDblClick();
        const bool taken = *caller != '\0';
        EXPECT_EQ(picker.result(), taken ? int(QDialog::Accepted) : 0) << caller;
        EXPECT_EQ(target.FieldByName(QStringLiteral("dph")).AsString(),
                  taken ? S("LYLE3CA26TK000201") : QString())
            << caller;
    }
}

TEST_F(StockPicker, PresetMaterialNumberOutletAndDropDowns) {
    RegisterStockForms();
    // The form is created by name, as a generic widget, so the registration above must have run
    // first; unique_ptr owns the result and the cast gives access to the picker's own members.
    std::unique_ptr<QWidget> made{Forms().create(QStringLiteral("Tkcf"))};
    auto* picker = qobject_cast<Tkcf*>(made.get());
    ASSERT_NE(picker, nullptr);
    picker->setProperty("CallerMode", S("xshtxjf"));
    picker->setProperty("MaterialNo", S("YLE3015LAT26JYX"));
    picker->setProperty("MaterialNoReadOnly", true);
    picker->FormShow();
    EXPECT_TRUE(picker->Edit3->isReadOnly());
    EXPECT_EQ(listed(), QStringList({S("LYLE3CA26TK000205"), S("LYLE3CA26TK000202"), S("LYLE3CA26TK000203"),
                                     S("LYLE3CA26TK000211")}));

    // Typed quotes are values, never SQL.
    picker->Edit3->setReadOnly(false);
    picker->Edit3->setText(S("X' OR '1'='1"));
    picker->search_btnClick();
    EXPECT_TRUE(listed().isEmpty());

    // The items are looked up while the popups are open, so the check holds whether a list is
    // filled early or when it opens; findText gives -1 for a missing text.
    picker->ComboBox5->showPopup();
    EXPECT_EQ(picker->ComboBox5->findText(S("远澜")) >= 0, true);
    picker->ComboBox1->showPopup();
    EXPECT_GE(picker->ComboBox1->findText(S("远澜E3")), 0);
    picker->ComboBox1->hidePopup();
    picker->ComboBox5->hidePopup();

    // An operator of an outlet sees the outlet's vehicles only.
    BranchCode = S("10000101");
    Tkcf outlet;
    outlet.FormShow();
    EXPECT_EQ(listed(), QStringList({S("LYLE3CA26TK000202"), S("LYLS5CA26TK000111")}));
    EXPECT_EQ(outlet.tree->topLevelItemCount(), 2);
    // The outlet code is global; left set, it would narrow the lists of later tests to this
    // outlet.
    BranchCode.clear();
}

TEST_F(StockPicker, StatusLabelsAndStockAgeFromTheLoginTime) {
    LoginServerTime = QDateTime(QDate(2026, 12, 17), QTime(8, 0));
    exec(S("update jxs_clkc set ysrksj = '' where dph = 'LYLE3CA26TK000203'"));
    // Gives one vehicle both a stamp ten calendar days after the login day and a status code that
    // has no label, for the two checks below.
    exec(S("update jxs_clkc set ysrksj = '20261227000000', zt = '9' where dph = 'LYLS5CA26TK000103'"));
    Tkcf picker;
    picker.FormShow();
    ClientDataSet* ds = dm->cds_kc;
    // Ages are whole elapsed days without a sign. From 20 November to 17 December is 10 + 17 = 27.
    // From 17 December 08:00 to 27 December 00:00 is 9 days and 16 hours, hence 9 and not 10. An
    // empty stamp gives a null age, not 0.
    const struct {
        const char* dph;
        QVariant age;
    } cases[] = {{"LYLE3CA26TK000201", 27}, // 20261120 to the login day
                 {"LYLE3CA26TK000203", QVariant()},
                 {"LYLS5CA26TK000103", 9}}; // in the future: still a positive age
    for (const auto& c : cases) {
        moveTo(ds, "dph", S(c.dph));
        const QVariant age = ds->FieldByName(QStringLiteral("kl")).Value();
        EXPECT_EQ(age.isNull(), c.age.isNull()) << c.dph;
        if (!c.age.isNull()) {
            EXPECT_EQ(age.toInt(), c.age.toInt()) << c.dph;
        }
    }
    EXPECT_EQ(Tkcf::StatusCodeOf(S(" and zt='3'")), S("3"));
    EXPECT_EQ(Tkcf::StatusCodeOf(S("0")), S("0"));
    // A filter is accepted as a bare code or as the exact condition around one code; with anything
    // appended the result is empty, so the extra text does not reach a query.
    EXPECT_EQ(Tkcf::StatusCodeOf(S(" and zt='0' or 1=1")), QString());
    // The painted status: labels for the known codes, other codes as stored.
    const int zt = picker.grid->modelColumnOf(QStringLiteral("zt"));
    ASSERT_GE(zt, 0);
    QStringList shown;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        // Record numbers start at 1 and grid rows at 0. The cursor must move before the field is
        // read, because the field gives the current record's value.
        ds->SetRecNo(r + 1);
        const Field& f = ds->FieldByName(QStringLiteral("zt"));
        CellStyle style;
        // Calls the grid's painter directly and reads the text it sets, so the labels are checked
        // without drawing anything.
        picker.grid->cellPainter()(CellContext{*ds, r, f, f.Value(), false}, style);
        shown << style.text;
    }
    EXPECT_TRUE(shown.contains(S("待售")));
    EXPECT_TRUE(shown.contains(S("已预定")));
    EXPECT_TRUE(shown.contains(S("在途")));
    EXPECT_TRUE(shown.contains(S("9")));
}

} // namespace
