/*
 * Edits, a memo, a combo box, a check box and a date box that show and change one field of a
 * dataset's current row. Their FieldLink carries data both ways: dataset events call the control's
 * refresh function, and the control hands its input to write(), which puts the dataset into edit
 * state first. Two flags break the loop: writing_ keeps a write from refreshing the control, and
 * loading_ keeps a refresh from being written back. The digit and mask edits build on DBEdit and
 * control what can be typed.
 */
#include "platform/ui/dbcontrols.h"

#include "platform/data/applyerrors.h"
#include "platform/data/logcategories.h"

#include "platform/text/gbk.h"
#include "platform/ui/datetext.h"
#include "platform/ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>
#include <QValidator>

namespace tarvik {

namespace {

// Held in a function so that it is constructed on first use, whichever unit asks first. While it
// is empty, Beep() falls back to the application's own beep.
std::function<void()>& beeper() {
    static std::function<void()> b;
    return b;
}

bool isEditing(const ClientDataSet& ds) {
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// Refuses input whose GBK form is longer than the limit.
class GbkLimitValidator : public QValidator {
  public:
    GbkLimitValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString& input, int&) const override {
        // Invalid makes the line edit drop the change, where Intermediate would let it in.
        return GbkLength(input) <= bytes_ ? Acceptable : Invalid;
    }

  private:
    int bytes_;
};

// Tells why a bound edit stopped taking characters: a key or a text from the input method that
// its width cut short beeps and shows the field's limit beside the edit (kept in the property
// "tarvik_refusal" until the next text that is taken whole).
class WidthRefusalTeller : public QObject {
  public:
    explicit WidthRefusalTeller(DBEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only typed text is looked at, before anything of the edit: the edit's own destructor
        // still sends it events (the focus it gives up) when it is no longer a line edit.
        if (watched != edit_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod))
            return false;
        if (edit_->isReadOnly() || !edit_->inputMask().isEmpty()) return false;
        QString typed;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
            typed = key->text();
            if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
        } else if (event->type() == QEvent::InputMethod) {
            typed = static_cast<QInputMethodEvent*>(event)->commitString();
            if (typed.isEmpty()) return false;
        } else {
            return false;
        }
        // The lengths the edit would have if it took everything, with the selection replaced. With
        // a limit of 10 bytes, four Chinese characters in place and two more typed, that is 6
        // characters and 12 bytes.
        const qsizetype chars = edit_->text().size() - edit_->selectedText().size() + typed.size();
        const int bytes = GbkLength(edit_->text()) - GbkLength(edit_->selectedText()) + GbkLength(typed);
        // Called directly, the event does not pass through this filter again. Returning true below
        // then keeps it from being delivered to the edit a second time.
        edit_->event(event); // the edit takes what it takes
        // Shorter than expected means something was refused. The byte limit is checked first, then
        // the character limit; a refusal for another reason is passed over in silence.
        if (edit_->text().size() >= chars) {
            edit_->setProperty("tarvik_refusal", QVariant());
        } else if (edit_->gbkLimit() > 0 && bytes > edit_->gbkLimit()) {
            tell(true);
        } else if (chars > edit_->maxLength()) {
            tell(false);
        }
        return true;
    }

  private:
    void tell(bool bytes) {
        const FieldLink& link = edit_->link();
        const QString caption = link.dataSet() ? FieldCaption(*link.dataSet(), link.fieldName()) : QString();
        const QString what = caption.isEmpty() ? QStringLiteral("这一项") : QStringLiteral("“%1”").arg(caption);
        const QString why =
            bytes ? QStringLiteral("%1最多能填写 %2 个字节（一个汉字占两个字节），超出的内容没有填入。")
                        .arg(what)
                        .arg(edit_->gbkLimit())
                  : QStringLiteral("%1最多能填写 %2 个字符，超出的内容没有填入。").arg(what).arg(edit_->maxLength());
        edit_->setProperty("tarvik_refusal", why);
        Beep();
        QToolTip::showText(edit_->mapToGlobal(QPoint(0, edit_->height())), why, edit_);
    }

    DBEdit* edit_;
};

// An empty date's calendar opens at today's month, not at the 1900 that stands for "no date".
class CalendarAtTodayWhenEmpty : public QObject {
  public:
    explicit CalendarAtTodayWhenEmpty(DBDateEdit* edit) : QObject(edit), edit_(edit) {
        edit->calendarWidget()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Works at each opening, as the date may have been set or cleared since the last one; the
        // event itself goes on to the calendar.
        if (event->type() == QEvent::Show && !edit_->hasDate()) {
            const QDate today = QDate::currentDate();
            edit_->calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

  private:
    DBDateEdit* edit_;
};

} // namespace

void SetBeeper(std::function<void()> b) {
    beeper() = std::move(b);
}

void Beep() {
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}

// --- FieldLink

FieldLink::FieldLink(QObject* owner, std::function<void()> refresh)
    : QObject(owner), refresh_(std::move(refresh)) {}

FieldLink::~FieldLink() {
    detach();
}

// Takes back everything bind() registered. Harmless when nothing is bound, so bind() and the
// destructor call it without a check.
void FieldLink::detach() {
    if (ds_) {
        ds_->removeObserver(this);
        ds_->AfterScroll.disconnect(onScroll_);
        ds_->AfterOpen.disconnect(onOpen_);
        ds_->AfterClose.disconnect(onClose_);
        ds_->AfterPost.disconnect(onPost_);
    }
    onScroll_ = onOpen_ = onClose_ = onPost_ = 0;
    ds_ = nullptr;
}

// Letting go of the old dataset first keeps its events from refreshing this control after a
// rebind. The refresh at the end shows the new field without waiting for an event.
void FieldLink::bind(ClientDataSet* dataSet, const QString& fieldName) {
    detach();
    ds_ = dataSet;
    fieldName_ = fieldName;
    if (ds_) {
        ds_->addObserver(this);
        auto cb = [this](ClientDataSet&) { refreshNow(); };
        onScroll_ = ds_->AfterScroll.connect(this, cb);
        onOpen_ = ds_->AfterOpen.connect(this, cb);
        onClose_ = ds_->AfterClose.connect(this, cb);
        onPost_ = ds_->AfterPost.connect(this, cb);
    }
    refreshNow();
}

// Looked up on each call and not kept, because the field is available only while the dataset is
// open; callers must expect null.
Field* FieldLink::field() const {
    if (!ds_ || fieldName_.isEmpty() || !ds_->Active()) return nullptr;
    return ds_->FindField(fieldName_);
}

bool FieldLink::canWrite() const {
    Field* f = field();
    return f && !f->ReadOnly();
}

void NameFieldsByTheirLabels(QWidget* form) {
    for (QLabel* label : form->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy || label->text().trimmed().isEmpty()) continue;
        // A FieldLink is created with its control as parent, so a direct child is the control's
        // own link and not that of a control nested deeper.
        FieldLink* link = buddy->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
        if (!link || !link->isBound()) continue;
        // The "&" marks the label's shortcut key and is not part of the caption.
        SetFieldCaption(*link->dataSet(), link->fieldName(), label->text().remove(QLatin1Char('&')));
    }
}

// Returns whether the value reached the field. With report off a failure is only logged and the
// typed text stays; with report on the operator sees the message and the control goes back to the
// field's value.
bool FieldLink::write(const std::function<void(Field&)>& assign, bool report) {
    Field* f = field();
    if (!f) return false;
    // Edit() and the assignment can raise notifications that lead back to refreshNow(); while this
    // is set they leave the control alone, so the text and cursor are not disturbed in mid-typing.
    writing_ = true;
    try {
        // Thrown inside the try so that a read-only field is logged and reported the same way as a
        // value the field refuses.
        if (f->ReadOnly()) {
            const QString caption = FieldCaption(*ds_, fieldName_);
            throw DataSetError(QStringLiteral("字段“%1”不能修改").arg(caption.isEmpty() ? f->DisplayLabel() : caption));
        }
        if (!isEditing(*ds_)) ds_->Edit();
        assign(*f);
    } catch (const Error& e) {
        LogCaught();
        // Must be cleared before the refreshNow() below, which would otherwise do nothing and
        // leave the refused text on show.
        writing_ = false;
        if (report) {
            // The field the operator typed into, by the caption the form shows it under.
            const QString caption = FieldCaption(*ds_, fieldName_);
            // The caption is put in front unless the message already names it, so it does not
            // appear twice.
            ShowError(caption.isEmpty() || e.message().contains(caption)
                          ? e.message()
                          : QStringLiteral("“%1”：%2，请改正。").arg(caption, e.message()));
            refreshNow();
        }
        return false;
    }
    writing_ = false;
    return true;
}

void FieldLink::refreshNow() {
    if (!writing_ && refresh_) refresh_();
}

void FieldLink::rowChanged(int row) {
    // A change in another row does not concern the control, which shows the cursor's row alone.
    if (ds_ && row == ds_->viewRowOfCursor()) refreshNow();
}

void FieldLink::dataSetDestroyed() {
    // The dataset is going away, so the handler numbers are just forgotten; calling back into it
    // to disconnect, as detach() does, is no longer possible.
    onScroll_ = onOpen_ = onClose_ = onPost_ = 0;
    ds_ = nullptr;
    refreshNow();
}

// --- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(this, [this] { refreshFromField(); }) {
    new WidthRefusalTeller(this);
    // textEdited comes from the operator's changes and not from setText(), so a refresh does not
    // write back. A half-typed value may be refused, hence no message here; pending_ remembers it,
    // and editingFinished tries again with one.
    connect(this, &QLineEdit::textEdited, this, [this] { writeField(false); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (pending_) writeField(true);
    });
}

void DBEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Read-only it shows the field as the grids do, editable the value itself.
    if (event->type() == QEvent::ReadOnlyChange && !pending_) refreshFromField();
}

void DBEdit::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_.bind(dataSet, fieldName);
}

void DBEdit::setGbkLimit(int bytes) {
    gbkLimit_ = bytes;
    // Replaces a validator of this class only; a limit of 0 or less leaves none of them, and a
    // validator of another kind stays.
    if (auto* old = dynamic_cast<const GbkLimitValidator*>(validator())) {
        setValidator(nullptr);
        delete old;
    }
    // A typed length above the limit widens it: a limit of 8 with a typed length of 14 lets 14
    // bytes in.
    if (bytes > 0) setValidator(new GbkLimitValidator(qMax(bytes, typedLength_), this));
}

void DBEdit::setTypedLength(int chars) {
    typedLength_ = chars;
    setGbkLimit(gbkLimit_);
    // Only raises the maximum. With a mask the length follows from the mask and is left alone.
    if (inputMask().isEmpty() && maxLength() < chars) setMaxLength(chars);
}

void DBEdit::refreshFromField() {
    if (!link_.isBound()) return;
    Field* f = link_.field();
    // A read-only edit shows the field as the grids do (a stamp with its separators, a code by its label);
    // a masked edit draws the separators itself and takes the stored value, read-only or not.
    const bool decoded = isReadOnly() && inputMask().isEmpty() && f && f->HasDisplayDecoder();
    QString v = !f ? QString() : decoded ? f->DisplayText() : f->AsString();
    bool dateShown = false;
    if (f && isReadOnly() && inputMask().isEmpty() && isTextType(f->DataType()) && !f->HasDisplayDecoder() &&
        CaptionNamesADate(FieldCaption(f->DataSet(), f->FieldName())))
        if (const QString date = StoredDateShown(v); !date.isNull()) {
            // Two or more characters longer than the column: "20261224" in a column of 8 becomes
            // "2026/12/24" with 10. dateShown makes the limit below allow for that, as the line
            // edit would otherwise cut the text.
            v = date;
            dateShown = true;
        }
    // No wider than the column: a masked edit's mask says its width itself; a date shown with its
    // separators takes nothing typed.
    if (f && inputMask().isEmpty() && f->Size() > 0 &&
        (f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar))
        setMaxLength(qMax(dateShown ? qMax(f->Size(), int(v.size())) : f->Size(), typedLength_));
    // The edit now follows the field again, so no refused text is waiting for editingFinished.
    pending_ = false;
    // Setting the same text again would move the cursor and drop the selection for nothing.
    if (fieldText() != v) setFieldText(v);
}

void DBEdit::writeField(bool report) {
    if (!link_.isBound()) return;
    Field* f = link_.field();
    if (!f) return;
    const QString v = fieldText();
    // An unchanged value is not written, which would put the dataset into edit state for no
    // reason. An empty edit over a field that is not null goes on, so that the field can be
    // emptied.
    if (f->AsString() == v && !(v.isEmpty() && !f->IsNull())) {
        pending_ = false;
        return;
    }
    // Stays pending when the write fails. Emptying a field that is not text clears it to null,
    // since an empty string is no number or date; a text field gets the empty string.
    pending_ = !link_.write(
        [&v](Field& field) {
            if (v.isEmpty() && !isTextType(field.DataType()))
                field.Clear();
            else
                field.SetAsString(v);
        },
        report);
}

// --- DigitEdit

DigitEdit::DigitEdit(QWidget* parent) : DBEdit(parent) {
    // Dropped text does not come through keyPressEvent() and so would miss its checks.
    setAcceptDrops(false);
}

// Digits are compared as ASCII, so full-width ones are refused unless extra_ lists them. An empty
// text passes.
bool DigitEdit::accepts(const QString& text) const {
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !extra_.contains(c)) return false;
    return true;
}

// Sorts the keys from special to general: the cases that must work in their own way come before
// the refusal of control combinations, and the character check comes last.
void DigitEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The base class goes first: its editingFinished writes a value still pending before
        // action_ uses it.
        DBEdit::keyPressEvent(event);
        if (!action_) return; // ignored: Enter moves on to the next control
        event->accept();
        action_();
        return;
    }
    if (key == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        if (backspace_)
            DBEdit::keyPressEvent(event);
        else {
            Beep();
            event->accept();
        }
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (clipboard_)
            DBEdit::keyPressEvent(event);
        else
            Beep();
        event->accept();
        return;
    }
    // Taken whole or not at all: with no extra characters allowed, "12a" beeps and pastes nothing.
    // matches() covers the platform's other paste keys too.
    if (event->matches(QKeySequence::Paste)) {
        const QString clip = QApplication::clipboard()->text();
        if (clipboard_ && accepts(clip))
            DBEdit::keyPressEvent(event);
        else
            Beep();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) { // the form's Cancel / close keeps working
        event->ignore();
        return;
    }
    // Selecting the whole text types nothing: what is typed next replaces it (a "0" the box starts
    // with gives way to the amount typed).
    if (event->matches(QKeySequence::SelectAll)) {
        DBEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    // The key range below is printable ASCII, so Ctrl with a letter is refused while Ctrl with an
    // arrow still moves the cursor. Copy, paste and select all have been dealt with above.
    const bool ctrl = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Control-letter combinations type a control character: refused like any other character.
    if (ctrl && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        Beep();
        event->accept();
        return;
    }
    const QString t = event->text();
    // Arrow keys have no text, and keys such as Tab or Delete may carry a control character;
    // neither counts as typing.
    const bool types = !t.isEmpty() && !(t.size() == 1 && t[0].unicode() < 0x20) && t[0].unicode() != 0x7f;
    if (!types) { // navigation and editing keys that type nothing
        DBEdit::keyPressEvent(event);
        return;
    }
    if (accepts(t)) {
        DBEdit::keyPressEvent(event);
        return;
    }
    Beep();
    event->accept();
}

// --- MaskEdit

namespace {

// Characters with a meaning in a Qt input mask; as literals they need a backslash in front.
const QString kQtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : DBEdit(parent) {}

MaskEdit::MaskEdit(const QString& editMask, QWidget* parent) : DBEdit(parent) {
    setEditMask(editMask);
}

// Translates "mask;keep literals;blank" into Qt's mask letters. "0000/00/00;0;_" becomes
// "9999/99/99;_"; the middle part has no counterpart in Qt and is handled by setEditMask() and
// value().
QString MaskEdit::toQtMask(const QString& editMask) {
    QStringList parts = editMask.split(QLatin1Char(';'));
    const QString mask = parts.value(0);
    const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        QChar c = mask[i];
        switch (c.unicode()) {
        // Left out, because in a Qt mask "!" means something else: it ends case conversion.
        case '!':
            break;
        case '>':
        case '<':
            // The pair "<>" ends case conversion, which Qt writes as "!". Both characters are
            // consumed, or the second would start upper case.
            if (c == QLatin1Char('<') && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += c;
            }
            break;
        // Upper-case letters stand for a required place and lower-case ones for an optional place,
        // in both notations.
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        // The two digits change places: here "0" is the required digit and "9" the optional one,
        // in Qt it is the other way round.
        case '0':
            out += QLatin1Char('9');
            break;
        case '9':
            out += QLatin1Char('0');
            break;
        case '#':
            out += QLatin1Char('#');
            break;
        case '_':
            out += QLatin1Char(' ');
            break;
        // The next character is taken as a literal whatever it means in a mask, and escaped again
        // only where Qt needs it.
        case '\\':
            if (i + 1 < mask.size()) {
                QChar lit = mask[++i];
                if (kQtSpecial.contains(lit)) out += QLatin1Char('\\');
                out += lit;
            }
            break;
        default:
            if (kQtSpecial.contains(c)) out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blank;
}

void MaskEdit::setEditMask(const QString& editMask) {
    mask_ = editMask;
    const QStringList parts = editMask.split(QLatin1Char(';'));
    // Literals are part of the value unless the second part is "0"; a mask without that part keeps
    // them.
    keepLiterals_ = parts.size() < 2 || parts[1].trimmed() != QLatin1String("0");
    blank_ = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QLatin1Char('_');
    // Which display positions are literals.
    literal_.clear();
    // literal_ has one entry per shown position, so the case marks, which take no place, are
    // skipped, and a backslash counts together with the character after it. "00/00" gives false,
    // false, true, false, false.
    const QString m = parts.value(0);
    static const QString input = QStringLiteral("LlAaCc09#");
    for (int i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            literal_ << true;
            continue;
        }
        literal_ << !input.contains(c);
    }
    setInputMask(toQtMask(editMask));
}

// Reads the text as displayed, where position i matches literal_[i]. With literals dropped,
// "2026/12/24" gives "20261224", and a mask not filled in gives an empty string.
QString MaskEdit::value() const {
    if (mask_.isEmpty()) return text();
    const QString shown = displayText();
    QString out;
    for (int i = 0; i < shown.size(); ++i) {
        bool lit = i < literal_.size() ? literal_[i] : false;
        if (lit) {
            if (keepLiterals_) out += shown[i];
        } else if (shown[i] != blank_) {
            out += shown[i];
        }
    }
    return keepLiterals_ ? out : out.trimmed();
}

void MaskEdit::setValue(const QString& value) {
    // A value that includes its literals already lines up with the mask and can be set as it is.
    if (mask_.isEmpty() || keepLiterals_) {
        setText(value);
        return;
    }
    // Put the value's characters into the input places, literals between them.
    const QString m = inputMask();
    QString full;
    int vi = 0;
    const QString shownTemplate = displayText();
    // Stops when the value runs out. "20261224" in a mask "0000/00/00" takes the slashes from the
    // displayed template and becomes "2026/12/24".
    for (int i = 0; i < literal_.size() && vi < value.size(); ++i) {
        if (literal_[i])
            full += i < shownTemplate.size() ? shownTemplate[i] : QChar(' ');
        else
            full += value[vi++];
    }
    Q_UNUSED(m);
    setText(full);
}

// --- DBMemo

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), link_(this, [this] {
          if (!link_.isBound()) return;
          Field* f = link_.field();
          QString v = f ? f->AsString() : QString();
          // Setting equal text would throw away the cursor position and the undo history.
          if (toPlainText() == v) return;
          // textChanged also comes from setPlainText(), so without the flag loading a row would
          // count as an edit of it.
          loading_ = true;
          setPlainText(v);
          loading_ = false;
      }) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_ || !link_.isBound()) return;
        Field* f = link_.field();
        if (!f) return;
        const QString v = toPlainText();
        if (f->AsString() == v) return;
        link_.write([&v](Field& field) { field.SetAsString(v); });
    });
}

void DBMemo::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_.bind(dataSet, fieldName);
}

// --- DBComboBox

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), link_(this, [this] {
          if (!link_.isBound()) return;
          Field* f = link_.field();
          // Before the text is set, so that the new field's width applies and not that of the
          // field bound before.
          limitTyping();
          setText(f ? f->AsString() : QString());
      }) {
    setEditable(true);
    setInsertPolicy(NoInsert);
    setListOnly(false);
    // activated comes from a choice by the operator and not from setCurrentIndex(), so showing a
    // row writes nothing.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (loading_) return;
        const QString t = itemText(index);
        writeField(t);
        emit valueChosen(t);
    });
}

void DBComboBox::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_.bind(dataSet, fieldName);
}

void DBComboBox::setItems(const QStringList& items) {
    replaceItems(items);
}

// Swaps the list and keeps the shown text, even if the new list lacks it; the field is not
// written. clear() removes the stray entry too, so its index has to be forgotten.
void DBComboBox::replaceItems(const QStringList& items) {
    const QString cur = currentText();
    loading_ = true;
    clear();
    stray_ = -1;
    addItems(items);
    loading_ = false;
    setText(cur);
}

// Removes the entry that setText() added for a value outside the list; stray_ is its index, or -1
// when there is none.
void DBComboBox::dropStray() {
    if (stray_ < 0) return;
    const int at = stray_;
    stray_ = -1;
    if (at < count()) removeItem(at);
}

void DBComboBox::setListOnly(bool on) {
    const QString cur = currentText();
    loading_ = true;
    dropStray();
    loading_ = false;
    setEditable(!on);
    if (!on) {
        setInsertPolicy(NoInsert);
        // The line edit exists only while the box is editable and is a new one after a switch
        // back, so it is connected here; disconnecting first avoids writing twice when the box was
        // editable already.
        disconnect(editConn_);
        editConn_ = connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            if (loading_) return;
            writeField(t);
            emit valueChosen(t);
        });
        limitTyping();
    }
    setText(cur);
}

void DBComboBox::limitTyping() {
    Field* f = link_.field();
    if (isEditable() && f && f->Size() > 0 &&
        (f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar))
        lineEdit()->setMaxLength(f->Size());
}

// Shows a text without writing it. A list-only box can show nothing but its entries, so an unknown
// value is added as one: with A and B in the list, C becomes a third entry and goes again when the
// next row holds A.
void DBComboBox::setText(const QString& text) {
    loading_ = true;
    // Dropped before the search, so that the index found below is not shifted by the removal.
    if (stray_ >= 0 && itemText(stray_) != text) dropStray();
    int i = findText(text, Qt::MatchExactly);
    if (isEditable()) {
        setCurrentIndex(i);
        if (currentText() != text) setEditText(text);
    } else {
        // An empty text gets no entry; index -1 shows the box with nothing chosen.
        if (i < 0 && !text.isEmpty()) {
            addItem(text);
            i = stray_ = count() - 1;
        }
        setCurrentIndex(i);
    }
    loading_ = false;
}

// fill_ must be set: calling an empty std::function throws, which is why showPopup() tests it
// first.
void DBComboBox::refill() {
    replaceItems(fill_());
}

void DBComboBox::showPopup() {
    if (fill_) refill();
    QComboBox::showPopup();
}

void DBComboBox::writeField(const QString& text) {
    if (!link_.isBound()) return;
    Field* f = link_.field();
    if (!f || f->AsString() == text) return;
    link_.write([&text](Field& field) { field.SetAsString(text); });
}

// --- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_(this, [this] {
          if (!link_.isBound()) return;
          Field* f = link_.field();
          bool on = false;
          // A null field shows as unchecked, as does any text other than checked_. Blanks around
          // the text are ignored, so "1 " matches "1".
          if (f && !f->IsNull())
              on = f->DataType() == FieldType::Boolean ? f->AsBoolean()
                                                       : f->AsString().trimmed() == checked_.trimmed();
          // toggled also comes from setChecked(), and without the flag moving to another row would
          // write to it.
          loading_ = true;
          setChecked(on);
          loading_ = false;
      }) {
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_ || !link_.isBound()) return;
        link_.write([this, on](Field& field) {
            if (field.DataType() == FieldType::Boolean)
                field.SetAsBoolean(on);
            else
                field.SetAsString(on ? checked_ : unchecked_);
        });
    });
}

void DBCheckBox::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_.bind(dataSet, fieldName);
}

void DBCheckBox::setValues(const QString& checkedValue, const QString& uncheckedValue) {
    checked_ = checkedValue;
    unchecked_ = uncheckedValue;
    // The field's text may mean the other state under the new values, so the box is worked out
    // again.
    link_.refreshNow();
}

// --- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent)
    : QDateEdit(parent), link_(this, [this] {
          if (!link_.isBound()) return;
          Field* f = link_.field();
          loading_ = true;
          setValue(f ? f->AsString() : QString());
          loading_ = false;
      }) {
    // Has to come before CalendarAtTodayWhenEmpty is created: without the popup calendarWidget()
    // is null.
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(1900, 1, 1)); // stands for "no date"
    // Shown in place of the minimum date, which makes an empty field look blank. It has to be a
    // space, as an empty text switches this feature off in Qt.
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    new CalendarAtTodayWhenEmpty(this);
    // dateChanged also comes from setDate(); loading_ keeps a refresh, and the minimum date it may
    // set, out of the field.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (loading_ || !link_.isBound()) return;
        Field* f = link_.field();
        const QString v = value();
        if (!f || f->AsString() == v) return;
        link_.write([&v](Field& field) { field.SetAsString(v); });
    });
}

void DBDateEdit::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_.bind(dataSet, fieldName);
}

QString DBDateEdit::value() const {
    return hasDate() ? date().toString(QStringLiteral("yyyyMMdd")) : QString();
}

void DBDateEdit::setValue(const QString& yyyymmdd) {
    // The first eight characters are the day, so a stamp such as "20261224192609" shows as
    // 2026-12-24.
    QDate d = QDate::fromString(yyyymmdd.trimmed().left(8), QStringLiteral("yyyyMMdd"));
    // Empty or unreadable text, and a day not after the minimum, all end at the minimum date and
    // so show as blank.
    setDate(d.isValid() && d > minimumDate() ? d : minimumDate());
}

} // namespace tarvik
