#pragma once

#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

namespace tarvik {

class ClientDataSet;

// Base of the MDI work forms (lists, statistics, ...). The form name is the objectName (e.g.
// "klmlf"), set by the form's constructor. The main frame keeps one live instance per class.
class WorkForm : public QWidget {
    Q_OBJECT
  public:
    explicit WorkForm(QWidget* parent = nullptr);
    ~WorkForm() override;

    // Stays open when another work form is opened with "close the others" (the navigation picture).
    void setKeepOpen(bool on);
    bool keepOpen() const;
    // Opens maximised in the work area, whichever way it is opened (also declared by setting the
    // form's own window state to maximised); otherwise it opens at its own size, centred in the work
    // area and inside it.
    void setOpensMaximised(bool on);
    bool opensMaximised() const;
    QMdiSubWindow* subWindow() const;

    // Runs what the form gives back when it closes (see releaseWhenClosed), once; its window calls
    // it as it closes.
    void releaseShared();

  signals:
    void shownAgain(); // an open form was asked for again

  protected:
    // Runs once, after the form's first show event: setting up what needs the form on screen.
    virtual void firstShown() {}
    void showEvent(QShowEvent* event) override;
    // What the form gives back to the others as its window closes, such as closing the data
    // module's shared datasets it worked on. It runs at the close itself, not when the closed form
    // is deleted later: a form opened in its place on the same datasets keeps what it read. A form
    // destroyed without having been closed runs it then. The release must not use the form's own
    // members.
    void releaseWhenClosed(std::function<void()> release);

  private:
    struct WorkState;
    std::unique_ptr<WorkState> work_; // kept open, opens maximised, shown once, the release (workforms.cpp)
};

// The main window: a QMainWindow whose central widget is the MDI area of the work forms.
class MainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // The main frame of the run (the last one created and still alive), nullptr when none.
    static MainFrame* instance();
    QMdiArea* mdiArea() const { return mdi_; }

    // The live instance of class T, shown again and activated; created (with args) when there is
    // none. closeOthers closes every other work form that does not keep itself open; a form that
    // refuses to close stays.
    template <class T, class... Args> T* OpenChildForm(bool closeOthers = true, Args&&... args) {
        T* form = FindChildForm<T>();
        // The others close before a new form reads what they shared.
        if (closeOthers) CloseOtherForms(form);
        if (!form) {
            form = new T(std::forward<Args>(args)...);
            addForm(form);
        }
        showForm(form);
        return form;
    }

    template <class T> T* FindChildForm() const {
        for (WorkForm* f : workForms())
            if (typeid(*f) == typeid(T)) return static_cast<T*>(f);
        return nullptr;
    }

    WorkForm* FindForm(const QString& formName) const; // by objectName, case-insensitive
    QList<WorkForm*> workForms() const;                // live ones, in creation order
    // Adds a form created elsewhere (not shown yet) / shows and activates a form. A form shown the
    // first time is placed by one rule, whoever opens it: maximised when it opens maximised, else at
    // its own size (no larger than the work area), centred in the work area; an open form keeps its
    // place. Either way it becomes the active form, in front.
    void addForm(WorkForm* form);
    void showForm(WorkForm* form);
    // Closes every work form but keep (and those that keep themselves open).
    void CloseOtherForms(WorkForm* keep);
    WorkForm* activeForm() const;

  private:
    void placeInArea(QMdiSubWindow* window, WorkForm* form);
    QMdiArea* mdi_;
};

// The wait text over an area while a long query runs: painted over the area, wait cursor, the
// events processed once so that the text is seen. Ends with the scope.
class BusyScope {
  public:
    explicit BusyScope(QWidget* area, const QString& text = QStringLiteral("正在检索数据，请稍候…… "));
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void setText(const QString& text);
    static int depth(); // scopes alive (tests)

  private:
    QPointer<QWidget> overlay_;
};

// Base of the modal entry forms. The opener sets OpenMode ("new", "open", "edit", "xg", "sh" or
// empty) before showing the form with ExecModal. Closing without saving (reject, Esc, the close
// box, close()) posts a pending edit of the watched datasets and, when unapplied changes remain,
// asks the close question: Yes discards the changes and closes, No keeps the form open. A form
// that saved closes with accept() and is not asked.
class EntryForm : public QDialog {
    Q_OBJECT
  public:
    explicit EntryForm(QWidget* parent = nullptr);
    ~EntryForm() override;

    QString OpenMode;

    void watchDataSet(ClientDataSet* dataSet);
    void setCloseQuestion(const QString& text, const QString& caption = QStringLiteral("警告信息"),
                          MsgIcon icon = MsgIcon::Warning, bool defaultYes = false);
    void setCloseQuestionEnabled(bool on);

    // Posts pending edits (a refused post is reported and keeps the form open) and answers
    // whether unapplied changes remain.
    virtual bool hasPendingEdits();
    virtual void discardEdits(); // cancels edits and unapplied changes of the watched datasets
    // True when the form may close without saving.
    virtual bool closeQuery();

    void done(int result) override;

  protected:
    // Runs once, after the form's first show event: setting up what needs the form on screen.
    virtual void firstShown() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct EntryState;
    std::unique_ptr<EntryState> entry_; // the watched datasets, the close question (workforms.cpp)
};

} // namespace tarvik
