/*
 * Keeps the row count in a label in step with a dataset. follow attaches one line to a label,
 * observer calls from the dataset lead to update, and update writes the label from the text
 * function or by replacing the number in the form's own wording.
 */
#include "platform/ui/countline.h"

#include <QLabel>
#include <QRegularExpression>

namespace tarvik {

namespace {
const char* const kCountLineProperty = "tarvik_countline";
}

CountLine* CountLine::follow(QLabel* label, ClientDataSet* dataSet, Text text) {
    if (!label || !dataSet) return nullptr;
    if (CountLine* line = of(label)) {
        if (line->ds_ == dataSet) {
            // An empty text leaves the function given earlier in force.
            if (text) line->setText(std::move(text));
            return line;
        }
        // Deleted before the new line is made, so that its destructor clears the label's property
        // and not the new line's entry.
        delete line;
    }
    return new CountLine(label, dataSet, std::move(text));
}

CountLine* CountLine::of(const QLabel* label) {
    if (!label) return nullptr;
    return qobject_cast<CountLine*>(label->property(kCountLineProperty).value<QObject*>());
}

CountLine::CountLine(QLabel* label, ClientDataSet* dataSet, Text text)
    : QObject(label), label_(label), ds_(dataSet), text_(std::move(text)) {
    setObjectName(QStringLiteral("count_line"));
    label->setProperty(kCountLineProperty, QVariant::fromValue<QObject*>(this));
    // The count at this moment is what update later looks for in the form's wording.
    lastRows_ = rows();
    ds_->addObserver(this);
    if (text_) update();
}

CountLine::~CountLine() {
    if (ds_) ds_->removeObserver(this);
    // The label as the object it is a child of: when the label's own destruction deletes the line, it
    // is no longer a QLabel (label_ would cast it to one).
    QObject* label = parent();
    if (label && label->property(kCountLineProperty).value<QObject*>() == this)
        label->setProperty(kCountLineProperty, QVariant());
}

void CountLine::setText(Text text) {
    text_ = std::move(text);
    update();
}

int CountLine::rows() const {
    return ds_ && ds_->Active() ? ds_->RecordCount() : 0;
}

void CountLine::update() {
    if (!label_) return;
    const int n = rows();
    QString text = text_ ? text_(n) : QString();
    // Null means the form's wording is used; an empty but non-null string is written as it is.
    if (text.isNull()) {
        // The form's own wording: find its count once each time the form rewrote the label.
        const QString shown = label_->text();
        if (shown != seen_) {
            seen_ = shown;
            hasPlace_ = false;
            static const QRegularExpression number(QStringLiteral("\\d+"));
            for (auto it = number.globalMatch(shown); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // The first number equal to the last count marks the place. With 12 rows and "Page
                // 1, 12 rows", the 1 is passed over; at 15 rows the label becomes "Page 1, 15
                // rows".
                if (m.captured().toInt() != lastRows_) continue;
                before_ = shown.left(m.capturedStart());
                after_ = shown.mid(m.capturedEnd());
                hasPlace_ = true;
                break;
            }
        }
        // Kept up to date even without a place, so that a text the form writes later is compared
        // with the right count.
        lastRows_ = n;
        if (!hasPlace_) return;
        text = before_ + QString::number(n) + after_;
    }
    lastRows_ = n;
    seen_ = text;
    if (label_->text() != text) label_->setText(text);
    if (hideEmpty_) label_->setVisible(!text.isEmpty());
}

} // namespace tarvik
