#pragma once

#include "platform/data/clientdataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

namespace tarvik {

// The beep of a refused key; tests replace it to count beeps. nullptr: QApplication::beep.
void SetBeeper(std::function<void()> beeper);
void Beep();

// Every label of the form with a bound control as its buddy gives that control's field its caption
// (SetFieldCaption), so that a refused save names the field as the operator sees it.
void NameFieldsByTheirLabels(QWidget* form);

// Binds a control to one field of a dataset: calls refresh whenever the value it shows may have
// changed (cursor moved, dataset opened, closed or reset, the current row changed) and writes the
// control's value into the field, putting the dataset into Edit first. Writes that the dataset
// refuses are reported with ShowError when report is set, else kept quiet.
class FieldLink : public QObject, private DataSetObserver {
    Q_OBJECT
  public:
    FieldLink(QObject* owner, std::function<void()> refresh);
    ~FieldLink() override;

    void bind(ClientDataSet* dataSet, const QString& fieldName);
    ClientDataSet* dataSet() const { return ds_.data(); }
    const QString& fieldName() const { return fieldName_; }
    Field* field() const; // nullptr when unbound, closed or unknown
    bool isBound() const { return ds_ && !fieldName_.isEmpty(); }
    bool canWrite() const;

    // Writes through Edit; false when the dataset refused (message shown when report is set).
    bool write(const std::function<void(Field&)>& assign, bool report = true);
    bool writing() const { return writing_; }
    void refreshNow();

  private:
    void dataSetAboutToReset() override {}
    void dataSetReset() override { refreshNow(); }
    void rowAboutToBeInserted(int) override {}
    void rowInserted(int) override { refreshNow(); }
    void rowAboutToBeRemoved(int) override {}
    void rowRemoved(int) override { refreshNow(); }
    void rowChanged(int row) override;
    void dataSetDestroyed() override;
    void detach();

    QPointer<ClientDataSet> ds_;
    QString fieldName_;
    std::function<void()> refresh_;
    int onScroll_ = 0, onOpen_ = 0, onClose_ = 0, onPost_ = 0;
    bool writing_ = false;
};

// A line edit bound to a field (binding is optional: unbound it is a plain edit). Typed text is
// written into the field as it changes; a value the field does not take (a number half typed)
// is reported when the edit is left. Bound to a text column it takes at most the column's width
// in characters, and at most gbkLimit GBK bytes where the form sets one.
class DBEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    FieldLink& link() { return link_; }
    void setGbkLimit(int bytes); // 0: none
    int gbkLimit() const { return gbkLimit_; }
    // Takes up to this many characters typed also where its column is narrower: a "yyyymmdd" date
    // box takes a date typed with its separators ("2026-12-30"), which its check stores as digits.
    void setTypedLength(int chars);
    int typedLength() const { return typedLength_; }

  protected:
    // The value written to / shown from the field; masked edits leave out their literals.
    virtual QString fieldText() const { return text(); }
    virtual void setFieldText(const QString& value) { setText(value); }
    void refreshFromField();
    void changeEvent(QEvent* event) override;

  private:
    void writeField(bool report);
    FieldLink link_;
    bool pending_ = false;
    int gbkLimit_ = 0;
    int typedLength_ = 0;
};

// Digits only: 0-9, Backspace, Ctrl+C, Ctrl+V of digits (and the extra characters allowed); any
// other character key beeps and is discarded. Keys that type nothing (arrows, Home, End, Delete,
// Tab, Escape, Ctrl+A selecting the whole text) keep their usual effect. Enter runs the action.
class DigitEdit : public DBEdit {
    Q_OBJECT
  public:
    explicit DigitEdit(QWidget* parent = nullptr);
    void setExtraChars(const QString& chars) { extra_ = chars; } // e.g. "." or "-."
    void setClipboardKeys(bool on) { clipboard_ = on; }          // Ctrl+C / Ctrl+V (default on)
    void setBackspace(bool on) { backspace_ = on; }              // default on
    void setEnterAction(std::function<void()> action) { action_ = std::move(action); }
    bool accepts(const QString& text) const; // every character allowed

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString extra_;
    bool clipboard_ = true;
    bool backspace_ = true;
    std::function<void()> action_;
};

// An edit with an edit mask in the form the forms give it: "!9999/99/99;0;_" (mask; "0" = the
// value leaves out the literals, "1" keeps them; blank character). Mask characters: 0 digit,
// 9 optional digit, # digit or sign, L/l letter, A/a letter or digit, C/c any character, > < case,
// \ literal next; "!" is accepted and ignored.
class MaskEdit : public DBEdit {
    Q_OBJECT
  public:
    explicit MaskEdit(QWidget* parent = nullptr);
    explicit MaskEdit(const QString& editMask, QWidget* parent = nullptr);
    void setEditMask(const QString& editMask);
    const QString& editMask() const { return mask_; }
    // The value: the typed characters without blanks, with the literals only when the mask keeps them.
    QString value() const;
    void setValue(const QString& value);
    static QString toQtMask(const QString& editMask); // "!9999/99/99;0;_" -> "0000/00/00;_"

  protected:
    QString fieldText() const override { return value(); }
    void setFieldText(const QString& value) override { setValue(value); }

  private:
    QString mask_;
    bool keepLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
    QVector<bool> literal_; // per position of the display text
};

// A memo bound to a field.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    FieldLink& link() { return link_; }

  private:
    FieldLink link_;
    bool loading_ = false;
};

// A combo box bound to a field: fixed items, or refilled from a query callback on every
// drop-down; listOnly makes it a pick list that takes no typing. It always shows the stored text:
// a pick list whose items lack the value (a default set before the list was filled, a code since
// dropped, several values chosen at once) carries it as one extra item until another value comes.
class DBComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    FieldLink& link() { return link_; }

    void setItems(const QStringList& items);
    void setDropDownFill(std::function<QStringList()> fill) { fill_ = std::move(fill); }
    void setListOnly(bool on);
    bool isListOnly() const { return !isEditable(); }
    QString text() const { return currentText(); }
    void setText(const QString& text);
    void showPopup() override;

  signals:
    void valueChosen(const QString& text); // the operator chose or typed a value

  private:
    void refill();
    void replaceItems(const QStringList& items);
    void dropStray();
    void limitTyping(); // an editable box takes no more than its column's width
    void writeField(const QString& text);
    FieldLink link_;
    std::function<QStringList()> fill_;
    int stray_ = -1; // the index of the extra item that shows a value outside the items
    QMetaObject::Connection editConn_;
    bool loading_ = false;
};

// A check box bound to a field: checked writes the checked value, unchecked the unchecked one.
// Boolean fields take true / false.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    void setValues(const QString& checkedValue, const QString& uncheckedValue);
    FieldLink& link() { return link_; }

  private:
    FieldLink link_;
    QString checked_ = QStringLiteral("1");
    QString unchecked_ = QStringLiteral("0");
    bool loading_ = false;
};

// A date edit bound to "yyyymmdd" text; an empty text is no date (shown blank).
class DBDateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    FieldLink& link() { return link_; }

    QString value() const; // "yyyymmdd", empty when no date
    void setValue(const QString& yyyymmdd);
    bool hasDate() const { return date() != minimumDate(); }
    void clearDate() { setValue(QString()); }

  private:
    FieldLink link_;
    bool loading_ = false;
};

} // namespace tarvik
