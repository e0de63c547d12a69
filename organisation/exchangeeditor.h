#pragma once

// The entry forms of the manufacturer exchange (letters, training applications and notices, tasks):
// a tool bar at the top, boxes in captioned groups, a row that is editable or shown only by its
// status, boxes that show a value without writing it, and 上张 / 下张 over the set the form shares with
// its list.

#include "platform/ui/documentform.h"

#include <QStringList>

class QLineEdit;
class QToolBar;

namespace tarvik {

class DBDateEdit;

// Not the platform save: a base without a save of its own; each editor built on it saves from its 上传.
class ExchangeEditor : public DocumentForm {
    Q_OBJECT
  public:
    ExchangeEditor(ClientDataSet* rows, const char* name, const char* title, QWidget* parent);

    FormAction *UploadAction = nullptr, *PriorAction = nullptr, *NextAction = nullptr, *CloseAction = nullptr;

    // The current row shown again: what its status allows and the boxes that show it.
    virtual void ShowRow() = 0;
    // 上张 / 下张: pending edits posted; unsaved changes need Yes to the question (No preselected) and are
    // cancelled; then the set moves one row and the row is shown again.
    void Move(bool forward);
    bool editable() const { return editable_; }

  protected:
    FormAction* addTool(const char* caption, std::function<void()> body);
    // 上张 and 下张, with the question each asks.
    void addMoveTools(const QString& priorQuestion, const QString& nextQuestion);
    FormAction* addCloseTool();
    // A date picker that writes the row's field only while the row is editable.
    DBDateEdit* addDatePicker(const char* caption, const char* objectName, const char* field);
    // A "yyyymmdd" box checked as it is left after a change (core/datecheck); a date that passes is
    // written to the row's field while the row is editable.
    QLineEdit* addDateBox(const char* caption, const char* objectName, const char* field);
    // Later boxes go into a group box of that caption below the others.
    void startGroup(const char* caption);
    // Editable exactly when the set is on a row whose status is one of these ("" stands for none).
    void setEditableFor(const QStringList& statuses);
    // The box being edited is left, so that what was typed into it is taken (and checked).
    void leaveBox();
    // Runs `show` without writing into the row (boxes that take the row's values).
    void showOnly(const std::function<void()>& show);

    bool editable_ = false;

  private:
    QToolBar* bar_;
    QString priorQuestion_, nextQuestion_;
};

} // namespace tarvik
