/*
 * Builds an entry form out of field declarations and carries its document through the save. Each
 * added field gets a numbered place in a layout grid, a bound control and an entry in the form's
 * state; the checks later walk these entries and the save collects its datasets from them. A save
 * runs in a fixed order: questions and checks first, then beforeApply(), the posting of every
 * active dataset, and one joint apply. An early answer of false ends the save at that point. Once
 * beforeApply() has been entered, each path that does not save also runs saveRefused(), so that
 * outside work can be undone.
 */
#include "platform/ui/documentform.h"

#include "platform/data/applyerrors.h"

#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/gbk.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/windowrules.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// One check for the whole program, shared by every form. As a static inside the function it is
// created at first use, so it can be installed at any point of the start-up.
DocumentForm::FormCheck& dealerCheck() {
    static DocumentForm::FormCheck c;
    return c;
}

} // namespace

// What a document form keeps: its fields with their controls, the steps its save declares, and the
// grids the fields fill.
struct DocumentForm::State {
    struct Entry {
        FieldSpec decl;
        // These pointers turn null when their object is destroyed, so later steps test them and
        // skip what is gone.
        QPointer<ClientDataSet> ds;
        QPointer<QWidget> control;
        QPointer<QLabel> label;
        QPointer<QLabel> mark;
    };

    QPointer<ClientDataSet> master;
    SaveWords words;
    SaveQuestion question;
    NothingToSaveWords nothing;
    bool closedBySave = true;
    QVector<RequiredValue> required; // the values the form names in its order and words
    bool stopped = false;
    QVector<Entry> entries;
    QVector<QPointer<ClientDataSet>> extra;
    // Runs parallel to `entries`: the same index means the same field. setRequired() relies on
    // this, so both lists must grow together.
    QVector<FieldSpec> specs;
    QGridLayout* fieldsLayout = nullptr;
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    int perRow = 2;
    QGridLayout* target = nullptr;
    // Counts places rather than entries: a wide field takes several, and a display takes one
    // without having an entry.
    QHash<QGridLayout*, int> placed; // fields placed per grid

    const Entry* find(const QString& field) const;
    QGridLayout* nextPlace(int* row, int* column); // the grid, row and label column of the next field
    QVector<ClientDataSet*> documents() const;     // the master first, then the others
    bool nothingToSave() const;                    // no dataset of the document holds a change
    bool tellNothingToSave(bool afterPost);        // told when set for this place and nothing changed
    bool askSaveQuestion(bool beforeChecks);       // false: the operator stopped the save
    // beforeApply(), post and apply: whether the server took the document (a refusal told).
    bool apply(DocumentForm& form);
    // Runs a step that talks to the server; an error of it is told in the failure words (the error
    // handler first for a lost connection) and answers false; without failure words it goes on.
    bool stepTold(const std::function<void()>& step);
};

QString GbkWidthMessage(const QString& label, int width) {
    return QStringLiteral("“%1”的长度不能超过%2个字节（一个汉字占两个字节）。   ").arg(label).arg(width);
}

// An empty check switches the step off, because validate() tests it before calling. Handing the
// answer back in a later call restores the former check.
DocumentForm::FormCheck DocumentForm::SetDealerCheck(FormCheck check) {
    FormCheck previous = std::move(dealerCheck());
    dealerCheck() = std::move(check);
    return previous;
}

// The buttons sit in the outer layout, outside the scroll area, and the stretch put in first keeps
// them at the right edge. The body has the stretch factor, so spare height goes to grids and
// details and not to the fields.
DocumentForm::DocumentForm(ClientDataSet* master, QWidget* parent)
    : EntryForm(parent), d_(std::make_unique<State>()) {
    d_->master = master;
    if (master) watchDataSet(master);
    auto* outer = new QVBoxLayout(this);
    // Fields and details scroll when the screen is smaller than the form; the buttons stay.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("documentContent"));
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    d_->fieldsLayout = new QGridLayout;
    inner->addLayout(d_->fieldsLayout);
    d_->body = new QVBoxLayout;
    inner->addLayout(d_->body, 1);
    outer->addWidget(new FittingScrollArea(content, this), 1);
    d_->buttons = new QHBoxLayout;
    d_->buttons->addStretch(1);
    outer->addLayout(d_->buttons);
}

DocumentForm::~DocumentForm() = default;

void DocumentForm::setStoredByProcedure(const QString& name) {
    ClientDataSet* ds = master();
    if (!ds) return;
    ds->SetStoredByProcedure(name);
    // The signal `destroyed` comes from the QObject destructor, when the DocumentForm part is
    // already gone, so the lambda captures only the dataset and never `this`. With the dataset as
    // context, the connection also ends if the dataset goes first.
    QPointer<ClientDataSet> kept(ds);
    connect(this, &QObject::destroyed, ds, [kept] {
        if (kept) kept->SetStoredByProcedure(QString());
    });
}

// Finds the bound controls through their FieldLink children, whose parent is the control itself.
// Text edits become read-only, which still lets their content be selected and scrolled; other
// controls are disabled. Only controls that exist at the time of the call are reached, so call it
// after the fields are added.
void DocumentForm::showOnly() {
    for (FieldLink* link : findChildren<FieldLink*>()) {
        auto* control = qobject_cast<QWidget*>(link->parent());
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->setReadOnly(true);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->setReadOnly(true);
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            spin->setReadOnly(true);
        else if (control)
            control->setEnabled(false);
    }
}

ClientDataSet* DocumentForm::master() const {
    return d_->master;
}

// Set this before the first field. Places are computed from the count and the current width: after
// 3 fields at 2 per row, a change to 3 would give the next field row 1, column 0, where the third
// one stands.
void DocumentForm::setFieldsPerRow(int pairs) {
    d_->perRow = qMax(1, pairs);
}

// The count of places is kept per grid, so returning to an earlier grid goes on after its last
// place.
void DocumentForm::setFieldGrid(QGridLayout* grid) {
    d_->target = grid;
}

const QVector<FieldSpec>& DocumentForm::fields() const {
    return d_->specs;
}

void DocumentForm::addRequiredValues(const QVector<RequiredValue>& values) {
    d_->required += values;
}

QGridLayout* DocumentForm::fieldsLayout() const {
    return d_->fieldsLayout;
}

QVBoxLayout* DocumentForm::bodyLayout() const {
    return d_->body;
}

QHBoxLayout* DocumentForm::buttonLayout() const {
    return d_->buttons;
}

void DocumentForm::setSaveWords(const SaveWords& words) {
    d_->words = words;
}

void DocumentForm::setClosedBySave(bool on) {
    d_->closedBySave = on;
}

void DocumentForm::setSaveQuestion(const SaveQuestion& question) {
    d_->question = question;
}

void DocumentForm::setNothingToSaveWords(const NothingToSaveWords& words) {
    d_->nothing = words;
}

// Only sets a flag, which apply() reads once beforeApply() has returned; the code after this call
// still runs unless the caller returns. save() clears the flag after the checks, so a call made
// during the checks has no effect.
void DocumentForm::stopSave() {
    d_->stopped = true;
}

bool DocumentForm::runSaveStep(const std::function<void()>& step) {
    if (d_->stepTold(step)) return true;
    stopSave();
    return false;
}

// Gaps in the declaration are filled from the dataset's field: an empty label takes its display
// label, or the field name when the field is not found, and a width of 0 on a text field takes the
// field's size. A width that stays 0 means the length is not checked.
QWidget* DocumentForm::addField(const FieldSpec& given, ClientDataSet* ds) {
    if (!ds) ds = d_->master;
    FieldSpec decl = given;
    const Field* f = ds ? ds->FindField(decl.field) : nullptr;
    if (decl.label.isEmpty()) decl.label = f ? f->DisplayLabel() : decl.field;
    if (decl.gbkWidth == 0 && f && isTextType(f->DataType())) decl.gbkWidth = f->Size();

    int row = 0, column = 0;
    QGridLayout* grid = d_->nextPlace(&row, &column);
    auto* label = new QLabel(decl.label, this);
    auto* mark = new QLabel(QStringLiteral("*"), this);
    mark->setObjectName(decl.field + QStringLiteral("_btxbz"));
    mark->setStyleSheet(QStringLiteral("color: red"));
    mark->setVisible(decl.required);
    // The caption first: a read-only edit shows a date by what its caption names.
    if (ds) SetFieldCaption(*ds, decl.field, decl.label);
    QWidget* control = CreateBoundControl(ds, decl, this);
    // Mask edits get no limit here; validate() still measures their text at the save.
    if (auto* edit = qobject_cast<DBEdit*>(control);
        edit && decl.gbkWidth > 0 && !qobject_cast<MaskEdit*>(edit))
        edit->setGbkLimit(decl.gbkWidth);
    label->setBuddy(control);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1);
    grid->addWidget(mark, row, column + 2);
    // The constructor already watches the master, so only other datasets are added.
    if (ds && ds != d_->master) watchDataSet(ds);
    d_->entries.append({decl, ds, control, label, mark});
    d_->specs.append(decl);
    return control;
}

// Places the field as an ordinary one, then stretches it. With 2 per row, 2 places already taken
// and `places` 2, the label goes to row 1, column 0, the control covers columns 1 to 4 and the
// mark moves to column 5.
QWidget* DocumentForm::addWideField(const FieldSpec& decl, int places, ClientDataSet* ds) {
    QGridLayout* grid = d_->target ? d_->target : d_->fieldsLayout;
    const int perRow = d_->perRow;
    // Read before addField(), which raises the count; the row and column below must be those of
    // this field.
    const int n = d_->placed.value(grid);
    // With 2 per row and 3 places taken, only one is left in the row, so a request for 2 becomes 1
    // and the field stays an ordinary one.
    places = qBound(1, places, perRow - n % perRow); // never past the row's end
    QWidget* control = addField(decl, ds);
    if (places == 1) return control;
    const int row = n / perRow, column = (n % perRow) * 3;
    QLabel* mark = d_->entries.last().mark;
    grid->removeWidget(control);
    grid->removeWidget(mark);
    grid->addWidget(control, row, column + 1, 1, places * 3 - 2);
    grid->addWidget(mark, row, column + places * 3 - 1);
    // addField() has counted one place already; the rest are added so that the next field starts
    // behind them.
    d_->placed[grid] += places - 1;
    return control;
}

// Takes the next place and counts it. Each place is three columns wide: label, control, mark. With
// 2 per row, the fourth field (n = 3) gets row 1 and column 3, so its control stands in column 4
// and its mark in column 5. A grid not seen before starts at 0.
QGridLayout* DocumentForm::State::nextPlace(int* row, int* column) {
    QGridLayout* grid = target ? target : fieldsLayout;
    const int n = placed[grid]++;
    *row = n / perRow;
    *column = (n % perRow) * 3;
    return grid;
}

// Makes no entry, so validate(), control() and the save know nothing of this control.
void DocumentForm::addDisplay(const QString& caption, QWidget* control) {
    int row = 0, column = 0;
    QGridLayout* grid = d_->nextPlace(&row, &column);
    auto* label = new QLabel(caption, this);
    label->setBuddy(control);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1);
}

// `askOnClose` governs only the watching; the dataset joins the save either way. The master is
// turned away because documents() includes it by itself.
void DocumentForm::addDataSet(ClientDataSet* ds, bool askOnClose) {
    if (!ds || ds == d_->master) return;
    if (askOnClose) watchDataSet(ds);
    d_->extra.append(ds);
}

// Answers the first entry of that name, without regard to case, also when two datasets have a
// field of the same name. The pointer goes into `entries` and must not be kept across a later
// addField().
const DocumentForm::State::Entry* DocumentForm::State::find(const QString& field) const {
    for (const Entry& e : entries)
        if (e.decl.field.compare(field, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

QWidget* DocumentForm::control(const QString& field) const {
    const State::Entry* e = d_->find(field);
    return e ? e->control.data() : nullptr;
}

QLabel* DocumentForm::label(const QString& field) const {
    const State::Entry* e = d_->find(field);
    return e ? e->label.data() : nullptr;
}

// Changes every entry of that name, where find() stops at the first, and keeps the copy in `specs`
// in step.
void DocumentForm::setRequired(const QString& field, bool on) {
    for (int i = 0; i < d_->entries.size(); ++i) {
        State::Entry& e = d_->entries[i];
        if (e.decl.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        e.decl.required = on;
        d_->specs[i].required = on;
        if (e.mark) e.mark->setVisible(on);
    }
}

FormAction* DocumentForm::addAction(const ActionSpec& decl, std::function<void()> body) {
    auto* action = new FormAction(decl, std::move(body), this);
    d_->buttons->addWidget(action->makeButton(this));
    // The shortcut works only once the action belongs to a widget. The call is qualified because
    // this class's own addAction() hides the one of QWidget.
    if (!decl.shortcut.isEmpty()) QWidget::addAction(action);
    return action;
}

FormAction* DocumentForm::addSaveAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { save(); });
}

FormAction* DocumentForm::addCancelAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { reject(); });
}

// Fields are checked in the order they were added, each for emptiness and then for width, and the
// first refusal ends the run. Read-only fields are passed over, since the operator could not
// correct them.
bool DocumentForm::validate() {
    for (const State::Entry& e : d_->entries) {
        if (!e.control || e.decl.readOnly) continue;
        const QString text = ControlText(e.control);
        if (e.decl.required && d_->required.isEmpty() && text.trimmed().isEmpty()) {
            ShowInfo(!e.decl.requiredMessage.isEmpty() ? e.decl.requiredMessage
                                                       : e.decl.label + QStringLiteral("不能为空。   "));
            e.control->setFocus();
            return false;
        }
        // A read-only edit shows the stored value as the grids do (a date with its separators): no
        // typing of the operator's to measure against the column.
        const auto* line = qobject_cast<const QLineEdit*>(e.control.data());
        // Text of exactly the allowed width passes: with 40 bytes, 20 Chinese characters fit and
        // 21 (42 bytes) are refused.
        if (e.decl.gbkWidth > 0 && !(line && line->isReadOnly()) && GbkLength(text) > e.decl.gbkWidth) {
            ShowInfo(GbkWidthMessage(e.decl.label, e.decl.gbkWidth));
            e.control->setFocus();
            return false;
        }
    }
    // No message is shown here on a refusal, so the installed check has to tell the operator
    // itself.
    if (dealerCheck() && !dealerCheck()(this)) return false;
    return RequiredValuesFilled(*this, d_->required) && checkRules();
}

// Each dataset is listed once, however many fields it has. The master is put in front when no
// field has brought it in already.
QVector<ClientDataSet*> DocumentForm::State::documents() const {
    QVector<ClientDataSet*> documents;
    for (const Entry& e : entries)
        if (e.ds && !documents.contains(e.ds.data())) documents.append(e.ds.data());
    for (const QPointer<ClientDataSet>& ds : extra)
        if (ds && !documents.contains(ds.data())) documents.append(ds.data());
    if (master && !documents.contains(master.data())) documents.prepend(master.data());
    return documents;
}

// Closed datasets are passed over; they have no changes to send.
bool DocumentForm::State::nothingToSave() const {
    for (ClientDataSet* ds : documents())
        if (ds->Active() && ds->ChangeCount() > 0) return false;
    return true;
}

// Called at both points of the save; `nothing.afterPost` decides which call does the work, and the
// other answers false at once. True means the operator was told and the save ends.
bool DocumentForm::State::tellNothingToSave(bool afterPost) {
    if (nothing.text.isEmpty() || nothing.afterPost != afterPost) return false;
    if (!afterPost)
        for (ClientDataSet* ds : documents())
            if (ds->Active()) ds->CheckBrowseMode(); // the edit in hand counts as a change
    if (!nothingToSave()) return false;
    MessageBox(nothing.text, nothing.caption, nothing.icon, {mbOk}, mbOk);
    return true;
}

// Also called at two points: true means go on, and so it is the answer when there is no question
// or when it belongs to the other point.
bool DocumentForm::State::askSaveQuestion(bool beforeChecks) {
    if (question.text.isEmpty() || question.beforeChecks != beforeChecks) return true;
    return MessageBox(question.text, question.caption, question.icon, question.buttons,
                      question.defaultButton) == question.proceed;
}

// `saved` lives outside the guarded block and is set before afterSave(), so an error in
// afterSave() does not turn a written document into an unsaved one.
bool DocumentForm::save() {
    bool saved = false;
    RunGuarded([&] {
        // The order matters: each step runs only if the one before let the save go on. Leaving
        // here does not call saveRefused(), as beforeApply() has not run yet.
        if (d_->tellNothingToSave(false) || !d_->askSaveQuestion(true) || !validate() ||
            !d_->askSaveQuestion(false))
            return;
        // Clears a stop left by an earlier attempt, which would otherwise end this one too.
        d_->stopped = false;
        try {
            saved = d_->apply(*this);
        } catch (...) {
            saveRefused(); // nothing was written
            // Passed on after the clean-up, so that RunGuarded still receives the error.
            throw;
        }
        if (!saved) {
            saveRefused();
            return;
        }
        const SaveWords& words = d_->words;
        if (!words.saved.isEmpty())
            MessageBox(words.saved, words.savedCaption.isEmpty() ? words.caption : words.savedCaption,
                       MsgIcon::Information, {mbOk}, mbOk);
        afterSave();
    });
    if (saved && d_->closedBySave) accept();
    return saved;
}

// The dataset list is taken after beforeApply(), so a dataset added there is included, and the
// posting that follows also covers edits made there.
bool DocumentForm::State::apply(DocumentForm& form) {
    form.beforeApply();
    if (stopped) return false;
    const QVector<ClientDataSet*> documents = this->documents();
    // A refused post stops the save before anything is sent, told as the dataset tells it.
    for (ClientDataSet* ds : documents)
        if (ds->Active()) ds->CheckBrowseMode();
    // Answering false here makes save() call saveRefused(), which can undo what beforeApply() did
    // for a document without changes.
    if (tellNothingToSave(true)) return false;
    // Every dataset of the document in one server call and one transaction: a rejected row writes
    // nothing (the reconcile handlers have told the operator).
    int rejected = 0;
    // A failure comes in two forms: an error thrown by the call, which stepTold() tells, and a
    // count of rejected rows, told below. They exclude each other, so the failure words appear
    // once.
    if (!stepTold([&] { rejected = ApplyUpdatesTogether(documents, 0); })) return false;
    if (rejected == 0) return true;
    if (!words.failed.isEmpty()) MessageBox(words.failed, words.caption, words.failedIcon, {mbOk}, mbOk);
    return false;
}

// Errors other than the two caught here pass through untouched. The connection handler comes
// first, so a lost connection takes that path even if it also counts as an Error.
bool DocumentForm::State::stepTold(const std::function<void()>& step) {
    QString failed;
    try {
        step();
        return true;
    } catch (const ConnectionError&) {
        if (words.failed.isEmpty()) throw;
        ReportError(std::current_exception()); // the error handler connects again
        failed = words.failed;
    } catch (const Error&) {
        if (words.failed.isEmpty()) throw;
        failed = FailureWords(words.failed); // the server's reason after the form's words
    }
    MessageBox(failed, words.caption, words.failedIcon, {mbOk}, mbOk);
    return false;
}

// A value is looked for in the control first and then in the master's field. A name that matches
// neither counts as empty and is refused, so a misspelled field name blocks every save.
bool RequiredValuesFilled(const DocumentForm& form, const QVector<RequiredValue>& values) {
    for (const RequiredValue& r : values) {
        const QString field = QString::fromLatin1(r.field);
        QWidget* box = form.control(field);
        const Field* f = box || !form.master() ? nullptr : form.master()->FindField(field);
        const QString value = box ? ControlText(box) : f ? f->AsString() : QString();
        if (!value.trimmed().isEmpty()) continue;
        MessageBox(QString::fromUtf8(r.message), QStringLiteral("提示"), MsgIcon::Information);
        // A value without a control gets the message only, as there is nothing to focus.
        if (box) box->setFocus();
        return false;
    }
    return true;
}

} // namespace tarvik
