#pragma once

// "客户投诉处理": the complaints addressed to the dealer (`cds_tsxx`, withdrawn ones left out) by
// their state, and the complaint `Ttsxxf`, where the dealer names its handler and writes the plan
// and the result: each save moves the state one step, "1" → "2" → "3", stamped with the server's time.

#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"

class QLabel;
class QLineEdit;
class QTabBar;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;

class Ttsxxglf : public ListForm {
    Q_OBJECT
  public:
    Ttsxxglf();

    ClientDataSet* cds_tsxx;
    DBDateEdit *rq1, *rq2;
    QLineEdit* tsnr_edit;
    QTabBar* Tabs;
    FormAction *search_btn, *close_btn, *open_btn, *export_btn;

    void searchClick();
    void openClick();
    void exportClick();
    void tabChanged();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;
};

class Ttsxxf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Ttsxxf(ClientDataSet* complaints, QWidget* parent = nullptr);

    QLabel *status_label, *acceptor_label;
    QLineEdit* clyt_edt; // 车辆用途 in words
    FormAction *close_btn, *save_btn, *prior_btn, *next_btn;

    bool saveClick();
    void move(bool forward);
    void refresh();

  protected:
    void firstShown() override;
    void done(int result) override;

  private:
    bool editable_ = false;
};

// 车辆用途 in words: "1" 出租, "2" 个人, anything else 公务.
QString VehicleUseLabel(const QString& clyt);

// The state after a save of a complaint in `state` ("1", "2") with or without a result: one step at most.
QString NextComplaintState(const QString& state, bool hasResult);

} // namespace tarvik
