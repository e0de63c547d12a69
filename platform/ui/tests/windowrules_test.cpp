// The rules every window follows: no push button takes Enter by itself, Enter moves on where the
// form gives it no meaning, windows open inside the screen, and a form taller than the screen
// scrolls instead of growing out of it.
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/documentform.h"
#include "platform/ui/tests/uitestutil.h"
#include "platform/ui/windowrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <tuple>

using namespace tarvik;

namespace {

// A dialog of fields with a button after the first one (the place where a date picker's "..." sits).
struct FieldsDialog {
    QDialog dialog;
    QLineEdit* first = new QLineEdit(&dialog);
    QPushButton* picker = new QPushButton(QStringLiteral("..."), &dialog);
    QComboBox* list = new QComboBox(&dialog);
    QCheckBox* box = new QCheckBox(QStringLiteral("是"), &dialog);
    QLineEdit* last = new QLineEdit(&dialog);
    QPushButton* close = new QPushButton(QStringLiteral("关闭"), &dialog);
    int picked = 0, closed = 0;

    FieldsDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{first, picker, list, box, last, close})
            layout->addWidget(w);
        list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        QObject::connect(picker, &QPushButton::clicked, [this] { ++picked; });
        QObject::connect(close, &QPushButton::clicked, [this] { ++closed; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    void enterIn(QWidget* w) {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
    }
};

} // namespace

TEST(WindowRules, EnterMovesToTheNextControlAndPressesNoButton) {
    FieldsDialog d;
    for (QPushButton* b : {d.picker, d.close}) {
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
    d.enterIn(d.first);
    EXPECT_TRUE(d.picker->hasFocus()) << "Enter in a field moves on";
    d.enterIn(d.list);
    EXPECT_TRUE(d.box->hasFocus());
    d.enterIn(d.box);
    EXPECT_TRUE(d.last->hasFocus());
    d.enterIn(d.last);
    EXPECT_EQ(d.picked + d.closed, 0);
    EXPECT_TRUE(d.dialog.isVisible());
    // A focused button is pressed by Enter, as by the space bar.
    d.enterIn(d.picker);
    EXPECT_EQ(d.picked, 1);
    EXPECT_EQ(d.closed, 0);
}

TEST(WindowRules, EnterKeepsTheMeaningAFormGivesIt) {
    FieldsDialog d;
    // A field that runs something on Enter keeps the focus.
    int searched = 0;
    QObject::connect(d.first, &QLineEdit::returnPressed, [&] { ++searched; });
    d.enterIn(d.first);
    EXPECT_EQ(searched, 1);
    EXPECT_TRUE(d.first->hasFocus());
    // A button the form made default takes Enter from every field.
    d.close->setDefault(true);
    d.enterIn(d.last);
    EXPECT_EQ(d.closed, 1);
    EXPECT_EQ(d.picked, 0);
    // A digit edit with an action runs it; without one it moves on like any field.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* withAction = new DigitEdit(&window);
    auto* plain = new DigitEdit(&window);
    auto* next = new QLineEdit(&window);
    int runs = 0;
    withAction->setEnterAction([&] { ++runs; });
    for (QWidget* w : std::initializer_list<QWidget*>{withAction, plain, next})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    withAction->setFocus();
    QTest::keyClick(withAction, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(withAction->hasFocus());
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
}

// A form's own Enter handler that moved the focus has done what Enter does: the key goes no
// further (a second step would land past the field the form chose, and what the operator types next
// would go into the wrong field).
TEST(WindowRules, EnterMovesNoFurtherWhereTheFormsHandlerMovedTheFocus) {
    FieldsDialog d;
    QObject::connect(d.first, &QLineEdit::returnPressed, [&] { d.last->setFocus(); });
    d.enterIn(d.first);
    EXPECT_TRUE(d.last->hasFocus());
    // The line edit of an editable list whose Enter the form sends on.
    d.list->setEditable(true);
    QObject::connect(d.list->lineEdit(), &QLineEdit::returnPressed, [&] { d.first->setFocus(); });
    d.list->setFocus();
    QApplication::processEvents();
    QTest::keyClick(d.list->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(d.first->hasFocus());
    EXPECT_EQ(d.picked + d.closed, 0);
}

TEST(WindowRules, WindowsOpenInsideTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint at;
        QSize size;
    } cases[] = {
        {"larger than the screen", QPoint(10, 10), area.size() + QSize(400, 400)},
        {"title bar above the screen", QPoint(20, -300), QSize(300, 200)},
        {"beyond the right and bottom edges", area.bottomRight() - QPoint(100, 100), QSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.resize(c.size);
        dialog.move(c.at);
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(dialog.frameGeometry()))
            << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    }
}

// A window opened without waiting: centred on the window it opens over and in front of it; opened
// from a modal form, modal over that form (a window the modal form blocks could not be used), and a
// plain window again once it is closed.
TEST(WindowRules, AWindowOpensCentredInFrontOfItsOwnerAndModalOverAModalOne) {
    QWidget main;
    main.setGeometry(100, 100, 800, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    QApplication::processEvents();
    QWidget plain; // no parent: it would open wherever the window manager puts it
    plain.resize(300, 200);
    plain.show();
    QApplication::processEvents();
    ASSERT_TRUE(plain.windowHandle());
    EXPECT_EQ(plain.windowHandle()->transientParent(), main.windowHandle());
    EXPECT_LE(std::abs(plain.frameGeometry().center().x() - main.frameGeometry().center().x()), 2);
    EXPECT_LE(std::abs(plain.frameGeometry().center().y() - main.frameGeometry().center().y()), 2);
    plain.hide();

    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    QWidget picker;
    auto* layout = new QVBoxLayout(&picker);
    auto* pick = new QPushButton(QStringLiteral("选择"), &picker);
    layout->addWidget(pick);
    int picked = 0;
    QObject::connect(pick, &QPushButton::clicked, [&] { ++picked; });
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &picker);
    EXPECT_EQ(picker.windowHandle()->transientParent(), modal.windowHandle());
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_EQ(picked, 1) << "the picker takes the mouse";
    picker.hide();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &modal);
    EXPECT_FALSE(picker.isModal());
}

TEST(WindowRules, ADocumentTallerThanTheScreenScrolls) {
    auto ds = uitest::makePeople();
    DocumentForm form(ds.get());
    for (int i = 0; i < 80; ++i)
        form.addField({.field = "xm", .label = QStringLiteral("姓名%1").arg(i)});
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LT(form.minimumSizeHint().height(), screen.height());
    form.show();
    QApplication::processEvents();
    EXPECT_LE(form.frameGeometry().height(), screen.height());
    auto* scroll = form.findChild<FittingScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// Fields are added after the form's layout is made: the form still opens as large as they ask.
TEST(WindowRules, ADocumentOpensAsLargeAsItsFields) {
    auto ds = uitest::makePeople();
    DocumentForm form(ds.get());
    form.setFieldsPerRow(4);
    for (int i = 0; i < 24; ++i)
        form.addField({.field = "xm", .label = QStringLiteral("姓名%1").arg(i)});
    form.show();
    QApplication::processEvents();
    auto* scroll = form.findChild<FittingScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GE(scroll->viewport()->width(), scroll->widget()->sizeHint().width());
}

TEST(WindowRules, DocumentFieldsTakeNoMoreThanTheirWidth) {
    auto ds = uitest::makePeople(); // xm: 20 wide
    DocumentForm form(ds.get());
    auto* name = qobject_cast<DBEdit*>(form.addField({.field = "xm", .label = QStringLiteral("姓名")}));
    auto* code = qobject_cast<DBEdit*>(
        form.addField({.field = "zt", .label = QStringLiteral("状态"), .editor = Editor::Text}));
    ASSERT_TRUE(name && code);
    EXPECT_EQ(name->maxLength(), 20);
    EXPECT_EQ(code->maxLength(), 1);
    name->clear();
    name->setFocus();
    tarvik::testing::typeKeys(name, QStringLiteral("一二三四五六七八九十甲乙丙"));
    EXPECT_EQ(name->text(), QStringLiteral("一二三四五六七八九十")) << "twenty GBK bytes";
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("一二三四五六七八九十"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(name->text(), QStringLiteral("abcdefghijklmnopqrst"));
}

// A shown value between the fields takes a field's place: the fields after it follow it, none
// stands on another's cell.
TEST(WindowRules, AShownValueBetweenFieldsTakesAFieldsPlace) {
    auto ds = uitest::makePeople();
    DocumentForm form(ds.get());
    form.addField({.field = "xm", .label = QStringLiteral("姓名")});
    auto* shown = new QLineEdit(&form);
    form.addDisplay(QStringLiteral("车系"), shown);
    QWidget* state = form.addField({.field = "zt", .label = QStringLiteral("状态"), .editor = Editor::Text});
    QGridLayout* grid = form.fieldsLayout();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(shown), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 4));
    grid->getItemPosition(grid->indexOf(state), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 1));
}

// A wide field reaches over the places asked for, never past its row's end; the next field
// follows the places it took.
TEST(WindowRules, AWideFieldTakesItsPlacesUpToTheRowsEnd) {
    const struct {
        int before, places;
        int column, span, nextRow, nextColumn;
    } cases[] = {
        {0, 3, 1, 7, 1, 1}, {0, 2, 1, 4, 0, 7}, {1, 3, 4, 4, 1, 1}, // two places left in the row
        {2, 2, 7, 1, 1, 1},                                         // the last place: its own only
        {0, 1, 1, 1, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " before, " + std::to_string(c.places) + " places");
        auto ds = uitest::makePeople();
        DocumentForm form(ds.get());
        form.setFieldsPerRow(3);
        for (int i = 0; i < c.before; ++i)
            form.addField({.field = "xm", .label = QStringLiteral("姓名%1").arg(i)});
        QWidget* wide = form.addWideField({.field = "xm", .label = QStringLiteral("地址")}, c.places);
        QWidget* next =
            form.addField({.field = "zt", .label = QStringLiteral("状态"), .editor = Editor::Text});
        QGridLayout* grid = form.fieldsLayout();
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(wide), &row, &column, &rows, &columns);
        EXPECT_EQ(std::tuple(row, column, columns), std::tuple(0, c.column, c.span));
        grid->getItemPosition(grid->indexOf(next), &row, &column, &rows, &columns);
        EXPECT_EQ(std::pair(row, column), std::pair(c.nextRow, c.nextColumn));
        // The required mark stands right of the wide box.
        const QList<QLabel*> marks = form.findChildren<QLabel*>(QStringLiteral("xm_btxbz"));
        ASSERT_FALSE(marks.isEmpty());
        grid->getItemPosition(grid->indexOf(marks.last()), &row, &column, &rows, &columns);
        EXPECT_EQ(std::pair(row, column), std::pair(0, c.column + c.span));
    }
}

// A box whose items come as it drops down (its width was laid out before them): the list it drops
// down shows each item whole.
TEST(WindowRules, AComboListIsAsWideAsItsLongestItem) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new DBComboBox(&dialog);
    box->setFixedWidth(60);
    layout->addWidget(box);
    const QStringList items{QStringLiteral("厂家政策返利"), QStringLiteral("区域市场支持（十二月专项）"),
                            QStringLiteral("年终冲量奖励")};
    box->setDropDownFill([&] { return items; });
    dialog.show();
    QApplication::processEvents();
    box->showPopup();
    QApplication::processEvents();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(popup->isVisible());
    int longest = 0;
    for (const QString& item : items)
        longest = qMax(longest, box->view()->fontMetrics().horizontalAdvance(item));
    EXPECT_GE(box->view()->viewport()->width(), longest) << "the list cuts its items";
    EXPECT_LE(popup->geometry().right(), popup->screen()->availableGeometry().right());
    box->hidePopup();
}
