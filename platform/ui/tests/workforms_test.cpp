#include "platform/testing/ui/scripteddialogs.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/tests/uitestutil.h"
#include "platform/ui/workforms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;

namespace {

int g_created = 0;

class ListForm : public WorkForm {
  public:
    ListForm() {
        setObjectName("klmlf");
        setWindowTitle(QStringLiteral("来店客户"));
        ++g_created;
    }
};

class OtherForm : public WorkForm {
  public:
    explicit OtherForm(const QString& title = QStringLiteral("潜在客户")) {
        setObjectName("gkjdf");
        setWindowTitle(title);
        ++g_created;
    }
};

class PictureForm : public WorkForm {
  public:
    PictureForm() {
        setObjectName("czlcf");
        setKeepOpen(true);
    }
};

// Refuses to close while busy.
class StubbornForm : public WorkForm {
  public:
    StubbornForm() { setObjectName("stubf"); }
    bool busy = true;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (busy)
            e->ignore();
        else
            e->accept();
    }
};

// Two lists on one shared piece of data: each gives it back when it closes, and reads it when it is
// created; the log says what happened in which order.
QStringList g_log;
bool g_sharedOpen = false;

class SharingForm : public WorkForm {
  public:
    explicit SharingForm(const QString& name) {
        setObjectName(name);
        releaseWhenClosed([name] {
            g_sharedOpen = false;
            g_log << name + QStringLiteral(" released");
        });
        g_sharedOpen = true;
        g_log << name + QStringLiteral(" read");
    }
};
class FirstSharing : public SharingForm {
  public:
    FirstSharing() : SharingForm(QStringLiteral("first")) {}
};
class SecondSharing : public SharingForm {
  public:
    SecondSharing() : SharingForm(QStringLiteral("second")) {}
};

void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace

TEST(WorkForms, OneLiveInstancePerClass) {
    MainFrame frame;
    EXPECT_EQ(MainFrame::instance(), &frame);
    g_created = 0;
    ListForm* a = frame.OpenChildForm<ListForm>();
    QSignalSpy again(a, &WorkForm::shownAgain);
    ListForm* b = frame.OpenChildForm<ListForm>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(frame.workForms().size(), 1);
    EXPECT_EQ(frame.FindForm("KLMLF"), a); // form names compare without case
    EXPECT_EQ(frame.FindChildForm<ListForm>(), a);
    EXPECT_EQ(frame.FindChildForm<OtherForm>(), nullptr);
    EXPECT_EQ(a->subWindow()->windowTitle(), QStringLiteral("来店客户"));
}

// Small forms: one of its own size, one that sets its own window state to maximised.
class SizedForm : public WorkForm {
  public:
    SizedForm() { resize(300, 200); }
};
class MaximisedForm : public WorkForm {
  public:
    MaximisedForm() { setWindowState(windowState() | Qt::WindowMaximized); }
};

TEST(WorkForms, AFormOpensInItsOwnPlaceWhicheverFormWasActiveBefore) {
    MainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    settle();
    auto* picture = new PictureForm;
    picture->setOpensMaximised(true);
    frame.addForm(picture);
    frame.showForm(picture);
    EXPECT_TRUE(picture->subWindow()->isMaximized());
    const QRect area = frame.mdiArea()->viewport()->rect();
    // After a maximised form: at its own size, centred, in front.
    SizedForm* sized = frame.OpenChildForm<SizedForm>(false);
    QMdiSubWindow* w = sized->subWindow();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(sized->size(), QSize(300, 200));
    EXPECT_LE(std::abs(w->geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w->geometry().center().y() - area.center().y()), 1);
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), w);
    // After a form at its own size: maximised.
    MaximisedForm* maximised = frame.OpenChildForm<MaximisedForm>(false);
    EXPECT_TRUE(maximised->subWindow()->isMaximized());
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), maximised->subWindow());
    // A form larger than the work area opens no larger than it.
    frame.CloseOtherForms(picture);
    settle();
    auto* large = new SizedForm;
    large->resize(3000, 2000);
    frame.addForm(large);
    frame.showForm(large);
    EXPECT_TRUE(area.contains(large->subWindow()->geometry()));
}

TEST(WorkForms, OpeningFromTheTreesClosesTheOthersMenusDoNot) {
    MainFrame frame;
    PictureForm* picture = frame.OpenChildForm<PictureForm>(false);
    ListForm* list = frame.OpenChildForm<ListForm>();
    QPointer<ListForm> listGuard(list);
    // Menu: others stay open.
    OtherForm* other = frame.OpenChildForm<OtherForm>(false, QStringLiteral("潜在客户列表"));
    EXPECT_EQ(other->windowTitle(), QStringLiteral("潜在客户列表"));
    EXPECT_EQ(frame.workForms().size(), 3);
    EXPECT_EQ(frame.activeForm(), other);

    // Tree: the list closes, the picture keeps itself open.
    frame.OpenChildForm<OtherForm>();
    EXPECT_EQ(frame.FindForm("klmlf"), nullptr); // gone at once, even before it is deleted
    settle();
    EXPECT_TRUE(listGuard.isNull());
    EXPECT_EQ(frame.workForms(), (QList<WorkForm*>{picture, other}));

    // A closed form is created anew.
    other->subWindow()->close();
    settle();
    g_created = 0;
    frame.OpenChildForm<OtherForm>(false);
    EXPECT_EQ(g_created, 1);
}

TEST(WorkForms, AFormThatRefusesToCloseStays) {
    MainFrame frame;
    StubbornForm* s = frame.OpenChildForm<StubbornForm>();
    frame.OpenChildForm<ListForm>();
    settle();
    EXPECT_EQ(frame.FindForm("stubf"), s);
    s->busy = false;
    frame.OpenChildForm<OtherForm>();
    EXPECT_EQ(frame.FindForm("stubf"), nullptr);
}

TEST(WorkForms, AClosedFormGivesBackWhatItSharedBeforeTheNextOneReadsIt) {
    g_log.clear();
    {
        MainFrame frame;
        frame.OpenChildForm<FirstSharing>();
        frame.OpenChildForm<SecondSharing>(); // the first closes, though it is deleted only later
        EXPECT_TRUE(g_sharedOpen);
        settle();
        EXPECT_TRUE(g_sharedOpen) << "deleting the closed form gives nothing back twice";
        EXPECT_EQ(g_log, QStringList({"first read", "first released", "second read"}));
        // A form that refuses to close keeps what it has.
        auto* s = frame.OpenChildForm<StubbornForm>(false);
        s->subWindow()->close();
        EXPECT_TRUE(g_sharedOpen);
        s->busy = false;
    }
    // A form that goes with its window without having been closed gives back then.
    EXPECT_EQ(g_log, QStringList({"first read", "first released", "second read", "second released"}));
    EXPECT_FALSE(g_sharedOpen);
}

TEST(WorkForms, BusyScopePaintsOverTheAreaAndSetsTheWaitCursor) {
    QWidget area;
    area.resize(400, 300);
    area.show();
    {
        BusyScope busy(&area);
        EXPECT_EQ(BusyScope::depth(), 1);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        auto overlays = area.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(overlays.size(), 1);
        EXPECT_EQ(overlays[0]->geometry(), area.rect());
        EXPECT_TRUE(overlays[0]->isVisible());
    }
    EXPECT_EQ(BusyScope::depth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(area.findChildren<QWidget*>().isEmpty());
}

namespace {

// Counts its first-show calls and whether the form was visible by then.
template <class Base> class FirstShowProbe : public Base {
  public:
    int calls = 0;
    bool visibleThen = false;

  protected:
    void firstShown() override {
        ++calls;
        visibleThen = this->isVisible();
    }
};

template <class Form> void expectOneFirstShow() {
    FirstShowProbe<Form> form;
    EXPECT_EQ(form.calls, 0) << "not before it is shown";
    form.show();
    EXPECT_EQ(form.calls, 1);
    EXPECT_TRUE(form.visibleThen);
    form.hide();
    form.show();
    EXPECT_EQ(form.calls, 1) << "shown again";
}

} // namespace

// A form sets up what needs it on screen once, however often it is shown.
TEST(WorkForms, FirstShownRunsOnceAfterTheFirstShow) {
    expectOneFirstShow<WorkForm>();
    expectOneFirstShow<EntryForm>();
}

namespace {

class Entry : public EntryForm {
  public:
    explicit Entry(ClientDataSet* ds) {
        setObjectName("klnrf");
        watchDataSet(ds);
        auto* l = new QVBoxLayout(this);
        auto* close = new QPushButton(QStringLiteral("关闭"), this);
        l->addWidget(close);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
};

} // namespace

TEST(EntryForms, CloseQuestionWhenEditsArePending) {
    auto ds = tarvik::uitest::makePeople();
    ScriptedDialogs dialogs;
    Entry form(ds.get());
    form.OpenMode = "open";

    // Nothing changed: closes without a question.
    dialogs.expectModal("klnrf", [](QDialog& f) { tarvik::testing::clickButton(&f, "关闭"); });
    EXPECT_EQ(ExecModal(form), QDialog::Rejected);
    EXPECT_TRUE(dialogs.boxes().isEmpty());

    // A pending edit: posted, then the question; No keeps the form open, Yes discards and closes.
    dialogs.expectModal("klnrf", [&](QDialog& f) {
        ds->Edit();
        ds->FieldByName("xm").SetAsString("改名");
        tarvik::testing::clickButton(&f, "关闭");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(ds->State(), dsBrowse); // the edit was posted
        tarvik::testing::clickButton(&f, "关闭");
    });
    dialogs.expect("警告信息", "确实要放弃修改吗？", mbNo);
    dialogs.expect("警告信息", "确实要放弃修改吗？", mbYes);
    EXPECT_EQ(ExecModal(form), QDialog::Rejected);
    EXPECT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(dialogs.boxes()[0].defaultButton, mbNo);
    EXPECT_EQ(dialogs.boxes()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->FieldByName("xm").AsString(), QStringLiteral("王五"));

    // Saving closes with accept(): no question even with changes left.
    dialogs.expectModal("klnrf", [&](QDialog& f) {
        ds->Edit();
        ds->FieldByName("xm").SetAsString("改名");
        ds->Post();
        f.accept();
    });
    EXPECT_EQ(ExecModal(form), QDialog::Accepted);
    EXPECT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(form.OpenMode, QStringLiteral("open"));
}
