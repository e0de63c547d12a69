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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

namespace {

DocumentForm::FormCheck& dealerCheck() {
    static DocumentForm::FormCheck c;
    return c;
}

} // namespace

QString GbkWidthMessage(const QString& label, int width) {
    return QStringLiteral("“%1”的长度不能超过%2个字节（一个汉字占两个字节）。   ").arg(label).arg(width);
}

DocumentForm::FormCheck DocumentForm::SetDealerCheck(FormCheck check) {
    FormCheck previous = std::move(dealerCheck());
    dealerCheck() = std::move(check);
    return previous;
}

DocumentForm::DocumentForm(ClientDataSet* master, QWidget* parent) : EntryForm(parent), master_(master) {
    if (master) watchDataSet(master);
    auto* outer = new QVBoxLayout(this);
    // Fields and details scroll when the screen is smaller than the form; the buttons stay.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("documentContent"));
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    fieldsLayout_ = new QGridLayout;
    inner->addLayout(fieldsLayout_);
    body_ = new QVBoxLayout;
    inner->addLayout(body_, 1);
    outer->addWidget(new FittingScrollArea(content, this), 1);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
}

QWidget* DocumentForm::addField(const FieldSpec& given, ClientDataSet* ds) {
    if (!ds) ds = master_;
    FieldSpec decl = given;
    const Field* f = ds ? ds->FindField(decl.field) : nullptr;
    if (decl.label.isEmpty()) decl.label = f ? f->DisplayLabel() : decl.field;
    if (decl.gbkWidth == 0 && f && isTextType(f->DataType())) decl.gbkWidth = f->Size();

    int row = 0, column = 0;
    QGridLayout* grid = nextPlace(&row, &column);
    auto* label = new QLabel(decl.label, this);
    auto* mark = new QLabel(QStringLiteral("*"), this);
    mark->setObjectName(decl.field + QStringLiteral("_btxbz"));
    mark->setStyleSheet(QStringLiteral("color: red"));
    mark->setVisible(decl.required);
    // The caption first: a read-only edit shows a date by what its caption names.
    if (ds) SetFieldCaption(*ds, decl.field, decl.label);
    QWidget* control = CreateBoundControl(ds, decl, this);
    if (auto* edit = qobject_cast<DBEdit*>(control);
        edit && decl.gbkWidth > 0 && !qobject_cast<MaskEdit*>(edit))
        edit->setGbkLimit(decl.gbkWidth);
    label->setBuddy(control);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1);
    grid->addWidget(mark, row, column + 2);
    if (ds && ds != master_) watchDataSet(ds);
    entries_.append({decl, ds, control, label, mark});
    specs_.append(decl);
    return control;
}

QWidget* DocumentForm::addWideField(const FieldSpec& decl, int places, ClientDataSet* ds) {
    QGridLayout* grid = target_ ? target_ : fieldsLayout_;
    const int n = placed_.value(grid);
    places = qBound(1, places, perRow_ - n % perRow_); // never past the row's end
    QWidget* control = addField(decl, ds);
    if (places == 1) return control;
    const int row = n / perRow_, column = (n % perRow_) * 3;
    QLabel* mark = entries_.last().mark;
    grid->removeWidget(control);
    grid->removeWidget(mark);
    grid->addWidget(control, row, column + 1, 1, places * 3 - 2);
    grid->addWidget(mark, row, column + places * 3 - 1);
    placed_[grid] += places - 1;
    return control;
}

QGridLayout* DocumentForm::nextPlace(int* row, int* column) {
    QGridLayout* grid = target_ ? target_ : fieldsLayout_;
    const int n = placed_[grid]++;
    *row = n / perRow_;
    *column = (n % perRow_) * 3;
    return grid;
}

void DocumentForm::addDisplay(const QString& caption, QWidget* control) {
    int row = 0, column = 0;
    QGridLayout* grid = nextPlace(&row, &column);
    auto* label = new QLabel(caption, this);
    label->setBuddy(control);
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(control, row, column + 1);
}

void DocumentForm::addDataSet(ClientDataSet* ds, bool askOnClose) {
    if (!ds || ds == master_) return;
    if (askOnClose) watchDataSet(ds);
    extra_.append(ds);
}

const DocumentForm::Entry* DocumentForm::find(const QString& field) const {
    for (const Entry& e : entries_)
        if (e.decl.field.compare(field, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

QWidget* DocumentForm::control(const QString& field) const {
    const Entry* e = find(field);
    return e ? e->control.data() : nullptr;
}

QLabel* DocumentForm::label(const QString& field) const {
    const Entry* e = find(field);
    return e ? e->label.data() : nullptr;
}

void DocumentForm::setRequired(const QString& field, bool on) {
    for (int i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.decl.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        e.decl.required = on;
        specs_[i].required = on;
        if (e.mark) e.mark->setVisible(on);
    }
}

FormAction* DocumentForm::addAction(const ActionSpec& decl, std::function<void()> body) {
    auto* action = new FormAction(decl, std::move(body), this);
    buttons_->addWidget(action->makeButton(this));
    if (!decl.shortcut.isEmpty()) QWidget::addAction(action);
    return action;
}

FormAction* DocumentForm::addSaveAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { save(); });
}

FormAction* DocumentForm::addCancelAction(const QString& caption) {
    return addAction({.caption = caption}, [this] { reject(); });
}

bool DocumentForm::validate() {
    for (const Entry& e : entries_) {
        if (!e.control || e.decl.readOnly) continue;
        const QString text = ControlText(e.control);
        if (e.decl.required && !requiredToldByForm_ && text.trimmed().isEmpty()) {
            ShowInfo(!e.decl.requiredMessage.isEmpty() ? e.decl.requiredMessage
                                                       : e.decl.label + QStringLiteral("不能为空。   "));
            e.control->setFocus();
            return false;
        }
        // A read-only edit shows the stored value as the grids do (a date with its separators): no
        // typing of the operator's to measure against the column.
        const auto* line = qobject_cast<const QLineEdit*>(e.control.data());
        if (e.decl.gbkWidth > 0 && !(line && line->isReadOnly()) && GbkLength(text) > e.decl.gbkWidth) {
            ShowInfo(GbkWidthMessage(e.decl.label, e.decl.gbkWidth));
            e.control->setFocus();
            return false;
        }
    }
    if (dealerCheck() && !dealerCheck()(this)) return false;
    return checkRules();
}

QVector<ClientDataSet*> DocumentForm::documents() const {
    QVector<ClientDataSet*> documents;
    for (const Entry& e : entries_)
        if (e.ds && !documents.contains(e.ds.data())) documents.append(e.ds.data());
    for (const QPointer<ClientDataSet>& ds : extra_)
        if (ds && !documents.contains(ds.data())) documents.append(ds.data());
    if (master_ && !documents.contains(master_.data())) documents.prepend(master_.data());
    return documents;
}

bool DocumentForm::nothingToSave() const {
    for (ClientDataSet* ds : documents())
        if (ds->Active() && ds->ChangeCount() > 0) return false;
    return true;
}

bool DocumentForm::tellNothingToSave(bool afterPost) {
    if (nothing_.text.isEmpty() || nothing_.afterPost != afterPost) return false;
    if (!afterPost)
        for (ClientDataSet* ds : documents())
            if (ds->Active()) ds->CheckBrowseMode(); // the edit in hand counts as a change
    if (!nothingToSave()) return false;
    MessageBox(nothing_.text, nothing_.caption, nothing_.icon, {mbOk}, mbOk);
    return true;
}

bool DocumentForm::askSaveQuestion(bool beforeChecks) {
    if (question_.text.isEmpty() || question_.beforeChecks != beforeChecks) return true;
    return MessageBox(question_.text, question_.caption, question_.icon, question_.buttons,
                      question_.defaultButton) == question_.proceed;
}

bool DocumentForm::save() {
    bool saved = false;
    RunGuarded([&] {
        if (tellNothingToSave(false) || !askSaveQuestion(true) || !validate() || !askSaveQuestion(false))
            return;
        stopped_ = false;
        try {
            saved = apply();
        } catch (...) {
            saveRefused(); // nothing was written
            throw;
        }
        if (!saved) {
            saveRefused();
            return;
        }
        if (!words_.saved.isEmpty())
            MessageBox(words_.saved, words_.savedCaption.isEmpty() ? words_.caption : words_.savedCaption,
                       MsgIcon::Information, {mbOk}, mbOk);
        afterSave();
    });
    if (saved && closedBySave_) accept();
    return saved;
}

bool DocumentForm::apply() {
    if (words_.failedBeforeApply) {
        if (!stepTold([this] { beforeApply(); })) return false;
    } else {
        beforeApply();
    }
    if (stopped_) return false;
    const QVector<ClientDataSet*> documents = this->documents();
    // A refused post stops the save before anything is sent, told as the dataset tells it.
    for (ClientDataSet* ds : documents)
        if (ds->Active()) ds->CheckBrowseMode();
    if (tellNothingToSave(true)) return false;
    // Every dataset of the document in one server call and one transaction: a rejected row writes
    // nothing (the reconcile handlers have told the operator).
    int rejected = 0;
    if (!stepTold([&] { rejected = ApplyUpdatesTogether(documents, 0); })) return false;
    if (rejected == 0) return true;
    if (!words_.failed.isEmpty()) MessageBox(words_.failed, words_.caption, words_.failedIcon, {mbOk}, mbOk);
    return false;
}

bool DocumentForm::stepTold(const std::function<void()>& step) {
    QString failed;
    try {
        step();
        return true;
    } catch (const ConnectionError&) {
        if (words_.failed.isEmpty()) throw;
        ReportError(std::current_exception()); // the error handler connects again
        failed = words_.failed;
    } catch (const Error&) {
        if (words_.failed.isEmpty()) throw;
        failed = FailureWords(words_.failed); // the server's reason after the form's words
    }
    MessageBox(failed, words_.caption, words_.failedIcon, {mbOk}, mbOk);
    return false;
}

} // namespace tarvik
