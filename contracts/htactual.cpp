/*
 * Keeps the actual fees of the current contract consistent between the dialog's boxes and the
 * shared contract row. Leaving a fee box runs Recompute, which sums the boxes into one field and
 * then calls RecomputeActualTotal for the contract-wide figures. Saving goes through the base
 * form, with beforeApply renewing the totals before the row is applied and afterSave reading the
 * contracts again. A derived dialog must declare its fields before setFees, because the event
 * hooks attach to existing controls.
 */
#include "contracts/htactual.h"

#include "core/datam.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QLineEdit>

namespace tarvik {

namespace {

// Blank text counts as 0; other text that does not convert throws, so callers must convert before
// they write.
double numberOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return v;
}

double amount(ClientDataSet& ds, const char* field) {
    return ds.FieldByName(QString::fromLatin1(field)).AsFloat();
}

void editRow(ClientDataSet& ds) {
    if (ds.State() != dsEdit && ds.State() != dsInsert) ds.Edit();
}

} // namespace

void RecomputeActualTotal(ClientDataSet& xsht) {
    editRow(xsht);
    const double total = amount(xsht, "sjck") + amount(xsht, "sjbxf") + amount(xsht, "sjzsf") +
                         amount(xsht, "sjdksxf") + amount(xsht, "sjspf") + amount(xsht, "sjqtf");
    xsht.FieldByName(QStringLiteral("sjzje")).SetAsFloat(total);
    // With sjzje 12000 and yszje 10000 the amount to settle is 2000; it goes negative when yszje
    // is larger.
    xsht.FieldByName(QStringLiteral("tkje")).SetAsFloat(total - amount(xsht, "yszje"));
}

ActualFeesDialog::ActualFeesDialog(const QString& caption, const char* objectName, Texts texts, QWidget* parent)
    : DocumentForm(dm->cds_xsht, parent), texts_(std::move(texts)) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    // Closing keeps what was typed in the shared row, unsaved, as the editor left it.
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = texts_.failed, .saved = texts_.saved});
}

// Prefers the line edit's text, as typed text may not have reached the row yet; other fields come
// from the row, or are empty when the dataset is closed.
QString ActualFeesDialog::boxText(const QString& field) const {
    if (auto* edit = qobject_cast<QLineEdit*>(control(field))) return edit->text();
    ClientDataSet* ds = master();
    return ds && ds->Active() ? ds->FieldByName(field).AsString() : QString();
}

void ActualFeesDialog::setFees(const QStringList& feeFields, const QString& sumField, bool clickRecomputes) {
    fees_ = feeFields;
    sum_ = sumField;
    for (const QString& f : fees_)
        OnWidgetEvent(control(f), QEvent::FocusOut, [this] { RunGuarded([this] { Recompute(); }); });
    if (clickRecomputes)
        OnWidgetEvent(control(sum_), QEvent::MouseButtonPress, [this] { RunGuarded([this] { Recompute(); }); });
}

void ActualFeesDialog::Recompute() {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    // Every box is converted once before the row enters edit, so a bad number throws with the row
    // untouched.
    double sum = 0;
    for (const QString& f : fees_)
        sum += numberOf(boxText(f));
    editRow(*ds);
    // The boxes' text goes into the row before the totals read it.
    for (const QString& f : fees_)
        ds->FieldByName(f).SetAsFloat(numberOf(boxText(f)));
    ds->FieldByName(sum_).SetAsFloat(sum);
    RecomputeActualTotal(*ds);
}

// The platform's save: nothing required, the mark and the totals written after the checks, the
// outcome told in the dialog's words, the contracts read again.
void ActualFeesDialog::sure_spbtnClick() {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    save();
}

void ActualFeesDialog::beforeApply() {
    markConfirmed();
    // Totals the boxes once more, since a save need not follow a focus loss.
    Recompute();
}

void ActualFeesDialog::afterSave() {
    ReopenQuietly(*master());
}

void ActualFeesDialog::addConfirmAction() {
    sure_spbtn = addAction({.caption = S("确认")}, [this] { sure_spbtnClick(); });
    sure_spbtn->setObjectName(QStringLiteral("sure_spbtn"));
}

void ActualFeesDialog::addExplainAction() {
    explainAction = addAction({.caption = S("说明")}, [] {});
    explainAction->setObjectName(QStringLiteral("explainAction"));
}

void ActualFeesDialog::addCloseAction() {
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
}

} // namespace tarvik
