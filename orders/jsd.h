#pragma once

// The settlement statement "结算单": the dealer's orders with the manufacturer by the day they were
// settled (today, this month, this year or a range, each open towards later days) or those not
// settled yet; the list exported to a spreadsheet; and for the current order the settlement
// statement: one line per model, colour and net unit price, with the account of the fees credited
// against the vehicle payment.

#include "platform/ui/listform.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class DBDateEdit;
class PrivateQuery;

class Tjsdf : public ListForm {
    Q_OBJECT
  public:
    Tjsdf();
    ~Tjsdf() override;

    QLineEdit* NumberEdit;
    QRadioButton *TodayButton, *MonthButton, *YearButton, *CustomButton;
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QCheckBox* UnsettledBox;
    FormAction *CloseAction, *SearchAction, *ExportAction, *StatementAction, *HelpAction;

    // The settlement lines of the last statement (the report's DB_jsdcl) and its fee account.
    ClientDataSet* SettlementLines() const;
    QString LastAccount() const { return lastAccount_; }

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void runSearch();
    void exportOrders();
    void printStatement();
    std::unique_ptr<PrivateQuery> lines_;
    QString lastAccount_;
};

} // namespace tarvik
