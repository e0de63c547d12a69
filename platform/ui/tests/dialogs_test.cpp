/*
 * Checks the message boxes, file dialogs and modal forms of the platform in two ways. Most tests
 * put a ScriptedDialogs object in charge, which answers from a script and records what was asked.
 * Two tests install a QtDialogService instead and inspect the real Qt widgets from a zero timer,
 * because the call under test blocks until its dialog closes. Where a gtest failure is itself the
 * expected result, failuresOf() diverts it into a list, so the script object has to live and die
 * inside the body passed to it. The remaining tests cover filter conversion and Qt's translated
 * texts.
 */
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/text/qttranslations.h"
#include "platform/ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;

namespace {

// Holds its own copy of the message, because the text gtest hands out belongs to a result array
// that dies when failuresOf() returns.
struct Failure {
    bool nonfatal;
    std::string message;
};

// Runs body with a fake reporter; answers the failures it raised.
template <class F> std::vector<Failure> failuresOf(F body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Objects local to body are destroyed before this call returns, so failures raised by
        // their destructors are caught too. The enclosing block then ends the reporter, and later
        // failures go to gtest as usual. Failures from other threads are not intercepted.
        body();
    }
    std::vector<Failure> out;
    for (int i = 0; i < results.size(); ++i)
        out.push_back(
            {results.GetTestPartResult(i).nonfatally_failed(), results.GetTestPartResult(i).message()});
    return out;
}

} // namespace

TEST(Dialogs, StandardBoxesCaptionsIconsButtons) {
    ScriptedDialogs d;
    // Without this, each box below would count as unexpected. Lenient boxes are recorded and
    // answered with their default button.
    d.setLenient(true);
    ShowError(QStringLiteral("  找不到配置文件，系统无法运行！"));
    ShowWarning(QStringLiteral("运行失败！"));
    ShowInfo(QStringLiteral("不能为空。   "));
    EXPECT_EQ(AskOkCancel(QStringLiteral("确定吗？"), false), mbCancel); // lenient: the default
    AskYesNo(QStringLiteral("删除吗？"), true);
    MessageBox(QStringLiteral("确实要放弃修改吗？"), QStringLiteral("警告信息"), MsgIcon::Warning,
               {mbYes, mbNo}, mbNo);

    // One row for each call above, in call order. The flag passed to the two Ask functions picks
    // the default: false gives mbCancel for the OK/Cancel question, true gives mbYes for the
    // Yes/No one.
    struct Want {
        const char* caption;
        const char* text;
        MsgIcon icon;
        MsgButtons buttons;
        MsgButton def;
    };
    const Want want[] = {
        {"错误", "  找不到配置文件，系统无法运行！", MsgIcon::Error, {mbOk}, mbOk},
        {"警告", "运行失败！", MsgIcon::Warning, {mbOk}, mbOk},
        {"提示", "不能为空。   ", MsgIcon::Information, {mbOk}, mbOk},
        {"请问", "确定吗？", MsgIcon::Question, {mbOk, mbCancel}, mbCancel},
        {"请问", "删除吗？", MsgIcon::Question, {mbYes, mbNo}, mbYes},
        {"警告信息", "确实要放弃修改吗？", MsgIcon::Warning, {mbYes, mbNo}, mbNo},
    };
    // Fatal on purpose: the loop indexes boxes() by the rows of want, so a shorter list must not
    // get that far.
    ASSERT_EQ(d.boxes().size(), int(std::size(want)));
    for (int i = 0; i < int(std::size(want)); ++i) {
        SCOPED_TRACE(i);
        const auto& b = d.boxes()[i];
        EXPECT_EQ(b.caption, QString::fromUtf8(want[i].caption));
        EXPECT_EQ(b.text, QString::fromUtf8(want[i].text)); // blanks kept
        EXPECT_EQ(b.icon, want[i].icon);
        EXPECT_EQ(b.buttons, want[i].buttons);
        EXPECT_EQ(b.defaultButton, want[i].def);
    }
}

// The script is a queue: each box takes the next expectation, so the calls must come in the order
// of the chain. The closing answer() names no caption or text and only supplies the button for the
// fifth box.
TEST(Dialogs, ScriptedAnswersInOrder) {
    ScriptedDialogs d;
    d.expectInfo(QStringLiteral("保存成功。   "))
        .expect(QStringLiteral("请问"), QStringLiteral("确定吗？"), mbCancel)
        .expectQuestion(QStringLiteral("删除吗？"), true)
        .expectQuestion(QStringLiteral("  退出吗？"), false)
        .answer(mbRetry);

    ShowInfo(QStringLiteral("保存成功。   "));
    // The bare number pins the value callers receive for a cancelled question.
    EXPECT_EQ(AskOkCancel(QStringLiteral("确定吗？")), 2); // Cancel
    EXPECT_TRUE(AskYesNo(QStringLiteral("删除吗？")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("  退出吗？"), false));
    EXPECT_EQ(
        MessageBox(QStringLiteral("连接失败"), QStringLiteral("错误"), MsgIcon::Error, {mbRetry, mbCancel}),
        mbRetry);

    EXPECT_EQ(d.pending(), 0);
    EXPECT_EQ(d.captions(), (QStringList{"提示", "请问", "请问", "请问", "错误"}));
    // Index 3 is the fourth box. Its leading blanks are part of the recorded text, and the answer
    // is recorded next to it: the scripted false became mbNo.
    EXPECT_EQ(d.texts().value(3), QStringLiteral("  退出吗？"));
    EXPECT_EQ(d.boxes()[3].answer, mbNo);
}

TEST(Dialogs, UnexpectedBoxFailsTheTestAndGetsASafeAnswer) {
    // Starts as true so that the false checked at the end can only come from AskYesNo().
    bool answer = true;
    auto failures = failuresOf([&] {
        ScriptedDialogs d;
        answer = AskYesNo(QStringLiteral("  删除该记录吗？ "));
    });
    // Exactly one failure, and a nonfatal one: the question still returns an answer and the
    // calling code runs on.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].nonfatal);
    const std::string msg = failures[0].message;
    EXPECT_NE(msg.find("unexpected message box"), std::string::npos) << msg;
    EXPECT_NE(msg.find("caption \"请问\""), std::string::npos) << msg;
    EXPECT_NE(msg.find("text \"  删除该记录吗？ \""), std::string::npos) << msg;
    EXPECT_FALSE(answer); // No is the safe answer
}

TEST(Dialogs, MismatchAndLeftoverExpectationsFail) {
    auto mismatch = failuresOf([] {
        ScriptedDialogs d;
        d.expectInfo(QStringLiteral("保存成功。"));
        ShowInfo(QStringLiteral("保存成功。 ")); // one blank more
    });
    // A single failure means the mismatched expectation is used up by the box. If it stayed in the
    // queue, it would be reported a second time as never shown.
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_NE(std::string(mismatch[0].message).find("differs"), std::string::npos);

    // Nothing is displayed here, so the failure can only arise when d goes out of scope at the end
    // of the lambda.
    auto leftover = failuresOf([] {
        ScriptedDialogs d;
        d.expectWarning(QStringLiteral("从未显示"));
    });
    ASSERT_EQ(leftover.size(), 1u);
    EXPECT_NE(std::string(leftover[0].message).find("never shown"), std::string::npos);

    // The nested form with gtest's own macro: the box alone is reported.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            ShowError(QStringLiteral("意外"));
        },
        "意外");
}

// A box expected with one of several texts matches any of them exactly, and no other.
TEST(Dialogs, OneOfSeveralTextsMatchesAnyOfThemExactly) {
    const QStringList texts{QStringLiteral("甲·删除（B1）"), QStringLiteral("乙·确认（B1）")};
    struct Case {
        const char* shown;
        bool matches;
    };
    // The third text differs from an accepted one by a trailing blank only; the fourth is not in
    // the list at all.
    const Case cases[] = {{"甲·删除（B1）", true}, {"乙·确认（B1）", true}, {"乙·确认（B1） ", false}, {"丙（B1）", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A fresh script for each case, so an expectation left by one text cannot affect the next.
        const auto failures = failuresOf([&] {
            ScriptedDialogs d;
            d.expectOneOf(QStringLiteral("提示"), texts);
            ShowInfo(QString::fromUtf8(c.shown));
        });
        EXPECT_EQ(failures.empty(), c.matches);
        // The second condition protects failures[0]: if a mismatch raised no failure, the check
        // above has already reported it.
        if (!c.matches && !failures.empty()) {
            EXPECT_NE(std::string(failures[0].message).find("one of"), std::string::npos) << failures[0].message;
        }
    }
}

// The Windows form is a flat list of label and mask pairs split by bars. Qt wants the mask in
// parentheses after its label, masks split by blanks and entries by ";;": "图片|*.jpg;*.bmp" becomes
// "图片 (*.jpg *.bmp)". A label that already shows its mask still gets the mask appended, and an
// empty filter stays empty.
TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
    struct Case {
        const char* windows;
        const char* qt;
    } cases[] = {
        {"Excel文档（*.xls）|*.xls|文本文件（*.txt）|*.txt",
         "Excel文档（*.xls） (*.xls);;文本文件（*.txt） (*.txt)"},
        {"图片|*.jpg;*.bmp", "图片 (*.jpg *.bmp)"},
        {"所有文件(*.*)|*.*", "所有文件(*.*) (*.*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsFilterToQt(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt));
    // Positions count from 1 and refer to pairs, not to the pieces between bars: 2 selects the
    // text files, the third and fourth pieces. A position past the last pair gives an empty
    // string.
    EXPECT_EQ(QtFilterAt(QStringLiteral("Excel文档（*.xls）|*.xls|文本文件（*.txt）|*.txt"), 2),
              QStringLiteral("文本文件（*.txt） (*.txt)"));
    EXPECT_EQ(QtFilterAt(QStringLiteral("a|*.a"), 3), QString());
}

TEST(Dialogs, ScriptedFileDialogs) {
    ScriptedDialogs d;
    // Paths are handed out in the order scripted, and an empty path plays the part of the operator
    // cancelling.
    d.expectSaveFile(QStringLiteral("/tmp/x.xls"))
        .expectSaveFile(QString())
        .expectOpenFile(QStringLiteral("/tmp/a.txt"));
    const QString filter = QStringLiteral("Excel文档（*.xls）|*.xls|文本文件（*.txt）|*.txt");
    EXPECT_EQ(SaveFileDialog(filter, QStringLiteral("客户.xls"), QStringLiteral("xls")),
              QStringLiteral("/tmp/x.xls"));
    EXPECT_EQ(SaveFileDialog(filter), QString()); // cancelled
    EXPECT_EQ(OpenFileDialog(filter), QStringLiteral("/tmp/a.txt"));
    ASSERT_EQ(d.fileDialogs().size(), 3);
    // The request is recorded with the filter in its Windows form, as the caller passed it, before
    // any conversion for Qt.
    EXPECT_EQ(d.fileDialogs()[0].request.filter, filter);
    EXPECT_EQ(d.fileDialogs()[0].request.fileName, QStringLiteral("客户.xls"));
}

namespace {

// A small form that refuses an empty name with a box and stays open, and accepts otherwise. One
// modal run can therefore show a box nested inside a form.
class NameDialog : public QDialog {
  public:
    NameDialog() {
        // The script finds the form by this object name and the edit by the one set below;
        // changing either breaks the lookups in the test.
        setObjectName(QStringLiteral("namef"));
        auto* l = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("name_edt"));
        l->addWidget(edit);
        auto* ok = new QPushButton(QStringLiteral("确定（&O）"), this);
        l->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (edit->text().isEmpty())
                ShowInfo(QStringLiteral("姓名不能为空。   "));
            else
                accept();
        });
    }
    QLineEdit* edit;
};

} // namespace

TEST(Dialogs, ModalFormsRunTheirScript) {
    using namespace tarvik::testing;
    ScriptedDialogs d;
    // In the order things happen: the form, then the box its first OK raises.
    d.expectModal(QStringLiteral("namef"), [](QDialog& form) {
        // The caption is given without the mnemonic's ampersand here and with it below; both have
        // to find the same button. An ASSERT leaves only this lambda, not the test around it.
        ASSERT_TRUE(clickButton(&form, QStringLiteral("确定（O）"))); // empty name: refused
        ASSERT_TRUE(
            typeText(findByName<QLineEdit>(&form, QStringLiteral("name_edt")), QStringLiteral("张三")));
        ASSERT_TRUE(clickButton(&form, QStringLiteral("确定（&O）")));
    });
    // Queued before ExecModal(), because the box comes up while the form's script is still running
    // inside that call.
    d.expectInfo(QStringLiteral("姓名不能为空。   "));

    NameDialog dlg;
    EXPECT_EQ(ExecModal(dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.edit->text(), QStringLiteral("张三"));
    ASSERT_EQ(d.modals().size(), 1);
    EXPECT_EQ(d.modals()[0].objectName, QStringLiteral("namef"));
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("姓名不能为空。   ")});

    // A form nobody scripted fails the test and is rejected.
    NameDialog other;
    // Neither Accepted (1) nor Rejected (0), so the check below proves that ExecModal() returned a
    // result.
    int result = -1;
    auto failures = failuresOf([&] { result = ExecModal(other); });
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(result, QDialog::Rejected);
}

// Qt's own texts in a Chinese program: the file dialog and the edit menu of a text field speak
// Chinese once Qt's translations are loaded at start, as the programs do.
TEST(QtTexts, FileDialogsAndEditMenusSpeakChinese) {
    // The test owns the returned translators and has to remove and delete them itself.
    const QList<QTranslator*> translators = LoadQtTranslations(*QCoreApplication::instance());
    ASSERT_FALSE(translators.isEmpty()) << "Qt's Chinese translations (qt6-translations-l10n) are missing";
    {
        QLineEdit edit;
        // Qt passes ownership of this menu to the caller, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // An action's text may carry its shortcut after a tab: "&Undo\tCtrl+Z" is cut to "&Undo",
        // which the English list below can then match exactly.
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        ASSERT_FALSE(texts.isEmpty());
        for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
            EXPECT_FALSE(texts.contains(QLatin1String(english)))
                << english << " in " << texts.join(',').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("粘贴(&P)"))) << texts.join(',').toStdString();

        QFileDialog dialog(nullptr, QStringLiteral("另存为"));
        // A native dialog would have no child widgets to look up, so Qt's own one is forced.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show(); // its controls are made as it is first shown
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_TRUE(lookIn);
        EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(buttons);
        for (QAbstractButton* b : buttons->buttons())
            EXPECT_TRUE(b->text() != QLatin1String("Cancel") && b->text() != QLatin1String("&Save"))
                << b->text().toStdString();
        dialog.hide();
    }
    // The widgets above are already gone. Taking the translators out again keeps later tests in
    // this process from running with translated Qt texts.
    for (QTranslator* t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// A box is captioned with its own caption alone, also once the program has its title: the window
// systems append Qt's application display name to every window's title, so the program's title
// must not be that name, or "提示" would come out as "提示 — <title>", cut to the box's width.
TEST(Dialogs, ABoxOfTheQtServiceIsCaptionedWithItsOwnCaptionAlone) {
    // The title is shared by the whole process, so the old one is kept and put back at the end.
    const QString before = ApplicationTitle();
    const QString title = QStringLiteral("Vornel演示--经销商客户端");
    SetApplicationTitle(title);
    EXPECT_EQ(ApplicationTitle(), title);
    EXPECT_NE(QGuiApplication::applicationDisplayName(), title) << "every window's title would end in it";

    QtDialogService qt;
    // The service is a local object, so the previous one must be installed again before this test
    // returns.
    DialogService* previous = SetDialogService(&qt);
    QString shownTitle;
    // Queued before ShowInfo() blocks, the timer fires inside the box's own event loop, when the
    // box is the active modal widget. The click on OK ends that loop; without it ShowInfo() would
    // not return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shownTitle = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    ShowInfo(QStringLiteral("保存成功。"));
    SetDialogService(previous);
    EXPECT_EQ(shownTitle, QStringLiteral("提示"));
    SetApplicationTitle(before);
}

// The save dialog is Qt's own: it opens in the folder proposed with the file name proposed, and
// lists the files' times as the program writes dates ("2026/12/24 19:26"), not in the system's
// words ("24 Dec").
TEST(Dialogs, TheSaveDialogOpensWithTheProposedFolderAndNameAndListsChineseDates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = dir.filePath(QStringLiteral("电话记录20261223.xlsx"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close(); // written first: the writing sets the time again
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Setting a time needs an open file, which is why it was opened again for reading.
        ASSERT_TRUE(
            f.setFileTime(QDateTime(QDate(2026, 12, 24), QTime(19, 26)), QFileDevice::FileModificationTime));
    }
    QtDialogService qt;
    DialogService* previous = SetDialogService(&qt);
    QString folder, name, listed;
    // Starts as true, so the check at the end passes only if the lambda ran and found Qt's own
    // dialog.
    bool native = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        folder = dialog->directory().absolutePath();
        // This name and "treeView" are the object names Qt gives the widgets inside its non-native
        // file dialog.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        if (view) {
            // Qt's file model reads the folder in the background, so the row may not exist yet.
            // The wait keeps processing events and looks again until the file turns up or the wait
            // times out; listed then stays empty and the last check fails.
            QAbstractItemModel* model = view->model();
            (void)QTest::qWaitFor([&] {
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < model->rowCount(root); ++r)
                    if (model->index(r, 0, root).data().toString() == QFileInfo(old).fileName()) {
                        // Column 3 of Qt's file system model is the modification date, after name,
                        // size and type.
                        listed = model->index(r, 3, root).data().toString();
                        return true;
                    }
                return false;
            });
        }
        // Has to be reached even when a widget was not found, so those lookups use plain ifs:
        // rejecting is what lets saveFile() return.
        dialog->reject();
    });
    FileDialogRequest request;
    request.filter = QStringLiteral("Excel文档（*.xlsx）|*.xlsx|文本文档（*.txt）|*.txt");
    request.initialDir = dir.path();
    request.fileName = QStringLiteral("电话记录20261224.xlsx");
    EXPECT_TRUE(qt.saveFile(request).isEmpty()); // cancelled
    SetDialogService(previous);
    EXPECT_FALSE(native);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("电话记录20261224.xlsx"));
    EXPECT_EQ(listed, QStringLiteral("2026/12/24 19:26"));
}
