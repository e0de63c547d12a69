#pragma once

// The list form every list of the system stands on: a tool bar of actions, a query panel of filter
// controls, the grid of one dataset with its column layout (System.ini [PX]), a count line, and a
// search that builds its statement from the panel and keeps the current row. A list form's own
// file declares its filters, columns and actions, and holds its rules.
//
//   class Tkhdaf : public ListForm {
//     public:
//       Tkhdaf() : ListForm({.formName = "khdaf", .caption = "客户档案", .dataSet = dm->cds_khda,
//                            .layoutKey = "khda", .keyFields = "khbh"}) {
//           khmc_ = addFilter("客户名称", new QLineEdit);
//           addSearchAction();
//           addAction({.caption = "删除", .rightCode = "B0305", .needsRow = dataSet(),
//                      .confirm = "确实要删除吗？"}, [this] { deleteCustomer(); });
//           addExportAction();
//       }
//     protected:
//       QueryBuilder buildQuery() override {
//           QueryBuilder q("select * from khda");
//           ScopeToDealer(q);
//           q.optional("khmc like :khmc", "khmc", Contains(khmc_->text()));
//           return q;
//       }
//   };

#include "platform/data/querybuilder.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QToolBar;
class QVBoxLayout;

namespace tarvik {

class ClientDataSet;
class DataGrid;

struct ListFormSetup {
    QString formName; // objectName ("khdaf")
    QString caption;  // window title
    ClientDataSet* dataSet = nullptr;
    QString layoutKey;     // the grid's key in System.ini [PX]; empty: none
    QString keyFields;     // ";"-separated fields that find the current row again after a search
    int filtersPerRow = 4; // label + control pairs in one row of the query panel
};

class ListForm : public WorkForm {
    Q_OBJECT
  public:
    explicit ListForm(const ListFormSetup& decl, QWidget* parent = nullptr);
    ~ListForm() override;

    ClientDataSet* dataSet() const;
    DataGrid* grid() const;
    QToolBar* toolBar() const;
    QWidget* queryPanel() const;
    QLabel* countLabel() const;
    const ListFormSetup& decl() const;

    // A labelled filter control in the query panel, in reading order; answers the control.
    template <class W> W* addFilter(const QString& label, W* control) {
        placeFilter(label, control);
        return control;
    }
    // An action on the tool bar (and its shortcut on the form), in the order added.
    FormAction* addAction(const ActionSpec& decl, std::function<void()> body);
    // The standard actions, where a form wants them.
    FormAction* addSearchAction(const QString& caption = QStringLiteral("查询"));
    FormAction* addExportAction(const QString& caption = QStringLiteral("导出"));
    FormAction* addPrintAction(const QString& caption = QStringLiteral("打印"));
    FormAction* addCloseAction(const QString& caption = QStringLiteral("退出"));

    // The count line, written after every search and whenever the rows change: "" hides it.
    // Default: none (a form that writes countLabel() itself keeps its wording, and the count in it
    // follows the rows; see CountLine).
    std::function<QString(int rows)> countText;

    // Runs the search (inside the error boundary): the statement from buildQuery, the dataset
    // reopened, the row that was current found again by the key fields, the column layout read on
    // the first open. Answers true when the dataset opened.
    bool search();
    // The same statement again, keeping the current row.
    bool refresh();

    // Export and print: the grid-tools and report layers install what these do; a form may
    // override them. Without an installed hook they tell the operator that nothing is there.
    using ListHook = std::function<void(ListForm&)>;
    static void SetExportHook(ListHook hook);
    static void SetPrintHook(ListHook hook);
    virtual void exportList();
    virtual void printList();

  protected:
    // The search statement of the query panel.
    virtual QueryBuilder buildQuery() = 0;
    // After every successful search (counts, colours, enabling actions).
    virtual void afterSearch() {}

  private:
    void placeFilter(const QString& label, QWidget* control);
    void keepRowOnReload();
    struct State;
    std::unique_ptr<State> d_; // the declaration, the panel, the grid, the kept row (listform.cpp)
};

} // namespace tarvik
