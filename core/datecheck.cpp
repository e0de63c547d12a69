/*
 * Checks the date in an edit box as the focus leaves it and hands the accepted text to the
 * caller's store function. CheckDateWhenLeft attaches a watcher to the box; typing sets its
 * changed flag, and FocusOut runs the check. CheckDateNow finds the same watcher and runs it on
 * demand, so both ways share that flag.
 */
#include "core/datecheck.h"

#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace tarvik {

namespace {

const QString kTrailing = QString(12, QLatin1Char(' '));

// Watches one box: changed since it was entered, checked as it is left.
class DateBoxWatcher : public QObject {
  public:
    DateBoxWatcher(QLineEdit* box, std::function<void(const QString&)> store)
        : QObject(box), box_(box), store_(std::move(store)) {
        box->installEventFilter(this);
        // textEdited is emitted for user input but not for setText, so a value loaded by the
        // program does not count as a change.
        connect(box, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    }

    // The check as leaving the box runs it; false when the date was refused.
    bool checkNow() {
        if (!changed_ || checking_) return true;
        check();
        // A refusal leaves changed_ set, which is how the result of check() is read here.
        return !changed_;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::FocusOut && changed_ && !checking_) check();
        return false;
    }

  private:
    void check() {
        const QString text = box_->text().trimmed();
        if (text.isEmpty()) {
            // An emptied box passes, but store_ is not called for it.
            changed_ = false;
            return;
        }
        QString corrected;
        const QString refusal = DateTextRefusal(box_->text(), &corrected);
        if (!refusal.isEmpty()) {
            // The message box takes the focus, which can send another FocusOut to the box; the
            // flag keeps that from opening a second warning.
            checking_ = true;
            MessageBox(refusal, QStringLiteral("警告信息"), MsgIcon::Warning);
            checking_ = false;
            // Back into the box once the focus change that left it has ended.
            const QPointer<QLineEdit> box = box_;
            QTimer::singleShot(0, box, [box] {
                if (box) box->setFocus();
            });
            return;
        }
        // Cleared before the call, so a focus change caused by store_ does not start the check
        // again.
        changed_ = false;
        if (store_) store_(corrected);
    }

    QLineEdit* box_;
    std::function<void(const QString&)> store_;
    bool changed_ = false;
    bool checking_ = false;
};

} // namespace

QString DateTextRefusal(const QString& typed, QString* corrected) {
    // A date typed with its separators is the same date as its digits.
    static const QRegularExpression separated(QStringLiteral(R"(^\s*(\d{4})([-/.])(\d{2})\2(\d{2})\s*$)"));
    const QRegularExpressionMatch parts = separated.match(typed);
    // "2026/12/30" becomes "20261230". Both separators must be the same: "2026-12/30" stays ten
    // characters long and fails the length test.
    const QString text = parts.hasMatch() ? parts.captured(1) + parts.captured(3) + parts.captured(4) : typed;
    if (text.size() != 8) return QStringLiteral("日期格式不正确，请修改。") + kTrailing;
    QString t = text;
    // "2026 1 5" is read as "20260105".
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    // Written before the date and range tests, so it is also filled when those refuse; after a
    // wrong length it is untouched.
    if (corrected) *corrected = t;
    bool y = false, m = false, d = false;
    const int year = t.left(4).toInt(&y), month = t.mid(4, 2).toInt(&m), day = t.mid(6, 2).toInt(&d);
    if (!y || !m || !d || !QDate::isValid(year, month, day)) return QStringLiteral("非法日期，请修改。") + kTrailing;
    // Comparing as text works because both sides are eight characters in year, month, day order.
    // The two limits themselves pass.
    if (t < QLatin1String("19000101") || t > QLatin1String("20790606"))
        return QStringLiteral("日期范围不正确，请修改。") + kTrailing;
    return QString();
}

void CheckDateWhenLeft(QLineEdit* box, std::function<void(const QString& corrected)> store) {
    // A limit of eight would cut off a date typed with separators. An input mask sets its own
    // length, so such a box is left alone.
    if (auto* bound = qobject_cast<DBEdit*>(box)) bound->setTypedLength(10);
    else if (box->inputMask().isEmpty() && box->maxLength() < 10) box->setMaxLength(10);
    // The box is the watcher's parent and deletes it.
    new DateBoxWatcher(box, std::move(store));
}

bool CheckDateNow(QLineEdit* box) {
    // The watcher class has no Q_OBJECT, so it is told apart from other children by dynamic_cast.
    for (QObject* child : box->children())
        if (auto* watcher = dynamic_cast<DateBoxWatcher*>(child)) return watcher->checkNow();
    return true;
}

} // namespace tarvik
