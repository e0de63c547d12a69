#pragma once

// A plan's items ("项目") and media ("媒体"): the list of one plan's lines (add, open, delete, export)
// and the editor of one line, for five families (the remote family keeps its rows in its plan
// editor). Lines are only read on the client: the family's save and delete procedures write them
// (and draw a new line's number) and the list reads them again.

#include "platform/ui/workforms.h"
#include "programmes/planfamily.h"

class QDialog;

namespace tarvik {

class DataGrid;
class FormAction;
class PlanListForm;

enum class PlanLines { Items, Media };

class PlanLineList : public QDialog {
    Q_OBJECT
  public:
    // mayAdd: the plan editor's rule for "增加" (a passed plan never adds).
    PlanLineList(PlanListForm& list, PlanLines lines, bool mayAdd = true);

    ClientDataSet* lineSet() const { return lines_; }
    DataGrid* Grid = nullptr;
    FormAction *AddAction = nullptr, *OpenAction = nullptr, *DeleteAction = nullptr, *ExportAction = nullptr,
               *CloseAction = nullptr;

    void reload();

  private:
    void openLine(bool isNew);
    void deleteLine();
    PlanListForm& list_;
    const PlanFamily& family_;
    PlanLines kind_;
    ClientDataSet* lines_;
    bool passed_ = false;
};

class PlanLineEditor : public EntryForm {
    Q_OBJECT
  public:
    PlanLineEditor(PlanLineList& list, PlanListForm& plans, PlanLines lines);

    FormAction *SaveAction = nullptr, *CloseAction = nullptr;
    // The price from the list price and the discount; false (with the message) above 100 %.
    bool computePrice();
    bool save();
    // The arguments of the save procedure, in their order.
    QStringList saveArguments(int lineNumber, bool isNew) const;
    QWidget* box(const char* column) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PlanLineList& list_;
    PlanListForm& plans_;
    const PlanFamily& family_;
    PlanLines kind_;
    ClientDataSet* lines_;
};

} // namespace tarvik
