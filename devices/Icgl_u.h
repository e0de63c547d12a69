#pragma once

// The stored-value service cards "充值服务卡管理": the dealer's cards by customer, plate, number,
// category, issue and recharge dates, state and outlet; totals of the valid cards by category and by
// issue date; the card in the reader shown; a card cancelled and a cancellation undone. Issuing,
// recharging and reissuing open their dialogs on the current row.

#include "platform/ui/listform.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class TIcgl_f : public ListForm {
    Q_OBJECT
  public:
    explicit TIcgl_f(QWidget* parent = nullptr);

    ClientDataSet *Icxx_cds, *byCategory_cds, *byDate_cds;
    QLineEdit *khmc_edt, *cph_edt, *Ickh_edt, *Edit4;
    QComboBox *Icklb_cmb, *Ickzt_cmb;
    QCheckBox *fkrq_chk, *czrq_chk;
    QDateEdit *fkrq1, *fkrq2, *czrq1, *czrq2;
    QTabBar* Tabs;
    DataGrid *categoryGrid, *dateGrid;
    FormAction *SearchAction, *IssueAction, *RechargeAction, *CancelAction, *UndoAction, *ReissueAction,
        *CheckAction, *TotalsAction, *ChartAction, *SlipAction, *ExportAction, *HelpAction, *CloseAction;

    void checkCard();   // 查卡
    void cancelCard();  // 注销
    void undoCancel();  // 撤消
    void totals();      // 统计
    void openCardDialog(const char* className); // 发卡, 充值, 补卡

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
    void afterSearch() override;

  private:
    QueryBuilder totalsQuery(const QString& groupColumn) const;
    bool setState(const QString& state, const QString& done, const QString& failed);
    QStackedWidget* stack_ = nullptr;
};

// The card view "充值服务卡信息": what the card just read holds, and the state of its row.
class TICCard_Xx_f : public QDialog {
    Q_OBJECT
  public:
    explicit TICCard_Xx_f(QWidget* parent = nullptr);
    QLabel* stateLabel;
    QString text(const QString& caption) const; // the box of a caption

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QMap<QString, QLineEdit*> boxes_;
};

// "个人卡", "单位卡", "打折卡" for "1" to "3"; "正常", "注销", "报废" for "1" to "3".
QString CardCategoryText(const QString& code);
QString CardStateText(const QString& code);

} // namespace tarvik
