#pragma once

// "客户意见": the dealer's customer opinion sheets (T_KHYJ in `khyj_cds`, complaints left out) by
// their handling state, and the sheet `Tkhyjgl_khyj_f` (also opened from a return visit's 转意见):
// a new sheet numbered by the server, the customer filled from the dealer's archive by name, the
// state following the plan and the result at every save, stamped with the server's time.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QLabel;
class QTabBar;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;

class Tkhyjgl_f : public ListForm {
    Q_OBJECT
  public:
    Tkhyjgl_f();

    DBDateEdit *rq1, *rq2;
    QTabBar* Tabs;
    FormAction *search_btn, *close_btn, *open_btn, *export_btn, *columns_btn, *new_btn;

    void searchClick();
    void newClick();
    void openClick();
    void exportClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

class Tkhyjgl_khyj_f : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tkhyjgl_khyj_f(QWidget* parent = nullptr);

    QLabel* status_label;
    FormAction *close_btn, *prior_btn, *next_btn, *save_btn;

    bool saveClick();
    void move(bool forward);
    void customerLeft(); // leaving 客户名称

  protected:
    void firstShown() override;
    void beforeApply() override;
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void showState();
};

// The state of a sheet: "未处理" without plan and result, "在处理" with a plan only, "已处理" with a result.
QString OpinionState(const QString& plan, const QString& result);

} // namespace tarvik
