#include "platform/ui/workforms.h"

#include "platform/ui/dbcontrols.h"

#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace tarvik {

namespace {

QPointer<MainFrame> g_mainFrame;
int g_busyDepth = 0;

// The sub-window of a work form; remembers that it is going away so that a form closed in this
// event round is not offered again.
class WorkFormWindow : public QMdiSubWindow {
  public:
    using QMdiSubWindow::QMdiSubWindow;
    bool closing = false;
    bool placed = false; // shown and placed once
    QSize ownSize; // the size the form gave itself before it came here, empty when none

  protected:
    void closeEvent(QCloseEvent* event) override {
        QMdiSubWindow::closeEvent(event);
        if (!event->isAccepted()) return;
        if (testAttribute(Qt::WA_DeleteOnClose)) closing = true;
        if (auto* form = qobject_cast<WorkForm*>(widget())) form->releaseShared();
    }
};

// What the largest list of a form lacks, at the form's present size, to show all its columns and a
// page of rows.
QSize roomForList(const QWidget* form) {
    constexpr int kPageRows = 20;
    const QTableView* list = nullptr;
    for (const QTableView* view : form->findChildren<QTableView*>())
        if (view->isVisibleTo(form) && (!list || view->width() * view->height() > list->width() * list->height()))
            list = view;
    if (!list) return QSize();
    const int frame = 2 * list->frameWidth();
    const int bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QHeaderView* across = list->horizontalHeader();
    const QHeaderView* down = list->verticalHeader();
    const int width = across->length() + (down->isVisibleTo(list) ? down->width() : 0) + frame + bar;
    const int height = (across->isVisibleTo(list) ? across->height() : 0) + kPageRows * down->defaultSectionSize() +
                       frame + bar;
    return QSize(qMax(0, width - list->width()), qMax(0, height - list->height()));
}

const char* const kUnplaced = "tarvikUnplaced";

void placeSubWindow(QMdiArea* mdi, QMdiSubWindow* w, WorkForm* form) {
    if (!mdi->isVisible()) {
        // The work area is not on screen yet (the main window is about to be shown): the form is
        // placed in it once it is, since a sub-window is maximised and sized only in a shown area.
        w->setProperty(kUnplaced, true);
        w->show();
        return;
    }
    w->setProperty(kUnplaced, QVariant());
    if (form->opensMaximised()) {
        w->showMaximized();
        return;
    }
    // Shown first (its layout and first setting-up run), then sized and centred.
    w->showNormal();
    if (w->isMaximized()) return; // its first setting-up maximised it
    const QSize room = mdi->viewport()->size();
    const QSize frame = w->size() - form->size();
    // The size the form gave itself, or else the size its content asks for, with room for its
    // list's columns and a page of rows.
    auto* fw = dynamic_cast<WorkFormWindow*>(w);
    const QSize own = fw && fw->ownSize.isValid()
                          ? fw->ownSize
                          : (form->size() + roomForList(form))
                                .expandedTo(form->sizeHint())
                                .expandedTo(form->minimumSizeHint());
    const QSize fitted = (own + frame).boundedTo(room).expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
    if (fitted != w->size()) w->resize(fitted);
    w->move(qMax(0, (room.width() - fitted.width()) / 2), qMax(0, (room.height() - fitted.height()) / 2));
}

// Places the forms shown before the work area was, as the area comes on screen.
class PlaceWhenShown : public QObject {
  public:
    explicit PlaceWhenShown(QMdiArea* mdi) : QObject(mdi), mdi_(mdi) { mdi->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mdi_ && event->type() == QEvent::Show)
            QTimer::singleShot(0, mdi_, [mdi = mdi_] {
                for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
                    if (w->property(kUnplaced).toBool())
                        if (auto* form = qobject_cast<WorkForm*>(w->widget())) placeSubWindow(mdi, w, form);
            });
        return false;
    }

  private:
    QMdiArea* mdi_;
};

bool isLive(const QMdiSubWindow* w) {
    auto* fw = dynamic_cast<const WorkFormWindow*>(w);
    return !(fw && fw->closing);
}

class BusyOverlay : public QWidget {
  public:
    BusyOverlay(QWidget* area, const QString& text) : QWidget(area), text_(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(area->rect());
        raise();
        show();
    }
    void setText(const QString& t) {
        text_ = t;
        repaint();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        f.setPointSize(f.pointSize() + 3);
        f.setBold(true);
        p.setFont(f);
        QRect box = p.fontMetrics().boundingRect(text_).adjusted(-16, -10, 16, 10);
        box.moveCenter(rect().center());
        p.fillRect(box, palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(Qt::blue);
        p.drawText(box, Qt::AlignCenter, text_);
    }

  private:
    QString text_;
};

} // namespace

// --- WorkForm

struct WorkForm::WorkState {
    bool keepOpen = false;
    bool opensMaximised = false;
    bool shownOnce = false;
    std::function<void()> release;
};

WorkForm::WorkForm(QWidget* parent) : QWidget(parent), work_(std::make_unique<WorkState>()) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

WorkForm::~WorkForm() {
    try {
        releaseShared();
    } catch (...) {
        LogCaught(); // a form going away stays quiet to the operator about what it could not give back
    }
}

void WorkForm::setKeepOpen(bool on) {
    work_->keepOpen = on;
}

bool WorkForm::keepOpen() const {
    return work_->keepOpen;
}

void WorkForm::setOpensMaximised(bool on) {
    work_->opensMaximised = on;
}

bool WorkForm::opensMaximised() const {
    return work_->opensMaximised || (windowState() & Qt::WindowMaximized);
}

void WorkForm::releaseWhenClosed(std::function<void()> release) {
    work_->release = std::move(release);
}

void WorkForm::releaseShared() {
    if (auto release = std::exchange(work_->release, nullptr)) release();
}

QMdiSubWindow* WorkForm::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void WorkForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(work_->shownOnce, true)) return;
    firstShown();
    NameFieldsByTheirLabels(this);
}

// --- MainFrame

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each form opens as it is placed (showForm), not maximised because the form before it was.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    new PlaceWhenShown(mdi_);
    setCentralWidget(mdi_);
    g_mainFrame = this;
}

MainFrame::~MainFrame() = default;

MainFrame* MainFrame::instance() {
    return g_mainFrame.data();
}

QList<WorkForm*> MainFrame::workForms() const {
    QList<WorkForm*> out;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!isLive(w)) continue;
        if (auto* f = qobject_cast<WorkForm*>(w->widget())) out << f;
    }
    return out;
}

WorkForm* MainFrame::FindForm(const QString& formName) const {
    for (WorkForm* f : workForms())
        if (f->objectName().compare(formName, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

void MainFrame::addForm(WorkForm* form) {
    auto* w = new WorkFormWindow;
    if (form->testAttribute(Qt::WA_Resized)) w->ownSize = form->size();
    // A form that set its own window state to maximised (which its sub-window does not keep).
    if (form->windowState() & Qt::WindowMaximized) form->setOpensMaximised(true);
    w->setWidget(form);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(form->windowTitle());
    w->setWindowIcon(form->windowIcon());
    connect(form, &QWidget::windowTitleChanged, w, &QWidget::setWindowTitle);
    mdi_->addSubWindow(w);
}

void MainFrame::showForm(WorkForm* form) {
    QMdiSubWindow* w = form->subWindow();
    if (!w) {
        addForm(form);
        w = form->subWindow();
    }
    auto* fw = dynamic_cast<WorkFormWindow*>(w);
    const bool again = fw ? fw->placed : (w->isVisible() || !w->isHidden());
    if (fw) fw->placed = true;
    form->show();
    if (!again)
        placeInArea(w, form);
    else if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    mdi_->setActiveSubWindow(w);
    w->raise();
    form->setFocus();
    if (again) emit form->shownAgain();
}

void MainFrame::placeInArea(QMdiSubWindow* w, WorkForm* form) {
    placeSubWindow(mdi_, w, form);
}

void MainFrame::CloseOtherForms(WorkForm* keep) {
    for (WorkForm* f : workForms()) {
        if (f == keep || f->keepOpen()) continue;
        if (QMdiSubWindow* w = f->subWindow()) w->close();
    }
}

WorkForm* MainFrame::activeForm() const {
    QMdiSubWindow* w = mdi_->activeSubWindow();
    return w && isLive(w) ? qobject_cast<WorkForm*>(w->widget()) : nullptr;
}

// --- BusyScope

BusyScope::BusyScope(QWidget* area, const QString& text) {
    ++g_busyDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (area) overlay_ = new BusyOverlay(area, text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyScope::~BusyScope() {
    delete overlay_.data();
    QApplication::restoreOverrideCursor();
    --g_busyDepth;
}

void BusyScope::setText(const QString& text) {
    if (auto* o = static_cast<BusyOverlay*>(overlay_.data())) o->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int BusyScope::depth() {
    return g_busyDepth;
}

// --- EntryForm

struct EntryForm::EntryState {
    QList<QPointer<ClientDataSet>> watched;
    QString question = QStringLiteral("确实要放弃修改吗？");
    QString caption = QStringLiteral("警告信息");
    MsgIcon icon = MsgIcon::Warning;
    bool defaultYes = false;
    bool askOnClose = true;
    bool asking = false;
    bool closeApproved = false;
    bool shownOnce = false;
};

EntryForm::EntryForm(QWidget* parent) : QDialog(parent), entry_(std::make_unique<EntryState>()) {}

EntryForm::~EntryForm() = default;

void EntryForm::watchDataSet(ClientDataSet* dataSet) {
    if (dataSet && !entry_->watched.contains(dataSet)) entry_->watched << dataSet;
}

void EntryForm::setCloseQuestion(const QString& text, const QString& caption, MsgIcon icon, bool defaultYes) {
    entry_->question = text;
    entry_->caption = caption;
    entry_->icon = icon;
    entry_->defaultYes = defaultYes;
}

void EntryForm::setCloseQuestionEnabled(bool on) {
    entry_->askOnClose = on;
}

bool EntryForm::hasPendingEdits() {
    bool pending = false;
    for (const auto& ds : entry_->watched) {
        if (!ds || !ds->Active()) continue;
        ds->CheckBrowseMode(); // may throw: the caller reports it
        if (ds->ChangeCount() > 0) pending = true;
    }
    return pending;
}

void EntryForm::discardEdits() {
    for (const auto& ds : entry_->watched) {
        if (!ds || !ds->Active()) continue;
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
        ds->CancelUpdates();
    }
}

bool EntryForm::closeQuery() {
    if (!entry_->askOnClose) return true;
    bool pending = false;
    try {
        pending = hasPendingEdits();
    } catch (const Error& e) {
        LogCaught();
        ShowError(e.message());
        return false;
    }
    if (!pending) return true;
    const MsgButton answer =
        MessageBox(entry_->question, entry_->caption, entry_->icon, {mbYes, mbNo}, entry_->defaultYes ? mbYes : mbNo);
    if (answer != mbYes) return false;
    discardEdits();
    return true;
}

void EntryForm::done(int result) {
    if (result == QDialog::Rejected && !entry_->closeApproved) {
        if (entry_->asking) return;
        entry_->asking = true;
        const bool ok = closeQuery();
        entry_->asking = false;
        if (!ok) return;
    }
    entry_->closeApproved = false;
    QDialog::done(result);
}

void EntryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (std::exchange(entry_->shownOnce, true)) return;
    firstShown();
    NameFieldsByTheirLabels(this);
}

void EntryForm::closeEvent(QCloseEvent* event) {
    // The close box: the same question as a rejected dialog, asked once.
    if (entry_->asking) {
        event->ignore();
        return;
    }
    entry_->asking = true;
    const bool ok = closeQuery();
    entry_->asking = false;
    if (!ok) {
        event->ignore();
        return;
    }
    entry_->closeApproved = true;
    QDialog::closeEvent(event); // rejects without asking again
    entry_->closeApproved = false;
}

} // namespace tarvik
