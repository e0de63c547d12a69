// The receiving statistics (counts by month, series and outlet with their total rows, the detail
// tab) and the PDI request sheet of a receiving note.
#include "core/datam.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "stock/pdisqd.h"
#include "stock/rkdxj.h"
#include "stock/rksql.h"
#include "stock/rktj.h"
#include "stock/tests/receivingfixture.h"

#include <QLineEdit>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests compare whole count tables as lists of strings, so a missing, extra or misplaced row
// fails as surely as a wrong number.
class ReceivingStatistics : public ReceivingTest {
  protected:
    // "first column=counts" per row of a count dataset.
    static QStringList rows(ClientDataSet* ds, const QStringList& counts) {
        QStringList out;
        // A month with counts 2, 2 and 0 becomes "202611=2/2/0", and an empty count leaves its
        // place empty. The walk leaves the dataset at its end, not on the row it started from.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (const QString& c : counts)
                values << ds->FieldByName(c).AsString();
            out << ds->Fields(0).AsString().trimmed() + QLatin1Char('=') + values.join(QLatin1Char('/'));
        }
        return out;
    }
};

TEST_F(ReceivingStatistics, CountsByMonthSeriesAndOutletWithTotals) {
    // Gives one December note of two vehicles another receipt type, so that rks_db has something
    // to count: December splits into 4 and 2.
    exec(S("update jxsrkml set rklx = '调拨入库' where zyh = '2026120002'"));
    Trktj_u form;
    EXPECT_EQ(form.ksrq->value(), S("20261201"));
    form.ksrq->setValue(S("20261101"));
    form.StatAction->run();
    // The number in the total's label is the count of rows above it, here two months; the sums are
    // 2+6=8, 2+4=6 and 0+2=2.
    EXPECT_EQ(rows(form.cds_rktj, {"rks", "rks_cj", "rks_db"}),
              QStringList({S("202611=2/2/0"), S("202612=6/4/2"), S("合计:2=8/6/2")}));
    form.PageControl1->setCurrentIndex(Trktj_u::Series);
    EXPECT_EQ(rows(form.cds_rktj_cx, {"rks"}), QStringList({S("远澜E3=4"), S("远澜S5=4"), S("合计:2=8")}));
    form.PageControl1->setCurrentIndex(Trktj_u::Outlet);
    // Vehicles without an outlet form a group with an empty label, hence "=7"; with the one at
    // 10000101 that makes the 8 of the other tabs.
    EXPECT_EQ(rows(form.cds_rktj_wd, {"rks"}), QStringList({S("=7"), S("10000101=1"), S("合计:2=8")}));

    // The outlet compares the whole code; the chassis number as a part.
    form.fgsh_edit->setText(S("1000010"));
    form.StatAction->run();
    EXPECT_EQ(rows(form.cds_rktj_wd, {"rks"}), QStringList({S("合计:0=")}));
    form.fgsh_edit->clear();
    form.dph_edit->setText(S("TK0002"));
    // StatAction isn't run after the chassis text is entered; changing to the tab is enough to
    // query with the filters as they now stand.
    form.PageControl1->setCurrentIndex(Trktj_u::Detail);
    EXPECT_EQ(column(form.cds_rkml, "dph"), QStringList({S("LYLE3CA26TK000201"), S("LYLE3CA26TK000202"),
                                                         S("LYLE3CA26TK000203"), S("LYLE3CA26TK000204")}));
    ASSERT_TRUE(form.cds_rkml->Locate(QStringLiteral("dph"), S("LYLE3CA26TK000204")));
    EXPECT_EQ(form.cds_rkml->FieldByName(QStringLiteral("zt")).DisplayText(), S("在途"));
}

TEST_F(ReceivingStatistics, APeriodWithoutReceiptsShowsOneTotalRowInEachCountTab) {
    Trktj_u form;
    form.ksrq->setValue(S("20250101"));
    form.jsrq->setValue(S("20250131"));
    form.StatAction->run();
    // No month was counted, so the label says 0 and the three sums are empty rather than zero,
    // which leaves just the two separators.
    EXPECT_EQ(rows(form.cds_rktj, {"rks", "rks_cj", "rks_db"}), QStringList({S("合计:0=//")}));
    form.PageControl1->setCurrentIndex(Trktj_u::Series);
    EXPECT_EQ(rows(form.cds_rktj_cx, {"rks"}), QStringList({S("合计:0=")}));
}

class PdiSheet : public ReceivingTest {};

TEST_F(PdiSheet, VehiclesOfTheNoteDroppedAndAddedOnceWhateverTheCase) {
    // Opened before the sheet is created, as the form shows whatever rows this shared dataset
    // holds.
    OpenWith(*dm->cds_pdi, ReceivingSql("pdi_of_note"),
             {{QStringLiteral("jxsh"), S("100001")}, {QStringLiteral("zyh"), S("2026120001")}});
    Tpdisqd_f sheet;
    EXPECT_EQ(column(dm->cds_pdi, "dph").size(), 4);
    ASSERT_TRUE(dm->cds_pdi->Locate(QStringLiteral("dph"), S("LYLE3CA26TK000203")));
    sheet.DeleteAction->run();
    EXPECT_FALSE(column(dm->cds_pdi, "dph").contains(S("LYLE3CA26TK000203")));

    // A few lower-case characters add every receiving line containing them that is not on the sheet.
    dialogs().expectModal(QStringLiteral("clxz_f"), [](QDialog& d) {
        auto& chooser = static_cast<Tclxz_f&>(d);
        chooser.OkAction->run(); // empty: nothing, the chooser stays
        EXPECT_NE(chooser.result(), int(QDialog::Accepted));
        // The text fits the chassis numbers ending in 101 to 104. Those ending in 102 and 103 are
        // already on the sheet, so two rows join the three left after the deletion, making five.
        chooser.edit->setText(S("lyls5ca26tk00010"));
        chooser.OkAction->run();
    });
    sheet.AddAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    QStringList vins = column(dm->cds_pdi, "dph");
    // Sorted so that the comparison doesn't depend on where the added rows were placed.
    vins.sort();
    EXPECT_EQ(vins, QStringList({S("LYLE3CA26TK000202"), S("LYLS5CA26TK000101"), S("LYLS5CA26TK000102"),
                                 S("LYLS5CA26TK000103"), S("LYLS5CA26TK000104")}));
    ASSERT_TRUE(dm->cds_pdi->Locate(QStringLiteral("dph"), S("LYLS5CA26TK000104")));
    // An added vehicle brings its other columns along, not just the chassis number.
    EXPECT_EQ(dm->cds_pdi->FieldByName(QStringLiteral("bsxh")).AsString(), S("N2600104"));
    // The sheet stores nothing.
    EXPECT_EQ(count(S("select count(*) from jxsrknr where zyh = '2026120001'")), 4);
    sheet.reject();
    // Leaving the sheet closes the shared dataset, so it has to be opened again for another sheet.
    EXPECT_FALSE(dm->cds_pdi->Active());
}

} // namespace
