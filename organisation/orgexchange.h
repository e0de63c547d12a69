#pragma once

// What the manufacturer exchange forms share: a tool bar at the top of a dialog, a box's "left"
// hook, the boxes made writable or read-only on their colours, and the field texts of a row.

#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QString>
#include <functional>

class QLabel;
class QToolBar;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DocumentForm;
class QueryBuilder;

// A tool bar placed above everything else of the dialog's layout.
QToolBar* DialogToolBar(QWidget* form);
// An action of the form, a button of the bar, in the order added.
FormAction* AddBarAction(QWidget* owner, QToolBar* bar, const ActionSpec& decl, std::function<void()> body);

// Runs `left` every time the box loses the focus.
void WhenLeft(QWidget* box, std::function<void()> left);

// A box that takes typing (on the window colour) or shows its value only (on the scroll-bar grey).
void SetBoxWritable(QWidget* box, bool writable);

// The field's trimmed text in the current row ("" when the set is closed or has no such field).
QString RowText(const ClientDataSet* ds, const char* field);
// Writes a field of the current row, putting the row in edit mode first when it browses.
void PutText(ClientDataSet* ds, const char* field, const QString& value);

// The set is open on a row (one being appended counts).
bool OnRow(const ClientDataSet* ds);
// Posts a pending edit of the set.
void PostPending(ClientDataSet* ds);
// Posts a pending edit; when the set holds unapplied changes asks `question` (caption "警告信息",
// Yes and No, No preselected): Yes cancels them. Answers whether to go on.
bool MayDiscardChanges(ClientDataSet* ds, const QString& question);
// Runs a save that applies changes; when the server refused them or an error was raised on the way,
// tells the form's failure words (OK, under its caption, with its icon), followed by the server's
// reason when it refused and nobody told it yet (FailureWords), and answers false.
struct SaveFailure {
    QString words;
    QString caption;
    MsgIcon icon;
};
bool SaveSucceeds(const std::function<bool()>& save, const SaveFailure& failed);
// The platform save of an exchange editor's 上传: "没有数据需要保存。" (警告信息) for a document without
// changes, before the checks; "数据保存出错，请修改。" (出错信息) when the server refuses the write, or
// a step of beforeApply() the editor runs as the save's own fails (runSaveStep: a number the server
// reserves); `saved` (提示信息) after it. The editor stays open on the document.
void SetUploadSave(DocumentForm& form, const QString& saved);
// Reads the rows of q into the set (emptied first when open) under the wait cursor, with
// "正在检索数据，请稍候…… " in `wait`; an error clears it and tells "检索数据出错，请重试。            "
// (caption "出错信息"). Answers whether the rows came.
bool ReadRowsOrTell(ClientDataSet* ds, const QueryBuilder& q, QLabel* wait);
// Enter in any box of the form moves to the next box.
void EnterMovesToNextBox(QWidget* form);

} // namespace tarvik
