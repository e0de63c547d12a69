#pragma once

// What the entry forms of the stock desk that edit the current record of a list share: the close
// question is asked only while that record is being edited (changes posted before stay for the
// list's own save), and a save whose row the server refuses tells the server's words.

#include "platform/ui/documentform.h"

namespace tarvik {

class RecordEntryForm : public DocumentForm {
    Q_OBJECT
  public:
    using DocumentForm::DocumentForm;
    bool hasPendingEdits() override;
    void discardEdits() override;
};

// Applies the dataset's changes in one server call; when the server refuses a row (or the call),
// its message is shown (caption "提示") and the changes stay. Answers whether all were written.
bool ApplyTellingRefusal(ClientDataSet& ds);

} // namespace tarvik
