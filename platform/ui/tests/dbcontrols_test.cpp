/*
 * Drives the digit, data-bound and masked input controls with synthetic keys, clicks and signals,
 * then checks what they show and what they store. The digit edits stand alone and are judged by
 * their text and by beeps, which a counter catches through the program-wide beeper hook. The bound
 * controls attach to a dataset by field name, and the checks run both ways: typing or choosing
 * must reach the field and put the dataset into edit state, while moving the cursor, setting a
 * field or closing the dataset must refresh the control. Datasets are declared before the controls
 * bound to them, so the controls are destroyed first.
 */
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/tests/uitestutil.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::uitest::makePeople;

namespace {

// Counts beeps for as long as it lives. The hook is shared, and the destructor sets it to null
// instead of putting back an earlier one, so keep one counter alive at a time.
class BeepCounter {
  public:
    BeepCounter() {
        // The lambda holds this object's address, so the hook has to be cleared before the object
        // dies, and a copy of the counter would not receive the counts.
        SetBeeper([this] { ++count; });
    }
    ~BeepCounter() { SetBeeper(nullptr); }
    int count = 0;
};

// Sends a press and its release straight to the widget. The text is passed separately from the key
// code because control combinations carry a control character (Ctrl+V brings "\x16") and a Chinese
// character may come with key code 0. sendEvent delivers synchronously and takes no ownership, so
// events on the stack are fine.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent ev(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &ev);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

} // namespace

// Every case starts from "12" with the cursor at the end and sends one key. A refused key leaves
// the text alone and beeps once. Pasting is all or nothing: "34" gives "1234", but "3a" leaves
// "12" and not "123".
TEST(DigitEdit, KeyTable) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        // The clipboard outlives a case, so one that reads it, such as the paste cases, must set
        // its own content.
        const char* clipboard; // nullptr: leave it
        const char* extra;     // allowed extra characters
        const char* after;
        int beeps;
    } cases[] = {
        {"digit", Qt::Key_3, Qt::NoModifier, "3", nullptr, "", "123", 0},
        {"letter", Qt::Key_A, Qt::NoModifier, "a", nullptr, "", "12", 1},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", nullptr, "", "12", 1},
        {"dot refused", Qt::Key_Period, Qt::NoModifier, ".", nullptr, "", "12", 1},
        {"dot allowed as extra", Qt::Key_Period, Qt::NoModifier, ".", nullptr, ".", "12.", 0},
        {"minus", Qt::Key_Minus, Qt::NoModifier, "-", nullptr, "", "12", 1},
        {"chinese", 0, Qt::NoModifier, "中", nullptr, "", "12", 1},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", nullptr, "", "1", 0},
        {"paste digits", Qt::Key_V, Qt::ControlModifier, "\x16", "34", "", "1234", 0},
        {"paste mixed", Qt::Key_V, Qt::ControlModifier, "\x16", "3a", "", "12", 1},
        {"copy", Qt::Key_C, Qt::ControlModifier, "\x03", nullptr, "", "12", 0},
        {"cut refused", Qt::Key_X, Qt::ControlModifier, "\x18", nullptr, "", "12", 1},
        {"select all types nothing", Qt::Key_A, Qt::ControlModifier, "\x01", nullptr, "", "12", 0},
        {"left arrow moves", Qt::Key_Left, Qt::NoModifier, "", nullptr, "", "12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh counter and edit for every row keep beeps and text from carrying over into the
        // next.
        BeepCounter beeps;
        DigitEdit e;
        e.setExtraChars(QString::fromUtf8(c.extra));
        e.setText("12");
        // Fixes where the key acts: at position 2 a typed 3 gives "123" and backspace removes the
        // 2.
        e.setCursorPosition(2);
        if (c.clipboard) QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        press(&e, c.key, c.mods, QString::fromUtf8(c.text));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.after));
        EXPECT_EQ(beeps.count, c.beeps);
    }
}

// A money box that starts at "0": Ctrl+A selects it, and the amount typed then replaces it.
TEST(DigitEdit, SelectAllLetsTheAmountTypedReplaceTheZero) {
    BeepCounter beeps;
    DigitEdit e;
    e.setExtraChars(QStringLiteral("."));
    e.setText(QStringLiteral("0"));
    e.setCursorPosition(1);
    press(&e, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(e.selectedText(), QStringLiteral("0"));
    // The 5 replaces the selected "0", then the zeros append: "5", "50", "500". Had the selection
    // been lost, the result would be "0500". The key code is derived from the digit, so '5'
    // becomes Qt::Key_0 + 5.
    for (const char* digit : {"5", "0", "0"})
        press(&e, Qt::Key_0 + (digit[0] - '0'), Qt::NoModifier, QString::fromLatin1(digit));
    EXPECT_EQ(e.text(), QStringLiteral("500"));
    EXPECT_EQ(beeps.count, 0);
}

TEST(DigitEdit, CopyPutsTheSelectionOnTheClipboardAndEnterRunsTheAction) {
    BeepCounter beeps;
    DigitEdit e;
    int runs = 0;
    e.setEnterAction([&] { ++runs; });
    e.setText("0571");
    e.selectAll();
    // A different text goes in first, so that finding "0571" afterwards proves this copy put it
    // there.
    QApplication::clipboard()->setText("x");
    press(&e, Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0571"));
    press(&e, Qt::Key_Return, Qt::NoModifier, "\r");
    // Return and the keypad's Enter are different key codes, and both must run the action. Neither
    // may beep or add its "\r" to the text.
    press(&e, Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(beeps.count, 0);
    EXPECT_EQ(e.text(), QStringLiteral("0571"));
}

TEST(DBEdit, FollowsTheCursorAndWritesThroughEdit) {
    // The tests below rely on the rows makePeople supplies: the cursor starts on 王五 (je 100, zt
    // "1", rq "20240101"), and the next row is 李四 (zt "0", the same rq).
    auto ds = makePeople();
    DBEdit e;
    e.setDataField(ds.get(), "xm");
    EXPECT_EQ(e.text(), QStringLiteral("王五"));
    ds->Next();
    EXPECT_EQ(e.text(), QStringLiteral("李四"));

    e.setCursorPosition(e.text().size());
    QTest::keyClicks(&e, "X");
    // Nobody called Edit(): the first typed character opens the row for editing, and the field
    // already holds the new text before Post.
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("李四X"));
    ds->Post();
    // Leaving the row and coming back shows that the text was kept in the dataset and not merely
    // in the control.
    ds->First();
    EXPECT_EQ(e.text(), QStringLiteral("王五"));
    ds->Next();
    EXPECT_EQ(e.text(), QStringLiteral("李四X"));

    // A value set by code shows in the edit.
    ds->Edit();
    ds->FieldByName("xm").SetAsString("周九");
    ds->Post();
    EXPECT_EQ(e.text(), QStringLiteral("周九"));
    ds->Close();
    EXPECT_EQ(e.text(), QString());
}

TEST(DBEdit, NumberFieldReportsABadValueWhenLeft) {
    auto ds = makePeople();
    tarvik::testing::ScriptedDialogs dialogs;
    DBEdit e;
    e.setDataField(ds.get(), "je");
    EXPECT_EQ(e.text(), QStringLiteral("100"));
    e.clear();
    QTest::keyClicks(&e, "12");
    EXPECT_DOUBLE_EQ(ds->FieldByName("je").AsFloat(), 12);
    // "12x" is no number, so the field keeps 12, the last text that was one. The complaint waits
    // until editing is finished.
    QTest::keyClicks(&e, "x");
    EXPECT_DOUBLE_EQ(ds->FieldByName("je").AsFloat(), 12); // not taken while typing
    dialogs.setLenient(true);
    // Raised by hand, so the test doesn't depend on real focus changes.
    emit e.editingFinished();
    // An assertion that stops the test, since the next line indexes the first box.
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].caption, QStringLiteral("错误"));
}

TEST(DBComboBox, RefilledOnEveryDropDown) {
    auto ds = makePeople();
    int queries = 0;
    QStringList answer{"张三", "李雷"};
    DBComboBox c;
    c.setDataField(ds.get(), "xm");
    // The fill is run by the drop-down and not by setting it, hence exactly one query after the
    // first popup. It captures the answer by reference, so the name appended later appears at the
    // second popup.
    c.setDropDownFill([&] {
        ++queries;
        return answer;
    });
    EXPECT_EQ(c.text(), QStringLiteral("王五"));
    c.showPopup();
    c.hidePopup();
    EXPECT_EQ(queries, 1);
    // While the combo box is editable, a value outside the list lives in the line edit alone and
    // adds no item. A list-only box does add one, as a later test shows.
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.text(), QStringLiteral("王五")); // the field's value stays shown
    answer << "韩梅梅";
    c.showPopup();
    c.hidePopup();
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.itemText(2), QStringLiteral("韩梅梅"));

    // Stands in for the user's pick. The signal alone doesn't move the current index, so the text
    // written must come from the index it carries.
    emit c.activated(2);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("韩梅梅"));
    EXPECT_EQ(ds->State(), dsEdit);
}

TEST(DBComboBox, ListOnlyTakesNoTyping) {
    auto ds = makePeople();
    DBComboBox c;
    c.setItems({"0", "1", "2"});
    c.setListOnly(true);
    c.setDataField(ds.get(), "zt");
    EXPECT_FALSE(c.isEditable());
    EXPECT_EQ(c.text(), QStringLiteral("1"));
    // Has to come before lineEdit() is used, because a combo box that isn't editable has no line
    // edit and returns null.
    c.setListOnly(false);
    c.lineEdit()->selectAll(); // one character wide: the typed one replaces the chosen one
    QTest::keyClicks(c.lineEdit(), "5");
    EXPECT_EQ(ds->FieldByName("zt").AsString(), QStringLiteral("5"));
    QTest::keyClicks(c.lineEdit(), "6");
    EXPECT_EQ(ds->FieldByName("zt").AsString(), QStringLiteral("5")) << "no wider than the column";
}

// A pick list shows the stored text whether or not its items hold it: a default set before the
// list was filled, a value chosen elsewhere, a list refilled on drop-down.
TEST(DBComboBox, APickListShowsAValueOutsideItsItems) {
    auto ds = makePeople();
    DBComboBox c;
    c.setItems({"张三", "李雷"});
    c.setListOnly(true);
    c.setDataField(ds.get(), "xm");
    EXPECT_EQ(c.currentText(), QStringLiteral("王五"));
    EXPECT_EQ(c.count(), 3) << "the value rides along as one extra item";
    ds->Next();
    EXPECT_EQ(c.currentText(), QStringLiteral("李四"));
    EXPECT_EQ(c.count(), 3) << "the earlier value is dropped";
    ds->Edit();
    ds->FieldByName("xm").SetAsString("张三");
    EXPECT_EQ(c.currentText(), QStringLiteral("张三"));
    EXPECT_EQ(c.count(), 2);
    // The comma is part of one value: it must not be split into two names.
    ds->FieldByName("xm").SetAsString("王五,李四");
    EXPECT_EQ(c.currentText(), QStringLiteral("王五,李四"));
    c.setDropDownFill([] { return QStringList{"韩梅梅"}; });
    c.showPopup();
    c.hidePopup();
    EXPECT_EQ(c.currentText(), QStringLiteral("王五,李四"));
    // The refilled items come first and the outside value follows them, so index 0 is the real
    // item picked below.
    EXPECT_EQ(c.itemText(0), QStringLiteral("韩梅梅"));
    emit c.activated(0);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("韩梅梅"));
    ds->FieldByName("xm").SetAsString(QString());
    EXPECT_EQ(c.currentText(), QString());
    // An empty value gets no extra item, which leaves just the one filled in.
    EXPECT_EQ(c.count(), 1);
}

TEST(DBDateEdit, RoundTripsYyyymmddText) {
    auto ds = makePeople();
    DBDateEdit d;
    d.setDataField(ds.get(), "rq");
    EXPECT_EQ(d.date(), QDate(2024, 1, 1));
    EXPECT_EQ(d.value(), QStringLiteral("20240101"));

    // Setting the date writes the field and opens the row for editing, so Post can follow without
    // an Edit() call.
    d.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(ds->FieldByName("rq").AsString(), QStringLiteral("20240229"));
    ds->Post();

    d.clearDate();
    EXPECT_FALSE(d.hasDate());
    // No date is stored as an empty string.
    EXPECT_EQ(ds->FieldByName("rq").AsString(), QString());
    ds->Post();

    ds->Next();
    EXPECT_EQ(d.value(), QStringLiteral("20240101"));
    ds->Edit();
    ds->FieldByName("rq").SetAsString("2024");
    ds->Post();
    EXPECT_FALSE(d.hasDate()); // not a date: shown blank
    EXPECT_EQ(d.text().trimmed(), QString());
}

// An empty date opens its calendar at today's month; a date at its own.
TEST(DBDateEdit, TheCalendarOfAnEmptyDateOpensAtToday) {
    auto ds = makePeople();
    DBDateEdit d;
    d.setDataField(ds.get(), "rq");
    // The click is aimed by the widget's size: at 160 by 24 it lands on (154, 12), inside the
    // drop-down arrow at the right edge. The widget must also be shown for the calendar to pop up.
    d.resize(160, 24);
    d.show();
    QCalendarWidget* calendar = d.calendarWidget();
    const auto dropDown = [&d] { QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(d.width() - 6, d.height() / 2)); };
    dropDown();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 2024);
    EXPECT_EQ(calendar->monthShown(), 1);
    // Closes the popup window that holds the calendar, so the second click opens it afresh instead
    // of finding it still up.
    calendar->window()->hide();
    d.clearDate();
    dropDown();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
}

// Masks have three parts split by semicolons. Conversion drops the leading "!" and the middle part
// and keeps the blank character. The digit codes swap, since 9 means an optional digit here but a
// required one in Qt, and 0 the reverse; L becomes A, a required letter.
TEST(MaskEdit, MasksAndValuesWithoutLiterals) {
    struct Case {
        const char* mask;
        const char* qt;
    } masks[] = {
        {"!9999/99/99;0;_", "0000/00/00;_"},
        {"!99:99:99;0;_", "00:00:00;_"},
        {"!9999/99/99 99:99:99;0;_", "0000/00/00 00:00:00;_"},
        {"000-L;1;*", "999-A;*"},
    };
    for (const auto& m : masks)
        EXPECT_EQ(MaskEdit::toQtMask(QString::fromUtf8(m.mask)), QString::fromUtf8(m.qt));

    MaskEdit date("!9999/99/99;0;_");
    date.setValue("20240131");
    EXPECT_EQ(date.displayText(), QStringLiteral("2024/01/31"));
    EXPECT_EQ(date.value(), QStringLiteral("20240131"));
    date.setValue(QString());
    // An empty value reads back as empty, without the mask's slashes.
    EXPECT_EQ(date.value(), QString());
    date.setFocus();
    // Typing fills places from the cursor onward and steps over the separators, so it has to start
    // at 0.
    date.setCursorPosition(0);
    QTest::keyClicks(&date, "20240229");
    EXPECT_EQ(date.value(), QStringLiteral("20240229"));

    MaskEdit time("!99:99:99;0;_");
    time.setCursorPosition(0);
    QTest::keyClicks(&time, "081530");
    EXPECT_EQ(time.displayText(), QStringLiteral("08:15:30"));
    EXPECT_EQ(time.value(), QStringLiteral("081530"));

    auto ds = makePeople();
    MaskEdit bound("!9999/99/99;0;_");
    bound.setDataField(ds.get(), "rq");
    EXPECT_EQ(bound.displayText(), QStringLiteral("2024/01/01"));
    bound.setCursorPosition(0);
    QTest::keyClicks(&bound, "20231");
    // Typed digits overwrite in place: "20231" replaces the first five digits of "20240101", and
    // the remaining "101" stays, giving "20231101".
    EXPECT_EQ(ds->FieldByName("rq").AsString(), QStringLiteral("20231101"));
}

// A read-only masked edit over a field the lists show decoded ("yyyy/mm/dd") keeps to the stored value
// when the row is edited and posted: the decoded text put into the mask's places would garble it.
TEST(MaskEdit, AReadOnlyMaskedEditShowsTheStoredValueOfADecodedField) {
    auto ds = makePeople();
    // Turns "20240101" into "2024/01/01" and passes text of any other length through unchanged.
    ds->FieldByName("rq").SetDisplayDecoder([](const QVariant& v) {
        const QString t = v.toString();
        return t.size() == 8 ? t.left(4) + u'/' + t.mid(4, 2) + u'/' + t.mid(6, 2) : t;
    });
    MaskEdit date("9999/99/99;0; ");
    date.setReadOnly(true);
    date.setDataField(ds.get(), "rq");
    EXPECT_EQ(date.displayText(), QStringLiteral("2024/01/01"));
    ds->Edit();
    ds->FieldByName("rq").SetAsString("20260915");
    // Checked both before and after Post, as either step may refresh the control and let the
    // decoded text in.
    EXPECT_EQ(date.displayText(), QStringLiteral("2026/09/15"));
    ds->Post();
    EXPECT_EQ(date.displayText(), QStringLiteral("2026/09/15"));
    EXPECT_EQ(date.value(), QStringLiteral("20260915"));
}

TEST(DBCheckBoxAndMemo, WriteTheirValues) {
    auto ds = makePeople();
    DBCheckBox cb(QStringLiteral("有效"));
    // The first value stands for checked, the second for unchecked.
    cb.setValues("1", "0");
    cb.setDataField(ds.get(), "zt");
    EXPECT_TRUE(cb.isChecked());
    cb.click();
    EXPECT_EQ(ds->FieldByName("zt").AsString(), QStringLiteral("0"));
    ds->Post();
    ds->Next(); // zt "0"
    EXPECT_FALSE(cb.isChecked());

    DBMemo memo;
    memo.setDataField(ds.get(), "xm");
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("李四"));
    memo.moveCursor(QTextCursor::End);
    // Text inserted by code reaches the field just as typing does, and the line break is stored as
    // "\n".
    memo.insertPlainText(QStringLiteral("\n备注"));
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("李四\n备注"));
}

// A read-only edit whose field's caption names a date or a time shows a stored stamp or day as
// the grids do; made editable it shows the digits again, which is what it writes.
TEST(DBEdit, AReadOnlyDateOrTimeShowsWithItsSeparatorsAndTheDigitsOnceEditable) {
    ClientDataSet ds(QStringLiteral("cds_dates"));
    ds.AddFieldDef(QStringLiteral("zhgjsj"), FieldType::FixedChar, 14);
    ds.AddFieldDef(QStringLiteral("jqrq"), FieldType::FixedChar, 8);
    ds.AddFieldDef(QStringLiteral("zyh"), FieldType::FixedChar, 14);
    ds.CreateDataSet();
    ds.FieldByName(QStringLiteral("zhgjsj")).SetDisplayLabel(QStringLiteral("最后跟进时间"));
    ds.FieldByName(QStringLiteral("jqrq")).SetDisplayLabel(QStringLiteral("接洽日期"));
    // This number has 14 digits like the time stamp and could be read as 2026/12/16 00:00:01. Only
    // its caption, which names neither a date nor a time, keeps it shown as plain digits.
    ds.FieldByName(QStringLiteral("zyh")).SetDisplayLabel(QStringLiteral("流水号"));
    ds.Append();
    ds.FieldByName(QStringLiteral("zhgjsj")).SetAsString(QStringLiteral("20261224192609"));
    ds.FieldByName(QStringLiteral("jqrq")).SetAsString(QStringLiteral("20261203"));
    ds.FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("20261216000001"));
    ds.Post();
    DBEdit stamp, day, number;
    for (DBEdit* e : {&stamp, &day, &number})
        e->setReadOnly(true);
    stamp.setDataField(&ds, QStringLiteral("zhgjsj"));
    day.setDataField(&ds, QStringLiteral("jqrq"));
    number.setDataField(&ds, QStringLiteral("zyh"));
    EXPECT_EQ(stamp.text(), QStringLiteral("2026/12/24 19:26:09"));
    EXPECT_EQ(day.text(), QStringLiteral("2026/12/03"));
    EXPECT_EQ(number.text().trimmed(), QStringLiteral("20261216000001"));

    ds.Edit();
    // Switching read-only on or off redraws the text at once, with no need to bind the field again
    // or move the cursor.
    day.setReadOnly(false);
    EXPECT_EQ(day.text().trimmed(), QStringLiteral("20261203"));
    day.selectAll();
    QTest::keyClicks(&day, QStringLiteral("20261205"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("jqrq")).AsString().trimmed(), QStringLiteral("20261205"));
    ds.Post();
    day.setReadOnly(true);
    EXPECT_EQ(day.text(), QStringLiteral("2026/12/05"));
}
