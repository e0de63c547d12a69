#pragma once

// "行事历": what each salesperson has due, counted on the server's day: prospects to follow up (by
// their class's days), new buyers and delivered customers to call (three days on), each due today,
// overdue or later; the reception statistics per salesperson, the operator's follow-ups of the next
// two days, unread audit remarks and the latest online messages. Every figure opens its list, and the
// remark its prospect, when the operator holds the right the function tree checks for it.

#include "platform/ui/workforms.h"

class QComboBox;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;

class Txslf : public WorkForm {
    Q_OBJECT
  public:
    enum Group { Prospects = 0, Buyers = 1, Customers = 2 };
    enum Bucket { DueToday = 0, Overdue = 1, Later = 2 };
    Txslf();
    ~Txslf() override;

    ClientDataSet* cds_xsl;
    QPushButton* Board[3][3] = {};
    QPushButton *second_btn, *third_btn, *refresh_btn;
    QComboBox* state_combo;
    DataGrid *SalesGrid, *StatGrid, *RemarkGrid, *MessageGrid;

    void refreshClick();
    // The list behind a figure of the salesperson current in the grid.
    void openFigure(Group group, Bucket bucket);
    void openPlanned(int daysAhead); // 第二天 (1), 第三天 (2)
    void remarkDoubleClick();
    void messageDoubleClick();

  protected:
    void firstShown() override;

  private:
    void showBoard();
    QString today() const;
    QString salesperson() const;
};

} // namespace tarvik
