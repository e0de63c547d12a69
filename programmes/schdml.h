#pragma once

// "市场活动申请": the dealer's applications to the head office for market activities (an
// advertisement, an event or promotional material), kept on the head-office server. The list holds
// the applications and, for the one open in the editor, its budget items; the editor and its item
// and review dialogs work on these two record sets.

#include "platform/ui/listform.h"

class QLabel;
class QLineEdit;

namespace tarvik {

class DBDateEdit;

class Tschdmlf : public ListForm {
    Q_OBJECT
  public:
    Tschdmlf();
    ~Tschdmlf() override;

    ClientDataSet* cds_schdml; // the applications (head office)
    ClientDataSet* cds_schdnr; // the items of the application in the editor (head office)
    ClientDataSet* cds_tmp;    // look-ups (head office)
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QLineEdit* NameBox; // 项目名称
    QLabel* ResultLabel;
    QLabel* WaitLabel;
    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *ExportAction, *PrintAction,
        *CloseAction;

    // False when connecting to the head office raised an error: the list then searches nothing.
    bool connected() const { return connected_; }
    // The applications again with the last search, the current one kept.
    void refreshApplications();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;

  private:
    void newApplication();
    void openApplication();
    void deleteApplication();
    void print();
    bool connected_ = true;
};

// The items of an application read into the list's item set.
void OpenActivityItems(Tschdmlf& list, const QString& zyh);

} // namespace tarvik
