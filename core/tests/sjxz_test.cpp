/*
 * Drives the date picker the way a user would, with the calendar and its two buttons, and checks
 * the text it hands back. Each test first registers what is to happen in the dialog and then makes
 * the call that opens it, since that call returns only after the dialog has closed. The clock and
 * the dialog script come from the shared fixture.
 */
#include "core/sjxz.h"
#include "coretestfixture.h"

#include <QCalendarWidget>
#include <QPushButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class DatePickerTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Needs the base set-up to have run, and brings up the data module before any test makes a
        // picker.
        module();
    }
};

} // namespace

TEST_F(DatePickerTest, OpensOnTheServerDateAndAnswersEightDigits) {
    // The workstation's clock says another year; the calendar follows the server.
    ts_.clock().set(QDateTime(QDate(2031, 2, 28), QTime(23, 59, 0)));
    Tsjxz_f picker;
    EXPECT_TRUE(picker.windowFlags() & Qt::FramelessWindowHint);
    // A starting text that is no date, so the eight digits below can only have come from the
    // picker.
    QString day = QStringLiteral("untouched");
    dialogs_.expectModal(QStringLiteral("Tsjxz_f"), [](QDialog& d) {
        auto& p = static_cast<Tsjxz_f&>(d);
        EXPECT_EQ(p.day_MC->selectedDate(), QDate(2031, 2, 28));
        p.btnOk->click();
    });
    picker.PickDate(day);
    EXPECT_EQ(day, QStringLiteral("20310228"));

    // Another day chosen on the calendar.
    dialogs_.expectModal(QStringLiteral("Tsjxz_f"), [](QDialog& d) {
        auto& p = static_cast<Tsjxz_f&>(d);
        // The same picker is opened a second time. Month and day are padded with zeros, so 5 March
        // 2031 comes back as 20310305.
        p.day_MC->setSelectedDate(QDate(2031, 3, 5));
        p.btnOk->click();
    });
    picker.PickDate(day);
    EXPECT_EQ(day, QStringLiteral("20310305"));
}

// Cancelling clears the caller's text and does not keep the old day, so callers have to tell an
// empty answer from a date.
TEST_F(DatePickerTest, CancelAnswersAnEmptyText) {
    Tsjxz_f picker;
    QString day = QStringLiteral("20240101");
    dialogs_.expectModal(QStringLiteral("Tsjxz_f"), [](QDialog& d) {
        auto& p = static_cast<Tsjxz_f&>(d);
        // The calendar opens on the fixture's date, 17 May 2024, and not on the 1 January passed
        // in.
        EXPECT_EQ(p.day_MC->selectedDate(), QDate(2024, 5, 17));
        p.btnCancel->click();
    });
    picker.PickDate(day);
    EXPECT_TRUE(day.isEmpty());
}

TEST_F(DatePickerTest, PickIntoAFieldEditsTheRowOnlyWhenADayIsChosen) {
    ClientDataSet ds(QStringLiteral("cds_klb"));
    ds.AddFieldDef(QStringLiteral("djrq"), FieldType::String, 8);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("djrq")).SetAsString(QStringLiteral("20240101"));
    ds.Post();
    // Folds the new row into the base data, so the test starts from an unchanged row in browse
    // state.
    ds.MergeChangeLog();
    dialogs_.expectModal(QStringLiteral("Tsjxz_f"),
                         [](QDialog& d) { static_cast<Tsjxz_f&>(d).btnCancel->click(); });
    EXPECT_FALSE(PickDateInto(ds, QStringLiteral("djrq")));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("djrq")).AsString(), QStringLiteral("20240101"));
    dialogs_.expectModal(QStringLiteral("Tsjxz_f"),
                         [](QDialog& d) { static_cast<Tsjxz_f&>(d).btnOk->click(); });
    EXPECT_TRUE(PickDateInto(ds, QStringLiteral("djrq")));
    // The row is left in edit state with the new day in it; posting it is up to the caller.
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("djrq")).AsString(), QStringLiteral("20240517"));
}
