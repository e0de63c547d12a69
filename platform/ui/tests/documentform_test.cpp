// The steps of the platform's save a form declares: its question before the write and its words for a
// document without changes, each in its own place of the sequence; and a failure told in the form's
// words with the server's reason after them.
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/tests/uitestutil.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;
using tarvik::uitest::makePeople;

namespace {

// A document of the people's list whose save records its steps and stops before anything is sent.
class StepsForm : public DocumentForm {
  public:
    explicit StepsForm(ClientDataSet* ds) : DocumentForm(ds) {
        name = qobject_cast<DBEdit*>(
            addField({.field = "xm", .label = QStringLiteral("姓名"), .required = true}));
    }
    QStringList steps;
    DBEdit* name;

  protected:
    bool checkRules() override {
        steps << QStringLiteral("checks");
        return true;
    }
    void beforeApply() override {
        steps << QStringLiteral("beforeApply");
        stopSave();
    }
};

const DocumentForm::SaveQuestion kQuestion{.text = QStringLiteral("你确定要保存吗？")};

} // namespace

// The question stands after the checks (a refused check asks nothing) or before them, and only its
// `proceed` answer goes on to the write.
TEST(DocumentSave, TheQuestionStandsWhereTheFormPutsItAndOnlyItsYesGoesOn) {
    const struct {
        bool beforeChecks;
        bool nameGiven;
        bool yes;
        QStringList boxes;
        QStringList steps;
    } cases[] = {
        {false, true, true, {QStringLiteral("你确定要保存吗？")}, {"checks", "beforeApply"}},
        {false, true, false, {QStringLiteral("你确定要保存吗？")}, {"checks"}},
        {false, false, true, {QStringLiteral("姓名不能为空。   ")}, {}},
        {true, false, true, {QStringLiteral("你确定要保存吗？"), QStringLiteral("姓名不能为空。   ")}, {}},
        {true, true, false, {QStringLiteral("你确定要保存吗？")}, {}},
        {true, true, true, {QStringLiteral("你确定要保存吗？")}, {"checks", "beforeApply"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("before the checks %1, name %2, yes %3")
                         .arg(c.beforeChecks)
                         .arg(c.nameGiven)
                         .arg(c.yes)
                         .toStdString());
        ScriptedDialogs dialogs;
        dialogs.setLenient(true);
        auto ds = makePeople();
        StepsForm form(ds.get());
        DocumentForm::SaveQuestion q = kQuestion;
        q.beforeChecks = c.beforeChecks;
        form.setSaveQuestion(q);
        ds->Edit();
        ds->FieldByName(QStringLiteral("xm")).SetAsString(c.nameGiven ? QStringLiteral("周九") : QString());
        if (c.beforeChecks || c.nameGiven) dialogs.answer(c.yes ? mbYes : mbNo);
        EXPECT_FALSE(form.save());
        EXPECT_EQ(dialogs.texts(), c.boxes);
        EXPECT_EQ(form.steps, c.steps);
        if (!dialogs.boxes().isEmpty() && dialogs.boxes().first().text == kQuestion.text) {
            EXPECT_EQ(dialogs.boxes().first().caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.boxes().first().icon, MsgIcon::Question);
            EXPECT_EQ(dialogs.boxes().first().buttons, (MsgButtons{mbYes, mbNo}));
        }
    }
}

// The form's own buttons and the answer that goes on: an OK/Cancel question goes on with OK only.
TEST(DocumentSave, TheQuestionAsksWithTheFormsButtons) {
    for (const MsgButton answer : {mbOk, mbCancel}) {
        ScriptedDialogs dialogs;
        auto ds = makePeople();
        StepsForm form(ds.get());
        form.setSaveQuestion({.text = QStringLiteral("确定保存吗？"),
                              .caption = QStringLiteral("请问"),
                              .buttons = {mbOk, mbCancel},
                              .defaultButton = mbCancel,
                              .proceed = mbOk});
        dialogs.expect(QStringLiteral("请问"), QStringLiteral("确定保存吗？"), answer);
        form.save();
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_EQ(dialogs.boxes().first().defaultButton, mbCancel);
        EXPECT_EQ(form.steps.contains(QStringLiteral("beforeApply")), answer == mbOk);
    }
}

// A form that names its required values has them told in its order and words, after the fields'
// widths and the dealer check and before its own checks: the first one empty (after trimming) is
// refused with its message and focused. The fields' required marks stay and no longer tell.
TEST(DocumentSave, RequiredValuesAreToldInTheFormsOrderAndWords) {
    class Listed : public StepsForm {
      public:
        explicit Listed(ClientDataSet* ds) : StepsForm(ds) {
            addField({.field = "zt", .label = QStringLiteral("状态")});
            addField({.field = "rq", .label = QStringLiteral("日期")});
        }
    };
    const QVector<RequiredValue> listed{{"zt", "状态不能为空！"}, {"xm", "请输入姓名。"}, {"rq", "日期不能为空！"}};
    // Each case leaves the name and the date empty; the status as given.
    const struct {
        const char* name;
        bool listGiven;
        const char* zt;
        const char* told;
        const char* focused;
    } cases[] = {
        {"the mark tells without a list", false, "", "姓名不能为空。   ", "xm"},
        {"the list's first empty value", true, "", "状态不能为空！", "zt"},
        {"spaces only are empty", true, " ", "状态不能为空！", "zt"},
        {"the mark's field in the list's words", true, "1", "请输入姓名。", "xm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        dialogs.setLenient(true);
        auto ds = makePeople();
        Listed form(ds.get());
        if (c.listGiven) form.addRequiredValues(listed);
        ds->Edit();
        ds->FieldByName(QStringLiteral("xm")).SetAsString(QString());
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QString::fromUtf8(c.zt));
        ds->FieldByName(QStringLiteral("rq")).SetAsString(QString());
        form.save();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.told)});
        EXPECT_EQ(dialogs.boxes().value(0).caption, QStringLiteral("提示"));
        EXPECT_TRUE(form.steps.isEmpty()) << "refused before the form's own checks";
        EXPECT_EQ(form.focusWidget(), form.control(QString::fromLatin1(c.focused)));
        EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("xm_btxbz"))->isVisibleTo(&form));
    }
    {
        SCOPED_TRACE("every value given: the form's own checks follow");
        ScriptedDialogs dialogs;
        auto ds = makePeople();
        Listed form(ds.get());
        form.addRequiredValues(listed);
        ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
        form.save();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(form.steps, (QStringList{"checks", "beforeApply"}));
    }
    {
        SCOPED_TRACE("a value without a control of its own: the master's field is read");
        ScriptedDialogs dialogs;
        dialogs.setLenient(true);
        auto ds = makePeople();
        Listed form(ds.get());
        form.addRequiredValues({{"je", "金额不能为空！"}});
        ds->Edit();
        ds->FieldByName(QStringLiteral("je")).SetAsString(QString());
        form.save();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("金额不能为空！")});
        EXPECT_TRUE(form.steps.isEmpty());
    }
}

// "Nothing to save" before the checks: told for an unchanged document (no check runs, no question is
// asked); an edit in hand is a change. After the post: told once the checks, the question and
// beforeApply() ran, when the posted document holds no change.
TEST(DocumentSave, NothingToSaveIsToldBeforeTheChecksOrAfterThePost) {
    const QString nothing = QStringLiteral("没有数据需要保存。                    ");
    {
        SCOPED_TRACE("before the checks, unchanged");
        ScriptedDialogs dialogs;
        auto ds = makePeople();
        StepsForm form(ds.get());
        form.setSaveQuestion(kQuestion);
        form.setNothingToSaveWords(
            {.text = nothing, .caption = QStringLiteral("警告信息"), .icon = MsgIcon::Warning});
        dialogs.expect(QStringLiteral("警告信息"), nothing);
        EXPECT_FALSE(form.save());
        EXPECT_TRUE(form.steps.isEmpty());
        EXPECT_EQ(dialogs.boxes().value(0).icon, MsgIcon::Warning);
    }
    {
        SCOPED_TRACE("before the checks, an edit in hand");
        ScriptedDialogs dialogs;
        auto ds = makePeople();
        StepsForm form(ds.get());
        form.setNothingToSaveWords({.text = nothing});
        ds->Edit();
        ds->FieldByName(QStringLiteral("xm")).SetAsString(QStringLiteral("周九"));
        form.save();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(form.steps, (QStringList{"checks", "beforeApply"}));
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->ChangeCount(), 1);
    }
    {
        SCOPED_TRACE("after the post, unchanged");
        ScriptedDialogs dialogs;
        auto ds = makePeople();
        class Unstopped : public StepsForm {
          public:
            using StepsForm::StepsForm;
            void beforeApply() override { steps << QStringLiteral("beforeApply"); }
        } form(ds.get());
        form.setSaveQuestion(kQuestion);
        form.setNothingToSaveWords({.text = QStringLiteral("无需要保存的记录信息！"), .afterPost = true});
        ds->Edit(); // an edit that changes nothing
        dialogs.expect(QStringLiteral("提示"), kQuestion.text, mbYes)
            .expect(QStringLiteral("提示"), QStringLiteral("无需要保存的记录信息！"));
        EXPECT_FALSE(form.save());
        EXPECT_EQ(form.steps, (QStringList{"checks", "beforeApply"}));
        EXPECT_EQ(form.result(), 0) << "the form stays open";
    }
}

// A number the server cannot draw in a step beforeApply() runs as the save's own (runSaveStep) is
// a failed save in the form's words (with the server's reason); an error beforeApply() lets go goes
// to the error handler. Either way nothing is sent and what beforeApply() did is undone.
TEST(DocumentSave, AnErrorOfBeforeApplyIsAFailedSaveWhereTheFormSaysSo) {
    class Drawing : public StepsForm {
      public:
        using StepsForm::StepsForm;
        bool told = false;
        void beforeApply() override {
            steps << QStringLiteral("beforeApply");
            const auto draw = [] { throw ServerError(QStringLiteral("本月的编号已用完。")); };
            if (!told) draw();
            if (!runSaveStep(draw)) steps << QStringLiteral("stopped");
        }
        void saveRefused() override { steps << QStringLiteral("saveRefused"); }
    };
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "told as a failed save" : "left to the error handler");
        ScriptedDialogs dialogs;
        dialogs.setLenient(true);
        QStringList handled;
        const ErrorHandler previous = SetErrorHandler([&](const QString& message) { handled << message; });
        auto ds = makePeople();
        Drawing form(ds.get());
        form.told = told;
        form.setSaveWords({.failed = QStringLiteral("保存失败！"),
                           .caption = QStringLiteral("出错信息"),
                           .failedIcon = MsgIcon::Error});
        ds->Edit();
        ds->FieldByName(QStringLiteral("xm")).SetAsString(QStringLiteral("周九"));
        EXPECT_FALSE(form.save());
        SetErrorHandler(previous);
        EXPECT_EQ(form.steps, told ? (QStringList{"checks", "beforeApply", "stopped", "saveRefused"})
                                   : (QStringList{"checks", "beforeApply", "saveRefused"}));
        EXPECT_EQ(dialogs.texts(),
                  told ? QStringList{QStringLiteral("保存失败！\n本月的编号已用完。")} : QStringList());
        EXPECT_EQ(handled, told ? QStringList() : QStringList{QStringLiteral("本月的编号已用完。")});
        if (told) {
            EXPECT_EQ(dialogs.boxes().value(0).icon, MsgIcon::Error);
        }
        EXPECT_EQ(ds->FieldByName(QStringLiteral("xm")).AsString(), QStringLiteral("周九"))
            << "the change stays for the next save";
    }
}

// The form's words, then the server's reason in the operator's words; a refusal told where it was
// received, a database's own text and an error of the client or the connection leave the words
// alone. Told once.
TEST(FailureWords, TheFormsWordsThenTheServersReasonToldOnce) {
    const QString words = QStringLiteral("保存失败！");
    const QString rights = QStringLiteral("对不起，您没有该功能的操作权限：二手车收购（B0902）");
    const struct {
        std::exception_ptr error;
        QString shown;
    } cases[] = {
        {std::make_exception_ptr(ServerError(QStringLiteral("该车已经入库，不能再次收购。"))),
         words + QStringLiteral("\n该车已经入库，不能再次收购。")},
        {std::make_exception_ptr(ServerError(rights)), words + QLatin1Char('\n') + rights},
        {std::make_exception_ptr(ServerError(QStringLiteral("记录已被其他用户修改或删除"))),
         words + QStringLiteral("\n该记录已被其他用户修改或删除，请重新读取后再保存。")},
        {std::make_exception_ptr(ServerError(QStringLiteral("relation \"jxs_gkjd\" is locked"))), words},
        {std::make_exception_ptr(ConnectionError(QStringLiteral("与应用服务器的连接已断开"))), words},
        {std::make_exception_ptr(DataSetError(QStringLiteral("cds_people没有打开，不能执行此操作"))), words},
        {std::make_exception_ptr(std::runtime_error("bad_alloc")), words},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(FailureWords(words, c.error), c.shown);
        EXPECT_EQ(FailureWords(words, c.error), words) << "the reason is told once";
    }
    const ServerError told(rights);
    TellRefusal(told); // told where it was received
    EXPECT_EQ(FailureWords(words, told), words);
    try {
        throw ServerError(QStringLiteral("该车已经入库，不能再次收购。"));
    } catch (const Error&) {
        EXPECT_EQ(FailureWords(words), words + QStringLiteral("\n该车已经入库，不能再次收购。"));
    }
    EXPECT_EQ(FailureWords(words), words) << "outside a catch block: no error";
}

// The layers' logging categories print nothing unless a support person switches them on
// (QT_LOGGING_RULES="tarvik.*=true"); switched on, a failure told is logged with its reason.
TEST(LogCategories, OffUnlessSwitchedOn) {
    const QLoggingCategory* categories[] = {&lcData(), &lcRemote(), &lcUi()};
    for (const QLoggingCategory* c : categories) {
        SCOPED_TRACE(c->categoryName());
        EXPECT_FALSE(c->isWarningEnabled());
        EXPECT_FALSE(c->isDebugEnabled());
    }
    static QStringList logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category).startsWith("tarvik.")) logged << text;
        });
    FailureWords(QStringLiteral("保存失败！"),
                 std::make_exception_ptr(ServerError(QStringLiteral("database is locked"))));
    EXPECT_TRUE(logged.isEmpty());
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.*=true"));
    FailureWords(QStringLiteral("保存失败！"),
                 std::make_exception_ptr(ServerError(QStringLiteral("database is locked"))));
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("database is locked")))
        << logged.first().toStdString();
    EXPECT_FALSE(lcUi().isWarningEnabled()) << "off again";
}
