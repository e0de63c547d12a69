#pragma once

// The boards between the dealers and the people who run the system: "在线答疑" (questions and their
// answers), "系统改进建议" (suggestions and how they were handled) and the read-only "升级说明 "
// (upgrade notes). The question and suggestion boards list every dealer's rows; rows marked "-1"
// are never listed. Questions and suggestions are posted through two small editors; the answers,
// the handling and the notes are written elsewhere.

#include "platform/ui/datagrid.h"
#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

#include <QVector>

class QLineEdit;
class QTabBar;

namespace tarvik {

class DBDateEdit;

struct BoardDecl {
    const char* formName;
    const char* caption;
    ClientDataSet* dataSet;
    const char* statement;
    const char* dateColumn;
    const char* textColumn;
    const char* dateCaption;
    const char* textCaption;
    const char* indexName;            // of the first page's title sort
    QStringList pages;                // empty: one grid, no new row
    QVector<GridColumn> firstColumns; // the first page's grid
    QVector<GridColumn> otherColumns; // the grids of the other pages
};

class BoardList : public ListForm {
    Q_OBJECT
  public:
    explicit BoardList(const BoardDecl& decl);

    DBDateEdit *FromEdit, *ToEdit;
    QLineEdit* TextEdit;
    QTabBar* Pages = nullptr;
    QVector<DataGrid*> Grids; // one per page; the first is the list's own
    FormAction *SearchAction, *NewAction = nullptr, *OpenAction = nullptr, *CloseAction;

    void RunSearch();
    void NewClick();
    void OpenClick();
    void SetPage(int page);

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    // The editor of the board's rows (mode "new" or "open").
    virtual EntryForm* makeEditor() { return nullptr; }

  private:
    void pageChanged();
    BoardDecl decl_;
};

class Tzxdy_u : public BoardList {
    Q_OBJECT
  public:
    Tzxdy_u();

  protected:
    EntryForm* makeEditor() override;
};

class Txtgj_u : public BoardList {
    Q_OBJECT
  public:
    Txtgj_u();

  protected:
    EntryForm* makeEditor() override;
};

class Tsjsm_u : public BoardList {
    Q_OBJECT
  public:
    Tsjsm_u();
};

// The editor of a question ("在线提问") or a suggestion ("改进建议") on the board's shared row.
class BoardEditor : public DocumentForm {
    Q_OBJECT
  public:
    BoardEditor(ClientDataSet* ds, const char* textField, const char* operatorField, const char* dateField,
                QWidget* parent);

    FormAction *SaveAction, *CloseAction;
    void Save();
    bool closeQuery() override;

  protected:
    void firstShown() override;

  private:
    const char* textField_;
    const char* operatorField_;
    const char* dateField_;
};

class Tzxdy_newf : public BoardEditor {
    Q_OBJECT
  public:
    explicit Tzxdy_newf(QWidget* parent = nullptr);
};

class Txtgj_newf : public BoardEditor {
    Q_OBJECT
  public:
    explicit Txtgj_newf(QWidget* parent = nullptr);
};

} // namespace tarvik
