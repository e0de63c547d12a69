/*
 * Builds the common frame of an entry form and guards what its boxes write. The boxes made here
 * write into the master row through handlers that first test editable_ and that the set is on a
 * row. setEditableFor derives that flag from the row's status, and showOnly lowers it while boxes
 * are being filled. Move steps the set and leaves it to the derived form's ShowRow to present the
 * new row.
 */
#include "organisation/exchangeeditor.h"

#include "core/datecheck.h"
#include "organisation/orgexchange.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

ExchangeEditor::ExchangeEditor(ClientDataSet* rows, const char* name, const char* title, QWidget* parent)
    : DocumentForm(rows, parent), bar_(DialogToolBar(this)) {
    setObjectName(QString::fromUtf8(name));
    setWindowTitle(QString::fromUtf8(title));
    EnterMovesToNextBox(this);
}

FormAction* ExchangeEditor::addTool(const char* caption, std::function<void()> body) {
    return AddBarAction(this, bar_, {.caption = QString::fromUtf8(caption)}, std::move(body));
}

void ExchangeEditor::addMoveTools(const QString& priorQuestion, const QString& nextQuestion) {
    priorQuestion_ = priorQuestion;
    nextQuestion_ = nextQuestion;
    PriorAction = addTool("上张", [this] { Move(false); });
    NextAction = addTool("下张", [this] { Move(true); });
}

FormAction* ExchangeEditor::addCloseTool() {
    CloseAction = addTool("关闭", [this] { reject(); });
    return CloseAction;
}

DBDateEdit* ExchangeEditor::addDatePicker(const char* caption, const char* objectName, const char* field) {
    auto* picker = new DBDateEdit(this);
    picker->setObjectName(QString::fromUtf8(objectName));
    addDisplay(QString::fromUtf8(caption), picker);
    // The handler keeps `field` as a bare pointer, so the caller must pass text that outlives the
    // form, such as a literal; the same holds for addDateBox.
    connect(picker, &QDateEdit::dateChanged, this, [this, picker, field] {
        if (editable_ && OnRow(master())) PutText(master(), field, picker->value());
    });
    return picker;
}

QLineEdit* ExchangeEditor::addDateBox(const char* caption, const char* objectName, const char* field) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromUtf8(objectName));
    box->setMaxLength(8);
    addDisplay(QString::fromUtf8(caption), box);
    CheckDateWhenLeft(box, [this, field](const QString& date) {
        if (editable_ && OnRow(master())) PutText(master(), field, date);
    });
    return box;
}

void ExchangeEditor::startGroup(const char* caption) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), this);
    auto* grid = new QGridLayout(box);
    bodyLayout()->addWidget(box);
    setFieldGrid(grid);
}

// The flag is a snapshot: moving the set does not recompute it, so this has to be called again for
// each row shown.
void ExchangeEditor::setEditableFor(const QStringList& statuses) {
    editable_ = OnRow(master()) && statuses.contains(RowText(master(), "zt"));
}

void ExchangeEditor::leaveBox() {
    if (QWidget* box = focusWidget()) box->clearFocus();
}

// The former flag is put back, not simply true, so a row that was read-only stays so. A call of
// setEditableFor inside `show` would be overwritten here and belongs outside it.
void ExchangeEditor::showOnly(const std::function<void()>& show) {
    const bool was = editable_;
    editable_ = false;
    show();
    editable_ = was;
}

void ExchangeEditor::Move(bool forward) {
    ClientDataSet* rows = master();
    if (!rows->Active()) return;
    // Asked before the set moves, so a refusal leaves both the row and the boxes as they were.
    if (!MayDiscardChanges(rows, forward ? nextQuestion_ : priorQuestion_)) return;
    if (forward)
        rows->Next();
    else
        rows->Prior();
    ShowRow();
}

} // namespace tarvik
