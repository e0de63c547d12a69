#pragma once

// The two pickers around the deal record: the seller picker "二手车客户" (Tsg_kh_f) of the
// acquisition editor's 提取, which copies an approved seller prospect into the deal, and the deal
// picker "二手车信息" (Tesc_xzf) of the sales contract, which hands the purchase price of a deal back
// to the contract as its trade-in value (jiuche of cds_xsht).

#include "platform/ui/listdialog.h"

class QTabBar;

namespace tarvik {

class DealSearchPanel;

class Tsg_kh_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tsg_kh_f(QWidget* parent = nullptr);
};

class Tesc_xzf : public ListDialog {
    Q_OBJECT
  public:
    explicit Tesc_xzf(QWidget* parent = nullptr);
    ~Tesc_xzf() override;

    DealSearchPanel* Search;
    QTabBar* Tabs;
    QLabel* CountLabel;
    void SearchClick();
    // 打开 and a double click: the trimmed purchase price into the contract's jiuche; stays open.
    void OpenClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    bool shown_ = false;
};

} // namespace tarvik
